// The registry window's searches, sorts, subsets and check marks: finding a
// member by text, selecting the members that contain a text into the next
// subset, sorting by use, priority or file size, moving up and down the
// subsets, and subsets made of the check marks or by the registry's own
// selections.
#include "registries/window/RegistryFormLogic.h"
#include "core/files/IntWriter.h"

#include "contents/FindDialog.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileKinds.h"
#include "core/numeric/Queue.h"
#include "core/text/StrUtils.h"
#include "core/ProcessValues.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/elements/TextFilters.h"
#include "database/learning/SubsetFiles.h"
#include "memory/priority/Priority.h"
#include "registries/filespace/Filespace.h"
#include "platform/WordCase.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>

namespace {

// Replaces the target outright: QFile::copy refuses to write over an existing file, so the old one
// has to go first. A failed copy is thrown, not returned, which puts the handling on the caller.
void CopyOver(const QString &source, const QString &target)
{
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw std::runtime_error(("Cannot copy " + source + " to " + target).toStdString());
}

QString Quoted(const QString &text) { return u'"' + text + u'"'; }

} // namespace

// Decides whether scanning the shown subset name by name is preferred to the full search. The
// longer the text, the smaller the subset must be: 1 byte divides the registry size by 2, 4 bytes
// by 33, and from 11 bytes on the cap of 400 applies. With 100000 members and 4 bytes, a subset of
// 3000 is scanned and one of 3100 is not. The comparison is strict.
bool ScanRegistryOwnSubset(int currentSize, int allSize, int textBytes)
{
    return double(currentSize) < double(allSize) / std::min(400.0, std::pow(double(textBytes), 2.5) + 1);
}

// ---- Finding ----

void TRegistryFormLogic::FindAllClick()
{
    if (!Ready())
        return;
    TSubsetNo next = 0;
    // The target subset is reserved before the dialog opens; when none can be had, the command
    // ends without touching anything.
    if (!TheRegistry->GetNextSubset(next))
        return;
    // SearchRegistry and SelectMatches run later, after the dialog, and take their target from
    // this field.
    NextSubset = next;
    TheRegistry->FreeMembers(next);
    QFile::remove(TheRegistry->GetSubsetFileName(next));
    // That subset is gone until the search writes it anew: Next subset
    // cannot go there.
    UpdateSubsetButtons();
    SearchOptions.RegForm = WindowObject;
    SearchOptions.RegType = RegistryType;
    SearchOptions.RegSubset = uint8_t(CurrentSubset());
    SearchOptions.Mode = SearchRegistryChoose;
    ShowFindDialog(SearchRegistryChoose, RegistryType, uint8_t(CurrentSubset()));
}

void TRegistryFormLogic::FindFirstClick()
{
    if (!Ready())
        return;
    SearchOptions.RegForm = WindowObject;
    SearchOptions.RegType = RegistryType;
    SearchOptions.Mode = SearchFirstRegistryText;
    ShowFindDialog(SearchFirstRegistryText, RegistryType, uint8_t(CurrentSubset()));
}

void TRegistryFormLogic::FindNextClick()
{
    // Repeats the search with the text still held in SearchOptions, so no dialog appears. An empty
    // text makes FindText return at once.
    FindText();
    View.FocusMemberList();
}

void TRegistryFormLogic::ReplaceClick()
{
    if (!Ready())
        return;
    SearchOptions.RegForm = WindowObject;
    SearchOptions.RegType = RegistryType;
    SearchOptions.Mode = SearchReplaceAll;
    ShowReplaceDialog(RegistryType, SearchReplaceAll);
}

void TRegistryFormLogic::ApplyFilterClick()
{
    if (!Ready())
        return;
    FilterRegistry(TheRegistry);
    RefreshMemberList();
}

// Carries out what the find dialog prepared. First-text mode only moves the selection; otherwise
// the hits become subset NextSubset, collected either by SelectMatches from the shown list or by
// RunSearch.
void TRegistryFormLogic::SearchRegistry()
{
    if (!Ready())
        return;
    if (SearchOptions.Mode == SearchFirstRegistryText) {
        FindText();
        return;
    }
    try {
        const int all = TheRegistry->RegistrySize[0];
        const int current = SubsetSize();
        // The length is counted in UTF-8 bytes, not characters, so two accented Latin letters
        // count as 4 and lower the size limit as four plain letters would.
        const int bytes = int(SearchOptions.SearchStr.toUtf8().size());
        CloseFindDialog();
        // Replaces the subset number stored when the dialog was opened: the search works on the
        // subset just below its target.
        SearchOptions.RegSubset = uint8_t(NextSubset - 1);
        const TPettyDeactivation petty(View);
        // Both sizes were read before the dialog was closed. The direct scan shows its own result,
        // hence the return ahead of RunSearch.
        if (ScanRegistryOwnSubset(current, all, bytes)) {
            SelectMatches();
            return;
        }
        // A cancelled scan keeps the hits found so far.
        RunSearch();
        if (SearchHitCount > 0)
            // The engine has written the result subset and switched the
            // registry to it: the list follows.
            SetNewSubset(NextSubset);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching registry"), &e);
    }
}

// Moves the selection to the next listed member whose name contains the text, ignoring case. The
// scan begins one row after the current one and stops at the end of the list without wrapping, so
// repeated calls step from hit to hit.
void TRegistryFormLogic::FindText()
{
    const QString text = SearchOptions.SearchStr;
    if (!Ready() || text.isEmpty())
        return;
    try {
        TWaitCursor wait;
        const int size = SubsetSize();
        const int start = CurrentIndex() > 0 ? CurrentIndex() : 1;
        std::unique_ptr<TProgressBox> box;
        TRegistryFilesScope files(TheRegistry);
        for (int index = start + 1; index <= size; ++index) {
            // The progress box is created only at the 40th row examined, so short searches run
            // without one. Starting from row 10, it first appears at row 50 and is then updated
            // every 40 rows.
            if ((index - start) % 40 == 0) {
                if (!box) {
                    box = std::make_unique<TProgressBox>();
                    box->Show(QStringLiteral("Searching for ") + Quoted(text), size - start);
                }
                box->ShowDone(index - start);
                if (box->Break())
                    return;
            }
            int p = TheRegistry->GetPosition(index);
            const QString name = TheRegistry->GetShortName(p);
            if (ContainsTextAnyCase(name, text)) {
                // The box is closed before the window is changed, and the name is put in the combo
                // before the row is selected.
                box.reset();
                View.SetComboText(name, false);
                UpdateListBoxIndex(index, index, true);
                return;
            }
        }
        box.reset();
        InfoMsg(QStringLiteral("Text not found\r\n") + Quoted(text));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error scanning registry for ") + Quoted(text), &e);
    }
}

// Builds subset NextSubset from the shown members whose names contain the text. Positions go to
// the subset file and a sort key for each to a parallel file, and SortSubsetFile then orders the
// first by the second.
void TRegistryFormLogic::SelectMatches()
{
    const QString text = SearchOptions.SearchStr;
    if (!Ready() || text.isEmpty())
        return;
    try {
        TWaitCursor wait;
        int count = 0;
        const QString searchFile = TheRegistry->GetSubsetFileName(NextSubset);
        // A working file beside the registry, holding one key per position written; it is removed
        // after the scan whether or not there were hits.
        const QString ordinalFile = TheRegistry->GetRegistryFileName() + QStringLiteral(".ord");
        TheRegistry->FreeMembers(NextSubset);
        TIntWriter subset(searchFile), ordinals(ordinalFile);
        const int size = SubsetSize();
        const int last = TheRegistry->GetLastPosition();
        // Remembered because the loop switches the registry to subset 0 for each hit and must
        // return to the list it is walking.
        const TSubsetNo shown = TheRegistry->SubsetNo;
        std::unique_ptr<TProgressBox> box;
        TRegistryFilesScope files(TheRegistry);
        for (int index = 1; index <= size; ++index) {
            if (index % 15 == 0) {
                if (!box) {
                    box = std::make_unique<TProgressBox>();
                    box->Show(QStringLiteral("Selecting ") + Quoted(text), size);
                }
                box->ShowDone(index);
                box->ShowCount(QStringLiteral("Found:"), count);
                // A break ends the scan but keeps the hits so far, which are sorted and shown like
                // a full result.
                if (box->Break())
                    break;
            }
            const int p = TheRegistry->GetPosition(index);
            int named = p;
            if (!ContainsTextAnyCase(TheRegistry->GetShortName(named), text))
                continue;
            // The member's rank is its index in the whole registry, which can only be asked for
            // while subset 0 is set. Without the switch back, the next GetPosition would read row
            // numbers of the wrong list.
            TheRegistry->SetSubset(0);
            const int top = TheRegistry->GetIndex(p);
            TheRegistry->SetSubset(shown);
            // A member without a rank is reported and left out before either write, so the two
            // files stay the same length.
            if (top <= 0) {
                ErrorMsg(QStringLiteral("Cannot process ") + TheRegistry->MemberStr(p));
                continue;
            }
            subset.Write(p);
            // Turns the rank round so that members earlier in the full list get larger keys: with
            // last = 100, rank 1 gives 100 and rank 100 gives 1. The smallest key for a rank up to
            // last is 1.
            ordinals.Write(last - top + 1);
            ++count;
        }
        // Both writers must be closed before SortSubsetFile opens the files by name, or buffered
        // records could be absent.
        subset.Close();
        ordinals.Close();
        box.reset();
        // The count is stored even when it is zero, replacing that of an earlier search; the shown
        // list changes only if there were hits.
        SearchHitCount = count;
        if (count > 0) {
            SortSubsetFile(searchFile, ordinalFile);
            QFile::remove(ordinalFile);
            SetNewSubset(NextSubset);
        } else {
            QFile::remove(ordinalFile);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching registry\r\nText: ") + Quoted(text), &e);
    }
}

// ---- Sorting ----

void TRegistryFormLogic::SortClick(TRegistrySortKey key)
{
    if (!Ready())
        return;
    const QString sortFile = TheRegistry->GetRegistryFileName() + QStringLiteral(".SRT");
    // The keys file runs parallel to the sort file: record n of one belongs to record n of the
    // other.
    const QString keyFile = TheRegistry->GetRegistryFileName() + QStringLiteral(".TMP");
    if (QFileInfo::exists(sortFile) && AskYesNo(QStringLiteral("Use old sort result?")) == mrYes) {
        SetNewSubset(0);
        // A subset file holds 4 bytes per position, so 1000 members should give 4000 bytes. A
        // mismatch only brings a warning, and the stored order is shown all the same.
        const qint64 expected = 4 * qint64(TheRegistry->RegistrySize[0]);
        const qint64 actual = QFileInfo(sortFile).size();
        if (actual != expected)
            InfoMsg(QStringLiteral("Warning! Size mismatch!\r\nRegistry: ") + QString::number(expected)
                    + QStringLiteral("\r\n") + QStringLiteral("Sorted: ") + QString::number(actual));
        ShowSortResult();
        return;
    }
    // Indexed by the numeric value of the key, so the order of these texts has to follow the order
    // of the enum.
    static const char *const names[] = {"member use frequency", "member priority", "member file size"};
    // Priority keys walk the whole user list of each member, so progress and the break button are
    // served every 5 members and not every 30.
    const int step = key == TRegistrySortKey::Priority ? 5 : 30;
    // Outside these four registry types SortKey returns 0 for each member when sorting by
    // priority, without reading any users.
    const bool priorities = key == TRegistrySortKey::Priority
                            && (RegistryType == rtText || RegistryType == rtImage || RegistryType == rtSound
                                || RegistryType == rtVideo);
    try {
        SetNewSubset(0);
        const int last = TheRegistry->GetLastPosition();
        auto box = std::make_unique<TProgressBox>();
        // The total is set to 1.2 times the last position to leave room for the sort after the
        // scan: with 1000 positions the total is 1200, and the loop ends near 83 percent.
        box->Show(QStringLiteral("Sorting registry for ") + QLatin1String(names[int(key)]),
                  int64_t(std::nearbyint(last * 1.2)));
        TheRegistry->SaveAllMembers();
        {
            TIntWriter keys(keyFile), sorted(sortFile);
            TRegistryFilesScope files(TheRegistry);
            for (int p = 1; p <= last; ++p) {
                if (p % step == 0) {
                    box->ShowDone(p);
                    // Leaving here ends only the collecting; the positions written up to now are
                    // still sorted and shown.
                    if (box->Break())
                        break;
                }
                if (TheRegistry->IsDeleted(p))
                    continue;
                // Position and key are written together, after the deleted members are skipped; a
                // write to just one file would shift the keys of all later members.
                sorted.Write(p);
                keys.Write(SortKey(key, p, priorities));
            }
            keys.Close();
            sorted.Close();
        }
        box->Msg(QStringLiteral("Sorting"));
        SortSubsetFile(sortFile, keyFile);
        QFile::remove(keyFile);
        ShowSortResult();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error sorting registry"), &e);
    }
}

// Gives the number a member is sorted by. Failures while reading priorities or file sizes are
// reported here and yield 0, so one bad member does not end the whole sort.
int32_t TRegistryFormLogic::SortKey(TRegistrySortKey key, int p, bool priorities)
{
    switch (key) {
    case TRegistrySortKey::Frequency:
        return TheRegistry->GetUserCount(p);
    case TRegistrySortKey::Priority: {
        if (!priorities)
            return 0;
        try {
            TQueue users(QString(), InMemory);
            TheRegistry->GetFullUserList(p, users);
            double sum = 0;
            for (int i = 1; i <= users.Size; ++i) {
                const double priority = GetElementPriority(users.GetItem(i));
                // Squaring lets a few high priorities outweigh many low ones: users with 3 and 4
                // give 9 + 16 = 25, while five users with 1 give only 5. Each square is rounded
                // before it is added.
                sum += std::nearbyint(priority * priority);
            }
            // The sum is kept as a double and capped at the largest 32-bit value, since converting
            // a larger one to int32_t would be undefined.
            return int32_t(std::min(sum, 2147483647.0));
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot get member priority for ") + TheRegistry->MemberStr(p), &e);
            return 0;
        }
    }
    case TRegistrySortKey::Size:
        try {
            TFileStatus status = fsNone;
            int posit = p;
            const QString file = TheRegistry->FileFromPosition(posit, faFirst, status);
            // Members without an existing file sort as size 0, and files of 2 GB or more share the
            // same largest key.
            return status == fsExists ? int32_t(std::min<qint64>(QFileInfo(file).size(), 2147483647)) : 0;
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot get member file size for ") + TheRegistry->MemberStr(p), &e);
            return 0;
        }
    }
    return 0;
}

// Puts the stored sort file into the next free subset and shows it. The file is copied, not moved,
// so SortClick can offer it again later.
void TRegistryFormLogic::ShowSortResult()
{
    TSubsetNo next = 0;
    if (!TheRegistry->GetNextSubset(next))
        return;
    TheRegistry->FreeMembers(next);
    CopyOver(TheRegistry->GetRegistryFileName() + QStringLiteral(".SRT"), TheRegistry->GetSubsetFileName(next));
    TIP = HIP = -1;
    // Marks which subset is the sort result, with 0 for none. It is set before the switch, and
    // DropSortResult and DeleteSubsetClick keep it in step when subsets are removed.
    SortSubset = next;
    SetNewSubset(next);
}

// ---- Subset navigation ----

void TRegistryFormLogic::DropSortResult()
{
    // The number is saved before the field is cleared, and the window goes to the whole registry
    // before the subset on display is deleted.
    const int sorted = SortSubset;
    SortSubset = 0;
    SetNewSubset(0);
    TheRegistry->DeleteSubset(sorted);
    UpdateSubsetButtons();
}

void TRegistryFormLogic::SuperSetClick()
{
    if (!Ready())
        return;
    const int current = CurrentSubset();
    if (current < 1) {
        ErrorMsg(QStringLiteral("SuperSetClick on CurrentSubset<1"));
        return;
    }
    // A sort result is discarded on leaving it. Going up needs no renumbering, since only the
    // subsets after the deleted one move: from a sort result in 3 the way still leads to 2.
    if (ShowsSortResult())
        DropSortResult();
    SetNewSubset(current - 1);
}

void TRegistryFormLogic::SubSetClick()
{
    if (!Ready())
        return;
    const int current = CurrentSubset();
    // The highest usable number is RegistrySubsets - 1, so there is nothing to go down to from
    // there.
    if (current >= RegistrySubsets - 1) {
        ErrorMsg(QStringLiteral("SubSetClick with CurrentSubset>=MaxSubsets"));
        return;
    }
    if (ShowsSortResult()) {
        // The later subsets moved down by one: the one after the sort result
        // now carries its number.
        DropSortResult();
        // With the sort result in 2 and another subset in 3, the latter is now 2 and is shown; if
        // no file has that number, the list goes back to 1.
        SetNewSubset(QFileInfo::exists(TheRegistry->GetSubsetFileName(current)) ? current : current - 1);
        return;
    }
    SetNewSubset(current + 1);
}

void TRegistryFormLogic::DeleteSubsetClick()
{
    if (!Ready() || AskYesNo(QStringLiteral("Delete current registry subset?")) != mrYes)
        return;
    const int current = CurrentSubset();
    if (current == 0) {
        ErrorMsg(QStringLiteral("Deleting Subset 0"));
        return;
    }
    // The later subsets move down by one, a sort result among them.
    if (current == SortSubset)
        SortSubset = 0;
    else if (current < SortSubset)
        --SortSubset;
    // The subset to be deleted is the one on display, so the list must leave it first.
    SetNewSubset(0);
    TheRegistry->DeleteSubset(current);
    UpdateSubsetButtons();
}

// ---- Check marks ----

void TRegistryFormLogic::MarkSubset(TMarkOperation op)
{
    if (!Ready())
        return;
    const int size = SubsetSize();
    // Marks are kept by member position, not by list row, so a mark stays with its member
    // whichever subset is shown. The array must reach the last position before any marking.
    SetChecksSize(TheRegistry->GetLastPosition());
    int low = 1, high = size;
    // Index ranges count rows of the shown list. For an empty list the upper limit is held at 1,
    // and the loop below then finds no row to mark.
    if (op == TMarkOperation::IndexRange && !InputRange(low, high, TMinLimit(1), TMaxLimit(std::max(1, size))))
        return;
    if (op == TMarkOperation::PositionRange) {
        const int last = TheRegistry->GetLastPosition();
        low = 1;
        high = last;
        if (!InputRange(low, high, TMinLimit(1), TMaxLimit(std::max(1, last))))
            return;
        // A position range marks members directly, whether or not the shown subset contains them,
        // and therefore skips the row loop.
        for (int p = std::max(1, low); p <= high && p < int(Checks.size()); ++p)
            Checks[p] = 1;
        RefreshMemberList();
        return;
    }
    for (int index = std::max(1, low); index <= high && index <= size; ++index) {
        const int p = TheRegistry->GetPosition(index);
        if (p <= 0 || p >= int(Checks.size()))
            continue;
        switch (op) {
        case TMarkOperation::All:
        case TMarkOperation::IndexRange:
            Checks[p] = 1;
            break;
        case TMarkOperation::None:
            Checks[p] = 0;
            break;
        case TMarkOperation::Swap:
            Checks[p] = Checks[p] ? 0 : 1;
            break;
        // Handled above with its own return; the case only completes the switch.
        case TMarkOperation::PositionRange:
            break;
        }
    }
    RefreshMemberList();
}

// Writes the listed members whose mark equals wanted into the next subset, in list order: 1 takes
// the checked ones, 0 the unchecked ones. Returns whether there were any; if not, the shown list
// and the marks stay as they are.
bool TRegistryFormLogic::ExtractToSubset(int wanted)
{
    if (!Ready())
        return false;
    TSubsetNo next = 0;
    if (!TheRegistry->GetNextSubset(next))
        return false;
    bool any = false;
    try {
        TheRegistry->FreeMembers(next);
        TIntWriter file(TheRegistry->GetSubsetFileName(next));
        const int size = SubsetSize();
        for (int index = 1; index <= size; ++index) {
            const int p = TheRegistry->GetPosition(index);
            // A position beyond the marks array counts as unchecked instead of being read out of
            // bounds.
            const int mark = p > 0 && p < int(Checks.size()) ? Checks[p] : 0;
            if (mark == wanted) {
                file.Write(p);
                any = true;
            }
        }
        file.Close();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot extract registry members to a subset"), &e);
        return false;
    }
    if (any) {
        // The marks have served their purpose once the subset exists, so it opens with none set.
        std::fill(Checks.begin(), Checks.end(), 0);
        TIP = HIP = -1;
        SetNewSubset(next);
    }
    return any;
}

// ---- Selections by the registry ----

void TRegistryFormLogic::SelectFormatClick(bool textFormat, uint8_t format)
{
    if (!Ready())
        return;
    // Text formats exist only in the text registry and the others only in the image registry; a
    // mismatch is answered as an empty result, before a subset is taken.
    if ((textFormat && RegistryType != rtText) || (!textFormat && RegistryType != rtImage)) {
        InfoMsg(QStringLiteral("No members found"));
        return;
    }
    RegistrySelection(QStringLiteral("Cannot select format subset"),
                      [&](TSubsetNo next) { TheRegistry->SelectFormat(next, format); });
}

void TRegistryFormLogic::SelectSizeRangeClick()
{
    if (!Ready())
        return;
    int low = 0, high = 100000000;
    // The limits keep both values between 0 and 100000000, so the casts to uint32_t below cannot
    // wrap.
    if (!InputRange(low, high, TMinLimit(0), TMaxLimit(100000000)))
        return;
    RegistrySelection(QStringLiteral("Cannot select size range"),
                      [&](TSubsetNo next) { TheRegistry->SelectSizeRange(uint32_t(low), uint32_t(high), next); });
}

void TRegistryFormLogic::SelectUntranslatedClick()
{
    if (!Ready())
        return;
    RegistrySelection(QStringLiteral("Cannot match registry to subset"), [&](TSubsetNo next) {
        const QString stored = TheRegistry->GetRegistryFileName() + QStringLiteral(".UNT");
        // An earlier selection can be copied in place of a new run. Whichever way is taken, the
        // callback has to leave its result in subset next, which RegistrySelection then shows.
        if (QFileInfo::exists(stored) && AskYesNo(QStringLiteral("Use old selection?")) == mrYes) {
            View.SetComboText(QString(), false);
            TheRegistry->FreeMembers(next);
            CopyOver(stored, TheRegistry->GetSubsetFileName(next));
        } else {
            TheRegistry->SelectUntranslated(next);
        }
    });
}

void TRegistryFormLogic::MatchToSubsetClick()
{
    if (!Ready())
        return;
    QString file;
    GetSubsetFile(true, file);
    // An empty name means no subset file was chosen, so nothing is changed.
    if (file.isEmpty())
        return;
    RegistrySelection(QStringLiteral("Cannot match registry to subset"),
                      [&](TSubsetNo next) { TheRegistry->MatchToSubset(file, next); });
}

// The common frame for selections made by the registry: it finds a free subset, lets the callback
// fill it and shows it. An exception from the callback is reported under the failure text, and the
// list stays where it was.
void TRegistryFormLogic::RegistrySelection(const QString &failure, const std::function<void(TSubsetNo)> &select)
{
    TSubsetNo next = 0;
    if (!TheRegistry->GetNextSubset(next))
        return;
    try {
        {
            const TPettyDeactivation petty(View);
            TheRegistry->FreeMembers(next);
            select(next);
        }
        // The target's members are freed before the callback fills the subset and again before it
        // is shown; the inner block has by then ended the window guard.
        TheRegistry->FreeMembers(next);
        TIP = HIP = -1;
        SetNewSubset(next);
    } catch (const std::exception &e) {
        ErrorMsgExc(failure, &e);
    }
}
