#pragma once
// Recording doubles of the services the core reaches the windows through, a
// recording message sink, and a recorder of the addresses the program opens.
// TServiceDoubles installs all of them for a test's lifetime (with a temporary
// program folder holding bin/) and restores what was there before.
// InstallTestServices, run once by the test main, installs what every test
// starts from: the program's own memory, planning, statistics, sleep and
// contents services, and the quiet import and export and media doubles.
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "support/NullServices.h"

#include <QFont>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

class TRecordingMainWindow : public TNullMainWindow {
public:
    // The tool bars the learn panel's tabs show (none by default).
    QWidget *Toolbars[6] = {};
    QWidget *LearnPanelToolbar(int tab) override { return tab >= 0 && tab < 6 ? Toolbars[tab] : nullptr; }
    QString Build = QStringLiteral("Quorvalen 18 (Build 18.05, Oct 29, 2020)");
    QString Number = QStringLiteral("18.05");
    QString Date = QStringLiteral("Oct 29, 2020");
    bool ReadOnlySettings = false;
    std::optional<QFont> Font;
    int Halts = 0;
    int TimeUpdateStops = 0;
    int AboutBoxHides = 0;
    int PictureHides = 0;
    int PictureRestores = 0;

    void HaltProgram() override { ++Halts; }
    QString GetBuildString() const override { return Build; }
    QString BuildNumber() const override { return Number; }
    QString BuildDate() const override { return Date; }
    bool INIFileReadOnly() const override { return ReadOnlySettings; }
    void DisableTimeUpdate() override { ++TimeUpdateStops; }
    void HideAboutBox() override { ++AboutBoxHides; }
    void HideBrowserPicture() override { ++PictureHides; }
    void RestoreBrowserPicture() override { ++PictureRestores; }
    bool MainFont(QFont &font) const override
    {
        if (Font)
            font = *Font;
        return Font.has_value();
    }

    // Status-bar hints; interface texts by number; destroyed forms.
    QStringList Hints;
    QMap<int, QString> CustomTexts;
    QMap<int, QString> BuiltInTexts;
    QList<QWidget *> DestroyedForms;
    void DisplayHint(const QString &text) override { Hints << text; }
    QString CustomInterfaceText(int index) const override { return CustomTexts.value(index); }
    QString BuiltInInterfaceText(int index) const override { return BuiltInTexts.value(index); }
    void FormDestroyed(QWidget *form) override { DestroyedForms << form; }

    // Window placement: the main settings and layouts files (none unless a test
    // sets them), the windows handed to the standard placement, the password
    // dialog, and whether a tool window is open to be brought forward.
    TCustomIniFile *Settings = nullptr;
    TCustomIniFile *Layouts = nullptr;
    QStringList DefaultBounds;
    QWidget *Password = nullptr;
    bool ToolWindowOpen = false;
    int ToolWindowsBrought = 0;
    TCustomIniFile *INIFile() override { return Settings; }
    TCustomIniFile *LayoutFile() override { return Layouts; }
    void SetDefaultWindowBounds(const QString &windowName) override { DefaultBounds << windowName; }
    QWidget *PasswordDialog() const override { return Password; }
    bool BringToolWindowToFront() override
    {
        ToolWindowsBrought += ToolWindowOpen;
        return ToolWindowOpen;
    }

    // Collections deleted and renamed through the main window's commands.
    QStringList DeletedCollections;
    QStringList RenamedCollections;
    bool DeleteCollection(const QString &fileName) override
    {
        DeletedCollections << fileName;
        return true;
    }
    void RenameCollectionFile(const QString &fileName) override { RenamedCollections << fileName; }

    // Installed pictures as "<kind>: <file>".
    QStringList InstalledPictures;
    void PictureInstalled(int kind, const QString &file) override
    {
        InstalledPictures << QString::number(kind) + QStringLiteral(": ") + file;
    }

    // The main window's commands that other windows start, in order: "go to",
    // "favorites", "commander", "history browser" and "help <key>".
    QStringList Commands;
    void GoToElement() override { Commands << QStringLiteral("go to"); }
    void ShowFavorites() override { Commands << QStringLiteral("favorites"); }
    void ShowCommander() override { Commands << QStringLiteral("commander"); }
    void OpenHistoryBrowser() override { Commands << QStringLiteral("history browser"); }
    void OpenHelpTopic(const QString &key) override { Commands << QStringLiteral("help ") + key; }
};

// The element window as the core, the registries and the components see it.
class TRecordingElementWindow : public TNullElementWindow {
public:
    bool Present = false;
    int Element = 0;
    bool Exists() const override { return Present; }
    int TheElement() const override { return Element; }
    // The learning mode the collection reads.
    uint8_t Mode = 0;
    uint8_t CurrentLearningMode() const override { return Mode; }
    void SetLearningMode(uint8_t mode) override { Mode = mode; }
    int BalloonHides = 0;
    void HideBalloonHint() override { ++BalloonHides; }
    // The window that owns the core's dialogs; default focus requests.
    QWidget *Owner = nullptr;
    int DefaultFocusCalls = 0;
    QWidget *DialogOwner() const override { return Owner; }
    void SetDefaultFocus() override { ++DefaultFocusCalls; }
    // The elements shown, the concepts displayed and the templates set for
    // the shown element, in order.
    QList<int> ShownElements, DisplayedConcepts, TemplatesUsed;
    void NewElement(int element) override { ShownElements << element; }
    void DisplayCurrentConcept(int conceptNo) override { DisplayedConcepts << conceptNo; }
    void SetTemplateUsed(int templatePosition) override { TemplatesUsed << templatePosition; }
    // The modification flags added and the reload requests, in order.
    QList<TModifyStatus> Modified;
    int Reloads = 0;
    void SetModified(TModifyStatus flags) override { Modified << flags; }
    void SetElementReload(bool) override { ++Reloads; }
    // The component numbers that are answers.
    QList<int> Answers;
    bool IsAnswer(int compNo) const override { return Answers.contains(compNo); }
    // The component area: 1000 x 500 pixels unless a test sets another.
    QSize AreaSize{1000, 500};
    QSize ComponentAreaSize() const override { return AreaSize; }
    // The window's caption.
    QString Caption;
    QString WindowCaption() const override { return Caption; }
    // The reschedules asked for: interval and priority correction.
    QList<std::pair<int, bool>> Jumps;
    void JumpIntervalExt(int interval, bool correctPriority) override { Jumps << std::pair{interval, correctPriority}; }
    // The window's state changes asked for by dialogs, in order: "display",
    // "refresh", "escape".
    QStringList StateSteps;
    void EnterDisplayState() override { StateSteps << QStringLiteral("display"); }
    void RefreshElement() override { StateSteps << QStringLiteral("refresh"); }
    void EscapeMode() override { StateSteps << QStringLiteral("escape"); }
};

class TRecordingExchange : public TNullExchange {
public:
    struct Mail {
        QString text;
        QString address;
    };
    QList<Mail> Mails;
    void SendErrorReport(const QString &text, const QString &address) override { Mails.append({text, address}); }
    // Mails handed to the mail program: address, subject, text and name.
    QList<QStringList> SimpleMails;
    void SendMailSimple(const QString &address, const QString &subject, const QString &text,
                        const QString &name) override
    {
        SimpleMails.append({address, subject, text, name});
    }
    // The HTML filter: records the letters it is called with and appends
    // HTMLFilterAppends to the text (nothing unless a test sets it).
    QString HTMLOptions;
    QStringList HTMLFilterCalls;
    QString HTMLFilterAppends;
    QString HTMLFilterOptions() const override { return HTMLOptions; }
    void FilterHTML(const QString &text, const QString &optionLetters, QString &filtered) override
    {
        HTMLFilterCalls << optionLetters;
        filtered = text + HTMLFilterAppends;
    }
};

class TFakeCollection : public TNullCollection {
public:
    bool IsOpen = false;
    bool IsRecovering = false;
    QString Path;       // DatabasePath
    QString ReportPath; // GetReportPath
    bool Opened() const override { return IsOpen; }
    bool FilespaceExists() const override { return IsOpen; }
    QString DatabasePath() const override { return Path; }
    QString GetReportPath() const override { return ReportPath; }
    QString ElementDescription(int element) const override { return QStringLiteral("Element #%1").arg(element); }
    bool Recovering() const override { return IsRecovering; }

    int Limit = 100;
    bool Upgrading = false;
    TQueue *Priority = nullptr;
    int ChildrenLimit() const override { return Limit; }
    bool UpgradePending() const override { return Upgrading; }
    TQueue *PQueue() const override { return Priority; }

    QString Author; // CollectionAuthor
    QString CollectionAuthor() const override { return Author; }
    // The collection settings (none unless a test sets them) and the calendar:
    // day 1 is FirstDay days after 1 January 1980; the learning day ends
    // MidnightShift hours after midnight; today is fixed at its first use.
    TCustomIniFile *Settings = nullptr;
    int FirstDay = 0;
    int MidnightShift = 0;
    int SessionToday = 0;
    TCustomIniFile *INIFile() const override { return Settings; }
    int Today() override
    {
        if (SessionToday == 0)
            SessionToday = DateToDayNo(Now() - MidnightShift / 24.0);
        return SessionToday;
    }
    TDateTime DayNoToDate(int dayNo) const override { return CalendarBase() + FirstDay + dayNo - 1; }
    int DateToDayNo(TDateTime date) const override { return int(date) - int(CalendarBase()) - FirstDay + 1; }
    static TDateTime CalendarBase() { return EncodeDate(1980, 1, 1); }

    // Remembered folders by field name; the subset folder GetSubsetPath gives.
    QMap<QString, QString> Folders;
    QString SubsetFolder;
    QString RememberedFolder(const QString &field) const override { return Folders.value(field); }
    void SetRememberedFolder(const QString &field, const QString &folder) override { Folders[field] = folder; }
    QString GetSubsetPath() override { return SubsetFolder; }
    // The collection preview: the files previewed, the text written and the
    // answer given.
    QStringList Previewed;
    QString PreviewText = QStringLiteral("Collection summary");
    bool PreviewUnusable = false;
    void PreviewCollectionData(const QString &fileName, QTextEdit *edit, bool &unusable) override;
    // Tasklists: the current one, their names and the next task of each.
    int CurrentTasklist = 0;
    QMap<int, QString> TasklistNames;
    QMap<int, int> NextTasks;
    void AssignCurrentTasklist(int tasklist) override { CurrentTasklist = tasklist; }
    QString CurrentTasklistName() const override { return TasklistNames.value(CurrentTasklist); }
    int GetNextTask(int tasklist) override { return NextTasks.value(tasklist); }
};

// The file space's roots as a test sets them; type names "Text", "Image" ...
// in the order of TRegistryType.
class TFakeRegistries : public TRegistryServices {
public:
    QString Primary;
    QString Secondary;
    QString RegistryTypeName(TRegistryType type) const override;
    TRegistryType RegistryTypeFromName(const QString &name) const override;
    QString PrimarySpace() const override { return Primary; }
    QString SecondarySpace() const override { return Secondary; }
    // Member files by type and position (none unless a test sets them).
    QMap<std::pair<int, int>, QString> Files;
    QString FileFromPosition(TRegistryType type, int position) override { return Files.value({int(type), position}); }
};

// Records the picture and media calls and answers them with the results a test
// sets.
class TRecordingMedia : public TMediaServices {
public:
    struct Call {
        QString name;   // the function called
        QString source; // its file or address
        QString target; // its target file, if any
    };
    QList<Call> Calls;
    bool Result = true;        // the result of the picture calls
    bool WriteTargets = false; // successful picture calls copy the source to the target
    QString NormalizedAddress; // what NormalizeYouTubeURL gives (empty: no change, false)
    TBrowserData Browser;
    int StyleSheetChecks = 0;

    bool LoadImageFile(QLabel *picture, const QString &fileName) override;
    bool CompressPicture(const QString &source, const QString &target, int &maxKB, int &maxHeight,
                         int &maxWidth) override;
    bool ConvertImageFormat(const QString &source, const QString &target) override;
    bool NormalizeYouTubeURL(QString &address) override;
    void EnsureDefaultStyleSheet() override { ++StyleSheetChecks; }
    TBrowserData BrowserData() const override { return Browser; }
};

class TRecordingSink : public TMessageSink {
public:
    struct Line {
        QString text;
        bool error;
    };
    QList<Line> Lines;
    void Report(const QString &text, bool error) override { Lines.append({text, error}); }
};

// Records the addresses handed to QDesktopServices::openUrl (http, https,
// mailto, file) instead of opening them.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    TUrlRecorder();
    ~TUrlRecorder() override;
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl &url) { Urls.append(url); }
};

// Records the files and addresses handed to the desktop and the programs
// started, instead of opening or running them; Succeed is the answer.
class TRecordingLauncher : public TShellLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString folder;
    };
    QList<QUrl> Opened;
    QList<Start> Started;
    bool Succeed = true;

    bool OpenUrl(const QUrl &url) override
    {
        Opened << url;
        return Succeed;
    }
    bool StartProgram(const QString &program, const QStringList &arguments, const QString &folder) override
    {
        Started << Start{program, arguments, folder};
        return Succeed;
    }
    // The local files among the opened addresses, in order.
    QStringList OpenedFiles() const
    {
        QStringList files;
        for (const QUrl &url : Opened)
            files << url.toLocalFile();
        return files;
    }
};

// A recording launcher that is the program's launcher while it lives.
class TInstalledLauncher : public TRecordingLauncher {
public:
    TInstalledLauncher() : FOld(SetShellLauncher(this)) {}
    ~TInstalledLauncher() override { SetShellLauncher(FOld); }
    TInstalledLauncher(const TInstalledLauncher &) = delete;
    TInstalledLauncher &operator=(const TInstalledLauncher &) = delete;

private:
    TShellLauncher *FOld;
};

void InstallTestServices();

class TServiceDoubles {
public:
    TServiceDoubles();
    ~TServiceDoubles();
    TServiceDoubles(const TServiceDoubles &) = delete;
    TServiceDoubles &operator=(const TServiceDoubles &) = delete;

    // Opens a collection whose folder is a temporary folder with reports/; its
    // file space's primary root is that folder.
    void OpenCollection();
    // The program folder (with bin/) and the open collection's error log.
    QString ProgramDir() const { return FProgram.path(); }
    QString SettingsFile() const { return FProgram.path() + QStringLiteral("/bin/quorvalen.ini"); }
    QString ErrorLogFile() const { return Collection.ReportPath + QStringLiteral("/ErrorLog.txt"); }
    // Makes sink the message sink until the doubles end (nullptr: none).
    void UseSink(TMessageSink *sink) { SetMessageSink(sink); }

    TRecordingMainWindow MainWindow;
    TRecordingElementWindow ElementWindow;
    TRecordingExchange Exchange;
    TFakeCollection Collection;
    TFakeRegistries Registries;
    TRecordingMedia Media;

private:
    QTemporaryDir FProgram;
    QTemporaryDir FCollectionDir;
    QString FOldProgramFolder;
    TMainWindowServices *FOldMain;
    TElementWindowServices *FOldElement;
    TExchangeServices *FOldExchange;
    TCollectionContext *FOldCollection;
    TRegistryServices *FOldRegistries;
    TMediaServices *FOldMedia;
    TMessageSink *FOldSink;
};
