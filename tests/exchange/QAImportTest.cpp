// Question-and-answer text files as items: question and answer lines, several
// answers as a multiple-choice item, cloze lines, entities, the file's encoding
// and line ends, and files without questions.
#include "components/ComponentData.h"
#include "core/text/HtmlText.h"
#include "core/text/TextFiles.h"
#include "exchange/ExchangeFixture.h"
#include "support/TestPrinters.h"
#include "exchange/text/QAImport.h"
#include "core/dialogs/ProgressBox.h"
#include "database/ImportSettings.h"
#include "database/TreeInvariants.h"
#include "support/RegistryInvariants.h"

#include <QTimer>

namespace {

class QAImport : public ExchangeFixture {
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        UseProgramsExchange();
    }
    QList<int> ImportText(const QString &text, bool decode = false, int encoding = 1)
    {
        return ImportBytes(EncodeText(text, encoding), decode);
    }
    QList<int> ImportBytes(const QByteArray &bytes, bool decode = false)
    {
        const QString file = NewFile("qa.txt", bytes);
        Topic = ImportQATextFile(file, decode);
        EXPECT_GT(Topic, 0);
        return Children(Topic);
    }
    std::pair<QString, QString> QA(int e)
    {
        QString q, a;
        Db->GetQA(e, q, a);
        return {q.trimmed(), a.trimmed()};
    }
    // The texts as they read, with the numeric entities of the stored HTML
    // decoded.
    std::pair<QString, QString> ReadQA(int e)
    {
        const auto [q, a] = QA(e);
        return {DecodeNumericEntities(q), DecodeNumericEntities(a)};
    }
    int Components(int e)
    {
        TComponentData s(Db.get()), t(Db.get()), m(Db.get());
        Db->MergeComponentData(e, s, t, m);
        return m.DComponentNo();
    }
    int Topic = 0;
};

TEST_F(QAImport, QuestionAndAnswerLinesMakeOneItemPerPair)
{
    const QList<int> items = ImportText("Q: Capital of France?\r\nA: Paris\r\n\r\nQ: Two\r\nq: lines\r\nA:Berlin\r\n"
                                        "Nothing to see\r\nQ: Last\r\nA: one\r\n");
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(QA(items[0]), std::make_pair(QString("Capital of France?"), QString("Paris")));
    // One answer makes a plain question-and-answer item: the answers that
    // were never given add no components.
    for (int item : items)
        EXPECT_EQ(Components(item), 2) << item;
    const auto second = QA(items[1]);
    EXPECT_TRUE(second.first.contains("Two") && second.first.contains("lines")) << second.first.toStdString();
    EXPECT_NE(second.first, "Twolines");
    // The letter after "A:" stays.
    EXPECT_EQ(second.second, "Berlin");
    EXPECT_EQ(QA(items[2]).second, "one");
    EXPECT_EQ(Db->GetElementType(items[0]), etItem);
    EXPECT_TRUE(Db->GetTitle(Topic).startsWith("Text File Import ("));
    EXPECT_TRUE(Db->GetTitle(Topic).endsWith(") from File: " + File("qa.txt")));
    TItemInfo r;
    Db->GetItemInfo(Topic, r);
    EXPECT_EQ(r.EStatus, esDismissed);
}

TEST_F(QAImport, NumberedAnswersMakeAMultipleChoiceItem)
{
    const QList<int> items = ImportText("Q: Pick the river\r\nA: Seine\r\nA1: Alps\r\nA2: Rhine\r\nA7: dropped\r\n");
    ASSERT_EQ(items.size(), 1);
    // The question and one component for each of the three answers.
    EXPECT_EQ(Components(items[0]), 4);
    EXPECT_TRUE(QA(items[0]).first.contains("Pick the river"));
}

TEST_F(QAImport, ScriptsLeaveTheImportedTexts)
{
    const QList<int> items = ImportText("Q: Which<script>alert(1)</script> river?\r\nA: Seine<object data=\"x\"></object>\r\n");
    ASSERT_EQ(items.size(), 1);
    const auto [q, a] = QA(items[0]);
    EXPECT_EQ(q, "Which river?");
    EXPECT_EQ(a, "Seine");
    EXPECT_EQ(Components(items[0]), 2);
}

TEST_F(QAImport, EachClozeNumberOfALineMakesItsOwnItem)
{
    const QList<int> items = ImportText("The {{c1::sun}} is a {{c2::star::hint}}.\r\nOnly {{c2::two}} here\r\n");
    ASSERT_EQ(items.size(), 2);
    const QString span = "<span class=\"cloze\">[...]</span>";
    auto [q1, a1] = QA(items[0]);
    auto [q2, a2] = QA(items[1]);
    EXPECT_TRUE(q1.contains("The " + span + " is a star::hint.")) << q1.toStdString();
    EXPECT_EQ(a1, "sun");
    EXPECT_TRUE(q2.contains("The sun is a " + span + ".")) << q2.toStdString();
    EXPECT_EQ(a2, "star::hint");
}

TEST_F(QAImport, NonAsciiBecomesNumericEntitiesAndUtf16FilesAreRead)
{
    QList<int> items = ImportText(QString::fromUtf8("Q: Café?\r\nA: oui\r\n"), true);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(QA(items[0]).first.contains("Caf&#233;?")) << QA(items[0]).first.toStdString();
    // UTF-16 files of either byte order give what the UTF-8 file gives.
    const QString text = QString::fromUtf8("Q: Straße\r\nA: street\r\n");
    items = ImportText(text, false, 1);
    ASSERT_EQ(items.size(), 1);
    const auto expected = QA(items[0]);
    EXPECT_TRUE(expected.first.contains("Stra")) << expected.first.toStdString();
    for (int encoding : {2, 3}) {
        items = ImportText(text, false, encoding);
        ASSERT_EQ(items.size(), 1) << encoding;
        EXPECT_EQ(QA(items[0]), expected) << encoding;
    }
}

// A byte-order mark that is not the file's first (two files saved with a mark
// and joined, or a mark standing alone) reaches a text as a character. The
// text registry orders every text by the name it gives back for it, and finds
// it by that name.
TEST_F(QAImport, AByteOrderMarkWithinTheFileKeepsTheNameOrder)
{
    const struct {
        const char *what;
        QByteArray bytes;
        const char *question, *answer; // UTF-8
    } cases[] = {
        {"an answer that is only a mark", "Q: What?\r\nA: \xEF\xBB\xBF\r\n", "What?", ""},
        {"a question after a mark", "Q: What?\r\nA: Yes\r\nQ: \xEF\xBB\xBF" "Caf\xC3\xA9?\r\nA: Oui\r\n",
         "Caf\xC3\xA9?", "Oui"},
        {"a second file with its mark", "\xEF\xBB\xBFQ: What?\r\nA: Yes\r\n\xEF\xBB\xBFQ: Caf\xC3\xA9?\r\nA: Oui\r\n",
         "Caf\xC3\xA9?", "Oui"},
        {"marks within the words", "Q: What?\r\nA: Yes\r\nQ: \xEF\xBB\xBF\xEF\xBB\xBF" "Caf\xC3\xA9\xEF\xBB\xBF?\r\nA: Oui\r\n",
         "Caf\xC3\xA9\xEF\xBB\xBF?", "Oui"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<int> items = ImportBytes(c.bytes);
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(QA(items.last()).second, QString::fromUtf8(c.answer));
        ExpectNameOrder(*Db->TextRegistry);
        // The questions are found by the names they are ordered by.
        for (const QString &name : {QString::fromUtf8(c.question), QStringLiteral("What?")}) {
            int position = 0;
            EXPECT_TRUE(Db->TextRegistry->FindPosition(name, position)) << name.toStdString();
            EXPECT_EQ(Db->TextRegistry->GetName(position), name);
        }
    }
    CheckInvariants();
}

// A card file in each encoding the import accepts, with each line end: the
// same two items come back.
TEST_F(QAImport, EveryEncodingAndLineEndGivesTheSameItems)
{
    const QStringList lines = {QString::fromUtf8("Q: Was hei\u00dft Stra\u00dfe?"), "A: street", "",
                               QString::fromUtf8("Q: Wo liegt Z\u00fcrich?"), QString::fromUtf8("A: in der Schweiz")};
    const std::pair<QString, QString> expected[] = {
        {QString::fromUtf8("Was hei\u00dft Stra\u00dfe?"), "street"},
        {QString::fromUtf8("Wo liegt Z\u00fcrich?"), "in der Schweiz"}};
    const struct {
        const char *name;
        int encoding; // written with EncodeText (-1: UTF-8 without a mark)
    } encodings[] = {{"ANSI", teNoMark},        {"UTF-8", -1},          {"UTF-8 with its mark", teUTF8},
                     {"UTF-16LE", teUTF16LE}, {"UTF-16BE", teUTF16BE}};
    for (const auto &e : encodings)
        for (const char *end : {"\r\n", "\n", "\r"}) {
            SCOPED_TRACE(std::string(e.name) + " " + QByteArray(end).toHex().toStdString());
            const QList<int> items = ImportBytes(EncodeText(lines.join(end) + end, e.encoding));
            ASSERT_EQ(items.size(), 2);
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(ReadQA(items[i]), expected[i]);
        }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join('|').toStdString();
    CheckInvariants();
}

// The whole file decides between UTF-8 and the ANSI code page, and a file
// the learner may not change is read like any other.
TEST_F(QAImport, TheWholeFileDecidesItsEncoding)
{
    const struct {
        const char *what;
        QByteArray bytes;
        const char *question, *answer; // UTF-8
    } cases[] = {
        // "Ã©" written in the ANSI code page reads as UTF-8 on its own.
        {"8-bit with a line that reads as UTF-8", "Q: \xC3\xA9t\xC3\xA9?\r\nA: d\xE9j\xE0\r\n",
         "\u00c3\u00a9t\u00c3\u00a9?", "d\u00e9j\u00e0"},
        {"8-bit after the UTF-8 mark", "\xEF\xBB\xBFQ: Caf\xE9?\r\nA: Oui\r\n", "Caf\u00e9?", "Oui"},
        {"UTF-8", "Q: Caf\xC3\xA9?\r\nA: Oui\r\n", "Caf\u00e9?", "Oui"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<int> items = ImportBytes(c.bytes);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(ReadQA(items[0]), std::make_pair(QString::fromUtf8(c.question), QString::fromUtf8(c.answer)));
    }
    const QString readOnly =
        NewFile("read-only.txt", EncodeText(QString::fromUtf8("Q: Z\u00fcrich?\r\nA: Stadt\r\n"), teUTF16LE));
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    Topic = ImportQATextFile(readOnly, false);
    const QList<int> items = Children(Topic);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(ReadQA(items[0]), std::make_pair(QString::fromUtf8("Z\u00fcrich?"), QString("Stadt")));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join('|').toStdString();
    CheckInvariants();
}

// A list of cards as other flashcard programs write it (a word, a tab and its
// meaning), and other files without a question line or a cloze: a message
// names the file and the form the import reads; the collection stays as it
// was.
TEST_F(QAImport, AFileWithoutQuestionsIsReportedAndAddsNothing)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cards.tsv", "Haus\thouse\r\nBaum\ttree\r\nApfel\tapple\r\n"},
        {"answers.txt", "A: Paris\r\nA1: Berlin\r\n"},
        {"clozes.txt", "The {{c2::sun}} is a star\r\n"},
        {"empty.txt", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = NewFile(c.name, c.bytes);
        const int total = Db->DataRecord.Total;
        const QList<int> tops = Children(1);
        const int target = GetImportTarget();
        Messages.Texts.clear();
        EXPECT_EQ(ImportQATextFile(file, true), 0);
        ASSERT_EQ(Messages.Shown(), 1) << Messages.Texts.join('|').toStdString();
        const QString message = Messages.Last();
        EXPECT_TRUE(message.startsWith("No questions found in the file:\r\n" + file + "\r\n")) << message.toStdString();
        EXPECT_TRUE(message.contains("\"Q: \"") && message.contains("\"A: \"") && message.contains("{{c1::"))
            << message.toStdString();
        EXPECT_EQ(Db->DataRecord.Total, total);
        EXPECT_EQ(Children(1), tops);
        EXPECT_EQ(GetImportTarget(), target);
    }
    CheckInvariants();
    ExpectSoundTree(*Db);
}

TEST_F(QAImport, AMissingFileIsReported)
{
    EXPECT_EQ(ImportQATextFile(File("none.txt"), false), 0);
    EXPECT_TRUE(Messages.Showed("File not found: " + File("none.txt")));
}

// A break in the progress box ends the import in the middle of its bulk pass:
// the items made so far are whole, and the collection is sound at once and
// after it is closed and opened again.
TEST_F(QAImport, ABreakMidwayLeavesWholeItemsInASoundCollection)
{
    QString text;
    for (int i = 1; i <= 3000; ++i)
        text += QString("Q: Question number %1?\r\nA: Answer %1\r\n").arg(i);
    const int before = Db->DataRecord.Total;
    QTimer breaker;
    QObject::connect(&breaker, &QTimer::timeout, [&] {
        if (ProgressBox && Db->DataRecord.Total > before + 400)
            ProgressBox->Quit = true;
    });
    breaker.start(0);
    const QList<int> items = ImportText(text);
    breaker.stop();
    EXPECT_GT(items.size(), 400);
    EXPECT_LT(items.size(), 3000);
    EXPECT_EQ(Db->DataRecord.Total, before + 1 + items.size());
    for (int k : {0, int(items.size()) / 2, int(items.size()) - 1})
        EXPECT_EQ(QA(items[k]),
                  std::make_pair(QString("Question number %1?").arg(k + 1), QString("Answer %1").arg(k + 1)));
    CheckInvariants();
    ExpectSoundTree(*Db);
    ExpectPriorityQueueOfLiveElements(*Db);
    Db->CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_FALSE(Messages.Showed("The collection was not closed properly."));
    EXPECT_EQ(Children(Topic), items);
    CheckInvariants();
    ExpectSoundTree(*Db);
}

} // namespace
