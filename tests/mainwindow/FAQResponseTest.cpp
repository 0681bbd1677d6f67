// Answering an e-mail as a frequently asked question: the country table, the
// templates, the HTML FAQ page, the wiki file, the mail and the dialog.
#include "support/TestPrinters.h"

#include "components/web/Web.h"
#include "core/InterfaceState.h"
#include "core/Shell.h"
#include "core/SystemInfo.h"
#include "core/text/TextFiles.h"
#include "database/CollectionSettings.h"
#include "mainwindow/dialogs/FAQDlg.h"
#include "mainwindow/dialogs/FAQResponse.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/AnsiCodec.h"
#include "platform/IniFile.h"
#include "platform/DateTime.h"
#include "platform/ProgramFolder.h"
#include "support/MailRecorder.h"
#include "support/MessageRecorder.h"
#include "support/Screenshots.h"
#include "support/ScriptedRandom.h"
#include "support/ServiceDoubles.h"
#include "support/Unprivileged.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <memory>

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike;
// comparing with non-empty expected bytes fails for both.
QByteArray readBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folders on the way and truncates, so a test can rewrite the same path for each case.
// ASSERT_TRUE leaves only this helper: after a failed open the calling test still goes on.
void writeBytes(const QString &file, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(FAQCountries, TheTableAndTheTopLevelDomain)
{
    const QString &table = FAQCountryTable();
    EXPECT_TRUE(table.startsWith(".pl (Poland) .edu (USA Educational) .au (Australia)"));
    // Counts well-formed entries only: a dot, lower-case letters, a blank, a name without inner
    // parentheses, then a blank or the end of the table. Adding or dropping a country changes the
    // 115, and so does an entry that breaks the pattern.
    EXPECT_EQ(table.count(QRegularExpression(QStringLiteral("\\.[a-z]+ \\([^()]+\\)( |$)"))), 115);

    struct Case {
        const char *address, *country;
    };
    // Only the last label counts, in any case: "b.co.uk" is looked up as "uk". It must match a
    // whole domain, so "e" finds nothing although ".edu" starts with it. An unknown domain, an
    // empty one or an address without a dot gives an empty string.
    const Case cases[] = {
        {"hans@web.de", "Germany"},
        {"prof@cs.mit.EDU", "USA Educational"},
        {"a@b.co.uk", "United Kingdom"},
        {"a@b.org", "Non-Profit Organisation"},
        {"a@b.su", "Former USSR"},
        {"a@b.tv", "TV"},
        {"a@b.pl", "Poland"},
        {"a@b.xyz", ""},
        {"a@b.e", ""},
        {"a@b.", ""},
        {"nodot", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountryOfAddress(QString::fromLatin1(c.address)), QString::fromLatin1(c.country)) << c.address;
}

TEST(FAQText, SplitAtTheFirstRule)
{
    struct Case {
        const char *text, *question, *answer;
    };
    // The rule is found in any case and only the first one splits, so later rules stay in the
    // answer. Without a rule everything is the question; a rule at the very start leaves the
    // question empty.
    const Case cases[] = {
        {"Why?<hr>Because.", "Why?", "Because."},
        {"Why?<HR>One<hr>Two", "Why?", "One<hr>Two"},
        {"No rule here", "No rule here", ""},
        {"<Hr>only the answer", "", "only the answer"},
    };
    for (const Case &c : cases) {
        QString q, a;
        SplitFAQText(QString::fromLatin1(c.text), q, a);
        EXPECT_EQ(q, QString::fromLatin1(c.question)) << c.text;
        EXPECT_EQ(a, QString::fromLatin1(c.answer)) << c.text;
    }
}

TEST(FAQText, WikiMarkupOfTheHTML)
{
    struct Case {
        const char *html, *wiki;
    };
    // Opening and closing tags may differ in case. List tags vanish and each item becomes a bare
    // "*" with no line break of its own, while a <br> becomes CR LF and entities are decoded.
    const Case cases[] = {
        {"<strong>bold</strong> and <EM>slanted</em>", "'''bold''' and ''slanted''"},
        {"<ul><li>one<li>two</ul>", "*one*two"},
        {"a<br>b &amp; c", "a\r\nb & c"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WikiFAQText(QString::fromLatin1(c.html)), QString::fromLatin1(c.wiki)) << c.html;
}

TEST(FAQText, TheMailNamesTheAskerAndHisCountry)
{
    const QString refs = QStringLiteral("#Title: x");
    // The country arrives with its own ", " at the end, as in "Germany, ", and the mail puts
    // another ", " before it. Question and answer lose their markup; the reference block follows
    // unchanged as the last part.
    EXPECT_EQ(FAQMailText("Hans", "Germany, ", "Why<br>now?", "Ann", "<b>Because</b>", refs),
              "---------- Hans, Germany, asked:\r\n\r\nWhy\r\nnow?\r\n\r\n---------- Ann responded:\r\n\r\nBecause"
              "\r\n\r\n#Title: x");
    // With no country the comma after the name goes too, giving "Hans asked:" and not "Hans,
    // asked:".
    EXPECT_TRUE(FAQMailText("Hans", "", "q", "Ann", "a", refs).startsWith("---------- Hans asked:\r\n\r\nq\r\n"));
}

// Puts doubles in place of the collection, shell, messages, random numbers and mail, and keeps the
// program-wide values that the tests change. A test queues its answers in Messages before the call
// that asks for them, then looks at what the recorders and the files hold.
class FAQ : public ::testing::Test {
protected:
    FAQ()
    {
        Doubles.OpenCollection();
        Doubles.Collection.Settings = &Settings;
        // SetShellLauncher hands back the launcher that was in force, which the destructor needs
        // to put back.
        FOldLauncher = SetShellLauncher(&Launcher);
        FOldFile = SettingsInForce.FAQFile;
        FOldAuthor = AuthorName;
    }
    // This body runs before the members are destroyed, so the shell stops pointing at Launcher
    // while that object still exists. ProgramSettings.FAQFile is emptied, as no earlier value of
    // it was kept.
    ~FAQ() override
    {
        SetShellLauncher(FOldLauncher);
        SettingsInForce.FAQFile = FOldFile;
        ProgramSettings.FAQFile.clear();
        AuthorName = FOldAuthor;
    }
    QString Reports() const { return Doubles.Collection.ReportPath; }
    // Builds a new entry on each call, so a test may alter its copy freely. The country carries
    // its trailing ", ", the form the templates and the mail expect.
    TFAQEntry Entry() const
    {
        return {"Hans", "Dec 1, 2026", "Spacing", "Germany, ", "12-34", "Why?", "Because."};
    }

    // Must stay ahead of Settings: members are built in the order of declaration, and the
    // initialiser of Settings asks Doubles for the program folder.
    TServiceDoubles Doubles;
    TMemIniFile Settings{Doubles.ProgramDir() + QStringLiteral("/collection.ini")};
    TRecordingLauncher Launcher;
    TMessageRecorder Messages;
    TScriptedRandom Random;
    TMailRecorder Mail;

private:
    TShellLauncher *FOldLauncher;
    QString FOldFile;
    QString FOldAuthor;
};

TEST_F(FAQ, TemplatesFilledWithEscapedFields)
{
    struct Case {
        TFAQEntry entry;
        const char *italic; // the line of the HTML entry with who asked and when
    };
    // Names and dates are plain text, so markup in them is escaped. Every letter beyond ASCII
    // becomes a decimal reference, even one that Windows-1252 could hold: U+00EB gives &#235; and
    // U+0141 gives &#321;. An empty country leaves no stray comma.
    const Case cases[] = {
        {{"Hans", "Dec 1, 2026", "s", "Germany, ", "1-2", "q", "a"}, "(Hans, Germany, Dec 1, 2026)"},
        {{"Hans", "Dec 1, 2026", "s", "", "1-2", "q", "a"}, "(Hans, Dec 1, 2026)"},
        {{"<b>Eve</b> & co", "<i>", "s", "", "1-2", "q", "a"}, "(&lt;b&gt;Eve&lt;/b&gt; &amp; co, &lt;i&gt;)"},
        {{"Zo\u00eb \u0141ukasz", "d", "s", "", "1-2", "q", "a"}, "(Zo&#235; &#321;ukasz, d)"},
    };
    for (const Case &c : cases) {
        QString html, wiki;
        // The two flags ask for the HTML and the wiki entry separately; the one not asked for
        // stays empty.
        FillFAQTemplates(c.entry, true, false, html, wiki);
        EXPECT_TRUE(html.contains(QStringLiteral("<span style=\"font-style: italic;\">") + c.italic + "</span>"))
            << html.toStdString();
        EXPECT_TRUE(wiki.isEmpty());
    }
    // The built-in templates were written for the user to adapt.
    EXPECT_EQ(AnsiToString(readBytes(ProgramPath("bin/FAQ_template.htm"))), DefaultHTMLFAQTemplate);

    QString html, wiki;
    TFAQEntry e = Entry();
    // The subject is plain text and the question is HTML, so they are treated in opposite ways.
    // The page escapes the subject and takes the question as it is; the wiki keeps the subject raw
    // and turns the question's tags into wiki marks.
    e.Subject = QStringLiteral("A <tag>");
    e.Question = QStringLiteral("<strong>Why</strong>?");
    FillFAQTemplates(e, true, true, html, wiki);
    EXPECT_EQ(html, "<hr><p><b><a name=\"12-34\">A &lt;tag&gt;</a></b><br>\r\n<small><span style=\"font-style: "
                    "italic;\">(Hans, Germany, Dec 1, 2026)</span></small>\r\n<br><b>Question:</b><br><strong>Why"
                    "</strong>?<br><b>Answer:</b><br>Because.");
    EXPECT_EQ(wiki, "{{FAQ\r\n|From=Hans\r\n|Country=Germany, \r\n|Sent=Dec 1, 2026\r\n|Subject=A <tag>\r\n"
                    "|Q='''Why'''?\r\n|Hints=\r\n|A=Because.}}");
    EXPECT_EQ(AnsiToString(readBytes(ProgramPath("bin/FAQ_wiki.txt"))), DefaultWikiFAQTemplate);
}

TEST_F(FAQ, TemplateFilesOfTheUserAreUsedWithTagsInAnyCase)
{
    // The tags are deliberately in mixed case. The lone byte E9 is not valid UTF-8, so the file
    // has to be read in the ANSI code page, where it is "é".
    writeBytes(ProgramPath("bin/FAQ_template.htm"), "<h2>#TITLE#</h2>#name#, #Country#, #date#: #question# \xe9");
    writeBytes(ProgramPath("bin/FAQ_wiki.txt"), "#Name#|#ANSWER#|#bookmark#");
    TFAQEntry e = Entry();
    // The template has ", " after #Country#. With an empty country that separator must go as well,
    // or the result would read "Hans, , Dec 1, 2026".
    e.Country.clear();
    // A filled-in value is not searched for tags again. Replacing one tag after another over the
    // whole text would put "Because." into the middle of this question.
    e.Question = QStringLiteral("Mentions #Answer# itself");
    QString html, wiki;
    FillFAQTemplates(e, true, true, html, wiki);
    EXPECT_EQ(html, QStringLiteral("<h2>Spacing</h2>Hans, Dec 1, 2026: Mentions #Answer# itself \u00e9"));
    EXPECT_EQ(wiki, "Hans|Because.|12-34");
}

// A template the user marked read-only (or one of the program's shipped files
// in a folder the user may not write) is read as any other.
TEST_F(FAQ, ATemplateMarkedReadOnlyIsRead)
{
    const QString file = ProgramPath("bin/FAQ_template.htm");
    const QByteArray bytes = QStringLiteral("<h2>#Title#</h2> Größe").toUtf8();
    writeBytes(file, bytes);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Counted before the call, so the check below shows that reading raises no message. The file's
    // bytes are compared too, since the built-in template must not be written over the user's.
    const int shown = Messages.Shown();
    QString html, wiki;
    FillFAQTemplates(Entry(), true, false, html, wiki);
    EXPECT_EQ(html, QStringLiteral("<h2>Spacing</h2> Größe"));
    EXPECT_EQ(Messages.Shown(), shown) << Messages.Texts.join("\n").toStdString();
    EXPECT_EQ(readBytes(file), bytes);
}

TEST_F(FAQ, EntriesGoBeforeTheBodyEndAndLinksAtTheMarker)
{
    struct Case {
        const char *page;
        const char *answer; // to "Add table of contents to the FAQ file?" (none: not asked)
        const char *result;
    };
    const char *entry = "<hr>entry";
    // A page without the marker gets one right after its body tag, or at the very start if it has
    // no body, but only if the user says "Yes". A page that has it is not asked about, and the
    // link goes in front of the marker, so later links follow earlier ones. The entry goes before
    // the closing body tag in any case, or at the end if there is none.
    const Case cases[] = {
        {"<html><BODY>\r\n<p>intro</p>\r\n</Body></html>", "Yes",
         "<html><BODY><li><a href=\"#7-1\">Subj &amp; more</a></li>\r\n<!--#FAQ_TableOfContents#-->\r\n<p>intro</p>"
         "\r\n<hr>entry\r\n</Body></html>"},
        {"<html><body>x</body></html>", "No", "<html><body>x<hr>entry\r\n</body></html>"},
        {"no body", "Yes",
         "<li><a href=\"#7-1\">Subj &amp; more</a></li>\r\n<!--#FAQ_TableOfContents#-->no body<hr>entry\r\n"},
        {"<body>\r\n<!--#FAQ_TableOfContents#-->\r\n</body>", nullptr,
         "<body>\r\n<li><a href=\"#7-1\">Subj &amp; more</a></li>\r\n<!--#FAQ_TableOfContents#-->\r\n<hr>entry\r\n"
         "</body>"},
    };
    const QString file = Reports() + QStringLiteral("/faq.htm");
    for (const Case &c : cases) {
        writeBytes(file, c.page);
        if (c.answer)
            Messages.Answer(c.answer);
        // Queued second because the question about viewing comes after the one about the table of
        // contents.
        Messages.Answer("Yes");
        // Messages pile up over all the cases; taking those from this index on leaves only what
        // the current call showed.
        const int before = Messages.Shown();
        // The path is passed by reference and may be changed by the call, so a copy goes in and is
        // compared afterwards.
        QString written = file;
        EXPECT_TRUE(AppendToHTMLFAQ(written, entry, "Subj & more", "7-1"));
        EXPECT_EQ(written, file);
        EXPECT_EQ(QString::fromLatin1(readBytes(file)), QString::fromLatin1(c.result)) << c.page;
        const QStringList asked = Messages.Texts.mid(before);
        ASSERT_EQ(asked.size(), c.answer ? 2 : 1);
        if (c.answer) {
            EXPECT_EQ(asked.first(), "Add table of contents to the FAQ file?\r\n" + file);
        }
        EXPECT_EQ(asked.last(), "FAQ stored in the file: " + file + "\r\nView the file?");
    }
    // Every "Yes" to "View the file?" opened the page; every entry went to the backup.
    EXPECT_EQ(Launcher.OpenedFiles(), QStringList(std::size(cases), file));
    // The backup is appended to, not replaced: four cases leave four entries in a row. It holds
    // the bare entry without the link.
    EXPECT_EQ(readBytes(Doubles.Collection.Path + "/temp/FAQ backup.htm"),
              QByteArray("<hr>entry\r\n").repeated(std::size(cases)));
}

TEST_F(FAQ, ANewPageStartsWithTheMarkerAndKeepsEveryCharacter)
{
    struct Case {
        QString file;     // as given
        QString expected; // the file written
    };
    // A missing folder such as "sub" is created. An empty name stands for new.htm in the report
    // folder, and the caller gets the chosen path back through the reference.
    const Case cases[] = {
        {Reports() + QStringLiteral("/sub/answers.htm"), Reports() + QStringLiteral("/sub/answers.htm")},
        {QString(), Reports() + QStringLiteral("/new.htm")},
    };
    for (const Case &c : cases) {
        // "Ok" closes the notice of the new file and "No" declines to view it. A new page gets its
        // marker without a question about a table of contents.
        Messages.Answer("Ok").Answer("No");
        QString file = c.file;
        // Characters outside Windows-1252 become decimal references, and the surrogate pair of
        // U+1F600 must give one reference, &#128512;, not two. In the expected bytes the "d" is
        // written \x64, because a plain "d" after \xf3 would be read as one more hex digit.
        const QString entry = QStringLiteral("caf\u00e9 \u0142\u00f3d\u017a \U0001F600");
        // The subject passes through the stricter escaping of fields, so its "ó" becomes &#243;
        // while the same letter in the entry stays the byte F3.
        EXPECT_TRUE(AppendToHTMLFAQ(file, entry, QStringLiteral("\u0141\u00f3d\u017a"), "1-1"));
        EXPECT_EQ(file, c.expected);
        // The question about viewing is the last message, so the notice of the new file is the one
        // before it.
        EXPECT_EQ(Messages.Texts.at(Messages.Shown() - 2), "New FAQ file created:\r\n" + c.expected);
        // Windows-1252 holds "é" and "ó" (bytes E9 and F3); the rest are references.
        EXPECT_EQ(readBytes(c.expected),
                  QByteArray("<li><a href=\"#1-1\">&#321;&#243;d&#378;</a></li>\r\n<!--#FAQ_TableOfContents#-->\r\n"
                             "caf\xe9 &#322;\xf3\x64&#378; &#128512;\r\n"));
    }
    EXPECT_TRUE(Launcher.Opened.isEmpty());
}

TEST_F(FAQ, APageAndATemplateSavedAsUtf8OutsideTheProgramStayUtf8)
{
    // The Greek and Japanese letters do not exist in Windows-1252, so they survive only if the
    // file is recognised as UTF-8.
    writeBytes(ProgramPath("bin/FAQ_template.htm"), QStringLiteral("<h2>#Title#</h2> Größe Η 日本").toUtf8());
    QString html, wiki;
    FillFAQTemplates(Entry(), true, false, html, wiki);
    EXPECT_EQ(html, QStringLiteral("<h2>Spacing</h2> Größe Η 日本"));

    const QString file = Reports() + QStringLiteral("/faq.htm");
    const QString page =
        QStringLiteral("<html><body>\r\n<!--#FAQ_TableOfContents#-->\r\n<p>Über Ελληνικά</p>\r\n</body></html>");
    // A page with a byte order mark keeps it and one without does not gain it. In both, "café" is
    // added as UTF-8 and not as an ANSI byte or a reference.
    for (const QByteArray &mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        writeBytes(file, mark + page.toUtf8());
        Messages.Answer("No");
        QString written = file;
        EXPECT_TRUE(AppendToHTMLFAQ(written, QStringLiteral("café"), QStringLiteral("Frage"), "7-1"));
        QString expected = page;
        // Each position is searched for in the text as it stands at that moment, so the first
        // insertion cannot spoil the second.
        expected.insert(expected.indexOf("</body>"), QStringLiteral("café\r\n"));
        expected.insert(expected.indexOf("<!--"), QStringLiteral("<li><a href=\"#7-1\">Frage</a></li>\r\n"));
        EXPECT_EQ(readBytes(file), mark + expected.toUtf8());
    }
}

TEST_F(FAQ, AnUnwritablePageIsReported)
{
    // Permission bits do not stop root from writing, so the read-only page below means something
    // only under an ordinary account.
    if (RanAsUnprivilegedUser())
        return;
    const QString file = Reports() + QStringLiteral("/locked.htm");
    writeBytes(file, "<body><!--#FAQ_TableOfContents#--></body>");
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    QString written = file;
    const int shown = Messages.Shown();
    EXPECT_FALSE(AppendToHTMLFAQ(written, "<hr>e", "s", "1-1"));
    // The page is read all the same: the one message is the writing's.
    EXPECT_EQ(Messages.Shown(), shown + 1) << Messages.Texts.join("\n").toStdString();
    EXPECT_EQ(Messages.Last(), "Error writing FAQ response\r\nFile: " + file);
    // A failed write leaves the old page whole; it is neither cut short nor emptied.
    EXPECT_EQ(readBytes(file), QByteArray("<body><!--#FAQ_TableOfContents#--></body>"));
}

TEST_F(FAQ, AWikiFileNeverReplacesAnother)
{
    const QString wiki = ProgramPath("wiki");
    QDir().mkpath(wiki);
    writeBytes(wiki + "/FAQ12_1234.txt", "older answer");
    // The first number drawn is taken; the second is drawn again.
    Random.Script({0.12345, 0.43215});
    // A draw is scaled by 10000 and cut to a whole number: 0.12345 gives 1234, which is taken, and
    // 0.43215 gives 4321, which is free.
    EXPECT_EQ(WriteWikiFAQ("new \u00e9 \u03a9 \u65e5", 12), wiki + "/FAQ12_4321.txt");
    EXPECT_EQ(readBytes(wiki + "/FAQ12_1234.txt"), "older answer");
    // Text for the learner: UTF-8, every letter kept.
    EXPECT_EQ(readBytes(wiki + "/FAQ12_4321.txt"), "new \xC3\xA9 \xCE\xA9 \xE6\x97\xA5\r\n");
    EXPECT_EQ(Launcher.OpenedFiles(), QStringList{wiki + "/FAQ12_4321.txt"});

    // Draws that keep hitting taken numbers end with the first free one.
    writeBytes(wiki + "/FAQ12_5000.txt", "x");
    writeBytes(wiki + "/FAQ12_0.txt", "x");
    // With no script left, the draws give 5000 here, which is taken. The search then counts up
    // from 0, finds that taken too and settles on 1.
    EXPECT_EQ(WriteWikiFAQ("third", 12), wiki + "/FAQ12_1.txt");
    EXPECT_EQ(readBytes(wiki + "/FAQ12_5000.txt"), "x");
}

TEST_F(FAQ, TheDialogFilesTheAnswerAndMailsIt)
{
    // The mail's reference block carries the time it was made, to the second:
    // a fixed clock keeps it equal to the one built below.
    SetNowForTesting(QDateTime(QDate::currentDate(), QTime(12, 0)));
    // Serves only to run its deleter at the end of the test, also when an ASSERT leaves early. The
    // fixture's address is there because a null pointer would skip the deleter; nothing is freed
    // through it.
    const std::unique_ptr<void, void (*)(void *)> realClock(this, [](void *) { SetNowForTesting(QDateTime()); });
    const QString page = Reports() + QStringLiteral("/faq.htm");
    SettingsInForce.FAQFile = page;
    AuthorName = QStringLiteral("Ann Author");
    // Only the wiki box is stored. The HTML box is expected to be ticked as well, which shows that
    // it is on when the settings have no entry for it.
    Settings.WriteBool("E-mail", "FAQ Wiki", true);
    // The first draw numbers the bookmark, 0.00425 giving 42 and so "12-42"; the second names the
    // wiki file, 0.07775 giving 777. Swapping the order of the two draws would change both names.
    Random.Script({0.00425, 0.07775});
    TReference ref;
    ref.FromName = QStringLiteral("Hans");
    ref.FromAddress = QStringLiteral("hans@web.de");
    ref.Subject = QStringLiteral("Spacing");
    ref.Date = QStringLiteral("Dec 1, 2026");
    // The answers are used up in the order queued, so they must follow the order of the windows.
    // The first one works on the open dialog before its "OK" is pressed.
    Messages
        .Answer(
            [&](QDialog *d) {
                auto *dlg = qobject_cast<TFAQDlg *>(d);
                ASSERT_NE(dlg, nullptr);
                EXPECT_EQ(dlg->windowTitle(), "E-mail Response");
                EXPECT_EQ(dlg->NameL->text(), "Hans");
                EXPECT_EQ(dlg->AddrCombo->currentText(), "hans@web.de");
                EXPECT_EQ(dlg->SubjectL->text(), "Spacing");
                EXPECT_EQ(dlg->SenderNameL->text(), "Ann Author");
                EXPECT_EQ(dlg->FAQFolderE->text(), Reports());
                EXPECT_EQ(dlg->FAQFile->text(), page);
                EXPECT_EQ(dlg->Question->toPlainText(), "Why?");
                EXPECT_EQ(dlg->Answer->toPlainText(), "Because.");
                EXPECT_TRUE(dlg->HTMLFAQBox->isChecked());
                EXPECT_TRUE(dlg->WikiFAQBox->isChecked());
                dlg->SenderNameL->setText(QStringLiteral("Ann"));
                // Moves to the start so that the insertion yields "Just Because." and the tests of
                // page, wiki file and mail below can tell the edited answer from the one passed
                // in.
                dlg->Answer->moveCursor(QTextCursor::Start);
                dlg->Answer->insertPlainText(QStringLiteral("Just "));
            },
            "OK")
        .Answer("Yes") // FAQ file does not exist! Create?
        .Answer("Ok")  // New FAQ file created
        .Answer("No"); // View the file?
    // The text is split at its rule into question and answer. The number 12 comes back in the
    // bookmark, the wiki file name and the subject of the mail.
    EXPECT_TRUE(ShowFAQResponse(QStringLiteral("Why?<HR>Because."), ref, 12));
    // The dialog itself is recorded as the first message, so the comparison starts with the
    // second.
    EXPECT_EQ(Messages.Texts.mid(1),
              QStringList({"FAQ file does not exist! Create?\r\n" + page, "New FAQ file created:\r\n" + page,
                           "FAQ stored in the file: " + page + "\r\nView the file?"}));
    // The caller's reference takes the question and the answer as edited. The reference block
    // expected in the mail below is built from it, so it has to be filled in by then.
    EXPECT_EQ(ref.Q, "Why?");
    EXPECT_EQ(ref.A, "Just Because.");

    const QByteArray bytes = readBytes(page);
    EXPECT_TRUE(bytes.startsWith("<li><a href=\"#12-42\">Spacing</a></li>\r\n<!--#FAQ_TableOfContents#-->\r\n<hr>"))
        << bytes.constData();
    EXPECT_TRUE(bytes.contains("(Hans, Germany, Dec 1, 2026)"));
    EXPECT_TRUE(bytes.endsWith("<br><b>Answer:</b><br>Just Because.\r\n"));
    EXPECT_EQ(readBytes(ProgramPath("wiki/FAQ12_777.txt")),
              "{{FAQ\r\n|From=Hans\r\n|Country=Germany, \r\n|Sent=Dec 1, 2026\r\n|Subject=Spacing\r\n|Q=Why?\r\n"
              "|Hints=\r\n|A=Just Because.}}\r\n");

    // An ASSERT, because the lines below index the first mail and would read past the end of an
    // empty list.
    ASSERT_EQ(Mail.Sent.size(), 1);
    EXPECT_EQ(Mail.Sent[0].Recipients, QStringList{"hans@web.de"});
    EXPECT_EQ(Mail.Sent[0].Subject, "FAQ #12: Spacing");
    EXPECT_EQ(Mail.Sent[0].Text, "---------- Hans, Germany, asked:\r\n\r\nWhy?\r\n\r\n---------- Ann responded:\r\n\r\n"
                                 "Just Because.\r\n\r\n"
                                     + BuildReferenceHTML(ref, rmPlainMail));
    // The boxes, the file and the answer's author are remembered.
    EXPECT_TRUE(Settings.ReadBool("E-mail", "FAQ HTML", false));
    EXPECT_TRUE(Settings.ReadBool("E-mail", "FAQ Wiki", false));
    // The file was set only in SettingsInForce; finding it here shows that the dialog stores it in
    // the program's own settings.
    EXPECT_EQ(ProgramSettings.FAQFile, page);
    EXPECT_EQ(AuthorName, "Ann");
}

TEST_F(FAQ, AnAnswerWithoutNameOrSubjectRuleAndANotTakenMail)
{
    SettingsInForce.FAQFile = Reports() + QStringLiteral("/faq.htm");
    writeBytes(SettingsInForce.FAQFile, "<body><!--#FAQ_TableOfContents#--></body>");
    Settings.WriteBool("E-mail", "FAQ HTML", false);
    Settings.WriteBool("E-mail", "FAQ Wiki", true);
    // A result other than zero stands for a mail program that did not take the message.
    Mail.Result = 1;
    TReference ref;
    // There is no sender name, so the part before the "@" takes its place. The domain "xyz" has no
    // country, hence plain "eve asked:".
    ref.FromAddress = QStringLiteral("eve@example.xyz");
    ref.Subject = QStringLiteral("<b>Old</b><hr>subject");
    Messages
        .Answer(
            [](QDialog *d) {
                auto *dlg = static_cast<TFAQDlg *>(d);
                // A subject holding a rule takes the question's plain text.
                EXPECT_EQ(dlg->SubjectL->text(), "Is it so?");
                EXPECT_FALSE(dlg->HTMLFAQBox->isChecked());
                // One typed blank is enough to mark the dialog as edited; without it no "Abandon
                // message?" would come up.
                dlg->Question->insertPlainText(QStringLiteral(" "));
            },
            "OK")
        .Answer("No"); // Abandon message?
    // The mail program refused: the edited dialog asks before it closes, and the
    // element is not told of a mail.
    EXPECT_FALSE(ShowFAQResponse(QStringLiteral("Is it <i>so</i>?"), ref, 5));
    ASSERT_EQ(Mail.Sent.size(), 1);
    EXPECT_TRUE(Mail.Sent[0].Text.startsWith("---------- eve asked:\r\n")) << Mail.Sent[0].Text.toStdString();
    EXPECT_EQ(Mail.Sent[0].Subject, "FAQ #5: Is it so?");
    EXPECT_EQ(Messages.Last(), "Abandon message?");
    EXPECT_EQ(readBytes(SettingsInForce.FAQFile), "<body><!--#FAQ_TableOfContents#--></body>");
    // The wiki file is written before the mail is tried, so it stays although the mail was
    // refused. The HTML box was off, which is why the page above is unchanged.
    EXPECT_EQ(Launcher.OpenedFiles(), QStringList{ProgramPath("wiki/FAQ5_5000.txt")});
}

TEST_F(FAQ, ClosingAnEditedAnswerAsksAndTheBoxesAreNeverBothOff)
{
    TFAQDlg dlg;
    dlg.FormShow();
    dlg.WikiFAQBox->setChecked(false);
    // The wiki box is already off, so clearing the last one ticks the other again. The rule works
    // in both directions: clearing the wiki box next brings the HTML box back.
    dlg.HTMLFAQBox->setChecked(false);
    EXPECT_TRUE(dlg.WikiFAQBox->isChecked());
    dlg.WikiFAQBox->setChecked(false);
    EXPECT_TRUE(dlg.HTMLFAQBox->isChecked());

    // Unedited: closes without a question.
    dlg.Cancel->click();
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    // A value that is neither Accepted nor Rejected, so an unchanged result shows that the dialog
    // did not close.
    dlg.setResult(-1);
    dlg.Answer->insertPlainText(QStringLiteral("draft"));
    // "Yes" has to come last, as it is the one answer that ends the dialog.
    for (const char *answer : {"No", "Cancel", "Yes"}) {
        Messages.Answer(answer);
        dlg.Cancel->click();
        EXPECT_EQ(Messages.Last(), "Abandon message?");
        EXPECT_EQ(dlg.result(), QString(answer) == "Yes" ? QDialog::Rejected : -1) << answer;
    }
    EXPECT_EQ(Messages.Shown(), 3);
}

TEST_F(FAQ, TheLayoutFollowsTheWidth)
{
    TFAQDlg dlg;
    dlg.FormShow();
    EXPECT_EQ(dlg.minimumWidth(), 650);
    struct Case {
        int width;
        bool boxes;
    };
    // The boxes need a width of 796 or more; 795 and 796 check both sides of that limit.
    for (const Case c : {Case{650, false}, Case{795, false}, Case{796, true}, Case{1000, true}}) {
        dlg.resize(c.width, 600);
        // Visibility can be tested only on a shown window, and Qt holds back the resize event of a
        // hidden one until it is shown.
        dlg.show();
        EXPECT_EQ(dlg.HTMLFAQBox->isVisible(), c.boxes) << c.width;
        EXPECT_EQ(dlg.WikiFAQBox->isVisible(), c.boxes) << c.width;
        // QRect::right() is the last column inside the widget, so one is added to get the edge. At
        // a width of 650 each of these must end at 625, keeping a margin of 25.
        for (QWidget *w : std::initializer_list<QWidget *>{dlg.OK, dlg.Cancel, dlg.SubjectL, dlg.FAQFile,
                                                           dlg.FAQFolderE, dlg.FAQFiles, dlg.Question, dlg.Answer})
            EXPECT_EQ(w->geometry().right() + 1, c.width - 25) << w->objectName().toStdString() << " " << c.width;
        EXPECT_EQ(dlg.Answer->geometry().bottom() + 1, 600 - 25);
        EXPECT_EQ(dlg.WYSIWYG->geometry().right(), dlg.Answer->geometry().right());
        EXPECT_LT(dlg.Question->geometry().bottom(), dlg.Answer->geometry().top());
    }
    KeepScreenshot(&dlg, QStringLiteral("FAQDlg"));
    dlg.hide();
}

TEST_F(FAQ, WYSIWYGEditsInTheHTMLViews)
{
    // The HTML views edit only once the engine's version is known, which the
    // program reads at start-up.
    const double oldVersion = IEVersion;
    ReadBrowserData();
    ASSERT_GE(IEVersion, 5.5);
    // Puts the global version back when the test ends, also when one of the later ASSERTs leaves
    // it.
    struct TRestoreVersion {
        double Version;
        ~TRestoreVersion() { IEVersion = Version; }
    } restore{oldVersion};
    Doubles.ElementWindow.Present = true;
    TFAQDlg dlg;
    dlg.FormShow();
    dlg.Question->setPlainText(QStringLiteral("<p>Why?</p>"));
    dlg.Answer->setPlainText(QStringLiteral("<b>Because</b>"));
    dlg.show();
    // The first click lays the HTML views exactly over the two memos and hides those; the second
    // click further down takes the views away again.
    dlg.WYSIWYG->click();
    ASSERT_TRUE(dlg.Visual);
    ASSERT_TRUE(dlg.QWeb && dlg.AWeb);
    EXPECT_FALSE(dlg.Question->isVisible());
    EXPECT_FALSE(dlg.Answer->isVisible());
    EXPECT_EQ(dlg.OK->text(), "OK");
    // Enter presses a dialog's default button, so OK gives up that role and its "&" shortcut while
    // the views are open, and gets both back afterwards.
    EXPECT_FALSE(dlg.OK->isDefault());
    EXPECT_EQ(dlg.QWeb->geometry(), dlg.Question->geometry());
    EXPECT_EQ(dlg.AWeb->geometry(), dlg.Answer->geometry());
    EXPECT_TRUE(dlg.AWeb->Editable);
    // Loading the text must not count as an edit, since this flag decides whether a view is copied
    // back into its memo.
    EXPECT_FALSE(dlg.AWeb->Modified);
    EXPECT_EQ(dlg.AWeb->Text(), "Because");
    KeepScreenshot(&dlg, QStringLiteral("FAQDlg-WYSIWYG"));

    dlg.AWeb->SelectAll();
    ASSERT_TRUE(dlg.AWeb->ReplaceSelection(QStringLiteral("<i>Since</i>")));
    dlg.WYSIWYG->click();
    EXPECT_FALSE(dlg.Visual);
    EXPECT_FALSE(dlg.QWeb || dlg.AWeb);
    EXPECT_TRUE(dlg.Answer->isVisible());
    // Only the edited view goes back into its memo.
    EXPECT_EQ(dlg.Question->toPlainText(), "<p>Why?</p>");
    EXPECT_FALSE(dlg.Question->document()->isModified());
    // The view writes its own HTML, so the test looks only for the new fragment, in any case, and
    // not for an exact text.
    EXPECT_TRUE(dlg.Answer->toPlainText().contains(QStringLiteral("<i>Since</i>"), Qt::CaseInsensitive))
        << dlg.Answer->toPlainText().toStdString();
    // The memo has to take over the modified state, or a change made in the view would pass for an
    // unedited answer.
    EXPECT_TRUE(dlg.Answer->document()->isModified());
    EXPECT_EQ(dlg.OK->text(), "&OK");
    EXPECT_TRUE(dlg.OK->isDefault());
    dlg.hide();
}

TEST_F(FAQ, TheFileListShowsTheFolder)
{
    const QString folder = Reports() + QStringLiteral("/pages");
    // Only names ending in ".htm" in any case are listed, so "c.html" and "d.txt" drop out. They
    // are created out of order to show that the list is sorted.
    for (const char *name : {"b.htm", "a.HTM", "c.html", "d.txt"})
        writeBytes(folder + "/" + name, "x");
    SettingsInForce.FAQFile = folder + QStringLiteral("/b.htm");
    TFAQDlg dlg;
    dlg.FormShow();
    QStringList items;
    for (int i = 0; i < dlg.FAQFiles->count(); ++i)
        items << dlg.FAQFiles->itemText(i);
    EXPECT_EQ(items, QStringList({folder + "/a.HTM", folder + "/b.htm"}));
    EXPECT_EQ(dlg.FAQFiles->currentText(), folder + "/b.htm");
    EXPECT_EQ(dlg.FAQFile->text(), folder + "/b.htm");

    // Choosing in the list sets the file; another folder takes its first page.
    emit dlg.FAQFiles->activated(0);
    EXPECT_EQ(dlg.FAQFile->text(), folder + "/a.HTM");
    // The page must exist before the folder is typed, because the list is read when the folder
    // field changes.
    writeBytes(Reports() + "/other/z.htm", "x");
    dlg.FAQFolderE->setText(Reports() + "/other");
    EXPECT_EQ(dlg.FAQFile->text(), Reports() + "/other/z.htm");
    // A folder without pages empties the list but leaves the chosen file as it was.
    dlg.FAQFolderE->setText(Reports() + "/empty");
    EXPECT_EQ(dlg.FAQFiles->count(), 0);
    EXPECT_EQ(dlg.FAQFile->text(), Reports() + "/other/z.htm");

    dlg.AddressBook->click();
    EXPECT_EQ(dlg.AddrCombo->currentText(), SupportAddress("faq"));
}

} // namespace
