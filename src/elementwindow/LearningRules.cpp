/*
 * Turns learning modes, display states, priorities and typed values into plain answers, and drives
 * window flashing through a replaceable feedback object. LearnButtonLook gives a text index that
 * LearningInterfaceText can turn into a caption, while AddRepetitionToCounters changes the record
 * passed to it. The flashing functions share two file-wide variables, the installed feedback and
 * the number of flashings under way. They touch widgets, so they belong on the GUI thread.
 */
#include "elementwindow/LearningRules.h"

#include "core/InterfaceState.h"
#include "core/ProcessValues.h"
#include "database/elements/DataRecord.h"
#include "core/text/StrUtils.h"
#include "memory/older/OlderServices.h"
#include "platform/Rounding.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QWidget>
#include <cmath>

bool RecordsNothing(TLearningMode mode)
{
    return mode == lmNone || mode == lmDrill || mode == lmRandomTest || mode == lmDesignerTest;
}

bool CountsRepetitionTime(TLearningMode mode)
{
    return mode == lmStandard || mode == lmSubset || mode == lmForceSubset;
}

bool ConfirmsDivergentIntervals(TLearningMode mode)
{
    return mode == lmStandard || mode == lmNeural || mode == lmSubset || mode == lmForceSubset
           || mode == lmForceTopics;
}

void AddRepetitionToCounters(TDataRecord &h, double t)
{
    constexpr double secondsPerDay = 3600.0 * 24;
    constexpr double repetitionDays = 15.0 / secondsPerDay;
    const double count = h.ATCount;
    // ATim is in seconds while t is in days, hence the conversion. With a mean of 10 s over 4
    // repetitions, a new one of 20 s gives (40 + 20) / 5 = 12 s.
    h.ATim = TReal48::FromDouble((h.ATim.ToDouble() * count + t * secondsPerDay) / (count + 1));
    if (h.ATCount < 60000)
        ++h.ATCount;
    const double air = h.AIR.ToDouble(), al = h.AL.ToDouble();
    // Seeds an empty counter from the averages: air 2, al 0.5 and 100 items give (2 + 1 * 0.5) *
    // 100 = 250, and the increment below makes it 251.
    if (h.TotalRepetitionsCounter == 0 && h.ItemMemorized >= 1 && air > 0)
        h.TotalRepetitionsCounter = int32_t(Round((air + air / 2 * al) * h.ItemMemorized));
    ++h.TotalRepetitionsCounter;
    if (h.TotalRepetitionTime == 0 && h.ItemMemorized > 50) {
        h.TotalRepetitionTime = EstimateTotalRepetitionTime(h.ItemMemorized, air, al);
        // Derived from the estimated time so that both totals agree: one day of repetitions at 15
        // s each counts as 5760.
        h.TotalRepetitionsCounter = int32_t(Round(h.TotalRepetitionTime / repetitionDays));
    }
    h.TotalRepetitionTime += t;
}

TLearnButtonLook LearnButtonLook(TDisplayState state)
{
    switch (state) {
    case stQuestion:
        return {25, QStringLiteral("Display the answer (e.g. press Enter)"), 2};
    case stGrading:
        return {0, QString(), -1};
    case stNextRepetition:
        return {27, QStringLiteral("Register the repetition and continue learning (e.g. press Enter)"), 3};
    default:
        return {19, QStringLiteral("Start learning (Ctrl+L)"), 0};
    }
}

QString LearningInterfaceText(int index)
{
    QString text;
    GetIniDefault(index, text);
    if (!text.isEmpty())
        return text;
    switch (index) {
    case 19:
        return QStringLiteral("Learn");
    case 25:
        return QStringLiteral("Show answer");
    case 26:
        return QStringLiteral("Cancel");
    case 27:
        return QStringLiteral("Next repetition");
    case 28:
        return QStringLiteral("Great");
    case 29:
        return QStringLiteral("Good");
    case 30:
        return QStringLiteral("Pass");
    case 31:
        return QStringLiteral("Fail");
    case 32:
        return QStringLiteral("Bad");
    case 39:
        return QStringLiteral("Do you want to learn new material?");
    case 40:
        return QStringLiteral("Final drill?");
    case 41:
        return QStringLiteral("Nothing more to learn");
    case 42:
        return QStringLiteral("Stop");
    default:
        return QString();
    }
}

int ClozeIntervalFor(double priority, double u)
{
    const double low = std::exp(0.025 * priority);
    const double high = 0.4 * priority + 1;
    // Priority 50 with u = 0.5 runs from 3.49 to 21 and gives 12.245, so 12 days. At priority 0
    // both ends are 1, so the draw does not matter.
    const double interval = std::nearbyint(low + u * (high - low));
    // Tested before the cast, because converting a NaN or an out-of-range double to int is
    // undefined.
    if (!std::isfinite(interval) || interval < 0 || interval > 65535)
        return -1;
    return int(interval);
}

int LeechPostponeDays(int postponement, double dispersed)
{
    const int64_t d = Round(dispersed);
    // The limit applies to the rounded value: with a postponement of 30, a dispersed 9.4 gives 30
    // and 9.6 gives 10.
    return d < 10 ? postponement : int(d);
}

uint8_t EnteredForgettingIndex(int value)
{
    return uint8_t(value == 1 || value == 2 ? 3 : value);
}

bool VideoPromptShown(const QString &pageSource)
{
    static const QRegularExpression input(QStringLiteral("<INPUT\\b[^>]*>"));
    // The patterns are in capitals because the source is upper-cased first. The back-reference
    // demands the same closing quote, or none, and the last class ends the value, so VALUE=05 is
    // not taken for 0.
    static const QRegularExpression id(QStringLiteral("\\sID\\s*=\\s*([\"']?)CUSTOMPROMPTVISIBLE\\1[\\s/>]"));
    static const QRegularExpression zero(QStringLiteral("\\sVALUE\\s*=\\s*([\"']?)0\\1[\\s/>]"));
    const QString source = UpperCase(pageSource);
    for (auto tags = input.globalMatch(source); tags.hasNext();) {
        const QString tag = tags.next().captured();
        if (id.match(tag).hasMatch() && zero.match(tag).hasMatch())
            return false;
    }
    return true;
}

// ---- Feedback ----

void TLearningFeedback::Flash(QWidget *window)
{
    if (!window)
        return;
    QApplication::alert(window, 100);
    // The frame toggles between the active and the inactive look.
    window->setWindowOpacity(window->windowOpacity() < 1.0 ? 1.0 : 0.85);
}

void TLearningFeedback::Beep(bool)
{
    QApplication::beep();
}

void TLearningFeedback::Pause(double seconds)
{
    WaitSeconds(seconds);
}

namespace {
TLearningFeedback ProgramFeedback;
TLearningFeedback *InstalledFeedback = nullptr;
} // namespace

TLearningFeedback &LearningFeedback()
{
    return InstalledFeedback ? *InstalledFeedback : ProgramFeedback;
}

// The caller keeps ownership: nothing here deletes a feedback, so it must outlive its
// installation.
TLearningFeedback *SetLearningFeedback(TLearningFeedback *feedback)
{
    TLearningFeedback *old = InstalledFeedback;
    InstalledFeedback = feedback;
    return old;
}

namespace {
// A count and not a flag, since events answered during a pause may start a nested flashing.
int Flashings = 0;
} // namespace

bool FlashingWindow()
{
    return Flashings > 0;
}

void FlashWindowTimes(QWidget *window, int n, bool success)
{
    TLearningFeedback &feedback = LearningFeedback();
    ++Flashings;
    // Runs on every way out, including an exception from an installed feedback.
    const auto done = qScopeGuard([] { --Flashings; });
    for (int i = 0; i < n; ++i) {
        feedback.Flash(window);
        feedback.Pause(success ? 0.05 : 0.09);
    }
    // An odd number of toggles ends dimmed: three give 0.85, 1.0, 0.85.
    if (window && window->windowOpacity() < 1.0)
        window->setWindowOpacity(1.0);
}
