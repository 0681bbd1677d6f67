/*
 * Replaces one string by another in the shown element, in a registry or its subset, or in the
 * elements a browser lists. ShowReplaceDialog stores the target in SearchOptions, the dialog's
 * buttons add the typed strings, and RunReplace picks the worker from the mode and the button. The
 * workers take their strings from SearchOptions rather than from parameters, so the terms must be
 * collected before one of them runs. The actual text change is made by the registry's
 * ReplaceMemberStrings; the code here finds the members, keeps one from being treated again where
 * that matters, and refreshes the windows that show the texts.
 */
#include "contents/search/ReplaceDlg.h"

#include "components/ComponentData.h"
#include "database/seams/ContentsServices.h"
#include "contents/browser/Browser.h"
#include "contents/search/FindDlg.h"
#include "contents/search/TextSearch.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/WindowPlacement.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/elements/ElementSets.h"
#include "database/learning/SubsetFiles.h"
#include "platform/WordCase.h"
#include "platform/widgets/NamedWidget.h"
#include "registries/Registry.h"
#include "registries/RegistryTypes.h"
#include "registries/text/TextRegistry.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <memory>

namespace {

// The pointer turns null by itself when the dialog is destroyed, so ReplaceDialog never returns a
// dangling address and ShowReplaceDialog knows when to build a new one.
QPointer<TMyReplaceDlg> TheReplaceDlg;

// The separators of whole words: 1 to 47, 58 to 64 and 123 to 160.
bool IsSeparator(QChar c)
{
    // Digits and letters fall between the ranges, and so do the characters 91 to 96, such as the
    // bracket and the underscore: "my_cat" is one word, while "my-cat" is two. The blank (32) is a
    // separator, which FindTextInString relies on.
    const char16_t u = c.unicode();
    return (u >= 1 && u <= 47) || (u >= 58 && u <= 64) || (u >= 123 && u <= 160);
}

bool IsReplacedComponent(TComponentType type)
{
    return type == ctText || type == ctSpell || type == ctSound || type == ctRTF || type == ctHTM;
}

// The texts of an element that replacing treats: the text members of its
// text, spelling, sound, RTF and HTML components.
QList<int> ComponentTextMembers(TComponentData &data)
{
    // Components are numbered from 1, and one without a text member is skipped. Two components
    // that share a text give the same member twice; the list is not made unique here.
    QList<int> members;
    for (int n = 1; n <= data.DComponentNo(); ++n)
        if (IsReplacedComponent(data.GetType(n)))
            if (const int p = data.GetTextItem(n); p > 0)
                members << p;
    return members;
}

// Needed after replacing because the element window may still show the old wording.
void ReloadShownElement()
{
    TElementWindowServices &window = Services().ElementWindow();
    window.SetElementReload(true);
    window.RefreshElement();
}

} // namespace

// Needs an open database. Every listed element passes its title and component texts to treat,
// which does the replacing and the bookkeeping; the two subset files are written once at the end
// from what treat gathered.
void BrowserSearchAndReplace(TBrowserWindow &browser)
{
    TDatabase *db = Database();
    TRegistry *texts = db->TextRegistry;
    const QString search = SearchOptions.SearchStr, replace = SearchOptions.ReplaceStr;
    const int size = browser.Items ? browser.Items->Size() : 0;
    TProgressBox box(Services().ElementWindow().DialogOwner());
    box.ShowWithReportExt(QStringLiteral("Replacing texts in the browser"),
                          QStringLiteral("Replacing strings in the browser"), size, false, false);
    // Holds each member that was tried, replaced or not, so a text shared by many elements is
    // handled once. The report line and changedElements name the element through which the member
    // was reached first: if elements 5 and 9 share a text, 5 is recorded for it.
    QSet<int> checked;
    std::vector<int32_t> done, changedElements;
    int replaceCount = 0;
    const auto treat = [&](int element, int member) {
        if (member <= 0 || checked.contains(member))
            return;
        checked.insert(member);
        // GetName receives a copy, so member is certain to keep its value for the calls that
        // follow.
        int p = member;
        const QString name = texts->GetName(p);
        if (texts->ReplaceMemberStrings(member, name, search, replace, 0) == 0)
            return;
        done.push_back(member);
        ++replaceCount;
        QString shown = ShortenString(name, 80);
        TrimLineBreaks(shown, QStringLiteral(".."));
        box.ReportExt(QString::number(replaceCount) + QStringLiteral(". Replacing ") + QuotedText(shown) +
                          QStringLiteral(" (") + db->ElementDescription(element) + u')',
                      false, true);
        // An element whose title and component texts both change is still listed once, in the
        // order of the first change.
        if (std::find(changedElements.begin(), changedElements.end(), element) == changedElements.end())
            changedElements.push_back(element);
    };
    for (int i = 1; i <= size; ++i) {
        const int element = browser.Items->GetItem(i);
        // A browser list can hold numbers that no longer stand for a live element; these are
        // passed over before any of their data is read.
        if (element < 1 || !db->CorrectElement(element) || db->IsDeleted(element))
            continue;
        treat(element, db->GetTitleItem(element));
        // The texts come from the merged data, not from own alone. The three objects are made anew
        // for each element, so nothing is carried over from the one before.
        TComponentData own(db), templ(db), merged(db);
        db->MergeComponentData(element, own, templ, merged);
        for (int member : ComponentTextMembers(merged))
            treat(element, member);
        if (i % 100 == 0) {
            box.ShowDone(i);
            // Stopping only ends the walk. Texts already replaced stay replaced, and the files and
            // totals below are still written for them.
            if (box.Break())
                break;
        }
    }
    // Leaving here keeps the subset files of an earlier run as they are.
    if (replaceCount == 0) {
        box.Report(QStringLiteral("\r\nNo elements found"), false);
        return;
    }
    const QString file = db->GetSubsetPath() + QStringLiteral("/BrowserSearchAndReplace.sub");
    WriteSubsetFile(file, changedElements);
    texts->SetSubset(0);
    // The indexes are looked up with the whole registry as current subset and after the last
    // replacement, because a changed text can move in the name order.
    std::sort(done.begin(), done.end(), [&](int a, int b) { return texts->GetIndex(a) < texts->GetIndex(b); });
    // The members held for subset 1 are released before its file is written anew, the same order
    // that SearchRegistryTexts follows.
    texts->FreeMembers(1);
    WriteSubsetFile(texts->GetSubsetFileName(1), done);
    box.Report(QStringLiteral("\r\nElements replaced: ") + QString::number(replaceCount), false);
    box.Report(QStringLiteral("Modified elements have been stored in ") + file, false);
    box.Report(QStringLiteral("Modified texts have been stored in the first subset of the text registry"), false);
}

int FindTextInString(const QString &searchText, const QString &text, TFindOptions options)
{
    try {
        if (searchText.isEmpty())
            return 0;
        // The blank gives a match at the very start of the text a separator before it, so a
        // whole-word test needs no special case there. It also shifts the result: "cat" in "a cat"
        // is found at index 3 of " a cat" and gives 4. A result of 1 is possible only for a search
        // text that itself begins with a blank.
        QString buffer = u' ' + text;
        QString pattern = searchText;
        if (!(options & frMatchCase)) {
            buffer = CaseKeys(buffer);
            pattern = CaseKeys(pattern);
        }
        const qsizetype n = pattern.size();
        // Takes a match at index at as a whole word when a separator stands before it, its own
        // first character is none, and a separator or the end follows. For "cat" in "cats cat",
        // index 1 fails because of the "s"; index 6 ends exactly at the buffer's size of 9 and
        // qualifies, giving 7.
        const auto qualifies = [&](qsizetype at) {
            if (!(options & frWholeWord))
                return true;
            const bool starts = at > 0 && IsSeparator(buffer.at(at - 1)) && !IsSeparator(buffer.at(at));
            const bool ends = at + n == buffer.size() || IsSeparator(buffer.at(at + n));
            return starts && ends;
        };
        if (options & frDown) {
            // The next try starts one character further on, not after the whole match, so
            // overlapping occurrences are tested too.
            for (qsizetype at = buffer.indexOf(pattern); at >= 0; at = buffer.indexOf(pattern, at + 1))
                if (qualifies(at))
                    return int(at + 1);
        } else {
            // At index 0 the search must end by hand: lastIndexOf takes a start of -1 as the last
            // character, so the loop would begin again from the end.
            for (qsizetype at = buffer.lastIndexOf(pattern); at >= 0;
                 at = at > 0 ? buffer.lastIndexOf(pattern, at - 1) : -1)
                if (qualifies(at))
                    return int(at + 1);
        }
        return 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for a string"), &e);
        return 0;
    }
}

// Works on the components only; the title is treated in BrowserSearchAndReplace. Without an
// element, or when its data cannot be loaded, it returns without a message.
void ReplaceInCurrentElement()
{
    TDatabase *db = Database();
    const int element = Services().ElementWindow().TheElement();
    if (!db || element < 1)
        return;
    TComponentData data(db);
    if (!data.Load(element))
        return;
    bool changed = false;
    for (int member : ComponentTextMembers(data)) {
        int p = member;
        const QString text = db->TextRegistry->GetName(p);
        if (db->TextRegistry->ReplaceMemberStrings(member, text, SearchOptions.SearchStr, SearchOptions.ReplaceStr,
                                                   0) != 0)
            changed = true;
    }
    if (changed)
        ReloadShownElement();
}

// Works in two passes: SearchRegistryTexts gathers the members that hold the string in the subset
// after the searched one, then the loop walks that result subset and replaces. False means that it
// was refused, could not start or failed; a run that found nothing or was stopped by the user
// still gives true.
bool RunSearchReplace()
{
    TSearchOptions &o = SearchOptions;
    if (o.SearchStr.isEmpty())
        return false;
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return false;
    try {
        TRegistry *registry = db->RegistryFromRType(o.RegType);
        if (!registry)
            return false;
        // 0 stands for the whole registry, and a SubsetNo of 255 is treated as that too. This
        // replaces the RegSubset that ShowReplaceDialog had set to 0.
        o.RegSubset = registry->SubsetNo == 255 ? 0 : registry->SubsetNo;
        const QString typeName = RegistryTypeName(o.RegType);
        const QString question =
            (o.RegSubset == 0 ? QStringLiteral("Replace texts in the entire ") + typeName + QStringLiteral(" registry?")
                              : QStringLiteral("Replace texts in the entire subset of the ") + typeName +
                                    QStringLiteral(" registry?")) +
            QStringLiteral("\r\nFind: ") + QuotedText(ShortenString(o.SearchStr, 80)) + QStringLiteral("\r\nReplace with: ") +
            QuotedText(ShortenString(o.ReplaceStr, 80));
        if (AskYesNoCancel(question) != mrYes)
            return false;
        TWaitCursor wait;
        // With this mode FinishRegistrySearch sorts the result subset and loads it into memory,
        // where the loop below reads it. The mode stays set after the run.
        o.Mode = SearchAllRegistryTexts;
        SearchRegistryTexts(o.SearchStr, GetSearchSubsetFileName(o.RegSubset));
        // Must be the same sum as in SearchRegistryTexts, which leaves its hits there: a search in
        // subset 0 fills subset 1.
        const TSubsetNo result = TSubsetNo(o.RegSubset + 1);
        int count = 0;
        {
            registry->SetSubset(result);
            // Puts the searched subset back on every way out of the block, including a stop by the
            // user and an exception.
            const auto restore = qScopeGuard([&] { registry->SetSubset(o.RegSubset); });
            const int size = registry->RegistrySize[result];
            TProgressBox box(Services().ElementWindow().DialogOwner());
            box.Show(QStringLiteral("Replacing ") + QuotedText(o.SearchStr) + QStringLiteral(" with ") +
                         QuotedText(o.ReplaceStr),
                     size);
            // Keeps a member from being replaced twice. Replacing "a" by "aa" leaves a text that
            // still matches, and since a change repeats the same index, the loop would otherwise
            // never get past it.
            QSet<int> handled;
            // The size is read again on each pass because replacing can alter the subset during
            // the walk; the progress box keeps the size from the start.
            for (int index = 1; index <= registry->RegistrySize[result]; ++index) {
                int member = registry->GetPosition(index);
                const QString text = registry->GetName(member);
                bool changed = false;
                // With options 0 the test ignores case and is only a cheap filter. Whether a text
                // counts as changed is decided by what ReplaceMemberStrings returns.
                if (FindTextInString(o.SearchStr, text, 0) != 0 && !handled.contains(member)) {
                    handled.insert(member);
                    changed = registry->ReplaceMemberStrings(member, text, o.SearchStr, o.ReplaceStr, 0) != 0;
                    count += changed ? 1 : 0;
                }
                // Progress is shown, and a stop noticed, after each replacement and otherwise at
                // every 40th index.
                if (changed || index % 40 == 0) {
                    box.ShowDone(index);
                    box.MsgExtra(QStringLiteral("Replaced:"), QString::number(count));
                    if (box.Break())
                        break;
                }
                // Example: the text at index 3 changes and moves to index 8, so the former fourth
                // text now stands at 3. Stepping back makes the loop read index 3 again instead of
                // skipping it.
                if (changed)
                    --index; // the renamed member moved in the name order
            }
        }
        if (count > 0)
            InfoMsg(QString::number(count) + QStringLiteral(" substitution") +
                    (count > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" done"));
        else
            InfoMsg(QStringLiteral("Text not found\r\n") + QuotedText(o.SearchStr));
        ReloadShownElement();
        TElementWindowServices &window = Services().ElementWindow();
        // The shown element's title can be one of the replaced texts, so the caption is set from
        // the database again.
        if (const int shown = window.TheElement(); shown > 0)
            window.SetCaptionText(db->GetTitle(shown));
        ContentsServices().NewTree();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error running search&replace\r\nSearching for ") + QuotedText(o.SearchStr), &e);
        return false;
    }
}

TMyReplaceDlg::TMyReplaceDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MyReplaceDlg"));
    setWindowTitle(QStringLiteral("Replacing texts"));
    // The dialog is not modal and stays above the other windows, so the user can go on working in
    // them while it is open.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    FindEdit = named(new QLineEdit(this), "FindEdit");
    ReplaceEdit = named(new QLineEdit(this), "ReplaceEdit");
    auto *findLabel = new QLabel(QStringLiteral("Fin&d what:"), this);
    findLabel->setBuddy(FindEdit);
    auto *replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    replaceLabel->setBuddy(ReplaceEdit);
    FindBtn = NamedButton(this, "FindBtn", QStringLiteral("&Find"));
    ReplaceBtn = NamedButton(this, "ReplaceBtn", QStringLiteral("&Replace"));
    ReplaceAllBtn = NamedButton(this, "ReplaceAllBtn", QStringLiteral("Replace &all"));
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Cancel"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(FindEdit, 0, 1);
    grid->addWidget(FindBtn, 0, 2);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(ReplaceEdit, 1, 1);
    grid->addWidget(ReplaceBtn, 1, 2);
    grid->addWidget(ReplaceAllBtn, 2, 2);
    grid->addWidget(Cancel, 3, 2);
    FindEdit->setMinimumWidth(260);
    // As an action of the dialog, Escape also appears in its context menu, which the
    // ActionsContextMenu policy below builds from the actions.
    auto *escape = named(new QAction(QStringLiteral("&Escape"), this), "MIEscape");
    escape->setToolTip(QStringLiteral("Close the dialog"));
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(escape, &QAction::triggered, this, &QDialog::reject);
    addAction(escape);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(FindBtn, &QPushButton::clicked, this, &TMyReplaceDlg::FindBtnClick);
    connect(ReplaceBtn, &QPushButton::clicked, this, [this] { RunReplace(false); });
    connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] { RunReplace(true); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    RestoreWindowPlacement(this, QStringLiteral("Replace"));
}

// The fields are filled on each showing, not in the constructor, because the dialog object is kept
// and reused while other searches may change SearchOptions. Text typed earlier but never applied
// is lost.
void TMyReplaceDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FindEdit->setText(SearchOptions.SearchStr);
    ReplaceEdit->setText(SearchOptions.ReplaceStr);
    FindEdit->selectAll();
    FindEdit->setFocus();
}

// Cancel and Escape both get here through reject, so the placement is saved under the key that the
// constructor restores from.
void TMyReplaceDlg::done(int result)
{
    SaveWindowPlacement(this, QStringLiteral("Replace"));
    QDialog::done(result);
}

// Replacing is always case-sensitive: the pattern is built from the text as typed, and
// CaseSensitive is set to match, since SearchRegistryTexts builds its pattern again from that
// switch. MatchWords and the term lists are left as they were.
void TMyReplaceDlg::CollectReplaceTerms()
{
    try {
        TSearchOptions &o = SearchOptions;
        o.SearchStr = FindEdit->text();
        o.ReplaceStr = ReplaceEdit->text();
        o.SearchStrInternal = SearchPattern(o.SearchStr, true);
        HighlightText = o.SearchStr;
        SecondHighlightText = o.ReplaceStr;
        o.CaseSensitive = true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting search&replace terms"), &e);
    }
}

void TMyReplaceDlg::FindBtnClick()
{
    CollectReplaceTerms();
    if (!FindNextElementWithText()) {
        // The dialog is closed before the message because it stays on top and could cover it.
        // After a successful find it remains open for the next one.
        CloseReplaceDialog();
        InfoMsg(QStringLiteral("Text not found:\r\n") + QuotedText(SearchOptions.SearchStr));
    }
}

// The questions come before the dialog is closed, so a refusal leaves it open with its entries. In
// browser mode both buttons do the same; otherwise Replace all treats the registry and Replace the
// shown element.
void TMyReplaceDlg::RunReplace(bool all)
{
    CollectReplaceTerms();
    const TSearchOptions &o = SearchOptions;
    if (o.RegType != rtText && AskYesNoCancel(QStringLiteral("Are you sure you want to modify the ") +
                                              RegistryTypeName(o.RegType) + QStringLiteral(" registry?")) != mrYes)
        return;
    if (o.Mode == SearchReplaceBrowser &&
        AskYesNoCancel(QStringLiteral("Do you want to replace all texts in the browser?")) != mrYes)
        return;
    CloseReplaceDialog();
    if (o.Mode == SearchReplaceBrowser) {
        TBrowser *browser = SearchedBrowser();
        if (!browser) {
            ErrorMsg(QStringLiteral("Cannot replace while the browser is closed"));
            return;
        }
        BrowserSearchAndReplace(*browser);
        // The replaced texts can appear in the contents tree, the element window and the browser,
        // so all three are brought up to date.
        ContentsServices().NewTree();
        ReloadShownElement();
        browser->RefreshBrowserSelect(rsCurrent);
    } else if (all)
        RunSearchReplace();
    else
        ReplaceInCurrentElement();
}

TMyReplaceDlg *ReplaceDialog()
{
    return TheReplaceDlg.data();
}

// RegType and Mode have to be set here because RunReplace reads them when a button is pressed,
// perhaps much later. For a dialog that is already visible, show has no effect and the fields keep
// what was typed; raise and activateWindow then bring it forward.
void ShowReplaceDialog(int regType, TSearchMode mode)
{
    SearchOptions.RegType = regType;
    SearchOptions.Mode = mode;
    SearchOptions.RegSubset = 0;
    if (mode != SearchHTML)
        Services().ElementWindow().EnterDisplayState();
    if (!TheReplaceDlg)
        TheReplaceDlg = new TMyReplaceDlg;
    TheReplaceDlg->show();
    TheReplaceDlg->raise();
    TheReplaceDlg->activateWindow();
}

bool CloseReplaceDialog()
{
    return HideSearchDialog(TheReplaceDlg, QStringLiteral("Error closing the replace dialog box"));
}
