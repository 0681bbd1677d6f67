#pragma once
// The element browser: a tool window listing a set of elements in a grid,
// one element a row, with the columns of the collection's column table. Rows
// are filled from the element records only when they are painted, found or
// searched. Column 0 ("Sel") holds the row's mark: "+" marked, "-" not, "..."
// a deleted element, empty before the row was first filled.
//
// The browser sorts its list (21 keys, directions shared by all browsers),
// marks rows, makes child browsers through "last_child.sub", saves and
// combines its list with subset files and finds titles.
#include "contents/BrowserWindow.h"
#include "contents/browser/BrowserOperations.h"
#include "contents/browser/BrowserRules.h"

#include "database/elements/ElementEnums.h"

#include <QImage>
#include <QPointer>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QLayout;
class QScrollBar;
class TQueue;
class TPictureView;
class TStringGrid;

// The next sort by a key reverses the order when its flag is set; one set
// for every browser, cleared whenever a browser is set up.
inline std::array<bool, 21> SortDirections{};
// The browser the user works in (null when none).
TBrowserWindow *ActiveBrowser();
class TBrowser;
// The browser whose search the find or replace dialog carries out: the one
// that opened the dialog while it is open (the dialog takes the activation
// from it), else the active browser.
TBrowser *SearchedBrowser();

class TBrowser : public TBrowserWindow {
    Q_OBJECT
public:
    explicit TBrowser(QWidget *owner);
    ~TBrowser() override;

    TStringGrid *StringGrid1 = nullptr;
    QToolBar *Speedbar = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QToolButton *SynchBtn = nullptr;
    // Mouse moves with the left button down since the last press.
    int CancelSort = 0;
    // The anchor of Shift-click range marking (-1 before any).
    int LastSelectedRow = -1;
    // The branch of the last branch child.
    int ChildBranchElementNo = 0;

    // ---- The window ----
    void MyDeactivate() override;
    void ApplyBrowserLayout() override;
    void SetUpBrowser() override;
    void BrowserActivate() override;
    void RefreshBrowserSelect(int mode) override;
    void RefreshElement(int element) override;
    void SelectElWindElement(bool notify) override;
    void ShowBrowser() override;
    void FocusGrid() override;
    void SetUpColumns();
    // Stores the grid's columns in the column table (at levMiddle or above).
    void StoreColumnLayout();
    void SetCaption();
    // The standard size of the window.
    void ApplyAlignedLayout();

    int BrowserSize() const;
    // The element of a grid row; 0 for a row beyond the list.
    int GetElement(int row) const;
    // The grid column headed by text; -1 when none.
    int ColumnOf(const QString &header) const;
    QString Cell(const QString &header, int row) const;
    // Fills the row's cells from the element's record unless it is filled.
    void FillRow(int row);
    // The row's fill state: 0 not filled, the element, -1 no element.
    int FillState(int row) const;
    void SelectElement(int element, bool notify);
    void ShowRowElement(int row);
    void DisplayRowElement(int row, bool force);
    void GoToCurrentElement();
    void DeleteRowElement();
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // The hint of the cell (as the mouse enters it).
    QString CellHint(int col, int row);

    // ---- Sorting ----
    void SortBrowser(int column, TBrowserSort key);
    // Without refresh the grid keeps its rows until the next refill.
    void SortForReview(bool refresh = true);
    void RandomizeBrowser();
    // Opens the sources child, then sorts the browser the button was pressed
    // in by title.
    void ListSources();

    // ---- Marks ----
    QString Mark(int row) const;
    void SetMark(int row, const QString &mark);
    void ToggleRowSelection(int row);
    void ShiftClickRow(int row);
    void SelectAll();
    void ClearSelection();
    void InvertSelection();
    // Rows low..high get the mark.
    void MarkRows(int low, int high, const QString &mark);
    // Rows whose element number lies in low..high get the mark.
    void MarkElements(int low, int high, const QString &mark);
    // The menu commands: they ask the range first.
    void MarkBrowserRange(const QString &mark);
    void MarkElementRange(const QString &mark);
    // Mode 1 unmarks the first row of every element of the file; mode 2
    // leaves marked only the marked rows whose element is in the file.
    void MarkFromSubsetFile(const QString &file, int mode);
    // The marked elements in row order.
    std::vector<int32_t> MarkedElements();

    // ---- Subset files ----
    void SaveAsLast() override;
    // Writes the whole list (all) or the marked rows to the file.
    void SaveListTo(const QString &file, bool all);
    // The menu commands: they ask for the file first.
    void SaveSelection();
    void SaveAll();
    void DeleteSubsetFile();
    void NewBrowser(const QString &file);
    // A child browser of the type (after the guards and the questions of
    // the command); true when one was made.
    bool ChildCommand(TBrowserType childType);
    void OutputSubset(TBrowserType childType);
    void GenerateChildSubset(const QString &file, TBrowserType childType);
    // The knowledge tree chose the branch of the branch child.
    void ChildBranch(int element);
    void CombineWithSubsetFile(TSubsetCombination combination, const QString &file, double ratio);
    // The menu command: asks for the file (and the ratio).
    void CombineWithSubsetFileClick(TSubsetCombination combination);

    // ---- Finding titles ----
    void FindText(const QString &text);
    void FindAllTexts(const QString &text);

    // ---- Thumbnails (BrowserThumbs.cpp) ----
    QWidget *ThumbPanel = nullptr;
    TPictureView *ThumbCanvas = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    int ThumbCols = 1, ThumbRows = 1, ThumbW = 0, ThumbH = 0;
    // The pictures by row (entry row - 1); null where none was captured.
    QList<QImage> ThumbsArray;
    // On while a page is drawn; Escape asks the drawing to stop.
    bool ThumbDrawing = false;
    bool ThumbEscape = false;
    // How long each element is shown before its picture is taken (ms).
    static int ThumbDelayMs;
    bool ThumbsShown() const;
    void ToggleThumbView();
    void FreeThumbCache();
    void DropThumb(int row);
    void DrawThumbs();
    bool CaptureThumb(int element, int row, const QSize &capture);
    void ScrollThumbs();
    void ThumbClick(const QPoint &at);
    // The Close command: stops a drawing, leaves the thumbnails, or closes.
    void CloseClick();

    // ---- Exports (BrowserExports.cpp) ----
    // The listed elements in row order.
    QList<int> ListedElements() const;
    void ExportRepetitionHistoryClick(bool csv);
    void TransferClick();
    // The element operation of an export (document, Q&A) over the list.
    void ExportOperationClick(TSubsetOp operation);
    void ExportXMLClick();
    void ExportAsTextClick();
    void RepetitionsGraphClick();

    // ---- Operations on the listed elements (BrowserOperations.cpp) ----
    // The process menu's operations act on this browser from now on.
    void MakeOperationTarget();
    // The element operation over the list (asking first when the operation
    // needs acceptance).
    void BrowserOperations(TSubsetOp operation);
    // The listed elements move under the element.
    void TransferBrowserToBranch(int element);
    void AddToOutstandingClick();
    // The repetitions of the browsed day range go to today.
    void RescheduleForToday();
    // The list in postponing.sub, then the postpone dialog on it.
    void PostponeBrowser(bool delayAll);
    void AdvanceBrowser(TETypeSet types);
    // The list becomes the subset that the element window learns; the
    // browser closes.
    void ExecuteBrowserLearning(TLearningMode mode);
    void StartRandomTest();
    // A random other live row becomes the current row.
    void RandomReview();
    void GoNeuralClick();
    // "Save pending" and "Save priority": the list into the queue after
    // asking.
    void SaveInQueueClick(bool pending);
    void SaveDrillClick();
    void SwapQAClick();
    // The list in searched_browser.sub and the find dialog over it.
    void SearchBrowserClick();
    void SearchAndReplaceClick();
    // The find dialog for the next title, or for all titles.
    void FindTitleClick(bool all);
    // The listed texts as subset 1 of the text registry, shown.
    void TextSubsetClick();
    // The process menu (targeting this browser) near the point.
    void ProcessBrowserClick(const QPoint &at);
    void MenuButtonClick() override;
    // An invisible-menu command: the row element shown first when asked.
    void RowShortcut(TBrowserShortcut command, bool showRow);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void CreateMenus();
    QAction *AddItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key,
                     std::function<void()> handler);
    // A button of the tool bar (without handler it only shows).
    QToolButton *AddButton(const char *name, const QString &text, const QString &hint, std::function<void()> handler);
    bool GridKeyDown(QKeyEvent *key);
    void GridMouseDown(QMouseEvent *mouse);
    void StoreBrowserPlacement();
    void ExportQueue(const std::function<void(TQueue &)> &exporter);
    void CreateThumbView(QLayout *layout);
    QSize ElementWindowCaptureSize() const;
    int FThumbTopRow = 0;
    QString FSubsetFolder() const;

    std::vector<int32_t> FFillStates;
    // The marks by row: 0 none yet, '+', '-', '*' (within Unselect-Intersect)
    // or '.' for the "..." of a deleted element.
    std::vector<char> FMarks;
    QStringList FHeaders;
    int FLastHintCol = -1, FLastHintRow = -1;
    bool FLeftDown = false;
    int FHeaderPressSection = -1;
    QList<QAction *> FLaterItems;
    QMenu *FProcessMenu = nullptr;
    // The list written to the subset folder under the name.
    void ListToFile(const QString &name) const;
    void CreateInvisibleMenu(QMenu *invisible);
    void CreateOperationButtons();
};
