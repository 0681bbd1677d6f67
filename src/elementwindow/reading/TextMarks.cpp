// Processed-text marks of incremental reading, element titles taken from
// texts, and copying an element onto another.
#include "elementwindow/ElWind.h"

#include "components/web/Web.h"
#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "registries/references/ReferenceFormat.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// The font of a processed mark of the kind: Arial, italic, 10 points, then by
// kind; above 7 the colour stays as it was.
TFont processedFont(int Kind, TColor previous)
{
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = 10;
    f.Color = previous;
    f.Style = TFontStyles{fsItalic};
    // Each case that assigns Style replaces the whole set, so kind 4 is bold and no longer italic,
    // and kind 6 has no style at all. Kinds 1 and 2 keep the italic set above.
    switch (Kind) {
    case 1:
        f.Color = clTeal;
        break;
    case 2:
        f.Color = clPurple;
        f.Size = 14;
        break;
    case 3:
        f.Color = clMaroon;
        f.Size = 9;
        f.Style = TFontStyles{fsStrikeOut};
        break;
    case 4:
        f.Color = RGBColor(255, 0, 0);
        f.Size = 12;
        f.Style = TFontStyles{fsBold};
        break;
    case 5:
        f.Color = clPurple;
        f.Style = TFontStyles{fsUnderline};
        break;
    case 6:
        f.Color = clBlue;
        f.Name = QStringLiteral("Times New Roman");
        f.Style = TFontStyles();
        break;
    case 7:
        f.Color = RGBColor(255, 0, 0);
        f.Name = QStringLiteral("Times New Roman");
        f.Style = TFontStyles{fsBold};
        break;
    default:
        break;
    }
    return f;
}

} // namespace

// Marks the current selection or cursor position of a component by its type: rich text gets the
// font alone, HTML gets the font and then a background from SetProcessedColor. Other types are
// left as they are, and kind 0 means no mark.
void TElWind::SetProcessedFont(int CompNo, int Kind)
{
    if (Kind == 0 || !ComponentData || CompNo < 1 || CompNo > ComponentNo())
        return;
    try {
        const TComponentType type = GetType(CompNo);
        if (type == ctRTF) {
            QTextEdit *edit = RichEdit(CompNo);
            if (!edit)
                return;
            QTextCursor c = edit->textCursor();
            const TFont f = processedFont(Kind, QColorToColor(c.charFormat().foreground().color()));
            // Merging changes just the properties set here, so others, such as the background,
            // survive. Italic, weight, underline and strike-out are therefore set even when off:
            // kind 1 applied over bold text has to write the normal weight to clear it.
            QTextCharFormat format;
            format.setFontFamilies({f.Name});
            format.setFontPointSize(f.Size);
            format.setFontItalic(f.Style.Contains(fsItalic));
            format.setFontWeight(f.Style.Contains(fsBold) ? QFont::Bold : QFont::Normal);
            format.setFontUnderline(f.Style.Contains(fsUnderline));
            format.setFontStrikeOut(f.Style.Contains(fsStrikeOut));
            format.setForeground(ColorToQColor(f.Color));
            c.mergeCharFormat(format);
            // textCursor() gives a copy. Without a selection the merged format lives in that copy
            // alone, so it must be handed back for newly typed text to take it.
            edit->setTextCursor(c);
        } else if (type == ctHTM) {
            TWeb *web = Web(CompNo);
            if (!web)
                return;
            TFont current;
            web->GetFont(current);
            web->SetFont(processedFont(Kind, current.Color));
            SetProcessedColor(CompNo, Kind);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set processed font"), e);
    }
}

void TElWind::SetProcessedColor(int CompNo, int Kind)
{
    TWeb *web = GetType(CompNo) == ctHTM ? Web(CompNo) : nullptr;
    if (!web)
        return;
    // Kinds without a case, such as 2, paint the plain window colour, which replaces the
    // background of an earlier mark.
    TColor color = clWindow;
    switch (Kind) {
    case 1:
        color = RGBColor(123, 225, 225);
        break;
    case 3:
        color = RGBColor(238, 169, 66);
        break;
    case 4:
        color = clYellow;
        break;
    case 5:
        color = RGBColor(145, 255, 255);
        break;
    case 6:
        color = RGBColor(119, 187, 255);
        break;
    case 7:
        color = RGBColor(255, 193, 193);
        break;
    case 8:
        color = RGBColor(221, 255, 255);
        break;
    default:
        break;
    }
    web->SetBackgroundColor(color);
}

void TElWind::ReplaceSelectionMarked(int CompNo, const QString &Text, int Kind)
{
    // The text goes in first, because the font is applied to whatever selection or cursor position
    // the replacement leaves.
    ReplaceSelection(CompNo, Text);
    const TComponentType type = GetType(CompNo);
    if (type == ctRTF || type == ctHTM)
        SetProcessedFont(CompNo, Kind);
}

// Looks for title text in order: the component given in CompNo, then, if Required, a caption that
// is not standard, then the first component with non-blank text. CompNo is written only by that
// last search, so a caller passing 0 can tell from it where the text was found.
QString TElWind::TitleText(bool Required, int &CompNo)
{
    QString text;
    TDatabase *db = OpenCollection();
    if (ComponentData && CompNo >= 1 && CompNo <= ComponentNo() && IsText(CompNo)) {
        text = GetType(CompNo) == ctHTM ? HTMLToPlainTextOf(CompNo) : ComponentData->GetText(CompNo);
    } else if (Required && db && !db->StandardTitle(FTheElement, WindowCaption())) {
        text = WindowCaption();
    } else if (ComponentData) {
        for (int n = 1; n <= ComponentNo(); ++n) {
            const TComponentType type = GetType(n);
            if (type != ctText && type != ctSpell && type != ctSound && type != ctRTF && type != ctHTM)
                continue;
            const QString t = type == ctHTM ? HTMLToPlainTextOf(n) : ComponentData->GetText(n);
            // Blank texts are passed over: with a picture as component 1, spaces in 2 and "Cells"
            // in 3, the result is "Cells" and CompNo becomes 3.
            if (!t.trimmed().isEmpty()) {
                text = t;
                CompNo = n;
                break;
            }
        }
    }
    return ShortenString(text, 2100);
}

QString TElWind::HTMLToPlainTextOf(int CompNo)
{
    // A view without a document (the new child of an extract or a cloze)
    // has the stored text.
    if (TWeb *web = Web(CompNo); web && web->HasDocument())
        return web->Text();
    return ComponentData->GetText(CompNo);
}

void TElWind::AdjustTitle()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0 || !ComponentData)
        return;
    try {
        // The remembered number may exceed the present component count; 0 means that the title
        // follows no component.
        if (TitleComponent > ComponentNo())
            TitleComponent = 0;
        QString text;
        if (db->StandardTitle(FTheElement, WindowCaption())) {
            // Zero together with Required false skips the first two sources of TitleText and
            // forces the search through the components.
            int n = 0;
            text = StripReferences(TitleText(false, n));
            // Remembering the source lets later calls follow this component once the title is no
            // longer standard.
            if (n)
                TitleComponent = uint8_t(n);
            if (FTheElement == 1 && text.isEmpty())
                text = db->DatabaseName;
        } else if (TitleComponent == 0) {
            // A title that is not standard and has no source component is kept.
            return;
        } else {
            // TitleText may move n to another component when this one holds no text; the local
            // copy keeps TitleComponent unchanged.
            int n = TitleComponent;
            text = StripReferences(TitleText(false, n));
        }
        QString oneLine;
        // Blank text never replaces a title, and text matching the caption as one line causes no
        // renaming.
        if (!text.trimmed().isEmpty() && !SameOneLineText(text, WindowCaption(), oneLine))
            NewTitle(text);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot adjust title"), e);
    }
}

void TElWind::CopyElement(int Source, int Dest)
{
    if (Source == 0 || Dest == 0) {
        ErrorMsg(QStringLiteral("Wrong copy request\r\nSource=") + QString::number(Source) + QStringLiteral("\r\nDest=")
                 + QString::number(Dest));
        return;
    }
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    try {
        MyDeactivate();
        db->CopyElement(Source, Dest);
        // If the target is already on display, it is flagged for reload and activated again in
        // place; otherwise the window is sent to it in display state.
        if (FTheElement == Dest) {
            SetElementReload(true);
            MyActivate(false);
        } else {
            NewElementStatePush(Dest, stDisplay, 0);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot copy from #") + QString::number(Source) + QStringLiteral(" to #")
                        + QString::number(Dest),
                    e);
    }
}
