#pragma once
// How often a pass over many elements shows its progress and looks for a
// break (TProgressBox::ShowDone and Break): each look lets the window
// process its events, which costs more than adding an element, so the pass
// looks only when Due says so.
#include <QElapsedTimer>

class TProgressPace {
public:
    // True at the first call and then at most 25 times a second.
    bool Due()
    {
        if (FLast.isValid() && FLast.elapsed() < IntervalMs)
            return false;
        FLast.start();
        return true;
    }

private:
    static constexpr qint64 IntervalMs = 40;
    QElapsedTimer FLast;
};
