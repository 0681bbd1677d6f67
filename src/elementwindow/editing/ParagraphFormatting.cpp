// Formatting commands of the element window beyond fonts and colours: the
// font dialog commands and font members, alignment and direction, lists,
// indent, subscript and superscript, full HTML, stylesheets, and the highlight
// and ignore marks.
#include "elementwindow/ElWind.h"

#include "components/editors/StylesheetEditor.h"
#include "components/web/Web.h"
#include "core/Fonts.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/reading/ReadingRules.h"
#include "platform/widgets/ModalPresenter.h"
#include "registries/FontRegistry.h"
#include "registries/media/MediaRegistries.h"

#include <QAction>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

// While this is set, aligning an HTML text to the left or right also sets its reading direction;
// see SetHTMLAlignment. Centring leaves the direction alone.
bool RTLAlignments = false;

// Gives the horizontal part only, so a caller that needs a vertical position adds it. Values other
// than centre and right count as left.
Qt::Alignment QtAlignment(TAlignment Alignment)
{
    return Alignment == taCenter ? Qt::AlignHCenter : Alignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
}

// A plain text editor has no alignment for single paragraphs, so the whole document is aligned
// through its default option. Changing a copy of the present option keeps its other settings, such
// as wrapping.
void AlignMemo(QPlainTextEdit *Memo, TAlignment Alignment)
{
    if (!Memo)
        return;
    QTextOption option = Memo->document()->defaultTextOption();
    option.setAlignment(QtAlignment(Alignment));
    Memo->document()->setDefaultTextOption(option);
}

namespace {

// Moves the element's use from one member to another (nothing for an element
// whose data come from a template).
void MoveUser(TRegistry *registry, int oldPosit, int newPosit, int element, bool templated)
{
    if (!registry || templated || element == 0)
        return;
    // A position of 0 or less means no member. Going from 0 to 5 only adds a user, from 5 to 0
    // only removes one, and from 5 to 7 does both.
    if (oldPosit > 0)
        registry->RemovePositionUser(oldPosit, element);
    if (newPosit > 0)
        registry->AddPositionUser(newPosit, element);
}

} // namespace

// ---- Fonts ----

bool TElWind::ChooseNewFont(int CompNo, TFont &Font)
{
    // Font is written only when the dialog is confirmed. After a cancel or an exception it keeps
    // the caller's value and the result is false.
    try {
        PrepareTextFormatting(CompNo, false);
        SaveEditors();
        const TFont current = GetComponentFont(CompNo);
        QFontDialog dialog(FontToQFont(current), DialogOwner());
        dialog.setObjectName(QStringLiteral("FontDialog1"));
        const bool confirmed = ShowModal(&dialog) == QDialog::Accepted;
        if (confirmed)
            Font = FontFromQFont(dialog.selectedFont(), current);
        SetDefaultFocus();
        return confirmed;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting current font"), e);
        return false;
    }
}

void TElWind::MIEditFontClick()
{
    // The number is read once, so the chosen font goes to the component that was current when the
    // command began, whatever happens while the dialog is open.
    const int c = TheCurrentComponent;
    TFont font;
    if (validComponent(c) && ChooseNewFont(c, font))
        ApplyFont(c, font);
}

// Differs from MIEditFontClick in that the font also becomes a member of the font registry, and
// the component is linked to that member before the font is applied.
void TElWind::MINewFontClick()
{
    const int c = TheCurrentComponent;
    TFont font;
    if (!validComponent(c) || !ChooseNewFont(c, font))
        return;
    TDatabase *db = Database();
    TFontRegistry *fonts = db ? db->FontRegistryExt() : nullptr;
    if (!fonts)
        return;
    const int member = fonts->AddFont(font);
    // Without a valid member the command ends before the component has been changed.
    if (member <= 0)
        return;
    SetFontItem(c, member);
    ApplyFont(c, font);
}

void TElWind::SetFontColor()
{
    try {
        const int c = TheCurrentComponent;
        if (!PrepareTextFormatting(c, false))
            return;
        TFont font = GetComponentFont(c);
        TColor color = font.Color;
        if (Services().MainWindow().ExecuteColorDialog(color)) {
            font.Color = color;
            // The whole font is passed on, but sfColor names the colour as the part that is meant.
            ApplyFontExt(c, font, sfColor);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting font color"), e);
    }
}

void TElWind::SetFontItem(int CompNo, int Posit)
{
    try {
        // Setting the same member again stops here, so the registry's users are not moved and the
        // element is not marked as modified.
        if (!validComponent(CompNo) || ComponentData->GetFontItem(CompNo) == Posit)
            return;
        SaveEditors();
        // The old member has to be read before it is overwritten, since MoveUser needs it to take
        // the element off that member's users.
        const int old = ComponentData->GetFontItem(CompNo);
        ComponentData->SetFontItem(CompNo, Posit);
        TDatabase *db = Database();
        MoveUser(db ? db->FontRegistry : nullptr, old, Posit, FTheElement, FTemplateUsed != 0);
        if (IsPlainKind(ComponentData->GetType(CompNo)))
            ReloadFonts(CompNo);
        SetModified(modTemplate | modSource);
    } catch (const std::exception &e) {
        QString s;
        ComponentStr(CompNo, s);
        ErrorMsgExc(QStringLiteral("Error setting up font #") + QString::number(Posit) + QStringLiteral(" at ") + s, e);
    }
}

// ---- Alignment and direction ----

void TElWind::SetCompAlignment(int CompNo, int Alignment)
{
    // Passes the alignment on to the method for the component's type. Types without text alignment
    // are ignored in silence.
    if (!validComponent(CompNo))
        return;
    switch (ComponentData->GetType(CompNo)) {
    case ctText:
    case ctSound:
        SetTXTAlignment(CompNo, Alignment);
        break;
    case ctRTF:
        SetRTFAlignment(CompNo, Alignment);
        break;
    case ctHTM:
        SetHTMAlignment(CompNo, Alignment);
        break;
    default:
        break;
    }
}

void TElWind::SetHTMAlignment(int CompNo, int Alignment)
{
    TWeb *web = validComponent(CompNo) && ComponentData->GetType(CompNo) == ctHTM ? Web(CompNo) : nullptr;
    if (!web)
        return;
    const TAlignment a = TAlignment(Alignment);
    web->Align(a == taCenter ? IDM_JUSTIFYCENTER : a == taRightJustify ? IDM_JUSTIFYRIGHT : IDM_JUSTIFYLEFT);
    // The direction follows the alignment only for left and right, and only while RTLAlignments is
    // set.
    if (a == taCenter || !RTLAlignments)
        return;
    // The direction is changed in the editing state and with full HTML switched on. Afterwards the
    // earlier state returns, but the full HTML setting stays.
    const TDisplayState state = ComponentData->GetState(CompNo);
    SetState(CompNo, stEdit);
    SetFullHTML(CompNo, true, true);
    web->SetRTL(a == taRightJustify ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    SetState(CompNo, state);
}

void TElWind::MIRTLClick()
{
    const int c = TheCurrentComponent;
    TWeb *web = validComponent(c) && ComponentData->GetType(c) == ctHTM ? Web(c) : nullptr;
    if (!web)
        return;
    const TDisplayState state = ComponentData->GetState(c);
    SetState(c, stEdit);
    // Read before it is changed, and compared in capitals so that either spelling matches. A text
    // with no direction counts as left to right, so the first click turns it to right to left.
    const bool rtl = web->GetRTL().toUpper() == u"RTL";
    SetFullHTML(c, true, true);
    web->SetRTL(rtl ? QStringLiteral("ltr") : QStringLiteral("rtl"));
    SetState(c, state);
}

// Brings the two direction items in line with the current component: both are hidden unless it is
// HTML, and each is skipped if the form has no such action. One tick shows the direction of this
// text, the other the general setting.
void TElWind::MITextAlignmentClick()
{
    const int c = TheCurrentComponent;
    const bool html = validComponent(c) && ComponentData->GetType(c) == ctHTM;
    QAction *rtl = FForm->findChild<QAction *>(QStringLiteral("MIRTL"));
    QAction *defaultRtl = FForm->findChild<QAction *>(QStringLiteral("MIDefaultRTL"));
    if (rtl) {
        rtl->setVisible(html);
        TWeb *web = html ? Web(c) : nullptr;
        rtl->setChecked(web && web->GetRTL().toUpper() == u"RTL");
    }
    if (defaultRtl) {
        defaultRtl->setVisible(html);
        defaultRtl->setChecked(RTLAlignments);
    }
}

// ---- Lists, indent, sub- and superscript, full HTML ----

void TElWind::SetBulletting(int CompNo)
{
    if (CompNo == 0 || !RequireRichText(CompNo, QStringLiteral("bulleted")))
        return;
    SetState(CompNo, stEdit);
    if (ComponentData->GetType(CompNo) == ctHTM) {
        if (TWeb *web = Web(CompNo))
            web->ToggleBullet();
        return;
    }
    if (QTextEdit *edit = RichEdit(CompNo)) {
        QTextCursor cursor = edit->textCursor();
        if (QTextList *list = cursor.currentList()) {
            // Runs from the end because each removal shortens the list. Counting upwards, item 1
            // would become item 0 after the first removal and be missed.
            for (int i = list->count() - 1; i >= 0; --i)
                list->remove(list->item(i));
            // Leaving a list can leave the paragraph indented, so the indent is cleared. Starting
            // from the present format keeps the paragraph's other settings.
            QTextBlockFormat block = cursor.blockFormat();
            block.setIndent(0);
            cursor.setBlockFormat(block);
        } else {
            cursor.createList(QTextListFormat::ListDisc);
        }
        // textCursor() returns a copy, so the changed cursor has to be handed back to the editor.
        edit->setTextCursor(cursor);
    }
}

void TElWind::SetNumbering(int CompNo)
{
    if (CompNo == 0 || !RequireRichText(CompNo, QStringLiteral("numbered")))
        return;
    if (ComponentData->GetType(CompNo) == ctRTF) {
        // A rich text knows bullets only.
        SetBulletting(CompNo);
        return;
    }
    SetState(CompNo, stEdit);
    if (TWeb *web = Web(CompNo))
        web->ToggleNumbering();
}

// Stricter than SetBulletting: it accepts HTML only and explains in a message why nothing happens
// for another type or without a component.
void TElWind::ToggleBullet()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c)) {
        InfoMsg(QStringLiteral("No component selected"));
        return;
    }
    if (ComponentData->GetType(c) != ctHTM) {
        InfoMsg(QStringLiteral("Bullets can only be used in HTML components"));
        return;
    }
    SetState(c, stEdit);
    if (TWeb *web = Web(c))
        web->ToggleBullet();
}

// An invalid component is ignored in silence, while one of the wrong type gets a message. The flag
// is passed to the web object unchanged.
void TElWind::Indent(int CompNo, bool Indent)
{
    if (CompNo == 0 || !validComponent(CompNo))
        return;
    if (ComponentData->GetType(CompNo) != ctHTM) {
        InfoMsg(QStringLiteral("Only HTML components support indent commands"));
        return;
    }
    SetState(CompNo, stEdit);
    if (TWeb *web = Web(CompNo))
        web->Indent(Indent);
}

// Needs the editing state, which is entered first. Components other than HTML are skipped without
// a message, and SetSuperscript follows the same pattern.
void TElWind::SetSubscript(int CompNo)
{
    if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctHTM)
        return;
    SetState(CompNo, stEdit);
    if (TWeb *web = Web(CompNo))
        web->Subscript();
}

void TElWind::SetSuperscript(int CompNo)
{
    if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctHTM)
        return;
    SetState(CompNo, stEdit);
    if (TWeb *web = Web(CompNo))
        web->Superscript();
}

// The setting lives in the component data and in the web object, and both are changed here so that
// they agree. Without a web object only the data change. Marking the element as modified is left
// to the caller.
void TElWind::SetFullHTML(int CompNo, bool FullHTML, bool UpdateBorders)
{
    try {
        if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctHTM)
            return;
        ComponentData->SetFullHTML(CompNo, FullHTML);
        if (TWeb *web = Web(CompNo)) {
            web->FullHTML = FullHTML;
            web->Modified = true;
            // The border shows the mode, but it is touched only on request.
            if (UpdateBorders)
                web->SetBorderType(FullHTML ? btFull : btInner);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set Full HTML attribute"), e);
    }
}

void TElWind::MIFullHTMLClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c) || ComponentData->GetType(c) != ctHTM)
        return;
    // The new value comes from the component data, not from the menu item, whose tick is then made
    // to match.
    const bool on = !ComponentData->GetFullHTML(c);
    if (QAction *a = FForm->findChild<QAction *>(QStringLiteral("MIFullHTML")))
        a->setChecked(on);
    SetFullHTML(c, on, true);
    SetModified(modTemplate | modSource);
}

// ---- Stylesheets ----

void TElWind::SetStyleItem(int CompNo, int Posit)
{
    // Follows the same steps as SetFontItem: an unchanged member ends the call, and the old one is
    // read before it is overwritten. Posit 0 takes the component's own stylesheet away.
    try {
        if (!validComponent(CompNo) || ComponentData->GetStyleItem(CompNo) == Posit)
            return;
        const int old = ComponentData->GetStyleItem(CompNo);
        ComponentData->SetStyleItem(CompNo, Posit);
        TDatabase *db = Database();
        MoveUser(db ? db->StyleRegistry : nullptr, old, Posit, FTheElement, FTemplateUsed != 0);
        SetModified(modTemplate | modSource);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot assign style to component"), e);
    }
}

void TElWind::MINewStyleClick()
{
    const int c = TheCurrentComponent;
    TDatabase *db = Database();
    if (!validComponent(c) || !db || !db->StyleRegistry)
        return;
    // Looks for the first text with any content, to make the proposed name recognisable. With the
    // text "Capital of France" in element 120 and component 2 the proposal is "Capital of France:
    // 120.2"; longer texts are cut after 25 characters.
    QString first;
    for (int i = 1; i <= ComponentNo() && first.isEmpty(); ++i)
        if (IsText(i))
            first = HTMLToPlainTextOf(i).simplified();
    QString name = first.left(25) + QStringLiteral(": ") + QString::number(FTheElement) + QStringLiteral(".")
                   + QString::number(c);
    if (!InputTextDefault(QStringLiteral("Stylesheet name"), QStringLiteral("Input name:"), name))
        return;
    int member = db->StyleRegistry->AddMemberSlot(name.trimmed());
    if (member <= 0)
        return;
    SetStyleItem(c, member);
    EditStyleSheet(member, QStringLiteral("Text"));
    // SetStyleItem returns at once if the component still has this member, so the call acts only
    // when the link changed during editing.
    SetStyleItem(c, member);
}

// Edits the component's own stylesheet, or asks what to do when it has none.
void TElWind::MIEditStyleClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c) || ComponentData->GetType(c) != ctHTM)
        return;
    int member = ComponentData->GetStyleItem(c);
    if (member == 0) {
        QString choice;
        ShowChoices(QStringLiteral("No stylesheet associated with this component\r\nDo you want to create one?"),
                    {QStringLiteral("D"), QStringLiteral("N"), QStringLiteral("C")}, choice,
                    {QStringLiteral("Use the default stylesheet"), QStringLiteral("Create a new stylesheet"),
                     QStringLiteral("Cancel")});
        // A new stylesheet is left wholly to MINewStyleClick, which also opens the editor. "D"
        // goes on with member 0, the default stylesheet; any other answer, or none, changes
        // nothing.
        if (choice == u"N") {
            MINewStyleClick();
            return;
        }
        if (choice != u"D")
            return;
    }
    EditStyleSheet(member, QStringLiteral("Text"));
    SetStyleItem(c, member);
}

void TElWind::MIDefaultStyleClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c) || ComponentData->GetType(c) != ctHTM)
        return;
    // Member 0 stands for the default stylesheet, so the element also stops being a user of the
    // old one. The refresh then shows the text in its new look.
    SetStyleItem(c, 0);
    RefreshElement();
}

void TElWind::MIEditStylesheetClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c)) {
        InfoMsg(QStringLiteral("Choose an HTML component first"));
        return;
    }
    if (ComponentData->GetType(c) != ctHTM) {
        InfoMsg(QStringLiteral("Current component must be of HTML type"));
        return;
    }
    TDatabase *db = Database();
    // The file of a stylesheet is asked for through TStyleRegistry, so the registry is cast first;
    // a null result ends the command.
    auto *styles = db ? dynamic_cast<TStyleRegistry *>(db->StyleRegistry) : nullptr;
    if (!styles)
        return;
    int member = ComponentData->GetStyleItem(c);
    QString file;
    styles->GetStyleSheetFile(member, file);
    ShellEditFile(file);
    // The file is edited in another program, so this window does not see the change itself. The
    // two flags request a reload of the components.
    ForceReloading = true;
    MustReloadComponents = true;
}

// ---- Highlight and ignore ----

void TElWind::SetTextStyle(const QString &Style)
{
    try {
        const int c = TheCurrentComponent;
        if (!PrepareTextFormatting(c, true))
            return;
        if (ComponentData->GetType(c) == ctHTM) {
            SetHTMLTextStyle(Style);
            return;
        }
        SaveEditors();
        if (Style == u"Highlight") {
            if (TDatabase *db = Database())
                ApplyFontExt(c, db->HighlighterFont, sfAll);
        } else if (Style == u"Ignore") {
            SetProcessedFont(c, 3);
        }
        MoveReadPoint();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error highlighting text"), e);
    }
}

void TElWind::SetHTMLTextStyle(const QString &Style)
{
    const int c = TheCurrentComponent;
    TWeb *web = validComponent(c) && ComponentData->GetType(c) == ctHTM ? Web(c) : nullptr;
    if (!web)
        return;
    // A component that is not being edited is only opened for editing; the style is applied by a
    // later call, when there can be a selection.
    if (ComponentData->GetState(c) != stEdit) {
        SetState(c, stEdit);
        return;
    }
    QString selection = web->GetHTMLSelection();
    // Font tags inside the selection would override the look given by the class. Renamed to a tag
    // that browsers do not know, they lose their effect while the text between them stays. Both
    // the opening and the closing tags are renamed, so they still pair up.
    selection.replace(QStringLiteral("<font"), QStringLiteral("<fontzzz"), Qt::CaseInsensitive);
    selection.replace(QStringLiteral("</font"), QStringLiteral("</fontzzz"), Qt::CaseInsensitive);
    // The style name is put into the class attribute without quotes, so it has to be a single
    // word.
    web->ReplaceSelectionError(QStringLiteral("<span class=") + Style + QStringLiteral(">") + selection
                               + QStringLiteral("</span>"));
    MoveReadPoint();
    web->setFocus();
}

// ---- Plain objects ----

void TElWind::UpdateTextLabel(int CompNo)
{
    try {
        auto *label = validComponent(CompNo) ? qobject_cast<QLabel *>(Object(CompNo)) : nullptr;
        if (!label)
            return;
        const bool transparent = ComponentData->GetTransparent(CompNo);
        label->setAutoFillBackground(!transparent);
        const QString text = ComponentData->GetText(CompNo);
        // An empty text needs no text member, so a link that is still set is cleared.
        if (text.isEmpty() && ComponentData->GetTextItem(CompNo) != 0)
            ComponentData->SetTextItem(CompNo, 0);
        label->setText(text);
        label->setFont(FontToQFont(GetComponentFont(CompNo)));
        // QtAlignment gives only the horizontal part; without the top alignment a short text would
        // not start at the upper edge of its rectangle.
        label->setAlignment(QtAlignment(ComponentData->GetAlignment(CompNo)) | Qt::AlignTop);
        ApplyComponentColor(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating text object"), e);
    }
}

// Renews only the font and the colour. The contents of the field are not touched, so an answer
// being typed survives the update.
void TElWind::UpdateSpellPad(int CompNo)
{
    try {
        auto *memo = validComponent(CompNo) ? qobject_cast<QPlainTextEdit *>(Object(CompNo)) : nullptr;
        if (!memo)
            return;
        memo->setFont(FontToQFont(GetComponentFont(CompNo)));
        ComponentData->SetShowTime(CompNo, 231);
        ApplyComponentColor(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating text object"), e);
    }
}
