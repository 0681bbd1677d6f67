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

#include <QVector>

inline constexpr int ConceptRecordSize = 65;

// The concept record as stored, and back.
QByteArray WriteConceptRecord(const TConcept &record);
TConcept ReadConceptRecord(const QByteArray &bytes);

class TConceptRegistry : public TRegistry {
public:
    explicit TConceptRegistry(TDatabase *owner = nullptr);
    // Over the files of another name (a repair's copy).
    TConceptRegistry(const QString &filename, TDatabase *owner);

    // Default: a copy of the current concept's record; otherwise the built-in
    // record (templates Item, Article, Article, Task; priority 5%).
    void InitConcept(TConcept &record, bool Default);
    // The record of the member (position follows a redirection); an empty
    // record for a position that names no member.
    TConcept GetConcept(int &position);
    // Writes the member's record (its Posit set to the position) and makes the
    // member's slot data the concept element, reporting a mismatch.
    void WriteConcept(int position, const TConcept &record);
    // A new member named after proposedName, made unique (with ask, the user
    // may change the name first; cancelling adds nothing), with the record.
    // Its position, 0 when nothing was added.
    int AddConcept(const TConcept &record, const QString &proposedName, bool ask);
    bool DeleteMember(int position, bool ask) override;

private:
    void SaveRecords();
    QVector<TConcept> FRecords;
};
