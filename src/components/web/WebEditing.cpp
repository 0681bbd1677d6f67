// The HTML component: the selection as character positions, editing
// commands, the clipboard, search highlights, deletion before and after the
// caret, and the switch between viewing and editing with its frame.
#include "components/web/Web.h"

#include "components/web/WebHost.h"
#include "components/web/WebText.h"
#include "core/text/DateText.h"
#include "core/text/HtmlReplace.h"
#include "core/text/HtmlText.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "core/SystemInfo.h"
#include "core/text/TextFiles.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/ImagePaths.h"
#include "exchange/text/TitleMarkers.h"
#include "platform/EventHold.h"
#include "platform/WordCase.h"
#include "platform/web/WebBridge.h"
#include "registries/references/ReferenceFormat.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <cmath>

namespace {

// The marker that DeletePriorText and DeleteAfterText put at the caret.
const QString DeletionMarker = QStringLiteral(".<!--##__PriorTextDeleteSelectionMarker__##-->");

// The editing commands of the command numbers that callers pass.
const std::pair<int, const char *> EditingCommands[] = {{IDM_UNORDERLIST, "insertUnorderedList"},
                                                       {IDM_ORDERLIST, "insertOrderedList"},
                                                       {IDM_JUSTIFYCENTER, "justifyCenter"},
                                                       {IDM_JUSTIFYLEFT, "justifyLeft"},
                                                       {IDM_JUSTIFYRIGHT, "justifyRight"}};

// The editing commands that switch a font style.
const std::pair<const char *, TFontStyle> StyleCommands[] = {
    {"bold", fsBold}, {"italic", fsItalic}, {"underline", fsUnderline}};

// Floating-point checks off for a call into the browser, on again afterwards.
class TChecksOff {
public:
    // Tied to a scope, so the checks come back on even when the browser call throws. The
    // destructor sets them on whatever they were before.
    TChecksOff() { SetFPUChecks(false); }
    ~TChecksOff() { SetFPUChecks(true); }
};

// A colour the engine reports ("rgb(r, g, b)"); false for a transparent or
// unreadable one.
bool colorFromCSS(const QString &css, TColor &color)
{
    // The fourth group, the alpha value, is optional: "rgb(255, 0, 0)" fills three groups and
    // leaves the fourth empty. Being static, the pattern is built once.
    static const QRegularExpression rgb(QStringLiteral(R"(rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*([\d.]+)\s*)?\))"));
    const QRegularExpressionMatch m = rgb.match(css);
    if (!m.hasMatch())
        return false;
    // An alpha of 0, as in "rgba(0, 0, 0, 0)", means that nothing is painted. Any other alpha is
    // dropped, so "rgba(10, 20, 30, 0.5)" gives 10, 20, 30. On false, color keeps what the caller
    // put there.
    if (!m.captured(4).isEmpty() && m.captured(4).toDouble() == 0)
        return false;
    color = RGBColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return true;
}

// The colour as "#" and hex digits. ColorToRGB goes first because a symbolic colour such as
// clWindow holds no red, green and blue parts to print.
QString cssColor(TColor color)
{
    return u'#' + ColorToHTMLHex(ColorToRGB(color));
}

// A negative size is a height in pixels at 96 to the inch, a size of zero or more is in points
// already. So -16 gives 16 * 72 / 96 = 12 points.
int pointSize(const TFont &font)
{
    return font.Size >= 0 ? font.Size : int(std::nearbyint(-font.Size * 72.0 / 96.0));
}

// The frame colour for CSS. Types without a colour, btNone among them, give an empty string, which
// SetBorderType sends together with the border style.
QString borderColor(TBorderType type)
{
    switch (type) {
    case btFull:
        return QStringLiteral("white");
    case btInner:
        return QStringLiteral("silver");
    case btPlainText:
        return QStringLiteral("yellow");
    case btEdit:
        return QStringLiteral("blue");
    case btEML:
        return QStringLiteral("orange");
    case btRTF:
        return QStringLiteral("red");
    default:
        return QString();
    }
}

} // namespace

// ---- Selection ----

bool TWeb::GetTextRange()
{
    // The gate that most selection functions pass first. No range is kept: true means that the
    // document has a body the page's script functions can work on.
    if (!FDoc)
        return false;
    try {
        // A missing body may just mean that the page is still loading, so it is waited for once.
        // If there is none after that, the user hears a beep, and an existing element window is
        // sent a message to select the read-point.
        if (!HasBody()) {
            WaitLoad(true);
            if (!HasBody()) {
                QApplication::beep();
                TElementWindowServices &window = Services().ElementWindow();
                if (window.Exists() && window.DialogOwner())
                    PostWindowMessage(window.DialogOwner(), WM_QV_SELECTREADPOINT, 0, window.TheElement());
                return false;
            }
        }
        return true;
    } catch (const EWebPageGone &) {
        // Handlers are tried in order, so this one has to stay ahead of the wider std::exception
        // below, whose ReportError would still use the component.
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("This type of selection cannot be processed"), &e);
        return false;
    }
}

// Gives 0 on failure too, so a caller cannot tell a missing body or a failed call from a caret at
// the start of the text.
int TWeb::SelStart()
{
    try {
        return GetTextRange() ? Call(QStringLiteral("selStart")).toInt() : 0;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        return 0;
    }
}

int TWeb::SelEnd()
{
    try {
        return GetTextRange() ? Call(QStringLiteral("selEnd")).toInt() : 0;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        return 0;
    }
}

// Both ends come from one call into the page, so they belong to the same moment, which separate
// calls of SelStart and SelEnd would not ensure. On failure both results are 0.
void TWeb::GetSelection(int &Start, int &Length)
{
    Start = Length = 0;
    try {
        if (!GetTextRange())
            return;
        const QVariantList range = Call(QStringLiteral("selRange")).toList();
        // The page reports start and end, not a length: 5 and 12 give Start 5 and Length 7. An
        // answer of another size leaves both at 0.
        if (range.size() == 2) {
            Start = range[0].toInt();
            Length = range[1].toInt() - Start;
        }
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        Start = Length = 0;
    }
}

// Takes a length, where the page's selRange reports an end. A Length of 0 places the caret without
// selecting anything.
void TWeb::SetSelection(int Start, int Length)
{
    try {
        if (!GetTextRange())
            return;
        TChecksOff checks;
        Call(QStringLiteral("setSelection"), {Start, Length});
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error setting HTML selection\r\nStart=") + QString::number(Start)
                        + QStringLiteral("\r\nLength=") + QString::number(Length),
                    &e);
    }
}

void TWeb::SelectEndOfText()
{
    try {
        if (GetTextRange())
            Call(QStringLiteral("selectEnd"));
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error selecting the end of text"), &e);
    }
}

// Removes the selected content, hence Modified. It checks FDoc alone and so neither waits for a
// load nor beeps. When the call throws, Modified stays as it was.
void TWeb::ClearSelection()
{
    if (!FDoc)
        return;
    try {
        Call(QStringLiteral("clearSelection"));
        Modified = true;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        // nothing was selected
    }
}

// Checks FDoc alone, unlike GetHTMLSelection, which goes through GetTextRange and may wait for the
// page to load.
QString TWeb::SelText()
{
    try {
        return FDoc ? Call(QStringLiteral("selText")).toString() : QString();
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        return QString();
    }
}

QString TWeb::GetHTMLSelection()
{
    try {
        return GetTextRange() ? Call(QStringLiteral("selHTML")).toString() : QString();
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        return QString();
    }
}

bool TWeb::ReplaceSelectionExt(const QString &HTML, bool ShowError)
{
    return ChangeSelection(QStringLiteral("replaceSelection"), HTML, ShowError);
}

bool TWeb::MarkSelection(const QString &Marking)
{
    return ChangeSelection(QStringLiteral("markSelection"), Marking, false);
}

void TWeb::CaretAfterMarking()
{
    try {
        if (GetTextRange())
            Call(QStringLiteral("caretAfterMarking"));
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error setting HTML selection"), &e);
    }
}

// The common path of ReplaceSelectionExt and MarkSelection; Function names the script function
// that gets the HTML. True means that the call went through, and Modified is set in that case
// alone. With ShowError false, the result is the caller's sole sign of a failure.
bool TWeb::ChangeSelection(const QString &Function, const QString &HTML, bool ShowError)
{
    try {
        if (!GetTextRange())
            return false;
        Call(Function, {HTML});
        Modified = true;
        return true;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        if (ShowError) {
            // The message gets a shortened copy, since the HTML may be as long as a whole page and
            // the caller's string must not change.
            QString shown = HTML;
            ShortenAndTrim(shown, 80);
            ReportError(QStringLiteral("Error pasting HTML\r\nThe browser component refuses to paste:\r\n\"") + shown
                            + QStringLiteral("\"\r\n"),
                        &e);
        }
        return false;
    }
}

void TWeb::FindText(const QString &TheText)
{
    try {
        if (GetTextRange())
            Call(QStringLiteral("findText"), {TheText});
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        // nothing found
    }
}

void TWeb::ReplaceStrings(const QString &OldStr, const QString &NewStr)
{
    // Without a hit the function ends here, which spares the page a full reload through
    // SetHTMLText. The test is case-sensitive, in line with frMatchCase below.
    if (!Text().contains(OldStr))
        return;
    QString replaced;
    ReplaceTextsInHTML(SourceText(true), OldStr, NewStr, replaced, frMatchCase);
    SetHTMLText(replaced);
}

int TWeb::GetScrollTop()
{
    if (!FDoc)
        return 0;
    try {
        return Call(QStringLiteral("scrollTop")).toInt();
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Cannot get scroll top position"), &e);
        return 0;
    }
}

void TWeb::SetScrollTop(int ScrollTop)
{
    if (!FDoc)
        return;
    try {
        TChecksOff checks;
        Call(QStringLiteral("scrollTo"), {ScrollTop});
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Cannot scroll text"), &e);
    }
}

// Points outside 1 to 5000 on either axis are ignored without a message, so a click at (0, 20)
// leaves the caret where it is.
void TWeb::PlaceCaretAt(int X, int Y)
{
    try {
        if (!GetTextRange() || X < 1 || X > 5000 || Y < 1 || Y > 5000)
            return;
        TChecksOff checks;
        Call(QStringLiteral("caretAt"), {X, Y});
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error processing mouse click"), &e);
    }
}

// ---- Formatting and the clipboard ----

bool TWeb::Exec(const QString &Command, const QVariant &Value)
{
    // Errors of the bridge are not caught here. They pass through to callers such as Undo and
    // Indent, while SetFontFields catches and reports them itself. Modified is set before the
    // call, whatever the command answers.
    if (!FDoc)
        return false;
    Modified = true;
    // A command without a value gets an explicit null, so that the script function receives two
    // arguments in either case.
    return Call(QStringLiteral("exec"), {Command, Value.isValid() ? Value : QVariant::fromValue(nullptr)}).toBool();
}

void TWeb::Undo()
{
    Exec(QStringLiteral("undo"));
}

void TWeb::Subscript()
{
    Exec(QStringLiteral("subscript"));
}

void TWeb::Superscript()
{
    Exec(QStringLiteral("superscript"));
}

void TWeb::Indent(bool Indent)
{
    Exec(Indent ? QStringLiteral("indent") : QStringLiteral("outdent"));
}

void TWeb::SetBackgroundColor(TColor Color)
{
    Exec(QStringLiteral("backColor"), cssColor(Color));
}

void TWeb::ToggleBullet()
{
    SpecialCommand(IDM_UNORDERLIST, false);
}

void TWeb::ToggleNumbering()
{
    SpecialCommand(IDM_ORDERLIST, false);
}

void TWeb::Align(int IDM)
{
    SpecialCommand(IDM, false);
}

void TWeb::FontDialog()
{
    SpecialCommand(IDM_FONT, true);
}

// Maps a command number to an editing command through EditingCommands, or opens the font dialog
// for IDM_FONT when PromptUser is set. The result is 0 on every path and tells the caller nothing.
int TWeb::SpecialCommand(int Cmd, bool PromptUser)
{
    if (!FDoc)
        return 0;
    Modified = true;
    for (const auto &[id, command] : EditingCommands)
        if (id == Cmd) {
            Exec(QString::fromLatin1(command));
            return 0;
        }
    if (Cmd != IDM_FONT || !PromptUser)
        return 0;
    TFont font;
    // The dialog opens with the font at the selection. After a confirmed choice the name, size and
    // style are written back one by one; the colour is not.
    GetFont(font);
    if (ChooseFont(font))
        for (TSetFontMode mode : {sfName, sfSize, sfStyle})
            SetFontFields(font, mode);
    return 0;
}

void TWeb::Delete()
{
    if (!FDoc)
        return;
    Exec(QStringLiteral("delete"));
    // Exec sets Modified for any command; this second flag sets a deletion or a paste apart from
    // other changes.
    HTMLChangedByPasteOrDelete = true;
}

bool TWeb::Paste()
{
    if (!FDoc)
        return false;
    // HTML is preferred because it keeps the formatting. Plain text is converted first, so that a
    // "<" in it shows as a character instead of starting a tag. A clipboard with neither, such as
    // a bare image, returns false and leaves the flags alone.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QString html;
    if (data && data->hasHtml()) {
        html = data->html();
    } else if (data && data->hasText()) {
        html = data->text();
        TextToHTML(html);
    } else {
        return false;
    }
    // A refused paste shows no message here; the caller learns of it from the result.
    const bool pasted = ReplaceSelectionExt(html, false);
    HTMLChangedByPasteOrDelete = true;
    Modified = true;
    return pasted;
}

void TWeb::Cut()
{
    // The copy has to come first, since the deletion takes away the selection it reads.
    Copy();
    Delete();
}

void TWeb::Copy()
{
    if (!FDoc)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    auto holdsText = [clipboard] { return !clipboard->text().isEmpty(); };
    // With a selection one round is enough. Without one, the first round finds no text, clears the
    // clipboard and selects everything, and the second copies the whole text. An empty document
    // ends the loop at passes = 2.
    int passes = 0;
    do {
        const QString text = SelText();
        if (text.isEmpty()) {
            clipboard->clear();
        } else {
            // The clipboard takes ownership of the object in setMimeData, so it must not be
            // deleted here. Holding both forms lets a plain-text program paste the text and Paste
            // take the HTML.
            auto *data = new QMimeData;
            data->setText(text);
            data->setHtml(GetHTMLSelection());
            clipboard->setMimeData(data);
        }
        if (!holdsText()) {
            SelectAll();
            ++passes;
        }
    } while (!holdsText() && passes < 2);
    // SelectAll has replaced the user's selection, so the caret goes to the start instead of
    // leaving the whole text selected.
    if (passes > 0)
        SetSelection(0, 0);
}

bool TWeb::PatientPaste()
{
    if (Paste())
        return true;
    return AskYesNo(QStringLiteral("Do you want to retry clipboard paste?")) == mrYes;
}

void TWeb::SetFontFields(const TFont &AFont, TSetFontMode SetFontMode)
{
    if (!FDoc)
        return;
    try {
        Modified = true;
        switch (SetFontMode) {
        case sfAll:
            // Each field runs through its own call with its own handler, so a failure with one is
            // reported and the others are still applied.
            for (TSetFontMode mode : {sfName, sfSize, sfStyle, sfColor, sfCharset})
                SetFontFields(AFont, mode);
            break;
        case sfSize:
            // The browser's fontSize command takes small steps, not points. Dividing by 3 turns 12
            // points into step 4, which GetFont reads back as 12. The division drops the
            // remainder, so 10 points become step 3 and read back as 9.
            Exec(QStringLiteral("fontSize"), QString::number(pointSize(AFont) / 3));
            break;
        case sfStyle: {
            // These commands are toggles, so the current state has to be known. A style that is on
            // is switched off first and then on again if the font wants it; a plain Exec would
            // turn a wanted bold off where it was already set.
            for (const auto &[command, style] : StyleCommands) {
                if (Call(QStringLiteral("queryState"), {QString::fromLatin1(command)}).toBool())
                    Exec(QString::fromLatin1(command));
                if (AFont.Style.Contains(style))
                    Exec(QString::fromLatin1(command));
            }
            break;
        }
        case sfColor:
            Exec(QStringLiteral("foreColor"), cssColor(AFont.Color));
            break;
        case sfName:
            Exec(QStringLiteral("fontName"), AFont.Name);
            break;
        // No editing command is sent for a character set; the case lets sfAll pass through it.
        case sfCharset:
            break;
        }
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error setting HTML font"), &e);
    }
}

// Reads the font at the selection. What the page does not tell comes from the database's question
// font, or from a default TFont when no database is open. Without a document AFont stays
// unchanged.
void TWeb::GetFont(TFont &AFont)
{
    if (!FDoc)
        return;
    try {
        TDatabase *db = Database();
        const TFont question = db ? db->QuestionFont : TFont();
        QString name = Call(QStringLiteral("queryValue"), {QStringLiteral("fontName")}).toString();
        // The engine may report a quoted list of families. Without the quotes and cut at the first
        // comma, "Segoe UI", Arial becomes Segoe UI.
        name.remove(u'"').remove(u'\'');
        AFont.Name = name.isEmpty() ? question.Name : name.section(u',', 0, 0).trimmed();
        bool ok = false;
        const int size = Call(QStringLiteral("queryValue"), {QStringLiteral("fontSize")}).toString().toInt(&ok);
        // The reverse of the division by 3 in SetFontFields: step 4 gives 12 points. An answer
        // that is no number, as a mixed selection may give, falls back to the question font.
        AFont.Size = ok ? size * 3 : question.Size;
        TColor color = 0;
        AFont.Color = colorFromCSS(Call(QStringLiteral("queryValue"), {QStringLiteral("foreColor")}).toString(), color)
                          ? color
                          : question.Color;
        AFont.Style = TFontStyles();
        for (const auto &[command, style] : StyleCommands)
            if (Call(QStringLiteral("queryState"), {QString::fromLatin1(command)}).toBool())
                AFont.Style.Include(style);
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error detecing HTML font"), &e);
    }
}

// clWindow stands for every case without a definite colour: no document, a hidden component, a
// command that is not available, a transparent background or an error.
TColor TWeb::GetBackgroundColor()
{
    try {
        if (!FDoc || !Visible())
            return clWindow;
        if (!Call(QStringLiteral("commandAvailable"), {QStringLiteral("backColor")}).toBool())
            return clWindow;
        TColor color = clWindow;
        return colorFromCSS(Call(QStringLiteral("queryValue"), {QStringLiteral("backColor")}).toString(), color)
                   ? color
                   : clWindow;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error retrieving background color"), &e);
        return clWindow;
    }
}

void TWeb::SetRTL(const QString &RTLstr)
{
    try {
        // Modified is set only when the page answers true. HasBody is asked without waiting, so a
        // document that has no body yet is left alone.
        if (HasBody() && Call(QStringLiteral("setDirection"), {RTLstr}).toBool())
            Modified = true;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        // the direction stays as it was
    }
}

QString TWeb::GetRTL()
{
    try {
        return HasBody() ? Call(QStringLiteral("direction")).toString() : QStringLiteral("ltr");
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Cannot get RTL status"), &e);
        return QStringLiteral("ltr");
    }
}

// Pastes the clipboard as a link when it holds "#" and the number of an element in the collection,
// and the user agrees. Yes inserts the link, No pastes the clipboard as it is, and Cancel pastes
// nothing.
void TWeb::PasteElementLink()
{
    try {
        const QString clip = QGuiApplication::clipboard()->text();
        const int64_t element = ParseIntLoose(clip);
        QString link;
        TDatabase *db = Database();
        // The range is tested before the number is narrowed to int; otherwise 4294967297 would
        // wrap to 1 and name another element. The order of the conditions matters, as the casts
        // rely on the tests before them.
        if (clip.startsWith(u'#') && db && element > 0 && element <= INT32_MAX && db->CorrectElement(int(element))) {
            const int answer = AskYesNoCancel(QStringLiteral("Would you like to paste a link to an element\r\n")
                                              + db->ElementDescription(int(element)));
            if (answer == mrCancel)
                return;
            if (answer == mrNo) {
                Paste();
                return;
            }
            // Selected words become the text of the link; without a selection the element's title
            // serves. Either one is plain text and has to be converted before it goes between the
            // tags.
            QString text = WebHost().SelectedText();
            if (text.isEmpty())
                text = db->GetTitle(int(element));
            TextToHTML(text);
            link = QStringLiteral("<A href=\"QuorvalenElementNo=(") + QString::number(element) + QStringLiteral(")\">")
                   + text + QStringLiteral("</a>");
        }
        // The page leaves the pasting of the key to the program: a text that
        // is no element link is pasted as it is.
        if (link.isEmpty())
            Paste();
        else
            ReplaceSelectionError(link);
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Cannot change clipboard content"), &e);
    }
}

// ---- Highlighting ----

bool TWeb::Highlight(const QString &Text, bool Focus)
{
    // ClearingHighlight is set while ClearHighlight loads the cleaned text. Without this test, a
    // highlight asked for during that load would put back the marks just removed.
    if (Text.isEmpty() || ClearingHighlight)
        return false;
    bool result = false;
    try {
        int start = 0, length = 0;
        if (Focus)
            GetSelection(start, length);
        if (HasBody()) {
            // The work takes two steps: the page returns its matches, and they go back wrapped.
            // The wrapped list keeps the order and number of the matches, one entry for each, so
            // that every replacement meets its own match.
            const QStringList found = Call(QStringLiteral("findMatches"), {Text}).toStringList();
            // Both may hold at once when the two search texts differ in case alone. The match then
            // gets two pairs of marks, the second around the first.
            const bool first = SameTextAnyCase(Text, SearchText1), second = SameTextAnyCase(Text, SearchText2);
            QStringList wrapped;
            for (const QString &match : found) {
                QString h = TrimHTMLEnds(match);
                if (first)
                    h = SearchHighlightOpen + h + SearchHighlightClose;
                if (second)
                    h = SearchHighlightOpen1 + h + SearchHighlightClose;
                wrapped << h;
            }
            if (!wrapped.isEmpty()) {
                Call(QStringLiteral("replaceMatches"), {wrapped});
                result = true;
                IsHighlighted = true;
            }
        }
        if (Focus) {
            // Put back before the next match is looked for, since replacing the matches may have
            // moved the selection.
            SetSelection(start, length);
            if (Call(QStringLiteral("findNext"), {Text}).toBool())
                SetFocus();
        }
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error setting a text highlight"), &e);
    }
    return result;
}

void TWeb::HighlightSearch()
{
    // Old marks go first; otherwise a new search would leave the marks of the last one in the
    // text.
    if (IsHighlighted)
        ClearHighlight();
    Highlight(SearchText1, false);
    Highlight(SearchText2, false);
}

bool TWeb::FindNextHighlight()
{
    if (!FDoc)
        return false;
    try {
        if (!Call(QStringLiteral("findNext"), {SearchText1}).toBool())
            return false;
        SetFocus();
        return true;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        return false;
    }
}

bool TWeb::ClearHighlight()
{
    // Takes the marks out of the source and loads the result. A load loses the selection and the
    // scroll position, so both are read before it and put back after it.
    if (!IsHighlighted)
        return false;
    const bool modified = Modified;
    int start = 0, length = 0;
    GetSelection(start, length);
    const int top = GetScrollTop();
    QString source = SourceText(true);
    RemoveSearchHighlights(source);
    ClearingHighlight = true;
    SetHTMLText(source);
    ClearingHighlight = false;
    IsHighlighted = false;
    SetScrollTop(top);
    SetSelection(start, length);
    SetFocus();
    // Restored last, because the steps above may set it, and removing search marks is no edit of
    // the user's.
    Modified = modified;
    return true;
}

// ---- Deletion ----

bool TWeb::DeletePriorText()
{
    // The marker is put into the page at the caret and then looked up in the source. That finds
    // the place to cut without converting a character position into a position in the HTML.
    SetState(true);
    ReplaceSelection(DeletionMarker);
    QString S = SourceText(true);
    QString Before;
    // Afterwards S holds what follows the marker and Before what stood ahead of it. Before is the
    // deleted part and goes to the backup.
    SplitAtDelimiter(S, DeletionMarker, true, Before);
    // The cut can part a closing tag from its opening one. If "<div><span>Old" is deleted, the
    // rest may begin with "</span></div>", which has nothing left to close.
    for (const char *tag : {"span", "font", "style", "div"})
        DropLeadingClosingTags(S, QLatin1String(tag));
    SetHTMLText(S);
    const bool remains = TextRemains(S);
    WaitLoad(true);
    SetSelection(0, 0);
    // Leaving and entering the editing state applies the editable flag, the frame and the keyboard
    // hook to the newly loaded document.
    SetState(false);
    SetState(true);
    SetFocus();
    BackupDeletedText(Before);
    return remains;
}

bool TWeb::DeleteAfterText()
{
    // The counterpart of DeletePriorText: it cuts at the same marker but keeps the part before it.
    SetState(true);
    int start = 0, length = 0;
    GetSelection(start, length);
    ReplaceSelection(DeletionMarker);
    QString S = SourceText(true);
    // The whole text is backed up here, not just the deleted part as in DeletePriorText. The
    // marker is still in it and shows where the cut was made.
    const QString Backup = S;
    // Whether the text holds a reference block (the block is found as
    // CutHTMLReferences finds it).
    const bool hadReferences = IndexOfText(ReferenceOpenTag, S) >= 0;
    QString before;
    SplitAtDelimiter(S, DeletionMarker, true, before);
    S = before;
    for (const char *tag : {"span", "font", "style", "div"})
        DropLeadingClosingTags(S, QLatin1String(tag));
    // Its length serves as the position of the end of the kept text. It is taken before the
    // reference block is appended, so the characters of the block do not count.
    QString plain = HTMLToPlainText(S);
    TrimCharSet(plain, TCharSet{u'\n', u'\r', u' ', u'.'}, true, true);
    // A block at the end of the text is cut off with the deleted part, so it is added again, but
    // just for a text that had one.
    if (hadReferences)
        AppendReferences(S);
    SetHTMLText(S);
    const bool remains = TextRemains(S);
    WaitLoad(true);
    SetSelection(int(plain.size()), 0);
    SetState(false);
    SetState(true);
    SetFocus();
    SetSelection(start, length);
    BackupDeletedText(Backup);
    return remains;
}

// Writes the text to a file in the collection's temporary folder, with the element number and the
// time in its name to keep deletions apart. The exceptions thrown here end in the handler below,
// so a failed backup is reported but does not stop the caller.
void TWeb::BackupDeletedText(const QString &Text)
{
    try {
        TDatabase *db = Database();
        if (!db || !db->FilespaceExists())
            throw Exception(QStringLiteral("No collection"));
        const QString file = db->GetTempPath() + QStringLiteral("/Last text portion delete") + QStringLiteral(" (#")
                             + QString::number(Services().ElementWindow().TheElement()) + u')' + QStringLiteral(" (")
                             + NowStringForFileName() + QStringLiteral(").htm");
        if (!WriteStringToTextFile(file, LearnerPageBytes(Text)))
            throw EWriteError(file);
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error backing up deleted prior texts"), &e);
    }
}

// ---- Frames and states ----

void TWeb::SetBorderType(TBorderType BorderType)
{
    try {
        if (!HasBody())
            return;
        // With status borders switched off in the settings, the editing frame is the one that
        // still shows.
        if (!SettingsInForce.MarkStatusBorders && BorderType != btEdit)
            BorderType = btNone;
        // The editing frame is not remembered, so that TheBorderType keeps the frame for viewing.
        // A btFull component turns blue while edited, and SetState(false) makes it white again.
        if (BorderType != btEdit)
            TheBorderType = BorderType;
        Call(QStringLiteral("setBorder"), {BorderType == btNone ? QStringLiteral("none") : QStringLiteral("solid"),
                                           borderColor(BorderType)});
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &) {
        // the frame is only a hint
    }
}

void TWeb::SetState(bool Edit)
{
    // Such a component keeps its state in both directions: a call to end editing does nothing here
    // either.
    if (ReadOnly || IsYouTube || ExternalSite || IEVersion < 5.5)
        return;
    try {
        SetBorderType(Edit ? btEdit : TheBorderType);
        if (HasBody()) {
            Highlight(SearchText1, false);
            Highlight(SearchText2, false);
            ApplyStyleSheet();
        }
        if (Edit) {
            if (FDoc)
                Call(QStringLiteral("setEditable"), {true});
            SetFocus();
            QuorvalenMenu = true;
            Editable = true;
            // The default font goes into an empty body alone, so that text already there keeps its
            // own fonts.
            if (SettingsInForce.UseHTMLFont && FDoc && Call(QStringLiteral("bodyTextEmpty")).toBool())
                ApplyDefaultFont();
            SetFPUChecks(false);
            // Passes the program's keys through this component while it is edited; the call with
            // false below releases them again.
            ReassignKeyboardHandler(CompNo(), true);
        } else {
            // With KeepsPageEditable the page itself stays editable, yet the hook is removed and
            // Editable is cleared. Editable, not the state of the page, therefore tells whether
            // the component is being edited.
            if (FDoc && !KeepsPageEditable)
                Call(QStringLiteral("setEditable"), {false});
            ReassignKeyboardHandler(CompNo(), false);
            Editable = false;
            SetFPUChecks(true);
        }
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error switching HTML editor state"), &e);
    }
}
