// The collection settings file collection.ini, opened at open and written at
// close. Only the keys that the opening itself needs are read so far.
#include "database/Database.h"

#include "core/Files.h"
#include "core/Messages.h"
#include "platform/IniFile.h"
#include "registries/Filespace.h"

void TDatabase::OpenCollectionSettings()
{
    INIFile = std::make_unique<TMemIniFile>(CollectionFile(QStringLiteral("collection.ini")));
    ReadDatabaseConfiguration();
}

void TDatabase::ReadDatabaseConfiguration()
{
    if (!INIFile)
        return;
    Theme = INIFile->ReadString(QStringLiteral("Defaults"), QStringLiteral("Theme"), QString());
    SystemTranslation = INIFile->ReadString(QStringLiteral("Language"), QStringLiteral("System Translation"),
                                            QStringLiteral("None"));
    if (SystemTranslation.isEmpty())
        SystemTranslation = QStringLiteral("None");
    Phonetics = INIFile->ReadString(QStringLiteral("Language"), QStringLiteral("Phonetic Transcription"),
                                    QStringLiteral("NONE"));
    QString secondary = ExcludeTrailingBackslash(
        INIFile->ReadString(QStringLiteral("Storage"), QStringLiteral("Secondary"), QString()));
    if (secondary.isEmpty())
        secondary = DatabasePath();
    if (Filespace)
        Filespace->SecondarySpace = secondary;
}

void TDatabase::WriteDatabaseConfiguration()
{
    if (!INIFile)
        return;
    try {
        INIFile->UpdateFile();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write collection settings\r\n") + INIFile->FileName(), &e);
    }
}
