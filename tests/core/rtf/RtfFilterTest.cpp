/*
 * Checks the filter that removes or replaces parts of an RTF text, both on strings and on files.
 * Eight option letters steer it, and a filter letter tested here works in upper case and rests in
 * lower case. FilterRTFWith takes the letters as an argument, FilterRTF takes them from the global
 * RTFFilterOptions, and FilterTextFile applies a filter to a file, mode 1 for RTF and mode 2 for
 * HTML. The service doubles supply the folder, the settings and the HTML filter, and the recorder
 * catches messages. As the options are global, the fixture restores the defaults after each test.
 */
#include "core/rtf/RtfFilter.h"

#include "core/dialogs/ProgressBox.h"
#include "platform/IniFile.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Eight letters in their fixed order, with all in lower case.
const QString AllOff = QStringLiteral("twbashrd");

class RtfFilterTest : public ::testing::Test {
protected:
    void TearDown() override { RTFFilterOptions = DefaultRTFFilterOptions; }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = S.ProgramDir() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened reads as empty bytes, so a comparison with expected content
    // fails instead of crashing.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TServiceDoubles S;
    TMessageRecorder Messages;
};

// Each option letter: what its filter does to a small RTF text, and that the
// same text passes untouched with the letter in lower case.
struct LetterCase {
    char letter;
    const char *text;
    const char *filtered;
};

TEST_F(RtfFilterTest, EachUpperCaseLetterSwitchesItsFilterOn)
{
    // T writes each \cell as two blanks, a bar and two blanks and keeps the blank that followed
    // it, hence three blanks before B. S turns three blanks into one and does not look at its
    // result again: five become three, and two stay two. W lowers 255 to 210 and leaves 0 alone. A
    // matches \tab in either case.
    const LetterCase cases[] = {
        {'R', "{\\rtf1 a <b>bold</b> c}", "{\\rtf1 a bold c}"},
        {'H', "{\\rtf1 see <http://example.org> and <MAILTO:a@b.org>\\ul link\\ul\\b0 x}",
         "{\\rtf1 see  and  link\\b0 x}"},
        {'H', "{\\rtf1 a </x/page.HTML> b <../up> c <javascript:go()>}", "{\\rtf1 a  b  c }"},
        {'T', "\\trowd\\trgaph108\\trleft-108\\clbrdrt\\brdrw10\\brdrs\\cellx4680\\pard\\intbl A\\cell B\\cell\\row",
         "\\trleft-108\\pard A  |   B  |  \\row"},
        {'B', "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1} item", "{\\pntext\\f1\\tab}{\\*\\pn\\pnf1} item"},
        {'A', "a\\tab b\\TAB c", "a* b* c"},
        {'S', "a     b  c", "a   b  c"},
        {'W', "{\\colortbl;\\red255\\green255\\blue255;\\red0\\green0\\blue0;}",
         "{\\colortbl;\\red210\\green210\\blue210;\\red0\\green0\\blue0;}"},
    };
    for (const LetterCase &c : cases) {
        SCOPED_TRACE(c.text);
        // Raises one letter in the string, for example "twbashRd" for R, so an effect can come
        // from that filter alone.
        QString on = AllOff;
        on.replace(QChar(c.letter).toLower(), QChar(c.letter));
        EXPECT_EQ(FilterRTFWith(QString::fromLatin1(c.text), on), QString::fromLatin1(c.filtered));
        EXPECT_EQ(FilterRTFWith(QString::fromLatin1(c.text), AllOff), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(RtfFilterTest, TheDefaultOptionsKeepTagsAndConvertTableCells)
{
    const QString text = "{\\rtf1 <b>x</b>\\intbl 1\\cell 2\\cell}";
    // T turns the cells into bars; S then collapses the three blanks after one.
    EXPECT_EQ(FilterRTF(text), "{\\rtf1 <b>x</b> 1  | 2  |  }");
    // With T off the table words stay, and with R on the tags go: the reverse of the defaults.
    RTFFilterOptions = "tWBASHRd";
    EXPECT_EQ(FilterRTF(text), "{\\rtf1 x\\intbl 1\\cell 2\\cell}");
}

TEST_F(RtfFilterTest, TheReadOnlyMarkIsDroppedOnceWithAWarning)
{
    // The mark is found in any case and goes even with each letter off. The first one is removed
    // and the second stays in the text.
    const QString filtered = FilterRTFWith("{\\rtf1\\PROTECT\\par a\\protect\\par b}", AllOff);
    EXPECT_EQ(filtered, "{\\rtf1\\par a\\protect\\par b}");
    EXPECT_EQ(Messages.Texts, QStringList({"Warning! This text is marked as read-only\r\n"
                                           "The changes will take place only when you reenter this element"}));
}

TEST_F(RtfFilterTest, ATextThatFiltersToNothingBecomesRtfCode)
{
    // R takes the whole text for one tag, and nothing is left. The second text is empty from the
    // start, so the replacement does not depend on a filter having removed something.
    EXPECT_EQ(FilterRTFWith("<anything at all>", "R"), "RTF code");
    EXPECT_EQ(FilterRTFWith("", AllOff), "RTF code");
}

TEST_F(RtfFilterTest, ALongTextIsFilteredUnderAProgressBoxThatIsGoneAfterwards)
{
    // The count is taken beforehand and compared afterwards, so boxes that exist for other reasons
    // do not matter.
    const int boxes = TProgressBox::Count();
    QString text;
    for (int i = 0; i < 200; ++i)
        text += "x\\tab ";
    // The 1200 characters hold 200 \tab words, and A, which is on by default, turns each into one
    // asterisk.
    const QString filtered = FilterRTF(text);
    EXPECT_EQ(filtered.count('*'), 200);
    EXPECT_FALSE(filtered.contains("\\tab"));
    EXPECT_EQ(TProgressBox::Count(), boxes);
}

TEST_F(RtfFilterTest, TheOptionsAreReadFromTheMainSettingsOnlyWithEightLetters)
{
    TMemIniFile ini(S.SettingsFile());
    // Seven letters, nine letters and an empty string are each refused as a whole and give the
    // defaults; the letters that were readable are not kept.
    struct {
        const char *stored;
        const char *read;
    } cases[] = {{"tWbAsHRD", "tWbAsHRD"}, {"TWBASHr", "TWBASHrd"}, {"TWBASHrdX", "TWBASHrd"}, {"", "TWBASHrd"}};
    for (const auto &c : cases) {
        ini.WriteString("Reading", "RTF filter", c.stored);
        // A value that is neither stored nor the default, so a read that left the variable
        // untouched would be noticed.
        RTFFilterOptions = "xxxxxxxx";
        ReadRTFFilterOptions(ini);
        EXPECT_EQ(RTFFilterOptions, c.read) << c.stored;
    }
    // A missing key must give the defaults as well, like a value of the wrong length.
    ini.DeleteKey("Reading", "RTF filter");
    ReadRTFFilterOptions(ini);
    EXPECT_EQ(RTFFilterOptions, DefaultRTFFilterOptions);
    RTFFilterOptions = "TwBaShRd";
    WriteRTFFilterOptions(ini);
    EXPECT_EQ(ini.ReadString("Reading", "RTF filter", ""), "TwBaShRd");
}

TEST_F(RtfFilterTest, FilterTextFileWritesBackOnlyAChangedText)
{
    // 0xE9 is an ANSI letter that must survive the round trip.
    const QString changed = writeFile("a.rtf", "{\\rtf1 caf\xE9\\tab x}");
    const QString unchanged = writeFile("b.rtf", "{\\rtf1 caf\xE9 x}");
    const QString empty = writeFile("c.rtf", "");
    // An old file time reveals any writing: an unchanged text written back would have the same
    // bytes but a new time.
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
    for (const QString &path : {changed, unchanged, empty}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    FilterTextFile(changed, 1);
    FilterTextFile(unchanged, 1);
    FilterTextFile(empty, 1);
    FilterTextFile(unchanged, 3); // no such mode: nothing happens
    // A missing file is passed over without a message, and the check below makes sure that it is
    // not created.
    FilterTextFile(S.ProgramDir() + "/missing.rtf", 1);
    EXPECT_EQ(readFile(changed), QByteArray("{\\rtf1 caf\xE9* x}"));
    EXPECT_EQ(readFile(unchanged), QByteArray("{\\rtf1 caf\xE9 x}"));
    EXPECT_EQ(QFileInfo(unchanged).lastModified(), old);
    // The filter turns an empty text into "RTF code", so an empty file has to be left alone before
    // its result is written.
    EXPECT_EQ(QFileInfo(empty).lastModified(), old);
    EXPECT_NE(QFileInfo(changed).lastModified(), old);
    EXPECT_FALSE(QFileInfo::exists(S.ProgramDir() + "/missing.rtf"));
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(RtfFilterTest, FilterTextFileModeTwoUsesTheHtmlFilterWithItsCurrentLetters)
{
    const QString page = writeFile("p.htm", "<p>hi</p>");
    // The double notes the letters it is called with and appends a fixed text, which shows that
    // its result reached the file.
    S.Exchange.HTMLOptions = "GSI";
    S.Exchange.HTMLFilterAppends = "<!--filtered-->";
    // With no letters given, the current HTMLOptions are used.
    FilterTextFile(page, 2);
    EXPECT_EQ(S.Exchange.HTMLFilterCalls, QStringList({"GSI"}));
    EXPECT_EQ(readFile(page), QByteArray("<p>hi</p><!--filtered-->"));
    // Letters of its own for one file.
    FilterTextFile(page, 2, "GS");
    EXPECT_EQ(S.Exchange.HTMLFilterCalls, QStringList({"GSI", "GS"}));
}

// A file marked read-only is never changed. A page is read (showing or
// filtering a page needs read access only) and its writing is refused with its
// own message; an RTF text, which the program reads as its own file, is
// refused at the reading.
TEST_F(RtfFilterTest, FilterTextFileLeavesAFileMarkedReadOnlyAsItIs)
{
    S.Exchange.HTMLFilterAppends = "<!--filtered-->";
    // The page is UTF-8 and the RTF text has a single ANSI byte, so the comparison below would
    // show a rewrite in another encoding. The first literal is split after \x8C because the "a"
    // that follows would count as a further hex digit.
    const struct {
        const char *name;
        QByteArray bytes;
        int mode;
        const char *message;
    } cases[] = {
        {"page.htm", "<p>\xC4\x8C" "aj \xE2\x80\x93 caf\xC3\xA9</p>", 2, "Error writing to file:\r\n"},
        {"text.rtf", "{\\rtf1 caf\xE9\\tab x}", 1, "Error reading text file:\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QLatin1String(c.name), c.bytes);
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // The recorder gathers messages over both cases, so the count is taken anew for each one.
        const int shown = Messages.Shown();
        FilterTextFile(path, c.mode);
        EXPECT_EQ(readFile(path), c.bytes);
        ASSERT_EQ(Messages.Shown(), shown + 1);
        EXPECT_TRUE(Messages.Last().startsWith(QLatin1String(c.message) + path)) << Messages.Last().toStdString();
    }
}

} // namespace
