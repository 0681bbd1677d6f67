// The walks' lists: entries without a command, commands without an effect a
// user could see (each with its reason), commands that end the program, and
// the windows the walks must reach.
#include "WalkFixture.h"

// ---- States ----

namespace {

constexpr int ClosedBase = WalkElementCount * 2 * 4 * 2;

template <class Keep>
TStates states(Keep keep)
{
    TStates set;
    for (int closed = 0; closed < 2; ++closed)
        for (int element = 0; element < WalkElementCount; ++element)
            for (int learning = 0; learning < 2; ++learning)
                for (int level = levBeginner; level <= levProfessional; ++level)
                    for (int translated = 0; translated < 2; ++translated) {
                        TWalkState s{TWalkElement(element), learning != 0, level, translated != 0, closed != 0};
                        if (keep(s))
                            set.set(s.Bit());
                    }
    return set;
}

} // namespace

int TWalkState::Bit() const
{
    if (Closed)
        return ClosedBase + Level * 2 + Translated;
    return ((Element * 2 + Learning) * 4 + Level) * 2 + Translated;
}

QString TWalkState::Name() const
{
    static const char *const elements[] = {"article", "item", "cloze", "picture", "sound", "video", "script", "task"};
    static const char *const levels[] = {"Beginner", "Basic", "Middle", "Professional"};
    QStringList parts;
    if (Closed)
        parts << QStringLiteral("no collection");
    else
        parts << QString::fromLatin1(elements[Element]) + (Learning ? QStringLiteral(" learned") : QString());
    parts << QString::fromLatin1(levels[Level]);
    if (Translated)
        parts << QStringLiteral("translated");
    return parts.join(QStringLiteral(", "));
}

TStates On(std::initializer_list<TWalkElement> elements)
{
    const QList<TWalkElement> kinds(elements);
    return states([&](const TWalkState &s) { return !s.Closed && kinds.contains(s.Element); });
}

TStates AllElements()
{
    return states([](const TWalkState &s) { return !s.Closed; });
}

TStates InLearning()
{
    return states([](const TWalkState &s) { return !s.Closed && s.Learning; });
}

TStates Displayed()
{
    return states([](const TWalkState &s) { return !s.Learning; });
}

TStates AtLevels(std::initializer_list<int> levels)
{
    const QList<int> chosen(levels);
    return states([&](const TWalkState &s) { return chosen.contains(s.Level); });
}

TStates Translated()
{
    return states([](const TWalkState &s) { return s.Translated; });
}

TStates Untranslated()
{
    return states([](const TWalkState &s) { return !s.Translated; });
}

TStates WithoutCollection()
{
    return states([](const TWalkState &s) { return s.Closed; });
}

TStates OnTheArticle()
{
    return On({weArticle}) & Displayed() & AtLevels({levProfessional}) & Untranslated();
}

// ---- The first walk ----

const std::map<QString, const char *> NoCommand = {
    {"ElementWindow/MIGlobalShortcuts/MIShowReference", "a hidden shortcut entry that runs nothing"},
};

// ---- The second walk ----

// Commands that change nothing a user could see by design: those of the
// walk on the article (MenuWalkTest.cpp) and these, in the states named.
const std::vector<TNoEffect> &NoEffects()
{
    static const std::vector<TNoEffect> list = [] {
        std::vector<TNoEffect> all = {
            // Entries of keys only.
            {"ElementWindow/MIGlobalShortcuts/MIShowReference", AllElements(),
             "Show reference has no handler: its key does nothing"},
            // No collection is open.
            {"ElementWindow/", WithoutCollection(),
             "no collection is open: the element window shows no element, and a command on an element, a component "
             "or the collection has nothing to act on"},
            // Keys of the element window's commands that have entries of
            // their own, given on the article after those entries.
            {"ElementWindow/MIElementShortcuts/Component1/Gotoreadpoint1", OnTheArticle(),
             "the read-point is the selected word, set from the read-point menu before: going there selects what is "
             "selected"},
            {"ElementWindow/MIElementShortcuts/MICapitalize", OnTheArticle(),
             "Sentence case, given before from the conversions menu, left the selected word capitalized already"},
            {"ElementWindow/MIElementShortcuts/Newelement1/MIShortcutAhead", OnTheArticle(),
             "the article is shown again before each command, which leaves no element to go forward to"},
            {"ElementWindow/MIGlobalShortcuts/Edit2/Switchimagestretch1", OnTheArticle(),
             "the current component is the article's text, not a picture"},
            {"ElementWindow/MIGlobalShortcuts/Edit2/Transliterateall1", OnTheArticle(),
             "the phonetic registry is empty: no word of the article has a transcription"},
            {"ElementWindow/MIGlobalShortcuts/Repeatautoplay1", OnTheArticle(), "the article has no sound or video to play"},
            // The windows that commands open, over the article shown.
            {"PriorityDlg/PopupMenu1/InvInterval", OnTheArticle(),
             "the article is not memorized: it has no interval, and its interval field is disabled"},
            {"MercyForm/OK", OnTheArticle(),
             "no repetition is overdue: there is nothing to spread, and the dialog stays open to change its figures"},
            {"PostponeDlg/RestoreBtn", OnTheArticle(), "the dialog shows the default postpone settings already"},
            {"RecoveryDialog/CheckAll", OnTheArticle(), "the repair opens with every option of a detailed repair checked"},
            {"RepSortDlg/SortNow", OnTheArticle(),
             "no element is outstanding today: there is nothing to sort"},
            {"Workload/Calendar/MIDaily", OnTheArticle(), "the calendar opens on its daily page"},
            {"RepSimDlg/Button3", On({weItem}) & Displayed() & AtLevels({levProfessional}) & Untranslated(),
             "no simulation runs (the one Simulate began was stopped): there is nothing to stop"},
            // The file box opens on the collection's folder, no file chosen,
            // the focus in the file name.
            {"FileBrowser/BottomPanel/OK", OnTheArticle(), "no file name is given: the box stays open for one"},
            {"FileBrowser/TopPanel/FindBtn", OnTheArticle(), "the search field is empty: there is nothing to find"},
            {"FileBrowser/BrowserMenu/MIPreview", OnTheArticle(), "no file is chosen: there is nothing to preview"},
            {"FileBrowser/BrowserMenu/MIView", OnTheArticle(),
             "View works on the file chosen in the file list, which does not have the focus"},
            {"FileBrowser/BrowserMenu/Edit1", OnTheArticle(),
             "Edit works on the file chosen in the file list, which does not have the focus"},
            {"FileBrowser/BrowserMenu/MIRename", OnTheArticle(),
             "Rename works on the file chosen in the file list, which does not have the focus"},
            {"SecondTree/PopupMenu1/MISecondContents", OnTheArticle(), "the second knowledge tree is the window shown"},
            {"SecondTree/PopupMenu1/MILinkMember", OnTheArticle(),
             "the element window shows the new folder, which has no component to link a member to"},
        };
        for (const auto &[path, why] : NoEffect)
            all.push_back({path, OnTheArticle(), why});
        return all;
    }();
    return list;
}

// Commands that end the program.
const QSet<QString> EndsProgram = {
    QStringLiteral("ElementWindow/MIFile/MIExit"),
};
// The windows the walks must reach (WindowKey), by the test that walks them.
const std::map<QString, QStringList> MustReach = {
    {"MainAndElementWindow", {"QVMain", "ElWind"}},
    {"TreeAndBrowser", {"Contents", "Browser:Queue"}},
    {"RegistryWindows",
     {"RegistryForm:1", "RegistryForm:2", "RegistryForm:3", "RegistryForm:4", "RegistryForm:5", "RegistryForm:6",
      "RegistryForm:7", "RegistryForm:8", "RegistryForm:9", "RegistryForm:10", "RegistryForm:11", "RegistryForm:12",
      "RegistryForm:13", "RegistryForm:14", "RegistryForm:15", "RegistryForm:16", "RegistryForm:17",
      "RegistryForm:18", "RegistryForm:19"}},
    {"ToolWindows",
     {"TaskManager", "PlanDlg", "SleepForm", "Stats", "AnalysisDlg", "ElDataWind", "LeechManagerDlg",
      "ConceptSelectBox", "Options"}},
    {"TemplateWindow", {"ElWind"}},
    {"DISABLED_ElementWindowOnItems", {"ElWind"}},
    {"DISABLED_BeginnerAndBasicLevels", {"ElWind", "Contents", "Browser:Queue"}},
    {"DISABLED_MiddleLevel", {"ElWind", "Contents", "Browser:Queue"}},
    {"DISABLED_SimplifiedInterface", {"ElWind", "Contents", "Browser:Queue", "RegistryForm:1"}},
    {"DISABLED_ElementWindowOnMedia", {"ElWind"}},
    {"DISABLED_ElementWindowOnScriptsAndTasks", {"ElWind"}},
    {"OpenedDialogs",
     {"PriorityDlg", "ElParamDlg", "CommanderDlg", "PostponeDlg", "MercyForm", "MercyOptions", "RepSortDlg",
      "TargetDlg", "RecoveryDialog", "ConceptMapForm", "FileBrowser"}},
    {"OpenedDialogsOfTools", {"ScriptEditor", "RepSimDlg", "SleepGraph", "ThemeTestDlg", "FAQDlg", "ChoicesDlg"}},
    {"DISABLED_OpenedImportDialogs", {"RotateForm", "TWebDlg", "TImgDown", "ImportTXTDlg", "InputDlg", "ImportMailDlg"}},
    {"OpenedToolWindows",
     {"MyFindDlg", "MyReplaceDlg", "Workload", "RepHistoryForm", "MemForm", "WebBrowser", "Contents2:Second"}},
    {"DISABLED_OpenedBrowsers", {"Browser:Subset"}},
    {"NoCollectionOpen", {"QVMain", "ElWind"}},
};
