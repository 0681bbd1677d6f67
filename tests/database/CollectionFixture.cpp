/*
 * Puts a collection test into a known state and undoes it afterwards. The constructor swaps in the
 * test's main window, choice dialog, clock and random seed and keeps the process-wide values; the
 * destructor closes the database and then puts them back. In between, a test creates or opens the
 * collection through Db, patches its header file while closed, or replaces its element and tree
 * records while open.
 */
#include "database/CollectionFixture.h"

#include "database/CollectionInvariants.h"
#include "registries/Registry.h"

#include "core/InterfaceState.h"
#include "core/ProcessValues.h"
#include "core/numeric/RandomNumbers.h"

#include <QFile>
#include <QGuiApplication>

CollectionFixture::CollectionFixture()
{
    FOldMain = Services().SetMainWindow(&Main);
    FOldDisplayName = ApplicationTitle();
    FOldSettings = SettingsInForce;
    FOldDay = DayFigures;
    FOldColumns = BrowserColumns;
    FOldRegistryWindow = RegistryWindowPlacement;
    FOldConcept = CurrentConceptNo;
    FOldCurrentConcept = CurrentConcept;
    FOldTasklist = CurrentTasklistNo;
    FOldRecovery = LastRecoveryDate;
    FOldLayout = NewCollectionLayout;
    FOldAuthor = AuthorName;
    // The lambda holds this fixture's address, so the destructor has to put the former dialog
    // back.
    FOldChoiceDialog = SetChoiceDialog([this](const QString &message, const QStringList &, const QStringList &) {
        ChoiceMessages << message;
        return UpgradeChoice;
    });
    Db = std::make_unique<TDatabase>();
    // The program's random choices (free element numbers) repeat from run to run.
    RandSeed(20210301);
    // Comes after Db is made, because SetClock passes the clock on only to an existing database.
    SetClock(2021, 3, 1, 10);
    UpgradePending = false;
    Recovering = false;
}

CollectionFixture::~CollectionFixture()
{
    // The close runs while the test's window, dialog and clock are still in place; whatever it
    // changes in the process-wide values is then overwritten by the saved ones.
    if (Db)
        Db->CloseDatabase();
    Db.reset();
    SetNowForTesting(QDateTime());
    SetChoiceDialog(std::move(FOldChoiceDialog));
    SettingsInForce = FOldSettings;
    DayFigures = FOldDay;
    BrowserColumns = FOldColumns;
    RegistryWindowPlacement = FOldRegistryWindow;
    CurrentConceptNo = FOldConcept;
    CurrentConcept = FOldCurrentConcept;
    CurrentTasklistNo = FOldTasklist;
    LastRecoveryDate = FOldRecovery;
    NewCollectionLayout = FOldLayout;
    AuthorName = FOldAuthor;
    UpgradePending = false;
    SetApplicationTitle(FOldDisplayName);
    Services().SetMainWindow(FOldMain);
}

void CollectionFixture::SetClock(TDateTime now)
{
    Clock = now;
    SetNowForTesting(DateTimeToQDateTime(now));
    // The database reads the Clock member at each call, so a Db that a test makes later needs
    // another SetClock.
    if (Db)
        Db->SetClock([this] { return Clock; });
}

void CollectionFixture::SetClock(int year, int month, int day, int hour, int minute)
{
    SetClock(EncodeDate(year, month, day) + EncodeTime(hour, minute, 0));
}

bool CollectionFixture::CreateCollection()
{
    Db->DuringEntry = true;
    QString path = CollectionFile();
    if (!Db->OpenDatabase(path, true) || !Db->Opened())
        return false;
    ShowRoot();
    return true;
}

void CollectionFixture::ShowRoot()
{
    // The root's first title is the collection's name.
    if (Db->TextRegistry && Db->TextRegistry->RegistrySize[0] == 0)
        Db->TextRegistry->AddMemberWithUser(Db->DatabaseName, 1);
}

bool CollectionFixture::Open(QString path, bool checkFolders)
{
    return Db->OpenDatabase(path, checkFolders) && Db->Opened();
}

void CollectionFixture::PatchHeader(qsizetype offset, const QByteArray &bytes)
{
    QFile f(CollectionFile());
    // ReadWrite keeps the rest of the file, where WriteOnly alone would empty it. A failed ASSERT
    // leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray CollectionFixture::HeaderBytes() const
{
    return FileBytes(CollectionFile());
}

QByteArray CollectionFixture::FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// With four records, the third deleted, elements 2 and 4 become linked siblings under the root:
// its Children and Total are 2, while the header's Total is 3 because it counts the root.
void CollectionFixture::WriteElementRecords(const QList<QByteArray> &records)
{
    bool recordsOpened = false, treeOpened = false;
    Db->OpenItemInfoFile(recordsOpened);
    Db->OpenContentsFile(treeOpened);
    Db->ItemInfoFile.Truncate(0);
    Db->HFile.Truncate(0);
    TDataRecord &h = Db->DataRecord;
    h.Total = h.ItemTotal = h.ItemMemorized = 0;
    // Live elements other than the root become the root's children, in
    // number order.
    QVector<THElement> nodes(records.size());
    int lastChild = 0;
    for (int i = 0; i < records.size(); ++i) {
        TItemInfo r;
        r.Read(records[i]);
        Db->ItemInfoFile.WriteRecord(i, records[i]);
        nodes[i].Deleted = r.EStatus == esDeleted;
        // A deleted element keeps its slot in both files, so later numbers don't shift, but it is
        // neither counted nor linked.
        if (r.EStatus == esDeleted)
            continue;
        ++h.Total;
        h.ItemTotal += r.EType == etItem;
        h.ItemMemorized += r.EType == etItem && r.EStatus == esMemorized;
        if (i == 0)
            continue;
        const int element = i + 1;
        nodes[i].Parent = 1;
        nodes[i].PrevSibling = lastChild;
        if (lastChild != 0)
            nodes[lastChild - 1].NextSibling = element;
        else
            nodes[0].FirstChild = element;
        nodes[0].LastChild = element;
        ++nodes[0].Children;
        ++nodes[0].Total;
        lastChild = element;
    }
    // Written only now, since a later sibling still changes the root's node and the previous
    // child's.
    for (int i = 0; i < nodes.size(); ++i)
        Db->HFile.WriteRecord(i, nodes[i].Write());
    Db->CloseContentsFile(treeOpened);
    Db->CloseItemInfoFile(recordsOpened);
}

void CollectionFixture::CheckInvariants()
{
    ExpectConsistentCollection(*Db);
}
