// A collection whose files are damaged: one file of a collection replaced by
// the input, then the collection opened and read through, and (when the
// input asks) repaired, after which it must hold every invariant.
//
// An input is the file's path inside the collection's folder (".." for the
// header beside it; a "!" after it asks for the repair), a line break, and
// the file's bytes.
#include "fuzz/FuzzCollection.h"
#include "fuzz/targets/TargetKit.h"

#include "components/ComponentData.h"
#include "core/Scopes.h"
#include "database/repair/CollectionRepair.h"
#include "database/repair/RepairDatabase.h"
#include "registries/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>

namespace {

const QString HeaderName = QStringLiteral("../test.kno");

// The files of a collection, by their paths inside its folder.
QStringList collectionFiles(TFuzzCollection &c)
{
    const QString folder = c.Db().DatabasePath();
    QStringList files{HeaderName};
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Reads what a learner's first look at a collection reads: every element's
// record, title, place in the tree and components, and the registries'
// member names.
void readThrough(TDatabase &db)
{
    const int records = std::min(db.ItemInfoSize(), 2000);
    for (int e = 1; e <= records; ++e) {
        TItemInfo info;
        db.GetItemInfo(e, info);
        (void)db.GetTitle(e);
        (void)db.GetParent(e);
        (void)db.GetFirstChild(e);
        TComponentData data(&db);
        if (data.Load(e))
            data.DisposeData();
    }
    for (TRegistry *registry : {db.TextRegistry, db.ImageRegistry, db.SoundRegistry, db.FontRegistry,
                                db.ConceptRegistry, db.ReferenceRegistry, db.TemplateRegistry}) {
        if (!registry)
            continue;
        const int last = std::min(registry->LastPosition, 2000);
        for (int p = 1; p <= last; ++p)
            (void)registry->GetName(p);
    }
}

void run(const QByteArray &input)
{
    const qsizetype line = input.indexOf('\n');
    QString name = QString::fromUtf8(input.left(std::max<qsizetype>(line, 0)));
    // A name ending in "!" asks for the repair.
    const bool repair = name.endsWith(u'!');
    if (repair)
        name.chop(1);
    const QByteArray bytes = line < 0 ? input : input.mid(line + 1);
    TFuzzCollection collection;
    collection.AddSamples();
    const QStringList files = collectionFiles(collection);
    const QString chosen = files.contains(name) ? name : files[int(qHash(name) % uint(files.size()))];
    TDatabase &db = collection.Db();
    const QString header = db.KNOFileName();
    const QString path = QDir(db.DatabasePath()).filePath(chosen);
    db.CloseDatabase();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString open = header;
    if (!db.OpenDatabase(open, true) || !db.Opened())
        return;
    readThrough(db);
    if (!repair)
        return;
    // The whole repair leaves a sound collection.
    TValueScope<bool> basic(BasicRecovery, true), registries(RecoverRegistries, true),
        lexicon(RebuildLexicon, true), translation(RebuildTranslation, false), tasklists(VerifyTasklists, true),
        history(VerifyRepHist, true), space(CheckFilespace, true), garbage(Garbage, false), backup(Backup, false);
    RecoverCollection();
    collection.Check();
}

QList<QByteArray> seeds()
{
    TFuzzCollection collection;
    collection.AddSamples();
    const QStringList files = collectionFiles(collection);
    const QString folder = collection.Db().DatabasePath();
    collection.Db().CloseDatabase();
    QList<QByteArray> seeds;
    for (const QString &file : files) {
        const QByteArray bytes = TFuzzCollection::Bytes(QDir(folder).filePath(file));
        if (bytes.size() > 20000)
            continue;
        seeds << file.toUtf8() + '\n' + bytes;
        // The repair after the damage, for the first files.
        if (seeds.size() < 12)
            seeds << file.toUtf8() + "!\n" + bytes;
    }
    return seeds;
}

} // namespace

extern const TFuzzTarget CollectionFilesTarget{"collection_files", run, seeds};
