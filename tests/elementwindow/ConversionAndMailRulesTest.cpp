// The rules behind the text conversions, the mails and the media extracts of
// the element window.
#include "core/text/DateText.h"
#include "elementwindow/MailRules.h"
#include "elementwindow/editing/ConversionRules.h"
#include "elementwindow/reading/MediaExtractRules.h"
#include "exchange/mail/MailSending.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include "support/TestPrinters.h"

// Pins down the text rules of the element window by calling free functions with fixed input and
// comparing the exact strings, flags or numbers they give back. Most tests walk a local table of
// cases and stream the failing input into the message, so a broken row can be found without a
// debugger. Functions that answer through reference parameters are given preset values first,
// which shows whether they wrote to them. The tests share no fixture or state and can run in any
// order.
TEST(ConversionRules, UnitsConvertTheSelectionToMetric)
{
    // The rows fix how loosely numbers are read. A colon adds the smaller unit: 5:6 feet is 5.5
    // ft, so 1.676 m, and 2:8 pounds is 2.5 lb. A comma is dropped, not taken as a decimal point:
    // "1,5" ounces is 15 x 28.35 = 425.25 g. Spaces, a plus sign and a semicolon around the number
    // are ignored, and an unreadable part after the colon counts as nothing, so "6:x" is 6 ft.
    const struct {
        TImperialUnit unit;
        const char *selection, *result;
    } cases[] = {
        {convFeet, "5:6", "1.676 m"},        {convOunce, "1,5", "425.25 g"},  {convInch, ".5", "1.27 cm"},
        {convPound, "2:8", "1.134 kg"},      {convMile, " +3; ", "4.827 km"}, {convSquareFeet, "100", "9.29 sq m"},
        {convFahrenheit, "212", "100 \u00B0C"}, {convFeet, "6:x", "1.829 m"},
    };
    for (const auto &c : cases) {
        QString result, error;
        EXPECT_TRUE(ConvertUnitText(c.unit, QString::fromUtf8(c.selection), result, error)) << c.selection;
        EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.selection;
    }
    // Text without a number makes the conversion return false, and the message repeats the
    // selection on its own line.
    QString result, error;
    EXPECT_FALSE(ConvertUnitText(convFeet, QStringLiteral("abc"), result, error));
    EXPECT_EQ(error, QStringLiteral("Wrong unit number\r\nabc"));
}

TEST(ConversionRules, UnitKeysNameTheirUnitsAndTimeToSpeedIsNoUnit)
{
    const struct {
        char key;
        bool unit;
        TImperialUnit expected;
    } cases[] = {{'F', true, convFeet}, {'1', true, convGrain}, {'4', true, convFahrenheitDiff},
                 {'n', true, convPint}, {'T', false, convOunce}, {'Z', false, convOunce}};
    // The unit is compared only for keys that name one. In the 'T' and 'Z' rows convOunce is just
    // a filler, because the return value is all that matters there.
    for (const auto &c : cases) {
        TImperialUnit u = convOunce;
        EXPECT_EQ(UnitFromKey(QChar(c.key), u), c.unit) << c.key;
        if (c.unit)
            EXPECT_EQ(u, c.expected) << c.key;
    }
    // Keys and captions must stay equal in number, so adding a unit means extending both lists and
    // the count below.
    EXPECT_EQ(UnitChoiceKeys().size(), UnitChoiceCaptions().size());
    EXPECT_EQ(UnitChoiceKeys().size(), 21);
}

TEST(ConversionRules, ATimeBecomesTheSpeedOfCoveringTheDistance)
{
    // ASSERT stops the test if parsing fails, since the later checks depend on the parsed hours.
    // 1:30:00 gives 1.5 hours, and 45 km / 1.5 h = 30 km/h.
    double hours = 0;
    ASSERT_TRUE(ParseTimeToHours(QStringLiteral("1:30:00"), hours));
    EXPECT_EQ(TimeToSpeedText(QStringLiteral("1:30:00"), hours, 45),
              QStringLiteral("1:30:00   (30 km/h to cover 45 km in 1.5 hours)"));
    EXPECT_EQ(TimeToSpeedPrompt(hours), QStringLiteral("Kilometers covered in 01 h 30 min 00 sec (h:min:sec)"));
}

TEST(ConversionRules, LetterCaseByModeWithSentenceCaseAsTheThird)
{
    // Plain output turns &nbsp; into an ordinary space. With html set, both ordinary spaces and
    // &nbsp; come out as &nbsp;, and the capital U with umlaut becomes the numeric entity &#220;.
    // Mode 2 capitalises the first letter and lowers the rest.
    const struct {
        int mode;
        bool html;
        const char *text, *result;
    } cases[] = {
        {0, false, "abc&nbsp;Def", "ABC DEF"},
        {1, false, "ABC Def", "abc def"},
        {2, false, "hello WORLD", "Hello world"},
        {2, true, "\u00FCber the&nbsp;SEA", "&#220;ber&nbsp;the&nbsp;sea"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChangeCaseText(c.mode, QString::fromUtf8(c.text), c.html), QString::fromUtf8(c.result)) << c.text;
}

TEST(ConversionRules, ATranscriptionStepTakesAtMostItsWordsAndKeepsTheSeparators)
{
    const auto upper = [](const QString &w) { return w.toUpper(); };
    // Each step removes what it has transcribed from the string passed in, so the calls must run
    // in this order. With a limit of 2 the comma stays behind and opens the next step's result.
    // That second step also puts a colon after "e.g.", which the input does not have.
    QString rest = QStringLiteral("the cat, e.g. dog");
    EXPECT_EQ(TranscriptionStep(rest, upper, 2), QStringLiteral("THE CAT"));
    EXPECT_EQ(rest, QStringLiteral(", e.g. dog"));
    EXPECT_EQ(TranscriptionStep(rest, upper), QStringLiteral(", E.G.: DOG"));
    EXPECT_TRUE(rest.isEmpty());

    QString words;
    // The words are built from letters because a digit is not a word character. Thirty words
    // exceed the default limit of 25, so a remainder must be left for another step.
    for (int i = 0; i < 30; ++i)
        words += QStringLiteral("w%1 ").arg(QChar(u'a' + i % 26));
    QString made = TranscriptionStep(words, upper);
    EXPECT_EQ(made.split(u' ', Qt::SkipEmptyParts).size(), 25);
    EXPECT_FALSE(words.isEmpty());
    for (const char c : {'a', '\'', '-', '_'})
        EXPECT_TRUE(IsTranscriptionWordChar(QChar(c))) << c;
    for (const char c : {' ', '1', '.', ','})
        EXPECT_FALSE(IsTranscriptionWordChar(QChar(c))) << c;
    EXPECT_TRUE(IsTranscriptionWordChar(QChar(0x00E9)));
}

TEST(MailRules, TheSelectionDecidesTheFormOfTheMail)
{
    // Three characters is the turning point. At 2 a response falls back to an element mail, while
    // at 3 it stays a response. An element mail of 3 characters sets the ask flag, and the other
    // types shown pass through unchanged.
    const struct {
        TMailType type;
        int length;
        TMailType result;
        bool ask;
    } cases[] = {
        {mailElement, 2, mailElement, false},   {mailElement, 3, mailElement, true},
        {mailResponse, 2, mailElement, false},  {mailResponse, 3, mailResponse, false},
        {mailAttachment, 5, mailAttachment, false}, {mailFAQ, 0, mailFAQ, false},
    };
    for (const auto &c : cases) {
        // Starting from the opposite value makes the check fail if the function leaves the flag
        // unwritten.
        bool ask = !c.ask;
        EXPECT_EQ(MailTypeForSelection(c.type, c.length, ask), c.result) << int(c.type) << " " << c.length;
        EXPECT_EQ(ask, c.ask) << int(c.type) << " " << c.length;
    }
}

TEST(MailRules, TheSubjectIsOneLineCutAndTagged)
{
    // CR, LF and tab are each replaced by one space, so "\r\n" leaves two spaces in the subject.
    EXPECT_EQ(MailSubject(QStringLiteral("Hi\r\nthere\t!"), QStringLiteral("main"), 42),
              QStringLiteral("Hi  there ! [Quorvalen main#42]"));
    // The cut at 80 characters applies before the tag is added, so the tag survives whole and the
    // full subject is longer than 80.
    const QString subject = MailSubject(QString(100, u'x'), QStringLiteral("c"), 7);
    EXPECT_EQ(subject, QString(80, u'x') + QStringLiteral(" [Quorvalen c#7]"));
}

TEST(MailRules, OnlyOnePlainAddressIsAccepted)
{
    // One bare address passes. A list, a display name, a space, a second @ or a domain without a
    // dot is refused, and so is a line break, which would otherwise begin another header line.
    const struct {
        const char *address;
        bool plain;
    } cases[] = {
        {"ann@example.com", true},       {"a.b+c@mail.example.org", true}, {"", false},
        {"ann@example", false},          {"ann@ex.com, bob@ex.com", false}, {"Ann <ann@ex.com>", false},
        {"ann@ex.com\r\nBcc: x@y.z", false}, {"a@b@c.com", false},           {"ann @ex.com", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsPlainMailAddress(QLatin1String(c.address)), c.plain) << c.address;
}

TEST(MailRules, TextsOfTheMailByItsForm)
{
    // The attachment heading appears only when there is a list. Without one the footer still
    // starts with an empty line before the sender.
    const QString footer = MailFooter(QStringLiteral("* Name=\"a\" (File=a.jpg; Size=1 kB)"), QStringLiteral("Ann"),
                                      QStringLiteral("#Title: T"));
    EXPECT_EQ(footer, QStringLiteral("Attachments:\r\n* Name=\"a\" (File=a.jpg; Size=1 kB)\r\n\r\nSender ID: Ann\r\n#Title: T"));
    EXPECT_EQ(MailFooter(QString(), QStringLiteral("Ann"), QStringLiteral("R")), QStringLiteral("\r\nSender ID: Ann\r\nR"));
    // The type picks which text precedes the footer: the body, the response, the share text, or
    // none for an attachment mail. A response is set off from the footer by an empty line, and
    // quoting prefixes each of its lines with >>>.
    const struct {
        TMailType type;
        bool quote;
        const char *text;
    } cases[] = {
        {mailElement, false, "body\r\nF"},      {mailQA, false, "body\r\nF"},
        {mailAttachment, false, "F"},           {mailResponse, false, "one\r\ntwo\r\n\r\nF"},
        {mailResponse, true, ">>>one\r\n>>>two\r\n\r\nF"}, {mailYouTube, false, "share\r\nF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MailText(c.type, QStringLiteral("body"), QStringLiteral("one\r\ntwo"), c.quote, QStringLiteral("share"),
                           QStringLiteral("F")),
                  QLatin1String(c.text))
            << int(c.type);
}

TEST(MailRules, TheCommentNotesWhenWhereAndWhat)
{
    const TDateTime when = QDateTimeToDateTime(QDateTime(QDate(2026, 3, 4), QTime(9, 5)));
    // Runs of spaces and line breaks in the body shrink to single spaces, so the text stays on one
    // line of the comment.
    EXPECT_EQ(MailComment(when, QStringLiteral("ann@ex.com"), QStringLiteral("Subj"), QStringLiteral("a   b\r\nc")),
              QStringLiteral("Mail sent on Mar 04, 2026, 09:05\r\n    To: ann@ex.com\r\n    Subject: Subj\r\n    Text: a b c"));
    // Only the part after "Text: " is measured, because the 100 character limit covers the body
    // excerpt and not the lines above it.
    const QString longText = MailComment(when, QString(), QString(), QString(300, u'w'));
    EXPECT_LE(longText.section(QStringLiteral("Text: "), 1).size(), 100);
}

TEST(MailRules, APictureIsRecompressedOnlyBelowNinetyPercentOfItsSize)
{
    // The bound is strict: 90% of 500 kB is 450, so a limit of 450 leaves the picture alone and
    // 449 compresses it. A limit above the current size never does.
    const struct {
        int maxKB;
        bool compressed;
    } cases[] = {{460, false}, {450, false}, {449, true}, {400, true}, {600, false}};
    for (const auto &c : cases)
        EXPECT_EQ(PictureMustBeCompressed(500 * 1024, c.maxKB), c.compressed) << c.maxKB;
    // The percentage is the share saved: (4000 - 1000) / 4000 = 75%. An empty compression text
    // drops the whole line, as the last check shows.
    const QString text = PictureMailText(QStringLiteral("Cat"), QStringLiteral("Ann"), 2048, CompressionText(4000, 1000),
                                         0, QStringLiteral("?"), QStringLiteral("/c"), QStringLiteral("Q"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Please see the attachment\r\nIt contains a picture named \"Cat\"\r\n\r\nSender ID: Ann\r\n\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("#Compression: ") + FormatByteSize(4000) + QStringLiteral("->")
                              + FormatByteSize(1000) + QStringLiteral(" (75%)\r\n")));
    EXPECT_FALSE(PictureMailText(QStringLiteral("Cat"), QString(), 1, QString(), 0, QString(), QString(), QString())
                     .contains(QStringLiteral("#Compression")));
}

TEST(MailRules, APastedMailIsTitledBySenderAndSubject)
{
    // These two subjects lie on either side of the length limit. With its 7 character prefix the
    // first has 147 characters and keeps "[list] ", while the second has 157 and loses the prefix,
    // leaving 150.
    const QString bracketed = QStringLiteral("[list] ") + QString(140, u's');
    const QString tooLong = QStringLiteral("[list] ") + QString(150, u's');
    const struct {
        QString text, title;
    } cases[] = {
        {QStringLiteral("From: Ann Lee <ann@ex.com>\r\nSubject: - Hello, world. \r\n"),
         QStringLiteral("Ann Lee (Hello, world)")},
        {QStringLiteral("From: x\r\nSubject: ") + bracketed + QStringLiteral("\r\n"),
         QStringLiteral("x (") + bracketed + u')'},
        {QStringLiteral("From: x\r\nSubject: ") + tooLong + QStringLiteral("\r\n"),
         QStringLiteral("x (") + QString(150, u's') + u')'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EMailTitle(c.text), c.title) << c.text.toStdString();
    // The sender is cut separately from the subject: a name of 31 characters must end in dots and
    // fit in 20, dots included.
    const QString sender = EMailTitle(QStringLiteral("From: Bartholomew Fitzgerald Longname\r\nSubject: S\r\n"));
    EXPECT_TRUE(sender.section(QStringLiteral(" ("), 0, 0).endsWith(QStringLiteral("...")));
    EXPECT_LE(sender.section(QStringLiteral(" ("), 0, 0).size(), 20);
}

TEST(MediaExtractRules, TitlesPortionsPriorityAndOutline)
{
    // Media positions are in milliseconds and video positions in seconds, hence the different
    // formatters. An empty extract name is left out together with its colon.
    EXPECT_EQ(MediaExtractTitle(10000, 20000, QStringLiteral("Song")),
              QStringLiteral("Ex: ") + FormatMilliseconds(10000) + u'-' + FormatMilliseconds(20000) + QStringLiteral(": Song"));
    EXPECT_EQ(VideoExtractTitle(65, 130, QStringLiteral("Intro"), QStringLiteral("Talk")),
              QStringLiteral("Ex: ") + FormatSecondsValue(65) + u'-' + FormatSecondsValue(130) + QStringLiteral(": Intro: Talk"));
    EXPECT_EQ(VideoExtractTitle(1, 2, QString(), QStringLiteral("Talk")),
              QStringLiteral("Ex: ") + FormatSecondsValue(1) + u'-' + FormatSecondsValue(2) + QStringLiteral(": Talk"));
    // The next portion starts 5 before the previous end, so 20000 gives 19995, and is held at 0
    // when the end is only 3. Once the end reaches the length the function returns false and
    // leaves both outputs untouched at -1.
    const struct {
        int end, length;
        bool next;
        int start;
    } cases[] = {{20000, 60000, true, 19995}, {3, 60000, true, 0}, {60000, 60000, false, -1}};
    for (const auto &c : cases) {
        int start = -1, end = -1;
        EXPECT_EQ(NextMediaPortion(c.end, c.length, start, end), c.next) << c.end;
        EXPECT_EQ(start, c.start) << c.end;
        EXPECT_EQ(end, c.next ? 0 : -1) << c.end;
    }
    EXPECT_DOUBLE_EQ(MediaExtractPriority(10, 0), 8);
    EXPECT_DOUBLE_EQ(MediaExtractPriority(10, 1), 11);
    // The first four numbers are percentages of a 200 x 100 picture: left 10% is 20, top 20% is
    // 20, right 60% is 120 and bottom 80% is 80. QRect built from two points includes its bottom
    // right corner, so that becomes 119, 79.
    EXPECT_EQ(PictureExtractOutline(10, 20, 60, 80, 200, 100), QRect(QPoint(20, 20), QPoint(119, 79)));
}
