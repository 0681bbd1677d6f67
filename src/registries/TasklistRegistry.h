#pragma once
// The tasklist registry: one member per tasklist, named after it (the name is
// also the base name of the tasklist's files <name>.dat, .ptr and .txt in the
// collection's tasks folder), and a 29-byte record per position in
// registry/tasklist.dat (record n - 1 belongs to member n):
//   0 Concept (i32), 4 unused (i32, 0), 8 DefaultValue (double),
//   16 DefaultTime (double), 24 Posit (i32), 28 unused (u8, 0).
// The record file is open while the registry's files are; each opening pads
// it with default records (of the concept current then) up to the last
// position. A registry without members receives the tasklist "Tasks", which
// becomes current; the current tasklist cannot be deleted.
#include "registries/RegistryRecordFile.h"

inline constexpr int TasklistRecordSize = 29;

struct TTasklistRecord {
    // The concept that receives the tasklist's tasks.
    int32_t Concept = 0;
    // Of new tasks: the value and the time needed.
    double DefaultValue = 100.0;
    double DefaultTime = 1.0;
    // Its own record number.
    int32_t Posit = 0;
    bool operator==(const TTasklistRecord &) const = default;
};

// The tasklist record as stored, and back.
QByteArray WriteTasklistRecord(const TTasklistRecord &record);
TTasklistRecord ReadTasklistRecord(const QByteArray &bytes);

class TTasklistRegistry : public TRecordRegistry {
public:
    explicit TTasklistRegistry(TDatabase *owner = nullptr);
    // Over the files of another name (a repair's copy, which gets no default
    // tasklist).
    TTasklistRegistry(const QString &filename, TDatabase *owner);

    // The default record: the current concept, value 100, time 1.
    void InitializeTasklist(TTasklistRecord &record);
    // The record of the member. A position that names no record, or a deleted
    // member (reported), gives the default record and position 0.
    TTasklistRecord GetTasklist(int &position);
    // A new member named after proposedName made unique (with query, the user
    // may change the name first), with the record; its position, 0 when
    // nothing was added.
    int AddTasklist(const TTasklistRecord &record, const QString &proposedName, bool query);
    // Writes the member's record (its Posit set to the position); nothing for
    // position 0. Throws on failure.
    void WriteTasklist(int position, const TTasklistRecord &record);
    // The member "Tasks", made the current tasklist; its record comes with the
    // next opening of the record file.
    void AddDefaultTasklist();
    // Deletes the tasklist's files (.ptr, .dat and .txt) in the tasks folder.
    void DeleteTasklist(int position);

    // The new name is put in sentence case and made unique; the tasklist's
    // .dat and .ptr files follow the name (the .txt file keeps its own) and
    // the current tasklist is opened again.
    int RenameMember(int position, QString name, bool unique) override;
    // The current tasklist stays; for another, its task elements are
    // dismissed, its files deleted and then the member.
    bool DeleteMember(int position, bool confirm) override;

protected:
    // The default record (of the concept current then).
    QByteArray PaddingRecord() override;
};
