/*
 * Turns what the user types in a modeless dialog into the shared SearchOptions and then starts the
 * search. ShowFindDialog sets the mode first and shows the one dialog, whose FormShow fills the
 * fields from SearchOptions. On Find, CollectSearchTerms sorts the texts into the must, may and
 * must-not lists, the set is saved as the last search, and FindNextFromDialog closes the search
 * dialogs and runs it. Saved definitions travel the other way: they are loaded into SearchOptions
 * and ShowSearchTerms copies them into the fields. The mode decides whether the AND-OR-NOT details
 * are offered, and SettingsInForce.ShowDetails remembers whether the user has them open.
 */
#include "contents/search/FindDlg.h"

#include "database/seams/ContentsServices.h"
#include "contents/search/TextSearch.h"
#include "platform/widgets/ModalParent.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowPlacement.h"
#include "core/dialogs/InputDialogs.h"
#include "core/text/ListText.h"
#include "database/CollectionSettings.h"
#include "mainwindow/Layouts.h"
#include "platform/WordCase.h"
#include "platform/web/WebBrowser.h"
#include "platform/widgets/KeyDispatcher.h"
#include "platform/widgets/NamedWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Stands in the definitions box while no definition is chosen; SaveClick treats it as no name at
// all.
const QString RecentSearches = QStringLiteral("Recent searches");
// The definition name that each Find overwrites and that LastUsedClick loads again.
const QString LastSearch = QStringLiteral("Last search");

// Created at the first ShowFindDialog and reused after that; closing only hides it, so non-null
// does not mean visible.
QPointer<TMyFindDlg> TheFindDlg;

// The non-empty lines of a memo.
QStringList MemoLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        QString l = line;
        // The carriage return goes before the empty test, so a blank line in text with CR LF
        // endings is dropped too. Blanks are not trimmed: a line of spaces counts as a term.
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (!l.isEmpty())
            lines << l;
    }
    return lines;
}

void SetSearchOptionsMode(TSearchMode mode)
{
    try {
        SetSearchMode(mode);
        SearchOptions.CaseSensitive = false;
        SearchOptions.MatchWords = false;
        // Only these three modes offer the details. The flag also governs the Details button and
        // whether the window placement is saved and restored.
        SearchOptions.DetailsEnabled = mode == FindAllElements || mode == SearchBrowser || mode == SearchContentBranch;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set search options"), &e);
    }
}

} // namespace

void CollectSearchTerms(const TFindTerms &terms)
{
    try {
        TSearchOptions &o = SearchOptions;
        o.SearchStr = terms.Text;
        // Taken from the text as typed, before any folding to case keys; it decides further down
        // whether the find text must lead the may list.
        const bool hasPattern = !SearchPattern(terms.Text, true).isEmpty();
        // The previous search text becomes the second highlight. Repeating the same search skips
        // this, so the second highlight is not replaced by a copy of the first.
        if (!HighlightText.isEmpty() && HighlightText != terms.Text)
            SecondHighlightText = HighlightText;
        HighlightText = terms.Text;
        o.CaseSensitive = terms.MatchCase;
        o.MatchWords = terms.MatchWords;
        o.MustFind.clear();
        o.MayFind.clear();
        o.MustNotFind.clear();
        // Any must line makes this an AND search that takes the find text along: "cat" with the
        // must lines "dog" and "fish" requires all three. Without must lines, "cat" with the may
        // line "dog" fills the may list with both.
        if (!terms.MustFindText.isEmpty()) {
            if (!terms.Text.isEmpty())
                o.MustFind.Add(terms.Text);
            AddMissingStrings(MemoLines(terms.MustFindText), o.MustFind);
            if (!terms.MayFindText.isEmpty())
                InfoMsg(QStringLiteral("\"May find\" entries are meaningless if \"Must find\" is non-empty"));
        } else {
            if (!terms.Text.isEmpty())
                o.MayFind.Add(terms.Text);
            AddMissingStrings(MemoLines(terms.MayFindText), o.MayFind);
        }
        const QStringList notLines = MemoLines(terms.MustNotFindText);
        // A term listed as excluded is taken out of the may list, so exclusion wins there. The
        // must list is not treated this way.
        RemoveListedStrings(o.MayFind, notLines);
        AddMissingStrings(notLines, o.MustNotFind);
        // A find text that yields a pattern has to be first in the may list, even in an AND search
        // or after the exclusion above. Removing it first prevents a second copy.
        if (hasPattern) {
            o.MayFind.removeAll(terms.Text);
            o.MayFind.prepend(terms.Text);
        }
        // With no find text the first may term takes its place. This precedes the folding below so
        // that SearchStr keeps the case as typed; a search with must terms alone leaves it empty.
        if (o.SearchStr.isEmpty() && !o.MayFind.isEmpty())
            o.SearchStr = o.MayFind.first();
        // Folding waits until here because the steps above compare the lists with the find text as
        // typed. SearchStr is not folded; SearchPattern receives the case flag instead.
        if (!o.CaseSensitive)
            for (TTermList *list : {&o.MustFind, &o.MayFind, &o.MustNotFind})
                for (QString &term : *list)
                    term = CaseKeys(term);
        o.SearchStrInternal = SearchPattern(o.SearchStr, o.CaseSensitive);
        // The second term is highlighted beside the find text, which normally holds index 0. If
        // neither list has two terms, the value from the previous search stays.
        if (o.MustFind.size() >= 2)
            SecondHighlightText = o.MustFind.at(1);
        else if (o.MayFind.size() >= 2)
            SecondHighlightText = o.MayFind.at(1);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting search terms"), &e);
    }
}

QString WebSearchQuery()
{
    // Must terms are joined by blanks, may terms by OR, and excluded ones get a minus: must "cat"
    // and "dog" without "fish" gives "cat dog -fish", may "cat" and "dog" gives "cat OR dog". The
    // final trim removes the blank that a leading must or excluded term brings.
    QString query;
    for (const QString &term : SearchOptions.MustFind)
        query += u' ' + term;
    for (const QString &term : SearchOptions.MayFind)
        query += (query.isEmpty() ? QString() : QStringLiteral(" OR ")) + term;
    for (const QString &term : SearchOptions.MustNotFind)
        query += QStringLiteral(" -") + term;
    return query.trimmed();
}

QUrl FindDialogWebAddress(const QString &query)
{
    QUrl url(QStringLiteral("https://www.google.com/search"));
    QUrlQuery q;
    // QUrlQuery expects values that are already percent-encoded and leaves a plus sign as it is,
    // which web servers read as a blank. "C++" therefore goes in as "C%2B%2B".
    q.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(query)));
    url.setQuery(q);
    return url;
}

TMyFindDlg::TMyFindDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MyFindDlg"));
    setWindowTitle(QStringLiteral("Find elements"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);

    FindText = named(new QLineEdit(this), "FindText");
    auto *findLabel = new QLabel(QStringLiteral("Find te&xt:"), this);
    // The buddy link makes the label's Alt+X move the focus to the field, which is why the menu
    // entry for that key below needs no shortcut of its own.
    findLabel->setBuddy(FindText);
    MatchingCase = named(new QCheckBox(QStringLiteral("Match &case"), this), "MatchingCase");
    MatchingCase->setToolTip(QStringLiteral("Check the exact lowercase and uppercase match"));
    MatchingWords = named(new QCheckBox(QStringLiteral("Match &whole word only"), this), "MatchingWords");
    MatchingWords->setToolTip(QStringLiteral("Exclude matches that are not complete words"));
    FindNextBtn = NamedButton(this, "FindNextBtn", QStringLiteral("&Find"));
    FindNextBtn->setDefault(true);
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Cancel"));
    Details = NamedButton(this, "Details", QStringLiteral("&Details >>"),
                          QStringLiteral("Show or hide AND-OR-NOT search options"));
    auto *bevel = named(new QFrame(this), "Bevel1");
    bevel->setFrameShape(QFrame::HLine);

    DetailsPanel = new QWidget(this);
    auto memo = [this](const char *name, const QString &label, const QString &hint, QGridLayout *grid, int row) {
        auto *m = named(new QPlainTextEdit(DetailsPanel), name);
        m->setToolTip(hint);
        // Tab moves on to the next control instead of being typed into a term.
        m->setTabChangesFocus(true);
        m->setFixedHeight(60);
        auto *l = new QLabel(label, DetailsPanel);
        l->setBuddy(m);
        // Each memo takes two grid rows, the label and the field below it; hence the start rows 0,
        // 2 and 4, and row 6 for the definitions.
        grid->addWidget(l, row, 0, 1, 3);
        grid->addWidget(m, row + 1, 0, 1, 3);
        return m;
    };
    auto *grid = new QGridLayout(DetailsPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    MustFindList = memo("MustFindList", QStringLiteral("Phrases that must be included: &AND-Search (Must Find)"),
                        QStringLiteral("Words and phrases that must be included in found elements"), grid, 0);
    MayFindList = memo("MayFindList", QStringLiteral("Phrases that may be included: &OR-Search (May Find):"),
                       QStringLiteral("Words and phrases that should be included in the search"), grid, 2);
    MustNotFindList =
        memo("MustNotFindList", QStringLiteral("Phrases that must be excluded: &NOT-Search (Must Not Find):"),
             QStringLiteral("Words and phrases that should eliminate elements from search results"), grid, 4);
    SearchDefinitions = named(new QComboBox(DetailsPanel), "SearchDefinitions");
    // Must be editable: it shows texts that are not among its items, such as the placeholder or a
    // name about to be saved.
    SearchDefinitions->setEditable(true);
    SearchDefinitions->setMaxVisibleItems(15);
    SearchDefinitions->setToolTip(QStringLiteral("Choose one of previously saved search definitions (Ctrl+S)"));
    Save = NamedButton(DetailsPanel, "Save", QStringLiteral("Save"),
                       QStringLiteral("Save the current search definition for later use"));
    Delete = named(new QToolButton(DetailsPanel), "Delete");
    Delete->setText(QStringLiteral("Del"));
    Delete->setToolTip(QStringLiteral("Delete the currently selected search definition"));
    LastUsed = named(new QToolButton(DetailsPanel), "LastUsed");
    LastUsed->setText(QStringLiteral("Last"));
    LastUsed->setToolTip(QStringLiteral("Restore the last used search definition (Ctrl+R)"));
    Google = NamedButton(DetailsPanel, "Google", QStringLiteral("Web"), QStringLiteral("Search for the terms on Google"));
    auto *defs = new QHBoxLayout;
    defs->addWidget(SearchDefinitions, 1);
    defs->addWidget(LastUsed);
    defs->addWidget(Delete);
    defs->addWidget(Save);
    defs->addWidget(Google);
    grid->addLayout(defs, 6, 0, 1, 3);

    auto *top = new QGridLayout;
    top->addWidget(findLabel, 0, 0);
    top->addWidget(FindText, 0, 1);
    top->addWidget(FindNextBtn, 0, 2);
    top->addWidget(MatchingCase, 1, 1);
    top->addWidget(Cancel, 1, 2);
    top->addWidget(MatchingWords, 2, 1);
    top->addWidget(Details, 2, 2);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(bevel);
    outer->addWidget(DetailsPanel);
    // Ties the window to its size hint, so it grows and shrinks as the details panel is shown or
    // hidden, and the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    FindText->setMinimumWidth(280);

    // The pop-up menu. Each entry shows its key; a key that is also the
    // mnemonic of a control here (a label's or the case box's underlined
    // letter) reaches that control, which does what the entry does, Esc
    // closes the dialog as every dialog's Esc does, and the other keys are
    // served for their entries, hidden ones included.
    const struct {
        const char *name;
        QString caption;
        QKeySequence key;
        bool visible;
        bool servedHere; // the key reaches a control or the dialog itself
        std::function<void()> run;
    } entries[] = {
        {"MIRestoreLast", QStringLiteral("&Restore last"), QKeySequence(Qt::CTRL | Qt::Key_R), true, false,
         [this] { LastUsedClick(); }},
        {"MIChooseDefinition", QStringLiteral("&Choose definition"), QKeySequence(Qt::CTRL | Qt::Key_S), true, false,
         [this] {
             // The definitions box sits on the details panel, so the panel has to be open before
             // the list can drop down. ShowDetails may move the focus to the AND field, hence the
             // setFocus after it.
             if (!DetailsPanel->isVisible())
                 ShowDetails();
             SearchDefinitions->setFocus();
             SearchDefinitions->showPopup();
         }},
        {"Edittext1", QStringLiteral("Edit find te&xt"), QKeySequence(Qt::ALT | Qt::Key_X), true, true,
         [this] { FindText->setFocus(); }},
        {"EditANDtext1", QStringLiteral("Edit AND text"), QKeySequence(Qt::ALT | Qt::Key_A), true, true,
         [this] { MustFindList->setFocus(); }},
        {"EditORtext1", QStringLiteral("Edit OR text"), QKeySequence(Qt::ALT | Qt::Key_O), true, true,
         [this] { MayFindList->setFocus(); }},
        {"EditNOTtext1", QStringLiteral("Edit NOT text"), QKeySequence(Qt::ALT | Qt::Key_N), true, true,
         [this] { MustNotFindList->setFocus(); }},
        {"Close1", QStringLiteral("Close"), QKeySequence(Qt::Key_Escape), true, true, [this] { reject(); }},
        {"InvEitFindtext1", QStringLiteral("Inv: Edit Find text"), QKeySequence(Qt::ALT | Qt::Key_T), false, false,
         [this] { FindText->setFocus(); }},
        {"InvChangeMatchcase1", QStringLiteral("Inv: Change Match case"), QKeySequence(Qt::ALT | Qt::Key_C), false,
         true,
         [this] {
             MatchingCase->toggle();
             MatchingCase->setFocus();
         }},
    };
    for (const auto &entry : entries) {
        auto *a = named(new QAction(this), entry.name);
        a->setText(entry.caption);
        SetMenuKey(a, entry.key);
        a->setVisible(entry.visible);
        connect(a, &QAction::triggered, this, entry.run);
        addAction(a);
        // A second shortcut on a key that is already a mnemonic would be ambiguous, and Qt then
        // activates neither. The shortcut triggers the action, so key and menu entry run the same
        // function.
        if (!entry.servedHere)
            connect(new QShortcut(entry.key, this), &QShortcut::activated, a, &QAction::trigger);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(FindNextBtn, &QPushButton::clicked, this, &TMyFindDlg::FindNextBtnClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Details, &QPushButton::clicked, this, &TMyFindDlg::DetailsClick);
    connect(LastUsed, &QToolButton::clicked, this, &TMyFindDlg::LastUsedClick);
    connect(Save, &QPushButton::clicked, this, &TMyFindDlg::SaveClick);
    connect(Delete, &QToolButton::clicked, this, &TMyFindDlg::DeleteClick);
    connect(Google, &QPushButton::clicked, this, &TMyFindDlg::GoogleClick);
    // textActivated comes only from a choice by the user, so refilling the box or setting its text
    // in code does not load a definition.
    connect(SearchDefinitions, &QComboBox::textActivated, this, &TMyFindDlg::SearchDefinitionsChange);
}

void TMyFindDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Fills the fields on each show event. A dialog that is already open gets none, so
    // ShowFindDialog calls FormShow itself in that case.
    FormShow();
}

void TMyFindDlg::done(int result)
{
    // Reached when the dialog is cancelled or closed by the user; HideSearchDialog hides the
    // window directly and bypasses this. The condition matches the one under which ShowFindDialog
    // restores the placement.
    if (SearchOptions.DetailsEnabled)
        SaveWindowPlacement(this, QStringLiteral("Find"));
    QDialog::done(result);
}

void TMyFindDlg::FormShow()
{
    SetDetails();
    // Empties the three lists but not SearchStr, so the last search text is offered again,
    // selected and ready to be typed over.
    ClearSearchTerms();
    FindText->setText(SearchOptions.SearchStr);
    LoadDefinitionNames();
    FindText->selectAll();
    // Has to come last, because SetDetails may have put the focus on the AND field.
    FindText->setFocus();
}

void TMyFindDlg::SetDetails()
{
    Details->setVisible(SearchOptions.DetailsEnabled);
    if (SettingsInForce.ShowDetails && SearchOptions.DetailsEnabled)
        ShowDetails();
    else {
        // HideDetails switches the setting off. It is put back so that a mode without details does
        // not undo the user's choice for the next mode that has them.
        const bool shown = SettingsInForce.ShowDetails;
        HideDetails();
        SettingsInForce.ShowDetails = shown;
    }
}

void TMyFindDlg::ShowDetails()
{
    SettingsInForce.ShowDetails = true;
    DetailsPanel->setVisible(true);
    Details->setText(QStringLiteral("<< &Details"));
    // Focus moves only in a visible dialog. FormShow and DetailsClick take it back to the find
    // text afterwards.
    if (isVisible())
        MustFindList->setFocus();
}

void TMyFindDlg::HideDetails()
{
    SettingsInForce.ShowDetails = false;
    DetailsPanel->setVisible(false);
    Details->setText(QStringLiteral("&Details >>"));
    // Terms() reads the memos even while they are hidden, so terms left in them would still take
    // part in the search unseen.
    ClearSearchTerms();
}

void TMyFindDlg::DetailsClick()
{
    if (DetailsPanel->isVisible())
        HideDetails();
    else
        ShowDetails();
    FindText->setFocus();
}

void TMyFindDlg::ClearSearchTerms()
{
    // Clears SearchOptions and the memos together, so that neither side keeps terms the other no
    // longer has. The find text is left as it is.
    SearchOptions.MustFind.clear();
    SearchOptions.MayFind.clear();
    SearchOptions.MustNotFind.clear();
    MustFindList->clear();
    MayFindList->clear();
    MustNotFindList->clear();
}

void TMyFindDlg::LoadDefinitionNames()
{
    QStringList names;
    ReadSearchDefinitionNames(names);
    names.sort();
    SearchDefinitions->clear();
    SearchDefinitions->addItems(names);
    // Adding items to an empty combo box selects the first one, which would look like a chosen
    // definition. Callers that want a name shown must set it after this method.
    SearchDefinitions->setEditText(RecentSearches);
}

TFindTerms TMyFindDlg::Terms() const
{
    // The values are matched by position, and the first four are all strings: a swapped pair would
    // compile and send terms to the wrong list.
    return {FindText->text(),          MustFindList->toPlainText(),
            MayFindList->toPlainText(), MustNotFindList->toPlainText(),
            MatchingCase->isChecked(),  MatchingWords->isChecked()};
}

void TMyFindDlg::ShowSearchTerms()
{
    FindText->setText(SearchOptions.SearchStr);
    // One term per line, the form that MemoLines splits again at the next collection.
    MustFindList->setPlainText(SearchOptions.MustFind.join(u'\n'));
    MayFindList->setPlainText(SearchOptions.MayFind.join(u'\n'));
    MustNotFindList->setPlainText(SearchOptions.MustNotFind.join(u'\n'));
    MatchingCase->setChecked(SearchOptions.CaseSensitive);
    MatchingWords->setChecked(SearchOptions.MatchWords);
}

void TMyFindDlg::FindNextBtnClick()
{
    try {
        CollectSearchTerms(Terms());
        // Only a name is passed, so the terms must already be in SearchOptions; collecting has to
        // come first.
        SaveSearchDefinition(LastSearch);
        FindNextFromDialog();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error in Find Next"), &e);
    }
}

void TMyFindDlg::SearchDefinitionsChange(const QString &name)
{
    // Opens the panel so that the AND, OR and NOT terms of the loaded definition can be seen.
    if (!DetailsPanel->isVisible())
        ShowDetails();
    ClearSearchTerms();
    LoadSearchDefinition(name);
    ShowSearchTerms();
    // Needed for LastUsedClick, which comes here with a name that was not picked in the box.
    SearchDefinitions->setEditText(name);
}

void TMyFindDlg::LastUsedClick()
{
    SearchDefinitionsChange(LastSearch);
    // With the focus on Find, the restored search can be run at once from the keyboard.
    FindNextBtn->setFocus();
}

void TMyFindDlg::SaveClick()
{
    QString name = SearchDefinitions->currentText();
    // The suggested name is the definition shown, else the find text, else "Noname". With the
    // placeholder showing and "cat" as find text, "cat" is suggested.
    if (name == RecentSearches)
        name.clear();
    if (name.isEmpty())
        name = FindText->text();
    if (name.isEmpty())
        name = QStringLiteral("Noname");
    // Cancelling returns before SearchOptions, the stored definitions or LastDefinition are
    // touched.
    if (!InputTextDefault(QStringLiteral("New search definition"), QStringLiteral("Save as:"), name))
        return;
    CollectSearchTerms(Terms());
    LoadDefinitionNames();
    SearchDefinitions->setEditText(name);
    SettingsInForce.LastDefinition = name;
    SaveSearchDefinition(name);
    // Read again so that the new name is in the list. This puts the placeholder back into the box,
    // so the name has to be set once more.
    LoadDefinitionNames();
    SearchDefinitions->setEditText(name);
}

void TMyFindDlg::DeleteClick()
{
    // Goes by the text in the box, typed or chosen. The memos are emptied afterwards, while the
    // find text stays.
    DeleteSearchDefinition(SearchDefinitions->currentText());
    ClearSearchTerms();
    LoadDefinitionNames();
}

void TMyFindDlg::GoogleClick()
{
    // WebSearchQuery reads SearchOptions and not the fields, so the terms are collected first. The
    // search definition is not saved on this path.
    CollectSearchTerms(Terms());
    OpenInWebBrowser(FindDialogWebAddress(WebSearchQuery()).toString(QUrl::FullyEncoded));
}

TMyFindDlg *FindDialog()
{
    // Null until the dialog is first shown; after that it may point to a hidden dialog.
    return TheFindDlg.data();
}

void FindNextFromDialog()
{
    try {
        // The search runs from SearchOptions, not from the fields, so the dialogs can be closed
        // before the layout changes and the search begins.
        ContentsServices().CloseFindDialogs();
        // A layout the learner made the default is taken up; with "Last used"
        // as the default the windows stay as the learner has them now (the
        // stored one may be older: the knowledge tree's own layout keeps it
        // from being stored while the tree is open).
        if (GetDefaultLayoutName() != LastUsedLayout)
            ApplyDefaultLayout();
        ContentsServices().FindNext();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error in Find Next"), &e);
    }
}

void ShowFindDialog(TSearchMode mode, int regType, uint8_t regSubset)
{
    if (mode != SearchHTML)
        Services().ElementWindow().EnterDisplayState();
    if (!TheFindDlg)
        TheFindDlg = new TMyFindDlg;
    // Must precede showing the dialog, since FormShow and the placement below depend on
    // DetailsEnabled.
    SetSearchOptionsMode(mode);
    if (SearchOptions.DetailsEnabled)
        RestoreWindowPlacementExt(TheFindDlg, QStringLiteral("Find"), false, true);
    SearchOptions.RegType = regType;
    SearchOptions.RegSubset = regSubset;
    // The dialog is reused and FormShow does not touch these boxes, so ticks from the previous
    // search would remain. The lookup goes by the names given in the constructor and has to change
    // with them.
    TheFindDlg->findChild<QCheckBox *>(QStringLiteral("MatchingCase"))->setChecked(false);
    TheFindDlg->findChild<QCheckBox *>(QStringLiteral("MatchingWords"))->setChecked(false);
    // A modal window's find (the task manager's) needs the dialog usable.
    KeepUsableAboveModal(TheFindDlg);
    // Showing a visible window again brings no show event, so the fields are refilled directly;
    // otherwise show() gets there through showEvent.
    if (TheFindDlg->isVisible())
        TheFindDlg->FormShow();
    else
        TheFindDlg->show();
    TheFindDlg->raise();
    TheFindDlg->activateWindow();
}

bool HideSearchDialog(QDialog *dialog, const QString &failure)
{
    try {
        // True is returned only when a visible dialog was really hidden; null, an already hidden
        // dialog and an exception all give false.
        if (!dialog || !dialog->isVisible())
            return false;
        // Hiding keeps the object and its fields for the next use, and the focus then goes back to
        // the element window.
        dialog->hide();
        Services().ElementWindow().SetDefaultFocus();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(failure, &e);
        return false;
    }
}

bool CloseFindDialog()
{
    // A dialog that has not been created yet arrives as null and simply gives false.
    return HideSearchDialog(TheFindDlg, QStringLiteral("Error closing the search dialog box"));
}
