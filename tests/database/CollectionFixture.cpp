#include "database/CollectionFixture.h"

#include "database/CollectionInvariants.h"

#include "core/InterfaceState.h"

#include <QFile>
#include <QGuiApplication>

CollectionFixture::CollectionFixture()
{
    FOldMain = Services().SetMainWindow(&Main);
    FOldDisplayName = QGuiApplication::applicationDisplayName();
    FOldSettings = SettingsInForce;
    FOldDay = DayFigures;
    FOldColumns = BrowserColumns;
    FOldRegistryWindow = RegistryWindowPlacement;
    FOldConcept = CurrentConceptNo;
    FOldTasklist = CurrentTasklistNo;
    FOldRecovery = LastRecoveryDate;
    FOldLayout = NewCollectionLayout;
    FOldAuthor = AuthorName;
    FOldChoiceDialog = SetChoiceDialog([this](const QString &message, const QStringList &, const QStringList &) {
        ChoiceMessages << message;
        return UpgradeChoice;
    });
    Db = std::make_unique<TDatabase>();
    SetClock(2021, 3, 1, 10);
    UpgradePending = false;
    Recovering = false;
}

CollectionFixture::~CollectionFixture()
{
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
    CurrentTasklistNo = FOldTasklist;
    LastRecoveryDate = FOldRecovery;
    NewCollectionLayout = FOldLayout;
    AuthorName = FOldAuthor;
    UpgradePending = false;
    QGuiApplication::setApplicationDisplayName(FOldDisplayName);
    Services().SetMainWindow(FOldMain);
}

void CollectionFixture::SetClock(TDateTime now)
{
    Clock = now;
    SetNowForTesting(DateTimeToQDateTime(now));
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
    return Db->OpenDatabase(path, true) && Db->Opened();
}

bool CollectionFixture::Open(QString path, bool checkFolders)
{
    return Db->OpenDatabase(path, checkFolders) && Db->Opened();
}

void CollectionFixture::PatchHeader(qsizetype offset, const QByteArray &bytes)
{
    QFile f(CollectionFile());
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

void CollectionFixture::CheckInvariants()
{
    ExpectConsistentCollection(*Db);
}
