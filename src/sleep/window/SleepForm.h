#pragma once
// The sleep window, "Sleep and learning timeline": the Timeline page draws the
// sleep log and the learning-activity timeline one day a row (TimelineChart.h)
// and edits the sleep log (adding a block with two clicks, flags, deletion);
// the window opens, saves and imports sleep logs, exports daily sleep lengths
// and picks the day range of the Circadian page. The research pages and their
// commands are reached through TSleepWindowPages until they are built.
//
// The window keeps sleep/sleep.ini of the program folder open while shown.
// Shown modally by ShowSleepTimeline once InstallSleepWindow ran.
#include "platform/widgets/FileBox.h"
#include "sleep/window/TimelineChart.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QScrollBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QComboBox;
class TCustomIniFile;
class TGraph;
class TKeyDispatcher;
class TPaintBox;
class TSleepForm;

// What the research pages add to the window. Commands whose hook is empty are
// shown disabled.
struct TSleepWindowPages {
    // A page became active (its index in the page control).
    std::function<void(TSleepForm &, int page)> PreparePage;
    // The sleep propensity window for a day.
    std::function<void(TSleepForm &, int day)> ShowSleepPropensity;
    std::function<void(TSleepForm &)> ExportPeriodogram;
    std::function<void(TSleepForm &)> ExportRecursivePRC;
    std::function<void(TSleepForm &)> ExportRepetitionHistory;
    std::function<void(TSleepForm &)> TestForOverlaps;
    std::function<void(TSleepForm &)> MailSleepData;
    std::function<void(TSleepForm &)> RecallVsConsolidation;
};
TSleepWindowPages &SleepWindowPages();

// [Name] User of sleep.ini (the mailing of sleep data names its files by it).
extern QString SleepUserName;
// The folder of the last spreadsheet import.
extern QString CsvImportFolder;
// Recall on the horizontal axis of the Consolidation page.
extern bool ConsolidationOrientation;

// Makes ShowSleepTimeline show the sleep window.
void InstallSleepWindow();

// A file dialog's question (Filter in Qt form: "Time block file (*.tim)").
using TSleepFileRequest = TFileBox;

class TSleepForm : public QDialog {
public:
    explicit TSleepForm(QWidget *parent = nullptr);
    ~TSleepForm() override;

    // Answers the window's file dialogs: the chosen file, empty when
    // cancelled. Tests replace it.
    static std::function<QString(const TSleepFileRequest &)> ChooseFile;

    TTimelineChart Chart;
    std::unique_ptr<TGraph> Graph;
    int AddingDay = 0;
    int AddingX = 0;
    double AddingTime = 0;
    bool TraceMouse = false;
    bool FlashOn = false;
    int RangePickMode = 0;
    bool ClearStart = false, ClearFinish = false, Relative = false;

    // ---- Timeline ----
    void ComputeTimelineLayout();
    void RepaintCharts();
    void SetScrollRange(int position);
    void ScrollToLastDays();
    void SelectBlock(int day, int record);
    void ShowSleepPropensity(int day);
    // Moves the top row (the scroll bar follows).
    void SetTopDay(int day);

    // ---- Commands ----
    void OpenSleepLog();
    void LoadSleepLog(const QString &fileName);
    void SaveSleepLog();
    void SaveSleepLogAs();
    // Whether the log is on disk as shown (saved here when modified).
    bool SaveSleepLogIfModified();
    void ShowSleepFileCaption();
    void ClickTimeline(int x, int y, Qt::MouseButton button);
    void StartAddingBlock(int x, double hour, int day);
    void FinishAddingBlock(int day, double hour);
    void FlashAddingMark(bool on);
    bool StopAddingBlock();
    void SetBlockFlag(int day, int record, bool value, bool wake);
    void DeleteSelectedBlock(int day, int record);
    void FinishRangePick();
    void ShowDisplayRange();
    void CheckForSleepData();
    bool Adding() const;

    // ---- Handlers ----
    void MIOpenDozemarkClick() { OpenSleepLog(); }
    void Save1Click() { SaveSleepLog(); }
    void SaveAs1Click() { SaveSleepLogAs(); }
    void MIImportDozemarkFileClick();
    void MIImportfromExcelClick();
    void MIExportSleepLengthDataClick();
    void Display1Click();
    void MIDenseViewClick();
    void Age1Click();
    void Consolidation1Click();
    void PopupMenu1Popup();
    void MIDeleteBlockClick();
    void MIForcedAwakeningClick();
    void MIDelayedRetirementClick();
    void MISleepPropensityClick();
    void ToolButton3Click() { startRangePick(1); }
    void ToolButton4Click() { startRangePick(2); }
    void AddingTimerTimer();
    void MINextClick() { stepSelection(true); }
    void MIPreviousClick() { stepSelection(false); }
    void SetStatisticKind(int kind);
    void MIViewNextClick() { SetStatisticKind(NextStatisticKind(StatisticKind)); }
    void ViewPrevious1Click() { SetStatisticKind(PreviousStatisticKind(StatisticKind)); }
    void InfoButtonClick();
    void TraceButtonClick() { TraceMouse = !TraceMouse; }
    void ConsolidateBlocksBtnClick();
    void ApproximationsClick();
    void GoToDay();
    // Moves the sleep log's first day back to a day the user picks.
    void SetFirstSleepDay();
    void Close1Click();
    void PageControl1Change(int page);
    void PaintBox1MouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void PaintBox1MouseMove(int x, int y);

    // The timeline's picture.
    TPaintBox *PaintBox() const { return PaintBox1; }
    QAction *Action(const char *name) const;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormHide();
    bool FormCloseQuery();
    void buildMenus();
    void buildToolbar(QWidget *bar);
    void OpenSleepSettings();
    // The open dialog for a timeline file; the chosen file loaded and shown.
    bool chooseAndLoad();
    void ReadSleepSettings();
    void stepSelection(bool fwd);
    void scrollToSelection();
    void startRangePick(int mode);
    QImage &canvas();

    QMenuBar *MainMenu = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *Display = nullptr;
    QMenu *AgeMenu = nullptr;
    QMenu *ConsolidationMenu = nullptr;
    QTabWidget *PageControl1 = nullptr;
    TPaintBox *PaintBox1 = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    QTimer *AddingTimer = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QToolButton *FromButton = nullptr;
    QToolButton *ToButton = nullptr;
    QToolButton *InfoButton = nullptr;
    QToolButton *ConsolidateBlocksBtn = nullptr;
    QToolButton *Approximations = nullptr;
    TKeyDispatcher *Keys = nullptr;
    std::unique_ptr<TCustomIniFile> SleepSettings;
    bool FShown = false;
};
