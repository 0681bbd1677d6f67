#pragma once
// A balloon hint: a small frameless tip window that shows a text near a point
// of the screen after a delay, until it is hidden or another text takes its
// place. It never takes the focus.
#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

class TBalloonHint : public QWidget {
    Q_OBJECT
public:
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

private:
    void showNow();
    QLabel *FLabel;
    QTimer *FTimer;
    QPoint FPos;
    int FDelay;
};
