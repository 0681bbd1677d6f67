#include "registries/ConceptRegistry.h"

#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

#include <QFile>

QByteArray WriteConceptRecord(const TConcept &c)
{
    QByteArray bytes(ConceptRecordSize, '\0');
    char *p = bytes.data();
    int at = 0;
    for (int32_t v : {c.TheElement, c.Root, c.Hook, c.ItemTemplate, c.ConceptTemplate, c.TopicTemplate,
                      c.TaskTemplate, int32_t(0), c.Posit}) {
        PutLE<int32_t>(p + at, v);
        at += 4;
    }
    p[36] = char(c.TopicAutoApply);
    p[37] = char(c.ItemAutoApply);
    p[38] = char(c.SimilarAutoApply);
    p[40] = char(c.DefaultFI);
    PutLEDouble(p + 41, c.DefaultPriority);
    at = 49;
    for (int32_t v : {c.ElementList, c.ConceptList, c.ImageList, c.DefaultImage}) {
        PutLE<int32_t>(p + at, v);
        at += 4;
    }
    return bytes;
}

TConcept ReadConceptRecord(const QByteArray &bytes)
{
    TConcept c;
    if (bytes.size() < ConceptRecordSize)
        return c;
    const char *p = bytes.constData();
    c.TheElement = GetLE<int32_t>(p + 0);
    c.Root = GetLE<int32_t>(p + 4);
    c.Hook = GetLE<int32_t>(p + 8);
    c.ItemTemplate = GetLE<int32_t>(p + 12);
    c.ConceptTemplate = GetLE<int32_t>(p + 16);
    c.TopicTemplate = GetLE<int32_t>(p + 20);
    c.TaskTemplate = GetLE<int32_t>(p + 24);
    c.Posit = GetLE<int32_t>(p + 32);
    c.TopicAutoApply = TAutoApply(uint8_t(p[36]));
    c.ItemAutoApply = TAutoApply(uint8_t(p[37]));
    c.SimilarAutoApply = TAutoApply(uint8_t(p[38]));
    c.DefaultFI = uint8_t(p[40]);
    c.DefaultPriority = GetLEDouble(p + 41);
    c.ElementList = GetLE<int32_t>(p + 49);
    c.ConceptList = GetLE<int32_t>(p + 53);
    c.ImageList = GetLE<int32_t>(p + 57);
    c.DefaultImage = GetLE<int32_t>(p + 61);
    return c;
}

TConceptRegistry::TConceptRegistry(TDatabase *owner) : TRegistry(rtConcept, QStringLiteral("concept"), owner) {}

QString TConceptRegistry::RecordFile() const
{
    return GetRegistryFileName() + QStringLiteral(".dat");
}

void TConceptRegistry::InitConcept(TConcept &record, bool Default)
{
    record = TConcept();
}

TConcept TConceptRegistry::GetConcept(int &position)
{
    TConcept record;
    IsRedirected(position);
    if (position < 1 || position > GetLastPosition())
        return record;
    try {
        QFile f(RecordFile());
        if (f.open(QIODevice::ReadOnly) && f.seek(int64_t(position - 1) * ConceptRecordSize))
            record = ReadConceptRecord(f.read(ConceptRecordSize));
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot read concept #") + QString::number(position), &e);
    }
    return record;
}

void TConceptRegistry::WriteConcept(int position, const TConcept &given)
{
    if (position < 1 || position > GetLastPosition())
        return;
    try {
        TConcept record = given;
        record.Posit = position;
        QFile f(RecordFile());
        if (!f.open(QIODevice::ReadWrite))
            throw EFOpenError(QStringLiteral("Cannot open \"%1\"").arg(RecordFile()));
        // Members without a record of their own read as empty records.
        const int64_t offset = int64_t(position - 1) * ConceptRecordSize;
        if (f.size() < offset && !f.resize(offset))
            throw EWriteError(QStringLiteral("Cannot extend \"%1\"").arg(RecordFile()));
        if (!f.seek(offset) || f.write(WriteConceptRecord(record)) != ConceptRecordSize)
            throw EWriteError(QStringLiteral("Cannot write \"%1\"").arg(RecordFile()));
        if (GetSlotData(position) != record.TheElement)
            SetSlotData(position, record.TheElement);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot write concept #") + QString::number(position), &e);
    }
}

int TConceptRegistry::AddConcept(const TConcept &record, const QString &proposedName, bool ask)
{
    QString unique = proposedName;
    int existing = 0;
    for (int k = 2; FindPosition(unique, existing); ++k)
        unique = proposedName + QStringLiteral(" (%1)").arg(k);
    int index = 0;
    FindIndexExt(unique, index);
    const int position = AddNewMember(index, unique, 0);
    if (position > 0)
        WriteConcept(position, record);
    return position;
}
