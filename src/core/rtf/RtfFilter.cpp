/*
 * Edits RTF source as a plain string: it searches for literal control words and cuts or replaces
 * them, without parsing groups. One process-wide option string picks the passes; it is loaded from
 * and saved to the settings, changed through a check list, and handed by FilterRTF to
 * FilterRTFWith. That function runs a fixed table of passes, whatever the order of the letters,
 * and a later pass works on the result of the earlier ones. FilterTextFile puts file reading and
 * writing around this, or sends a page through the HTML filter instead.
 */
#include "core/rtf/RtfFilter.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/dialogs/ProgressBox.h"
#include "core/Services.h"
#include "core/text/StoredPages.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "platform/AnsiCodec.h"
#include "platform/IniFile.h"

#include <memory>

QString RTFFilterOptions = DefaultRTFFilterOptions;

namespace {

const QString Section = QStringLiteral("Reading");
const QString Key = QStringLiteral("RTF filter");

// The filters run on the RTF source as plain text; each is one step of the
// progress box.
void removeTags(QString &s)
{
    RemoveTaggedText(s, QStringLiteral("<"), QStringLiteral(">"));
}

void removeLinks(QString &s)
{
    for (const char *open : {"<HELP=", "<MS-ITS", "<http", "<ftp:", "<file://", "<CHM=", "<EXEC=", "<../"})
        RemoveTaggedText(s, QString::fromLatin1(open), QStringLiteral(">"));
    for (const char *close : {".html>", ".htm>", ".asp>", ".exe>", ".jpg>", ".jpeg>", ".gif>"})
        RemoveTaggedText(s, QStringLiteral("</"), QString::fromLatin1(close));
    RemoveTaggedText(s, QStringLiteral("<javascript"), QStringLiteral(">"));
    RemoveTaggedText(s, QStringLiteral("<mailto:"), QStringLiteral(">"));
    ReplaceAllText(s, QStringLiteral("\\ul "), QStringLiteral(" "));
    ReplaceAllText(s, QStringLiteral("\\ul\\"), QStringLiteral("\\"));
}

void removeTables(QString &s)
{
    // A code with its parameter, up to the next control word, whose "\" stays.
    QString cut;
    // "\cellx" has to go before "\cell" is replaced below, or "\cellx2880" would turn into "  |
    // x2880".
    for (const char *code : {"\\trgaph", "\\brdrw", "\\cellx"})
        CutBetweenDelimitersExt(s, cut, QString::fromLatin1(code), false, true, QStringLiteral("\\"),
                                QStringLiteral("\\"));
    for (const char *code : {"\\trowd", "\\clbrdrt", "\\brdrs", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr", "\\intbl"})
        ReplaceAllText(s, QString::fromLatin1(code), QString());
    // The bar keeps the texts of neighbouring cells apart once the table codes are gone.
    ReplaceAllText(s, QStringLiteral("\\cell"), QStringLiteral("  |  "));
}

void removeBullets(QString &s)
{
    ReplaceAllText(s, QStringLiteral("\\'b7"), QString());
    ReplaceAllText(s, QStringLiteral("\\pnlvlblt"), QString());
}

void replaceTabs(QString &s)
{
    ReplaceAllText(s, QStringLiteral("\\tab"), QStringLiteral("*"));
}

void collapseSpaces(QString &s)
{
    ReplaceAllText(s, QStringLiteral("   "), QStringLiteral(" "));
}

void greyWhiteFont(QString &s)
{
    // This edits the colour table entry and not the text that uses it, so the "\cfN" indices stay
    // valid.
    ReplaceAllText(s, QStringLiteral("\\red255\\green255\\blue255"), QStringLiteral("\\red210\\green210\\blue210"));
}

} // namespace

void ReadRTFFilterOptions(const TCustomIniFile &Ini)
{
    const QString value = Ini.ReadString(Section, Key, DefaultRTFFilterOptions);
    // Only the length is tested, not the letters or their order, because ChooseRTFFilterOptions
    // stores them in another order than the default.
    RTFFilterOptions = value.size() == DefaultRTFFilterOptions.size() ? value : DefaultRTFFilterOptions;
}

void WriteRTFFilterOptions(TCustomIniFile &Ini)
{
    Ini.WriteString(Section, Key, RTFFilterOptions);
}

bool ChooseRTFFilterOptions()
{
    // The letters in the order of the captions, each in the case of the current
    // options (the filter finds a letter wherever it stands).
    const QString letters = QStringLiteral("TBASWHRD");
    const QStringList captions = {QStringLiteral("Tables"),          QStringLiteral("Bullets"),
                                  QStringLiteral("Tabs"),            QStringLiteral("Multiple spaces"),
                                  QStringLiteral("White font"),      QStringLiteral("Hyperlinks"),
                                  QStringLiteral("All angle brackets!"), QStringLiteral("Display size gain")};
    QString variables;
    // The default "TWBASHrd" becomes "TBASWHrd" here, so that position N belongs to caption N.
    for (QChar letter : letters)
        variables += RTFFilterOptions.contains(letter, Qt::CaseSensitive) ? letter : letter.toLower();
    QString chosen;
    ChooseChecks(QStringLiteral("Select RTF codes to be filtered:"), variables, captions, chosen);
    // An empty result leaves the current options as they were.
    if (chosen.isEmpty())
        return false;
    RTFFilterOptions = chosen;
    return true;
}

QString FilterRTF(const QString &Text)
{
    return FilterRTFWith(Text, RTFFilterOptions);
}

QString FilterRTFWith(const QString &Text, const QString &Options)
{
    QString s = Text;
    const qsizetype protect = IndexOfText(QStringLiteral("\\protect\\"), s);
    if (protect >= 0) {
        // The match is 9 characters long and includes the backslash of the next control word,
        // which is put back: "\protect\b" becomes "\b".
        s.replace(protect, 9, u'\\');
        InfoMsg(QStringLiteral("Warning! This text is marked as read-only\r\n"
                               "The changes will take place only when you reenter this element"));
    }
    TWaitCursor wait;
    std::unique_ptr<TProgressBox> box;
    if (s.size() > 1000) {
        box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
        box->Show(QStringLiteral("Filtering"), Options.size());
    }
    // The letters are tested as written: a lower-case letter is off.
    const struct {
        char letter;
        void (*filter)(QString &);
    } steps[] = {{'R', removeTags},     {'H', removeLinks},    {'T', removeTables},  {'B', removeBullets},
                 {'A', replaceTabs},    {'S', collapseSpaces}, {'W', greyWhiteFont}};
    // The table order counts: angle brackets go before the link patterns look for them, and the
    // padding that removeTables adds is there when spaces are collapsed.
    for (const auto &step : steps) {
        if (Options.contains(QLatin1Char(step.letter), Qt::CaseSensitive))
            step.filter(s);
        if (box)
            box->AddDone(1);
    }
    // The result is never empty, even when the filters removed everything.
    if (s.isEmpty())
        s = QStringLiteral("RTF code");
    return s;
}

void FilterTextFile(const QString &FileName, int Mode, const QString &HTMLOptions)
{
    if (Mode != 1 && Mode != 2)
        return;
    // Reading and writing report their own failures. RTF is 8-bit text in
    // the code page; a page is read and written as a stored page.
    const QString text = Mode == 1 ? AnsiToString(ReadTextFile(FileName)) : ReadStoredPage(FileName);
    // Without this return, FilterRTF would put its "RTF code" placeholder into an empty file.
    if (text.isEmpty())
        return;
    QString filtered;
    if (Mode == 1)
        filtered = FilterRTF(text);
    else
        Services().Exchange().FilterHTML(
            text, HTMLOptions.isEmpty() ? Services().Exchange().HTMLFilterOptions() : HTMLOptions, filtered);
    if (filtered == text)
        return;
    if (Mode == 1)
        WriteStringToTextFile(FileName, StringToAnsi(filtered));
    else
        WriteStoredPage(FileName, filtered);
}
