#include "registries/ConceptRegistry.h"

#include "components/ComponentData.h"
#include "core/InputDialogs.h"
#include "core/Files.h"
#include "platform/ByteOrder.h"
#include "platform/SafeWrite.h"

#include <QFile>

TConcept CurrentConcept;

QByteArray WriteConceptRecord(const TConcept &c)
{
    TRecordWriter w;
    for (int32_t v : {c.TheElement, c.Root, c.Hook, c.ItemTemplate, c.ConceptTemplate, c.TopicTemplate,
                      c.TaskTemplate, int32_t(0), c.Posit})
        w.I32(v);
    w.U8(c.TopicAutoApply);
    w.U8(c.ItemAutoApply);
    w.U8(c.SimilarAutoApply);
    w.U8(0);
    w.U8(c.DefaultFI);
    w.F64(c.DefaultPriority);
    for (int32_t v : {c.ElementList, c.ConceptList, c.ImageList, c.DefaultImage})
        w.I32(v);
    return w.Data();
}

TConcept ReadConceptRecord(const QByteArray &bytes)
{
    TConcept c;
    if (bytes.size() < ConceptRecordSize)
        return c;
    TRecordReader r(bytes);
    c.TheElement = r.I32();
    c.Root = r.I32();
    c.Hook = r.I32();
    c.ItemTemplate = r.I32();
    c.ConceptTemplate = r.I32();
    c.TopicTemplate = r.I32();
    c.TaskTemplate = r.I32();
    r.I32();
    c.Posit = r.I32();
    c.TopicAutoApply = TAutoApply(r.U8());
    c.ItemAutoApply = TAutoApply(r.U8());
    c.SimilarAutoApply = TAutoApply(r.U8());
    r.U8();
    c.DefaultFI = r.U8();
    c.DefaultPriority = r.F64();
    c.ElementList = r.I32();
    c.ConceptList = r.I32();
    c.ImageList = r.I32();
    c.DefaultImage = r.I32();
    return c;
}

TConceptRegistry::TConceptRegistry(TDatabase *owner) : TConceptRegistry(QStringLiteral("concept"), owner) {}

TConceptRegistry::TConceptRegistry(const QString &filename, TDatabase *owner) : TRegistry(rtConcept, filename, owner)
{
    QFile f(ResolvePathCase(GetRegistryFileName() + QStringLiteral(".dat")));
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        for (qsizetype at = 0; at + ConceptRecordSize <= bytes.size(); at += ConceptRecordSize)
            FRecords.append(ReadConceptRecord(bytes.mid(at, ConceptRecordSize)));
    }
}

void TConceptRegistry::SaveRecords()
{
    try {
        QByteArray bytes;
        for (const TConcept &c : FRecords)
            bytes += WriteConceptRecord(c);
        RewriteFile(GetRegistryFileName() + QStringLiteral(".dat"), bytes);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot write concept records"), &e);
    }
}

void TConceptRegistry::InitConcept(TConcept &record, bool Default)
{
    if (Default) {
        record = CurrentConcept;
        return;
    }
    record = TConcept();
    record.ItemTemplate = tmpWebItem;
    record.ConceptTemplate = tmpWeb;
    record.TopicTemplate = tmpWeb;
    record.TaskTemplate = tmpTask;
    record.DefaultPriority = 5.0;
}

TConcept TConceptRegistry::GetConcept(int &position)
{
    if (position < 1 || position > LastPosition)
        return TConcept();
    IsRedirected(position);
    if (IsDeleted(position) || position > FRecords.size())
        return TConcept();
    return FRecords[position - 1];
}

void TConceptRegistry::WriteConcept(int position, const TConcept &record)
{
    if (position < 1 || position > LastPosition) {
        RegistryError(QStringLiteral("Cannot write concept #") + QString::number(position));
        return;
    }
    if (FRecords.size() < position)
        FRecords.resize(position);
    TConcept &stored = FRecords[position - 1];
    stored = record;
    stored.Posit = position;
    const int32_t owner = GetSlotData(position);
    if (owner != 0 && owner != record.TheElement)
        RegistryError(QStringLiteral("Concept element mismatch at ") + MemberStr(position)
                      + QStringLiteral("\r\n   Registry: ") + QString::number(owner)
                      + QStringLiteral("\r\n   Concept: ") + QString::number(record.TheElement));
    SetSlotData(position, record.TheElement);
    SaveRecords();
}

int TConceptRegistry::AddConcept(const TConcept &record, const QString &proposedName, bool ask)
{
    QString name = proposedName.isEmpty() ? QStringLiteral("Concept") : proposedName;
    if (ask && !InputTextDefault(QStringLiteral("New concept"), QStringLiteral("New registry member name"), name))
        return 0;
    const int position = AddUniqueMember(name);
    if (position != 0)
        WriteConcept(position, record);
    return position;
}

bool TConceptRegistry::DeleteMember(int position, bool ask)
{
    if (!TRegistry::DeleteMember(position, ask))
        return false;
    if (position <= FRecords.size()) {
        FRecords[position - 1] = TConcept();
        SaveRecords();
    }
    return true;
}
