#include "database/CollectionInvariants.h"

#include "components/ComponentData.h"
#include "core/files/Files.h"
#include "core/numeric/Queue.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/TreeInvariants.h"
#include "memory/MemoryModel.h"
#include "platform/FileStream.h"
#include "registries/Registry.h"
#include "support/RegistryInvariants.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The members that the templates' components show: a template's use of a
// member counts without naming a user, so those members may count more uses
// than they list (by position, whatever the registry).
QSet<int> templateMembers(TDatabase &db)
{
    QSet<int> members;
    TRegistry *templates = db.TemplateRegistry;
    if (!templates)
        return members;
    for (int p = 1; p <= templates->GetLastPosition(); ++p) {
        if (templates->IsDeleted(p))
            continue;
        int32_t at = templates->SlotFromPosition(p);
        if (at < 0)
            continue;
        TComponentData data(&db);
        if (!data.LoadComponentData(0, QString(), at))
            continue;
        for (int n = 1; n <= data.DComponentNo(); ++n)
            for (const int member : {data.GetComponentItem(n), data.GetTextItem(n), data.GetSoundTextItem(n),
                                     data.GetFontItem(n), data.GetStyleItem(n)})
                if (member > 0)
                    members.insert(member);
    }
    return members;
}

// A typed file of the collection holds whole records.
void expectWholeRecords(TDatabase &db, const QString &relative, int recordSize)
{
    const QString path = ResolvePathCase(db.DatabasePath() + u'/' + relative);
    ASSERT_TRUE(QFileInfo::exists(path)) << relative.toStdString() << " is missing";
    EXPECT_EQ(QFileInfo(path).size() % recordSize, 0) << relative.toStdString() << " holds a partial record";
}

QByteArray fileBytes(TDatabase &db, const QString &relative)
{
    QFile f(ResolvePathCase(db.DatabasePath() + u'/' + relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The element records and the tree nodes: one node for each record; the root
// is live; types and statuses are known values; a node is marked deleted
// exactly when its element is; the header counts the live elements and items
// and the memorized items.
void expectElementRecords(TDatabase &db)
{
    const QByteArray records = fileBytes(db, QStringLiteral("info/ElementInfo.dat"));
    const QByteArray nodes = fileBytes(db, QStringLiteral("info/contents.dat"));
    const int count = int(records.size() / ItemInfoRecordSize);
    ASSERT_GE(count, 1) << "an open collection without its root record";
    EXPECT_EQ(nodes.size() / HElementRecordSize, count) << "element records and tree nodes differ in number";
    int live = 0, items = 0, memorizedItems = 0;
    for (int element = 1; element <= count; ++element) {
        TItemInfo r;
        r.Read(records.mid(qsizetype(element - 1) * ItemInfoRecordSize, ItemInfoRecordSize));
        EXPECT_LE(int(r.EType), int(etConcept)) << "element " << element;
        EXPECT_LE(int(r.EStatus), int(esDeleted)) << "element " << element;
        const bool deleted = r.EStatus == esDeleted;
        const qsizetype node = qsizetype(element - 1) * HElementRecordSize;
        if (node < nodes.size()) {
            EXPECT_EQ(nodes.at(node) != 0, deleted) << "tree node of element " << element;
        }
        if (deleted)
            continue;
        ++live;
        items += r.EType == etItem;
        memorizedItems += r.EType == etItem && r.EStatus == esMemorized;
    }
    TItemInfo root;
    root.Read(records.left(ItemInfoRecordSize));
    EXPECT_NE(root.EStatus, esDeleted) << "the root is deleted";
    const TDataRecord &h = db.DataRecord;
    EXPECT_EQ(h.Total, live) << "the header's Total against the live element records";
    EXPECT_EQ(h.ItemTotal, items) << "the header's ItemTotal against the live items";
    EXPECT_EQ(h.ItemMemorized, memorizedItems) << "the header's ItemMemorized against the memorized items";
}

// Every user that a registry lists for a live member is a live element: no
// user names a number past the element records or a deleted element. The
// lexicon's users are text members and are left out.
void expectUsersOfLiveElements(TDatabase &db, TRegistry &registry)
{
    if (registry.TheType == rtLexicon)
        return;
    SCOPED_TRACE(registry.RegistryName.toStdString());
    const QByteArray records = fileBytes(db, QStringLiteral("info/ElementInfo.dat"));
    const int count = int(records.size() / ItemInfoRecordSize);
    const auto live = [&](int e) {
        return e >= 1 && e <= count && uint8_t(records.at(qsizetype(e - 1) * ItemInfoRecordSize + 1)) != esDeleted;
    };
    QFile file(registry.GetRegistryFileName() + QStringLiteral(".mem"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray mem = file.readAll();
    int wrong = 0;
    for (int p = 1; p <= registry.LastPosition && wrong < 5; ++p) {
        const TRegistryMemberRecord r =
            MemberRecordFromBytes(mem.mid(qsizetype(p - 1) * RegistryMemberRecordSize, RegistryMemberRecordSize));
        if (r.TextPtr == 0)
            continue;
        TQueue users(QString(), InMemory);
        registry.GetFullUserList(p, users);
        for (int u = 1; u <= users.Size; ++u) {
            const int e = users.GetItem(u);
            if (!live(e)) {
                ++wrong;
                ADD_FAILURE() << "member " << p << " lists user " << e << " of " << count << " element records";
                break;
            }
        }
    }
}

// The registries that every open collection has.
QList<TRegistry *> collectionRegistries(TDatabase &db)
{
    return {db.TextRegistry,     db.CommentRegistry, db.FontRegistry,     db.ReferenceRegistry, db.LexiconRegistry,
            db.OLERegistry,      db.ImageRegistry,   db.SoundRegistry,    db.VideoRegistry,     db.StyleRegistry,
            db.ScriptRegistry,   db.BinaryRegistry,  db.TemplateRegistry, db.ConceptRegistry,   db.LinkRegistry,
            db.TasklistRegistry};
}

} // namespace

void ExpectRegistryNameOrders(TDatabase &db)
{
    if (!db.Opened())
        return;
    for (TRegistry *registry : collectionRegistries(db))
        if (registry)
            ExpectNameOrder(*registry);
}

void ExpectConsistentCollection(TDatabase &db)
{
    const QList<TRegistry *> registries = collectionRegistries(db);
    if (!db.Opened()) {
        for (TRegistry *registry : registries)
            EXPECT_EQ(registry, nullptr) << "a closed collection keeps a registry";
        EXPECT_EQ(db.TranslationRegistry, nullptr);
        EXPECT_EQ(db.PhoneticRegistry, nullptr);
        EXPECT_EQ(db.hINF, -1) << "a closed collection holds its header file";
        if (!db.KNOFileName().isEmpty()) {
            EXPECT_FALSE(FileIsLocked(db.KNOFileName())) << "a closed collection keeps its lock";
        }
        return;
    }
    ASSERT_NE(db.hINF, -1);
    EXPECT_TRUE(FileIsLocked(db.KNOFileName())) << "an open collection without its lock";
    const TDataRecord &r = db.DataRecord;
    // A current header is whole; an older one (kept until the first write)
    // must be one the program upgrades.
    if (r.Version == CurrentCollectionVersion) {
        EXPECT_EQ(QFileInfo(db.KNOFileName()).size(), DataRecordSize);
    } else {
        EXPECT_TRUE(r.Version >= 18 && r.Version < CurrentCollectionVersion) << int(r.Version);
    }
    EXPECT_GE(r.Total, 1);
    EXPECT_GE(r.MemorizedCount, 0);
    EXPECT_LE(r.MemorizedCount, r.Total);
    EXPECT_GE(r.ItemTotal, 0);
    EXPECT_LE(r.ItemTotal, r.Total);
    EXPECT_GE(r.ItemMemorized, 0);
    EXPECT_LE(r.ItemMemorized, r.ItemTotal);
    EXPECT_LE(r.ItemMemorized, r.MemorizedCount);
    const double burden = r.ItemBurden.ToDouble() + r.TopicBurden.ToDouble();
    EXPECT_GE(burden, 0);
    EXPECT_LE(burden, r.MemorizedCount + 0.0001);
    if (r.MemorizedCount > 0) {
        EXPECT_GE(burden, 0.0001);
    }
    EXPECT_GE(r.OldestLastDay, 1);
    EXPECT_GE(r.AllocatedFileSpaceSlots, 0);
    EXPECT_GE(db.Today(), 1);
    EXPECT_LE(r.PasswordLength(), MaxPasswordLength);

    const int records = db.ItemInfoSize();
    if (records > 0) {
        EXPECT_LE(r.Total, records) << "the header counts more elements than there are records";
    }

    // The queues: every one exists while the collection is open; the pending
    // elements are counted in Total; the outstanding queue is its two halves;
    // the priority queue holds element numbers once each.
    ASSERT_TRUE(db.Pending && db.Drill && db.PQueue && db.RepDates && db.Outstanding && db.OutstandingItems
                && db.OutstandingTopics && db.HistoryQueue);
    EXPECT_LE(db.Pending->Size, r.Total);
    EXPECT_EQ(db.Outstanding->Size, db.OutstandingItems->Size + db.OutstandingTopics->Size);
    QSet<int> seen;
    for (int p = 1; p <= db.PQueue->Size; ++p) {
        const int element = db.PQueue->GetItem(p);
        EXPECT_TRUE(element >= 1 && element <= std::max(records, 1)) << "priority queue holds " << element;
        EXPECT_FALSE(seen.contains(element)) << "priority queue holds " << element << " twice";
        seen.insert(element);
    }

    // The registries: one of each kind while open, each within its own
    // folder, its name order no larger than its members.
    const QSet<int> shownByTemplates = templateMembers(db);
    for (TRegistry *registry : registries) {
        ASSERT_NE(registry, nullptr) << "an open collection without one of its registries";
        EXPECT_EQ(registry->LastPosition, registry->GetLastPosition()) << registry->RegistryName.toStdString();
        EXPECT_LE(registry->RegistrySize[0], registry->LastPosition) << registry->RegistryName.toStdString();
        EXPECT_EQ(SplitDirectoryPath(registry->GetRegistryFileName()), db.GetRegistryPath());
        ExpectSoundRegistry(*registry, {}, shownByTemplates);
        expectUsersOfLiveElements(db, *registry);
    }
    if (db.TranslationRegistry) {
        EXPECT_EQ(SplitDirectoryPath(db.TranslationRegistry->GetRegistryFileName()),
                  db.DatabasePath() + QStringLiteral("/translat"));
    }

    expectElementRecords(db);
    ExpectSoundTree(db);

    // The settings file is open with the collection; the browser columns are
    // named in at most 8 characters and have a width.
    EXPECT_NE(db.INIFile, nullptr) << "an open collection without its settings";
    for (const TBrowserColumn &column : BrowserColumns) {
        EXPECT_FALSE(column.Name.isEmpty());
        EXPECT_LE(column.Name.size(), 8) << column.Name.toStdString();
        EXPECT_NE(column.Width, 0) << column.Name.toStdString();
    }
    expectWholeRecords(db, QStringLiteral("info/ElementInfo.dat"), ItemInfoRecordSize);
    expectWholeRecords(db, QStringLiteral("info/contents.dat"), HElementRecordSize);
    expectWholeRecords(db, QStringLiteral("info/workload.dat"), BurdenRecordSize);
    // The component store starts with the empty record of a new store.
    QFile compon(ResolvePathCase(db.DatabasePath() + QStringLiteral("/info/compon.dat")));
    ASSERT_TRUE(compon.open(QIODevice::ReadOnly));
    EXPECT_EQ(compon.read(2).toHex(), "31d4") << "the component store does not start with a record";
    EXPECT_EQ(db.OptimizationRecord.size(), OptimizationRecordSize);
}
