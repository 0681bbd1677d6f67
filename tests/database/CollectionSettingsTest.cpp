/*
 * Checks how a collection's settings travel between collection.ini and their places in memory: the
 * collection object, the process-wide values and the two windows. Opening reads the file and
 * closing writes it, so tests change it between a close and an open, or through Db->INIFile while
 * it is open. The round trip runs SetEverything, Snapshot, NewRun, Open and Snapshot again, and
 * Differences compares the results. The other tests fix defaults, range checks, day figures,
 * conflicting switches, older files and failed writes.
 */
#include "database/CollectionFixture.h"

#include "contents/ContentsServices.h"
#include "core/InterfaceState.h"
#include "core/WindowPlacement.h"
#include "memory/MemoryServices.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"
#include "registries/filespace/Filespace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

namespace {

// The knowledge-tree window as the settings see it: it keeps what it is given.
class TSettingsContents : public TContentsWindowServices {
public:
    QFont Font;
    bool SynchOn = false, AutoScrollOn = false, SortedOn = false;
    QStringList FilterSections;
    QFont TreeFont() const override { return Font; }
    void SetTreeFont(const QFont &font) override { Font = font; }
    bool Synch() const override { return SynchOn; }
    void SetSynch(bool on) override { SynchOn = on; }
    bool AutoScroll() const override { return AutoScrollOn; }
    void SetAutoScroll(bool on) override { AutoScrollOn = on; }
    bool Sorted() const override { return SortedOn; }
    void SetSorted(bool on) override { SortedOn = on; }
    // Notes only which section was asked for and leaves the filter untouched, so a test can check
    // which filters were read and in what order.
    void ReadFilter(TFilter &, const QString &section) override { FilterSections << section; }
};

// Keeps the next-element mode in a field, so the value read from the file is the one written back
// at the close. Everything else is left to the recording window it derives from.
class TSettingsElementWindow : public TRecordingElementWindow {
public:
    TNextElementMode Mode = ntTopic;
    TNextElementMode NextElementMode() const override { return Mode; }
    void SetNextElementMode(TNextElementMode mode) override { Mode = mode; }
};

// Counts the calls that clear the comparison totals. The tests use the count to tell whether
// opening a collection started a new day or went on with the stored one.
class TSettingsMemory : public TMemoryModelServices {
public:
    int DayResets = 0;
    void ResetComparisonTotals() override { ++DayResets; }
};

// Puts all five parts of a font into one text, so that a difference in any of them shows in a
// single comparison. Size 12 and colour 0x0000FF appear as "12,255".
QString fontText(const TFont &f)
{
    return QStringLiteral("%1,%2,%3,%4,%5").arg(f.Name).arg(f.Size).arg(f.Color).arg(FontStyleToText(f.Style)).arg(f.Charset);
}

// Seventeen significant digits tell any two doubles apart, so equal texts mean equal values. It
// also means that 0.9 reads 0.90000000000000002, the form used in the table of defaults.
QString number(double v)
{
    return QString::number(v, 'g', 17);
}

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

class CollectionSettings : public CollectionFixture {
protected:
    CollectionSettings()
    {
        FOldContents = SetContentsServices(&Contents);
        FOldElement = Services().SetElementWindow(&Element);
        FOldMemory = SetMemoryServices(&Memory);
        // OwnerName belongs to the whole process and one of the tests changes it, so it is put
        // back at the end as well.
        FOldOwner = OwnerName;
        Main.Font = QFont(QStringLiteral("DejaVu Sans"), 11);
    }
    ~CollectionSettings() override
    {
        // The collection is closed while the test's own windows are still installed, since closing
        // asks them for the settings it writes. Only then are the former services put back; the
        // members they replace are destroyed right after this body, so no pointer to them may
        // remain.
        if (Db)
            Db->CloseDatabase();
        SetContentsServices(FOldContents);
        Services().SetElementWindow(FOldElement);
        SetMemoryServices(FOldMemory);
        OwnerName = FOldOwner;
    }

    QString SettingsFile() const { return CollectionFolder() + "/collection.ini"; }

    // A fresh collection object and fresh process-wide values, as in a new run.
    void NewRun()
    {
        // The close writes the settings file. The explicit reset then ends the old object before
        // the new one is made; a plain assignment would build the new object while the old one
        // still held the process-wide services.
        Db->CloseDatabase();
        Db.reset();
        Db = std::make_unique<TDatabase>();
        // Hands the present time on again after the change of object. The round trip depends on
        // it: on another day the stored day figures would be dropped and not read.
        SetClock(Clock);
        // From here the process-wide values go back to their initial state. A setting that is not
        // read from the file then shows up as a difference and is not covered by a value left in
        // memory.
        SettingsInForce = TSettingsInForce();
        DayFigures = TDayFigures();
        BrowserColumns = BuiltInBrowserColumns();
        RegistryWindowPlacement = TRegistryWindowPlacement();
        CurrentConceptNo = CurrentTasklistNo = 1;
        LastRecoveryDate = 0;
        AuthorName = OwnerName;
        Contents.Font = QFont();
        Contents.SynchOn = Contents.AutoScrollOn = Contents.SortedOn = false;
        Element.Mode = ntTopic;
    }

    // Gives every setting a value of its own, none of them a default.
    void SetEverything()
    {
        TDatabase &d = *Db;
        // Each font differs from the others in name, size, colour and style, so two fonts that
        // were swapped on writing or reading cannot pass unnoticed.
        d.QuestionFont = TFont{QStringLiteral("Q Font"), 12, 0x0000FF, TFontStyles{fsItalic}, 0};
        d.AnswerFont = TFont{QStringLiteral("A Font"), 13, 0x00FF00, TFontStyles{fsUnderline}, 2};
        Contents.Font = QFont(QStringLiteral("C Font"), 14);
        d.HighlighterFont = TFont{QStringLiteral("H Font"), 15, 0x123456, TFontStyles{fsStrikeOut}, 3};
        RegistryWindowPlacement = {11, 12, 300, 400, true, 222, 333};
        TSettingsInForce &s = SettingsInForce;
        s.SoundMode = 2;
        s.SuccessSound = 21;
        s.FailureSound = 22;
        s.RandomizeDrill = false;
        s.SkipDrill = true;
        s.AutoSort = false;
        s.AutoPostpone = false;
        d.LastAutoSort = 1000;
        d.LastAutoPostpone = 1001;
        s.BranchRoot = 5;
        s.SubsetTitle = QStringLiteral("Branch title");
        s.SubsetDate = QStringLiteral("Mar 1, 2021");
        s.SubsetFile = QStringLiteral("/subsets/b.sub");
        s.HighlightString = QStringLiteral("high");
        s.HighlightStringBis = QStringLiteral("light");
        s.LearningMode = lmSubset;
        s.LeechMode = 3;
        s.HuntSemiLeeches = false;
        s.ItemSorting = 1.5;
        s.TopicSorting = 2.5;
        s.TopicProportion = 3.25;
        s.QV16vsQV17Log = false;
        // The day figures are sums of powers of two, such as 1.25, 0.0625 and 0.8125. They are
        // exact in binary, so a mismatch after the round trip is not mere rounding.
        DayFigures.ItemBurden = 1.25;
        DayFigures.TopicBurden = 0.5;
        DayFigures.Repetitions = 40;
        DayFigures.Lapses = 4;
        DayFigures.Time = 0.125;
        DayFigures.RepTime = 0.0625;
        DayFigures.MaxOutstanding = 17;
        DayFigures.QV16R = 0.75;
        DayFigures.QV17R = 0.875;
        DayFigures.QV16Metric = 0.25;
        DayFigures.QV17Metric = 0.125;
        DayFigures.Recall = 0.8125;
        DayFigures.Cases = 8;
        Contents.SynchOn = false;
        Contents.AutoScrollOn = true;
        Contents.SortedOn = true;
        // The round trip can only show this mode if it differs from ntTopic, to which NewRun sets
        // the window.
        Element.Mode = ntNumber;
        // A concept and a tasklist besides the collection's first ones (other
        // numbers while no collection is open).
        CurrentConceptNo = 6;
        CurrentTasklistNo = 7;
        // With no collection open there are no registries to add to, and the numbers 6 and 7 stay
        // as mere leftovers. With one open, a real concept and a real tasklist are added, so the
        // stored numbers belong to members that exist when the file is read again.
        if (d.ConceptRegistryExt() && d.TasklistRegistryExt()) {
            TConcept physics;
            d.ConceptRegistryExt()->InitConcept(physics, false);
            CurrentConceptNo = d.ConceptRegistryExt()->AddConcept(physics, QStringLiteral("Physics"), false);
            TTasklistRecord errands;
            d.TasklistRegistryExt()->InitializeTasklist(errands);
            CurrentTasklistNo = d.TasklistRegistryExt()->AddTasklist(errands, QStringLiteral("Errands"), false);
        }
        d.ChildrenLimit = 250;
        s.EditOnClick = false;
        s.Level = 3;
        s.CompileLexicon = true;
        s.DefaultElement = 9;
        // The half keeps the time of day in play: a value cut to whole days would come back as
        // 44000.
        LastRecoveryDate = 44000.5;
        d.TextPath = QStringLiteral("/p/text");
        d.HTMPath = QStringLiteral("/p/html");
        d.XMLPath = QStringLiteral("/p/xml");
        d.SubsetPath = QStringLiteral("/p/subset");
        d.OLEPath = QStringLiteral("/p/ole");
        d.ImagePath = QStringLiteral("/p/image");
        d.WAVPath = QStringLiteral("/p/sound");
        d.VideoPath = QStringLiteral("/p/video");
        d.StylePath = QStringLiteral("/p/style");
        d.SCRPath = QStringLiteral("/p/script");
        d.BinPath = QStringLiteral("/p/binary");
        d.FolderPath = QStringLiteral("/p/imports");
        d.BackupPath = QStringLiteral("/p/backup");
        d.SourceTextPath = QStringLiteral("/p/transfer");
        d.FilterFile = QStringLiteral("/p/filter.flt");
        s.SleepLogs = QStringLiteral("/p/sleep");
        s.BackgroundPicture = QStringLiteral("/p/back.jpg");
        // Changing the name in memory opens no registry; that happens at the next Open, which
        // reads the name from the file.
        d.SystemTranslation = QStringLiteral("Polski");
        d.TranslationFontName = QStringLiteral("T Font");
        d.TranslationFontCharset = 238;
        // No phonetic files are made for this name. The setting must still come back as written,
        // and without a report.
        d.Phonetics = QStringLiteral("IPA");
        d.PhoneticFont = QStringLiteral("P Font");
        // The four switches below avoid the pairs that exclude each other: on mouse move only the
        // phonetic one is on, on middle click only the translation. If both of a pair were on,
        // reading would turn one off and the round trip would fail.
        s.PhoneticOnMouseMove = true;
        s.TranslationOnMouseMove = false;
        s.TranslateSoundsOnMouseMove = false;
        s.PhoneticOnMiddleClick = false;
        s.TranslationOnMiddleClick = true;
        s.UseHTMLFont = true;
        s.Hints = true;
        s.MarkStatusBorders = false;
        d.DefaultFontItem = 4;
        s.TextAlign = 2;
        s.UseRTL = true;
        d.DefaultTextBkColor = 0x00ABCDEF;
        s.Background = 31;
        s.BackgroundColor = 0x00FEDCBA;
        d.DefaultSoundDisplayAt = 7;
        AuthorName = QStringLiteral("An author");
        // The search strings are held as UTF-8 bytes. The Polish letters take more than one byte
        // each, so a wrong encoding in the file would change them.
        s.LastString = QStringLiteral("Źródło").toUtf8();
        s.ReplaceString = QStringLiteral("target").toUtf8();
        s.LastDefinition = QStringLiteral("definition");
        s.ShowDetails = true;
        s.FAQFile = QStringLiteral("/p/faq.htm");
        s.Prefixes = false;
        s.Mailer = QStringLiteral("mailer");
        s.MailFolder = QStringLiteral("Inbox");
        s.FilterHTML = false;
        s.MercyImportance = 50;
        s.MercyLateness = 51;
        s.MercyEasiness = 52;
        s.MercyInvestment = 53;
        s.MercyRecency = 54;
        s.MercyMode = 2;
        d.Theme = QStringLiteral("Dark");
        // Names like "Col1" stay within the eight characters kept on reading, and no width is 0,
        // so nothing is replaced by a built-in value when the columns come back.
        for (int i = 0; i < BrowserColumnCount; ++i)
            BrowserColumns[i] = {QStringLiteral("Col%1").arg(i + 1), 100 + i};
    }

    // Every setting as "section/key" = its value as text.
    QMap<QString, QString> Snapshot() const
    {
        // The labels serve to compare snapshots with each other and with the table of defaults. A
        // setting added here needs the same spelling in that table, or Differences reports it.
        const TDatabase &d = *Db;
        const TSettingsInForce &s = SettingsInForce;
        const TDayFigures &day = DayFigures;
        const TRegistryWindowPlacement &r = RegistryWindowPlacement;
        QMap<QString, QString> m;
        m["Defaults/Question Font"] = fontText(d.QuestionFont);
        m["Defaults/Answer Font"] = fontText(d.AnswerFont);
        // The window keeps a QFont, which is converted so that it is compared in the same five
        // parts as the others.
        m["Defaults/Contents Font"] = fontText(FontFromQFont(Contents.Font));
        m["Defaults/Highlighter Font"] = fontText(d.HighlighterFont);
        m["Registry/X"] = QString::number(r.X);
        m["Registry/Y"] = QString::number(r.Y);
        m["Registry/W"] = QString::number(r.W);
        m["Registry/H"] = QString::number(r.H);
        m["Registry/Maximized"] = flag(r.Maximized);
        m["Registry/MembersWidth"] = QString::number(r.MembersWidth);
        m["Registry/ElementsHeight"] = QString::number(r.ElementsHeight);
        m["Learning/Sound Mode"] = QString::number(s.SoundMode);
        m["Learning/Success Sound"] = QString::number(s.SuccessSound);
        m["Learning/Failure Sound"] = QString::number(s.FailureSound);
        m["Learning/Randomize drill"] = flag(s.RandomizeDrill);
        m["Learning/Skip drill"] = flag(s.SkipDrill);
        m["Learning/Auto-sort"] = flag(s.AutoSort);
        m["Learning/Auto-postpone"] = flag(s.AutoPostpone);
        m["Learning/Last Auto-sort"] = QString::number(d.LastAutoSort);
        m["Learning/Last Auto-postpone"] = QString::number(d.LastAutoPostpone);
        m["Learning/Branch root"] = QString::number(s.BranchRoot);
        m["Learning/Subset title"] = s.SubsetTitle;
        m["Learning/Subset date"] = s.SubsetDate;
        m["Learning/Subset file"] = s.SubsetFile;
        m["Learning/Highlight string"] = s.HighlightString;
        m["Learning/Highlight string bis"] = s.HighlightStringBis;
        m["Learning/Learning mode"] = QString::number(s.LearningMode);
        m["Learning/Leech mode"] = QString::number(s.LeechMode);
        m["Learning/Hunt SemiLeeches"] = flag(s.HuntSemiLeeches);
        m["Learning/Item Sorting"] = number(s.ItemSorting);
        m["Learning/Topic Sorting"] = number(s.TopicSorting);
        m["Learning/Topic Proportion"] = number(s.TopicProportion);
        // The one value here that SetEverything does not choose: the day comes from opening the
        // collection.
        m["Stats/Day"] = QString::number(day.Day);
        m["Algorithm/QV16vsQV17 log"] = flag(s.QV16vsQV17Log);
        m["Stats/Item Burden"] = number(day.ItemBurden);
        m["Stats/Topic Burden"] = number(day.TopicBurden);
        m["Stats/Repetitions"] = QString::number(day.Repetitions);
        m["Stats/Lapses"] = QString::number(day.Lapses);
        m["Stats/Time"] = number(day.Time);
        m["Stats/RepTime"] = number(day.RepTime);
        m["Stats/Max outstanding"] = QString::number(day.MaxOutstanding);
        m["Stats/QV16 R"] = number(day.QV16R);
        m["Stats/QV17 R"] = number(day.QV17R);
        m["Stats/QV16 Metric"] = number(day.QV16Metric);
        m["Stats/QV17 Metric"] = number(day.QV17Metric);
        m["Stats/Recall"] = number(day.Recall);
        m["Stats/QV16vQV17 metric cases"] = QString::number(day.Cases);
        m["Navigation/Synchronize Element with Contents"] = flag(Contents.SynchOn);
        m["Navigation/Auto-Scroll Contents"] = flag(Contents.AutoScrollOn);
        m["Navigation/Auto-Sort Contents"] = flag(Contents.SortedOn);
        m["Navigation/Next Element Mode"] = QString::number(Element.Mode);
        m["Concepts/Current Concept"] = QString::number(CurrentConceptNo);
        m["Append/Current Tasklist"] = QString::number(CurrentTasklistNo);
        m["Append/Children Limit"] = QString::number(d.ChildrenLimit);
        m["Access/Edit On Click"] = flag(s.EditOnClick);
        m["Access/Level"] = QString::number(s.Level);
        m["Access/Compile Lexicon"] = flag(s.CompileLexicon);
        m["Access/Default Element"] = QString::number(s.DefaultElement);
        m["Access/Last recovery"] = number(LastRecoveryDate);
        // There is no file space while no collection is open, and a snapshot can be taken then, so
        // the pointer is tested first.
        m["Storage/Secondary"] = d.Filespace ? d.Filespace->SecondarySpace : QString();
        m["Path/Text"] = d.TextPath;
        m["Path/HTML"] = d.HTMPath;
        m["Path/XML"] = d.XMLPath;
        m["Path/Subset"] = d.SubsetPath;
        m["Path/OLE"] = d.OLEPath;
        m["Path/Image"] = d.ImagePath;
        m["Path/Sound"] = d.WAVPath;
        m["Path/Video"] = d.VideoPath;
        m["Path/Style"] = d.StylePath;
        m["Path/Script"] = d.SCRPath;
        m["Path/Binary"] = d.BinPath;
        m["Path/Imports"] = d.FolderPath;
        m["Path/Backup"] = d.BackupPath;
        m["Path/Transfer"] = d.SourceTextPath;
        m["Path/Replace filter"] = d.FilterFile;
        m["Path/Sleep logs"] = s.SleepLogs;
        m["Path/Background picture"] = s.BackgroundPicture;
        m["Language/System Translation"] = d.SystemTranslation;
        m["Language/Translation Font"] = d.TranslationFontName;
        m["Language/Translation Font Charset"] = QString::number(d.TranslationFontCharset);
        m["Language/Phonetic Transcription"] = d.Phonetics;
        m["Language/Phonetic Transcription Font"] = d.PhoneticFont;
        m["Language/Phonetic transcription on mouse move"] = flag(s.PhoneticOnMouseMove);
        m["Language/Translation on mouse move"] = flag(s.TranslationOnMouseMove);
        m["Language/Translate sounds on mouse move"] = flag(s.TranslateSoundsOnMouseMove);
        m["Language/Phonetic transcription on middle click"] = flag(s.PhoneticOnMiddleClick);
        m["Language/Translation on middle click"] = flag(s.TranslationOnMiddleClick);
        m["Defaults/Use HTML font"] = flag(s.UseHTMLFont);
        m["Defaults/Hints"] = flag(s.Hints);
        m["Defaults/Mark status borders"] = flag(s.MarkStatusBorders);
        m["Defaults/Text Font"] = QString::number(d.DefaultFontItem);
        m["Defaults/Text Align"] = QString::number(s.TextAlign);
        m["Default/Use RTL"] = flag(s.UseRTL);
        m["Defaults/Text Background Color"] = QString::number(d.DefaultTextBkColor);
        m["Defaults/Background"] = QString::number(s.Background);
        m["Defaults/Background Color"] = QString::number(s.BackgroundColor);
        m["Defaults/Sound Display At"] = QString::number(d.DefaultSoundDisplayAt);
        m["Defaults/Author"] = AuthorName;
        m["Search/Last string"] = QString::fromUtf8(s.LastString);
        m["Search/Replace string"] = QString::fromUtf8(s.ReplaceString);
        m["Search/Last defnition"] = s.LastDefinition;
        m["Search/Show details"] = flag(s.ShowDetails);
        m["E-mail/FAQ file"] = s.FAQFile;
        m["E-mail/Prefixes"] = flag(s.Prefixes);
        m["E-mail/Mailer"] = s.Mailer;
        m["E-mail/Folder"] = s.MailFolder;
        m["Security/Filter HTML"] = flag(s.FilterHTML);
        m["Mercy/Importance"] = QString::number(s.MercyImportance);
        m["Mercy/Lateness"] = QString::number(s.MercyLateness);
        m["Mercy/Easiness"] = QString::number(s.MercyEasiness);
        m["Mercy/Investment"] = QString::number(s.MercyInvestment);
        m["Mercy/Recency"] = QString::number(s.MercyRecency);
        m["Mercy/Mode"] = QString::number(s.MercyMode);
        m["Defaults/Theme"] = d.Theme;
        for (int i = 0; i < BrowserColumnCount; ++i)
            m[QStringLiteral("Browser/Column%1").arg(i + 1)] =
                BrowserColumns[i].Name + u' ' + QString::number(BrowserColumns[i].Width);
        return m;
    }

    // The differences between two snapshots, one line per setting.
    static QStringList Differences(const QMap<QString, QString> &actual, const QMap<QString, QString> &expected)
    {
        // A list of lines is returned, and not the first mismatch, so one failed comparison names
        // every setting that is wrong.
        QStringList lines;
        // First pass: each expected setting against its actual value. A key absent from the
        // snapshot counts as an empty text here.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (actual.value(it.key()) != it.value())
                lines << it.key() + ": " + actual.value(it.key()) + " (expected " + it.value() + ")";
        // Second pass: settings in the snapshot that nobody listed. Without it a newly added
        // setting could go without an expected value unnoticed.
        for (auto it = actual.cbegin(); it != actual.cend(); ++it)
            if (!expected.contains(it.key()))
                lines << it.key() + " is not expected";
        return lines;
    }

    // Changes keys of a closed collection's settings file.
    void EditSettings(const std::function<void(TMemIniFile &)> &edit)
    {
        // Edits are held in memory until UpdateFile writes them. The collection must be closed at
        // this time, because its own close writes the file again and would put back the values it
        // holds.
        TMemIniFile ini(SettingsFile());
        edit(ini);
        ini.UpdateFile();
    }

    TSettingsContents Contents;
    TSettingsElementWindow Element;
    TSettingsMemory Memory;

private:
    TContentsServices *FOldContents = nullptr;
    TElementWindowServices *FOldElement = nullptr;
    TMemoryServices *FOldMemory = nullptr;
    QString FOldOwner;
};

// A collection without settings takes every default; only the settings in
// force keep what the process held (here: the leftovers of another
// collection); nothing else of it stays.
TEST_F(CollectionSettings, MissingKeysTakeTheirDefaults)
{
    // Called before any collection is open, so the values below are what an earlier collection
    // would have left in the process.
    SetEverything();
    OwnerName = "The owner";
    // Taken before the creation. Afterwards it tells which of the old values are allowed to stay.
    const QMap<QString, QString> leftovers = Snapshot();
    ASSERT_TRUE(CreateCollection());

    // The main window's font is the source of the default fonts. The highlighter takes it too, but
    // in red and bold.
    const TFont main = FontFromQFont(*Main.Font);
    TFont highlighter = main;
    highlighter.Color = clRed;
    highlighter.Style = TFontStyles{fsBold};
    const QString folder = CollectionFolder();
    const QString reports = folder + "/reports";
    // Some defaults are worked out and not fixed: the registry window starts 15 percent of the
    // work area in from the left and the top, the day is today, and the report paths lie in the
    // collection folder. The three averages start at 0.9.
    QMap<QString, QString> expected = {
        {"Defaults/Question Font", fontText(main)},
        {"Defaults/Answer Font", fontText(main)},
        {"Defaults/Contents Font", fontText(main)},
        {"Defaults/Highlighter Font", fontText(highlighter)},
        {"Registry/X", QString::number(Round(0.15 * WorkAreaWidth))},
        {"Registry/Y", QString::number(Round(0.15 * WorkAreaHeight))},
        {"Registry/W", "0"},
        {"Registry/H", "0"},
        {"Registry/Maximized", "0"},
        {"Registry/MembersWidth", "200"},
        {"Registry/ElementsHeight", "150"},
        {"Learning/Sound Mode", "0"},
        {"Learning/Randomize drill", "1"},
        {"Learning/Skip drill", "0"},
        {"Learning/Last Auto-sort", "0"},
        {"Learning/Last Auto-postpone", "0"},
        {"Learning/Branch root", "0"},
        {"Learning/Subset title", ""},
        {"Learning/Subset date", ""},
        {"Learning/Subset file", ""},
        {"Learning/Highlight string", ""},
        {"Learning/Highlight string bis", ""},
        {"Learning/Learning mode", "0"},
        {"Learning/Leech mode", "1"},
        {"Learning/Hunt SemiLeeches", "1"},
        {"Stats/Day", QString::number(Db->Today())},
        {"Algorithm/QV16vsQV17 log", "1"},
        {"Stats/Item Burden", "0"},
        {"Stats/Topic Burden", "0"},
        {"Stats/Repetitions", "0"},
        {"Stats/Lapses", "0"},
        {"Stats/Time", "0"},
        {"Stats/RepTime", "0"},
        {"Stats/Max outstanding", "0"},
        {"Stats/QV16 R", "0.90000000000000002"},
        {"Stats/QV17 R", "0.90000000000000002"},
        {"Stats/QV16 Metric", "0"},
        {"Stats/QV17 Metric", "0"},
        {"Stats/Recall", "0.90000000000000002"},
        {"Stats/QV16vQV17 metric cases", "0"},
        {"Navigation/Synchronize Element with Contents", "1"},
        {"Navigation/Auto-Scroll Contents", "0"},
        {"Navigation/Auto-Sort Contents", "0"},
        {"Navigation/Next Element Mode", "1"},
        {"Concepts/Current Concept", "1"},
        {"Append/Current Tasklist", "1"},
        {"Append/Children Limit", "100"},
        {"Access/Edit On Click", "1"},
        {"Access/Compile Lexicon", "0"},
        {"Access/Default Element", "0"},
        {"Access/Last recovery", "0"},
        {"Storage/Secondary", folder},
        {"Path/Text", reports},
        {"Path/HTML", reports},
        {"Path/XML", reports},
        {"Path/Subset", folder + "/subsets"},
        {"Path/OLE", ""},
        {"Path/Image", ""},
        {"Path/Sound", ""},
        {"Path/Video", ""},
        {"Path/Style", ""},
        {"Path/Script", ""},
        {"Path/Binary", ""},
        {"Path/Imports", ""},
        {"Path/Backup", ""},
        {"Path/Transfer", ""},
        {"Path/Replace filter", ""},
        {"Path/Sleep logs", ""},
        {"Path/Background picture", ""},
        {"Language/System Translation", "None"},
        {"Language/Translation Font", ""},
        {"Language/Translation Font Charset", "1"},
        {"Language/Phonetic Transcription", "NONE"},
        {"Language/Phonetic Transcription Font", "Arial"},
        {"Language/Phonetic transcription on mouse move", "0"},
        {"Language/Translation on mouse move", "0"},
        {"Language/Translate sounds on mouse move", "1"},
        {"Language/Phonetic transcription on middle click", "0"},
        {"Language/Translation on middle click", "0"},
        {"Defaults/Use HTML font", "0"},
        {"Defaults/Hints", "0"},
        {"Defaults/Mark status borders", "1"},
        {"Defaults/Text Font", "0"},
        {"Defaults/Text Align", "0"},
        {"Default/Use RTL", "0"},
        {"Defaults/Text Background Color", "-1"},
        {"Defaults/Background", "0"},
        {"Defaults/Background Color", QString::number(TColor(0xFF000010))},
        {"Defaults/Sound Display At", "255"},
        {"Defaults/Author", "The owner"},
        {"Search/Last string", ""},
        {"Search/Replace string", ""},
        {"Search/Last defnition", ""},
        {"Search/Show details", "0"},
        {"E-mail/FAQ file", reports + "/faq.htm"},
        {"E-mail/Prefixes", "1"},
        {"Security/Filter HTML", "1"},
        {"Mercy/Importance", "5"},
        {"Mercy/Lateness", "1"},
        {"Mercy/Easiness", "6"},
        {"Mercy/Investment", "10"},
        {"Mercy/Recency", "8"},
        {"Mercy/Mode", "3"},
        {"Defaults/Theme", ""},
    };
    // Columns missing from the file take the built-in name and width.
    for (int i = 0; i < BrowserColumnCount; ++i)
        expected[QStringLiteral("Browser/Column%1").arg(i + 1)] =
            BuiltInBrowserColumns()[i].Name + u' ' + QString::number(BuiltInBrowserColumns()[i].Width);
    // The settings in force keep the process's values.
    for (const char *key : {"Learning/Success Sound", "Learning/Failure Sound", "Learning/Auto-sort",
                            "Learning/Auto-postpone", "Learning/Item Sorting", "Learning/Topic Sorting",
                            "Learning/Topic Proportion", "Access/Level", "E-mail/Mailer", "E-mail/Folder"})
        expected[key] = leftovers.value(key);

    // An empty list means that each setting matches and that neither side holds a key the other
    // lacks, apart from keys whose expected text is empty.
    EXPECT_EQ(Differences(Snapshot(), expected), QStringList());
    EXPECT_EQ(Contents.FilterSections, QStringList({"Last filter", "Leech"}));
    // Creating the collection starts its first day, which clears the totals once.
    EXPECT_EQ(Memory.DayResets, 1);
    // Opening passes the switch on twice: first off, then the value in force, which is off here as
    // well. The test of the simplified interface sees false and then true.
    EXPECT_EQ(Main.HintSwitches, QList<bool>({false, false}));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    CheckInvariants();
}

TEST_F(CollectionSettings, EverySettingSurvivesACloseAndANewRun)
{
    ASSERT_TRUE(CreateCollection());
    const QString secondary = CollectionsFolder() + "/storage";
    // The secondary location is made on disk, with its elements folder, before the collection is
    // opened with it.
    ASSERT_TRUE(QDir().mkpath(secondary + "/elements"));
    SetEverything();
    // Changed in memory only; the close inside NewRun writes it to the file.
    Db->Filespace->SecondarySpace = secondary;
    Db->Drill->Add(1, Unique); // something outstanding: the day's maximum is kept
    // The background colour and the mercy weights are written by their own
    // dialogs; they are read with the rest.
    const TSettingsInForce &s = SettingsInForce;
    // These values go straight to the open settings file, because the close does not write them.
    // Without these lines they would come back as defaults and differ from the snapshot.
    Db->INIFile->WriteInteger("Defaults", "Background Color", s.BackgroundColor);
    Db->INIFile->WriteInteger("Mercy", "Importance", s.MercyImportance);
    Db->INIFile->WriteInteger("Mercy", "Lateness", s.MercyLateness);
    Db->INIFile->WriteInteger("Mercy", "Easiness", s.MercyEasiness);
    Db->INIFile->WriteInteger("Mercy", "Investment", s.MercyInvestment);
    Db->INIFile->WriteInteger("Mercy", "Recency", s.MercyRecency);
    Db->INIFile->WriteInteger("Mercy", "Mode", s.MercyMode);
    // Has to be taken before NewRun, which clears the very values it records.
    const QMap<QString, QString> written = Snapshot();
    NewRun();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Differences(Snapshot(), written), QStringList());
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();

    // The day's running sums come from the averages and the cases.
    EXPECT_DOUBLE_EQ(DayFigures.QV16RSum, 8 * 0.75);
    // The file holds only averages and the number of cases. A sum is average times cases, here 8 *
    // 0.875 = 7, so that later repetitions of the day can be added to it.
    EXPECT_DOUBLE_EQ(DayFigures.QV17RSum, 8 * 0.875);
    EXPECT_DOUBLE_EQ(DayFigures.QV16MetricSquares, 0.25 * 0.25 * 8);
    // The metric is kept as a root of a mean square, so it is squared before it is multiplied:
    // 0.125 * 0.125 * 8 = 0.125.
    EXPECT_DOUBLE_EQ(DayFigures.QV17MetricSquares, 0.125 * 0.125 * 8);
    EXPECT_DOUBLE_EQ(DayFigures.RecallSum, 8 * 0.8125);
    // The creation accounts for the single reset. The second opening falls on the same day and
    // must not add another.
    EXPECT_EQ(Memory.DayResets, 1) << "the same day started afresh";
    // Takes out the entry that was added only to keep the day's maximum, before the consistency of
    // the collection is checked.
    Db->Drill->Remove(1);
    CheckInvariants();
}

// The file holds its keys in the written order, section by section.
TEST_F(CollectionSettings, WrittenKeysAndTheirForm)
{
    ASSERT_TRUE(CreateCollection());
    SetEverything();
    Db->CloseDatabase();
    // Read after the close, when the file holds the final values.
    TMemIniFile ini(SettingsFile());
    QStringList learning;
    ini.ReadSection("Learning", learning);
    // The day the outstanding queues were collected is written when the
    // collection opens, before the settings.
    EXPECT_EQ(learning, QStringList({"Outstanding day", "Sound Mode", "Success Sound", "Failure Sound", "Hunt SemiLeeches",
                                     "Randomize drill", "Skip drill", "Branch root", "Subset title", "Subset date",
                                     "Subset file", "Highlight string", "Highlight string bis", "Learning mode",
                                     "Leech mode", "Item Sorting", "Topic Sorting", "Topic Proportion", "Auto-sort",
                                     "Auto-postpone", "Last Auto-sort", "Last Auto-postpone"}));
    // Sections stand in the order in which their first key was written. "Learning" leads because
    // of the key written at opening. "Default" is a section of its own beside "Defaults"; it holds
    // the right-to-left switch.
    QStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections, QStringList({"Learning", "Defaults", "Registry", "Stats", "Navigation", "Concepts", "Append",
                                     "Access", "Storage", "Path", "Default", "Language", "Search", "E-mail",
                                     "Security", "Algorithm", "Browser"}));
    // Reals are stored as text with a decimal point, switches as 1 or 0.
    EXPECT_EQ(ini.ReadString("Learning", "Item Sorting", ""), "1.5");
    EXPECT_EQ(ini.ReadString("Learning", "Skip drill", ""), "1");
    // The fallback "x" tells a key that is stored empty from one that is not there at all, which
    // would return "x".
    EXPECT_EQ(ini.ReadString("Storage", "Secondary", "x"), "") << "the collection folder is stored as empty";
    // Written elsewhere: the background colour, the mercy weights.
    EXPECT_FALSE(ini.ValueExists("Defaults", "Background Color"));
    EXPECT_FALSE(ini.SectionExists("Mercy"));
    // Nothing outstanding and no final drill: the day's maximum goes back to 0.
    EXPECT_EQ(ini.ReadString("Stats", "Max outstanding", ""), "0");
    CheckInvariants();
}

// A number out of the range of its setting is reported once, with every such
// key; that setting takes its default and the keys after it are read.
TEST_F(CollectionSettings, ValuesOutOfRangeTakeTheirDefaults)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    EditSettings([](TMemIniFile &ini) {
        // Valid values stand between the bad ones: Leech mode, the text path and a column name.
        // They must be read all the same, which shows that a bad number does not end the reading.
        ini.WriteString("Learning", "Last Auto-sort", "70000");
        ini.WriteString("Learning", "Leech mode", "3");
        ini.WriteString("Mercy", "Importance", "300");
        ini.WriteString("Append", "Children Limit", "-1");
        ini.WriteString("Path", "Text", "/somewhere");
        ini.WriteString("Browser", "Column1 Name", "Pick");
    });
    // What another collection left in the process.
    Db->LastAutoSort = 123;
    // Without these leftovers the test could not tell a setting that took its default from one
    // that was merely skipped and kept its old value.
    Db->ChildrenLimit = 77;
    SettingsInForce.MercyImportance = 99;
    ASSERT_TRUE(Open(CollectionFile()));
    // One message holds all three, in the order in which the settings are read: Append comes
    // before Mercy, although the edits above were made the other way round.
    EXPECT_EQ(Messages.Texts, QStringList{"Cannot read collection.ini file\r\nValue out of range: [Learning] "
                                          "Last Auto-sort=70000\r\n[Append] Children Limit=-1\r\n[Mercy] "
                                          "Importance=300"});
    EXPECT_EQ(Db->LastAutoSort, 0);
    EXPECT_EQ(Db->ChildrenLimit, 100);
    EXPECT_EQ(SettingsInForce.MercyImportance, 5);
    EXPECT_EQ(SettingsInForce.LeechMode, 3);
    EXPECT_EQ(Db->TextPath, "/somewhere");
    EXPECT_EQ(BrowserColumns[0].Name, "Pick");
    CheckInvariants();
}

TEST_F(CollectionSettings, DayFiguresCarryWithinADayAndRestartOnTheNext)
{
    ASSERT_TRUE(CreateCollection());
    // Something memorized, so the first day stays where it is.
    Db->DataRecord.MemorizedCount = 1;
    Db->DataRecord.TopicBurden = TReal48::FromDouble(0.5);
    // Day numbers are counted from the collection's first day, so the checks below compare with
    // this number and not with a date.
    const int firstDay = Db->Today();
    DayFigures.Repetitions = 5;
    DayFigures.Lapses = 1;
    DayFigures.RepTime = 0.01;
    DayFigures.MaxOutstanding = 3;
    // Use time is the clock at the close less the start time, as a fraction of a day.
    SetClock(2021, 3, 1, 11); // an hour of use
    Db->CloseDatabase();

    SetClock(2021, 3, 1, 20);
    ASSERT_TRUE(Open(CollectionFile()));
    // Still the same day, so the stored figures are taken over and not cleared.
    EXPECT_EQ(DayFigures.Day, firstDay);
    EXPECT_EQ(DayFigures.Repetitions, 5);
    EXPECT_EQ(DayFigures.Lapses, 1);
    // One hour is 1/24 of a day. The nine hours from 11:00 to 20:00, when the collection was
    // closed, are not counted.
    EXPECT_NEAR(DayFigures.Time, 1.0 / 24, 1e-9);
    // Each opening starts a new stretch of use at the present time, on top of the time read from
    // the file.
    EXPECT_EQ(DayFigures.StartTime, Clock);
    DayFigures.Repetitions += 2;
    SetClock(2021, 3, 1, 20, 30); // half an hour more
    Db->CloseDatabase();
    TMemIniFile written(SettingsFile());
    // The first hour plus this half hour: 1.5 / 24.
    EXPECT_NEAR(written.ReadFloat("Stats", "Time", 0), 1.5 / 24, 1e-9);
    // The 5 from the file and the 2 added since.
    EXPECT_EQ(written.ReadInteger("Stats", "Repetitions", 0), 7);
    // Still only the reset from the creation; reopening on the same day added none.
    EXPECT_EQ(Memory.DayResets, 1);

    // The next day starts afresh from the header's burdens.
    SetClock(2021, 3, 2, 9);
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(DayFigures.Day, firstDay + 1);
    EXPECT_EQ(DayFigures.Repetitions, 0);
    EXPECT_EQ(DayFigures.Lapses, 0);
    EXPECT_EQ(DayFigures.Time, 0);
    EXPECT_EQ(DayFigures.RepTime, 0);
    EXPECT_EQ(DayFigures.MaxOutstanding, 0);
    EXPECT_EQ(DayFigures.ItemBurden, 0);
    // Burdens are not set to 0 on a new day but taken from the header: 0.5 was put there for
    // topics, and nothing for items.
    EXPECT_EQ(DayFigures.TopicBurden, 0.5);
    EXPECT_EQ(Memory.DayResets, 2);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

// A new day keeps no average of an earlier day or of another collection.
TEST_F(CollectionSettings, NewDayStartsTheAveragesAfresh)
{
    // Leftovers that agree with each other: 12 cases at an average of 0.4 make the sum 4.8. All of
    // them have to go, since a sum kept beside a count of 0 would falsify the day's next average.
    DayFigures.QV16R = 0.5;
    DayFigures.Recall = 0.4;
    DayFigures.Cases = 12;
    DayFigures.RecallSum = 4.8;
    ASSERT_TRUE(CreateCollection());
    EXPECT_EQ(DayFigures.QV16R, 0.9);
    EXPECT_EQ(DayFigures.Recall, 0.9);
    EXPECT_EQ(DayFigures.Cases, 0);
    EXPECT_EQ(DayFigures.RecallSum, 0);
    CheckInvariants();
}

TEST_F(CollectionSettings, LanguageSwitchesThatConflict)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    // On mouse move the translation wins over the phonetic transcription; on middle click the
    // transcription wins. The last row shows both rules at once: with all four on, the translation
    // stays for the move and the transcription for the click. The third row has one of each and is
    // left alone.
    const struct {
        bool phoneticMove, translationMove, phoneticClick, translationClick;
        bool expectPhoneticMove, expectTranslationMove, expectPhoneticClick, expectTranslationClick;
    } cases[] = {
        {true, true, false, false, false, true, false, false},
        {false, false, true, true, false, false, true, false},
        {true, false, false, true, true, false, false, true},
        {true, true, true, true, false, true, true, false},
    };
    for (const auto &c : cases) {
        // The edit needs a closed collection: the test closes it before the loop and again at the
        // end of each round. Otherwise the close would write the corrected switches over the next
        // case.
        EditSettings([&](TMemIniFile &ini) {
            ini.WriteBool("Language", "Phonetic transcription on mouse move", c.phoneticMove);
            ini.WriteBool("Language", "Translation on mouse move", c.translationMove);
            ini.WriteBool("Language", "Phonetic transcription on middle click", c.phoneticClick);
            ini.WriteBool("Language", "Translation on middle click", c.translationClick);
        });
        ASSERT_TRUE(Open(CollectionFile()));
        const TSettingsInForce &s = SettingsInForce;
        EXPECT_EQ(s.PhoneticOnMouseMove, c.expectPhoneticMove);
        EXPECT_EQ(s.TranslationOnMouseMove, c.expectTranslationMove);
        EXPECT_EQ(s.PhoneticOnMiddleClick, c.expectPhoneticClick);
        EXPECT_EQ(s.TranslationOnMiddleClick, c.expectTranslationClick);
        Db->CloseDatabase();
    }
    // Opened once more, so that the consistency check finds an open collection.
    ASSERT_TRUE(Open(CollectionFile()));
    CheckInvariants();
}

// The simplified interface always shows hints and does not store the switch.
TEST_F(CollectionSettings, HintsOfTheSimplifiedInterface)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    EditSettings([](TMemIniFile &ini) {
        ini.WriteBool("Defaults", "Hints", false);
        ini.WriteString("Defaults", "Use HTML font", "1");
    });
    // Set before the opening, because the choice between the stored hint switch and the fixed one
    // is made while the settings are read.
    Main.Simplified = true;
    // Creating the collection has already left entries in this list; only those of the next
    // opening are of interest.
    Main.HintSwitches.clear();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_TRUE(SettingsInForce.Hints);
    EXPECT_EQ(Main.HintSwitches, QList<bool>({false, true}));
    SettingsInForce.Hints = true;
    Db->CloseDatabase();
    // The stored 0 has outlived a session with hints on, so the choice made for the full interface
    // is not lost.
    EXPECT_EQ(TMemIniFile(SettingsFile()).ReadString("Defaults", "Hints", ""), "0");

    Main.Simplified = false;
    // Back in the full interface, the switch comes from the file again.
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_FALSE(SettingsInForce.Hints);
    CheckInvariants();
}

TEST_F(CollectionSettings, BrowserColumns)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    // Column 18 without a name: every column is built in, whatever is stored.
    EditSettings([](TMemIniFile &ini) {
        // Column 3 gets a valid name and width, so that the check below shows them being ignored
        // and not merely missing.
        ini.WriteString("Browser", "Column3 Name", "Heading");
        ini.WriteString("Browser", "Column3 Width", "77");
        ini.WriteString("Browser", "Column18 Name", "");
    });
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(BrowserColumns, BuiltInBrowserColumns());
    Db->CloseDatabase();

    // With column 18 named: names cut to 8 characters, empty names and widths
    // of 0 or missing take the built-in ones.
    EditSettings([](TMemIniFile &ini) {
        // The eight characters kept of this name include its spaces: "A long h".
        ini.WriteString("Browser", "Column3 Name", "A long heading");
        ini.WriteString("Browser", "Column3 Width", "0");
        ini.WriteString("Browser", "Column4 Name", "");
        // Name and width fall back separately: column 4 takes its built-in name but keeps the
        // stored width of 61.
        ini.WriteString("Browser", "Column4 Width", "61");
        ini.DeleteKey("Browser", "Column5 Width");
        ini.WriteString("Browser", "Column18 Name", "Number");
    });
    ASSERT_TRUE(Open(CollectionFile()));
    TBrowserColumns expected = BuiltInBrowserColumns();
    // Columns are counted from 1 in the file and from 0 in the array, so column 3 is entry 2.
    expected[2].Name = "A long h";
    expected[3].Width = 61;
    expected[17].Name = "Number";
    EXPECT_EQ(BrowserColumns, expected);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

// A collection with only the older settings file opens with its settings; the
// older file goes once collection.ini is written at the first close.
TEST_F(CollectionSettings, OlderSettingsFilesAreConverted)
{
    for (const QString old : {"ks.ini", "system.ini"}) {
        ASSERT_TRUE(CreateCollection());
        Db->CloseDatabase();
        const QString oldFile = CollectionFolder() + "/" + old;
        // The theme serves as a mark, to tell later which file the settings were read from.
        EditSettings([](TMemIniFile &ini) { ini.WriteString("Defaults", "Theme", "Old theme"); });
        // Renaming leaves the folder with the older file alone, as a collection from an older
        // program would have it.
        ASSERT_TRUE(QFile::rename(SettingsFile(), oldFile));

        ASSERT_TRUE(Open(CollectionFile()));
        EXPECT_EQ(Db->Theme, "Old theme") << old.toStdString();
        EXPECT_TRUE(QFileInfo::exists(oldFile)) << "the settings would be lost if the program stopped now";
        EXPECT_FALSE(QFileInfo::exists(SettingsFile()));
        // This close writes collection.ini, and only after that may the older file be removed.
        // Until then it is the only copy of the settings.
        Db->CloseDatabase();
        EXPECT_FALSE(QFileInfo::exists(oldFile)) << old.toStdString();
        EXPECT_EQ(TMemIniFile(SettingsFile()).ReadString("Defaults", "Theme", ""), "Old theme");
        // The last part of the test needs a folder that holds ks.ini and system.ini but no
        // collection.ini.
        ASSERT_TRUE(QFile::remove(SettingsFile()));
    }
    // ks.ini is taken before system.ini.
    TMemIniFile ks(CollectionFolder() + "/ks.ini");
    ks.WriteString("Defaults", "Theme", "From ks");
    ks.UpdateFile();
    TMemIniFile system(CollectionFolder() + "/system.ini");
    system.WriteString("Defaults", "Theme", "From system");
    system.UpdateFile();
    // Both older files are present now, with different themes, so the theme in force tells which
    // of them was read.
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Db->Theme, "From ks");
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

// When collection.ini cannot be written, the failure is reported and the
// older file stays.
TEST_F(CollectionSettings, FailedWriteKeepsTheOlderFile)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    const QString ks = CollectionFolder() + "/ks.ini";
    ASSERT_TRUE(QFile::rename(SettingsFile(), ks));
    ASSERT_TRUE(Open(CollectionFile()));
    // A folder with the name of the settings file makes the write fail. It is put there only after
    // the opening, which has already read the settings from ks.ini.
    ASSERT_TRUE(QDir().mkpath(SettingsFile())); // a folder in its way
    Db->CloseDatabase();
    // The close goes through in spite of the failure and gives a single message.
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot write system configuration\r\n")) << Messages.Last().toStdString();
    EXPECT_TRUE(QFileInfo::exists(ks));
    // With the folder gone the collection opens again from ks.ini, which still holds the settings.
    ASSERT_TRUE(QDir(SettingsFile()).removeRecursively());
    ASSERT_TRUE(Open(CollectionFile()));
    CheckInvariants();
}

TEST_F(CollectionSettings, NewCollectionTakesThePendingLayout)
{
    // The layout name waits in a process-wide variable until the next collection is created.
    NewCollectionLayout = "Wide";
    ASSERT_TRUE(CreateCollection());
    EXPECT_EQ(Main.DefaultLayouts, QStringList{"Wide"});
    // Creation uses the name up. If it stayed, the next new collection would get the same layout.
    EXPECT_TRUE(NewCollectionLayout.isEmpty());
    Db->CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Main.DefaultLayouts, QStringList{"Wide"}) << "applied again to an existing collection";
    CheckInvariants();
}

// A secondary location is stored and read back; a stored folder loses its
// trailing slash, and an empty one means the collection folder.
TEST_F(CollectionSettings, SecondaryStorage)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    const QString storage = CollectionsFolder() + "/Storage";
    ASSERT_TRUE(QDir().mkpath(storage + "/elements"));
    // The first pair stores a folder with a trailing slash, the second an empty text. Each gives
    // the value written to the file and the folder expected in memory.
    for (const auto &[stored, expected] : {std::pair{storage + "/", storage}, std::pair{QString(), CollectionFolder()}}) {
        // The copy in the capture list is needed because before C++20 a lambda cannot capture a
        // structured binding by itself.
        EditSettings([&, stored = stored](TMemIniFile &ini) { ini.WriteString("Storage", "Secondary", stored); });
        ASSERT_TRUE(Open(CollectionFile()));
        EXPECT_EQ(Db->Filespace->SecondarySpace, expected);
        // The element files follow the secondary space, so this path has to change with it.
        EXPECT_EQ(Db->ElementsPath(), expected);
        Db->CloseDatabase();
        // The close writes the folder without its slash, and the collection folder itself as an
        // empty text. The fallback "x" would show if the key were missing.
        EXPECT_EQ(TMemIniFile(SettingsFile()).ReadString("Storage", "Secondary", "x"),
                  expected == CollectionFolder() ? QString() : storage);
    }
    EXPECT_EQ(Messages.Shown(), 0);
    ASSERT_TRUE(Open(CollectionFile()));
    CheckInvariants();
}

} // namespace
