// The rules of the options window that need no window: the settings table,
// the typed values, the storage folder, the language lists, the password
// text and the controls that exclude each other.
#include "support/TestPrinters.h"

#include "mainwindow/options/OptionRules.h"
#include "support/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// Makes the parent folders first, because opening a file for writing creates no directories.
// ASSERT_TRUE leaves only this helper, so after a failed open the test is marked as failed but its
// caller runs on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Drops the fixed entries at the head and compares the rest as a set, so the order in which a
// folder is read does not matter. A set also hides an exact duplicate, which is why the two-folder
// checks look at the list's size as well. The start must not lie beyond the end of the list;
// nothing here checks it.
std::set<QString> tail(const QStringList &names, int from)
{
    return {names.begin() + from, names.end()};
}

TEST(OptionRules, EveryRowHasAUniqueControlAPageAndASaneRange)
{
    std::set<QString> controls;
    const std::set<QString> pages = {"LearningTab", "DataAccessTab", "LanguageTab", "QuorvalenTab",
                                     "MouseTab",    "Leeches",       "Fonts"};
    for (const TOptionRow &row : OptionRows()) {
        SCOPED_TRACE(row.Control);
        // insert() reports false in its second member when the name is already there, so a
        // repeated control fails at its second row. Rows are looked up by this name, so it has to
        // be unique.
        EXPECT_TRUE(controls.insert(row.Control).second);
        EXPECT_TRUE(pages.count(row.Page));
        EXPECT_LE(row.Min, row.Max);
        EXPECT_NE(QString(row.Key), "");
        // The header has no sections; the files always name one.
        EXPECT_EQ(row.Home == ohHeader, QString(row.Section).isEmpty());
        // A switch is a switch: no range.
        if (row.Flag) {
            EXPECT_EQ(row.Max, 0);
        }
    }
    // An unknown name throws instead of giving some default row, so a misspelt control shows at
    // the first lookup.
    EXPECT_THROW(OptionRow("NoSuchControl"), std::invalid_argument);
}

TEST(OptionRules, RangesOfTheRows)
{
    struct Case {
        const char *control;
        double value, limited;
    };
    // The values sit on or just past the ends of each range: 21 comes down to 20, while 2 and 0
    // both rise to 3, so FI runs from 3 to 20. Moving a limit in the table means moving its cases
    // here.
    const Case cases[] = {
        {"FI", 20, 20},           {"FI", 21, 20},          {"FI", 2, 3},           {"FI", 0, 3},
        {"MidnightShiftBar", 17, 16}, {"ChildrenLimit", 4, 5}, {"ChildrenLimit", 501, 500},
        {"InterfaceFontButton", 4, 5}, {"InterfaceFontButton", 34, 33}, {"LeechChoices", 4, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.value));
        EXPECT_EQ(LimitToRow(c.control, int(c.value)), int(c.limited));
    }
}

// The three fields are judged one by one: a readable number is brought into its range, an
// unreadable one takes the old value of that field alone.
TEST(OptionRules, IntervalAlertsParseLimitOrKeepTheOldValue)
{
    // No typed case leads to any of these three numbers, so a result of 33, 22 or 3.3 can only be
    // a kept value.
    const TIntervalAlerts old{33, 22, 3.3};
    struct Case {
        QString difference, length, factor;
        int wantDifference, wantLength;
        double wantFactor;
    };
    // "3", "0" and "0.5" are all readable but too low and become 5, 1 and 1.01; "7" is too high
    // and becomes 5.0. "-3" is read as a number too, so it rises to 1 instead of keeping 22.
    const Case cases[] = {
        {"40%", "14", "2.5", 40, 14, 2.5},
        {"40", "14", "2.50", 40, 14, 2.5},
        {"3", "0", "0.5", 5, 1, 1.01},
        {"5%", "1", "7", 5, 1, 5.0},
        {"abc", "x", "abc", 33, 22, 3.3},
        {"", "", "", 33, 22, 3.3},
        {"%", "12%", "1,5", 33, 22, 1.5}, // "%" only in the difference; "," reads as "."
        {"60", "-3", "1.01", 60, 1, 1.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.difference + " | " + c.length + " | " + c.factor).toStdString());
        const TIntervalAlerts got = ReadIntervalAlerts(c.difference, c.length, c.factor, old);
        EXPECT_EQ(got.Difference, c.wantDifference);
        EXPECT_EQ(got.Length, c.wantLength);
        EXPECT_DOUBLE_EQ(got.Factor, c.wantFactor);
    }
    // Two decimals in every case, so 5 shows as "5.00". The cases above read "2.50" back as 2.5,
    // so showing and reading a factor agree.
    EXPECT_EQ(FactorText(2.5), "2.50");
    EXPECT_EQ(FactorText(5), "5.00");
}

TEST(OptionRules, StorageFolderTextKeepsItsCase)
{
    // Outer spaces go, runs of slashes shrink to one and one slash ends the path. Empty text stays
    // empty: adding the slash there would turn it into the root folder.
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"/Media/Store", "/Media/Store/"},
        {"/Media//Store//", "/Media/Store/"},
        {"/a///b", "/a/b/"},
        {"  /x/Y/  ", "/x/Y/"},
    };
    for (const auto &[typed, want] : cases)
        EXPECT_EQ(NormalizeStorageFolder(typed), want) << typed.toStdString();
}

// Gives each test its own temporary folder, removed with the fixture, and a recorder that answers
// the questions. Home() has no slash at its end while resolved folders do, hence the added "/" in
// the expectations.
class StorageQuestions : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Home() const { return Dir.filePath("Collection"); }
    // Answers are queued before the call that asks and are used up in that order.
    TMessageRecorder Messages;
    void SetUp() override { QDir().mkpath(Home()); }
};

TEST_F(StorageQuestions, AMissingFolderIsKeptInvalidatedOrLeftAlone)
{
    const QString missing = Dir.filePath("Nowhere") + "/";
    struct Case {
        const char *answer;
        bool stores;
        QString stored;
        bool clears;
    };
    // Yes falls back to the collection folder and reports the old choice as cleared; No keeps the
    // missing folder as typed. After Cancel the function returns false and its two outputs are not
    // looked at.
    const Case cases[] = {
        {"Cancel", false, "", false},
        {"Yes", true, Home() + "/", true},
        {"No", true, missing, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // The recorder lives through all three cases, so the old texts must go for the count of
        // one below to hold in each.
        Messages.Texts.clear();
        Messages.Answer(c.answer);
        QString stored;
        // Starts as true so that the No case proves the function itself sets it to false.
        bool clears = true;
        EXPECT_EQ(ResolveSecondaryStorage(Dir.filePath("Nowhere"), Home(), stored, clears), c.stores);
        // Stops here if nothing was asked, before the last message is read.
        ASSERT_EQ(Messages.Shown(), 1);
        EXPECT_EQ(Messages.Last(), "Warning! Secondary storage folder does not exist:\r\n" + missing
                                       + "\r\nInvalidate the choice?");
        if (c.stores) {
            EXPECT_EQ(stored, c.stored);
            EXPECT_EQ(clears, c.clears);
        }
    }
}

TEST_F(StorageQuestions, AFolderWithoutElementsAsksAndTheElementsFolderGivesItsParent)
{
    const QString store = Dir.filePath("Store");
    QDir().mkpath(store + "/Elements");
    QDir().mkpath(Dir.filePath("Bare"));
    QString stored;
    bool clears = false;
    // The elements folder itself picked (any letter case): its parent, no question.
    EXPECT_TRUE(ResolveSecondaryStorage(store + "/Elements", Home(), stored, clears));
    EXPECT_EQ(stored, store + "/");
    EXPECT_EQ(Messages.Shown(), 0);
    // A folder with no elements folder: No keeps the stored setting, Yes takes it.
    Messages.Answer("No").Answer("Yes");
    // The same folder gives false here and true below; only the queued answer differs.
    EXPECT_FALSE(ResolveSecondaryStorage(Dir.filePath("Bare"), Home(), stored, clears));
    EXPECT_EQ(Messages.Last(), "Warning! Secondary storage Elements directory does not exist:\r\n" + Dir.filePath("Bare")
                                   + "/elements\r\nKeep the setting?");
    EXPECT_TRUE(ResolveSecondaryStorage(Dir.filePath("Bare"), Home(), stored, clears));
    EXPECT_EQ(stored, Dir.filePath("Bare") + "/");
    // The collection folder and an empty text need no elements folder.
    for (const QString &typed : {Home(), QString()}) {
        EXPECT_TRUE(ResolveSecondaryStorage(typed, Home(), stored, clears));
        EXPECT_EQ(stored, Home() + "/");
        // The collection folder is stored as an empty value. The comparison has to see past the
        // final slash, which the resolved path has and Home() lacks.
        EXPECT_EQ(StorageSettingValue(stored, Home()), "");
    }
    // Still the two questions about the bare folder, so the loop above asked nothing.
    EXPECT_EQ(Messages.Shown(), 2);
    EXPECT_EQ(StorageSettingValue(store + "/", Home()), store + "/");
}

TEST(OptionRules, TheThreeListsIgnoreLetterCase)
{
    QTemporaryDir dir;
    // Names and extensions mix their letter case on purpose. Only .ptr counts for translations and
    // phonetics and only .tra for localizations, so notes.txt and x.reg must not turn up in any
    // list.
    for (const char *file : {"translat/English.PTR", "translat/german.ptr", "translat/german.tra", "translat/notes.txt",
                             "translat/POLSKI.tra", "translat/NONE.TRA", "translat/english.tra", "translat/Deutsch.TRA",
                             "phonetic/EN1.PTR", "phonetic/EN2.PTR", "phonetic/de1.ptr", "phonetic/de2.ptr",
                             "phonetic/x.reg"})
        touch(dir.filePath(file));
    const QStringList translations = TranslationNames(dir.path());
    // value(0) gives an empty string for an empty list, where direct indexing would run past its
    // end.
    ASSERT_EQ(translations.value(0), "None");
    EXPECT_EQ(tail(translations, 1), (std::set<QString>{"English", "german"}));
    // This function takes the translat folder itself, while the other two take the folder above
    // theirs. Five .tra files give three names, because english.tra and NONE.TRA match the fixed
    // entries.
    const QStringList localizations = LocalizationNames({dir.filePath("translat")});
    ASSERT_EQ(localizations.mid(0, 2), (QStringList{"English", "None"}));
    EXPECT_EQ(tail(localizations, 2), (std::set<QString>{"german", "POLSKI", "Deutsch"}));
    const QStringList phonetics = PhoneticNames({dir.path()});
    ASSERT_EQ(phonetics.value(0), "NONE");
    // The digit is cut off and the pair becomes one entry: EN1 and EN2 give EN.
    EXPECT_EQ(tail(phonetics, 1), (std::set<QString>{"EN", "de"}));
    // Missing folders give the fixed entries only.
    EXPECT_EQ(TranslationNames(dir.filePath("none")), QStringList{"None"});
    EXPECT_EQ(PhoneticNames({dir.filePath("none")}), QStringList{"NONE"});
    // The user's folder and the shipped one: a name found in both is listed once.
    QTemporaryDir shipped;
    // polski.TRA differs from the first folder's POLSKI only in case, and the first folder's
    // spelling is the one expected below. FR1 has no second file and is still listed.
    for (const char *file : {"translat/polski.TRA", "translat/Magyar.tra", "phonetic/de1.PTR", "phonetic/de2.PTR",
                             "phonetic/FR1.ptr"})
        touch(shipped.filePath(file));
    const QStringList bothLocalizations = LocalizationNames({dir.filePath("translat"), shipped.filePath("translat")});
    // Two fixed entries and four names. The size is checked because the set comparison below would
    // hide a name listed twice.
    EXPECT_EQ(bothLocalizations.size(), 6) << bothLocalizations.join(' ').toStdString();
    EXPECT_EQ(tail(bothLocalizations, 2), (std::set<QString>{"german", "POLSKI", "Deutsch", "Magyar"}));
    const QStringList bothPhonetics = PhoneticNames({dir.path(), shipped.path()});
    EXPECT_EQ(bothPhonetics.size(), 4) << bothPhonetics.join(' ').toStdString();
    EXPECT_EQ(tail(bothPhonetics, 1), (std::set<QString>{"EN", "de", "FR"}));
}

TEST(OptionRules, APasswordHoldsOnlyWesternEuropeanCharacters)
{
    // One character outside the set refuses the whole text, even next to plain letters. Empty text
    // is allowed, since it stands for no password.
    const std::pair<QString, bool> cases[] = {
        {"secret", true},
        {QString::fromUtf8("caf\u00e9\u20ac\u00df"), true}, // é, €, ß are in Windows-1252
        {QString::fromUtf8("za\u017c\u00f3\u0142"), false},   // ż and ł are not
        {QString::fromUtf8("\u65e5\u672c"), false},
        {"", true},
    };
    for (const auto &[text, allowed] : cases)
        EXPECT_EQ(PasswordTextAllowed(text), allowed) << text.toStdString();
}

TEST(OptionRules, CheckingAMouseBindingClearsTheTwoItCannotShare)
{
    struct Case {
        TMouseBinding checked;
        bool want[4]; // translation move, translation middle, transcription move, transcription middle
    };
    // A binding clears the other gesture of its own kind and the same gesture of the other kind;
    // the one diagonally across stays. Translation middle thus clears translation move and
    // transcription middle and leaves transcription move on.
    const Case cases[] = {
        {mbTranslationMiddle, {false, true, true, false}},
        {mbTranscriptionMiddle, {true, false, false, true}},
        {mbTranslationMove, {true, false, false, true}},
        {mbTranscriptionMove, {false, true, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.checked));
        // Starting with all on shows which two are cleared; starting with none on shows that the
        // checked one is set and no other is switched on.
        TMouseBindings all;
        for (bool &on : all.On)
            on = true;
        CheckMouseBinding(all, c.checked);
        TMouseBindings none;
        CheckMouseBinding(none, c.checked);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(all.On[i], c.want[i]) << i;
            // Compares the index with the enum value, so the order of the enum, of On and of the
            // wanted columns must stay the same.
            EXPECT_EQ(none.On[i], i == c.checked) << i;
        }
    }
}

// Choices 2 and 3 are the ones that clash: checking semi-leeches moves them to 1, and choosing
// them switches semi-leeches off. Choices 0 and 1 live with either state.
TEST(OptionRules, SemiLeechesAndAutomaticLeechChoicesExcludeEachOther)
{
    // choice, the choice after checking semi-leeches, semi-leeches after choosing
    const int cases[4][3] = {{0, 0, 1}, {1, 1, 1}, {2, 1, 0}, {3, 1, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(LeechChoiceWithSemiLeeches(c[0]), c[1]) << c[0];
        EXPECT_EQ(SemiLeechesAfterChoice(c[0], true), bool(c[2])) << c[0];
        // A choice may switch semi-leeches off but does not switch them on.
        EXPECT_FALSE(SemiLeechesAfterChoice(c[0], false));
    }
}

TEST(OptionRules, InterfaceFontSizes)
{
    // Chosen size, interface size, window size. The first step limits to 5 to 33 and the second
    // caps at 16, so 48 becomes 33 and then 16, while 3 becomes 5 and stays 5.
    const int cases[][3] = {{3, 5, 5}, {5, 5, 5}, {12, 12, 12}, {16, 16, 16}, {20, 20, 16}, {33, 33, 16}, {48, 33, 16}};
    for (const auto &c : cases) {
        EXPECT_EQ(InterfaceFontSize(c[0]), c[1]) << c[0];
        EXPECT_EQ(WindowFontSize(InterfaceFontSize(c[0])), c[2]) << c[0];
    }
}

} // namespace
