#pragma once
// A paint box that keeps its picture: every drawing, whether it runs inside a
// paint or at any other time, goes into one image of the box's size, and a
// paint only copies that image to the screen. A resize keeps what was drawn
// (at the top left) and lets the owner draw the whole picture again.
#include <QImage>
#include <QWidget>
#include <functional>

class TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget *parent = nullptr);

    // The picture, always the box's size (white where nothing was drawn).
    QImage &Canvas();
    // Draws the whole picture again (on a resize and through Invalidate).
    std::function<void(QImage &canvas)> OnPaint;
    // OnPaint into the picture, then a repaint of the box.
    void Invalidate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitCanvas();
    QImage FCanvas;
};
