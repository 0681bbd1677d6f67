/*
 * Drives a registry window without owning widgets: it pages through the current subset of
 * TheRegistry, shows the highlighted member, writes edits back, and handles deletion, checks,
 * users and link requests. Three numberings meet here: a position identifies a member in the
 * registry, an index is its 1-based place in the current subset, and ItemIndex is the 0-based row
 * on the page. Input ends up in UpdateListBoxIndex, which rebuilds the page, or in
 * UpdateRegistryObject, which saves the old member before displaying the new one. TIP and HIP hold
 * the top and highlighted positions, ObjectPosit the member that edits belong to.
 */
#include "registries/window/RegistryFormLogic.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/DateText.h"
#include "core/text/Letters.h"
#include "core/text/StrUtils.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/elements/ElementEnums.h"
#include "registries/filespace/Filespace.h"
#include "registries/lexicon/TwinRegistries.h"
#include "registries/media/ImageRegistry.h"
#include "registries/media/MediaRegistries.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/RegistryTypes.h"
#include "registries/window/RegistryWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Inserts commas from the right, three digits at a time. With 1234567 the first comma goes in at 4
// and the next at 1, giving "1,234,567 bytes". For a negative size the loop stops at 1, so that no
// comma lands directly after the minus sign.
QString SizeText(qint64 size)
{
    // "###,###,###,##0 bytes"
    QString digits = QString::number(size);
    for (int i = digits.size() - 3; i > (size < 0 ? 1 : 0); i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits + QStringLiteral(" bytes");
}

} // namespace

namespace {

// The logics of the registry windows in existence.
std::vector<TRegistryFormLogic *> &liveLogics()
{
    // A function-local static is built on first use, so a logic constructed during static
    // initialisation would still find the list ready.
    static std::vector<TRegistryFormLogic *> logics;
    return logics;
}

} // namespace

TRegistryFormLogic *RegistryFormLogicOf(const QObject *window)
{
    // Without this test a null window would match a logic whose WindowObject has not been set.
    if (!window)
        return nullptr;
    for (TRegistryFormLogic *logic : liveLogics())
        if (logic->WindowObject == window)
            return logic;
    return nullptr;
}

TRegistryFormLogic::TRegistryFormLogic(TRegistryType type, TDatabase *db, TRegistryFormView &view)
    : RegistryType(type), Db(db), View(view)
{
    liveLogics().push_back(this);
}

TRegistryFormLogic::~TRegistryFormLogic()
{
    // The list holds plain pointers, so the logic must leave it here, or RegistryFormLogicOf would
    // read a destroyed object.
    std::erase(liveLogics(), this);
}

bool TRegistryFormLogic::bound() const { return TheRegistry != nullptr; }

bool TRegistryFormLogic::Ready() const
{
    // Three conditions must hold together: the registry type is open, the logic is bound and the
    // window is shown. Methods that redraw the page or display a member return early otherwise.
    return RegistryTypeOpen(RegistryType) && TheRegistry && View.IsShown();
}

// Turns a position into its index in the current subset; an unbound logic or a position of 0 or
// less gives 0.
int TRegistryFormLogic::indexOf(int position) const
{
    if (!TheRegistry || position <= 0)
        return 0;
    const int size = SubsetSize();
    // The remembered top and highlight indices are tried first to spare a search. They may date
    // from another subset or from before a deletion, so each is used only if it lies in range and
    // still leads to the wanted position.
    for (int guess : {FTopIndex, FHighIndex})
        if (guess >= 1 && guess <= size && TheRegistry->GetPosition(guess) == position)
            return guess;
    return TheRegistry->GetIndex(position);
}

int TRegistryFormLogic::CurrentSubset() const
{
    return TheRegistry ? TheRegistry->SubsetNo : 0;
}

int TRegistryFormLogic::SubsetSize() const
{
    // RegistrySize has one entry per subset, so a subset number of RegistrySubsets or more must
    // not reach the array; it counts as empty.
    if (!TheRegistry || TheRegistry->SubsetNo >= RegistrySubsets)
        return 0;
    return TheRegistry->RegistrySize[TheRegistry->SubsetNo];
}

// ---- Subsets and caption ----

void TRegistryFormLogic::SetNewSubset(int No)
{
    try {
        // Forgetting the last shown member makes UpdateRegistryObject display it again even if the
        // highlight keeps its position.
        LastTIP = -1;
        LastHIP = -1;
        TheRegistry->SetSubset(TSubsetNo(No));
        // Remembered because MyDeactivate puts the registry back to subset 0, and MyActivate has
        // to return to this one.
        DeactivationSubset = No;
        UpdateSorted();
        // A sort result is in no name order: the combo box stays empty and
        // disabled while it is shown.
        if (ShowsSortResult())
            View.SetComboText(QString(), false);
        View.SetComboEnabled(!ShowsSortResult());
        UpdateSubsetButtons();
        // With no visible rows there is no page to build; the subset itself has already been
        // switched at this point.
        if (ListBoxItems == 0)
            return;
        TRegistryFilesScope files(TheRegistry);
        UpdateScrollBar();
        // The old top member may not belong to the new subset. Then a subset other than 0 starts
        // at its first member, while in subset 0 the value is left for UpdateListBoxIndex to
        // clamp.
        int top = TheRegistry->GetIndex(TIP);
        if (top <= 0)
            top = No != 0 ? 1 : top;
        // Works on a copy, so HIP itself stays as it was until UpdateListBoxIndex sets it.
        int redirected = HIP;
        if (redirected > 0)
            TheRegistry->IsRedirected(redirected);
        int highlighted = TheRegistry->GetIndex(redirected);
        if (highlighted <= 0 && No != 0)
            highlighted = top;
        // Moves the page only if the highlight falls outside it. With 20 rows and top 10 the page
        // covers 10 to 29: highlight 35 makes 35 the new top, highlight 15 leaves 10, and a
        // highlight of 0 or less is ignored.
        if (top + ListBoxItems - 1 < highlighted || (highlighted < top && highlighted > 0))
            top = highlighted;
        UpdateListBoxIndex(top, highlighted, true);
        UpdateCaption();
    } catch (const std::exception &e) {
        // The switch may have failed halfway, so the Sorted flag is set again from the subset the
        // registry is actually in.
        UpdateSorted();
        ErrorMsgExc(QStringLiteral("Cannot set registry subset ") + QString::number(No), &e);
    }
}

void TRegistryFormLogic::UpdateSorted()
{
    // SortSubset 0 means that no sort result exists, so subset 0 can never be marked as sorted.
    if (TheRegistry)
        TheRegistry->Sorted = SortSubset != 0 && TheRegistry->SubsetNo == SortSubset;
}

void TRegistryFormLogic::UpdateSubsetButtons()
{
    if (!TheRegistry)
        return;
    const int subset = CurrentSubset();
    // The next subset is offered only if its number is in range and its file exists on disk.
    const bool next = subset + 1 < RegistrySubsets && QFileInfo::exists(TheRegistry->GetSubsetFileName(subset + 1));
    const bool insertTypes = RegistryType == rtText || RegistryType == rtImage || RegistryType == rtSound
                             || RegistryType == rtVideo || RegistryType == rtTemplate || RegistryType == rtOLE
                             || RegistryType == rtReference;
    View.SetSubsetButtons(subset != 0, next, subset != 0, insertTypes && SubsetSize() > 0);
}

void TRegistryFormLogic::UpdateCaption()
{
    if (!TheRegistry)
        return;
    int translations = 0, texts = 0;
    if (RegistryType == rtTranslation && Db && Db->TextRegistry) {
        // Reads the size of the whole registry, subset 0, by switching to it for a moment. The
        // former subset is restored afterwards, since the window keeps paging through it; a number
        // outside the valid range is not restored.
        auto sizeOf = [](TRegistry *r) {
            const TSubsetNo was = r->SubsetNo;
            if (was != 0)
                r->SetSubset(0);
            const int n = r->RegistrySize[0];
            if (was != 0 && was < RegistrySubsets)
                r->SetSubset(was);
            return n;
        };
        translations = sizeOf(TheRegistry);
        texts = sizeOf(Db->TextRegistry);
    }
    Caption = RegistryCaption(RegistryType, CurrentSubset(), SubsetSize(), Simplified, translations, texts,
                              Db ? Db->Phonetics : QString());
    View.SetCaption(Caption);
}

// ---- The page ----

void TRegistryFormLogic::UpdateScrollBar()
{
    if (!TheRegistry)
        return;
    // The scroll bar follows the top of the page, not the highlight; 0 stands for a page without a
    // top member.
    const int top = TIP > 0 ? indexOf(TIP) : 0;
    const TRegistryScrollBar bar = RegistryScrollBar(SubsetSize(), top, ListBoxItems);
    ScrollStep = bar.Step;
    View.SetScrollBar(bar.Maximum, bar.Position, bar.LargeChange);
}

// Builds the one-line row text of a member. A name that turns out blank once shortened and put on
// one line would give an empty row, so it is shown as "!Literal: " followed by up to 80 characters
// of the raw name.
QString TRegistryFormLogic::MemberItemText(const QString &name)
{
    QString text = name;
    ShortenAndTrim(text, 400);
    text = OneLineText(text);
    if (text.trimmed().isEmpty()) {
        QString literal = name;
        ShortenAndTrim(literal, 80);
        text = QStringLiteral("!Literal: ") + literal;
    }
    return text;
}

// Rebuilds the page from a top index TII and a highlight index HII, then displays the highlighted
// member. Callers may pass values outside the subset: TII is clamped into it, and an HII below 1
// means no highlight. The clamped values become the new TIP, HIP and ItemIndex.
void TRegistryFormLogic::UpdateListBoxIndex(int TII, int HII, bool UpdateCombo)
{
    if (!Ready() || ListBoxItems == 0)
        return;
    try {
        const int size = SubsetSize();
        // The upper bound is applied last, so an empty subset turns TII into 0 and the page loop
        // below does not run. Example with 100 members, 20 rows, TII 95 and HII 120: the highlight
        // becomes 100, the page covers 95 to 100 and ItemIndex is 5.
        TII = std::min(std::max(TII, 1), size);
        HII = std::min(HII, size);
        const int last = std::min(TII + ListBoxItems - 1, size);
        TRegistryFilesScope files(TheRegistry);
        if (HII < 1) {
            ItemIndex = -1;
            HIP = -1;
            View.SetComboText(QString(), false);
        }
        TIP = TII >= 1 ? TheRegistry->GetPosition(TII) : -1;
        FTopIndex = TII;
        if (HII > 0) {
            // HIP is set before UpdateRegistryObject runs, while LastHIP still names the member
            // displayed before; their difference is what triggers the new display.
            HIP = TheRegistry->GetPosition(HII);
            FHighIndex = HII;
        }
        const TRegistryScrollBar bar = RegistryScrollBar(size, TII, ListBoxItems);
        // ScrollStep is how many indices one scroll bar unit covers. It must be stored before the
        // division in the next call and is used again by ScrollTo.
        ScrollStep = bar.Step;
        View.SetScrollBar(bar.Maximum, TII < 1 ? 1 : TII / ScrollStep, bar.LargeChange);
        Page.clear();
        for (int i = std::max(TII, 1); i <= last; ++i) {
            int p = TheRegistry->GetPosition(i);
            TMemberItem item;
            item.Position = p;
            item.Text = MemberItemText(TheRegistry->GetName(p));
            item.Format = TheRegistry->GetFormat(p);
            // Checks is indexed by position, not by row or index, so check marks stay with their
            // members when the page scrolls or the subset changes.
            item.Checked = p > 0 && p < int(Checks.size()) && Checks[size_t(p)] == 1;
            Page.append(item);
        }
        // Top 5 and highlight 8 give row 3. After scrolling, the highlight may lie outside the
        // page, and so may this row number.
        ItemIndex = HII >= 1 ? HII - TII : -1;
        View.ShowPage(Page, ItemIndex);
        // Called last because it may save edits, and a changed name leads back here through
        // ShowChangedMember. By then TIP, HIP and the page agree with each other.
        UpdateRegistryObject(HIP, true, false, UpdateCombo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update registry list box index"), &e);
    }
}

// Takes positions instead of indices. A value of 0 or less becomes -1, which UpdateListBoxIndex
// reads as the first page for the top and as no highlight for the highlight.
void TRegistryFormLogic::UpdateListBoxPosition(int TopPosition, int HPosition, bool UpdateCombo)
{
    try {
        if (!TheRegistry)
            return;
        const int top = TopPosition <= 0 ? -1 : indexOf(TopPosition);
        const int high = HPosition <= 0 ? -1 : indexOf(HPosition);
        UpdateListBoxIndex(top, high, UpdateCombo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update registry member box by member position"), &e);
    }
}

void TRegistryFormLogic::UpdateListBoxText(const QString &text)
{
    if (!TheRegistry)
        return;
    // An empty subset has nothing to search, so the page and the member view are emptied here
    // instead.
    if (SubsetSize() == 0) {
        Page.clear();
        ItemIndex = -1;
        View.ShowPage(Page, -1);
        ClearMemberView();
        return;
    }
    // The name search needs members in name order, which a sort result does not have; the page
    // stays where it is.
    if (ShowsSortResult())
        return;
    TRegistryFilesScope files(TheRegistry);
    int index = 1;
    TheRegistry->FindIndex(text, index);
    // The member found becomes both the top row and the highlight. The last argument keeps the
    // combo box from being refilled with the full name while it serves as the search text.
    UpdateListBoxIndex(index, index, false);
}

void TRegistryFormLogic::RefreshMemberList()
{
    if (!Ready())
        return;
    // Resetting LastHIP forces a full redisplay of the highlighted member, which
    // UpdateRegistryObject would otherwise skip as already shown.
    LastTIP = -1;
    LastHIP = -1;
    UpdateListBoxPosition(TIP, HIP, true);
}

// Brings the window up to date after a member was renamed or deleted. An inactive window only
// forgets what it last showed, and MyActivate redraws it later.
void TRegistryFormLogic::ShowChangedMember(const QString &name)
{
    LastTIP = -1;
    LastHIP = -1;
    if (!IsActive)
        return;
    // In subset 0 a new name can move the member to another place, so it is searched by name. In
    // the other subsets the page keeps its positions.
    if (CurrentSubset() != 0)
        UpdateListBoxPosition(TIP, HIP, true);
    else
        UpdateListBoxText(name);
    UpdateCaption();
    UpdateScrollBar();
    View.FocusMemberList();
    AddComboHistory(name);
    if (SubsetSize() == 0) {
        ClearMemberView();
        View.SetComboText(QString(), false);
        View.FocusCombo();
    }
}

// Gives the index of the selected row, or -1 if nothing usable is selected. It is the index of TIP
// plus the row: top 5 and row 3 give 8.
int TRegistryFormLogic::CurrentIndex()
{
    try {
        if (!TheRegistry) {
            ErrorMsg(QStringLiteral("Registry not initialized"));
            return -1;
        }
        if (TheRegistry->SubsetNo > 5) {
            ErrorMsg(QStringLiteral("Wrong registry subset: ") + QString::number(TheRegistry->SubsetNo));
            return -1;
        }
        const int size = SubsetSize();
        if (size == 0 || ItemIndex < 0 || TIP <= 0)
            return -1;
        const int top = indexOf(TIP);
        if (top <= 0 || top > size)
            return -1;
        return top + ItemIndex;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get current index"), &e);
        return -1;
    }
}

// Gives the position of the selected row, but falls back to the first member of a non-empty subset
// when no row is selected. A caller that must know whether something is really selected should ask
// CurrentIndex.
int TRegistryFormLogic::CurrentPosition()
{
    try {
        if (!TheRegistry) {
            ErrorMsg(QStringLiteral("Registry not initialized"));
            return -1;
        }
        const int index = CurrentIndex();
        if (index > 0)
            return TheRegistry->GetPosition(index);
        if (SubsetSize() > 0)
            return TheRegistry->GetPosition(1);
        return -1;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot retrieve the current registry position"), &e);
        return -1;
    }
}

// ---- Selecting a member ----

void TRegistryFormLogic::UpdateRegistryObject(int position, bool SaveFirst, bool AddHistory, bool UpdateCombo)
{
    if (!Ready())
        return;
    try {
        if (position <= 0) {
            // The edits of the member shown are saved before its view goes.
            if (SaveFirst)
                SaveMemberEdits(ObjectPosit);
            // Sets ObjectPosit to 0, so the general save further down then returns at once and
            // does not write anything twice.
            ClearMemberView();
            ItemIndex = -1;
            View.SetItemIndex(-1);
        }
        if (SaveFirst)
            SaveMemberEdits(ObjectPosit);
        // The users listed belong to one index; once HIP stands at another, the list would
        // describe the wrong member.
        if (CollectedIndex != (HIP > 0 ? indexOf(HIP) : -1))
            ClearUserList();
        HIP = position;
        // A deleted member gets its facts but no view. ClearMemberView leaves ObjectPosit at 0, so
        // no later save can write to the deleted member.
        if (position > 0 && TheRegistry->IsDeleted(position)) {
            ClearMemberView();
            ShowMemberFacts(position, QStringLiteral("#deleted member#"), false, true, true);
            return;
        }
        if (AddHistory && ItemIndex >= 0 && ItemIndex < Page.size())
            AddComboHistory(Page[ItemIndex].Text);
        if (LastHIP != HIP || HIP <= 0) {
            // Set before DisplayMember, because an image renamed during display leads to a nested
            // save that reads ObjectPosit.
            ObjectPosit = position > 0 ? position : 0;
            if (position > 0)
                DisplayMember(position);
            LastHIP = HIP;
            // The freshly loaded content counts as unmodified, so that the next save does not take
            // it for an edit by the user.
            View.ClearModified();
            if (UpdateCombo) {
                int p = HIP;
                View.SetComboText(HIP > 0 ? TheRegistry->GetShortName(p) : QString(), true);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update registry object"), &e);
    }
}

// Fills the line of facts for a member: index, user count, position, slot and path. For a file,
// pathText is completed with size and date, or with the name length if the file does not exist.
// Deleted takes precedence over missing in the colour.
void TRegistryFormLogic::ShowMemberFacts(int position, const QString &pathText, bool isFile, bool deleted,
                                         bool missing)
{
    TMemberFacts f;
    const int index = indexOf(position);
    f.Index = QString::number(index) + QLatin1Char('.');
    f.Use = QStringLiteral("Use=") + QString::number(TheRegistry->GetUserCount(position));
    f.Posit = QStringLiteral("Pos=") + QString::number(position);
    const int slot = TheRegistry->SlotFromPosition(position);
    f.Slot = slot != 0 ? QStringLiteral("Slot=") + QString::number(slot) : QStringLiteral("No file");
    QString path = pathText;
    if (isFile && !path.isEmpty()) {
        const QFileInfo info(path);
        if (info.exists()) {
            // Texts of format 1 share one text.rtf, as buildDisplay shows, so the size of that
            // file would say nothing about this member; the slot data is shown instead.
            const qint64 size = path.contains(QStringLiteral("text.rtf"), Qt::CaseInsensitive)
                                    ? qint64(TheRegistry->GetSlotData(position))
                                    : info.size();
            path += QStringLiteral(" (") + SizeText(size) + QStringLiteral(")(")
                    + QLocale().toString(info.lastModified(), QLocale::ShortFormat) + QLatin1Char(')');
        } else if (RegistryType != rtReference) {
            int p = position;
            path += QStringLiteral(" (Name length=") + QString::number(TheRegistry->GetName(p).size())
                    + QLatin1Char(')');
        }
    }
    f.Path = QStringLiteral("   ") + path;
    f.PathColor = deleted ? clRed : missing ? clFuchsia : clBtnFace;
    Facts = f;
    View.ShowFacts(f);
}

// ---- The users ----

void TRegistryFormLogic::ClearUserList()
{
    UserIds.clear();
    View.SetUsers(QStringList(), -1);
    CollectedIndex = -1;
}

// Fills the user list for a member index. UserIds runs parallel to the lines shown, so that
// ShowUserText can go from a row to the user's number; both must be filled in the same order.
void TRegistryFormLogic::CollectMemberUsers(int index)
{
    if (!TheRegistry || index < 1)
        return;
    QStringList users;
    UserIds.clear();
    const int position = TheRegistry->GetPosition(index);
    // The two phonetic registries get their users from the PhoneticRegistry, which is told by 1 or
    // 2 which side the position belongs to.
    if ((RegistryType == rtPhonetic1 || RegistryType == rtPhonetic2) && Db && Db->PhoneticRegistry) {
        QList<QPair<QString, int>> list;
        Db->PhoneticRegistry->CollectUsers(RegistryType == rtPhonetic1 ? 1 : 2, position, list);
        for (const auto &u : list) {
            users << u.first;
            UserIds << u.second;
        }
    } else {
        QList<TUserLine> list;
        TheRegistry->CollectUsers(position, list);
        for (const TUserLine &u : list) {
            users << u.Text;
            UserIds << u.User;
        }
    }
    View.SetUsers(users, users.isEmpty() ? -1 : 0);
    CollectedIndex = index;
}

void TRegistryFormLogic::ShowUserText(int row)
{
    if (RegistryType != rtLexicon || UserIds.isEmpty() || !Db || !Db->TextRegistry)
        return;
    // A row outside the list means the first user; ListClick passes -1 for this purpose.
    if (row < 0 || row >= UserIds.size())
        row = 0;
    TMemberDisplay d;
    d.Position = ObjectPosit;
    textView(d, UserIds[row]);
    View.DisplayMember(d);
}

// Chooses how a text is shown by its format. Format 1 hands over the text itself, the others from
// 0 to 4 only the position for the view to load. With no text, position 0 gives format -1 and the
// kind of view stays unset.
void TRegistryFormLogic::textView(TMemberDisplay &d, int textPosit) const
{
    TRegistry *texts = Db->TextRegistry;
    const int format = textPosit > 0 ? texts->GetFormat(textPosit) : -1;
    if (format == 1) {
        d.Kind = TMemberViewKind::WebPlain;
        int q = textPosit;
        d.WebText = texts->GetName(q);
        d.WebPosit = textPosit;
    } else if (format >= 0 && format <= 4) {
        d.Kind = TMemberViewKind::WebText;
        d.WebPosit = textPosit;
        d.WebSelectAll = format == 0 || format == 3;
    }
}

// ---- Combo box, keys, wheel, checks ----

void TRegistryFormLogic::AddComboHistory(const QString &name)
{
    if (name.isEmpty())
        return;
    QString line = name;
    OneLineSpaces(line);
    if (line.size() > 180)
        line.truncate(180);
    if (ComboHistory.contains(line))
        return;
    if (ComboHistory.size() >= 30)
        ComboHistory.removeLast();
    ComboHistory.prepend(line);
    View.SetComboHistory(ComboHistory);
}

// Moves the top by as little as needed to bring the highlight into the page. With 20 rows, top 1
// and highlight 21 the top becomes 2; a highlight above the top becomes the top itself.
void TRegistryFormLogic::KeepHighlightInPage(int &top, int &highlighted) const
{
    if (top + ListBoxItems - 1 < highlighted)
        top = highlighted - ListBoxItems + 1;
    if (highlighted < top)
        top = highlighted;
}

void TRegistryFormLogic::ScrollTo(int position)
{
    const int high = HIP > 0 ? indexOf(HIP) : -1;
    // Scroll bar position 1 gives index 0, which UpdateListBoxIndex raises to 1. The highlight
    // keeps its member, even if that is no longer on the page.
    UpdateListBoxIndex((position - 1) * ScrollStep, high, true);
}

void TRegistryFormLogic::SelectRow(int index)
{
    // Must be set first, because CurrentPosition works out the member from it.
    ItemIndex = index;
    const int p = CurrentPosition();
    if (p > 0)
        UpdateRegistryObject(p, true, false, true);
}

// Returns true if the key was dealt with here, false if the window should go on handling it.
bool TRegistryFormLogic::MemberListKeyUp(int key, bool shift, bool ctrl)
{
    if (!TheRegistry)
        return false;
    int top = TIP > 0 ? indexOf(TIP) : 1;
    int high = HIP > 0 ? indexOf(HIP) : top;
    // One less than a full page, so that one row stays in sight: with 20 rows, Page Down from top
    // 1 leads to top 20, the former last row.
    const int step = ListBoxItems - 1;
    switch (key) {
    case Qt::Key_PageUp:
        UpdateListBoxIndex(top - step, high - step, false);
        return true;
    case Qt::Key_PageDown:
        UpdateListBoxIndex(top + step, high + step, false);
        return true;
    case Qt::Key_Home:
        UpdateListBoxIndex(1, 1, false);
        return true;
    case Qt::Key_End:
        // Leaves two rows free below the last member: 100 members and 20 rows give top 83, so 18
        // rows are filled.
        UpdateListBoxIndex(SubsetSize() - ListBoxItems + 3, SubsetSize(), false);
        return true;
    case Qt::Key_Up:
        // The page moves only when the selection is on its first row; on other rows it is enough
        // to display the member now selected.
        if (ItemIndex == 0) {
            high -= 1;
            KeepHighlightInPage(top, high);
            UpdateListBoxIndex(top, high, false);
        }
        UpdateRegistryObject(CurrentPosition(), true, false, true);
        return true;
    case Qt::Key_Down:
        if (ItemIndex >= ListBoxItems - 2) {
            high += 1;
            KeepHighlightInPage(top, high);
            UpdateListBoxIndex(top, high, false);
        }
        UpdateRegistryObject(CurrentPosition(), true, false, true);
        return true;
    case Qt::Key_Insert:
    case Qt::Key_V:
        if ((key == Qt::Key_Insert && shift) || (key == Qt::Key_V && ctrl))
            return false; // pasting an image: a member command
        UpdateListBoxIndex(top, high, false);
        return true;
    default:
        return false;
    }
}

void TRegistryFormLogic::ComboToList()
{
    if (!TheRegistry)
        return;
    const int top = TIP > 0 ? indexOf(TIP) : 0;
    // Makes the top member of the page the highlight, since the list takes over from the combo box
    // without a selection of its own.
    HIP = top > 0 ? TIP : -1;
    UpdateListBoxPosition(TIP, HIP, false);
}

// Scrolls by one member per call, down for a delta of 0 or less and up otherwise, and takes the
// highlight along when it would leave the page.
void TRegistryFormLogic::MouseWheel(int delta)
{
    if (!TheRegistry || SubsetSize() == 0)
        return;
    const int oldTop = TIP > 0 ? indexOf(TIP) : 1;
    const int oldHigh = HIP > 0 ? indexOf(HIP) : oldTop;
    int top = oldTop, high = oldHigh;
    const int step = delta <= 0 ? 1 : -1;
    const int size = SubsetSize();
    // The page cannot go further up, so the highlight moves up instead until it reaches the first
    // member.
    if (step < 0 && top == 1) {
        high = std::max(1, high - 1);
    } else {
        if (step > 0 && top == 1 && high == 1)
            high = 2;
        top = std::max(1, std::min(top + step, size));
        KeepHighlightInPage(top, high);
        // The highlight at the edge of the page has pulled the top back, so both move together.
        // With 20 rows, top 10 and highlight 29, scrolling up tries 9, is pulled back to 10, and
        // ends at top 9 with highlight 28.
        if (top == oldTop && top != 1) {
            top += step;
            high += step;
            KeepHighlightInPage(top, high);
        }
    }
    high = std::max(1, std::min(high, size));
    // At either end of the subset nothing changes, and the page is not rebuilt.
    if (top != oldTop || high != oldHigh) {
        UpdateListBoxIndex(top, high, true);
        UpdateRegistryObject(CurrentPosition(), true, false, true);
    }
}

void TRegistryFormLogic::SetChecksSize(int lastPosition)
{
    // One entry more than the last position, because positions start at 1 and index the vector
    // directly. All earlier check marks are dropped.
    Checks.assign(size_t(std::max(lastPosition, 0)) + 1, 0);
}

void TRegistryFormLogic::ShiftClick()
{
    if (!TheRegistry)
        return;
    IndexShiftClicked = std::max(CurrentIndex(), 1);
    // LastHIP still names the member displayed before the click, which gives the other end of the
    // range. If 4 was shown and 9 is clicked, indices 4 to 9 are checked, both ends included.
    IndexAtShiftClick = std::max(LastHIP > 0 ? indexOf(LastHIP) : 1, 1);
    const int from = std::min(IndexShiftClicked, IndexAtShiftClick);
    const int to = std::min(std::max(IndexShiftClicked, IndexAtShiftClick), SubsetSize());
    for (int i = from; i <= to; ++i) {
        const int p = TheRegistry->GetPosition(i);
        if (p > 0 && p < int(Checks.size()))
            Checks[size_t(p)] = 1;
    }
    // Rebuilds the page, since the rows carry copies of the check marks.
    RefreshMemberList();
    const int p = CurrentPosition();
    if (p > 0)
        UpdateRegistryObject(p, true, true, true);
}

void TRegistryFormLogic::ToggleCheck(int row)
{
    if (row < 0 || row >= Page.size())
        return;
    const int p = Page[row].Position;
    try {
        if (p <= 0 || p >= int(Checks.size()))
            return;
        Checks[size_t(p)] = Checks[size_t(p)] ? 0 : 1;
        // The page holds a copy of the check mark, which has to follow the value in Checks.
        Page[row].Checked = Checks[size_t(p)] == 1;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error selecting ") + TheRegistry->MemberStr(p), &e);
    }
}

// Decides what Escape does, one step back at a time: from the detail views to the member list,
// from there to the combo box, and then out of the window. It only names the action and changes
// nothing itself.
TEscAction TRegistryFormLogic::ClearOrClose(TRegistryFocus focus, bool comboHasText, bool comboAllSelected,
                                            bool canFocusList, bool canFocusCombo) const
{
    switch (focus) {
    case TRegistryFocus::UserList:
    case TRegistryFocus::RichEdit:
    case TRegistryFocus::Memo:
        return TEscAction::FocusMemberList;
    case TRegistryFocus::WebEditing:
        return TEscAction::StopWebEditingFocusList;
    case TRegistryFocus::MemberList:
        return canFocusCombo ? TEscAction::EmptyComboFocus : TEscAction::Close;
    case TRegistryFocus::Combo:
        // Text that is entirely selected counts as already dealt with, so the key closes the
        // window instead of emptying the box.
        return comboHasText && !comboAllSelected ? TEscAction::EmptyCombo : TEscAction::Close;
    case TRegistryFocus::Other:
        return canFocusCombo ? TEscAction::FocusCombo : TEscAction::Close;
    }
    return TEscAction::None;
}

// ---- Activation ----

void TRegistryFormLogic::MyActivate()
{
    IsActive = true;
    if (!Ready())
        return;
    // MyDeactivate left the registry in subset 0. The window's own subset must be back before
    // edits are saved and the page is rebuilt, since indices are counted in the current subset.
    TheRegistry->SetSubset(TSubsetNo(DeactivationSubset));
    UpdateSorted();
    SaveMemberEdits(ObjectPosit);
    UpdateScrollBar();
    RefreshMemberList();
    UpdateCaption();
}

void TRegistryFormLogic::MyDeactivate()
{
    if (!TheRegistry)
        return;
    // Cleared before the save below, so that ShowChangedMember does not rebuild the page or take
    // the focus in a window that is being left.
    IsActive = false;
    // Calls the registry directly and not SetNewSubset, which would overwrite DeactivationSubset
    // and lose the subset to return to.
    TheRegistry->SetSubset(0);
    UpdateSorted();
    SaveMemberEdits(ObjectPosit);
}

// Separates the logic from its registry, leaving it in subset 0 and unsorted. Edits still in the
// view are not written here; only the registry's own members are saved. A second call does
// nothing.
void TRegistryFormLogic::Unbind()
{
    if (!TheRegistry)
        return;
    TheRegistry->SetSubset(0);
    // The sort result stays on disk as a subset; no window shows it.
    SortSubset = 0;
    UpdateSorted();
    TheRegistry->SaveAllMembers();
    // Comes after SaveAllMembers, which still needs the members in memory.
    TheRegistry->FreeAllMembers(false);
    TheRegistry = nullptr;
}

// ---- The member view ----

void TRegistryFormLogic::ClearMemberView()
{
    // From here on no member owns the view's content, so SaveMemberEdits(ObjectPosit) has no
    // effect until another member is displayed.
    ObjectPosit = 0;
    View.ClearMemberView();
    LastHIP = -1;
    LastTIP = -1;
    Facts = TMemberFacts();
    Facts.Path.clear();
    View.ShowFacts(Facts);
}

// Collects what the view needs for a member, by registry type, without touching the view. pathText
// is the text for the facts; isFile tells whether it is a real path that may be tested on disk.
// Types without a file leave isFile false and may put a description into pathText.
TMemberDisplay TRegistryFormLogic::buildDisplay(int position, QString &pathText, bool &isFile)
{
    TMemberDisplay d;
    d.Position = position;
    isFile = false;
    int p = position;
    auto memberFile = [&](int posit) {
        TFileStatus status = fsNone;
        int q = posit;
        isFile = true;
        return TheRegistry->FileFromPosition(q, faFirst, status);
    };
    // A view of the member's file, whose path the facts show.
    auto fileView = [&](TMemberViewKind kind) {
        d.Kind = kind;
        d.File = memberFile(position);
        pathText = d.File;
    };
    switch (RegistryType) {
    case rtText:
    case rtLexicon: {
        int textPosit = position;
        if (RegistryType == rtLexicon) {
            d.SearchText2 = TheRegistry->GetName(p);
            // A word has no text of its own, so the text of its first user is shown. If no text
            // uses it, position 0 leaves the text view empty.
            textPosit = 0;
            QList<TUserLine> users;
            TheRegistry->CollectUsers(position, users);
            if (!users.isEmpty())
                textPosit = users.first().User;
            if (HasMemo && Db->PhoneticRegistry) {
                d.HasMemo = true;
                d.Memo = Db->PhoneticRegistry->GetWordTranscription(d.SearchText2);
            }
        }
        TRegistry *texts = Db->TextRegistry;
        const int format = textPosit > 0 ? texts->GetFormat(textPosit) : -1;
        if (RegistryType == rtText) {
            if (format == 1) {
                pathText = Db->DatabasePath() + QStringLiteral("/registry/text.rtf");
                isFile = true;
            } else if (format == 2 || format == 4) {
                TFileStatus status = fsNone;
                int q = textPosit;
                pathText = texts->FileFromPosition(q, faFirst, status);
                isFile = true;
            } else {
                pathText = QStringLiteral("Text format: ") + MemberFormatName(rtText, format);
            }
            if (HasMemo && Db->TranslationRegistry) {
                TRegistry *tr = Db->TranslationRegistry;
                // A text and its translation share the same position. If the translation registry
                // is shorter, it is filled up to this position before being read.
                if (tr->GetLastPosition() < position)
                    tr->FillEmpty(position);
                int q = position;
                d.HasMemo = true;
                d.Memo = tr->GetName(q);
            }
        }
        textView(d, textPosit);
        break;
    }
    case rtFont:
        d.Kind = TMemberViewKind::FontSample;
        d.FontPosit = position;
        break;
    case rtImage: {
        QString name = TheRegistry->GetName(p);
        if (name.contains(QStringLiteral("(source="))) {
            // Only a changed name goes into WebText, where DisplayMember takes it as the sign to
            // search the list again. After that the name is stable, which ends the repeated
            // display.
            const QString renamed = TheRegistry->UpgradeImageName(position, name);
            if (renamed != name) {
                d.WebText = renamed; // the page moves to the new name
            }
        }
        fileView(TMemberViewKind::Image);
        break;
    }
    case rtSound:
        fileView(TMemberViewKind::Sound);
        d.RichText = TheRegistry->GetName(p);
        break;
    case rtVideo:
        fileView(TMemberViewKind::Video);
        break;
    case rtScript:
        fileView(TMemberViewKind::RichFile);
        break;
    case rtStyle: {
        d.Kind = TMemberViewKind::RichFile;
        QString file;
        int q = position;
        if (auto *styles = dynamic_cast<TStyleRegistry *>(TheRegistry))
            styles->GetStyleSheetFile(q, file);
        d.File = file;
        pathText = file;
        isFile = true;
        break;
    }
    case rtBinary:
        pathText = memberFile(position);
        break;
    case rtTemplate:
        d.Kind = TMemberViewKind::Template;
        pathText = Db->DatabasePath() + QStringLiteral("/info/compon.dat");
        isFile = true;
        break;
    case rtTranslation: {
        d.Kind = TMemberViewKind::RichText;
        int q = position;
        // The main view shows the source text and the memo the translation, both from the same
        // position; SaveMemberEdits writes them back to the same two registries.
        d.RichText = Db->TextRegistry->GetName(q);
        d.HasMemo = HasMemo;
        d.Memo = TheRegistry->GetName(p);
        if (Db->TextRegistry->GetFormat(q) == 3)
            d.FontPosit = Db->TextRegistry->SlotFromPosition(q);
        break;
    }
    case rtPhonetic1:
        d.Kind = TMemberViewKind::RichText;
        // Each phonetic registry shows its counterpart: the first one the transcription, the
        // second one the word.
        if (Db->PhoneticRegistry)
            d.RichText = Db->PhoneticRegistry->TranscriptionFromPosition(position);
        break;
    case rtPhonetic2:
        d.Kind = TMemberViewKind::RichText;
        if (Db->PhoneticRegistry)
            d.RichText = Db->PhoneticRegistry->WordFromPosition(position);
        break;
    case rtComment:
        d.Kind = TMemberViewKind::RichText;
        d.RichText = TheRegistry->GetName(p);
        break;
    case rtOLE:
        d.Kind = TMemberViewKind::OLE;
        pathText = memberFile(position);
        break;
    case rtConcept:
        d.Kind = TMemberViewKind::Concept;
        break;
    case rtTasklist:
        d.Kind = TMemberViewKind::Tasklist;
        break;
    case rtReference: {
        auto *refs = dynamic_cast<TReferenceRegistry *>(TheRegistry);
        if (!refs)
            break;
        TRegistryFilesScope files(TheRegistry);
        int q = position;
        const TReference reference = refs->GetReferences(q);
        // Starts again from the member's position, so that a change made to q by the previous call
        // cannot carry over into this one.
        q = position;
        const QString html = refs->GetReferenceHTML(q);
        const int at = html.indexOf(ReferenceBlockHead);
        d.Kind = TMemberViewKind::Reference;
        // Only what follows the block head is shown; without a head the whole text is used.
        d.WebHTML = at >= 0 ? html.mid(at + ReferenceBlockHead.size()) : html;
        if (reference.RefFormat == 0) {
            pathText = reference.ArticleEl > 0 ? QStringLiteral("Derived from: ") + Db->ElementDescription(reference.ArticleEl)
                                               : QStringLiteral("Original reference");
        } else {
            q = position;
            const int image = refs->GetImage(q);
            pathText = QStringLiteral("Image reference for ")
                       + (Db->ImageRegistry ? Db->ImageRegistry->MemberStr(image) : QString::number(image));
        }
        break;
    }
    default:
        break;
    }
    return d;
}

// Builds the display data, hands them to the view and then shows the facts. A member counts as
// missing if the view could not show it or if its file does not exist.
void TRegistryFormLogic::DisplayMember(int position)
{
    try {
        QString pathText;
        bool isFile = false;
        const TMemberDisplay d = buildDisplay(position, pathText, isFile);
        const bool found = View.DisplayMember(d);
        bool missing = !found;
        if (isFile && !pathText.isEmpty() && !QFileInfo::exists(pathText))
            missing = true;
        ShowMemberFacts(position, pathText, isFile, false, missing);
        if (RegistryType == rtImage && !d.WebText.isEmpty() && Ready())
            UpdateListBoxText(d.WebText);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating the registry object"), &e);
    }
}

// Writes back what was changed in the rich text, web and memo views. Each part is caught
// separately, so an error in one does not keep the others from being saved. If the member's short
// name differs afterwards, the list is refreshed.
void TRegistryFormLogic::SaveMemberEdits(int position)
{
    if (position <= 0 || !TheRegistry)
        return;
    int p = position;
    const QString oldName = TheRegistry->GetShortName(p);
    int newPosition = position;
    const TPendingEdits edits = View.PendingEdits();
    // The edits are already copied, so the flags are cleared before anything is written. Saving
    // can lead back here through ShowChangedMember, and that nested call must not find the same
    // edits again.
    View.ClearModified();
    if (edits.RichModified && ObjectPosit > 0) {
        try {
            QString text = edits.RichText;
            switch (RegistryType) {
            case rtLexicon:
                if (Db->PhoneticRegistry) {
                    int q = ObjectPosit;
                    Db->PhoneticRegistry->ReplaceMember(TheRegistry->GetName(q), text);
                }
                break;
            case rtSound:
            case rtComment:
                TheRegistry->RenameMember(ObjectPosit, text, true);
                break;
            case rtScript:
                if (auto *scripts = dynamic_cast<TScriptRegistry *>(TheRegistry)) {
                    QStringList lines = text.split(QLatin1Char('\n'));
                    int q = ObjectPosit;
                    scripts->SaveScript(lines, q, false);
                }
                break;
            case rtStyle:
                if (auto *styles = dynamic_cast<TStyleRegistry *>(TheRegistry))
                    styles->SaveStyle(text, ObjectPosit);
                break;
            case rtTranslation:
                // The rich text of a translation is the source text, so it goes to the text
                // registry; the translation itself is saved with the memo below.
                Db->TextRegistry->RenameMember(ObjectPosit, text, false);
                break;
            case rtPhonetic1:
                if (Db->PhoneticRegistry)
                    Db->PhoneticRegistry->Twin1->ReplaceTwinMember(ObjectPosit, text);
                break;
            case rtPhonetic2:
                if (Db->PhoneticRegistry)
                    Db->PhoneticRegistry->Twin2->ReplaceTwinMember(ObjectPosit, text);
                break;
            default:
                break;
            }
            if (RegistryType == rtText)
                View.ReloadElementComponents();
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot modify registry member"), &e);
        }
    }
    if (edits.WebModified && ObjectPosit > 0) {
        View.StopWebEditing();
        try {
            if (RegistryType == rtReference) {
                const QString plain = edits.WebPlain.trimmed();
                if (!plain.isEmpty()) {
                    TReference reference;
                    ParseReference(0, reference, plain, 0);
                    if (auto *refs = dynamic_cast<TReferenceRegistry *>(TheRegistry))
                        refs->ModifyReference(ObjectPosit, reference);
                } else if (AskYesNo(QStringLiteral("The reference is empty. Delete it?\r\n")
                                    + TheRegistry->MemberStr(ObjectPosit))
                           == 6) {
                    TheRegistry->DeleteMember(ObjectPosit, false);
                    // The member is gone, so the comparison of names at the end must be skipped.
                    newPosition = 0;
                }
            } else if (RegistryType == rtLexicon || ObjectPosit == edits.WebTextPosit) {
                // The lexicon shows a text of another registry: the one the
                // view was loaded from (none when no text uses the word).
                auto *texts = dynamic_cast<TTextRegistry *>(Db->TextRegistry);
                int textPosit = RegistryType == rtLexicon ? edits.WebTextPosit : ObjectPosit;
                int slot = edits.WebTextSlot;
                if (texts && textPosit > 0) {
                    texts->SaveHTMToPosition(edits.WebHTML, textPosit, slot);
                    texts->RenameMember(textPosit, edits.WebPlain, false);
                    if (RegistryType == rtText)
                        newPosition = textPosit;
                    View.ReloadElementComponents();
                }
            } else {
                ErrorMsg(QStringLiteral("Position mismatch while saving texts in registry\r\nEdits aborted\r\nMember expected: ")
                         + TheRegistry->MemberStr(ObjectPosit) + CrLf + QStringLiteral("Member found: ")
                         + TheRegistry->MemberStr(edits.WebTextPosit));
            }
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot modify registry member text"), &e);
        }
    }
    if (edits.MemoModified && ObjectPosit > 0) {
        try {
            if ((RegistryType == rtText || RegistryType == rtTranslation) && Db->TranslationRegistry) {
                Db->TranslationRegistry->RenameMember(ObjectPosit, edits.MemoText, false);
            } else if (RegistryType == rtLexicon && Db->PhoneticRegistry) {
                int q = ObjectPosit;
                Db->PhoneticRegistry->ReplaceMember(TheRegistry->GetName(q), edits.MemoText);
            }
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot modify translation"), &e);
        }
    }
    // Done on every call, since the flags in PendingEdits do not cover the embedded editor.
    if (RegistryType == rtConcept || RegistryType == rtTemplate)
        View.SaveEmbeddedEditor(position);
    if (newPosition == 0)
        return;
    if (newPosition != position) {
        ErrorMsg(QStringLiteral("Registry object position changed while saving!\r\nOld object position: ")
                 + TheRegistry->MemberStr(position) + CrLf + QStringLiteral("New object position: ")
                 + TheRegistry->MemberStr(newPosition));
        return;
    }
    p = position;
    const QString newName = TheRegistry->GetShortName(p);
    // Rebuilds the list only for a changed name; an edit that leaves the short name alone keeps
    // the page as it is.
    if (newName != oldName)
        ShowChangedMember(newName);
}

// ---- Link requests ----

void TRegistryFormLogic::OpenRegistryLink(TCallerType type, QObject *caller, int callerElementNo, uint8_t compNo,
                                          int oldLink)
{
    RegistryLinkRecord.LinkStatus = 0;
    RegistryLinkRecord.CallerType = type;
    RegistryLinkRecord.Caller = caller;
    RegistryLinkRecord.CallerElementNo = callerElementNo;
    RegistryLinkRecord.CallerCompNo = compNo;
    RegistryLinkRecord.OldLink = oldLink;
    View.SetAcceptEnabled(true);
    // Shows the member linked so far as the starting point of the choice.
    if (oldLink > 0)
        UpdateListBoxPosition(oldLink, oldLink, true);
    View.BringToFront();
}

void TRegistryFormLogic::CloseRegistryLink()
{
    RegistryLinkRecord.LinkStatus = 1;
    View.SetAcceptEnabled(false);
}

void TRegistryFormLogic::AcceptClick()
{
    const int p = CurrentPosition();
    if (p <= 0)
        return;
    // Saved before linking, so that the caller receives the member in its edited state.
    SaveMemberEdits(ObjectPosit);
    if (RegistryLinkRecord.LinkStatus == 1) {
        ErrorMsg(QStringLiteral("LinkStatus=lsInactive at TRegistryForm.LinkClick"));
        View.SetAcceptEnabled(false);
        return;
    }
    // A caller closed meanwhile cannot take the member.
    if (!RegistryLinkRecord.Caller) {
        ErrorMsg(QStringLiteral("The requesting window has been closed"));
        CloseRegistryLink();
        return;
    }
    try {
        View.CloseMediaPlayer();
        // A copy, so that the request stays the same even if the record changes while the link is
        // carried out.
        const TRegistryLinkRecord request = RegistryLinkRecord;
        PerformRegistryLink(request, p, RegistryType, *Db, RegistryLinkCallers());
        // Reached only if the link succeeded. After an exception the request stays open and the
        // window stays, so the user can choose again.
        CloseRegistryLink();
        View.CloseWindow();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error trying to link a ") + CapitalizeWords(RegistryTypeName(RegistryType))
                        + QStringLiteral(" registry member"),
                    &e);
    }
}

// ---- Deleting members ----

bool TRegistryFormLogic::AnyChecked() const
{
    return std::any_of(Checks.begin(), Checks.end(), [](uint8_t c) { return c != 0; });
}

// Returns true if the member must stay, after telling the user why. The final question is part of
// the test: any answer other than Yes counts as a refusal.
bool TRegistryFormLogic::RefuseDeletion(int p)
{
    if (TheRegistry->IsDeleted(p)) {
        ErrorMsg(QStringLiteral("This member has already been deleted"));
        return true;
    }
    if ((RegistryType == rtConcept || RegistryType == rtTasklist) && TheRegistry->RegistrySize[0] <= 1) {
        InfoMsg(QStringLiteral("Cannot delete the last member"));
        return true;
    }
    if (RegistryType == rtTasklist && p == CurrentTasklistNo) {
        // Offers to switch away from the current tasklist. Whether that worked is seen only from
        // CurrentTasklistNo, which is therefore compared a second time; concepts are treated the
        // same way below.
        RegistryLinkCallers().ChangeTasklist(p);
        if (p == CurrentTasklistNo) {
            InfoMsg(QStringLiteral("Cannot delete current tasklist"));
            return true;
        }
    }
    if (RegistryType == rtConcept && p == CurrentConceptNo) {
        RegistryLinkCallers().ChangeConcept(p);
        if (p == CurrentConceptNo) {
            InfoMsg(QStringLiteral("Cannot delete current concept"));
            return true;
        }
    }
    if (RegistryType == rtConcept && TheRegistry->GetSlotData(p) == 1) {
        InfoMsg(QStringLiteral("Cannot delete concept associated with the root element"));
        return true;
    }
    return AskYesNoCancel(QStringLiteral("Do you want to delete this member:\r\n") + TheRegistry->MemberStr(p)) != mrYes;
}

// Deletes one member along with its counterpart and returns whether the member itself was deleted.
// A text takes its translation with it without asking, while for a translation the user decides
// about the text.
bool TRegistryFormLogic::DeleteMemberAt(int p, bool confirm)
{
    // The player may be using the very file that is about to be deleted.
    if (RegistryType == rtSound || RegistryType == rtVideo)
        View.CloseMediaPlayer();
    bool deleted;
    if (auto *twin = dynamic_cast<TOneTwinRegistry *>(TheRegistry);
        twin && (RegistryType == rtPhonetic1 || RegistryType == rtPhonetic2)) {
        twin->DeleteTwinMember(p, confirm);
        // The success of a twin deletion is read from the member's state afterwards.
        deleted = TheRegistry->IsDeleted(p);
    } else {
        deleted = TheRegistry->DeleteMember(p, confirm);
    }
    TRegistry *translations = Db->TranslationRegistry;
    // The translation registry can be shorter than the text registry, so the position is checked
    // before it is looked up there.
    if (deleted && RegistryType == rtText && translations && p <= translations->GetLastPosition()
        && !translations->IsDeleted(p))
        translations->DeleteMember(p, false);
    if (deleted && RegistryType == rtTranslation && Db->TextRegistry && p <= Db->TextRegistry->GetLastPosition()
        && !Db->TextRegistry->IsDeleted(p)) {
        int named = p;
        const QString text = Db->TextRegistry->GetShortName(named);
        if (AskYesNo(QStringLiteral("Delete the associated text:\r\n\"") + text + u'"') == mrYes)
            Db->TextRegistry->DeleteMember(p, true);
    }
    View.ReloadElementComponents();
    return deleted;
}

void TRegistryFormLogic::DeleteClick()
{
    if (!Ready())
        return;
    static constexpr TRegistryType warned[] = {rtText,   rtFont,   rtImage,  rtSound, rtVideo,
                                               rtScript, rtStyle,  rtBinary, rtOLE,   rtReference};
    if (std::find(std::begin(warned), std::end(warned), RegistryType) != std::end(warned))
        InfoMsg(QStringLiteral("Deleting a registry member in this registry can have various negative side "
                               "effects\r\nBefore you proceed be sure you know the possible consequences"));
    if (!AnyChecked()) {
        const int p = CurrentPosition();
        if (p <= 0)
            return;
        try {
            if (RefuseDeletion(p))
                return;
            int named = p;
            // Read before the deletion, because ShowChangedMember uses the name to find the place
            // in the list where the member stood.
            const QString name = TheRegistry->GetShortName(named);
            DeleteMemberAt(p, true);
            View.BringToFront();
            ShowChangedMember(name);
        } catch (const std::exception &e) {
            TheRegistry->RegistryError(QStringLiteral("Error delting current member"), &e);
        }
        return;
    }
    try {
        // Remembers the index before the current one, so that the list stays near the old place.
        // From index 8 this is 7; if only 5 members remain, the page starts at 5.
        const int before = std::max(1, CurrentIndex() - 1);
        const int count =
            ForCheckedMembers(QStringLiteral("Delete?\r\n"), [this](int p) { return DeleteMemberAt(p, false); });
        View.BringToFront();
        InfoMsg(QStringLiteral("MEMBERS DELETED: ") + QString::number(count));
        LastTIP = LastHIP = -1;
        UpdateListBoxIndex(std::min(before, std::max(1, SubsetSize())), -1, true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting selected registry members"), &e);
    }
}

// Calls act for the checked members and returns how often it succeeded. Each member is shown and
// asked about until the answer is All, which then holds for the rest. With 3, 5 and 9 checked, the
// answers Yes, No and All act on 3 and 9. Cancel ends the loop but does not undo what was done.
int TRegistryFormLogic::ForCheckedMembers(const QString &question, const std::function<bool(int)> &act)
{
    int answer = mrNo, count = 0;
    const int last = TheRegistry->GetLastPosition();
    // Runs over positions and not over the subset, so members checked in another subset are
    // included and the deletion of one does not shift the next.
    for (int p = 1; p <= last && p < int(Checks.size()); ++p) {
        if (!Checks[p] || TheRegistry->IsDeleted(p))
            continue;
        if (answer != mrAll) {
            UpdateRegistryObject(p, true, false, false);
            answer = AskQuestion(question + TheRegistry->MemberStr(p));
            if (answer == mrCancel)
                break;
        }
        if ((answer == mrYes || answer == mrAll) && act(p))
            ++count;
    }
    // All check marks are removed, also after Cancel, so a second run starts with an empty
    // selection.
    std::fill(Checks.begin(), Checks.end(), 0);
    return count;
}

// ---- Random pick ----

void TRegistryFormLogic::RandomButtonClick()
{
    // With fewer than two members there is no other one to pick.
    if (!Ready() || SubsetSize() < 2)
        return;
    try {
        const int size = SubsetSize();
        const int current = CurrentIndex();
        // Draws again if the index is out of range, is the current one or belongs to a deleted
        // member. The limit of 80 draws ends the search in a subset with hardly any other member
        // left; then nothing changes.
        for (int draw = 0; draw < 80; ++draw) {
            // RandomIndex, if set, replaces the generator and must return an index from 1 to size.
            const int index = RandomIndex ? RandomIndex(size) : RandomInt(size) + 1;
            if (index < 1 || index > size || index == current || TheRegistry->IsDeleted(TheRegistry->GetPosition(index)))
                continue;
            UpdateListBoxIndex(index, index, true);
            View.FocusMemberList();
            return;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error changing registry member"), &e);
    }
}

// ---- Users ----

void TRegistryFormLogic::ListClick()
{
    const int p = CurrentPosition();
    if (!Ready() || p <= 0)
        return;
    const int users = TheRegistry->GetUserCount(p);
    // A long list is not put into the window: above 200 users it is the browser or nothing.
    if (users > 200) {
        if (AskYesNo(QStringLiteral("There are ") + FormatThousands(users) + QStringLiteral(" elements.")
                     + QStringLiteral("\r\n") + QStringLiteral("Do you want to open the browser?"))
            == mrYes)
            BrowseUsers(p);
        return;
    }
    // Without a selected row CurrentPosition has given the first member, so index 1 matches it.
    const int index = CurrentIndex() > 0 ? CurrentIndex() : 1;
    if (CollectedIndex != index)
        CollectMemberUsers(index);
    int named = p;
    const QString name = TheRegistry->GetShortName(named);
    AddComboHistory(name);
    View.SetComboText(name, false);
    if (RegistryType == rtLexicon)
        ShowUserText(-1);
}

// Writes the users of a member to a subset file and opens it in the browser; returns true only if
// that happened. The file is named after the registry, so browsing another member of the same
// registry replaces it.
bool TRegistryFormLogic::BrowseUsers(int posit)
{
    try {
        TQueue users(QString(), InMemory);
        TheRegistry->GetSiftedUserList(posit, users);
        const QString folder = Db->DatabasePath() + QStringLiteral("/subsets");
        QDir().mkpath(folder);
        const QString file = folder + u'/' + TheRegistry->RegistryName + QStringLiteral(".sub");
        users.SaveToFile(file);
        if (users.Size > 0) {
            Services().MainWindow().OpenSubsetBrowser(file);
            Services().MainWindow().SetSubsetBrowserCaption(UsersBrowserCaption(users.Size, Caption));
            return true;
        }
        // The file was written before the size was tested, so an empty result has to be removed
        // again.
        QFile::remove(file);
        InfoMsg(QStringLiteral("No elements found"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error browsing member users"), &e);
    }
    return false;
}
