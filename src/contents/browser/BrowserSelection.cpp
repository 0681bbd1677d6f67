// The browser's marks, its subset files (the last browser's list, saving,
// deleting, combining), its child browsers and finding titles.
#include "contents/browser/Browser.h"

#include "contents/Contents.h"
#include "database/seams/ContentsServices.h"
#include "contents/ElementFilter.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileCopy.h"
#include "core/files/FileKinds.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/elements/ItemInfo.h"
#include "database/learning/SubsetFiles.h"
#include "memory/priority/Priority.h"
#include "platform/ByteOrder.h"
#include "platform/SafeWrite.h"
#include "platform/widgets/StringGrid.h"
#include "platform/WordCase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

// Packs a mark into the single character that FMarks holds per row. Mark does the reverse, so a
// new mark needs a case in both. Any other text, the empty one included, becomes 0 and reads back
// as empty.
char markCode(const QString &mark)
{
    if (mark == u"+")
        return '+';
    if (mark == u"-")
        return '-';
    if (mark == u"*")
        return '*';
    if (mark == u"...")
        return '.';
    return 0;
}

} // namespace

// ---- Marks ----

QString TBrowser::Mark(int row) const
{
    // FMarks may be shorter than the grid because SetMark enlarges it only when needed; rows
    // beyond its end read as unmarked. The sign is tested before the cast, which would turn a
    // negative row into a huge index.
    const char code = row >= 0 && size_t(row) < FMarks.size() ? FMarks[size_t(row)] : 0;
    switch (code) {
    case '+':
        return QStringLiteral("+");
    case '-':
        return QStringLiteral("-");
    case '*':
        return QStringLiteral("*");
    case '.':
        return QStringLiteral("...");
    default:
        return QString();
    }
}

// FMarks is the record of the marks and the grid's first column merely shows them. Repainting is
// left to the caller, so that a loop over many rows repaints once.
void TBrowser::SetMark(int row, const QString &mark)
{
    // Row 0 is the header. Rows outside the grid are ignored without a message, so callers may
    // pass a row they haven't checked.
    if (row < 1 || row >= StringGrid1->RowCount())
        return;
    // Enlarges to the whole grid at once, with 0 for the new rows, so a loop over all rows resizes
    // at most once.
    if (FMarks.size() < size_t(StringGrid1->RowCount()))
        FMarks.resize(size_t(StringGrid1->RowCount()), 0);
    FMarks[size_t(row)] = markCode(mark);
    // The cell is written only when FillState gives a non-zero value for the row; the mark itself
    // is kept in FMarks either way.
    if (FillState(row) != 0)
        StringGrid1->SetCell(0, row, mark);
}

// Only "+" and "-" swap. A row with "*", "..." or no mark keeps what it has.
void TBrowser::ToggleRowSelection(int row)
{
    if (row < 1)
        return;
    // The row becomes the anchor for ShiftClickRow even when its mark doesn't change.
    LastSelectedRow = row;
    const QString mark = Mark(row);
    if (mark == u"-")
        SetMark(row, QStringLiteral("+"));
    else if (mark == u"+")
        SetMark(row, QStringLiteral("-"));
    StringGrid1->viewport()->update();
}

// Marks everything between the anchor and the clicked row, and never unmarks. With the anchor at
// 10, a click on 15 marks 10 to 15 and keeps the anchor; a click on 4 marks 4 to 10 and moves the
// anchor to 4. Without an anchor nothing happens.
void TBrowser::ShiftClickRow(int row)
{
    if (LastSelectedRow < 1 || row < 1)
        return;
    int lower = row;
    if (row < LastSelectedRow) {
        // The clicked row becomes the anchor, the old anchor the lower end.
        lower = std::exchange(LastSelectedRow, row);
    }
    MarkRows(LastSelectedRow, lower, QStringLiteral("+"));
}

// Overwrites whatever mark a row has, including "...", which InvertSelection leaves alone.
void TBrowser::SelectAll()
{
    TWaitCursor wait;
    for (int row = 1; row < StringGrid1->RowCount(); ++row)
        SetMark(row, QStringLiteral("+"));
    StringGrid1->viewport()->update();
}

// Gives each data row an explicit "-" rather than emptying FMarks, because ToggleRowSelection
// reacts to "-" but not to a missing mark.
void TBrowser::ClearSelection()
{
    TWaitCursor wait;
    ShowPleaseWait(QStringLiteral("Resetting browser selection"));
    for (int row = 1; row < StringGrid1->RowCount(); ++row)
        SetMark(row, QStringLiteral("-"));
    StringGrid1->viewport()->update();
}

void TBrowser::InvertSelection()
{
    TWaitCursor wait;
    for (int row = 1; row < StringGrid1->RowCount(); ++row) {
        const QString mark = Mark(row);
        // Only "+" turns off. "-", "*" and missing marks all turn on, so inverting twice doesn't
        // bring back a "*" or a missing mark.
        if (mark == u"+")
            SetMark(row, QStringLiteral("-"));
        else if (mark != u"...")
            SetMark(row, QStringLiteral("+"));
    }
    StringGrid1->viewport()->update();
}

// Both ends are inclusive and clipped to the data rows: a range of -3 to 5 marks rows 1 to 5. A
// low end above the high end marks nothing.
void TBrowser::MarkRows(int low, int high, const QString &mark)
{
    for (int row = std::max(1, low); row <= high && row < StringGrid1->RowCount(); ++row)
        SetMark(row, mark);
    StringGrid1->viewport()->update();
}

// The bounds are element numbers, not rows. The list may be in any order, so every row has to be
// tested instead of stopping at the first number past the range.
void TBrowser::MarkElements(int low, int high, const QString &mark)
{
    for (int row = 1; row < StringGrid1->RowCount(); ++row) {
        const int element = GetElement(row);
        if (element >= low && element <= high)
            SetMark(row, mark);
    }
    StringGrid1->viewport()->update();
}

void TBrowser::MarkBrowserRange(const QString &mark)
{
    const int size = BrowserSize();
    // An empty browser leaves before the dialog, since no valid range exists between 1 and 0.
    if (size < 1)
        return;
    int low = 1, high = size;
    if (InputRange(low, high, TMinLimit(1), TMaxLimit(size)))
        MarkRows(low, high, mark);
}

void TBrowser::MarkElementRange(const QString &mark)
{
    TDatabase *db = Database();
    if (!db)
        return;
    const int records = db->ItemInfoSize();
    int low = 1, high = records;
    // With no records the upper limit would fall below the lower limit of 1, so it is held at 1 or
    // more.
    if (InputRange(low, high, TMinLimit(1), TMaxLimit(std::max(1, records))))
        MarkElements(low, high, mark);
}

// Mode 1 unmarks the file's elements; mode 2 keeps only marked rows whose elements are in the
// file. Mode 2 needs two passes with "*" as a temporary mark. With rows 1, 2 and 3 marked and only
// row 2's element in the file, row 2 becomes "*" first; then 1 and 3 turn to "-" and row 2 back to
// "+".
void TBrowser::MarkFromSubsetFile(const QString &file, int mode)
{
    bool failed = false;
    try {
        const std::vector<int32_t> elements = ReadSubsetFile(file);
        // An empty file counts as a failure. Otherwise the second pass of mode 2 would find no "*"
        // and clear the whole selection.
        if (elements.empty())
            throw std::runtime_error("The subset file holds no elements");
        TProgressBox box(this);
        box.Show(QStringLiteral("Subset operation"), int64_t(elements.size()));
        // The rows of all the file's elements, found in one pass over the list.
        const std::vector<int> rows = Items ? Items->Items.LocateMany(elements) : std::vector<int>(elements.size(), 0);
        for (size_t i = 0; i < elements.size(); ++i) {
            if (i % 100 == 0) {
                box.ShowDone(double(i));
                if (box.Break())
                    break;
            }
            const int row = rows[i];
            // An element of the file that isn't in the list has no row and is passed over.
            if (row <= 0)
                continue;
            if (mode == 1)
                SetMark(row, QStringLiteral("-"));
            else if (Mark(row) == u"+")
                SetMark(row, QStringLiteral("*"));
        }
    } catch (const std::exception &e) {
        // Keeps the second pass from running after an error, when it would unmark rows merely
        // because the file couldn't be read.
        failed = true;
        ErrorMsgExc(QStringLiteral("Cannot process subset file ") + file, &e);
    }
    // Turns the temporary marks into the final ones. It has to follow the whole first pass, since
    // only then does a remaining "+" mean that the file lacks the element.
    if (mode == 2 && !failed)
        for (int row = 1; row < StringGrid1->RowCount(); ++row) {
            const QString mark = Mark(row);
            if (mark == u"+")
                SetMark(row, QStringLiteral("-"));
            else if (mark == u"*")
                SetMark(row, QStringLiteral("+"));
        }
    StringGrid1->viewport()->update();
}

// Returns elements in row order, not in the order they were marked. An element listed on two
// marked rows appears twice.
std::vector<int32_t> TBrowser::MarkedElements()
{
    std::vector<int32_t> marked;
    for (int row = 1; row < StringGrid1->RowCount(); ++row)
        if (Mark(row) == u"+")
            marked.push_back(GetElement(row));
    return marked;
}

// ---- Subset files ----

QString TBrowser::FSubsetFolder() const
{
    // Without an open database the folder is an empty string.
    TDatabase *db = Database();
    return db ? db->GetSubsetPath() : QString();
}

// Keeps one step of history: the former last list is copied to prev_browser.sub before the current
// list replaces it. Without a list no file is touched.
void TBrowser::SaveAsLast()
{
    try {
        if (!Items)
            return;
        const QString folder = FSubsetFolder();
        QDir().mkpath(folder);
        const QString last = folder + QStringLiteral("/last_browser.sub");
        const QString previous = folder + QStringLiteral("/prev_browser.sub");
        if (QFileInfo::exists(last)) {
            // QFile::copy refuses to overwrite, so the old file has to go first. If the copy still
            // fails, the exception leaves last_browser.sub unreplaced.
            QFile::remove(previous);
            if (!QFile::copy(last, previous))
                throw std::runtime_error("Cannot copy the last browser's list");
        }
        Items->Items.SaveToFile(last);
        // Three browser types also keep a file of their own, which lists saved from other types
        // don't overwrite.
        const char *own = TheType == btGeneral     ? "last_all.sub"
                          : TheType == btPending   ? "last_pending.sub"
                          : TheType == btMemorized ? "last_memorized.sub"
                                                   : nullptr;
        if (own)
            Items->Items.SaveToFile(folder + u'/' + QLatin1String(own));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error saving last browser"), &e);
    }
}

// Saves either the whole list, for which Items must exist, or only the marked rows. Errors are
// reported here and not passed on, so a caller can't tell that a save failed.
void TBrowser::SaveListTo(const QString &file, bool all)
{
    try {
        if (all) {
            Items->Items.SaveToFile(file);
            return;
        }
        // The marked rows in row order; no marks leave an empty file.
        const std::vector<int32_t> marked = MarkedElements();
        // Each element takes four bytes, lowest byte first whatever the machine: 3 marked rows
        // make a file of 12 bytes.
        QByteArray bytes(qsizetype(marked.size() * 4), '\0');
        for (size_t k = 0; k < marked.size(); ++k)
            PutLE<int32_t>(bytes.data() + k * 4, marked[k]);
        // A failed write keeps the file that was there.
        RewriteFile(file, bytes);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write to ") + file, &e);
    }
}

namespace {

// An empty result covers both a closed file dialog and a refused overwrite, so callers need a
// single test before saving.
QString chosenSubsetFile()
{
    const QString file = Services().MainWindow().ChooseSubsetFile();
    if (file.isEmpty())
        return file;
    if (QFileInfo::exists(file) && !AskOverwriteFile(file, file, QStringLiteral("browser subset")))
        return QString();
    return file;
}

} // namespace

void TBrowser::SaveSelection()
{
    const QString file = chosenSubsetFile();
    if (!file.isEmpty())
        SaveListTo(file, false);
}

void TBrowser::SaveAll()
{
    const QString file = chosenSubsetFile();
    if (!file.isEmpty())
        SaveListTo(file, true);
}

// GetSubsetFile hands the choice back through its second argument; an empty name ends the command
// before the question is asked.
void TBrowser::DeleteSubsetFile()
{
    QString file;
    GetSubsetFile(true, file);
    if (file.isEmpty())
        return;
    // The removal is tried only after Yes, and the message appears only when it fails; answering
    // No is silent.
    if (AskYesNo(QStringLiteral("Delete File?\r\n") + file) == mrYes && !QFile::remove(file))
        ErrorMsg(QStringLiteral("Cannot delete subset file: \r\n") + file);
}

// A subset browser loads the file into itself, while any other type leaves its own list alone and
// asks the main window for a separate subset browser.
void TBrowser::NewBrowser(const QString &file)
{
    if (TheType != btSubset) {
        Services().MainWindow().OpenSubsetBrowser(file);
        return;
    }
    try {
        TBrowserParameters params = BParams;
        params.SubsetFile = file;
        BParams = params;
        Items = std::make_unique<TItems>(btSubset);
        Items->FillOut(params);
        // Marks belong to rows, so those of the former list would fall on unrelated elements. Rows
        // count from 1 and index 0 is the header, hence one entry more than there are elements: 4
        // for a list of 3.
        FMarks.assign(size_t(BrowserSize()) + 1, 0);
        SetCaption();
        RefreshBrowserSelect(rsCurrent);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot open the browser"), &e);
    }
}

// ---- Child browsers ----

bool TBrowser::ChildCommand(TBrowserType childType)
{
    // Checks the guard, gathers what the type needs from the user and then produces the child.
    // True means that OutputSubset was run; false covers a refusal, a cancelled dialog and the
    // branch, which is completed later by ChildBranch.
    const QString guard = ChildGuard(childType, TheType);
    if (!guard.isEmpty()) {
        InfoMsg(guard);
        return false;
    }
    switch (childType) {
    case btFilter:
        // The filter has to be settled before the list is walked, because GenerateChildSubset
        // tests each element against GeneralFilter.
        if (!ContentsServices().ShowElementFilter(ftGeneral))
            return false;
        break;
    case btTopPriority: {
        double limit = 66;
        if (!GetValue(QStringLiteral("Lowest priority permitted:"), limit, 0, TMaxLimit(100), TMinLimit(0)))
            return false;
        // The limit travels through BParams, where GenerateChildSubset reads it. It is inclusive:
        // at 66 an element of priority 66 is taken and one of 66.5 is not. Cancelling leaves the
        // former limit in place.
        BParams.PriorityLimit = limit;
        break;
    }
    case btBranch: {
        TContents *tree = MainContentsWindow();
        if (!tree) {
            OpenContentsWindow();
            // The pointer is fetched again because it was null before the window was opened; it
            // may still be null, hence the test that follows.
            tree = MainContentsWindow();
        }
        if (!tree)
            return false;
        if (tree->isMinimized() || tree->isHidden())
            tree->showNormal();
        tree->MakeVisible(1, true);
        tree->raise();
        tree->activateWindow();
        tree->SetUpLink(lsBrowserChild, this, 0, 0, 0);
        return false; // the child comes when the tree hands over the branch
    }
    default:
        break;
    }
    OutputSubset(childType);
    return true;
}

// Second half of the branch command, for the element picked in the contents tree. The number is
// stored first because GenerateChildSubset takes the branch root from the member, not from an
// argument.
void TBrowser::ChildBranch(int element)
{
    try {
        ChildBranchElementNo = element;
        if (TContents *tree = MainContentsWindow())
            tree->close();
        OutputSubset(btBranch);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot select a new branch child"), &e);
    }
}

void TBrowser::OutputSubset(TBrowserType childType)
{
    StoreBrowserPlacement();
    // One file serves all children, so each child command overwrites the list of the one before.
    const QString file = FSubsetFolder() + QStringLiteral("/last_child.sub");
    GenerateChildSubset(file, childType);
    if (TheType == btSubset)
        NewBrowser(file);
    else
        Services().MainWindow().OpenSubsetBrowser(file);
}

// Walks the list once and writes the matching elements to the file in the order they are first
// met. Most types set takes for the element itself; sources and descendants call add directly,
// since what they contribute may be other elements.
void TBrowser::GenerateChildSubset(const QString &file, TBrowserType childType)
{
    TDatabase *db = Database();
    if (!db || !Items)
        return;
    try {
        QDir().mkpath(QFileInfo(file).absolutePath());
        TRecordsScope records(*db);
        TQueue child(QString(), InMemory);
        // Membership in the child by a set beside the list.
        QSet<int32_t> taken;
        // The set answers whether an element is already in the child without searching the queue,
        // so the queue is told not to insist on uniqueness. Elements 5, 7 and 5 give a child of 5
        // and 7.
        const auto add = [&](int element) {
            if (!taken.contains(element)) {
                taken.insert(element);
                child.Add(element, NotUnique);
            }
        };
        TProgressBox box(this);
        box.Show(QStringLiteral("Generating child browser"), Items->Size());
        for (int p = 1; p <= Items->Size(); ++p) {
            if (p % 200 == 0) {
                box.ShowDone(p);
                box.MsgExtra(QStringLiteral("Found"), QString::number(child.Size));
                // Cancelling ends the search but not the command: what has been found so far is
                // still saved.
                if (box.Break())
                    break;
            }
            const int e = Items->GetItem(p);
            // The range is tested first, so the database is never asked about a number outside the
            // collection.
            if (e < 1 || e > db->ItemInfoSize() || db->IsDeleted(e))
                continue;
            TItemInfo record;
            bool takes = false;
            switch (childType) {
            case btPending:
                takes = db->IsPending(e);
                break;
            case btOutstanding:
                takes = db->IsOutstanding(e);
                break;
            case btTopic:
                takes = db->IsTopic(e);
                break;
            case btItem:
                takes = db->IsItem(e);
                break;
            case btConcept:
                takes = db->IsConcept(e);
                break;
            case btAllTasks:
                takes = db->IsTask(e);
                break;
            case btTopicTasks:
                // Defined by exclusion: each live element that isn't an item is taken, so concepts
                // aren't filtered out here.
                takes = !db->IsItem(e);
                break;
            case btArticle:
                takes = db->IsTopLevelArticle(e);
                break;
            case btExtract:
                takes = db->IsExtract(e);
                break;
            case btSources: {
                // An element is replaced by its root article, so five extracts of one article give
                // a single source. A topic without a root stands for itself; an element whose root
                // is deleted adds nothing.
                const int root = db->GetRootArticle(e);
                if (root > 0 && !db->IsDeleted(root))
                    add(root);
                else if (root <= 0 && db->IsTopic(e))
                    add(e);
                break;
            }
            case btDescendants: {
                TQueue descendants(QString(), InMemory);
                if (!db->GetDescendants(e, descendants)) {
                    // The break leaves only the switch, so p is moved to the end to stop the
                    // surrounding loop as well. The descendants gathered before that are kept.
                    p = Items->Size();
                    break;
                }
                // The queue starts with the element itself.
                for (int d = 1; d <= descendants.Size; ++d)
                    if (descendants.GetItem(d) != e)
                        add(descendants.GetItem(d));
                break;
            }
            case btBranch:
                // The branch includes its root, which the descendant test is not relied on to
                // cover.
                takes = e == ChildBranchElementNo || db->IsDescendant(e, ChildBranchElementNo);
                break;
            case btDismissed:
                takes = db->IsDismissed(e);
                break;
            case btMemorized:
                takes = db->IsMemorized(e);
                break;
            case btFilter:
                db->GetItemInfo(e, record);
                takes = ContentsServices().ElementPassesFilter(e, record, GeneralFilter, false);
                break;
            case btSubset:
                // List position p and grid row p are the same number, which lets the position
                // serve as the row of the mark.
                takes = Mark(p) == u"+";
                break;
            case btTopPriority:
                takes = GetElementPriority(e) <= BParams.PriorityLimit;
                break;
            default:
                break;
            }
            if (takes)
                add(e);
        }
        child.SaveToFile(file);
        // The marks are cleared only after they have been read and the file is written. If saving
        // throws, the selection survives for another try.
        ClearSelection();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot generate child file ") + file, &e);
    }
}

// ---- Combining with subset files ----

void TBrowser::CombineWithSubsetFile(TSubsetCombination combination, const QString &file, double ratio)
{
    // The subset operations work on files, so the browser's list is first written out as the left
    // operand. The order matters for subtraction: the file's elements are taken from the list, not
    // the reverse. The outcome goes to results.sub, which NewBrowser then opens.
    TDatabase *db = Database();
    if (!db || !Items || file.isEmpty())
        return;
    try {
        const QString folder = db->DatabasePath() + QStringLiteral("/subsets");
        QDir().mkpath(folder);
        const QString operand = folder + u'/' + CombinationWord(combination) + QStringLiteral(".SUB");
        const QString result = folder + QStringLiteral("/results.sub");
        Items->Items.SaveToFile(operand);
        switch (combination) {
        case scAdd:
            AddTwoSubsets(operand, file, result);
            break;
        case scSubtract:
            SubtractSubsets(operand, file, result);
            break;
        case scIntersect:
            IntersectSubsets(operand, file, result);
            break;
        case scIntersperse:
            // The ratio matters only here; the other combinations ignore it.
            IntersperseSubsets(operand, file, result, ratio);
            break;
        }
        NewBrowser(result);
    } catch (const std::exception &e) {
        ErrorMsgExc(CombinationFailure(combination), &e);
    }
}

// Collects the file and, for interspersing, the ratio before any work starts, so cancelling either
// one changes nothing.
void TBrowser::CombineWithSubsetFileClick(TSubsetCombination combination)
{
    QString file;
    GetSubsetFile(true, file);
    if (file.isEmpty())
        return;
    double ratio = 1;
    // The combination is tested first, so the other three never show the ratio dialog and pass on
    // 1.
    if (combination == scIntersperse
        && !GetValue(QStringLiteral("Ratio of frequencies: [browser subset]/[inserted subset]"), ratio, 2,
                     TMaxLimit(1000), TMinLimit(0)))
        return;
    CombineWithSubsetFile(combination, file, ratio);
}

// ---- Finding titles ----

namespace {

// Shared by all browser windows and kept while the program runs. Both searches store their text
// here before they start, so it is remembered even when nothing is found.
QString lastFoundText;

bool titleHas(const QString &title, const QString &text)
{
    return ContainsTextAnyCase(title, text);
}

} // namespace

// Searches downwards from the row after the current one and doesn't wrap round to the top. A hit
// becomes the current row, so repeating the same search moves on to the next match.
void TBrowser::FindText(const QString &text)
{
    if (text.isEmpty())
        return;
    lastFoundText = text;
    try {
        std::unique_ptr<TProgressBox> box;
        const int start = CurrentRow();
        const int title = ColumnOf(QStringLiteral("Title"));
        TDatabase *db = Database();
        TRegistryFilesScope texts(db ? db->TextRegistry : nullptr);
        for (int row = start + 1; row < StringGrid1->RowCount(); ++row) {
            // The progress box is created at the 40th row searched, so short searches show none:
            // starting from row 5 it appears at row 45.
            if ((row - start) % 40 == 0) {
                if (!box) {
                    box = std::make_unique<TProgressBox>(this);
                    box->Show(QStringLiteral("Searching for \"") + text + u'"', StringGrid1->RowCount() - start);
                }
                box->ShowDone(row - start);
                // Cancelling leaves the method at once, which also skips the "not found" message.
                if (box->Break())
                    return;
            }
            // The title is read from the grid's cell, so the row has to be filled before it is
            // compared.
            FillRow(row);
            if (title >= 0 && titleHas(StringGrid1->Cell(title, row), text)) {
                // The box is closed before the grid scrolls; likewise before the message at the
                // end, so it doesn't stay open beside it.
                box.reset();
                StringGrid1->scrollTo(StringGrid1->model()->index(row, title), QAbstractItemView::PositionAtTop);
                SetCurrentRow(row);
                return;
            }
        }
        box.reset();
        InfoMsg(QStringLiteral("Text not found\r\n\"") + text + u'"');
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error scanning browser for ") + text, &e);
    }
}

// Searches the whole browser from row 1 whatever the current row is, marks each hit with "+" and
// passes the marked rows to a child browser. Marks set before the search are kept, so those rows
// join the child too.
void TBrowser::FindAllTexts(const QString &text)
{
    if (text.isEmpty())
        return;
    lastFoundText = text;
    try {
        std::unique_ptr<TProgressBox> box;
        const int title = ColumnOf(QStringLiteral("Title"));
        TDatabase *db = Database();
        TRegistryFilesScope texts(db ? db->TextRegistry : nullptr);
        bool found = false;
        for (int row = 1; row < StringGrid1->RowCount(); ++row) {
            if (row % 40 == 0) {
                if (!box) {
                    box = std::make_unique<TProgressBox>(this);
                    box->Show(QStringLiteral("Searching for \"") + text + QStringLiteral("\" in browser: ")
                                  + windowTitle(),
                              StringGrid1->RowCount());
                }
                box->ShowDone(row);
                // Unlike in FindText, cancelling only ends the loop, and the rows marked so far
                // still go to the child.
                if (box->Break())
                    break;
            }
            FillRow(row);
            if (title >= 0 && titleHas(StringGrid1->Cell(title, row), text)) {
                SetMark(row, QStringLiteral("+"));
                found = true;
            }
        }
        box.reset();
        if (!found)
            InfoMsg(QStringLiteral("Text not found\r\n\"") + text + u'"');
        // The child is built from the marks, so this has to follow the loop; GenerateChildSubset
        // clears them once the file is saved.
        OutputSubset(btSubset);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching browser for ") + windowTitle(), &e);
    }
}

// Gives the text of the latest search in any browser window, or an empty string before the first
// one.
QString LastBrowserFindText()
{
    return lastFoundText;
}
