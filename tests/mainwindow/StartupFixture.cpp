/*
 * Swaps the program's process-wide hooks, folders and title for test ones when a fixture is built
 * and puts them back when it is destroyed, so that a test can run the whole program inside
 * temporary folders. Between the two, Start makes the windows and runs the entry, and Exit or Free
 * ends that run, so one test can make several runs in turn. Settings are read and written as raw
 * bytes of the file in the program folder, apart from the running program. GivePage and GiveTexts
 * need an open collection, thus a Start before them.
 */
#include "StartupFixture.h"

#include "components/ComponentData.h"
#include "components/web/Web.h"
#include "contents/FindDialog.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/InterfaceState.h"
#include "core/ProcessValues.h"
#include "core/rtf/RtfFilter.h"
#include "core/Shell.h"
#include "database/repair/CollectionRepair.h"
#include "database/CollectionSettings.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/ProgramFolder.h"
#include "statistics/workload/Workload.h"

#include <QCoreApplication>
#include <QFile>

// Static because the process end hook is a plain function with no fixture at hand. A test with
// several runs sets it back to 0 itself.
int StartupFixture::Halts = 0;

namespace {

void countHalt(int)
{
    // Returning lets the code after a forced exit go on, so one failing start can count more than
    // one halt.
    ++StartupFixture::Halts;
}

// The process-wide values that a start sets, back to their values at start.
void resetProcessValues()
{
    ProgramSettings = TProgramSettings();
    SettingsInForce = TSettingsInForce();
    RTFFilterOptions = DefaultRTFFilterOptions;
    ChoiceX = ChoiceY = 0;
    OwnerName = QStringLiteral("User of Quorvalen");
    RemoveHiddenFormatting = false;
    UpgradePending = false;
    Recovering = false;
    ClearLayoutNames();
    // What the last run searched for, which its HTML texts highlight.
    SearchOptions = TSearchOptions();
    SearchHitCount = 0;
    HighlightText.clear();
    SecondHighlightText.clear();
    SearchText1.clear();
    SearchText2.clear();
    SearchBranchRoot = 1;
    InitializeProcessValues();
}

} // namespace

StartupFixture::StartupFixture()
{
    FOldExchange = Services().SetExchange(&FExchange);
    FOldMedia = Services().SetMedia(&FMedia);
    FOldProgramFolder = ProgramFolder();
    SetProgramFolder(Program.path());
    SetXdgDataFolder(Xdg.path());
    SetAutostartFolder(Autostart.path());
    FOldLauncher = SetShellLauncher(&Launcher);
    FOldEnd = SetProcessEnd(&countHalt);
    FOldTitle = ApplicationTitle();
    SetApplicationTitle(QStringLiteral("Quorvalen 18"));
    Halts = 0;
    resetProcessValues();
}

StartupFixture::~StartupFixture()
{
    // Frees the windows while the fixture's services, folders and launcher are still in place,
    // also for a test that stopped early.
    Free();
    ReleaseRunMutex();
    resetProcessValues();
    SetApplicationTitle(FOldTitle);
    SetProcessEnd(FOldEnd);
    SetShellLauncher(FOldLauncher);
    SetAutostartFolder(QString());
    SetXdgDataFolder(QString());
    SetProgramFolder(FOldProgramFolder);
    Services().SetMedia(FOldMedia);
    Services().SetExchange(FOldExchange);
}

TQVMain *StartupFixture::Start(const QString &argument, TAboutBox *aboutBox)
{
    // A new run starts without the activation lock that the last close left.
    ActivationLock = false;
    CreateStartupWindows(aboutBox);
    Main()->OnEntry(argument);
    QCoreApplication::processEvents();
    return Main();
}

void StartupFixture::Exit()
{
    if (Main())
        Main()->MIExitClick();
    Free();
}

void StartupFixture::Free()
{
    // The workload calendar lives on its own; a run leaves none behind.
    delete WorkloadWindow();
    FreeStartupWindows();
    // Comes after the windows are freed, because their freeing still writes these values to the
    // settings file.
    resetProcessValues();
}

int StartupFixture::DisplayedElement() const
{
    return Services().ElementWindow().TheElement();
}

QString StartupFixture::SettingsFile() const
{
    return Program.filePath(QStringLiteral("bin/quorvalen.ini"));
}

QByteArray StartupFixture::SettingsBytes() const
{
    QFile f(SettingsFile());
    // A missing or unreadable file gives the same empty result as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void StartupFixture::WriteSettings(const QByteArray &text) const
{
    QDir().mkpath(Program.filePath(QStringLiteral("bin")));
    QFile f(SettingsFile());
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QString StartupFixture::CollectionPath(const QString &name) const
{
    return Collections.filePath(name);
}

int StartupFixture::GivePage(int element, const QString &html) const
{
    auto d = NewComponentData(Db());
    d->SetParentElement(element);
    d->SetDefaultElementParameters();
    d->CreateNewComponent(1, ctHTM);
    d->SetCors(1, 10, 10, 600, 300);
    d->SetTextItem(1, Db()->TextRegistryExt()->SaveHTML(html));
    d->SetModified(true);
    d->Save(element);
    d->DisposeData();
    return element;
}

int StartupFixture::GiveTexts(int element, const QStringList &texts) const
{
    auto d = NewComponentData(Db());
    d->SetParentElement(element);
    d->SetDefaultElementParameters();
    for (int n = 1; n <= texts.size(); ++n) {
        d->CreateNewComponent(n, ctText);
        // Steps of 110 leave a gap of 10 between texts 100 high: the first is at 10, the second at
        // 120, the third at 230.
        d->SetCors(n, 10, 10 + 110 * (n - 1), 600, 100);
        d->SetText(n, texts[n - 1]);
    }
    if (texts.size() == 2)
        d->MakeAnswer(2);
    d->SetModified(true);
    d->Save(element);
    d->DisposeData();
    return element;
}
