#pragma once
// The rules the main menu's handlers apply, apart from the widgets: levels,
// registry counts, custom-layout entries, the learning and browsing entries'
// enabling, and the web addresses of the Help menu.
#include "mainwindow/startup/ProgramSettings.h"

class TDatabase;

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TCustomIniFile;

// ---- Levels ----
// Next after Professional is Beginner; before Beginner comes Professional.
TQuorvalenLevel NextLevel(TQuorvalenLevel level);
TQuorvalenLevel PreviousLevel(TQuorvalenLevel level);
// The interface is translated: the translation's name, upper-cased, is neither
// "NONE" nor "ENGLISH" (an empty name counts as "None").
bool IsLocalizedName(const QString &localizationName);
// Below Middle with a translated interface.
bool IsSimplifiedAt(TQuorvalenLevel level, const QString &localizationName);

// ---- Context menus ----
// The entry of the Menus submenu that holds Alt+F10: the knowledge tree's menu
// while that window is active, else the browser menu while a browser exists,
// else the registry menu while a registry window exists, else the element
// menu.
QString ContextMenuEntry(bool contentsActive, bool browserExists, bool registryExists);

// ---- Registry entries of the Search menu ----
struct TCountedEntry {
    QString Caption;
    bool Visible = false;
    bool Enabled = false;
};
// The entry of a registry with count members: the caption cut at its first
// blank, with " (count)" at Professional; below Professional shown and
// enabled only with members.
TCountedEntry RegistryCountEntry(const QString &caption, int count, TQuorvalenLevel level);

// ---- Custom layouts of the Window menu ----
struct TLayoutEntry {
    QString Caption;
    bool Visible = false;
    // The entry's layout is the collection's default one (check image 72).
    bool Checked = false;
};
inline constexpr int CustomLayoutEntries = 9;
inline constexpr int MenuCheckImage = 72;
// The nine entries for the saved layouts (in their stored order).
std::vector<TLayoutEntry> CustomLayoutMenu(const QStringList &layouts, const QString &defaultLayout);
// The names of the saved layouts of the layout file, in slot order.
QStringList ReadLayoutNames(const TCustomIniFile &layoutFile);

// ---- Learn, View, Randomize ----
// The sizes that enable the learning and browsing entries.
struct TQueueSizes {
    int Outstanding = 0;
    int Pending = 0;
    int Drill = 0;
    int Memorized = 0;
    int Total = 0;
};
struct TLearnMenuState {
    bool Outstanding = false, New = false, Drill = false, Learn = false, RandomLearning = false;
};
TLearnMenuState LearnMenuState(const TQueueSizes &sizes);
struct TViewMenuState {
    bool Pending = false, Drill = false, Outstanding = false, Memorized = false, Dismissed = false;
};
TViewMenuState ViewMenuState(const TQueueSizes &sizes);

// ---- Addresses of the Help menu ----
enum TWebAddress : uint8_t { wpOnlineHelp, wpVideos, wpFAQ, wpWebFAQ, wpSupport, wpUserSurvey };
enum TWebSearch : uint8_t { wsWiki, wsHelpSite, wsCompendium, wsWeb, wsGroups };

// The outside hosts, from section [Web] of the program settings.
struct TWebHosts {
    QString HelpWiki;    // "Help wiki": the wiki address ending "/wiki/"
    QString MakerSite = QStringLiteral("www.quorvalen.org");           // "Maker site"
    QString UserWiki = QStringLiteral("wiki.quorvalen.org");           // "User wiki"
    QString VideoSite = QStringLiteral("www.youtube.com");             // "Video site"
    QString VideoChannel = QStringLiteral("UCquorvalen");              // "Video channel"
    QString SearchEngine = QStringLiteral("www.google.com");           // "Web search host"
    QString GroupSearch = QStringLiteral("groups.google.com");         // "Group search host"
    QString FAQHost;     // "FAQ host": empty for the maker's FAQ page
};
TWebHosts ReadWebHosts(const TCustomIniFile &ini);
QString WebPageAddress(TWebAddress page, const TWebHosts &hosts);
// The address of a search for text (percent-encoded whole, blanks as the
// search expects them).
QString WebSearchAddress(TWebSearch search, const QString &text, const TWebHosts &hosts);

// ---- Postpone presets ----
enum TPostponePreset : uint8_t { ppAll, ppTopics, ppItems };

// ---- Toolkit computations ----
// The day from which the forgetting index by priority is computed: days
// before day 1 lie before the learning process (day 0 and negative days
// alike), days after today in the future.
enum TForgettingIndexDay : uint8_t { fidValid, fidBeforeStart, fidFuture };
TForgettingIndexDay ForgettingIndexDay(int dayNo, int today);
// Stores the item difficulty of every memorized item in its element record.
// At memorized items whose number is a multiple of 50 the checkpoint is
// called first (with the number); it stops the pass by returning true. The
// number of records written.
int RecomputeDifficulties(TDatabase &db, const std::function<bool(int element)> &checkpoint);
