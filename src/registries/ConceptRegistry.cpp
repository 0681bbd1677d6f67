#include "registries/ConceptRegistry.h"

#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

#include <QFile>

QByteArray WriteConceptRecord(const TConcept &c)
{
    QByteArray bytes(ConceptRecordSize, '\0');
    char *p = bytes.data();
    PutLE<int32_t>(p + 0, c.TheElement);
    PutLE<int32_t>(p + 4, c.Root);
    PutLE<int32_t>(p + 8, c.Hook);
    PutLE<int32_t>(p + 12, c.ItemTemplate);
    PutLE<int32_t>(p + 16, c.ConceptTemplate);
    PutLE<int32_t>(p + 20, c.TopicTemplate);
    PutLE<int32_t>(p + 24, c.TaskTemplate);
    PutLE<int32_t>(p + 28, c.Posit);
    p[32] = char(c.TopicAutoApply);
    p[33] = char(c.ItemAutoApply);
    p[34] = char(c.SimilarAutoApply);
    p[35] = char(c.DefaultFI);
    PutLEDouble(p + 36, c.DefaultPriority);
    PutLE<int32_t>(p + 44, c.ElementList);
    PutLE<int32_t>(p + 48, c.ConceptList);
    PutLE<int32_t>(p + 52, c.ImageList);
    PutLE<int32_t>(p + 56, c.DefaultImage);
    return bytes;
}

TConcept ReadConceptRecord(const QByteArray &bytes)
{
    QByteArray data = bytes.left(ConceptRecordSize);
    data.resize(ConceptRecordSize, '\0');
    const char *p = data.constData();
    TConcept c;
    c.TheElement = GetLE<int32_t>(p + 0);
    c.Root = GetLE<int32_t>(p + 4);
    c.Hook = GetLE<int32_t>(p + 8);
    c.ItemTemplate = GetLE<int32_t>(p + 12);
    c.ConceptTemplate = GetLE<int32_t>(p + 16);
    c.TopicTemplate = GetLE<int32_t>(p + 20);
    c.TaskTemplate = GetLE<int32_t>(p + 24);
    c.Posit = GetLE<int32_t>(p + 28);
    c.TopicAutoApply = TAutoApply(uint8_t(p[32]));
    c.ItemAutoApply = TAutoApply(uint8_t(p[33]));
    c.SimilarAutoApply = TAutoApply(uint8_t(p[34]));
    c.DefaultFI = uint8_t(p[35]);
    c.DefaultPriority = GetLEDouble(p + 36);
    c.ElementList = GetLE<int32_t>(p + 44);
    c.ConceptList = GetLE<int32_t>(p + 48);
    c.ImageList = GetLE<int32_t>(p + 52);
    c.DefaultImage = GetLE<int32_t>(p + 56);
    return c;
}

TConceptRegistry::TConceptRegistry(const QString &filename, TDatabase *owner) : TRegistry(rtConcept, filename, owner)
{
}

QString TConceptRegistry::RecordFile() const
{
    return GetRegistryFileName() + QStringLiteral(".dat");
}

void TConceptRegistry::InitConcept(TConcept &record, bool useDefaults)
{
    record = TConcept();
}

bool TConceptRegistry::GetConcept(int &position, TConcept &record)
{
    InitConcept(record, true);
    IsRedirected(position);
    if (IsDeleted(position))
        return false;
    try {
        QFile f(RecordFile());
        if (f.open(QIODevice::ReadOnly) && f.seek(int64_t(position - 1) * ConceptRecordSize)) {
            const QByteArray bytes = f.read(ConceptRecordSize);
            if (bytes.size() == ConceptRecordSize)
                record = ReadConceptRecord(bytes);
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot read concept #") + QString::number(position), &e);
    }
    return true;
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
        // Members without a record of their own read as default records.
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

int TConceptRegistry::AddConcept(const TConcept &record, const QString &name, bool ask)
{
    QString unique = name;
    int existing = 0;
    for (int k = 2; FindPosition(unique, existing); ++k)
        unique = name + QStringLiteral(" (%1)").arg(k);
    int index = 0;
    FindIndexExt(unique, index);
    const int position = AddNewMember(index, unique, 0);
    if (position > 0)
        WriteConcept(position, record);
    return position;
}
