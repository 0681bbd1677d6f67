#pragma once
// The rules of the learning cycle that do not need the window: which modes
// record repetitions, the repetition counters of the collection header, the
// captions of the Learn button, the first interval of a cloze, the leech
// postponement and the forgetting index typed by the user. The element window
// (LearningCycle.cpp, SchedulingCommands.cpp) applies them; tests call them
// directly.
#include "components/ComponentData.h"
#include "database/elements/ElementEnums.h"

#include <QString>
#include <cstdint>

struct TDataRecord;
class QWidget;

// In these modes a grade neither computes outcomes nor commits anything to
// the memory model or the history (the final-drill bookkeeping still runs).
bool RecordsNothing(TLearningMode mode);
// The modes whose item repetitions move the repetition counters.
bool CountsRepetitionTime(TLearningMode mode);
// The modes in which a graded interval that diverges between the two
// algorithms may be asked about.
bool ConfirmsDivergentIntervals(TLearningMode mode);

// One timed item repetition of t days (at most a minute) added to the
// header's counters: the mean time ATim over ATCount (at most 60,000)
// repetitions, the total repetition count (estimated first from the averages
// when still 0) and the total repetition time (estimated at 15 s a
// repetition when still 0 with more than 50 memorized items).
void AddRepetitionToCounters(TDataRecord &header, double t);

// How the Learn button looks in a display state: the index of its caption in
// the interface texts (0: Learn is hidden behind the grade panel), its hint
// and its picture in the window's image list.
struct TLearnButtonLook {
    int TextIndex = 19;
    QString Hint;
    int Picture = 0;
};
TLearnButtonLook LearnButtonLook(TDisplayState state);

// An interface text of the learning cycle: the translated or custom text of
// the interface-text table, else its built-in default ("Learn" for 19, "Show
// answer" for 25, ... "Stop" for 42).
QString LearningInterfaceText(int index);

// The first interval of a cloze of priority p (percent, 0 highest) with a
// draw u in [0, 1): uniform between e^(0.025 p) and 0.4 p + 1 days, rounded;
// -1 when it falls outside 0..65535.
int ClozeIntervalFor(double priority, double u);

// The leech postponement in days (8..300, set in the leech manager).
extern int LeechPostponement;
// The days a leech is postponed by: the dispersed postponement, or P itself
// when the dispersal gives less than 10 days.
int LeechPostponeDays(int postponement, double dispersed);

// The forgetting index the user typed, as stored: 1 and 2 become 3.
uint8_t EnteredForgettingIndex(int value);

// Whether a video page shows its own prompt: its source has no field
// (an input tag) with the id CUSTOMPROMPTVISIBLE and the value 0, the
// attributes in any order, quoted or bare, in any letter case.
bool VideoPromptShown(const QString &pageSource);

// The feedback of the learning cycle: caption flashes, beeps and the pauses
// between flashes. The program's own feedback uses the platform's alert,
// toggles the window frame and beeps; tests install a counting one.
class TLearningFeedback {
public:
    virtual ~TLearningFeedback() = default;
    // One toggle of the window's frame (the caption flash).
    virtual void Flash(QWidget *window);
    // The error beep (for a failing grade) or the default beep.
    virtual void Beep(bool error);
    // A pause that keeps the program answering.
    virtual void Pause(double seconds);
};
TLearningFeedback &LearningFeedback();
// Installs a feedback (nullptr brings the program's back); returns the one
// installed before.
TLearningFeedback *SetLearningFeedback(TLearningFeedback *feedback);

// N flashes of the window with the pause of a success (0.05 s) or a failure
// (0.09 s) after each.
void FlashWindowTimes(QWidget *window, int n, bool success);
// True while a window flashes: the pauses answer events, and the handlers
// that called the flashing still run on the window, so it must not be freed.
bool FlashingWindow();
