/*
 * Converts history records between their 39 bytes on disk and memory, and follows one element's
 * records through the file. The bytes carry no field tags, so Read and Write have to name the
 * fields in the same order and widths. ReadRepetitionChain seeks to one record at a time and
 * decodes it with Read.
 */
#include "memory/RepetitionHistory.h"

#include "core/Real48.h"
#include "core/Files.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QSet>

void TRepHistRecord::Read(const QByteArray &bytes)
{
    TRecordReader r(bytes);
    ElNo = r.I32();
    Repetitions = r.U16();
    Lapses = r.U16();
    LastInterval = r.U16();
    RepDate = r.F64();
    TheHour = ReadReal48(r).ToDouble();
    Grade = r.I8();
    Difficulty = r.I16();
    PriorityPos = r.I32();
    Postpones = r.U16();
    RecType = static_cast<TRepHistRecType>(r.U8());
    Next = r.I32();
    ExpFI = r.I8();
}

QByteArray TRepHistRecord::Write() const
{
    TRecordWriter w(Size);
    w.I32(ElNo);
    w.U16(Repetitions);
    w.U16(Lapses);
    w.U16(LastInterval);
    w.F64(RepDate);
    WriteReal48(w, TReal48::FromDouble(TheHour));
    w.I8(Grade);
    w.I16(Difficulty);
    w.I32(PriorityPos);
    w.U16(Postpones);
    w.U8(RecType);
    w.I32(Next);
    w.I8(ExpFI);
    return w.Data();
}

unsigned GradeProperties(int grade)
{
    return grade >= 0 && grade <= 5 ? gpRealGrade : 0u;
}

TRepHistory ReadRepetitionChain(const QString &file, int element, int pointer)
{
    TRepHistory chain;
    QFile f(ResolvePathCase(file));
    if (pointer <= 0 || !f.exists())
        return chain;
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open ") + file);
    // Whole records: a partial one at the end of the file is not counted, so 100 bytes give 2.
    const int64_t count = f.size() / TRepHistRecord::Size;
    QSet<int> visited;
    // If records 5 and 3 name each other as Next, a walk from 5 ends after two records, because 5
    // is already in visited.
    for (int at = pointer; at >= 1 && at <= count && !visited.contains(at);) {
        visited.insert(at);
        if (!f.seek(int64_t(at - 1) * TRepHistRecord::Size))
            break;
        TRepHistRecord record;
        record.Read(f.read(TRepHistRecord::Size));
        if (record.ElNo != element)
            break;
        chain.prepend(record);
        at = record.Next;
    }
    return chain;
}
