// Text editing in the element window: the editors of the text kinds, saving
// an edited text to the text registry, the selection shared by all kinds, the
// clipboard, the spelling pad's answer check and the search button.
#include "elementwindow/ElWind.h"

#include "components/ComponentEditor.h"
#include "components/VideoLinks.h"
#include "components/images/Image.h"
#include "components/media/PlayerPage.h"
#include "components/templates/ComponentTexts.h"
#include "components/editors/SpellCheck.h"
#include "components/web/Web.h"
#include "contents/FindDialog.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowMessages.h"
#include "core/rtf/RichEdit.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/reading/ReadingRules.h"
#include "registries/lexicon/TwinRegistries.h"
#include "registries/text/TextRegistry.h"

#include <QApplication>
#include <algorithm>
#include <QClipboard>
#include <QMimeData>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QMenu>

namespace {

// Keeps a component's display state for a command and gives it back.
class TStateKeeper {
public:
    // The old state is recorded before the switch, so a local object brings it back on each way
    // out of a command, early returns included. The window needs component data and a valid number
    // at this point, as neither is checked.
    TStateKeeper(TElWind &window, int compNo, TDisplayState during)
        : FWindow(window), FCompNo(compNo), FState(window.ComponentData->GetState(compNo))
    {
        if (FState != during)
            FWindow.SetState(FCompNo, during);
    }
    ~TStateKeeper()
    {
        // The command may have dropped the data or removed components, so both are tested again
        // before the state is given back.
        if (FWindow.ComponentData && FCompNo <= FWindow.ComponentNo()
            && FWindow.ComponentData->GetState(FCompNo) != FState)
            FWindow.SetState(FCompNo, FState);
    }

private:
    TElWind &FWindow;
    int FCompNo;
    TDisplayState FState;
};

} // namespace

QPlainTextEdit *TElWind::Memo(int CompNo) const
{
    // The editor keeps a text's memo while it lives; it holds the text only
    // while the component is edited.
    TComponentEditor *editor = Editor(CompNo);
    QPlainTextEdit *memo = editor ? editor->TheMemo.data() : nullptr;
    // Callers take null as a sign that a plain text is not being edited: GetTextLength turns to
    // the label and SetPlainText reloads the component. The test covers ctText alone, so other
    // kinds that use a memo get it in whatever state they are.
    if (memo && ComponentData && ComponentData->GetType(CompNo) == ctText && !memo->property("Editing").toBool())
        return nullptr;
    return memo;
}

QTextEdit *TElWind::RichEdit(int CompNo) const
{
    // The cast gives null for a missing object or one of another class, so callers can test the
    // pointer instead of the type.
    return qobject_cast<QTextEdit *>(Object(CompNo));
}

TWeb *TElWind::Web(int CompNo) const
{
    return qobject_cast<TWeb *>(Object(CompNo));
}

bool TElWind::IsText(int CompNo)
{
    if (InvalidComponentNo(CompNo, QStringLiteral("Text verification")))
        return false;
    return IsTextKind(GetType(CompNo));
}

// Measures what the window holds now, and the stored text where no widget answers. HTML goes
// straight to the stored text, so its count need not match positions on the page.
int TElWind::GetTextLength(int CompNo)
{
    if (!ComponentData || CompNo < 1 || CompNo > ComponentNo())
        return 0;
    const TComponentType type = GetType(CompNo);
    if (!IsTextKind(type))
        return 0;
    if (type == ctText) {
        if (QPlainTextEdit *memo = Memo(CompNo))
            return int(memo->toPlainText().size());
        if (auto *label = qobject_cast<QLabel *>(Object(CompNo)))
            return int(label->text().size());
    }
    if (type == ctRTF)
        if (QTextEdit *edit = RichEdit(CompNo))
            return int(edit->toPlainText().size());
    return int(ComponentData->GetText(CompNo).size());
}

// The current component wins if it is being edited, otherwise the lowest edited number. The result
// is 0 when there is none or an error occurred. Spelling pads do not count here.
int TElWind::GetEditedTextCompNo()
{
    try {
        auto edited = [this](int n) {
            const TComponentType type = GetType(n);
            return (type == ctText || type == ctRTF || type == ctHTM) && ComponentData->GetState(n) == stEdit;
        };
        if (TheCurrentComponent >= 1 && TheCurrentComponent <= ComponentNo() && edited(TheCurrentComponent))
            return TheCurrentComponent;
        for (int n = 1; n <= ComponentNo(); ++n)
            if (edited(n))
                return n;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot locate edited text"), e);
    }
    return 0;
}

// Links the component to another registry member and flags the element as changed. A component
// marked as extra to the template gets the additional flag; if the link is refused, nothing is
// flagged.
bool TElWind::SetTextItem(int CompNo, int Posit)
{
    if (!validComponent(CompNo) || !ComponentData->SetTextItem(CompNo, Posit))
        return false;
    TModifyStatus flags = ModifyFlags(modSource);
    if (ComponentData->TemplateExtra(CompNo))
        flags |= ModifyFlags(modImposeOnSource);
    SetModified(flags);
    return true;
}

// Stores the text as a registry member first and links the component to it second, so a failed
// store leaves the old link. Extrinsic components are refused before anything is written.
bool TElWind::SetPlainText(int CompNo, const QString &Text)
{
    if (InvalidComponentNo(CompNo, QStringLiteral("Setting plain text")) || ComponentData->IsExtrinsic(CompNo))
        return false;
    TDatabase *db = OpenCollection();
    TTextRegistry *texts = db ? db->TextRegistryExt() : nullptr;
    if (!texts)
        return false;
    // Opening fills this flag and closing receives it, so the two calls must share it.
    bool shut = false;
    texts->OpenRegistryFiles(shut);
    const int posit = texts->AddMember(Text);
    texts->CloseRegistryFiles(shut);
    if (posit <= 0 || !SetTextItem(CompNo, posit))
        return false;
    // With a live memo no reload is needed: SaveEditor takes the text from that memo, which
    // already shows it. In other cases the reload makes the new text appear.
    if (!Memo(CompNo))
        ReloadComponent(CompNo);
    return true;
}

void TElWind::SaveEditors()
{
    if (!ComponentData)
        return;
    // One handler surrounds the whole loop, so an error in one component also ends the saving of
    // those after it.
    try {
        for (int n = 1; n <= ComponentNo(); ++n)
            SaveEditor(n);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error saving editors"), e);
    }
}

// Writes one component's changed text to the registry and then clears the editor's modified flag,
// so a second call finds nothing to do. Extrinsic texts are not written. The caller must make sure
// of the component data and the number, as neither is checked here.
void TElWind::SaveEditor(int CompNo)
{
    const TComponentType type = GetType(CompNo);
    const bool extrinsic = ComponentData->IsExtrinsic(CompNo);
    TDatabase *db = OpenCollection();
    if (type == ctHTM) {
        TWeb *web = Web(CompNo);
        // A video page keeps its code: its positions and pending extracts
        // are taken instead.
        if (web && web->IsYouTube) {
            RegisterYouTubePositions(CompNo);
            return;
        }
        // Comes before the test for an active editor, so a changed page is saved even when it is
        // merely displayed. The split of an article relies on this.
        if (web && web->Modified && !extrinsic) {
            const int posit = web->SaveHTML();
            web->Modified = false;
            // When the text stays under the same registry number the link is left alone, and the
            // element is not flagged as changed by SetTextItem.
            if (posit > 0 && posit != ComponentData->GetTextItem(CompNo))
                SetTextItem(CompNo, posit);
            AdjustTitle();
        }
        return;
    }
    if (!IsEditorActive(CompNo))
        return;
    if (IsPlainKind(type)) {
        QPlainTextEdit *memo = Memo(CompNo);
        if (memo && memo->document()->isModified() && !extrinsic) {
            SetPlainText(CompNo, memo->toPlainText());
            memo->document()->setModified(false);
            AdjustTitle();
        }
    } else if (type == ctRTF) {
        QTextEdit *edit = RichEdit(CompNo);
        TTextRegistry *texts = db ? db->TextRegistryExt() : nullptr;
        if (edit && texts && edit->document()->isModified() && !extrinsic) {
            const int posit = texts->SaveRTF(edit);
            edit->document()->setModified(false);
            if (posit > 0)
                SetTextItem(CompNo, posit);
            AdjustTitle();
        }
    }
}

// ---- Selection ----

void TElWind::GetTextSelection(int CompNo, int &Start, int &Length)
{
    // Set first, so that a component without a live editor, or an error on the way, reports an
    // empty selection at the start.
    Start = 0;
    Length = 0;
    try {
        const TComponentType type = GetType(CompNo);
        if (IsPlainKind(type)) {
            if (QPlainTextEdit *memo = Memo(CompNo)) {
                const QTextCursor c = memo->textCursor();
                Start = c.selectionStart();
                Length = c.selectionEnd() - c.selectionStart();
            }
        } else if (type == ctRTF) {
            if (QTextEdit *edit = RichEdit(CompNo)) {
                const QTextCursor c = edit->textCursor();
                Start = c.selectionStart();
                Length = c.selectionEnd() - c.selectionStart();
            }
        } else if (type == ctHTM) {
            if (TWeb *web = Web(CompNo))
                web->GetSelection(Start, Length);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error getting text selection"), e);
    }
}

void TElWind::SetTextSelectionExt(int CompNo, int Start, bool AtLeastOne, int Length)
{
    if (InvalidComponentNo(CompNo, QStringLiteral("Setting text selection")))
        return;
    try {
        const TComponentType type = GetType(CompNo);
        if (type != ctText && type != ctRTF && type != ctHTM)
            return;
        // Must come before the editors are fetched, since Memo gives null for a plain text that is
        // not edited. The component stays in the edit state afterwards.
        if (ComponentData->GetState(CompNo) != stEdit)
            SetState(CompNo, stEdit);
        // Turns a bare caret into the character before it: start 7 with length 0 becomes start 6
        // with length 1. At the very start the first character is taken instead.
        if (AtLeastOne && Length == 0) {
            if (Start > 0)
                --Start;
            Length = 1;
        }
        auto select = [&](auto *edit) {
            // Qt counts the closing paragraph mark as a character, so "abc" gives 4 and the last
            // valid position is 3.
            const int size = int(edit->document()->characterCount()) - 1;
            QTextCursor c = edit->textCursor();
            // Both ends are kept inside the text. With a size of 10, start 8 and length 5 select 8
            // to 10, and a start of 20 leaves a bare caret at 10.
            const int start = std::clamp(Start, 0, size);
            c.setPosition(start);
            c.setPosition(std::clamp(start + Length, 0, size), QTextCursor::KeepAnchor);
            edit->setTextCursor(c);
        };
        if (type == ctText) {
            if (QPlainTextEdit *memo = Memo(CompNo))
                select(memo);
        } else if (type == ctRTF) {
            // The document counts a line break as one character, as the
            // positions do: the selection starts at Start and covers the
            // characters asked for as far as the text goes.
            if (QTextEdit *edit = RichEdit(CompNo))
                select(edit);
        } else if (TWeb *web = Web(CompNo)) {
            web->SetSelection(Start, Length);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot restore text selection"), e);
    }
}

// The result says whether the component has an editor or page to ask, not whether something is
// selected: true may come with an empty Text. HTML is asked in any state, the other kinds while
// they are edited.
bool TElWind::ComponentSelection(int n, bool WithTags, QString &Text)
{
    const TComponentType type = GetType(n);
    const bool editing = ComponentData->GetState(n) == stEdit;
    if (IsPlainKind(type) && editing && Memo(n)) {
        Text = Memo(n)->textCursor().selectedText();
        return true;
    }
    if (type == ctRTF && editing && RichEdit(n)) {
        Text = RichEdit(n)->textCursor().selectedText();
        return true;
    }
    if (type == ctHTM && Web(n)) {
        Text = WithTags ? Web(n)->GetHTMLSelection() : Web(n)->SelText();
        return true;
    }
    return false;
}

// The current component is asked first and the others in order. The first that can answer ends the
// search, even with an empty selection, so a selection in a later component is then not reported.
QString TElWind::GetSelectedTextExt(int &CompNo, bool WithTags)
{
    QString text;
    CompNo = TheCurrentComponent >= 1 && TheCurrentComponent <= ComponentNo() ? TheCurrentComponent : 0;
    // Qt's cursors mark line breaks in a selection with the paragraph separator, which is turned
    // into ordinary line ends for the caller.
    if (CompNo && ComponentSelection(CompNo, WithTags, text))
        return text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    for (int n = 1; n <= ComponentNo(); ++n)
        if (ComponentSelection(n, WithTags, text)) {
            CompNo = n;
            return text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
        }
    CompNo = 0;
    return QString();
}

QString TElWind::GetSelectedText(int)
{
    int compNo = 0;
    return GetSelectedTextExt(compNo, false);
}

// Widens the selection to the right up to the next word delimiter. For "red fox" with the caret at
// 0 it tests r, e and d, stops at the blank and selects 0 to 3. A displayed plain text has no
// caret to read, so its search starts at 0.
void TElWind::SelectFirstWord(int CompNo)
{
    try {
        if (InvalidComponentNo(CompNo, QStringLiteral("Selecting word")))
            return;
        int start = 0, length = 0;
        GetTextSelection(CompNo, start, length);
        const int total = GetTextLength(CompNo);
        int end = start + length;
        // Each probe selects the next character and reads it back.
        for (QString probe; end < total; ++end) {
            SetTextSelection(CompNo, end, 1);
            if (!ComponentSelection(CompNo, false, probe) || probe.isEmpty() || IsWordDelimiter(probe.at(0)))
                break;
        }
        // The probes have moved the selection, so the final one is set from the remembered start
        // and not from where the last probe stands.
        SetTextSelection(CompNo, start, end - start);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error selecting word"), e);
    }
}

void TElWind::ReplaceSelection(int CompNo, const QString &Text)
{
    if (InvalidComponentNo(CompNo, QStringLiteral("Replacing selection")))
        return;
    if (ComponentData->GetState(CompNo) != stEdit)
        SetState(CompNo, stEdit);
    const TComponentType type = GetType(CompNo);
    if (IsPlainKind(type)) {
        if (QPlainTextEdit *memo = Memo(CompNo))
            memo->insertPlainText(Text);
    } else if (type == ctRTF) {
        if (QTextEdit *edit = RichEdit(CompNo)) {
            QTextCursor c = edit->textCursor();
            // The cursor ends up behind the inserted text, so the new selection is counted back
            // from there. Inserting "word" at 10 leaves it at 14, and 10 to 14 is selected.
            c.insertText(Text);
            const int end = c.position();
            c.setPosition(end - int(Text.size()));
            c.setPosition(end, QTextCursor::KeepAnchor);
            edit->setTextCursor(c);
        }
    } else if (TWeb *web = Web(CompNo)) {
        web->ReplaceSelection(Text);
        // The page counts visible characters, so tags must not enter the length: "<b>cat</b>"
        // gives 3. With the caret at 23 after the insertion the selection starts at 20. This
        // counts on the page reporting its caret behind the new text.
        QString plain = Text;
        plain.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        const int L = int(HTMLToPlainText(plain).size());
        int start = 0, length = 0;
        web->GetSelection(start, length);
        web->SetSelection(start - L, L);
    }
}

// Leaves the component in the edit state, whereas MIDeleteContentClick gives the earlier state
// back. For a page, clearing the selection deletes the text it covers.
void TElWind::DeleteSelection(int CompNo)
{
    if (InvalidComponentNo(CompNo, QStringLiteral("Deleting selection")))
        return;
    if (ComponentData->GetState(CompNo) != stEdit)
        SetState(CompNo, stEdit);
    const TComponentType type = GetType(CompNo);
    if (type == ctText || type == ctSpell) {
        if (QPlainTextEdit *memo = Memo(CompNo))
            memo->textCursor().removeSelectedText();
    } else if (type == ctRTF) {
        if (QTextEdit *edit = RichEdit(CompNo))
            edit->textCursor().removeSelectedText();
    } else if (type == ctHTM) {
        if (TWeb *web = Web(CompNo))
            web->ClearSelection();
    }
}

// Takes selections away without touching the text and tells whether there was one. Plain texts are
// passed over, so a selection in them is neither removed nor reported.
bool TElWind::KillSelections()
{
    bool had = false;
    try {
        for (int n = 1; n <= ComponentNo(); ++n) {
            const TComponentType type = GetType(n);
            if (type == ctRTF) {
                QTextEdit *edit = RichEdit(n);
                if (edit && edit->isVisible() && edit->textCursor().hasSelection()) {
                    had = true;
                    QTextCursor c = edit->textCursor();
                    // Moving the cursor without keeping the anchor drops the selection and puts
                    // the caret at the start.
                    c.setPosition(0);
                    edit->setTextCursor(c);
                }
            } else if (type == ctHTM) {
                if (TWeb *web = Web(n)) {
                    int s = 0, l = 0;
                    web->GetSelection(s, l);
                    // The earlier result is kept in the expression, so a page without a selection
                    // does not wipe out one found before.
                    had = had || l > 0;
                    web->SetSelection(0, 0);
                }
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error removing text selections"), e);
    }
    return had;
}

void TElWind::SelectAllText(int CompNo)
{
    if (!IsText(CompNo))
        return;
    try {
        // Done before the editors are fetched, because a plain text has no usable memo until it is
        // edited.
        SetState(CompNo, stEdit);
        if (QPlainTextEdit *memo = Memo(CompNo))
            memo->selectAll();
        else if (QTextEdit *edit = RichEdit(CompNo))
            edit->selectAll();
        else if (TWeb *web = Web(CompNo))
            web->SelectAll();
        FForm->activateWindow();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot select text"), e);
    }
}

// ---- Clipboard ----

void TElWind::CopyComponent(int CompNo)
{
    if (CompNo == 0)
        CompNo = TheCurrentComponent;
    if (!ComponentData || CompNo < 1 || CompNo > ComponentNo())
        return;
    try {
        const TComponentType type = GetType(CompNo);
        // The first test rests on the order of the component types: a type placed before ctVideo
        // in the enumeration becomes copyable here.
        if (!(type < ctVideo || type == ctRTF || type == ctHTM))
            return;
        QClipboard *clipboard = QApplication::clipboard();
        // Emptied before anything is known about the selection, so a page with nothing selected,
        // or an image component without a picture, leaves the clipboard empty.
        clipboard->clear();
        if (type == ctImage) {
            if (auto *image = qobject_cast<TImage *>(Object(CompNo)); image && ComponentData->GetImageItem(CompNo))
                clipboard->setImage(image->Picture());
            return;
        }
        // Plain texts give access to their editor in the edit state only. The keeper returns the
        // component to its former state on both ways out below.
        TStateKeeper keep(*this, CompNo, stEdit);
        QString selected;
        if (QPlainTextEdit *memo = Memo(CompNo))
            selected = memo->textCursor().selectedText();
        else if (QTextEdit *edit = RichEdit(CompNo))
            selected = edit->textCursor().selectedText();
        if (type == ctHTM) {
            // Nothing selected in an HTML text copies nothing.
            if (TWeb *web = Web(CompNo); web && web->SelLength() > 0)
                web->Copy();
            return;
        }
        selected.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
        if (selected.isEmpty()) {
            // Nothing selected: the whole text goes.
            if (QTextEdit *edit = RichEdit(CompNo))
                selected = edit->toPlainText();
            else if (QPlainTextEdit *memo = Memo(CompNo))
                selected = memo->toPlainText();
            else
                selected = ComponentData->GetText(CompNo);
        }
        clipboard->setText(selected);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot copy component to clipboard"), e);
    }
}

void TElWind::UniversalCopy()
{
    // A component being edited copies its selection; otherwise (no text
    // edited, a picture current, an item's question shown in learning) the
    // whole element is copied as text.
    if (ValidCurrentComponent() && ComponentData->GetState(TheCurrentComponent) == stEdit)
        CopyComponent(TheCurrentComponent);
    else
        CopyElementSource();
}

void TElWind::MIDeleteContentClick()
{
    const int n = TheCurrentComponent;
    if (!ValidCurrentComponent())
        return;
    const TComponentType type = GetType(n);
    // Delete on a picture takes its registry link away.
    if (type == ctImage) {
        MIDeleteLinkClick();
        return;
    }
    if (!IsTextKind(type) || type == ctSound)
        return;
    // The keeper opens the editor for the deletion and puts the state back when the method ends.
    TStateKeeper keep(*this, n, stEdit);
    if (QPlainTextEdit *memo = Memo(n))
        memo->textCursor().removeSelectedText();
    else if (QTextEdit *edit = RichEdit(n))
        edit->textCursor().removeSelectedText();
    else if (TWeb *web = Web(n))
        web->Delete();
}

// The copy must come first, as the deletion takes the selection away. With nothing selected in a
// plain or rich text, the whole text is copied and nothing is removed. A picture is copied and
// then loses its registry link.
void TElWind::MICutClick()
{
    CopyComponent(TheCurrentComponent);
    MIDeleteContentClick();
}

void TElWind::MIUndoClick()
{
    const int n = TheCurrentComponent;
    if (!ValidCurrentComponent())
        return;
    TStateKeeper keep(*this, n, stEdit);
    if (QPlainTextEdit *memo = Memo(n))
        memo->undo();
    else if (QTextEdit *edit = RichEdit(n))
        edit->undo();
    else if (TWeb *web = Web(n))
        web->Undo();
}

void TElWind::MICopyCutPasteClick()
{
    try {
        TElWindForm *f = Form();
        const TComponentType type = ValidCurrentComponent() ? GetType(TheCurrentComponent) : ctNone;
        const QMimeData *data = QApplication::clipboard()->mimeData();
        TDatabase *db = OpenCollection();
        // Each pointer is tested before the next is followed, so a collection without a phonetic
        // registry counts as having no transcriptions.
        const bool transcriptions = db && db->PhoneticRegistry && db->PhoneticRegistry->Twin1
                                    && db->PhoneticRegistry->Twin1->RegistrySize[0] > 0;
        const TClipboardMenuState s = ClipboardMenuState(type, data && data->hasImage(), data && data->hasText(),
                                                         f->isVisible(), transcriptions);
        f->MIComponentPaste->setEnabled(s.Paste);
        f->MICopy->setEnabled(s.Copy);
        f->MISelectAll->setEnabled(s.SelectAll);
        f->MICopyTranscription->setVisible(s.CopyTranscriptionVisible);
        f->MICopyTranscription->setEnabled(s.CopyTranscriptionEnabled);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set up clipboard operation menu"), e);
    }
}

void TElWind::MITextsMenuClick()
{
    try {
        TElWindForm *f = Form();
        const int n = TheCurrentComponent;
        const bool valid = ValidCurrentComponent();
        // Without a valid current component the type is ctNone. The type tests below then fail
        // first, which keeps the component data from being asked about a number it does not have.
        const TComponentType type = valid ? GetType(n) : ctNone;
        const bool plain = type == ctText || type == ctSound;
        const TTextMenuState s =
            TextMenuState(type, type == ctText && ComponentData->GetTransparent(n),
                          (type == ctRTF || type == ctHTM) && ComponentData->GetReadOnly(n),
                          plain ? int(ComponentData->GetAlignment(n)) : 0,
                          type == ctSpell && ComponentData->GetCaseSensitive(n));
        f->MINewFont->setVisible(s.Fonts);
        f->MINewFont->setEnabled(s.Fonts);
        f->MIEditFont->setEnabled(s.Fonts);
        f->MITransparent->setEnabled(s.TransparentEnabled);
        f->MITransparent->setChecked(s.TransparentChecked);
        f->MIReadOnly->setEnabled(s.ReadOnlyEnabled);
        f->MIReadOnly->setChecked(s.ReadOnlyChecked);
        f->MIReadOnly->setVisible(s.ReadOnlyVisible);
        f->AlignmentMenu->setEnabled(s.AlignmentEnabled);
        f->MILeft->setChecked(s.Left);
        f->MICenter->setChecked(s.Center);
        f->MIRight->setChecked(s.Right);
        f->MICaseSensitive->setVisible(s.CaseSensitive);
        f->MICaseSensitive->setEnabled(s.CaseSensitive);
        f->MICaseSensitive->setChecked(s.CaseSensitiveChecked);
        f->MIPlainText->setVisible(s.PlainTextVisible);
        for (QAction *a : {f->MIParseHTML, f->MIStyle, f->MIPasteHTML, f->MIConvert})
            a->setVisible(s.HTMLOnlyVisible);
        // The check mark of Full HTML tells the current text's flag.
        if (QAction *full = f->findChild<QAction *>(QStringLiteral("MIFullHTML")))
            full->setChecked(type == ctHTM && ComponentData->GetFullHTML(n));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting text menu options"), e);
    }
}

bool TElWind::IsReadOnlyText(int CompNo)
{
    const TComponentType type = GetType(CompNo);
    return (type == ctHTM || type == ctRTF) && ComponentData->GetReadOnly(CompNo);
}

void TElWind::SetReadOnly(int CompNo, bool ReadOnly)
{
    try {
        // A flag that already has the wanted value ends the call here, so the element is not
        // marked as changed for nothing.
        if (!validComponent(CompNo) || ComponentData->GetReadOnly(CompNo) == ReadOnly)
            return;
        // Editing ends before the flag is set, so that a read-only text is not left open in its
        // editor.
        if (ReadOnly)
            SetState(CompNo, stDisplay);
        ComponentData->SetReadOnly(CompNo, ReadOnly);
        SetModified(modTemplate | modSource);
        // The page on display is told directly, as the stored flag alone is set in the component
        // data. For a rich text there is no page and this step is skipped.
        if (TWeb *web = Web(CompNo)) {
            web->ReadOnly = ReadOnly;
            // A read-only text shows the browser's own pop-up menu.
            web->QuorvalenMenu = !ReadOnly;
        }
    } catch (const std::exception &e) {
        QString s;
        ComponentStr(CompNo, s);
        ErrorMsgExc(QStringLiteral("Cannot set the read-only flag of ") + s, e);
    }
}

void TElWind::MIReadOnlyClick()
{
    const int c = TheCurrentComponent;
    if (validComponent(c) && (GetType(c) == ctRTF || GetType(c) == ctHTM))
        SetReadOnly(c, !ComponentData->GetReadOnly(c));
}

void TElWind::MICaseSensitiveClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c) || GetType(c) != ctSpell)
        return;
    // SpellPadEnter hands this flag to the comparison of the typed answer, so the next check
    // follows the new setting.
    ComponentData->SetCaseSensitive(c, !ComponentData->GetCaseSensitive(c));
    SetModified(modTemplate | modSource);
}

void TElWind::MIPasteHTMLClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c) || GetType(c) != ctHTM || IsReadOnlyText(c))
        return;
    // The clipboard's plain text is taken as HTML source, so tags typed in a text editor become
    // formatting.
    const QString html = QApplication::clipboard()->text();
    if (html.isEmpty())
        return;
    SetState(c, stEdit);
    // Modified is what makes SaveEditor store the page.
    if (TWeb *web = Web(c); web && web->ReplaceSelectionError(html))
        web->Modified = true;
}

void TElWind::MIBrowserMenuClick()
{
    const int c = TheCurrentComponent;
    TWeb *web = validComponent(c) && GetType(c) == ctHTM ? Web(c) : nullptr;
    if (!web)
        return;
    // Changes the page on display and nothing in the component data, so the element is not flagged
    // as changed.
    web->QuorvalenMenu = false;
    SetState(c, stDisplay);
    FForm->Learn->setDefault(true);
    FForm->Learn->setFocus();
}

// The clipboard is tried as a video, then as a picture, then as a sound, and what remains is
// pasted as text. The order matters, because a video address is also plain text and would
// otherwise land in a text component.
void TElWind::Paste(int CompNo)
{
    if (!ComponentData || FTheElement == 0)
        return;
    if (CompNo == 0)
        CompNo = TheCurrentComponent;
    // A video code or address makes the element a video element.
    if (ClipboardContentKind() == fYouTube) {
        PasteYouTubeFromClipboard();
        return;
    }
    // Pictures and sounds go to components of their own kinds.
    if (const QMimeData *mime = QApplication::clipboard()->mimeData()) {
        // A picture that comes along with HTML is not taken as a picture here; the content goes on
        // towards the text components.
        if (mime->hasImage() && !mime->hasHtml()) {
            PasteImage(CompNo);
            return;
        }
        if (PasteSound(CompNo))
            return;
    }
    try {
        int target = 0;
        // The requested component is used if it is a text that may be edited. Failing that,
        // another editable text is looked up, and if there is none a new HTML component is added.
        if (CompNo >= 1 && CompNo <= ComponentNo() && IsTextKind(GetType(CompNo)) && !IsReadOnlyText(CompNo))
            target = CompNo;
        if (target == 0)
            target = FirstEditableText(CompNo);
        if (target == 0) {
            if (!AddComponentExt(ctHTM, stEdit, ctTile, 0.6))
                return;
            target = ComponentNo();
        }
        MakeCurrent(target);
        const QString text = QApplication::clipboard()->text();
        const TComponentType type = GetType(target);
        // A page reads the clipboard itself, so this stands before the test for empty text:
        // content without a plain text form can still be pasted.
        if (type == ctHTM) {
            SetState(target, stEdit);
            if (TWeb *web = Web(target))
                web->Paste();
            return;
        }
        if (text.isEmpty())
            return;
        // In the display state the pad holds the answer being typed. The text goes into the pad
        // and is not saved, so the stored correct answer stays as it is.
        if (type == ctSpell && ComponentData->GetState(target) == stDisplay) {
            if (auto *pad = qobject_cast<QPlainTextEdit *>(Object(target)))
                pad->insertPlainText(text);
            return;
        }
        TStateKeeper keep(*this, target, stEdit);
        if (QPlainTextEdit *memo = Memo(target)) {
            memo->insertPlainText(text);
        } else if (QTextEdit *edit = RichEdit(target)) {
            QTextCursor c = edit->textCursor();
            // The start is noted before the insertion, so the caret can return to the beginning of
            // the pasted text.
            const int start = c.selectionStart();
            c.insertText(text);
            c.setPosition(start);
            edit->setTextCursor(c);
        }
        // Runs while the keeper still holds the edit state. Once the component is back in display,
        // a plain text's memo is no longer handed out and the pasted text would be missed.
        SaveEditor(target);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot paste"), e);
    }
}

// ---- The spelling pad ----

bool TElWind::SpellPadEnter(int CompNo)
{
    // A result of false means that there was no pad to check, and true that Enter was dealt with
    // here. The first Enter compares and grades the answer; the next one merely hides the result
    // box.
    if (!ComponentData || CompNo < 1 || CompNo > ComponentNo() || GetType(CompNo) != ctSpell)
        return false;
    if (ComponentData->GetState(CompNo) <= stDrag)
        return false;
    auto *pad = qobject_cast<QPlainTextEdit *>(Object(CompNo));
    if (!pad)
        return false;
    QTextCursor c = pad->textCursor();
    c.setPosition(0);
    pad->setTextCursor(c);
    QString typed = pad->toPlainText();
    // An empty pad uses up the key but is not graded.
    if (typed.isEmpty())
        return true;
    auto *result = FForm->ComponentArea->findChild<QPlainTextEdit *>(QStringLiteral("SpellResult"));
    // With the result on show the answer has been graded already, so returning here prevents a
    // second grade. isHidden asks about the box itself, where isVisible would also be false if the
    // area around it were hidden.
    if (result && !result->isHidden()) {
        result->hide();
        return true;
    }
    // Made once, owned by the component area and found again by its object name. HideSpellResult
    // looks for the same name, so the two must agree.
    if (!result) {
        result = new QPlainTextEdit(FForm->ComponentArea);
        result->setObjectName(QStringLiteral("SpellResult"));
        result->setReadOnly(true);
    }
    const QString correct = ComponentData->GetText(CompNo);
    const bool right = PadAnswerIsRight(typed, correct, ComponentData->GetCaseSensitive(CompNo));
    result->setFont(pad->font());
    result->setPlainText(correct);
    // The box sits just below the pad and slightly to the right: for a pad at x 20, y 40 with a
    // height of 30 it starts at x 30, y 71.
    result->setGeometry(pad->x() + 10, pad->y() + pad->height() + 1, pad->width(), pad->height());
    QPalette palette = pad->palette();
    // A wrong answer is shown with text and background colours exchanged, a right one in the pad's
    // own colours.
    if (!right) {
        const QColor text = palette.color(QPalette::Text), base = palette.color(QPalette::Base);
        palette.setColor(QPalette::Text, base);
        palette.setColor(QPalette::Base, text);
    }
    result->setPalette(palette);
    result->show();
    result->raise();
    EvaluateResponse(right ? 4 : 2);
    pad->setPlainText(typed.trimmed());
    return true;
}

void TElWind::SpellPadKeyUp(int CompNo)
{
    auto *pad = qobject_cast<QPlainTextEdit *>(Object(CompNo));
    if (!pad)
        return;
    QString text = pad->toPlainText();
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("\r\n|\n")));
    // A text without a line break is not set again, which would move the caret and clear the undo
    // history while the user types.
    if (at < 0)
        return;
    // A Windows line end takes two characters and a plain one takes one, so "cat" followed by a
    // line feed becomes "cat" again. One line break is removed per call.
    text.remove(at, text.mid(at, 2) == QStringLiteral("\r\n") ? 2 : 1);
    pad->setPlainText(text);
    // Setting the text puts the caret at the start, so it has to be moved back to the end for
    // typing to go on.
    pad->moveCursor(QTextCursor::End);
}

// ---- Search ----

void TElWind::FindBtnClick()
{
    if (!ComponentData)
        return;
    const int from = TheCurrentComponent >= 1 ? TheCurrentComponent : 1;
    int found = 0;
    for (int k = 0; k < ComponentNo() && found == 0; ++k) {
        // Goes round all components once, beginning with the current one: with five components and
        // the third current the order is 3, 4, 5, 1, 2. With no components the loop does not run,
        // so there is no division by zero.
        const int n = (from - 1 + k) % ComponentNo() + 1;
        const TComponentType type = GetType(n);
        if (type == ctText || type == ctRTF)
            found = n;
        else if (type == ctHTM && !IsYouTubeCode(ComponentData->GetText(n)) && !(Web(n) && Web(n)->IsYouTube))
            found = n;
    }
    if (found == 0) {
        InfoMsg(QStringLiteral("This element does not contain texts that can be searched"));
        return;
    }
    SearchEditorText(found, true);
}

void TElWind::MISearchTextClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    const TComponentType type = GetType(c);
    if (type != ctText && type != ctRTF && type != ctHTM) {
        EditFirst(u'E');
        return;
    }
    // Old highlights are removed before editing starts. SearchEditorText would otherwise find an
    // edited, highlighted page and step to the next old hit instead of opening the search dialog.
    if (type == ctHTM && ComponentData->GetState(c) != stEdit)
        if (TWeb *web = Web(c); web && web->IsHighlighted)
            web->ClearHighlight();
    SetState(c, stEdit);
    ForceFocus(c);
    SearchEditorText(c, false);
}

void TElWind::EditFirst(QChar Kind)
{
    if (!ComponentData || FTheElement == 0)
        return;
    post(WM_QV_RESTOREFOCUS, 0, FTheElement);
    const auto oneOf = [this](int n, std::initializer_list<TComponentType> types) {
        return std::find(types.begin(), types.end(), GetType(n)) != types.end();
    };
    const auto edit = [this](int n) {
        SetState(n, stEdit);
        MakeCurrent(n);
    };
    if (Kind == u'E') {
        // All matching components are opened for editing, not just one. Counting down makes the
        // lowest number the last to be opened and so the current one.
        for (int n = ComponentNo(); n >= 1; --n)
            if (oneOf(n, {ctText, ctSound, ctRTF, ctHTM}))
                edit(n);
        return;
    }
    const bool questions = Kind == u'Q';
    int editable = 0, shown = 0;
    for (int n = 1; n <= ComponentNo() && editable == 0; ++n) {
        // ShowTime is read as a set of bits, one for each display state. With a state of 2, a
        // value of 6 (binary 110) lets the component through and a value of 3 (binary 011) does
        // not.
        if (!(questions ? IsQuestion(n) : IsAnswer(n)) || !((ComponentData->GetShowTime(n) >> ElementState) & 1))
            continue;
        if (shown == 0)
            shown = n;
        if (oneOf(n, {ctText, ctSpell, ctRTF, ctHTM}) && !ComponentData->GetReadOnly(n))
            editable = n;
    }
    // The first shown component is taken if none of the matching ones is an editable text, so it
    // may be of another kind or read-only.
    if (const int n = editable != 0 ? editable : shown; n != 0)
        edit(n);
}

// Steps to the next hit when an edited page is already highlighted and the call did not come from
// the button. Otherwise it opens the dialog and returns false; the search itself then runs in
// TextSearchDlgFind.
bool TElWind::SearchEditorText(int CompNo, bool ByButton)
{
    LockReadPointOnSearch = true;
    const TComponentType type = GetType(CompNo);
    if (type == ctHTM) {
        TWeb *web = Web(CompNo);
        if (web && web->IsHighlighted && ComponentData->GetState(CompNo) == stEdit && !ByButton)
            return web->FindNextHighlight();
    }
    SetState(CompNo, stEdit);
    // Remembered for TextSearchDlgFind, which gets no component number and may run after another
    // component has become current.
    SearchedComponent = CompNo;
    ContentsServices().OpenTextSearch(type == ctHTM);
    return false;
}

void TElWind::TextSearchDlgFind()
{
    const QString text = SearchOptions.SearchStr;
    LastTextSearchString = text;
    const int c = SearchedComponent;
    // The component is tested again, because the element may have changed since the dialog was
    // opened.
    if (text.isEmpty() || !validComponent(c))
        return;
    try {
        bool found = false;
        const TComponentType type = GetType(c);
        if (type == ctHTM) {
            TWeb *web = Web(c);
            if (!web)
                return;
            SearchText1 = text;
            // Cleared before the new strings are marked, or stepping through the hits would also
            // stop at those of the former search.
            if (web->IsHighlighted)
                web->ClearHighlight();
            web->Highlight(SearchText1, false);
            web->Highlight(SearchText2, false);
            ContentsServices().HideFindDialog();
            found = web->FindNextHighlight();
            // Highlights without a next hit mean that the hits lie before the caret, so the search
            // is repeated from the top. A page with no highlights has no occurrence and is not
            // tried again.
            if (!found && web->IsHighlighted) {
                web->SetSelection(0, 0);
                found = web->FindNextHighlight();
            }
        } else if (type == ctText || type == ctRTF) {
            // The editor is fetched after this, since Memo has nothing to give for a plain text in
            // display.
            SetState(c, stEdit);
            QTextDocument::FindFlags flags;
            if (SearchOptions.CaseSensitive)
                flags |= QTextDocument::FindCaseSensitively;
            if (SearchOptions.MatchWords)
                flags |= QTextDocument::FindWholeWords;
            // Written for either editor class, as the plain and the rich editor share no base with
            // these cursor functions. A missing editor counts as not found.
            const auto findIn = [&](auto *edit) {
                if (!edit)
                    return false;
                if (FindInTextEdit(edit, text, flags))
                    return true;
                // Past the last occurrence the search starts again at the top.
                QTextCursor top = edit->textCursor();
                top.movePosition(QTextCursor::Start);
                edit->setTextCursor(top);
                return FindInTextEdit(edit, text, flags);
            };
            found = type == ctText ? findIn(Memo(c)) : findIn(RichEdit(c));
        }
        if (!found) {
            QString component;
            ComponentStr(c, component);
            TDatabase *db = Database();
            InfoMsg(QStringLiteral("Search string not found: \"") + text + QStringLiteral("\"\r\n\r\n") + component
                    + QStringLiteral("\r\n") + (db ? db->ElementDescription(FTheElement) : QString()));
        }
        SetDefaultFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching the text"), e);
    }
}

void TElWind::MISpellCheckClick()
{
    if (!ValidCurrentComponent() || !IsText(TheCurrentComponent))
        return;
    // Editing starts before the check, so that the text is open in its editor when
    // SpellCheckComponent is called.
    SetState(TheCurrentComponent, stEdit);
    SpellCheckComponent(TheCurrentComponent);
}

void TElWind::HideSpellResult()
{
    if (!FForm)
        return;
    // The box does not exist until a first answer was checked, so finding none is normal.
    if (auto *result = FForm->ComponentArea->findChild<QPlainTextEdit *>(QStringLiteral("SpellResult")))
        result->hide();
}
