#pragma once
// The record file that a registry keeps beside its own files in the
// collection's registry folder (concept.dat, tasklist.dat, reference.dat): a
// flat run of fixed-size records without header, record n - 1 belonging to
// member n. It is open exactly while the registry's own files are open (the
// outermost bracket opens and closes it) and is written in place.
//
// Every registry of that kind of the collection uses the one file, whatever
// its own base name: a repair's rebuilt registry keeps the positions of the
// registry it copies and so reads the same records.
#include "registries/Registry.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TTypedFile;

class TRegistryRecordFile {
public:
    // The file fileName ("concept.dat") in folder with records of recordSize
    // bytes.
    TRegistryRecordFile(const QString &folder, const QString &fileName, int recordSize);
    ~TRegistryRecordFile();
    TRegistryRecordFile(const TRegistryRecordFile &) = delete;
    TRegistryRecordFile &operator=(const TRegistryRecordFile &) = delete;

    const QString &FileName() const { return FFileName; }
    // The file's path as it is spelled on disk (the given spelling while it
    // does not exist).
    QString Path() const;
    bool Exists() const;
    // Creates the file empty when it does not exist; true when it made it.
    // Throws on failure.
    bool CreateMissing();
    // Creates the file when missing and opens it; throws on failure.
    void Open();
    void Close();
    bool Opened() const;

    // The whole records of the open file.
    int64_t Count() const;
    // Record n (from 0); throws beyond the end.
    QByteArray Read(int64_t n);
    // Writes record n (from 0); a record beyond the end extends the file with
    // zeros in between. Throws on failure.
    void Write(int64_t n, const QByteArray &bytes);
    // Appends copies of record until the file holds count records.
    void PadTo(int64_t count, const QByteArray &record);

private:
    QString FFolder;
    QString FFileName;
    int FRecordSize;
    std::unique_ptr<TTypedFile> FFile;
};

// A registry with a record file: the file opens and closes with the
// registry's own files.
class TRecordRegistry : public TRegistry {
public:
    // The registry and its record file of that name (in the registry's
    // folder); createFailure starts the report of a file that cannot be made.
    TRecordRegistry(TRegistryType RType, const QString &filename, TDatabase *owner, const QString &recordFile,
                    int recordSize, const QString &createFailure);
    ~TRecordRegistry() override;

    bool RecordFileOpened() const { return FRecordFile.Opened(); }
    void OpenRegistryFiles(bool &shut) override;
    void CloseRegistryFiles(bool shut) override;

protected:
    // The record each opening appends until every position has one; empty for
    // none.
    virtual QByteArray PaddingRecord() { return QByteArray(); }
    // The record file was made anew.
    virtual void RecordFileCreated() {}
    // The stored record of the member (the files opened for it). A position
    // that names no record gives false and 0; so does a deleted member, with
    // the report "<kind> #<position> has been deleted" unless kind is empty.
    // A failure to read is reported with the text failure.
    bool ReadMemberData(int &position, const QString &kind, const QString &failure, QByteArray &bytes);
    // Writes the member's record (the files opened for it). Throws on failure.
    void WriteMemberData(int position, const QByteArray &bytes);
    // Adds a member of the name (made unique, asking when query is set) with
    // the slot data (none for 0) and the record made for its position; its
    // position, or 0 when the name was refused or on failure, reported as
    // failure + the name.
    int AddMemberWithData(QString name, bool query, int32_t slotData,
                          const std::function<QByteArray(int position)> &record, const QString &failure);

    TRegistryRecordFile FRecordFile;

private:
    QString FCreateFailure;
};
