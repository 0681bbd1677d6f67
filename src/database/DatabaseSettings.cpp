// The collection settings file collection.ini: read once when the collection
// opens and written once when it closes. Reading hands the values to the
// collection object, to the process-wide settings (CollectionSettings.h) and
// to the windows that keep their own; writing collects them back.
#include "database/CollectionSettings.h"
#include "database/Database.h"

#include "database/seams/ContentsServices.h"
#include "core/files/Files.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/WindowPlacement.h"
#include "database/seams/MemoryServices.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"
#include "registries/filespace/Filespace.h"
#include "contents/ElementFilter.h"

#include <QFont>
#include <algorithm>
#include <climits>
#include <utility>

namespace {

// These constants are section names in collection.ini and are shared by reading and writing.
// Changing a text makes the values already stored under the old name unreachable, and their
// settings fall back to the defaults.
const QString Defaults = QStringLiteral("Defaults");
const QString Registry = QStringLiteral("Registry");
const QString Learning = QStringLiteral("Learning");
const QString Stats = QStringLiteral("Stats");
const QString Navigation = QStringLiteral("Navigation");
const QString Access = QStringLiteral("Access");
const QString PathSection = QStringLiteral("Path");
const QString Language = QStringLiteral("Language");
const QString Search = QStringLiteral("Search");
const QString Mail = QStringLiteral("E-mail");
const QString Mercy = QStringLiteral("Mercy");
const QString Browser = QStringLiteral("Browser");

// The search texts are kept as UTF-8 of at most 255 bytes, cut at a character.
QByteArray searchText(const QString &text)
{
    // Every UTF-16 unit takes at least one byte in UTF-8, so nothing past 255 units could fit
    // anyway and the loop starts from a short text. A hundred characters of three bytes each give
    // 300 bytes and are cut to 85, which is exactly 255.
    QString cut = text.left(255);
    QByteArray bytes = cut.toUtf8();
    while (bytes.size() > 255) {
        // A character stored as a surrogate pair loses both units at once; removing only the low
        // one would leave half a character behind.
        cut.chop(cut.size() >= 2 && cut.back().isLowSurrogate() ? 2 : 1);
        bytes = cut.toUtf8();
    }
    return bytes;
}

// Reads keys with their defaults. A number outside the range of its setting
// is noted and the setting takes its default, so the keys after it are read
// all the same.
class TSettingsReader {
public:
    // Keeps a reference to the ini object, so that object must outlive the reader and must not be
    // replaced while the reader is in use.
    explicit TSettingsReader(const TCustomIniFile &ini) : FIni(ini) {}

    QString String(const QString &section, const QString &key, const QString &def) const
    {
        return FIni.ReadString(section, key, def);
    }
    bool Bool(const QString &section, const QString &key, bool def) const { return FIni.ReadBool(section, key, def); }
    double Real(const QString &section, const QString &key, double def) const
    {
        return FIni.ReadFloat(section, key, def);
    }
    // A missing key or text that is no 64-bit number gives the default without a note. A number
    // outside low..high is noted and gives the default too: "Sound Mode=300" read through Byte
    // notes "[Learning] Sound Mode=300" and returns 0. The default itself is not checked against
    // the range.
    int Integer(const QString &section, const QString &key, int def, int64_t low = INT_MIN, int64_t high = INT_MAX)
    {
        // Read in 64 bits so that a number too large for int is recognized as out of range instead
        // of being cut down to some other value.
        int64_t value = 0;
        if (!TryStrToInt64(FIni.ReadString(section, key, QString()).trimmed(), value))
            return def;
        if (value < low || value > high) {
            FOutOfRange << QStringLiteral("[%1] %2=%3").arg(section, key).arg(value);
            return def;
        }
        return static_cast<int>(value);
    }
    int Byte(const QString &section, const QString &key, int def) { return Integer(section, key, def, 0, 255); }
    int Word(const QString &section, const QString &key, int def) { return Integer(section, key, def, 0, 65535); }
    void Font(TFont &font, const QString &prefix, const TFont &def) const
    {
        ReadFontFromIni(FIni, font, Defaults, def, prefix);
    }

    // "[section] key=value" of every number out of range, in reading order.
    const QStringList &OutOfRange() const { return FOutOfRange; }

private:
    const TCustomIniFile &FIni;
    QStringList FOutOfRange;
};

// The main window's font (the stored font's defaults without a main window).
TFont mainWindowFont()
{
    QFont font;
    return Services().MainWindow().MainFont(font) ? FontFromQFont(font) : TFont();
}

// Builds the key from the column number, counted from 1: columnKey(3, "Width") gives "Column3
// Width". Reading and writing both go through here, so their keys cannot drift apart.
QString columnKey(int i, const char *what)
{
    return QStringLiteral("Column%1 %2").arg(i).arg(QLatin1String(what));
}

} // namespace

// Built at the first call and shared from then on. The order matters, since the entry at index i -
// 1 belongs to the keys "Column<i> ...". The names keep within the 8 characters to which
// ReadBrowserColumn cuts a stored name.
const TBrowserColumns &BuiltInBrowserColumns()
{
    static const TBrowserColumns columns = {{
        {QStringLiteral("Sel"), 22},
        {QStringLiteral("No"), 55},
        {QStringLiteral("Title"), 390},
        {QStringLiteral("Prior"), 60},
        {QStringLiteral("Intrv"), 65},
        {QStringLiteral("LastRep"), 120},
        {QStringLiteral("NextRep"), 120},
        {QStringLiteral("Reps"), 30},
        {QStringLiteral("Laps"), 28},
        {QStringLiteral("Type"), 43},
        {QStringLiteral("FirstRep"), 120},
        {QStringLiteral("Dif"), 33},
        {QStringLiteral("FI"), 29},
        {QStringLiteral("AF"), 52},
        {QStringLiteral("Post"), 30},
        {QStringLiteral("Ord"), 30},
        {QStringLiteral("UF"), 52},
        {QStringLiteral("ElNo"), 53},
    }};
    return columns;
}

// ---- Opening ----

void TDatabase::OpenCollectionSettings()
{
    try {
        // Forgets the older file of a collection opened before, which WriteDatabaseConfiguration
        // would otherwise delete on behalf of this one.
        FOldSettingsFile.clear();
        const QString file = CollectionFile(QStringLiteral("collection.ini"));
        if (FileExistsFast(file)) {
            INIFile = std::make_unique<TMemIniFile>(file);
            ReadDatabaseConfiguration();
            return;
        }
        // Without collection.ini the values come from an older settings file or from the defaults.
        // INIFile is then made afresh for collection.ini, so that the later write goes to the new
        // file and not to the older one.
        ReadOldConfiguration();
        INIFile = std::make_unique<TMemIniFile>(file);
        if (!NewCollectionLayout.isEmpty()) {
            // The exchange empties NewCollectionLayout, so the layout is applied to one new
            // collection and not to the next one opened.
            const QString layout = std::exchange(NewCollectionLayout, QString());
            Services().MainWindow().SetDefaultLayout(layout);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading collection.ini file"), &e);
    }
}

// Reads an older settings file through the same ReadDatabaseConfiguration, by pointing INIFile at
// it for the time of the call. The values remain in the members, and OpenCollectionSettings sets
// up INIFile again afterwards.
void TDatabase::ReadOldConfiguration()
{
    try {
        QString file;
        // ks.ini is preferred, and system.ini is looked for only when it is missing. The name is
        // cleared after each miss, so an empty file after the loop means that neither exists.
        for (const QString &name : {QStringLiteral("ks.ini"), QStringLiteral("system.ini")}) {
            file = CollectionFile(name);
            if (FileExistsFast(file))
                break;
            file.clear();
        }
        // Without an older file the missing collection.ini gives every default.
        INIFile = std::make_unique<TMemIniFile>(file.isEmpty() ? CollectionFile(QStringLiteral("collection.ini"))
                                                               : file);
        ReadDatabaseConfiguration();
        INIFile.reset();
        // The older file goes once collection.ini has been written (at the
        // first close), so the settings are never only in memory.
        FOldSettingsFile = file;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error reading from ks.ini"));
    }
}

// ---- Reading ----

void TDatabase::ReadDatabaseConfiguration()
{
    // Fills the members, the settings in force and the windows from INIFile. Some keys pass the
    // value now in force as their default, as "Success Sound" does, so a missing key leaves that
    // setting as it was; keys with a fixed default are reset to it.
    if (!INIFile)
        return;
    TSettingsReader ini(*INIFile);
    TSettingsInForce &s = SettingsInForce;
    TDayFigures &day = DayFigures;
    try {
        // Fonts.
        const TFont main = mainWindowFont();
        ini.Font(QuestionFont, QStringLiteral("Question Font"), main);
        ini.Font(AnswerFont, QStringLiteral("Answer Font"), main);
        TFont contents;
        ini.Font(contents, QStringLiteral("Contents Font"), main);
        // The contents font is not kept in the collection. It goes straight to the tree, and
        // WriteDatabaseConfiguration asks the tree for it again.
        ContentsServices().SetTreeFont(FontToQFont(contents));
        // The default is prepared in HighlighterFont itself, the main font in bold red, and is
        // then passed as its own default.
        HighlighterFont = main;
        HighlighterFont.Color = clRed;
        HighlighterFont.Style = TFontStyles{fsBold};
        ini.Font(HighlighterFont, QStringLiteral("Highlighter Font"), HighlighterFont);

        ReadRegistryWindowPlacement();

        // Learning.
        s.SoundMode = ini.Byte(Learning, QStringLiteral("Sound Mode"), 0);
        s.SuccessSound = ini.Integer(Learning, QStringLiteral("Success Sound"), s.SuccessSound);
        s.FailureSound = ini.Integer(Learning, QStringLiteral("Failure Sound"), s.FailureSound);
        s.RandomizeDrill = ini.Bool(Learning, QStringLiteral("Randomize drill"), true);
        s.SkipDrill = ini.Bool(Learning, QStringLiteral("Skip drill"), false);
        s.AutoSort = ini.Bool(Learning, QStringLiteral("Auto-sort"), s.AutoSort);
        s.AutoPostpone = ini.Bool(Learning, QStringLiteral("Auto-postpone"), s.AutoPostpone);
        // Day numbers are read as 16-bit values, 0 to 65535, the same range as the stored day of
        // the statistics below.
        LastAutoSort = ini.Word(Learning, QStringLiteral("Last Auto-sort"), 0);
        LastAutoPostpone = ini.Word(Learning, QStringLiteral("Last Auto-postpone"), 0);
        s.BranchRoot = ini.Integer(Learning, QStringLiteral("Branch root"), 0);
        s.SubsetTitle = ini.String(Learning, QStringLiteral("Subset title"), QString());
        s.SubsetDate = ini.String(Learning, QStringLiteral("Subset date"), QString());
        s.SubsetFile = ini.String(Learning, QStringLiteral("Subset file"), QString());
        s.HighlightString = ini.String(Learning, QStringLiteral("Highlight string"), QString());
        s.HighlightStringBis = ini.String(Learning, QStringLiteral("Highlight string bis"), QString());
        // The range 0 to lmDrill is checked before the cast, so a number with no matching mode
        // becomes 0 and is reported at the end.
        s.LearningMode = static_cast<TLearningMode>(ini.Integer(Learning, QStringLiteral("Learning mode"), 0, 0, lmDrill));
        s.LeechMode = ini.Byte(Learning, QStringLiteral("Leech mode"), 1);
        s.HuntSemiLeeches = ini.Bool(Learning, QStringLiteral("Hunt SemiLeeches"), true);
        s.ItemSorting = ini.Real(Learning, QStringLiteral("Item Sorting"), s.ItemSorting);
        s.TopicSorting = ini.Real(Learning, QStringLiteral("Topic Sorting"), s.TopicSorting);
        s.TopicProportion = ini.Real(Learning, QStringLiteral("Topic Proportion"), s.TopicProportion);

        // The figures of the day: carried on the same day, afresh on a new one.
        const int storedDay = ini.Word(Stats, QStringLiteral("Day"), 0);
        s.QV16vsQV17Log = ini.Bool(QStringLiteral("Algorithm"), QStringLiteral("QV16vsQV17 log"), true);
        // The burdens in the header serve as the defaults on the same day and as the starting
        // values on a new one.
        const double headerItemBurden = DataRecord.ItemBurden.ToDouble();
        const double headerTopicBurden = DataRecord.TopicBurden.ToDouble();
        // All figures are reset before the branch, so on a new day whatever is not set below holds
        // its initial value and nothing of an earlier collection remains.
        day = TDayFigures();
        // Start of the span that WriteDatabaseConfiguration adds to the day's time.
        day.StartTime = ClockNow();
        if (Today() == storedDay) {
            day.Day = uint16_t(storedDay);
            day.ItemBurden = ini.Real(Stats, QStringLiteral("Item Burden"), headerItemBurden);
            day.TopicBurden = ini.Real(Stats, QStringLiteral("Topic Burden"), headerTopicBurden);
            day.Repetitions = ini.Word(Stats, QStringLiteral("Repetitions"), 0);
            day.Lapses = ini.Word(Stats, QStringLiteral("Lapses"), 0);
            day.Time = ini.Real(Stats, QStringLiteral("Time"), 0);
            day.RepTime = ini.Real(Stats, QStringLiteral("RepTime"), 0);
            day.MaxOutstanding = ini.Integer(Stats, QStringLiteral("Max outstanding"), 0);
            day.QV16R = ini.Real(Stats, QStringLiteral("QV16 R"), 0.9);
            day.QV17R = ini.Real(Stats, QStringLiteral("QV17 R"), 0.9);
            day.QV16Metric = ini.Real(Stats, QStringLiteral("QV16 Metric"), 0);
            day.QV17Metric = ini.Real(Stats, QStringLiteral("QV17 Metric"), 0);
            day.Recall = ini.Real(Stats, QStringLiteral("Recall"), 0.9);
            day.Cases = ini.Integer(Stats, QStringLiteral("QV16vQV17 metric cases"), 0);
            // The file holds averages, while the running totals are rebuilt from them: 4 cases
            // with an R of 0.9 give a sum of 3.6. The metrics are roots of mean squares, so a
            // metric of 0.2 over 4 cases gives 0.2 * 0.2 * 4 = 0.16. Without cases every total is
            // 0.
            day.QV16RSum = day.Cases * day.QV16R;
            day.QV17RSum = day.Cases * day.QV17R;
            day.QV16MetricSquares = day.QV16Metric * day.QV16Metric * day.Cases;
            day.QV17MetricSquares = day.QV17Metric * day.QV17Metric * day.Cases;
            day.RecallSum = day.Cases * day.Recall;
        } else {
            // Today() can lie below 1, as ReadDataRecord expects. The clamp turns -3 into 0, where
            // the bare cast to 16 bits would make it 65533.
            day.Day = uint16_t(std::clamp(Today(), 0, 65535));
            day.ItemBurden = headerItemBurden;
            day.TopicBurden = headerTopicBurden;
            // Only a new day clears these totals; on the same day they are left alone, as the
            // comparison goes on.
            MemoryServices().ResetComparisonTotals();
        }

        // Navigation.
        TContentsServices &tree = ContentsServices();
        tree.SetSynch(ini.Bool(Navigation, QStringLiteral("Synchronize Element with Contents"), true));
        tree.SetAutoScroll(ini.Bool(Navigation, QStringLiteral("Auto-Scroll Contents"), false));
        tree.SetSorted(ini.Bool(Navigation, QStringLiteral("Auto-Sort Contents"), false));
        // The range ntTopic to ntPending is checked before the cast, and any other number falls
        // back to ntElement.
        Services().ElementWindow().SetNextElementMode(static_cast<TNextElementMode>(
            ini.Integer(Navigation, QStringLiteral("Next Element Mode"), ntElement, ntTopic, ntPending)));
        CurrentConceptNo = ini.Integer(QStringLiteral("Concepts"), QStringLiteral("Current Concept"), 1);
        CurrentTasklistNo = ini.Integer(QStringLiteral("Append"), QStringLiteral("Current Tasklist"), 1);
        ChildrenLimit = ini.Word(QStringLiteral("Append"), QStringLiteral("Children Limit"), 100);

        // The settings above have been taken over by now, while those below keep their former
        // values if the call returns from here.
        if (MustBeReadOnly()) {
            ErrorMsg(QStringLiteral("Cannot use collection in read only mode"));
            HaltProgram();
            return;
        }

        // Access.
        s.EditOnClick = ini.Bool(Access, QStringLiteral("Edit On Click"), true);
        s.Level = ini.Byte(Access, QStringLiteral("Level"), s.Level);
        s.CompileLexicon = ini.Bool(Access, QStringLiteral("Compile Lexicon"), false);
        s.DefaultElement = ini.Integer(Access, QStringLiteral("Default Element"), 0);
        LastRecoveryDate = ini.Real(Access, QStringLiteral("Last recovery"), 0);

        // Secondary storage: the collection folder when none is set.
        QString secondary =
            ExcludeTrailingBackslash(ini.String(QStringLiteral("Storage"), QStringLiteral("Secondary"), DatabasePath()));
        // An empty text stands for the collection folder. WriteDatabaseConfiguration stores it
        // that way, so a collection moved to another place finds its storage at the new path and
        // not at the old one.
        if (secondary.isEmpty())
            secondary = DatabasePath();
        if (Filespace)
            Filespace->SecondarySpace = secondary;

        // Paths.
        const QString reports = DatabasePath() + QStringLiteral("/reports");
        // The table gives the key and the member of each path, so a new path needs only a new row
        // there. Members that get no default in this loop become empty when their key is missing.
        for (const TPathField &f : PathFields) {
            QString def; // texts, pages and exports go to the reports folder
            if (f.Member == &TDatabase::TextPath || f.Member == &TDatabase::HTMPath || f.Member == &TDatabase::XMLPath)
                def = reports;
            else if (f.Member == &TDatabase::SubsetPath)
                def = DatabasePath() + QStringLiteral("/subsets");
            this->*f.Member = ini.String(PathSection, QLatin1String(f.Key), def);
        }
        FilterFile = ini.String(PathSection, QStringLiteral("Replace filter"), QString());
        s.SleepLogs = ini.String(PathSection, QStringLiteral("Sleep logs"), QString());
        s.BackgroundPicture = ini.String(PathSection, QStringLiteral("Background picture"), QString());

        // Languages.
        SystemTranslation = ini.String(Language, QStringLiteral("System Translation"), QStringLiteral("None"));
        // A key that is present but empty would escape the default above, so it is brought to
        // "None" here.
        if (SystemTranslation.isEmpty())
            SystemTranslation = QStringLiteral("None");
        TranslationFontName = ini.String(Language, QStringLiteral("Translation Font"), QString());
        TranslationFontCharset = ini.Byte(Language, QStringLiteral("Translation Font Charset"), 1);
        // Written in capitals here, unlike the translation's "None"; both are compared without
        // regard to case when the registries are created.
        Phonetics = ini.String(Language, QStringLiteral("Phonetic Transcription"), QStringLiteral("NONE"));
        PhoneticFont = ini.String(Language, QStringLiteral("Phonetic Transcription Font"), QStringLiteral("Arial"));
        s.PhoneticOnMouseMove = ini.Bool(Language, QStringLiteral("Phonetic transcription on mouse move"), false);
        s.TranslationOnMouseMove = ini.Bool(Language, QStringLiteral("Translation on mouse move"), false);
        s.TranslateSoundsOnMouseMove = ini.Bool(Language, QStringLiteral("Translate sounds on mouse move"), true);
        s.PhoneticOnMiddleClick = ini.Bool(Language, QStringLiteral("Phonetic transcription on middle click"), false);
        s.TranslationOnMiddleClick = ini.Bool(Language, QStringLiteral("Translation on middle click"), false);
        // Only one of the two may act on the same gesture. If both are stored as on, translation
        // wins for mouse movement, while the phonetic transcription wins for the middle click in
        // the next test.
        if (s.TranslationOnMouseMove)
            s.PhoneticOnMouseMove = false;
        if (s.PhoneticOnMiddleClick)
            s.TranslationOnMiddleClick = false;

        // Display defaults.
        s.UseHTMLFont = ini.Bool(Defaults, QStringLiteral("Use HTML font"), false);
        // Hints are switched off first, which also makes false the default of the key read below.
        // A simplified main window turns them on without looking at the key, and the write then
        // leaves the key alone, so the user's own choice survives.
        s.Hints = false;
        Services().MainWindow().ShowHints(false);
        if (Services().MainWindow().IsSimplified())
            s.Hints = true;
        else
            s.Hints = ini.Bool(Defaults, QStringLiteral("Hints"), s.Hints);
        Services().MainWindow().ShowHints(s.Hints);
        s.MarkStatusBorders = ini.Bool(Defaults, QStringLiteral("Mark status borders"), true);
        DefaultFontItem = ini.Integer(Defaults, QStringLiteral("Text Font"), 0);
        s.TextAlign = ini.Byte(Defaults, QStringLiteral("Text Align"), 0);
        // This key lives in the section "Default", not "Defaults". The write uses the same name,
        // and changing one side alone would lose the setting.
        s.UseRTL = ini.Bool(QStringLiteral("Default"), QStringLiteral("Use RTL"), false);
        DefaultTextBkColor = ini.Integer(Defaults, QStringLiteral("Text Background Color"), -1);
        s.Background = ini.Integer(Defaults, QStringLiteral("Background"), 0);
        // The default comes from a freshly made TSettingsInForce, so the colour of a collection
        // opened earlier is not carried over.
        s.BackgroundColor = ini.Integer(Defaults, QStringLiteral("Background Color"), TSettingsInForce().BackgroundColor);
        DefaultSoundDisplayAt = ini.Byte(Defaults, QStringLiteral("Sound Display At"), 255);
        AuthorName = ini.String(Defaults, QStringLiteral("Author"), OwnerName);

        // Search.
        s.LastString = searchText(ini.String(Search, QStringLiteral("Last string"), QString()));
        // Without a key of its own the replacement starts out as the last search text. LastString
        // therefore has to be read first.
        s.ReplaceString = searchText(
            ini.String(Search, QStringLiteral("Replace string"), QString::fromUtf8(s.LastString)));
        // The spelling of this key is part of the file format, and the write uses the same one.
        s.LastDefinition = ini.String(Search, QStringLiteral("Last defnition"), QString());
        s.ShowDetails = ini.Bool(Search, QStringLiteral("Show details"), false);

        // Mail.
        s.FAQFile = ini.String(Mail, QStringLiteral("FAQ file"), reports + QStringLiteral("/faq.htm"));
        s.Prefixes = ini.Bool(Mail, QStringLiteral("Prefixes"), true);
        s.Mailer = ini.String(Mail, QStringLiteral("Mailer"), s.Mailer);
        s.MailFolder = ini.String(Mail, QStringLiteral("Folder"), s.MailFolder);

        s.FilterHTML = ini.Bool(QStringLiteral("Security"), QStringLiteral("Filter HTML"), true);

        // Mercy rescheduling.
        s.MercyImportance = ini.Byte(Mercy, QStringLiteral("Importance"), 5);
        s.MercyLateness = ini.Byte(Mercy, QStringLiteral("Lateness"), 1);
        s.MercyEasiness = ini.Byte(Mercy, QStringLiteral("Easiness"), 6);
        s.MercyInvestment = ini.Byte(Mercy, QStringLiteral("Investment"), 10);
        s.MercyRecency = ini.Byte(Mercy, QStringLiteral("Recency"), 8);
        s.MercyMode = ini.Integer(Mercy, QStringLiteral("Mode"), 3);

        Theme = ini.String(Defaults, QStringLiteral("Theme"), QString());
        ContentsServices().ReadFilter(GeneralFilter, QStringLiteral("Last filter"));
        ContentsServices().ReadFilter(LeechFilter, QStringLiteral("Leech"));

        // Handles its own exceptions, so trouble with the columns does not stop the report of
        // numbers out of range below.
        ReadBrowserColumns();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read collection.ini file"), &e);
        return;
    }
    // All the numbers refused during the reading are reported in one message. The exception object
    // is only built to be shown, never thrown, since the settings concerned already hold their
    // defaults.
    if (!ini.OutOfRange().isEmpty()) {
        const ERangeError e(QStringLiteral("Value out of range: ") + ini.OutOfRange().join(QStringLiteral("\r\n")));
        ErrorMsgExc(QStringLiteral("Cannot read collection.ini file"), &e);
    }
}

void TDatabase::ReadBrowserColumns()
{
    try {
        if (!INIFile)
            return;
        // A missing name for the last column means that the section does not hold the full set of
        // columns. It is erased as a whole, so that stored names and widths are not mixed with
        // built-in ones that belong to other positions.
        if (INIFile->ReadString(Browser, columnKey(BrowserColumnCount, "Name"), QString()).isEmpty())
            INIFile->EraseSection(Browser);
        for (int i = 1; i <= BrowserColumnCount; ++i)
            ReadBrowserColumn(i);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading browser parameters"), &e);
    }
}

// Columns are numbered from 1 in the file and from 0 in the arrays, hence i - 1. at() throws for a
// number out of range, and ReadBrowserColumns reports it.
void TDatabase::ReadBrowserColumn(int i)
{
    const TBrowserColumn &builtIn = BuiltInBrowserColumns().at(i - 1);
    TBrowserColumn &column = BrowserColumns.at(i - 1);
    column.Name = INIFile->ReadString(Browser, columnKey(i, "Name"), QString()).left(8);
    if (column.Name.isEmpty())
        column.Name = builtIn.Name;
    // Zero serves as the sign of a missing width, so a stored width of 0 also gives the built-in
    // one.
    column.Width = INIFile->ReadInteger(Browser, columnKey(i, "Width"), 0);
    if (column.Width == 0)
        column.Width = builtIn.Width;
}

// ---- Writing ----

void TDatabase::WriteDatabaseConfiguration()
{
    // Collects the values from where ReadDatabaseConfiguration put them, under the same sections
    // and keys. A key changed here has to be changed there as well.
    if (!INIFile)
        return;
    TCustomIniFile &ini = *INIFile;
    const TSettingsInForce &s = SettingsInForce;
    TDayFigures &day = DayFigures;
    try {
        WriteFontToIni(ini, QuestionFont, Defaults, QStringLiteral("Question Font"));
        WriteFontToIni(ini, AnswerFont, Defaults, QStringLiteral("Answer Font"));
        // The tree holds the only current copy of this font, so the contents window's services
        // must still be there when the settings are written.
        WriteFontToIni(ini, FontFromQFont(ContentsServices().TreeFont()), Defaults, QStringLiteral("Contents Font"));
        WriteFontToIni(ini, HighlighterFont, Defaults, QStringLiteral("Highlighter Font"));

        WriteRegistryWindowPlacement();

        ini.WriteInteger(Learning, QStringLiteral("Sound Mode"), s.SoundMode);
        ini.WriteInteger(Learning, QStringLiteral("Success Sound"), s.SuccessSound);
        ini.WriteInteger(Learning, QStringLiteral("Failure Sound"), s.FailureSound);
        ini.WriteBool(Learning, QStringLiteral("Hunt SemiLeeches"), s.HuntSemiLeeches);
        ini.WriteBool(Learning, QStringLiteral("Randomize drill"), s.RandomizeDrill);
        ini.WriteBool(Learning, QStringLiteral("Skip drill"), s.SkipDrill);
        ini.WriteInteger(Learning, QStringLiteral("Branch root"), s.BranchRoot);
        ini.WriteString(Learning, QStringLiteral("Subset title"), s.SubsetTitle);
        ini.WriteString(Learning, QStringLiteral("Subset date"), s.SubsetDate);
        ini.WriteString(Learning, QStringLiteral("Subset file"), s.SubsetFile);
        ini.WriteString(Learning, QStringLiteral("Highlight string"), s.HighlightString);
        ini.WriteString(Learning, QStringLiteral("Highlight string bis"), s.HighlightStringBis);
        ini.WriteInteger(Learning, QStringLiteral("Learning mode"), s.LearningMode);
        ini.WriteInteger(Learning, QStringLiteral("Leech mode"), s.LeechMode);
        ini.WriteFloat(Learning, QStringLiteral("Item Sorting"), s.ItemSorting);
        ini.WriteFloat(Learning, QStringLiteral("Topic Sorting"), s.TopicSorting);
        ini.WriteFloat(Learning, QStringLiteral("Topic Proportion"), s.TopicProportion);
        ini.WriteBool(Learning, QStringLiteral("Auto-sort"), s.AutoSort);
        ini.WriteBool(Learning, QStringLiteral("Auto-postpone"), s.AutoPostpone);
        ini.WriteInteger(Learning, QStringLiteral("Last Auto-sort"), LastAutoSort);
        ini.WriteInteger(Learning, QStringLiteral("Last Auto-postpone"), LastAutoPostpone);

        // The time of the day counts the use since the open (or the last write).
        const TDateTime now = ClockNow();
        // The span is in days, so use from 10:00 to 11:30 adds 0.0625. If the clock was set back
        // the difference is negative and counts as 0 instead of shortening the day's time.
        day.Time += std::max(0.0, now - day.StartTime);
        // Moves the start to the present, so that a second write does not count the same span
        // again.
        day.StartTime = now;
        // A missing queue counts as empty here. Writing must therefore come before FreeQueues, or
        // the maximum would be set to 0 even with elements still outstanding.
        const bool nothingOutstanding =
            (!Outstanding || Outstanding->Size == 0) && (!Drill || Drill->Size == 0);
        if (nothingOutstanding)
            day.MaxOutstanding = 0;
        // Stores the day to which the figures belong, not today's number, as the next opening
        // compares it with Today() to decide whether to carry them on.
        ini.WriteInteger(Stats, QStringLiteral("Day"), day.Day);
        ini.WriteFloat(Stats, QStringLiteral("Item Burden"), day.ItemBurden);
        ini.WriteFloat(Stats, QStringLiteral("Topic Burden"), day.TopicBurden);
        ini.WriteInteger(Stats, QStringLiteral("Repetitions"), day.Repetitions);
        ini.WriteInteger(Stats, QStringLiteral("Lapses"), day.Lapses);
        ini.WriteFloat(Stats, QStringLiteral("Time"), day.Time);
        ini.WriteFloat(Stats, QStringLiteral("RepTime"), day.RepTime);
        ini.WriteInteger(Stats, QStringLiteral("Max outstanding"), day.MaxOutstanding);
        // Only the averages, the metrics and the number of cases are stored; reading works out the
        // sums and squares from them.
        ini.WriteFloat(Stats, QStringLiteral("QV16 R"), day.QV16R);
        ini.WriteFloat(Stats, QStringLiteral("QV17 R"), day.QV17R);
        ini.WriteFloat(Stats, QStringLiteral("QV16 Metric"), day.QV16Metric);
        ini.WriteFloat(Stats, QStringLiteral("QV17 Metric"), day.QV17Metric);
        ini.WriteFloat(Stats, QStringLiteral("Recall"), day.Recall);
        ini.WriteInteger(Stats, QStringLiteral("QV16vQV17 metric cases"), day.Cases);

        const TContentsServices &tree = ContentsServices();
        ini.WriteBool(Navigation, QStringLiteral("Synchronize Element with Contents"), tree.Synch());
        ini.WriteBool(Navigation, QStringLiteral("Auto-Scroll Contents"), tree.AutoScroll());
        ini.WriteBool(Navigation, QStringLiteral("Auto-Sort Contents"), tree.Sorted());
        ini.WriteInteger(Navigation, QStringLiteral("Next Element Mode"), Services().ElementWindow().NextElementMode());
        ini.WriteInteger(QStringLiteral("Concepts"), QStringLiteral("Current Concept"), CurrentConceptNo);
        ini.WriteInteger(QStringLiteral("Append"), QStringLiteral("Current Tasklist"), CurrentTasklistNo);
        ini.WriteInteger(QStringLiteral("Append"), QStringLiteral("Children Limit"), ChildrenLimit);

        ini.WriteBool(Access, QStringLiteral("Edit On Click"), s.EditOnClick);
        ini.WriteBool(Access, QStringLiteral("Compile Lexicon"), s.CompileLexicon);
        ini.WriteInteger(Access, QStringLiteral("Default Element"), s.DefaultElement);
        ini.WriteInteger(Access, QStringLiteral("Level"), s.Level);
        ini.WriteFloat(Access, QStringLiteral("Last recovery"), LastRecoveryDate);

        const QString elements = ElementsPath();
        // Written empty when the elements lie in the collection folder, which keeps a fixed path
        // out of the file; reading turns the empty text back into the collection's path at that
        // time.
        ini.WriteString(QStringLiteral("Storage"), QStringLiteral("Secondary"),
                        SameFolder(elements, DatabasePath()) ? QString() : elements);

        for (const TPathField &f : PathFields)
            ini.WriteString(PathSection, QLatin1String(f.Key), this->*f.Member);
        ini.WriteString(PathSection, QStringLiteral("Replace filter"), FilterFile);
        ini.WriteString(PathSection, QStringLiteral("Sleep logs"), s.SleepLogs);
        ini.WriteString(PathSection, QStringLiteral("Background picture"), s.BackgroundPicture);

        ini.WriteBool(Defaults, QStringLiteral("Use HTML font"), s.UseHTMLFont);
        // A simplified window forces the hints on, so storing the value then would overwrite the
        // choice made in the full window.
        if (!Services().MainWindow().IsSimplified())
            ini.WriteBool(Defaults, QStringLiteral("Hints"), s.Hints);
        ini.WriteBool(Defaults, QStringLiteral("Mark status borders"), s.MarkStatusBorders);
        ini.WriteInteger(Defaults, QStringLiteral("Text Font"), DefaultFontItem);
        ini.WriteInteger(Defaults, QStringLiteral("Text Align"), s.TextAlign);
        ini.WriteBool(QStringLiteral("Default"), QStringLiteral("Use RTL"), s.UseRTL);
        ini.WriteInteger(Defaults, QStringLiteral("Text Background Color"), DefaultTextBkColor);
        ini.WriteInteger(Defaults, QStringLiteral("Background"), s.Background);
        ini.WriteInteger(Defaults, QStringLiteral("Sound Display At"), DefaultSoundDisplayAt);
        ini.WriteString(Defaults, QStringLiteral("Author"), AuthorName);
        ini.WriteString(Defaults, QStringLiteral("Theme"), Theme);

        ini.WriteString(Language, QStringLiteral("System Translation"), SystemTranslation);
        ini.WriteString(Language, QStringLiteral("Translation Font"), TranslationFontName);
        ini.WriteInteger(Language, QStringLiteral("Translation Font Charset"), TranslationFontCharset);
        ini.WriteString(Language, QStringLiteral("Phonetic Transcription"), Phonetics);
        ini.WriteString(Language, QStringLiteral("Phonetic Transcription Font"), PhoneticFont);
        ini.WriteBool(Language, QStringLiteral("Phonetic transcription on mouse move"), s.PhoneticOnMouseMove);
        ini.WriteBool(Language, QStringLiteral("Translation on mouse move"), s.TranslationOnMouseMove);
        ini.WriteBool(Language, QStringLiteral("Translate sounds on mouse move"), s.TranslateSoundsOnMouseMove);
        ini.WriteBool(Language, QStringLiteral("Phonetic transcription on middle click"), s.PhoneticOnMiddleClick);
        ini.WriteBool(Language, QStringLiteral("Translation on middle click"), s.TranslationOnMiddleClick);

        // The text is held as UTF-8 bytes and is turned back into a QString for the ini file;
        // reading cuts it to 255 bytes again.
        ini.WriteString(Search, QStringLiteral("Last string"), QString::fromUtf8(s.LastString));
        ini.WriteString(Search, QStringLiteral("Replace string"), QString::fromUtf8(s.ReplaceString));
        ini.WriteString(Search, QStringLiteral("Last defnition"), s.LastDefinition);
        ini.WriteBool(Search, QStringLiteral("Show details"), s.ShowDetails);

        ini.WriteString(Mail, QStringLiteral("FAQ file"), s.FAQFile);
        ini.WriteString(Mail, QStringLiteral("Mailer"), s.Mailer);
        ini.WriteString(Mail, QStringLiteral("Folder"), s.MailFolder);
        ini.WriteBool(Mail, QStringLiteral("Prefixes"), s.Prefixes);

        ini.WriteBool(QStringLiteral("Security"), QStringLiteral("Filter HTML"), s.FilterHTML);
        ini.WriteBool(QStringLiteral("Algorithm"), QStringLiteral("QV16vsQV17 log"), s.QV16vsQV17Log);

        WriteBrowserColumns();
        // The ini object works in memory, and this call puts the whole of it on disk. An exception
        // earlier on skips it, so the file is not replaced by a half-collected set of values.
        INIFile->UpdateFile();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write system configuration"), &e);
        // Leaving here also keeps the older settings file, which may only go once collection.ini
        // has been written.
        return;
    }
    // The older settings file of a converted collection has served its turn.
    if (!FOldSettingsFile.isEmpty() && DeleteFileSafe(FOldSettingsFile))
        FOldSettingsFile.clear();
}

// Catches its own exceptions, so the caller still reaches UpdateFile and saves the other settings
// when the columns fail.
void TDatabase::WriteBrowserColumns()
{
    try {
        for (int i = 1; i <= BrowserColumnCount; ++i) {
            const TBrowserColumn &column = BrowserColumns.at(i - 1);
            // Names and widths are written for all columns, including those that took built-in
            // values, so the next reading finds the last name and keeps the section.
            INIFile->WriteString(Browser, columnKey(i, "Name"), column.Name);
            INIFile->WriteInteger(Browser, columnKey(i, "Width"), column.Width);
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error writing browser parameters"));
    }
}

// ---- The registry window's placement ----

void TDatabase::ReadRegistryWindowPlacement()
{
    // The default position depends on the size of the work area, which is measured here if that
    // has not been done yet. INIFile is used without a test, as ReadDatabaseConfiguration has
    // already made sure of it.
    if (WorkAreaWidth <= 0 || WorkAreaHeight <= 0)
        MeasureWorkArea();
    TRegistryWindowPlacement &r = RegistryWindowPlacement;
    // The default lies 15% in from the edge: a work area 1920 wide gives X=288, and a height of
    // 1080 gives Y=162.
    r.X = INIFile->ReadInteger(Registry, QStringLiteral("X"), int(Round(0.15 * WorkAreaWidth)));
    r.Y = INIFile->ReadInteger(Registry, QStringLiteral("Y"), int(Round(0.15 * WorkAreaHeight)));
    r.W = INIFile->ReadInteger(Registry, QStringLiteral("W"), 0);
    r.H = INIFile->ReadInteger(Registry, QStringLiteral("H"), 0);
    r.Maximized = INIFile->ReadBool(Registry, QStringLiteral("Maximized"), false);
    r.MembersWidth = INIFile->ReadInteger(Registry, QStringLiteral("MembersWidth"), 200);
    r.ElementsHeight = INIFile->ReadInteger(Registry, QStringLiteral("ElementsHeight"), 150);
}

// Only hands the values to INIFile; they reach the disk with the UpdateFile call of
// WriteDatabaseConfiguration, which has also tested INIFile.
void TDatabase::WriteRegistryWindowPlacement()
{
    const TRegistryWindowPlacement &r = RegistryWindowPlacement;
    INIFile->WriteInteger(Registry, QStringLiteral("X"), r.X);
    INIFile->WriteInteger(Registry, QStringLiteral("Y"), r.Y);
    INIFile->WriteInteger(Registry, QStringLiteral("W"), r.W);
    INIFile->WriteInteger(Registry, QStringLiteral("H"), r.H);
    INIFile->WriteBool(Registry, QStringLiteral("Maximized"), r.Maximized);
    INIFile->WriteInteger(Registry, QStringLiteral("MembersWidth"), r.MembersWidth);
    INIFile->WriteInteger(Registry, QStringLiteral("ElementsHeight"), r.ElementsHeight);
}

// Each row holds the name that PathField looks for, the key in the "Path" section and the member
// itself. The first two often differ: WAVPath is stored under "Sound" and FolderPath under
// "Imports". Reading, writing and PathField all run over this table, and a new row also needs the
// array size raised here and in the class.
const TDatabase::TPathField TDatabase::PathFields[14] = {
    {"TextPath", "Text", &TDatabase::TextPath},         {"HTMPath", "HTML", &TDatabase::HTMPath},
    {"XMLPath", "XML", &TDatabase::XMLPath},            {"SubsetPath", "Subset", &TDatabase::SubsetPath},
    {"OLEPath", "OLE", &TDatabase::OLEPath},            {"ImagePath", "Image", &TDatabase::ImagePath},
    {"WAVPath", "Sound", &TDatabase::WAVPath},          {"VideoPath", "Video", &TDatabase::VideoPath},
    {"StylePath", "Style", &TDatabase::StylePath},      {"SCRPath", "Script", &TDatabase::SCRPath},
    {"BinPath", "Binary", &TDatabase::BinPath},         {"FolderPath", "Imports", &TDatabase::FolderPath},
    {"BackupPath", "Backup", &TDatabase::BackupPath},   {"SourceTextPath", "Transfer", &TDatabase::SourceTextPath},
};

// Finds a path by its field name, not its ini key: "WAVPath" is found, "Sound" is not, and case
// matters. The pointer leads into this object, so a text assigned through it is saved with the
// next write, and it must not be used after the object is gone. Unknown names give null, which the
// caller has to test.
QString *TDatabase::PathField(const QString &field)
{
    for (const TPathField &f : PathFields)
        if (field == QLatin1String(f.Field))
            return &(this->*f.Member);
    return nullptr;
}
