/*
 * Edits a stylesheet as plain text, searching for a class block and cutting properties out of it
 * instead of parsing CSS. A block read from the file becomes a TStyleSample in Shown; the font and
 * colour dialogs change Shown, and StyleBlock turns it back into text that replaces the old block.
 * PName, the selector, and TheFile say what is being edited and must be set before loading,
 * writing or deleting. The file is read afresh for each of these steps, and each write also
 * refreshes the element window.
 */
#include "components/editors/StylesheetEditor.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"
#include "registries/media/MediaRegistries.h"
#include "registries/Registry.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <stdexcept>

const QStringList &StyleNames()
{
    // The order matters beyond the combo box: the editor falls back on index 1, "Clozed", when the
    // requested style is not in the list.
    static const QStringList names = {"Cloze", "Clozed",    "Extract",         "Headers",          "Highlight", "Ignore",
                                      "Reference", "RefText", "SearchHighlight", "SearchHighlight1", "Text",      "TableLabel"};
    return names;
}

QString StyleSelector(const QString &style)
{
    return style == QLatin1String("Text") ? QStringLiteral("BODY") : u'.' + style;
}

QString GetClassBlock(const QString &CSS, const QString &Selector)
{
    const qsizetype start = CSS.indexOf(Selector, 0, Qt::CaseInsensitive);
    if (start < 0 || Selector.isEmpty())
        return QString();
    // The closing brace belongs to the block, so replacing or removing the block leaves no stray
    // one behind. A block that is never closed counts as missing.
    const qsizetype end = CSS.indexOf(u'}', start);
    return end < 0 ? QString() : CSS.mid(start, end - start + 1);
}

// Cutting the property out keeps later searches from finding it again. From "{COLOR: red;
// FONT-SIZE: 12pt}", asking for COLOR returns "RED" and leaves "{ FONT-SIZE: 12pt}"; asking for
// FONT-SIZE then returns "12PT".
QString GetCSSProperty(QString &Block, const QString &Name)
{
    const qsizetype start = Block.indexOf(Name + u':', 0, Qt::CaseInsensitive);
    if (start < 0)
        return QString();
    // The last property of a block may lack its semicolon. The closing brace ends it then, or the
    // end of the text if that is missing too.
    qsizetype end = Block.indexOf(u';', start);
    if (end < 0)
        end = Block.indexOf(u'}', start);
    if (end < 0)
        end = Block.size() - 1;
    QString value = Block.mid(start, end - start + 1);
    Block.remove(start, end - start + 1);
    value.remove(Name, Qt::CaseInsensitive);
    value.remove(u':');
    value.remove(u';');
    // Only the ends are trimmed, so a value of several words keeps its inner spaces. The brace is
    // in the set because the cut may have included it.
    const auto trimmed = [](QChar c) { return c == u'\n' || c == u'\r' || c == u' ' || c == u'}'; };
    while (!value.isEmpty() && trimmed(value.front()))
        value.remove(0, 1);
    while (!value.isEmpty() && trimmed(value.back()))
        value.chop(1);
    // Upper case lets callers compare with constants such as "NORMAL" whatever the case in the
    // file.
    return value.toUpper();
}

namespace {

// Strips characters found in chars from both ends, in any mixture: " #FF9933 " with " #" gives
// "FF9933".
QString trimChars(QString s, const QString &chars)
{
    while (!s.isEmpty() && chars.contains(s.front()))
        s.remove(0, 1);
    while (!s.isEmpty() && chars.contains(s.back()))
        s.chop(1);
    return s;
}

} // namespace

TStyleSample SampleFromBlock(const QString &Block, const QString &style)
{
    const bool highlight = style == QLatin1String("Highlight");
    TStyleSample sample;
    // A working copy, because GetCSSProperty removes what it reads and the caller's block must
    // stay whole.
    QString block = Block;
    TColor color = clWhite;
    // The background has to be read before the font colour: a search for "COLOR:" would also match
    // the end of "BACKGROUND-COLOR:". Once that property is cut out, only the font colour is left
    // to find.
    QString value = GetCSSProperty(block, QStringLiteral("BACKGROUND-COLOR"));
    if (!value.isEmpty()) {
        value = trimChars(value, QStringLiteral(" #"));
        // Tried first as a colour name with the "cl" prefix, then as hex digits, with or without
        // "#". A value that cannot be converted gives white.
        if (!IdentToColor(QStringLiteral("cl") + value, color)) {
            try {
                color = HTMLHexToColor(value);
            } catch (const std::exception &) {
                color = clWhite;
            }
        }
    }
    sample.Background = color;

    // Only the first word counts, so "RED !IMPORTANT" is read as "RED".
    value = GetCSSProperty(block, QStringLiteral("COLOR")).section(u' ', 0, 0, QString::SectionSkipEmpty);
    color = highlight ? clRed : clBlack;
    // Orange is swapped for a hex value, which then takes the branch for hashed values below.
    if (value == QLatin1String("ORANGE"))
        value = QStringLiteral("#FF9933");
    // Noted before the trimming below removes the "#". Unlike the background, a font colour is
    // read as hex only if it had one; otherwise an unknown name keeps the default, red for
    // Highlight and black for the rest.
    const bool hashed = value.contains(u'#');
    value = trimChars(value, QStringLiteral(" #"));
    TColor named = 0;
    if (!value.isEmpty() && IdentToColor(QStringLiteral("cl") + value, named)) {
        color = named;
    } else if (hashed) {
        try {
            color = HTMLHexToColor(value);
        } catch (const std::exception &) {
        }
    }
    sample.FontColor = color;

    value = GetCSSProperty(block, QStringLiteral("FONT-SIZE"));
    value.remove(QStringLiteral("PT"), Qt::CaseInsensitive);
    bool ok = false;
    // Whole numbers only: "12PT" becomes 12 and is shown at size 8 (12 x 0.7 = 8.4), while "1.5EM"
    // fails and takes the default. Highlight's default of 19 points gives 13 (13.3).
    int points = trimChars(value, QStringLiteral("\r\n .")).toInt(&ok);
    if (!ok)
        points = highlight ? 19 : 15;
    sample.Size = int(Round(points * 0.7));

    value = GetCSSProperty(block, QStringLiteral("FONT-WEIGHT"));
    if (value.isEmpty())
        value = highlight ? QStringLiteral("BOLD") : QStringLiteral("NORMAL");
    // Every value but these two counts as bold, such as "BOLDER" or "700". A missing weight was
    // filled in just above, as bold for Highlight only.
    sample.Bold = value != QLatin1String("NORMAL") && value != QLatin1String("LIGHTER");

    value = GetCSSProperty(block, QStringLiteral("FONT-STYLE"));
    sample.Italic = !value.isEmpty() && value != QLatin1String("NORMAL");

    value = GetCSSProperty(block, QStringLiteral("FONT-FAMILY"));
    sample.Family = value.isEmpty() ? QStringLiteral("Arial") : value;
    return sample;
}

QString StyleBlock(const QString &selector, const TStyleSample &sample)
{
    // Undoes the 0.7 scaling: size 14 is written as 20 points. Size 180 would give 257 and throws,
    // and so does a negative size such as the -1 that QFont::pointSize returns for a font set in
    // pixels.
    const int64_t points = Round(sample.Size / 0.7);
    if (points < 0 || points > 255)
        throw std::range_error("Range check error");
    const QString crlf = QStringLiteral("\r\n");
    // The block holds just these six properties, so any other declaration in the class is gone
    // once this text replaces the old block.
    return selector + crlf + u'{' + crlf + QStringLiteral("BACKGROUND-COLOR: #") + ColorToHTMLHex(sample.Background)
           + u';' + crlf + QStringLiteral("COLOR: #") + ColorToHTMLHex(sample.FontColor) + u';' + crlf
           + QStringLiteral("FONT-FAMILY: ") + sample.Family + u';' + crlf
           + (sample.Italic ? QStringLiteral("FONT-STYLE: italic;") : QStringLiteral("FONT-STYLE: normal;")) + crlf
           + (sample.Bold ? QStringLiteral("FONT-WEIGHT: bold;") : QStringLiteral("FONT-WEIGHT: normal;")) + crlf
           + QStringLiteral("FONT-SIZE: ") + QString::number(points) + QStringLiteral("pt;") + crlf + u'}';
}

QString ReplaceClass(const QString &CSS, const QString &selector, const QString &block)
{
    const QString old = GetClassBlock(CSS, selector);
    // A missing class is appended on a new line, which leaves the rest of the sheet as it was.
    if (old.isEmpty())
        return CSS + QStringLiteral("\r\n") + block;
    QString text = CSS;
    // Replaces by content, not by position, so an identical second copy of the block is changed as
    // well.
    text.replace(old, block, Qt::CaseInsensitive);
    return text;
}

QString DeleteClass(const QString &CSS, const QString &selector)
{
    const QString old = GetClassBlock(CSS, selector);
    QString text = CSS;
    // A sheet without the class comes back unchanged.
    if (!old.isEmpty())
        text.remove(old, Qt::CaseInsensitive);
    return text;
}

// ---- The editor ----

TStylesheetEditor::TStylesheetEditor(QWidget *parent, int Posit, const QString &style)
    : QDialog(parent), ThePosit(Posit), TheStyle(style)
{
    setObjectName(QStringLiteral("StylesheetEditor"));
    setWindowTitle(QStringLiteral("Quorvalen Stylesheet"));
    if (QWidget *main = MainForm())
        setFont(main->font());
    auto *grid = new QGridLayout(this);
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    MemberName = new QLabel(this);
    MemberName->setObjectName(QStringLiteral("MemberName"));
    StyleFilename = new QLabel(this);
    StyleFilename->setObjectName(QStringLiteral("StyleFilename"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(StyleNames());
    QuestionFontButton = button("QuestionFontButton", QStringLiteral("&Font"));
    QuestionFontButton->setToolTip(QStringLiteral("Default question font used in question text components"));
    Color = button("Color", QStringLiteral("&Background color"));
    FontColor = button("FontColor", QStringLiteral("Font &color"));
    FontColor->setToolTip(QStringLiteral("Default question font used in question text components"));
    Sample = new QPlainTextEdit(this);
    Sample->setObjectName(QStringLiteral("Sample"));
    Sample->setReadOnly(true);
    Sample->setMinimumSize(320, 90);
    View = button("View", QStringLiteral("View"));
    Edit = button("Edit", QStringLiteral("Edit"));
    OK = button("OK", QStringLiteral("&OK"));
    Default = button("Default", QStringLiteral("Delete"));
    CloseBtn = button("CloseBtn", QStringLiteral("Close"));
    grid->addWidget(MemberName, 0, 0, 1, 4);
    grid->addWidget(StyleFilename, 1, 0, 1, 4);
    grid->addWidget(ComboBox1, 2, 0, 1, 2);
    grid->addWidget(QuestionFontButton, 3, 0);
    grid->addWidget(Color, 3, 1);
    grid->addWidget(FontColor, 3, 2);
    grid->addWidget(Sample, 4, 0, 1, 4);
    grid->addWidget(View, 5, 0);
    grid->addWidget(Edit, 5, 1);
    grid->addWidget(Default, 5, 2);
    grid->addWidget(OK, 6, 2);
    grid->addWidget(CloseBtn, 6, 3);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(QuestionFontButton, &QPushButton::clicked, this, [this] { QuestionFontButtonClick(); });
    connect(Color, &QPushButton::clicked, this, [this] { ColorClick(); });
    connect(FontColor, &QPushButton::clicked, this, [this] { FontColorClick(); });
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Default, &QPushButton::clicked, this, [this] { DeleteStyle(); });
    connect(View, &QPushButton::clicked, this, [this] { ShellOpenFile(TheFile); });
    connect(Edit, &QPushButton::clicked, this, [this] { ShellEditFile(TheFile); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { reject(); });

    // Opening.
    TDatabase *db = Database();
    // A database object that is not open is treated like none, which leads to the default
    // stylesheet in the program folder.
    if (db && !db->Opened())
        db = nullptr;
    if (db && db->StyleRegistry) {
        static_cast<TStyleRegistry *>(db->StyleRegistry)->GetStyleSheetFile(ThePosit, TheFile);
    } else {
        EnsureDefaultStyleSheet();
        TheFile = ProgramPath(QStringLiteral("bin/quorvalen.css"));
    }
    PName = QStringLiteral("BODY");
    // Without an open database and its style registry the default sheet is edited whatever
    // ThePosit says, so the label has to say so too.
    if (ThePosit == 0 || !db || !db->StyleRegistry) {
        MemberName->setText(QStringLiteral("Default stylesheet"));
    } else {
        int at = ThePosit;
        MemberName->setText(db->StyleRegistry->GetShortName(at));
    }
    StyleFilename->setText(TheFile);
    {
        // With signals on, each index change would already load a style. They are blocked here,
        // and the single ComboBox1Change call below loads the final choice.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(1);
        const int chosen = StyleNames().indexOf(TheStyle);
        if (chosen >= 0)
            ComboBox1->setCurrentIndex(chosen);
    }
    ComboBox1Change();
}

QString TStylesheetEditor::Style() const
{
    return ComboBox1->currentText();
}

void TStylesheetEditor::ComboBox1Change()
{
    // PName must be set first, since LoadStyle looks up the class by it.
    PName = StyleSelector(Style());
    LoadStyle();
    QuestionFontButton->setFocus();
}

void TStylesheetEditor::LoadStyle()
{
    // Reading the file on each change of style also picks up what was saved meanwhile in the
    // program opened by the Edit button.
    const QString css = ReadLearnersText(TheFile);
    // A class missing from the sheet gives an empty block, and the sample then shows the defaults.
    ShowStyle(GetClassBlock(css, PName));
    if (PName == QLatin1String("BODY"))
        Sample->setPlainText(QStringLiteral("Text Sample"));
    else if (PName == QLatin1String(".Cloze"))
        Sample->setPlainText(QStringLiteral("Cloze [...] Sample"));
    else
        Sample->setPlainText(Style() + QStringLiteral(" Text Sample"));
}

void TStylesheetEditor::ShowStyle(const QString &Block)
{
    Shown = SampleFromBlock(Block, Style());
    ApplySample();
}

void TStylesheetEditor::ApplySample()
{
    QFont font(Shown.Family);
    // QFont needs a size above zero. Only the display is raised to 1; Shown.Size keeps its value,
    // and that is what gets written.
    font.setPointSize(std::max(1, Shown.Size));
    font.setBold(Shown.Bold);
    font.setItalic(Shown.Italic);
    Sample->setFont(font);
    QPalette palette = Sample->palette();
    palette.setColor(QPalette::Base, ColorToQColor(Shown.Background));
    palette.setColor(QPalette::Text, ColorToQColor(Shown.FontColor));
    Sample->setPalette(palette);
}

void TStylesheetEditor::WriteFile(const QString &text)
{
    // The sheet keeps the encoding it was written in outside the program.
    RewriteTextFile(TheFile, text);
    Services().ElementWindow().RefreshElement();
}

void TStylesheetEditor::WriteStyle()
{
    try {
        const QString css = ReadLearnersText(TheFile);
        // StyleBlock runs before WriteFile, so a size out of range leaves the file untouched. Only
        // that error is handled here; others pass on to the caller.
        WriteFile(ReplaceClass(css, PName, StyleBlock(PName, Shown)));
    } catch (const std::range_error &e) {
        ErrorMsgExc(QStringLiteral("Range check error"), &e);
    }
}

void TStylesheetEditor::DeleteStyle()
{
    WriteFile(DeleteClass(ReadLearnersText(TheFile), PName));
    // PName stays the same and Shown now holds the defaults, so clicking OK afterwards adds the
    // class again with them.
    ShowStyle(QString());
    raise();
}

void TStylesheetEditor::QuestionFontButtonClick()
{
    QFontDialog dialog(Sample->font(), this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    Shown.Family = chosen.family();
    Shown.Size = chosen.pointSize();
    Shown.Bold = chosen.bold();
    Shown.Italic = chosen.italic();
    ApplySample();
    // The choice goes into the file at once, not on OK, so the Close button does not take it back.
    WriteStyle();
    raise();
}

void TStylesheetEditor::ChooseColor(TColor &color)
{
    QColorDialog dialog(ColorToQColor(color), this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    // color refers to a field of Shown, so this assignment is what ApplySample and WriteStyle pick
    // up. Cancelling the dialog returns earlier and leaves both the sample and the file alone.
    color = QColorToColor(dialog.selectedColor());
    ApplySample();
    WriteStyle();
    raise();
}

void TStylesheetEditor::ColorClick()
{
    ChooseColor(Shown.Background);
}

void TStylesheetEditor::FontColorClick()
{
    ChooseColor(Shown.FontColor);
}

void TStylesheetEditor::OKClick()
{
    // Writes the class even if nothing was changed, which adds it to a sheet that lacked it. The
    // dialog also closes after a range error, which WriteStyle has reported by then.
    WriteStyle();
    accept();
}

void EditStyleSheet(int &Posit, const QString &StyleName)
{
    try {
        // The constructor already finds and reads the sheet, so it sits inside the try: an
        // exception there becomes a message and no dialog opens.
        TStylesheetEditor editor(Services().ElementWindow().DialogOwner(), Posit, StyleName);
        ShowModal(&editor);
        Services().ElementWindow().RefreshElement();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot edit stylesheet"), &e);
    }
}
