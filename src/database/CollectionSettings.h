#pragma once
// Process-wide settings that the collection settings file (collection.ini)
// hands out when a collection opens and collects back when it closes: the
// learning, navigation, language, path, mail, search and leech-hunting
// settings of other subsystems, the registry window's placement, the browser
// columns and the figures of the day.
//
// A key that a collection's file lacks takes its fixed default, except the few
// settings marked "in force": those keep the value the process holds (the
// previous collection's, or the start value below).
#include "core/Fonts.h"
#include "database/elements/ElementEnums.h"
#include "platform/DateTime.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

struct TSettingsInForce {
    // ---- Learning ----
    uint8_t SoundMode = 0;
    int32_t SuccessSound = 0; // in force: sound-registry member played on success
    int32_t FailureSound = 0; // in force
    bool RandomizeDrill = true;
    bool SkipDrill = false;
    // In force: automatic sorting and postponing of outstanding elements.
    bool AutoSort = true;
    bool AutoPostpone = true;
    // Subset (branch) learning.
    int32_t BranchRoot = 0;
    QString SubsetTitle, SubsetDate, SubsetFile;
    // Texts highlighted while learning.
    QString HighlightString, HighlightStringBis;
    TLearningMode LearningMode = lmNone;
    uint8_t LeechMode = 1;
    bool HuntSemiLeeches = true;
    // In force: randomisation of the item and topic sequences and the share of
    // topics in the learning sequence.
    double ItemSorting = 8.0;
    double TopicSorting = 12.0;
    double TopicProportion = 5.0;
    // Logging of the comparison of the two memory-model generations.
    bool QV16vsQV17Log = true;

    // ---- Access ----
    bool EditOnClick = true;
    uint8_t Level = 0; // in force: user level of the interface
    bool CompileLexicon = false;
    int32_t DefaultElement = 0; // shown first after opening

    // ---- Paths beyond the collection object's own ----
    QString SleepLogs;
    QString BackgroundPicture;

    // ---- Language ----
    bool PhoneticOnMouseMove = false;
    bool TranslationOnMouseMove = false;
    bool TranslateSoundsOnMouseMove = true;
    bool PhoneticOnMiddleClick = false;
    bool TranslationOnMiddleClick = false;

    // ---- Display defaults ----
    bool UseHTMLFont = false;
    bool Hints = false; // program hints, as the main window shows them
    bool MarkStatusBorders = true;
    uint8_t TextAlign = 0;
    bool UseRTL = false;
    int32_t Background = 0; // image-registry member behind elements
    TColor BackgroundColor = clBtnShadow;

    // ---- Search: UTF-8 texts of at most 255 bytes ----
    QByteArray LastString;
    QByteArray ReplaceString;
    QString LastDefinition;
    bool ShowDetails = false;

    // ---- E-mail ----
    QString FAQFile;
    bool Prefixes = true;
    QString Mailer;     // in force
    QString MailFolder; // in force

    bool FilterHTML = true;

    // ---- Weights of the mercy rescheduling ----
    uint8_t MercyImportance = 5;
    uint8_t MercyLateness = 1;
    uint8_t MercyEasiness = 6;
    uint8_t MercyInvestment = 10;
    uint8_t MercyRecency = 8;
    int32_t MercyMode = 3;
};
inline TSettingsInForce SettingsInForce;

// The registry window's placement, kept between the read at open and the
// write at close.
struct TRegistryWindowPlacement {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    bool Maximized = false;
    int MembersWidth = 200;
    int ElementsHeight = 150;
    bool operator==(const TRegistryWindowPlacement &) const = default;
};
inline TRegistryWindowPlacement RegistryWindowPlacement;

// The figures of one day of use (section "Stats"): carried between opens on
// the same day and started afresh on a new day.
struct TDayFigures {
    uint16_t Day = 0;        // the day number they belong to
    double ItemBurden = 0;   // the day's starting burdens
    double TopicBurden = 0;
    uint16_t Repetitions = 0;
    uint16_t Lapses = 0;
    double Time = 0;         // days spent in the collection (up to StartTime)
    double RepTime = 0;      // days spent on repetitions
    int32_t MaxOutstanding = 0;
    // Averages of the day: predicted recall and metric of the two
    // memory-model generations, measured recall, over Cases repetitions.
    double QV16R = 0.9;
    double QV17R = 0.9;
    double QV16Metric = 0;
    double QV17Metric = 0;
    double Recall = 0.9;
    int32_t Cases = 0;
    // The running sums the averages come from.
    double QV16RSum = 0;
    double QV17RSum = 0;
    double QV16MetricSquares = 0;
    double QV17MetricSquares = 0;
    double RecallSum = 0;
    // When the use counted in Time last started (the open).
    TDateTime StartTime = 0;
    bool operator==(const TDayFigures &) const = default;
};
inline TDayFigures DayFigures;

// The columns of the element browsers: a name of at most 8 characters and a
// width in pixels.
struct TBrowserColumn {
    QString Name;
    int Width = 0;
    bool operator==(const TBrowserColumn &) const = default;
};
inline constexpr int BrowserColumnCount = 18;
using TBrowserColumns = std::array<TBrowserColumn, BrowserColumnCount>;
const TBrowserColumns &BuiltInBrowserColumns();
inline TBrowserColumns BrowserColumns = BuiltInBrowserColumns();

// The current concept group and tasklist, remembered with the settings.
inline int32_t CurrentConceptNo = 1;
inline int32_t CurrentTasklistNo = 1;
// The time of the last repair that ran to its end; 0 when never.
inline TDateTime LastRecoveryDate = 0;
// The layout the main window chose for the collection it is creating; applied
// and cleared when the new collection's settings are made.
inline QString NewCollectionLayout;
