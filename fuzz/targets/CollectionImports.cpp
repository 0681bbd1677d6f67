// The imports into a collection: XML files (plain import and
// synchronisation), question-and-answer texts, transfer texts, the collection
// text import with the learning backups, repetition-history backups and
// subset files. Each input goes into a new collection, which must hold every
// invariant afterwards.
#include "fuzz/FuzzCollection.h"
#include "fuzz/targets/TargetKit.h"

#include "core/numeric/Queue.h"
#include "database/learning/SubsetFiles.h"
#include "exchange/text/QAImport.h"
#include "exchange/xml/XmlExport.h"
#include "exchange/xml/XmlImport.h"
#include "memory/history/HistoryBackup.h"

#include <QDir>

namespace {

// A seed written by a writer into a sample collection.
QList<QByteArray> fromSampleCollection(const std::function<QList<QByteArray>(TFuzzCollection &, const QList<int> &)> &write)
{
    TFuzzCollection collection;
    // The samples exist before the writer starts. It must return the files' bytes, not their
    // paths, because the collection ends with this function.
    return write(collection, collection.AddSamples());
}

// ---- XML ----

void runXml(const QByteArray &input, bool synchronize)
{
    QByteArray file;
    const uint8_t choice = TakeChoice(input, file);
    TFuzzCollection collection;
    // Bits 0 to 4 of the choice set the first five options and the sixth stays off. With 0xA5
    // (binary 10100101), bits 0 and 2 turn on the first and third options.
    XMLSyncOptions = {bool(choice & 1), bool(choice & 2), bool(choice & 4), bool(choice & 8), bool(choice & 16),
                      false};
    // The top three bits give 0 to 7, and the minimum keeps the policy from passing tuForce. For
    // 0x41 the shift gives 2.
    TextUpdatePolicy = uint8_t(std::min(choice >> 5, int(tuForce)));
    // Only a synchronisation starts with the samples, the same ones the XML seeds are exported
    // from, so it can meet existing elements.
    if (synchronize)
        collection.AddSamples();
    ImportXML(collection.PutFile(QStringLiteral("input.xml"), file), synchronize);
    collection.Check();
    // These options are globals and the process goes on to other inputs, so they are put back. A
    // failed assertion in Check() returns only from Check(), so this is still reached.
    XMLSyncOptions = {};
    TextUpdatePolicy = tuNone;
}

QList<QByteArray> xmlSeeds()
{
    return fromSampleCollection([](TFuzzCollection &c, const QList<int> &elements) {
        XMLExportOptions = {};
        QList<QByteArray> seeds;
        TQueue all(QString(), InMemory), one(QString(), InMemory);
        for (int e : elements)
            all.Add(e, NotUnique);
        one.Add(elements[1], NotUnique);
        // Two queues, all four samples and a single item, times three choices give six seeds. The
        // file is emptied and reused for each queue, so its bytes are read straight after the
        // export.
        for (const TQueue *queue : {&all, &one}) {
            const QString file = c.PutFile(QStringLiteral("seed.xml"), QByteArray());
            ExportElementsToXML(*queue, file);
            for (uint8_t choice : {0, 0x41, 0xA5})
                seeds << WithChoice(choice, TFuzzCollection::Bytes(file));
        }
        return seeds;
    });
}

// ---- Question-and-answer texts ----

void runQA(const QByteArray &input)
{
    QByteArray file;
    const uint8_t choice = TakeChoice(input, file);
    TFuzzCollection collection;
    // Only bit 0 of the choice counts here, so 0 and 2 run the same import.
    ImportQATextFile(collection.PutFile(QStringLiteral("qa.txt"), file), choice & 1);
    collection.Check();
}

QList<QByteArray> qaSeeds()
{
    // The format has no writer in the program: lines as a user types them.
    return {WithChoice(0, "Q: Capital of France?\r\nA: Paris\r\n\r\nQ: Two\r\nq: lines\r\nA:Berlin\r\n"),
            WithChoice(1, "Q: Pick the river\r\nA: Seine\r\nA1: Alps\r\nA2: Rhine\r\n"),
            WithChoice(1, "The {{c1::Seine}} flows through {{c2::Paris}}.\r\n"),
            WithChoice(0, QByteArray("\xFF\xFEQ\0:\0 \0x\0\r\0\n\0A\0:\0 \0y\0", 20))};
}

// ---- Transfer texts and the collection text import ----

void runText(const QByteArray &input, TTextExportMode mode)
{
    TFuzzCollection collection;
    collection.SetCurrentElement(1);
    const QString file = collection.PutFile(QStringLiteral("import.txt"), input);
    collection.Offer(file);
    // A transfer import gets the path as an argument; the other modes get none, which is why the
    // file was offered to the main window first.
    ImportCollectionText(mode, mode == imTransfer ? file : QString());
    collection.Check();
}

QList<QByteArray> textSeeds(TTextExportMode mode)
{
    return fromSampleCollection([mode](TFuzzCollection &c, const QList<int> &elements) {
        QList<QByteArray> seeds;
        for (const bool components : {false, true}) {
            // The export call takes no mode, so the global options must be set before it. Each
            // pass can add two seeds: the branch at element 1 and the one at the sample topic,
            // which includes the item beneath it.
            TextExportOptions = {mode, components, true, true};
            const QString file = c.PutFile(QStringLiteral("seed.txt"), QByteArray());
            if (ExportBranchAsText(1, file))
                seeds << TFuzzCollection::Bytes(file);
            if (ExportBranchAsText(elements[0], file))
                seeds << TFuzzCollection::Bytes(file);
        }
        TextExportOptions = {};
        return seeds;
    });
}

// ---- Repetition-history backups ----

void runHistory(const QByteArray &input)
{
    QByteArray file;
    const uint8_t choice = TakeChoice(input, file);
    TFuzzCollection collection;
    collection.AddSamples();
    // The remainder is 0 to 5, one index for each of the six letters; a choice of 8 gives 2, the
    // letter B.
    RepetitionHistoryImportMode = QChar(u"VMBAOR"[choice % 6]);
    ImportRepetitionHistoryFrom(collection.PutFile(QStringLiteral("history.txt"), file));
    collection.Check();
}

QList<QByteArray> historySeeds()
{
    return fromSampleCollection([](TFuzzCollection &c, const QList<int> &) {
        const QString file = c.PutFile(QStringLiteral("seed.txt"), QByteArray());
        QList<QByteArray> seeds;
        // A negative result means no backup was written, and then there are no seeds. Otherwise
        // the same bytes are kept six times, once for each import mode.
        if (WriteRepetitionHistoryBackup(file) >= 0)
            for (uint8_t choice = 0; choice < 6; ++choice)
                seeds << WithChoice(choice, TFuzzCollection::Bytes(file));
        return seeds;
    });
}

// ---- Subset files ----

void runSubset(const QByteArray &input)
{
    QByteArray file;
    const uint8_t choice = TakeChoice(input, file);
    TFuzzCollection collection;
    const QList<int> samples = collection.AddSamples();
    TDatabase &db = collection.Db();
    const QString folder = db.DatabasePath() + QStringLiteral("/subsets");
    // The folder must exist before the second subset is written into it; mkpath() also succeeds
    // when it is already there.
    QDir().mkpath(folder);
    const QString subset = collection.PutFile(QStringLiteral("input.sub"), file);
    const QString other = folder + QStringLiteral("/other.sub"), result = folder + QStringLiteral("/result.sub");
    WriteSubsetFile(other, {samples[0], samples[2], 1});
    // The operations on subset files.
    AddTwoSubsets(subset, other, result);
    // The input is the second operand here and the first in the other combining calls, so it is
    // read in both positions.
    IntersectSubsets(other, subset, result);
    SubtractSubsets(subset, other, result);
    // The last argument runs from 1 to 4 and is never zero. As the mode below uses the remainder
    // by 3, choices 0 to 11 cover all twelve pairs; 7 gives 4 and lmForceSubset.
    IntersperseSubsets(subset, other, result, 1 + choice % 4);
    SortSubsetFile(result, subset);
    // Learning the subset's elements.
    const TLearningMode modes[] = {lmSubset, lmForceSubset, lmForceTopics};
    db.CollectSubsetRepetitions(modes[choice % 3], QStringLiteral("Fuzzed subset"), subset);
    // Subset learning is ended before the collection is checked.
    db.FreeSubsetLearning();
    collection.Check();
}

QList<QByteArray> subsetSeeds()
{
    return fromSampleCollection([](TFuzzCollection &c, const QList<int> &elements) {
        const QString file = c.Db().DatabasePath() + QStringLiteral("/seed.sub");
        QList<QByteArray> seeds;
        TQueue queue(QString(), InMemory);
        for (int e : elements)
            queue.Add(e, NotUnique);
        queue.SaveToFile(file);
        // Choices 0 to 2 reach each of the three learning modes once with the same file.
        for (uint8_t choice = 0; choice < 3; ++choice)
            seeds << WithChoice(choice, TFuzzCollection::Bytes(file));
        // Replaces the file with a shorter subset, the learned item and element 1, made by the
        // other subset writer.
        WriteSubsetFile(file, {int32_t(elements[3]), 1});
        seeds << WithChoice(1, TFuzzCollection::Bytes(file));
        return seeds;
    });
}

} // namespace

// A const object at namespace scope is local to its file unless declared extern, and the target
// table refers to these by name.
extern const TFuzzTarget XmlImportTarget{"xml_import", [](const QByteArray &in) { runXml(in, false); }, xmlSeeds};
extern const TFuzzTarget XmlSyncTarget{"xml_sync", [](const QByteArray &in) { runXml(in, true); }, xmlSeeds};
extern const TFuzzTarget QATextTarget{"qa_text", runQA, qaSeeds};
// The whole input is the file, with no choice in it, so these seeds are used as written.
extern const TFuzzTarget TransferTextTarget{"transfer_text", [](const QByteArray &in) { runText(in, imTransfer); },
                                           [] { return textSeeds(imTransfer); }};
extern const TFuzzTarget CollectionTextTarget{
    "collection_text",
    [](const QByteArray &in) {
        QByteArray file;
        const uint8_t choice = TakeChoice(in, file);
        // The choice picks the mode by its remainder by 3: 5 gives 2, imLearningMemorized.
        const TTextExportMode modes[] = {imText, imLearningAll, imLearningMemorized};
        runText(file, modes[choice % 3]);
    },
    [] {
        // Choices 0 and 1 match the positions in the mode table above, so each seed returns to the
        // mode that wrote it.
        QList<QByteArray> seeds;
        for (const QByteArray &seed : textSeeds(imText))
            seeds << WithChoice(0, seed);
        for (const QByteArray &seed : textSeeds(imLearningAll))
            seeds << WithChoice(1, seed);
        return seeds;
    }};
extern const TFuzzTarget RepetitionHistoryTarget{"repetition_history", runHistory, historySeeds};
extern const TFuzzTarget SubsetFileTarget{"subset", runSubset, subsetSeeds};
