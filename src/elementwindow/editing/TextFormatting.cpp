// Text formatting in the element window: the fonts of text components (their
// font member or the collection's default question and answer fonts), font
// style and size, component colours and transparency, and the alignment of
// plain and rich texts.
#include "elementwindow/ElWind.h"

#include "components/web/Web.h"
#include "core/Fonts.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/editing/ComponentMenuRules.h"
#include "elementwindow/reading/ReadingRules.h"
#include "platform/web/WebBridge.h"
#include "registries/FontRegistry.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Copies the part of Font that Mode names into Base and leaves the rest of Base alone; a mode
// without a case of its own copies the whole font. With sfSize, a Base of 10 points bold and a
// Font of 14 points plain give 14 points bold.
void ApplyFontPart(TFont &Base, const TFont &Font, TSetFontMode Mode)
{
    switch (Mode) {
    case sfSize:
        Base.Size = Font.Size;
        break;
    case sfStyle:
        Base.Style = Font.Style;
        break;
    case sfColor:
        Base.Color = Font.Color;
        break;
    case sfName:
        Base.Name = Font.Name;
        break;
    case sfCharset:
        Base.Charset = Font.Charset;
        break;
    default:
        Base = Font;
        break;
    }
}

} // namespace

// Starts from the collection's question font, or from a default TFont when no collection is open,
// and returns that start when the number is invalid or no branch below replaces it.
TFont TElWind::GetComponentFont(int CompNo)
{
    TDatabase *db = Database();
    TFont font = db ? db->QuestionFont : TFont();
    try {
        if (!validComponent(CompNo))
            return font;
        const TComponentType t = ComponentData->GetType(CompNo);
        if (IsPlainKind(t)) {
            // A font member wins when the font registry is there to read it. Otherwise an answer
            // takes the answer font, and a question keeps the question font set at the start.
            int item = ComponentData->GetFontItem(CompNo);
            if (item != 0 && db && db->FontRegistryExt())
                db->FontRegistryExt()->GetFont(item, font);
            else if (db && ComponentData->IsAnswer(CompNo))
                font = db->AnswerFont;
        } else if (t == ctRTF) {
            // The format is read at the cursor, a single place, so a selection of mixed fonts is
            // reported by just one of them.
            if (QTextEdit *edit = RichEdit(CompNo))
                font = FontFromQFont(edit->textCursor().charFormat().font(), font);
        } else if (t == ctHTM) {
            if (TWeb *web = Web(CompNo))
                web->GetFont(font);
        }
    } catch (const std::exception &e) {
        QString s;
        ComponentStr(CompNo, s);
        ErrorMsgExc(QStringLiteral("Cannot get font for ") + s, e);
    }
    return font;
}

// Works the font out afresh through GetComponentFont and puts it on the widgets. Kinds that are
// not plain are passed over, since their fonts belong to the text inside the editor or page.
void TElWind::ReloadFonts(int CompNo)
{
    if (!validComponent(CompNo) || !IsPlainKind(ComponentData->GetType(CompNo)))
        return;
    const QFont font = FontToQFont(GetComponentFont(CompNo));
    if (QWidget *o = Object(CompNo))
        o->setFont(font);
    // The memo is looked up apart from the component's object because the two need not be the same
    // widget; if they are, setting the font twice does no harm.
    if (QPlainTextEdit *memo = Memo(CompNo))
        memo->setFont(font);
}

// Writes the part of Font that Mode names to the place the component's font comes from: its font
// member or the collection's default for plain kinds, the selection for rich and HTML texts. A
// change made through a plain component can therefore show in others too.
void TElWind::ApplyFontExt(int CompNo, const TFont &Font, TSetFontMode Mode)
{
    try {
        if (!validComponent(CompNo))
            return;
        TUpdateLockScope lock(*this);
        TDatabase *db = Database();
        const TComponentType t = ComponentData->GetType(CompNo);
        if (IsPlainKind(t)) {
            const int item = ComponentData->GetFontItem(CompNo);
            if (item != 0 && db && db->FontRegistryExt()) {
                db->FontRegistryExt()->WriteFontExt(item, Font, Mode);
            } else if (db) {
                const bool answer = ComponentData->IsAnswer(CompNo);
                // The default font is read whole, changed in one part and written back whole, so
                // that a change of size keeps the name, style and colour. The answer flag must
                // pick the same font in the reading and in ModifyDefaultFont.
                TFont base = answer ? db->AnswerFont : db->QuestionFont;
                ApplyFontPart(base, Font, Mode);
                db->ModifyDefaultFont(base, answer);
            }
            // Other components may use the same font member or default font, so CompNo alone is
            // not enough: two questions without a font member both show the question font and must
            // change together.
            for (int i = 1; i <= ComponentNo(); ++i)
                ReloadFonts(i);
        } else if (t == ctRTF) {
            SetRichTextFont(CompNo, Font, Mode);
        } else if (t == ctHTM) {
            if (TWeb *web = Web(CompNo))
                web->SetFontFields(Font, Mode);
        }
        SetDefaultFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error applying font"), e);
    }
}

// Builds a format that holds just the properties Mode asks for and merges it into the text.
// Properties left unset in the format keep their values, so a new size does not disturb bold words
// or colours in the selection.
void TElWind::SetRichTextFont(int CompNo, const TFont &Font, TSetFontMode Mode)
{
    try {
        QTextEdit *edit = RichEdit(CompNo);
        if (!edit)
            return;
        QTextCursor cursor = edit->textCursor();
        // The message does not end the method. Without a selection the merge changes no existing
        // characters, but sets the format that the cursor gives to text typed next.
        if (!cursor.hasSelection())
            InfoMsg(QStringLiteral("Warning! No text selected"));
        QTextCharFormat format;
        const QFont q = FontToQFont(Font);
        switch (Mode) {
        case sfSize:
            format.setFontPointSize(q.pointSizeF());
            break;
        case sfStyle:
            // Each style is written in both directions: a cleared bold must be set to Normal,
            // because an unset weight would leave the text bold after the merge.
            format.setFontWeight(q.bold() ? QFont::Bold : QFont::Normal);
            format.setFontItalic(q.italic());
            format.setFontUnderline(q.underline());
            format.setFontStrikeOut(q.strikeOut());
            break;
        case sfColor:
            format.setForeground(ColorToQColor(Font.Color));
            break;
        default:
            // A QFont holds no colour, so the foreground is set beside it. Name and charset have
            // no case above and arrive here too, which merges the whole font and its colour.
            format.setFont(q);
            format.setForeground(ColorToQColor(Font.Color));
            break;
        }
        cursor.mergeCharFormat(format);
        // textCursor() returned a copy, so the changed cursor has to be handed back for the editor
        // to take over its selection and typing format.
        edit->setTextCursor(cursor);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting rich text font"), e);
    }
}

// Tells whether the component's text can be formatted now and makes rich and HTML texts ready for
// it. Plain kinds are not switched: with RequireEdit they must be in the edit state already,
// without it their state does not matter.
bool TElWind::PrepareTextFormatting(int CompNo, bool RequireEdit)
{
    if (!validComponent(CompNo))
        return false;
    const TComponentType t = ComponentData->GetType(CompNo);
    if (!IsPlainKind(t) && t != ctRTF && t != ctHTM)
        return false;
    if (IsPlainKind(t))
        return !RequireEdit || ComponentData->GetState(CompNo) == stEdit;
    if (ComponentData->GetState(CompNo) != stEdit)
        SetState(CompNo, stEdit);
    // An empty selection is widened to the whole document, so that a command given without a
    // selection formats the entire text. A selection already made is kept.
    if (QTextEdit *edit = RichEdit(CompNo); edit && !edit->textCursor().hasSelection()) {
        QTextCursor cursor = edit->textCursor();
        cursor.select(QTextCursor::Document);
        edit->setTextCursor(cursor);
    }
    return true;
}

void TElWind::SwapFontStyle(int Style)
{
    try {
        const int c = TheCurrentComponent;
        if (!PrepareTextFormatting(c, true))
            return;
        // The font is read after PrepareTextFormatting, which may have moved the cursor that a
        // rich text's font is read from. Passing sfStyle keeps the other parts of this font from
        // being written over mixed names, sizes or colours in the selection.
        TFont font = GetComponentFont(c);
        ToggleFontStyle(font, TFontStyle(Style));
        ApplyFontExt(c, font, sfStyle);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error changing font style"), e);
    }
}

// Reads the present font, changes its size and writes back the size alone. For a rich text the new
// size is worked out from the cursor's place and then given to the whole selection, so mixed sizes
// become one.
void TElWind::ChangeFontSize(int Increment)
{
    try {
        const int c = TheCurrentComponent;
        if (!PrepareTextFormatting(c, true))
            return;
        // A page's font goes in steps of 3 points, any other by 15 % of its
        // size a step.
        TFont font = GetComponentFont(c);
        if (ComponentData->GetType(c) == ctHTM) {
            ZoomFontSize(font, Increment);
            // Steps down from a small size could reach zero or less; 1 point is the floor.
            font.Size = std::max(1, font.Size);
        } else {
            StepFontSize(font, Increment);
        }
        ApplyFontExt(c, font, sfSize);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting current font"), e);
    }
}

// ---- Component colours ----

void TElWind::SetColor(int CompNo, int32_t Color, TModifyStatus Status)
{
    if (!validComponent(CompNo))
        return;
    // A colour that looks the same as the window's background is stored as -1, which stands for no
    // colour of its own. Both sides go through ColorToRGB so that different codes of one colour
    // compare equal. A colour that does differ turns transparency off, or it would not show.
    if (Color != -1 && ColorToRGB(Color) == ColorToRGB(ScrollBoxColor()))
        Color = -1;
    else if (Color != -1)
        SetTransparent(CompNo, false);
    ComponentData->SetColor(CompNo, Color);
    const TComponentType type = ComponentData->GetType(CompNo);
    // The colour of a plain text also becomes the collection's default background for texts, and
    // that includes -1.
    if (type == ctText)
        if (TDatabase *db = Database())
            db->DefaultTextBkColor = Color;
    if (type == ctHTM) {
        // An HTML text takes the colour at its selection, in the page.
        if (TWeb *web = Web(CompNo)) {
            try {
                // The page needs a real colour, so -1 is replaced by the window's background
                // before it is sent.
                web->SetBackgroundColor(Color == -1 ? ScrollBoxColor() : Color);
            } catch (const EWebPageGone &) {
                return; // the page went meanwhile, and its component with it
            }
        }
    } else {
        ApplyComponentColor(CompNo);
    }
    SetModified(Status);
}

// Brings the widgets in line with the stored colour, so SetColor must store it before calling
// this. Shapes do not take their colour from a palette and go to UpdateShapeColors.
void TElWind::ApplyComponentColor(int CompNo)
{
    QWidget *o = Object(CompNo);
    if (!o)
        return;
    const TComponentType t = ComponentData->GetType(CompNo);
    if (IsShape(t)) {
        UpdateShapeColors(CompNo);
        return;
    }
    const QColor color = ColorToQColor(GetColor(CompNo));
    auto paint = [&color](QWidget *w) {
        QPalette p = w->palette();
        // Labels draw their background with the Window role and text editors with Base; setting
        // both lets one helper serve either widget.
        p.setColor(QPalette::Window, color);
        p.setColor(QPalette::Base, color);
        w->setPalette(p);
    };
    paint(o);
    if (t == ctText)
        if (QPlainTextEdit *memo = Memo(CompNo))
            paint(memo);
}

void TElWind::SetCurrentColor()
{
    const int c = TheCurrentComponent;
    // With no valid current component the command applies to the element itself.
    if (!validComponent(c)) {
        ChooseElementColor();
        return;
    }
    const TComponentType t = ComponentData->GetType(c);
    if (t == ctScript || t == ctBinary)
        return;
    TColor color = GetColor(c);
    // An HTML text's box starts from its page's own colour at the selection.
    if (t == ctHTM)
        if (TWeb *web = Web(c)) {
            try {
                color = web->GetBackgroundColor();
            } catch (const EWebPageGone &) {
                return; // the page went meanwhile, and its component with it
            }
        }
    // The dialog starts from the colour found above and changes it in place; if it is not
    // accepted, nothing is stored.
    if (Services().MainWindow().ExecuteColorDialog(color))
        SetColor(c, color, ModifyFlags(modTemplate));
}

void TElWind::MITransparentClick()
{
    const int c = TheCurrentComponent;
    if (validComponent(c))
        SetTransparent(c, !ComponentData->GetTransparent(c));
}

// ---- Alignment ----

bool TElWind::RequireRichText(int CompNo, const QString &What)
{
    // An invalid number becomes ctNone, so it ends in the same message as an unsuitable kind and
    // GetType is not called for it.
    const TComponentType t = validComponent(CompNo) ? ComponentData->GetType(CompNo) : ctNone;
    if (t == ctRTF || t == ctHTM)
        return true;
    InfoMsg(QStringLiteral("This component type does not support ") + What + QStringLiteral(" text"));
    return false;
}

void TElWind::SetTXTAlignment(int CompNo, int Value)
{
    if (!validComponent(CompNo))
        return;
    const TComponentType t = ComponentData->GetType(CompNo);
    if (t != ctText && t != ctSound) {
        ErrorMsg(QStringLiteral("Wrong component type at SetTXTAlignment"));
        return;
    }
    const TAlignment a = TAlignment(Value);
    ComponentData->SetAlignment(CompNo, a);
    // setAlignment replaces the vertical part as well as the horizontal one, so AlignTop has to be
    // given again each time or the text would leave the top of its label.
    if (auto *label = qobject_cast<QLabel *>(Object(CompNo)))
        label->setAlignment(QtAlignment(a) | Qt::AlignTop);
    AlignMemo(Memo(CompNo), a);
    if (TPlayerForm *player = PlayerForm(CompNo))
        AlignMemo(player->Memo1, a);
    // The alignment just chosen is kept as the collection's default for texts, converted back from
    // TAlignment to the form stored there.
    if (TDatabase *db = Database())
        db->DefaultTextAlignment = ConvertAlignmentBack(a);
    SetModified(ModifyFlags(modSource));
}

void TElWind::SetRTFAlignment(int CompNo, int Al)
{
    if (!RequireRichText(CompNo, QStringLiteral("aligned")))
        return;
    // The edit state is set before the editor is asked for. QTextEdit then aligns the paragraphs
    // touched by the selection, or the cursor's paragraph if nothing is selected.
    SetState(CompNo, stEdit);
    if (QTextEdit *edit = RichEdit(CompNo)) {
        const TAlignment a = TAlignment(Al);
        edit->setAlignment(QtAlignment(a));
    }
}
