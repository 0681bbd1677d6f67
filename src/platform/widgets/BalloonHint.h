#pragma once
// A balloon hint: a small frameless tip window that shows a text near a point
// of the screen after a delay, until it is hidden or another text takes its
// place. It never takes the focus.
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

class TBalloonHint : public QWidget {
    Q_OBJECT
public:
    // Pixels between the mouse and the top of a hint it asked for.
    static constexpr int HintBelowMouse = 20;

    // The hint shows showDelayMs milliseconds after ShowHint (at once for 0).
    explicit TBalloonHint(int showDelayMs, QWidget *parent = nullptr);

    // Shows text with the tip's top left corner at the point (screen
    // coordinates), after the delay; an empty text hides the hint.
    void ShowHint(const QString &text, const QPoint &globalPos);
    // Hides the hint and drops one waiting to show.
    void HideHint();
    // Whether the hint is shown or waiting to show.
    bool Shown() const;
    QString Text() const;
    // Becomes the hint of the windows that served accepts: the hint (tool
    // tip) of a control of such a window shows in this balloon, below the
    // mouse, instead of the platform's tool tip; the mouse leaving the
    // control, a click or a key hides it.
    void ServeWindows(std::function<bool(const QWidget *window)> served);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNow();
    std::function<bool(const QWidget *)> FServed;
    QLabel *FLabel;
    QTimer *FTimer;
    QPoint FPos;
    int FDelay;
};
