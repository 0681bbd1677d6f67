#pragma once
// The concept registry: one member per concept, named after it, whose slot
// data is the concept element, and a 65-byte concept record per position in
// <base>.dat (record n - 1 belongs to member n):
//   0 TheElement, 4 Root, 8 Hook, 12 ItemTemplate, 16 ConceptTemplate,
//   20 TopicTemplate, 24 TaskTemplate, 28 unused (0), 32 Posit (i32 each);
//   36 TopicAutoApply, 37 ItemAutoApply, 38 SimilarAutoApply, 39 unused,
//   40 DefaultFI (u8 each); 41 DefaultPriority (double); 49 ElementList,
//   53 ConceptList, 57 ImageList, 61 DefaultImage (i32 each).
#include "registries/Concept.h"
#include "registries/Registry.h"

#include <QByteArray>

inline constexpr int ConceptRecordSize = 65;

// The concept record as stored, and back (fewer bytes give an empty record).
QByteArray WriteConceptRecord(const TConcept &record);
TConcept ReadConceptRecord(const QByteArray &bytes);

class TConceptRegistry : public TRegistry {
public:
    explicit TConceptRegistry(TDatabase *owner = nullptr);

    // A default concept record.
    void InitConcept(TConcept &record, bool Default);
    // The record of the member (position follows a redirection); an empty
    // record for a position that names no member or has no record.
    TConcept GetConcept(int &position);
    // Writes the member's record (its Posit set to the position) and makes the
    // member's slot data the concept element.
    void WriteConcept(int position, const TConcept &record);
    // A new member named after proposedName, made unique, with the record;
    // its position, 0 when nothing was added.
    int AddConcept(const TConcept &record, const QString &proposedName, bool ask);

private:
    QString RecordFile() const;
};
