#pragma once
// The concept registry: a registry whose members also carry a concept record
// (TConcept, 65 bytes each, record position - 1 of <base>.dat beside the
// registry's other files). The member's slot data names the concept's
// element, as the record's TheElement does.
#include "registries/Concept.h"
#include "registries/Registry.h"

#include <QByteArray>

inline constexpr int ConceptRecordSize = 65;

// The 65 bytes of a concept record, field by field, little-endian; fewer
// bytes read as if padded with zeros.
QByteArray WriteConceptRecord(const TConcept &record);
TConcept ReadConceptRecord(const QByteArray &bytes);

class TConceptRegistry : public TRegistry {
public:
    explicit TConceptRegistry(const QString &filename = QStringLiteral("concept"), TDatabase *owner = nullptr);

    // A default concept record.
    void InitConcept(TConcept &record, bool useDefaults);
    // The record of a member (position follows a redirection); a default
    // record for a member without one. False for a deleted member.
    bool GetConcept(int &position, TConcept &record);
    // Writes the record (Posit becomes the position) and makes the member's
    // slot data its TheElement.
    void WriteConcept(int position, const TConcept &record);
    // A new member under a unique form of name with the record; its position
    // (0 on failure).
    int AddConcept(const TConcept &record, const QString &name, bool ask);

private:
    QString RecordFile() const;
};
