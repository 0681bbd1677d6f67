/*
 * Builds and runs the modal sleep window: its menus, tool bar and tabs, the timeline drawing, and
 * the editing of sleep blocks by mouse and keys. The sleep log, its statistics and several display
 * settings are globals shared with the pages, while Chart holds the layout and selection through
 * which mouse positions become days and hours. An edit changes SleepLog first, then recomputes the
 * statistics, then repaints. Pages other than the timeline are prepared through the hooks of
 * SleepWindowPages, which are tested before use because they may be empty. The settings file is
 * open only while the window is shown, so closing writes to it before hiding releases it.
 */
#include "sleep/window/SleepForm.h"
#include "sleep/window/SleepPages.h"

#include "core/Messages.h"
#include "core/Shell.h"
#include "core/SystemInfo.h"
#include "core/WindowPlacement.h"
#include "core/dialogs/IntervalDialog.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/text/DateText.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/KeyDispatcher.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/PaintBox.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"
#include "statistics/graphs/Graph.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

QString SleepUserName;
QString CsvImportFolder;
// True puts recall on the x axis and averages consolidation over it; false swaps the two.
bool ConsolidationOrientation = true;

// The hooks live in one static object made at the first call. The reference lets installers fill
// them in and the window read them.
TSleepWindowPages &SleepWindowPages()
{
    static TSleepWindowPages pages;
    return pages;
}

// The pages are installed before any window can be built, which matters because the Mail button
// reads its hook just once, in buildToolbar. The form lives on the stack of the hook, so each
// opening starts with a new one.
void InstallSleepWindow()
{
    InstallSleepPages();
    SetSleepWindowHook([] {
        TSleepForm form;
        ShowModal(&form);
    });
}

namespace {

// The values are tab indexes and must agree with the order of PageNames.
enum TPage { pgTimeline = 0, pgCircadian = 1 };

// Object names of the tabs, paired by index with PageCaptions. The constructor reads 11 entries
// from both, so a new page needs an entry in each at the same position and a larger loop limit.
const char *const PageNames[] = {"SleepTab",    "CircadianTab",      "PhaseShiftTab",  "AlertnessH",
                                 "AlertnessC",  "NapLength",         "REMTab",         "BlockDistribution",
                                 "PeriodogramTab", "LearningVsSleep", "MemoryTab"};
const char *const PageCaptions[] = {"Timeline", "Circadian", "Phase shift", "Alertness (H)", "Alertness (C)", "Napping",
                                    "REM",      "Distribution", "Periodogram", "Learning", "Consolidation"};

QString sleepFolder()
{
    return ProgramPath(QStringLiteral("sleep/"));
}

// Cuts only what follows the last dot, so "a.b.csv" with ".tim" becomes "a.b.tim"; a name without
// a suffix just gains one.
QString withExtension(const QString &file, const QString &ext)
{
    const QFileInfo info(file);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + ext;
}

// Canonical paths resolve links and relative parts. Qt returns an empty one for a missing file, so
// both files must exist or two missing files would compare equal.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

std::function<QString(const TSleepFileRequest &)> TSleepForm::ChooseFile = ChooseInFileBox;

// ---- Creation ----

TSleepForm::TSleepForm(QWidget *parent) : QDialog(parent), Graph(std::make_unique<TGraph>())
{
    setObjectName(QStringLiteral("SleepForm"));
    setWindowTitle(QStringLiteral("Sleep and learning timeline"));
    UseMainWindowFont(this);
    resize(830, 610);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Comes early because it creates PopupMenu1 and the actions, which the paint handler and the
    // key dispatcher set up further down use.
    buildMenus();
    layout->setMenuBar(MainMenu);
    auto *bar = named(new QWidget(this), "ToolBar1");
    buildToolbar(bar);
    layout->addWidget(bar);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    for (int i = 0; i < 11; ++i)
        PageControl1->addTab(named(new QWidget(PageControl1), PageNames[i]), QString::fromLatin1(PageCaptions[i]));
    layout->addWidget(PageControl1, 1);
    auto *timeline = PageControl1->widget(pgTimeline);
    auto *row = new QHBoxLayout(timeline);
    row->setContentsMargins(0, 0, 0, 0);
    PaintBox1 = named(new TPaintBox(timeline), "PaintBox1");
    PaintBox1->setCursor(Qt::CrossCursor);
    // Without tracking Qt reports moves only while a button is held, and the readout and the
    // tracing of blocks need them at other times too.
    PaintBox1->setMouseTracking(true);
    PaintBox1->installEventFilter(this);
    PaintBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    ScrollBar1 = named(new QScrollBar(Qt::Vertical, timeline), "ScrollBar1");
    row->addWidget(PaintBox1, 1);
    row->addWidget(ScrollBar1);
    ComboBox1 = named(new QComboBox(timeline), "ComboBox1");
    ComboBox1->addItems({QStringLiteral("None"), QStringLiteral("Circadian"), QStringLiteral("Homeostatic"),
                         QStringLiteral("Sleepiness"), QStringLiteral("All")});
    ComboBox1->hide();
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        RepaintCharts();
        ScrollBar1->setFocus();
    });

    Chart.PanelColour = palette().color(QPalette::Window);
    Chart.PanelTextColour = palette().color(QPalette::WindowText);
    // The layout is computed again at each paint, so a resized window is drawn with the right
    // geometry.
    PaintBox1->OnPaint = [this](QImage &image) {
        ComputeTimelineLayout();
        Chart.Paint(image);
        // The block-data panel may have taken the top day's first block.
        PopupMenu1Popup();
    };
    // The value of the scroll bar is the top day itself. Code that blocks its signals has to do
    // these steps by hand, as ScrollToLastDays does.
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int position) {
        Chart.L.TopDay = position;
        Chart.ResetMarkerTrail();
        PaintBox1->Invalidate();
    });
    // Connected after the tabs were added: adding the first tab already changes the current index
    // and would run the page change on a half-built window.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TSleepForm::PageControl1Change);
    connect(PaintBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (PageControl1->currentIndex() == pgTimeline)
            PopupMenu1->popup(PaintBox1->mapToGlobal(at));
    });

    AddingTimer = named(new QTimer(this), "AddingTimer");
    AddingTimer->setInterval(100);
    connect(AddingTimer, &QTimer::timeout, this, &TSleepForm::AddingTimerTimer);

    // The dispatcher gets the pop-up menu as well as the main menus, so keys such as Delete and
    // Tab work while the pop-up is closed.
    Keys = new TKeyDispatcher(this);
    Keys->AddMenu(PopupMenu1);
    for (QAction *a : MainMenu->actions())
        if (a->menu())
            Keys->AddMenu(a->menu());
    // Shift+Tab arrives as Backtab.
    Keys->AddKey(QKeySequence(Qt::SHIFT | Qt::Key_Backtab), [this] { MIPreviousClick(); });
}

TSleepForm::~TSleepForm() = default;

// Looks an action up by the object name given in buildMenus and returns null for an unknown one.
// Callers use the result unchecked, so a renamed action must be renamed in them too.
QAction *TSleepForm::Action(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name));
}

void TSleepForm::buildMenus()
{
    MainMenu = named(new QMenuBar(this), "MainMenu1");
    // Creates an action, names it for Action() and connects it. It returns the action so that
    // calls can go on with setCheckable or setEnabled.
    auto act = [this](QMenu *menu, const char *name, const QString &caption, auto handler,
                      const QKeySequence &key = QKeySequence()) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // Takes a pointer to the hook member rather than the hook itself, so the hook is looked up at
    // the click: one installed after the menu was built still works, and an empty one does
    // nothing.
    auto pageCommand = [this](std::function<void(TSleepForm &)> TSleepWindowPages::*hook) {
        return [this, hook] {
            if (const auto &f = SleepWindowPages().*hook)
                f(*this);
        };
    };

    QMenu *file = MainMenu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    act(file, "MINew", QStringLiteral("New"), [] {})->setEnabled(false);
    act(file, "MIOpenDozemark", QStringLiteral("Open"), &TSleepForm::MIOpenDozemarkClick, QKeySequence(Qt::CTRL | Qt::Key_O));
    act(file, "Save1", QStringLiteral("Save"), &TSleepForm::Save1Click, QKeySequence(Qt::CTRL | Qt::Key_S));
    act(file, "SaveAs1", QStringLiteral("Save As"), &TSleepForm::SaveAs1Click);
    QMenu *import = file->addMenu(QStringLiteral("Import"));
    import->setObjectName(QStringLiteral("Import1"));
    act(import, "MIImportDozemarkFile", QStringLiteral("Dozemark file"), &TSleepForm::MIImportDozemarkFileClick);
    act(import, "MIImportfromExcel", QStringLiteral("Spreadsheet file"), &TSleepForm::MIImportfromExcelClick);
    act(file, "MISuperimpose", QStringLiteral("Superimpose"), [] {})->setEnabled(false);
    QMenu *exportMenu = file->addMenu(QStringLiteral("Export"));
    exportMenu->setObjectName(QStringLiteral("Export1"));
    act(exportMenu, "MIExportSleepLengthData", QStringLiteral("Sleep length data"),
        &TSleepForm::MIExportSleepLengthDataClick);
    // Paired by index with exportCaptions below; the loop runs over 4 entries of both.
    const std::pair<const char *, std::function<void(TSleepForm &)> TSleepWindowPages::*> exports[] = {
        {"MIPeriodogram", &TSleepWindowPages::ExportPeriodogram},
        {"MIExport_rPRC", &TSleepWindowPages::ExportRecursivePRC},
        {"MIRepetitionHistory", &TSleepWindowPages::ExportRepetitionHistory},
        {"MITestForOverlaps", &TSleepWindowPages::TestForOverlaps}};
    const QString exportCaptions[] = {QStringLiteral("Periodogram data"), QStringLiteral("Recursive PRC"),
                                      QStringLiteral("Repetition History"), QStringLiteral("Block Overlaps")};
    for (int i = 0; i < 4; ++i)
        act(exportMenu, exports[i].first, exportCaptions[i], pageCommand(exports[i].second));
    // The local table is captured by copy because the menu opens long after this function has
    // returned. Each opening enables just the exports whose hook is set.
    connect(exportMenu, &QMenu::aboutToShow, this, [this, exports] {
        for (const auto &[name, hook] : exports)
            Action(name)->setEnabled(bool(SleepWindowPages().*hook));
    });

    QMenu *view = MainMenu->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    act(view, "MIGoToDay", QStringLiteral("Go to day"), &TSleepForm::GoToDay, QKeySequence(Qt::CTRL | Qt::Key_G));
    act(view, "MISetFirstSleepDay", QStringLiteral("Set first day"), &TSleepForm::SetFirstSleepDay)->setVisible(false);
    Display = view->addMenu(QStringLiteral("Statistic"));
    Display->setObjectName(QStringLiteral("Display1"));
    const char *const kinds[] = {"MILearningTime", "MISleepTime", "MINightSleep", "MINapTime", "MIPhaseShift",
                                 "MIREMCoefficient"};
    const QString kindCaptions[] = {QStringLiteral("Learning time"), QStringLiteral("Sleep time"),
                                    QStringLiteral("Night sleep"),   QStringLiteral("Nap time"),
                                    QStringLiteral("Phase shift"),   QStringLiteral("REM Coefficient")};
    // The index k is stored as StatisticKind, so the order of this table has to match the sk
    // constants and the table in Display1Click.
    for (int k = 0; k < 6; ++k)
        act(Display, kinds[k], kindCaptions[k], [this, k] { SetStatisticKind(k); })->setCheckable(true);
    Display->addSeparator();
    act(Display, "MIViewNext", QStringLiteral("View next"), &TSleepForm::MIViewNextClick,
        QKeySequence(Qt::CTRL | Qt::Key_Right));
    act(Display, "ViewPrevious1", QStringLiteral("View previous"), &TSleepForm::ViewPrevious1Click,
        QKeySequence(Qt::CTRL | Qt::Key_Left));
    connect(Display, &QMenu::aboutToShow, this, &TSleepForm::Display1Click);

    QMenu *options = MainMenu->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("Options1"));
    AgeMenu = options->addMenu(QStringLiteral("Age"));
    AgeMenu->setObjectName(QStringLiteral("Age1"));
    const char *const ages[] = {"MIBaby", "MIChild", "MIAdult"};
    const QString ageCaptions[] = {QStringLiteral("Baby"), QStringLiteral("Child"), QStringLiteral("Adult")};
    // The index is the stored AgeCategory: 0 Baby, 1 Child, 2 Adult. Age1Click relies on the same
    // order.
    for (int a = 0; a < 3; ++a)
        act(AgeMenu, ages[a], ageCaptions[a], [a] { AgeCategory = static_cast<uint8_t>(a); })->setCheckable(true);
    connect(AgeMenu, &QMenu::aboutToShow, this, &TSleepForm::Age1Click);
    ConsolidationMenu = options->addMenu(QStringLiteral("Consolidation"));
    ConsolidationMenu->setObjectName(QStringLiteral("Consolidation1"));
    act(ConsolidationMenu, "MIRecallvsConsolidation", QStringLiteral("Recall vs. Consolidation"),
        pageCommand(&TSleepWindowPages::RecallVsConsolidation))
        ->setCheckable(true);
    // The page is rebuilt only when the Consolidation tab, index 10, is showing; otherwise the new
    // orientation takes effect when that tab is next opened.
    act(ConsolidationMenu, "MIConsolidationvsRecall", QStringLiteral("Consolidation vs. Recall"), [this] {
        ConsolidationOrientation = false;
        if (PageControl1->currentIndex() == 10)
            PageControl1Change(10);
    })->setCheckable(true);
    connect(ConsolidationMenu, &QMenu::aboutToShow, this, &TSleepForm::Consolidation1Click);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    act(PopupMenu1, "MIDenseView", QStringLiteral("Dense view"), &TSleepForm::MIDenseViewClick)->setCheckable(true);
    act(PopupMenu1, "MIDeleteBlock", QStringLiteral("&Delete"), &TSleepForm::MIDeleteBlockClick,
        QKeySequence(Qt::Key_Delete));
    act(PopupMenu1, "MINext", QStringLiteral("Next"), &TSleepForm::MINextClick, QKeySequence(Qt::Key_Tab));
    act(PopupMenu1, "MIPrevious", QStringLiteral("Previous"), &TSleepForm::MIPreviousClick,
        QKeySequence(Qt::SHIFT | Qt::Key_Tab));
    act(PopupMenu1, "Goto1", QStringLiteral("Go to"), &TSleepForm::GoToDay);
    act(PopupMenu1, "MIForcedAwakening", QStringLiteral("Forced awakening"), &TSleepForm::MIForcedAwakeningClick,
        QKeySequence(Qt::CTRL | Qt::Key_A))
        ->setCheckable(true);
    act(PopupMenu1, "MIDelayedRetirement", QStringLiteral("Delayed retirement"),
        &TSleepForm::MIDelayedRetirementClick, QKeySequence(Qt::CTRL | Qt::Key_D))
        ->setCheckable(true);
    act(PopupMenu1, "MISleepPropensity", QStringLiteral("Sleep propensity"), &TSleepForm::MISleepPropensityClick,
        QKeySequence(Qt::CTRL | Qt::Key_P));
    act(PopupMenu1, "Close1", QStringLiteral("Close"), &TSleepForm::Close1Click, QKeySequence(Qt::Key_Escape));
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TSleepForm::PopupMenu1Popup);
}

void TSleepForm::buildToolbar(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    // Names, labels and connects one button and adds it to the row, so the order of the calls is
    // the order on the bar.
    auto button = [this, bar, row](const char *name, const QString &caption, const QString &hint, auto handler) {
        auto *b = named(new QToolButton(bar), name);
        b->setText(caption);
        b->setToolTip(hint);
        row->addWidget(b);
        connect(b, &QToolButton::clicked, this, handler);
        return b;
    };
    button("OpenDataBtn", QStringLiteral("Open"), QStringLiteral("Open a new timeline file"), &TSleepForm::OpenSleepLog);
    button("SaveDataBtn", QStringLiteral("Save"), QStringLiteral("Save the current timeline file"),
           &TSleepForm::SaveSleepLog);
    auto *mail = button("EMailButton", QStringLiteral("Mail"), QStringLiteral("Mail the sleep data for research"),
                        [this] {
                            if (SleepWindowPages().MailSleepData)
                                SleepWindowPages().MailSleepData(*this);
                        });
    mail->setEnabled(bool(SleepWindowPages().MailSleepData));
    button("GoToBtn", QStringLiteral("Go to"), QStringLiteral("Go to day"), &TSleepForm::GoToDay);
    InfoButton = button("InfoButton", QStringLiteral("Info"), QStringLiteral("Show block data"),
                        &TSleepForm::InfoButtonClick);
    InfoButton->setCheckable(true);
    button("TraceButton", QStringLiteral("Trace"), QStringLiteral("Select blocks under the mouse"),
           &TSleepForm::TraceButtonClick)
        ->setCheckable(true);
    ConsolidateBlocksBtn = button("ConsolidateBlocksBtn", QStringLiteral("Consolidate"),
                                  QStringLiteral("Show sleep blocks consolidated"), &TSleepForm::ConsolidateBlocksBtnClick);
    ConsolidateBlocksBtn->setCheckable(true);
    Approximations = button("Approximations", QStringLiteral("Markers"), QStringLiteral("Show the trailing markers"),
                            &TSleepForm::ApproximationsClick);
    Approximations->setCheckable(true);
    button("ToolButton3", QStringLiteral("Pick from"), QStringLiteral("Pick a starting day for data display"),
           &TSleepForm::ToolButton3Click);
    // A disabled button used as a label: ShowDisplayRange writes the first day of the chosen range
    // on it, and ToButton does the same for the last.
    FromButton = button("FromButton", QString(), QString(), [] {});
    FromButton->setEnabled(false);
    button("ToolButton4", QStringLiteral("Pick to"), QStringLiteral("Pick an ending day for data display"),
           &TSleepForm::ToolButton4Click);
    ToButton = button("ToButton", QString(), QString(), [] {});
    ToButton->setEnabled(false);
    row->addStretch(1);
}

// ---- Showing and closing ----

void TSleepForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FShown pairs the show and hide handlers: a repeated show event without a hide between does
    // not reset the window again.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TSleepForm::hideEvent(QHideEvent *event)
{
    if (FShown) {
        FShown = false;
        FormHide();
    }
    QDialog::hideEvent(event);
}

void TSleepForm::FormShow()
{
    if (!SleepLog) {
        // No collection has loaded the sleep log yet: the default file.
        if (DefaultSleepFileName.isEmpty())
            DefaultSleepFileName = ProgramPath(QStringLiteral("sleep/sleep.tim"));
        if (SleepFileName.isEmpty())
            SleepFileName = DefaultSleepFileName;
        SleepLog = std::make_unique<TSleepClass>();
        SleepLog->LoadSleepFile(SleepFileName);
    }
    CentreOnScreen(this);
    RestoreWindowPlacement(this, QStringLiteral("Timeline"));
    // Needs the restored window size, and ScrollToLastDays further down needs the number of rows
    // found here.
    ComputeTimelineLayout();
    Chart.SelectionDay = Chart.SelectionRecord = 0;
    Chart.BlockInfo = TraceMouse = FlashOn = Chart.Consolidate = ClearStart = ClearFinish = Relative = false;
    ScrollBar1->setPageStep(28);
    // Only sets the range; -1 keeps the position, which ScrollToLastDays chooses later.
    SetScrollRange(-1);
    // Opening must precede reading, since ReadSleepSettings uses the file object without a test.
    // The range read there is shown by ShowDisplayRange below.
    OpenSleepSettings();
    ReadSleepSettings();
    ScrollToLastDays();
    PageControl1->setCurrentIndex(pgTimeline);
    ScrollBar1->setFocus();
    ShowDisplayRange();
    PaintBox1->Invalidate();
}

// Releases the settings file. FormCloseQuery and FinishRangePick test the pointer before writing
// because it is empty from here until the next show.
void TSleepForm::FormHide()
{
    SaveWindowPlacement(this, QStringLiteral("Timeline"));
    SleepSettings.reset();
}

// Returns whether the window may close. A failure to write the settings is reported and does not
// hold the window, while a log that could not be saved does.
bool TSleepForm::FormCloseQuery()
{
    if (SleepSettings) {
        try {
            SleepSettings->WriteInteger(QStringLiteral("Age"), QStringLiteral("Category"), AgeCategory);
            SleepSettings->WriteInteger(QStringLiteral("Statistic"), QStringLiteral("Default"), StatisticKind);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot write ") + SleepSettings->FileName(), e);
        }
    }
    return SaveSleepLogIfModified();
}

// QDialog sends its close button here as well, so the query covers each way of dismissing the
// dialog. Leaving out the base call keeps the window open.
void TSleepForm::reject()
{
    if (FormCloseQuery())
        QDialog::reject();
}

// Escape steps back one level at a time: it first drops a block being added, then ends a range
// pick, and only then closes the window. A cancelled pick sets its end to -1, and FinishRangePick
// stores that.
void TSleepForm::Close1Click()
{
    if (StopAddingBlock())
        return;
    if (RangePickMode != 0) {
        (RangePickMode == 1 ? DisplayFrom : DisplayTo) = -1;
        FinishRangePick();
        return;
    }
    reject();
}

void TSleepForm::OpenSleepSettings()
{
    ForceFolderPath(sleepFolder());
    SleepSettings = std::make_unique<TIniFile>(ProgramPath(QStringLiteral("sleep/sleep.ini")));
}

// Values missing from the file fall back to a user name built from the computer and Windows user
// names, -1 for an open end of the range, the Adult category and the learning-time statistic.
void TSleepForm::ReadSleepSettings()
{
    const TCustomIniFile &ini = *SleepSettings;
    SleepUserName = ini.ReadString(QStringLiteral("Name"), QStringLiteral("User"),
                                   GetComputerNameText() + QLatin1Char('-') + GetWindowsUserName());
    DisplayFrom = ini.ReadInteger(QStringLiteral("Date"), QStringLiteral("From"), -1);
    DisplayTo = ini.ReadInteger(QStringLiteral("Date"), QStringLiteral("To"), -1);
    AgeCategory = static_cast<uint8_t>(ini.ReadInteger(QStringLiteral("Age"), QStringLiteral("Category"), 2));
    StatisticKind = ini.ReadInteger(QStringLiteral("Statistic"), QStringLiteral("Default"), skLearningTime);
}

// ---- Timeline ----

QImage &TSleepForm::canvas()
{
    return PaintBox1->Canvas();
}

void TSleepForm::ComputeTimelineLayout()
{
    Chart.Layout(PaintBox1->width(), PaintBox1->height());
}

// The timeline is invalidated even while another tab is showing; that tab is then prepared again
// as well, because its chart may depend on the same data.
void TSleepForm::RepaintCharts()
{
    const TSleepDataNoticeOnce notice;
    PaintBox1->Invalidate();
    if (PageControl1->currentIndex() != pgTimeline && SleepWindowPages().PreparePage)
        SleepWindowPages().PreparePage(*this, PageControl1->currentIndex());
}

void TSleepForm::SetTopDay(int day)
{
    // setValue with an unchanged value emits no signal, so the work of the connected handler is
    // done here. In the other branch the signal does it.
    if (ScrollBar1->value() == day) {
        Chart.L.TopDay = day;
        PaintBox1->Invalidate();
    } else {
        ScrollBar1->setValue(day);
    }
    // The scroll bar limits the value to its range, and the top day has to follow: with a last day
    // of 400, asking for 500 gives 400.
    Chart.L.TopDay = ScrollBar1->value();
}

// Refreshes the limits from the timeline data; position -1 keeps the current value as far as the
// new range allows. Signals are blocked, so TopDay is set here and repainting is left to the
// caller.
void TSleepForm::SetScrollRange(int position)
{
    const int first = FirstTimelineDay();
    const int last = LastTimelineDay();
    const QSignalBlocker block(ScrollBar1);
    // With no last day the range shrinks to the single value first, and a last day before the
    // first cannot turn the range around.
    ScrollBar1->setRange(first, last <= 0 ? first : std::max(last, first));
    if (position != -1)
        ScrollBar1->setValue(position);
    Chart.L.TopDay = std::max(ScrollBar1->value(), 1);
}

// Picks the later top day of the two timelines. With 400 days and 30 rows the top day is 400 - 30
// + 4 = 374, which leaves a few free rows under the last day for new blocks.
void TSleepForm::ScrollToLastDays()
{
    int top = 1;
    for (const TSleepClass *t : {SleepLog.get(), ActivityTimeline.get()})
        if (t)
            top = std::max(top, t->Size() - Chart.L.DaysInGraph + 4);
    top = std::max(top, FirstTimelineDay());
    // With the signal blocked, the three steps of the connected handler follow by hand. They also
    // run when the value has not changed, where no signal would come.
    const QSignalBlocker block(ScrollBar1);
    ScrollBar1->setValue(top);
    Chart.L.TopDay = top;
    Chart.ResetMarkerTrail();
    PaintBox1->Invalidate();
}

// Draws on the paint box's image directly and asks for a widget update, without invalidating the
// chart. Day 0 with record 0 stands for no selection.
void TSleepForm::SelectBlock(int day, int record)
{
    Chart.SelectBlock(canvas(), day, record);
    PaintBox1->update();
    // The pop-up's keys work without the pop-up: its items follow the
    // selection.
    PopupMenu1Popup();
}

void TSleepForm::stepSelection(bool fwd)
{
    if (!SleepLog)
        return;
    int day = 0, record = 0;
    StepSelection(*SleepLog, fwd, Chart.SelectionDay, Chart.SelectionRecord, day, record);
    // Day 0 means there is no block to step to, so the present selection stays.
    if (day == 0)
        return;
    SelectBlock(day, record);
    scrollToSelection();
}

// Moves the view only when the selected day is outside it. Past the bottom, day 100 with 30 rows
// gives top day 72, so the block lands near the lower edge; above the top, its day becomes the top
// row.
void TSleepForm::scrollToSelection()
{
    const int day = Chart.SelectionDay;
    if (day > BottomDay(Chart.L))
        SetTopDay(day - Chart.L.DaysInGraph + 2);
    else if (day < Chart.L.TopDay)
        SetTopDay(day);
}

void TSleepForm::SetStatisticKind(int kind)
{
    StatisticKind = kind;
    CheckForSleepData();
    PaintBox1->Invalidate();
}

// Falls back to learning time when the statistics stay empty after the computation, so a kind read
// from the settings cannot select figures that do not exist.
void TSleepForm::CheckForSleepData()
{
    if (StatisticKind != skLearningTime) {
        ComputeSleepStatistics(false);
        if (SleepStatistics.empty())
            StatisticKind = skLearningTime;
    }
}

void TSleepForm::Display1Click()
{
    // Runs before the check marks are set because it may change StatisticKind.
    CheckForSleepData();
    const char *const kinds[] = {"MILearningTime", "MISleepTime", "MINightSleep", "MINapTime", "MIPhaseShift",
                                 "MIREMCoefficient"};
    const bool any = !SleepStatistics.empty();
    for (int k = 0; k < 6; ++k) {
        QAction *a = Action(kinds[k]);
        a->setChecked(StatisticKind == k);
        a->setEnabled(k == skLearningTime || k == skREMCoefficient || any);
    }
}

void TSleepForm::MIDenseViewClick()
{
    DenseView = !DenseView;
    if (DenseView)
        Chart.L.DayHeight = DenseDayHeight;
    ComputeTimelineLayout();
    PaintBox1->Invalidate();
}

void TSleepForm::Age1Click()
{
    const char *const ages[] = {"MIBaby", "MIChild", "MIAdult"};
    for (int a = 0; a < 3; ++a)
        Action(ages[a])->setChecked(AgeCategory == a);
}

// Sets both marks from the orientation at each opening, which also undoes the toggle Qt applied to
// a checkable item when it was clicked.
void TSleepForm::Consolidation1Click()
{
    Action("MIRecallvsConsolidation")->setChecked(ConsolidationOrientation);
    Action("MIRecallvsConsolidation")->setEnabled(bool(SleepWindowPages().RecallVsConsolidation));
    Action("MIConsolidationvsRecall")->setChecked(!ConsolidationOrientation);
}

void TSleepForm::InfoButtonClick()
{
    Chart.BlockInfo = !Chart.BlockInfo;
    // The button toggles itself when clicked; setting it from the flag keeps both in step when the
    // flag was changed elsewhere, as LoadSleepLog does.
    InfoButton->setChecked(Chart.BlockInfo);
    ShowDayTicks = Chart.BlockInfo;
    PaintBox1->Invalidate();
}

void TSleepForm::ConsolidateBlocksBtnClick()
{
    Chart.Consolidate = !Chart.Consolidate;
    ConsolidateBlocksBtn->setChecked(Chart.Consolidate);
    PaintBox1->Invalidate();
}

void TSleepForm::ApproximationsClick()
{
    Chart.ShowApproximations = !Chart.ShowApproximations;
    Approximations->setChecked(Chart.ShowApproximations);
    const TSleepDataNoticeOnce notice;
    ComputeSleepStatistics(false);
    RepaintCharts();
}

// Starts from the top day and changes nothing when the dialog is cancelled. The lower limit is
// applied here, the upper one by the scroll bar in SetTopDay.
void TSleepForm::GoToDay()
{
    TDateTime date = SleepDayToDate(Chart.L.TopDay);
    if (!GetDateFromUser(date))
        return;
    SetTopDay(std::max(DateToSleepDay(date), FirstTimelineDay()));
}

// The scroll range is read again after the log has been extended, since its first day may have
// changed.
void TSleepForm::SetFirstSleepDay()
{
    if (!SleepLog)
        return;
    TDateTime date = SleepDayToDate(SleepLog->DayOne);
    if (!GetDateFromUser(date))
        return;
    SleepLog->ExtendData(date);
    SetScrollRange(-1);
    RepaintCharts();
}

void TSleepForm::PageControl1Change(int page)
{
    // The page's own preparation asks for the statistics again.
    const TSleepDataNoticeOnce notice;
    // Statistics are refreshed when the log has unsaved edits or none have been computed;
    // otherwise the existing ones serve the new page.
    if (SleepLog && (SleepLog->Modified || SleepStatistics.empty()))
        ComputeSleepStatistics(false);
    if (page != pgTimeline && SleepWindowPages().PreparePage)
        SleepWindowPages().PreparePage(*this, page);
}

// Does nothing without the hook, so the statistics are not computed in vain.
void TSleepForm::ShowSleepPropensity(int day)
{
    if (SleepWindowPages().ShowSleepPropensity) {
        ComputeSleepStatistics(false);
        SleepWindowPages().ShowSleepPropensity(*this, day);
    }
}

// ---- Mouse and keys ----

bool TSleepForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PaintBox1) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(event);
            PaintBox1MouseDown(m->position().toPoint().x(), m->position().toPoint().y(), m->button(), m->modifiers());
            // A right press is handled here and still passed on to the paint box, whose context
            // menu opens the pop-up; other buttons end here.
            return m->button() != Qt::RightButton;
        }
        if (event->type() == QEvent::MouseMove) {
            auto *m = static_cast<QMouseEvent *>(event);
            PaintBox1MouseMove(m->position().toPoint().x(), m->position().toPoint().y());
        }
        if (event->type() == QEvent::Wheel) {
            auto *w = static_cast<QWheelEvent *>(event);
            // Each wheel event moves one day whatever its angle, towards later days when turned
            // down. A purely horizontal turn is swallowed without effect.
            if (w->angleDelta().y() != 0)
                SetTopDay(ScrollBar1->value() + (w->angleDelta().y() < 0 ? 1 : -1));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The order of the tests decides what a click means: Ctrl or Shift shows the sleep propensity,
// then a click leaves the consolidated view, then it sets an end of the range, and only then does
// it reach the blocks. The first two return early, so a range pick stays open after them.
void TSleepForm::PaintBox1MouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) {
        ShowSleepPropensity(DayAtY(Chart.L, y));
        return;
    }
    if (Chart.Consolidate) {
        ConsolidateBlocksBtnClick();
        return;
    }
    if (RangePickMode != 0) {
        (RangePickMode == 1 ? DisplayFrom : DisplayTo) = DayAtY(Chart.L, y);
        FinishRangePick();
        return;
    }
    if (InTimelineArea(Chart.L, x, y))
        ClickTimeline(x, y, button);
}

// Shows the hour and day under the pointer, with the block's length when there is one. With
// tracing on it also selects that block.
void TSleepForm::PaintBox1MouseMove(int x, int y)
{
    if (!InTimelineArea(Chart.L, x, y) || !SleepLog)
        return;
    const int day = DayAtY(Chart.L, y);
    const double hour = TimelineXToHour(Chart.L, x);
    TDateTime start = -1, end = -1;
    const bool inBlock = SleepLog->TimeInBracket(day, hour, start, end, Chart.Consolidate);
    if (inBlock && TraceMouse) {
        // The block may have begun on an earlier day than the row under the pointer, so its record
        // is sought on the day of its start. Times are in days, so 0.00001 is a tolerance of about
        // 0.86 seconds.
        const int d = DateToSleepDay(start);
        for (int r = 1; r <= SleepLog->BlockCount(d); ++r)
            if (std::abs(SleepLog->Block(d, r).SleepStart - start) < 0.00001) {
                SelectBlock(d, r);
                break;
            }
    }
    QString text = FormatHoursClock(hour) + QStringLiteral(" on ") + SleepDayText(day);
    // The difference is in days: 0.3125 becomes 7.5 hours.
    if (inBlock)
        text += QStringLiteral(" (length=") + FormatHoursClock((end - start) * 24) + QLatin1Char(')');
    Chart.ShowMouseReadout(canvas(), text);
    PaintBox1->update();
}

// ---- Adding, flags and deletion ----

bool TSleepForm::Adding() const
{
    // The running timer is the only mark of this state, so stopping it is what ends the adding.
    return AddingTimer->isActive();
}

// A click on a block selects it with either button and leaves an unfinished new block pending. On
// free space only the left button counts: the first click fixes one end and the second the other.
void TSleepForm::ClickTimeline(int x, int y, Qt::MouseButton button)
{
    const int day = DayAtY(Chart.L, y);
    const double hour = TimelineXToHour(Chart.L, x);
    TDateTime start = -1, end = -1;
    if (SleepLog->TimeInBracket(day, hour, start, end, Chart.Consolidate)) {
        if (!Chart.Consolidate) {
            const int d = DateToSleepDay(start);
            for (int r = 1; r <= SleepLog->BlockCount(d); ++r)
                if (std::abs(SleepLog->Block(d, r).SleepStart - start) < 0.00001) {
                    SelectBlock(d, r);
                    break;
                }
        }
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (Adding())
        FinishAddingBlock(day, hour);
    else
        StartAddingBlock(x, hour, day);
}

// Only remembers the first end and starts the flashing mark; the log is not touched before the
// second click.
void TSleepForm::StartAddingBlock(int x, double hour, int day)
{
    AddingDay = day;
    AddingTime = hour;
    AddingX = x;
    FlashOn = true;
    AddingTimer->start();
}

// Draws the mark in its present phase and flips the phase, so the mark alternates with each tick
// of 100 milliseconds.
void TSleepForm::AddingTimerTimer()
{
    FlashAddingMark(FlashOn);
    FlashOn = !FlashOn;
}

void TSleepForm::FlashAddingMark(bool on)
{
    Chart.FlashAddingMark(canvas(), AddingX, AddingDay, on);
    PaintBox1->update();
}

// Tells whether there was anything to stop, which lets Close1Click decide if Escape has been used
// up. The mark is drawn off after the timer stops, whatever phase it was in.
bool TSleepForm::StopAddingBlock()
{
    if (!Adding())
        return false;
    QApplication::beep();
    PaintBox1->setCursor(Qt::CrossCursor);
    AddingTimer->stop();
    FlashAddingMark(false);
    return true;
}

void TSleepForm::FinishAddingBlock(int day, double hour)
{
    // Days and hours become one time in days: hour 6 adds 0.25. The second click may lie before
    // the first.
    const TDateTime t1 = SleepDayToDate(day) + hour / 24;
    const TDateTime t0 = SleepDayToDate(AddingDay) + AddingTime / 24;
    // Taken before the block is added, to see afterwards whether the log has grown.
    const int oldLast = SleepLog->Size();
    int blockDay = 0;
    // A refused block ends the adding with the beep of StopAddingBlock and leaves the first point
    // to be set again.
    if (!AddClickedBlock(*SleepLog, t0, t1, blockDay)) {
        StopAddingBlock();
        return;
    }
    AddingTimer->stop();
    PaintBox1->setCursor(Qt::CrossCursor);
    // Only a block beyond the old last day needs a longer scroll range; the position is kept.
    if (blockDay > oldLast)
        SetScrollRange(-1);
    FlashAddingMark(false);
    ComputeSleepStatistics(true);
    // With the markers shown the whole chart is repainted; otherwise drawing the new block and its
    // day column is enough.
    if (Chart.ShowApproximations) {
        RepaintCharts();
        return;
    }
    // The ends are put in order because the clicks may have come in reverse. Both flags are set
    // for the drawing, meaning a natural waking and a natural retiring.
    Chart.PaintRowBlock(canvas(), TMemSleepBlock{std::min(t0, t1), std::max(t0, t1), SleepFlagTrue, SleepFlagTrue},
                        QColor(0, 0, 255));
    if (DayCor(Chart.L, blockDay) >= 0)
        Chart.WriteDayColumn(canvas(), blockDay);
    PaintBox1->update();
}

// Writes one of the block's two flags: wake picks NaturalWake, otherwise NaturalToBed. A position
// that is not in the log is ignored.
void TSleepForm::SetBlockFlag(int day, int record, bool value, bool wake)
{
    if (!SleepLog || SleepLog->WrongBlock(day, record))
        return;
    TMemSleepBlock &b = SleepLog->Block(day, record);
    (wake ? b.NaturalWake : b.NaturalToBed) = value ? SleepFlagTrue : 0;
    SleepLog->Modified = true;
    // The selection is cleared first and the block painted with its new flags. The selection is
    // then set in the fields, not through SelectBlock, so the block is not drawn as selected over
    // the new look.
    SelectBlock(0, 0);
    Chart.PaintRowBlock(canvas(), b, QColor(0, 0, 255));
    Chart.SelectionDay = day;
    Chart.SelectionRecord = record;
    PaintBox1->update();
    // The call inside SelectBlock saw no selection and disabled the flag items, so they are set
    // again from the restored one.
    PopupMenu1Popup();
}

// Also called after each change of the selection or a flag, not just when the menu opens, because
// the shortcuts depend on these states. The marks are the inverse of the flags: NaturalWake 0
// ticks "Forced awakening".
void TSleepForm::PopupMenu1Popup()
{
    Action("MIDenseView")->setChecked(DenseView);
    QAction *forced = Action("MIForcedAwakening");
    QAction *delayed = Action("MIDelayedRetirement");
    const bool selected = Chart.SelectionDay != 0;
    forced->setEnabled(selected);
    delayed->setEnabled(selected);
    forced->setChecked(false);
    delayed->setChecked(false);
    if (selected && SleepLog && !SleepLog->WrongBlock(Chart.SelectionDay, Chart.SelectionRecord)) {
        const TMemSleepBlock &b = SleepLog->Block(Chart.SelectionDay, Chart.SelectionRecord);
        forced->setChecked(b.NaturalWake == 0);
        delayed->setChecked(b.NaturalToBed == 0);
    }
}

void TSleepForm::MIForcedAwakeningClick()
{
    if (Chart.SelectionDay == 0)
        return;
    PopupMenu1Popup();
    QAction *a = Action("MIForcedAwakening");
    // The action toggled its check when it was triggered from the menu; the
    // menu's state is rebuilt from the block, so toggle from there.
    a->setChecked(!a->isChecked());
    // For a natural waking the rebuilt mark is off, the toggle turns it on, and the value passed
    // is false, so NaturalWake becomes 0. A second call restores it.
    SetBlockFlag(Chart.SelectionDay, Chart.SelectionRecord, !a->isChecked(), true);
}

// Works as MIForcedAwakeningClick does, but the last argument false directs the change to
// NaturalToBed.
void TSleepForm::MIDelayedRetirementClick()
{
    if (Chart.SelectionDay == 0)
        return;
    PopupMenu1Popup();
    QAction *a = Action("MIDelayedRetirement");
    a->setChecked(!a->isChecked());
    SetBlockFlag(Chart.SelectionDay, Chart.SelectionRecord, !a->isChecked(), false);
}

// Only an explicit yes deletes; no and cancel both leave the block.
void TSleepForm::MIDeleteBlockClick()
{
    const int day = Chart.SelectionDay, record = Chart.SelectionRecord;
    if (day == 0 || !SleepLog || SleepLog->WrongBlock(day, record))
        return;
    const QString question = QStringLiteral("Delete selected block?\r\nDate=") + SleepDayText(day)
                             + QStringLiteral("\r\nStart=")
                             + FormatHoursClock(HourOfDay(SleepLog->Block(day, record).SleepStart));
    if (AskYesNoCancel(question) == mrYes)
        DeleteSelectedBlock(day, record);
}

void TSleepForm::DeleteSelectedBlock(int day, int record)
{
    SleepLog->DeleteBlock(day, record);
    // The day and record no longer name the deleted block, so the selection is dropped before the
    // menu and the charts use it.
    Chart.SelectionDay = Chart.SelectionRecord = 0;
    PopupMenu1Popup();
    ComputeSleepStatistics(true);
    RepaintCharts();
}

// Without a selection the last day of the log is taken; an empty or absent log leaves 0 and gives
// the message.
void TSleepForm::MISleepPropensityClick()
{
    int day = Chart.SelectionDay;
    if (day == 0 && SleepLog)
        day = SleepLog->Size();
    if (day == 0) {
        ErrorMsg(QStringLiteral("No sleep data to display"));
        return;
    }
    ShowSleepPropensity(day);
}

// ---- Range picking ----

void TSleepForm::startRangePick(int mode)
{
    // The day is picked by clicking a row of the timeline, so that tab comes to the front. Mode 1
    // sets the first day of the range, another nonzero mode the last.
    PageControl1->setCurrentIndex(pgTimeline);
    PaintBox1->setCursor(Qt::PointingHandCursor);
    RangePickMode = mode;
}

// Ends a pick after a click or after Escape, returns to the Circadian page and stores both ends
// for the next opening of the window.
void TSleepForm::FinishRangePick()
{
    PageControl1->setCurrentIndex(pgCircadian);
    RangePickMode = 0;
    PaintBox1->setCursor(Qt::CrossCursor);
    // An end outside the log becomes -1, meaning no limit: with a first day of 12, picking day 5
    // gives -1.
    if (SleepLog && DisplayFrom < SleepLog->DayOne)
        DisplayFrom = -1;
    if (SleepLog && DisplayTo > SleepLog->Size())
        DisplayTo = -1;
    ShowDisplayRange();
    if (SleepSettings) {
        SleepSettings->WriteInteger(QStringLiteral("Date"), QStringLiteral("From"), DisplayFrom);
        SleepSettings->WriteInteger(QStringLiteral("Date"), QStringLiteral("To"), DisplayTo);
    }
}

void TSleepForm::ShowDisplayRange()
{
    FromButton->setText(DisplayFromCaption(DisplayFrom));
    ToButton->setText(DisplayToCaption(DisplayTo));
}

// ---- Files ----

bool TSleepForm::SaveSleepLogIfModified()
{
    // Writes only a modified log. Success is then read from the Modified flag, and without a log
    // the answer is true.
    if (SleepLog && SleepLog->Modified)
        SleepLog->SaveSleepFile(SleepFileName);
    // A failed save (reported there) keeps the log and the window.
    return !SleepLog || !SleepLog->Modified;
}

void TSleepForm::ShowSleepFileCaption()
{
    setWindowTitle(QStringLiteral("Sleep schedule [") + SleepFileName + QLatin1Char(']'));
}

// A log that cannot be saved stops here, so its edits are not replaced by another file.
void TSleepForm::OpenSleepLog()
{
    if (SaveSleepLogIfModified())
        chooseAndLoad();
}

// Returns false only when the choice is cancelled, with the file name and the log unchanged.
bool TSleepForm::chooseAndLoad()
{
    TSleepFileRequest r;
    r.Filter = QStringLiteral("Time block file (*.tim);;Sleep data (*.csv)");
    r.FileName = QFileInfo(SleepFileName).fileName();
    r.Folder = sleepFolder();
    r.DefaultSuffix = QStringLiteral("tim");
    const QString file = ChooseFile(r);
    if (file.isEmpty())
        return false;
    SleepFileName = file;
    LoadSleepLog(file);
    // The range must fit the new log before ScrollToLastDays sets a position, since the scroll bar
    // would cut the position to the old limits.
    SetScrollRange(-1);
    ScrollToLastDays();
    RepaintCharts();
    return true;
}

void TSleepForm::LoadSleepLog(const QString &fileName)
{
    // The selection names a day and record of the old log, so it is cleared before the log is
    // replaced.
    Chart.SelectionDay = Chart.SelectionRecord = 0;
    Chart.BlockInfo = TraceMouse = false;
    InfoButton->setChecked(false);
    PopupMenu1Popup();
    SleepLog = std::make_unique<TSleepClass>();
    SleepLog->LoadSleepFile(fileName);
    ShowSleepFileCaption();
    // Passes true, as the other changes to the log do; code that merely displays the statistics
    // passes false.
    ComputeSleepStatistics(true);
}

void TSleepForm::SaveSleepLog()
{
    if (SleepLog)
        SleepLog->SaveSleepFile(SleepFileName);
}

void TSleepForm::SaveSleepLogAs()
{
    TSleepFileRequest r;
    r.Save = true;
    r.Filter = QStringLiteral("Dozemark File (*.tim)");
    r.FileName = SleepFileName;
    r.Folder = sleepFolder();
    r.DefaultSuffix = QStringLiteral("tim");
    QString file = ChooseFile(r);
    if (file.isEmpty() || !SleepLog)
        return;
    // The suffix is settled before the existence test, so the question concerns the file that will
    // be written: "night.txt" is saved as "night.tim".
    file = withExtension(file, QStringLiteral(".tim"));
    if (QFileInfo::exists(file) && !AskOverwriteFile(file, QString(), QStringLiteral("sleep data file")))
        return;
    SleepFileName = file;
    SleepLog->SaveSleepFile(SleepFileName);
    ShowSleepFileCaption();
}

void TSleepForm::MIImportDozemarkFileClick()
{
    // The log in the window is saved before another takes its place, and a
    // cancelled choice keeps it.
    if (!SaveSleepLogIfModified() || !chooseAndLoad())
        return;
    // chooseAndLoad has put the chosen file in SleepFileName; it is kept here because the name
    // then changes to the default log, where later saves go.
    const QString chosen = SleepFileName;
    const QString target = DefaultSleepFileName.isEmpty() ? ProgramPath(QStringLiteral("sleep/sleep.tim"))
                                                           : DefaultSleepFileName;
    SleepFileName = target;
    ShowSleepFileCaption();
    // Nothing is copied when the chosen file is the default one. If the user declines, the
    // imported log stays in the window under the default name.
    if (!sameFile(target, chosen)
        && ConfirmReplaceFile(target, chosen, QStringLiteral("Dozemark file"), true, true, true) == mrYes)
        CopyFileChecked(chosen, target);
}

// Adds the spreadsheet data to the log already in the window instead of starting a new one, and
// remembers the folder for the next import.
void TSleepForm::MIImportfromExcelClick()
{
    TSleepFileRequest r;
    r.Filter = QStringLiteral("Sleep data (*.csv)");
    r.FileName = QStringLiteral("*.csv");
    r.Folder = CsvImportFolder;
    r.DefaultSuffix = QStringLiteral("csv");
    const QString file = ChooseFile(r);
    if (file.isEmpty() || !SleepLog)
        return;
    CsvImportFolder = QFileInfo(file).path();
    try {
        SleepLog->ImportFromExcel(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot import ") + file, e);
    }
    // Runs after a reported failure too, so the statistics and the scroll range match whatever the
    // log then holds.
    ComputeSleepStatistics(true);
    SetScrollRange(-1);
    ScrollToLastDays();
    RepaintCharts();
}

void TSleepForm::MIExportSleepLengthDataClick()
{
    TSleepFileRequest r;
    r.Save = true;
    r.Filter = QStringLiteral("*.csv (*.csv)");
    r.FileName = QStringLiteral("SleepLength-") + FileNameNoExt(SleepFileName) + QStringLiteral(".csv");
    r.Folder = sleepFolder();
    QString file = ChooseFile(r);
    if (file.isEmpty())
        return;
    file = withExtension(file, QStringLiteral(".csv"));
    if (QFileInfo::exists(file) && !AskOverwriteFile(file, QString(), QStringLiteral("sleep length data")))
        return;
    // The statistics are brought up to date before the file is written.
    ComputeSleepStatistics(false);
    try {
        WriteSleepLengthFile(file, DateToSleepDay(SleepNow()));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write ") + file, e);
        // Returning here keeps a file that could not be written from being opened below.
        return;
    }
    ShellOpenWrittenFile(file);
}
