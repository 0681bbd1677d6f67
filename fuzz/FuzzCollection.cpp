/*
 * Runs the tests' collection fixture without a test runner: the constructor calls SetUp() and the
 * destructor TearDown(), so a local object is one whole collection. AddSamples() fills it through
 * the fixture's helpers, PutFile() stores an input and Check() states the rules as test
 * assertions. RunFuzzInput() gathers the assertions that fail.
 */
#include "FuzzCollection.h"

#include "database/TreeInvariants.h"

#include <QFile>

TFuzzCollection::TFuzzCollection()
{
    SetUp();
}

TFuzzCollection::~TFuzzCollection()
{
    TearDown();
}

QString TFuzzCollection::PutFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = File(name);
    QFile f(path);
    // A file that cannot be opened is skipped, yet its path is still returned.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

void TFuzzCollection::Check()
{
    // An import may leave the collection closed only by failing to reopen it,
    // which the checks below report as well.
    ASSERT_TRUE(Opened()) << "the collection is no longer open";
    // Reached only with an open database, as a failed ASSERT_TRUE leaves this method at once.
    CheckInvariants();
    ExpectPriorityQueueOfLiveElements(*ExchangeFixture::Db);
}

QList<int> TFuzzCollection::AddSamples()
{
    const auto qa = [](const QString &q, const QString &a) {
        return QStringList{"ElementColor=-1", "ComponentNo=2", "Begin Component #1", "Type=Text",
                           "Cors=(10,20,300,40)", "DisplayAt=255", "Text=" + q, "End Component #1",
                           "Begin Component #2", "Type=Text", "Cors=(10,80,300,40)", "DisplayAt=255",
                           "Text=" + a, "End Component #2"};
    };
    const int topic = Add(1, etTopic, QStringLiteral("An article"));
    SetComponents(topic, TextComponent(QStringLiteral("The article's text, Zażółć")));
    const int first = Add(1, etItem, QStringLiteral("Capital of France?"));
    SetComponents(first, qa(QStringLiteral("Capital of France?"), QStringLiteral("Paris")));
    const int second = Add(topic, etItem, QStringLiteral("Two plus two?"));
    SetComponents(second, qa(QStringLiteral("Two plus two?"), QStringLiteral("Four")));
    const int learned = Add(1, etItem, QStringLiteral("Learned"));
    SetComponents(learned, qa(QStringLiteral("Learned?"), QStringLiteral("Yes")));
    // The learned item goes through its first repetition as a learner's would.
    ExchangeFixture::Db->MemorizeElement(learned, 6, false);
    // Callers index this list, so its order matters: 0 is the topic, 2 the item beneath it, 3 the
    // learned item.
    return {topic, first, second, learned};
}
