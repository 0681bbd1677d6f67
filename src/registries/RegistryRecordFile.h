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
#include <QByteArray>
#include <QString>
#include <cstdint>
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
    // Appends records made by makeRecord until the file holds count records.
    template <typename F> void PadTo(int64_t count, F makeRecord)
    {
        for (int64_t n = Count(); n < count; ++n)
            Write(n, makeRecord());
    }

private:
    QString FFolder;
    QString FFileName;
    int FRecordSize;
    std::unique_ptr<TTypedFile> FFile;
};
