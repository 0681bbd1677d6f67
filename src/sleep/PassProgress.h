#pragma once
// The progress box of a long sleep pass, known to the program as the running
// box (ProgressBox) while it lives.
#include "core/dialogs/ProgressBox.h"

#include <memory>

class TPassProgress {
public:
    TPassProgress(const QString &activity, int64_t total)
        : FBox(std::make_unique<TProgressBox>()), FPrevious(ProgressBox)
    {
        ProgressBox = FBox.get();
        FBox->Show(activity, total);
    }
    ~TPassProgress()
    {
        if (ProgressBox == FBox.get())
            ProgressBox = FPrevious;
    }
    TPassProgress(const TPassProgress &) = delete;
    TPassProgress &operator=(const TPassProgress &) = delete;
    TProgressBox &Box() { return *FBox; }

private:
    std::unique_ptr<TProgressBox> FBox;
    TProgressBox *FPrevious;
};
