/*
 * Ties each tasklist member to two things kept outside the registry's own files: a fixed-size
 * record and the files that carry the member's name. Records go through the two conversion
 * functions, while the base class reads, pads and writes the bytes at a position. The files are
 * found only through the member's name, so renaming needs the old name before the change and
 * deleting needs the name before the member goes. The owner database supplies the paths and the
 * open tasklist; without one, only the registry changes.
 */
#include "registries/TasklistRegistry.h"

#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/text/Letters.h"
#include "core/Messages.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/seams/PlanningServices.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "planning/Tasklist.h"

#include <QFileInfo>

QByteArray WriteTasklistRecord(const TTasklistRecord &t)
{
    // The fields add up to 4 + 4 + 8 + 8 + 4 + 1 = 29 bytes, TasklistRecordSize.
    // ReadTasklistRecord takes them in the same order, so the two change together.
    TRecordWriter w;
    w.I32(t.Concept);
    w.I32(0);
    w.F64(t.DefaultValue);
    w.F64(t.DefaultTime);
    w.I32(t.Posit);
    w.U8(0);
    return w.Data();
}

TTasklistRecord ReadTasklistRecord(const QByteArray &bytes)
{
    TTasklistRecord t;
    // Too few bytes give the struct's initial values, so Concept is 0 here and not the current
    // concept.
    if (bytes.size() < TasklistRecordSize)
        return t;
    TRecordReader r(bytes);
    t.Concept = r.I32();
    // Steps over the unused integer; without this, DefaultValue would be read from offset 4
    // instead of 8.
    r.I32();
    t.DefaultValue = r.F64();
    t.DefaultTime = r.F64();
    t.Posit = r.I32();
    return t;
}

TTasklistRegistry::TTasklistRegistry(TDatabase *owner) : TTasklistRegistry(QStringLiteral("tasklist"), owner) {}

TTasklistRegistry::TTasklistRegistry(const QString &filename, TDatabase *owner)
    : TRecordRegistry(rtTasklist, filename, owner, QStringLiteral("tasklist.dat"), TasklistRecordSize,
                      QStringLiteral("Cannot create tasklist file\r\n"))
{
    if (!RecovRegistry && RegistrySize[0] == 0)
        AddDefaultTasklist();
}

QByteArray TTasklistRegistry::PaddingRecord()
{
    TTasklistRecord fresh;
    InitializeTasklist(fresh);
    return WriteTasklistRecord(fresh);
}

// ---- Records ----

void TTasklistRegistry::InitializeTasklist(TTasklistRecord &record)
{
    record = TTasklistRecord();
    record.Concept = CurrentConceptNo;
}

TTasklistRecord TTasklistRegistry::GetTasklist(int &position)
{
    // Prepared before reading, so that a failed read still returns a record with the current
    // concept.
    TTasklistRecord record;
    InitializeTasklist(record);
    QByteArray bytes;
    if (ReadMemberData(position, QStringLiteral("Tasklist"),
                       QStringLiteral("Cannot get tasklist ") + QString::number(position), bytes))
        record = ReadTasklistRecord(bytes);
    return record;
}

int TTasklistRegistry::AddTasklist(const TTasklistRecord &record, const QString &proposedName, bool query)
{
    // The position is known only once the member exists, so the bytes are made by a function that
    // receives it. Posit is set in a copy, and the caller's record stays as it was.
    return AddMemberWithData(
        proposedName, query, 0,
        [&record](int position) {
            TTasklistRecord stored = record;
            stored.Posit = position;
            return WriteTasklistRecord(stored);
        },
        QStringLiteral("Cannot add tasklist: "));
}

void TTasklistRegistry::WriteTasklist(int position, const TTasklistRecord &record)
{
    // Member n has record n - 1, so position 0 would point before the start of the file.
    if (position == 0)
        return;
    TTasklistRecord stored = record;
    stored.Posit = position;
    WriteMemberData(position, WriteTasklistRecord(stored));
}

void TTasklistRegistry::AddDefaultTasklist()
{
    CurrentTasklistNo = AddMember(QStringLiteral("Tasks"));
}

// ---- The tasklist's files ----

void TTasklistRegistry::DeleteTasklist(int position)
{
    TDatabase *db = Owner();
    if (!db || IsDeleted(position))
        return;
    int at = position;
    const QString base = db->TasklistPath(GetName(at));
    // With an empty base the loop would look for files called just ".ptr", ".dat" and ".txt".
    if (base.isEmpty())
        return;
    for (const char *ext : {".ptr", ".dat", ".txt"}) {
        const QString file = base + QLatin1String(ext);
        if (QFileInfo(file).isFile())
            DeleteFileSafe(file);
    }
}

int TTasklistRegistry::RenameMember(int position, QString name, bool unique)
{
    int at = position;
    // Read before the base class renames the member, since the old name is needed afterwards to
    // find the files.
    const QString oldName = GetName(at);
    const int result = TRegistry::RenameMember(position, CapitalizeWords(name), true);
    TDatabase *db = Owner();
    if (!db || result == 0)
        return result;
    // The files follow the name as stored: on this file system the letter
    // case of a file name counts.
    at = position;
    const QString newName = GetName(at);
    // The open tasklist is let go before its files move; AssignCurrentTasklist opens it again once
    // they have their new names.
    db->Tasklist.reset();
    const QString from = db->TasklistPath(oldName);
    const QString to = db->TasklistPath(newName);
    // The comparison minds letter case, so a change from "tasks" to "Tasks" moves the files too.
    if (!from.isEmpty() && !to.isEmpty() && from != to)
        for (const char *ext : {".dat", ".ptr"}) {
            const QString file = from + QLatin1String(ext);
            if (QFileInfo(file).isFile() && !MoveFileSafe(file, to + QLatin1String(ext)))
                ErrorMsg(QStringLiteral("Cannot rename tasklist file\r\n") + file);
        }
    db->AssignCurrentTasklist();
    return result;
}

bool TTasklistRegistry::DeleteMember(int position, bool confirm)
{
    if (position == CurrentTasklistNo) {
        InfoMsg(QStringLiteral("Cannot delete current tasklist"));
        return false;
    }
    if (TDatabase *db = Owner())
        db->RemoveTasklistUsership(position);
    // Must come before the member is deleted: the file paths come from its name, and
    // DeleteTasklist does nothing for a deleted member.
    DeleteTasklist(position);
    return TRegistry::DeleteMember(position, confirm);
}
