#pragma once
// The concept registry: one member per concept, named after it, whose slot
// data is the concept element, and a 65-byte concept record per position in
// registry/concept.dat (record n - 1 belongs to member n):
//   0 TheElement, 4 Root, 8 Hook, 12 ItemTemplate, 16 ConceptTemplate,
//   20 TopicTemplate, 24 TaskTemplate, 28 unused (0), 32 Posit (i32 each);
//   36 TopicAutoApply, 37 ItemAutoApply, 38 SimilarAutoApply, 39 unused,
//   40 DefaultFI (u8 each); 41 DefaultPriority (double); 49 ElementList,
//   53 ConceptList, 57 ImageList, 61 DefaultImage (i32 each).
// The record file is open while the registry's files are; each opening pads
// it with built-in records up to the last position, so every member has one.
// A collection always has a concept: a registry without members receives the
// default concept "Root: <collection name>" on the root element, and the last
// one cannot be deleted.
#include "registries/Concept.h"
#include "registries/RegistryRecordFile.h"

inline constexpr int ConceptRecordSize = 65;

// The concept record as stored, and back.
QByteArray WriteConceptRecord(const TConcept &record);
TConcept ReadConceptRecord(const QByteArray &bytes);

class TConceptRegistry : public TRecordRegistry {
public:
    explicit TConceptRegistry(TDatabase *owner = nullptr);
    // Over the files of another name (a repair's copy, which gets no default
    // concept).
    TConceptRegistry(const QString &filename, TDatabase *owner);

    // Default: a copy of the current concept's record; otherwise the built-in
    // record (templates Item, Article, Article, Task; priority 5%).
    void InitConcept(TConcept &record, bool Default);
    // The record of the member. A position that names no record, or a deleted
    // member (reported), gives the built-in record and position 0.
    TConcept GetConcept(int &position);
    // A new member named after proposedName made unique (with query, the user
    // may change the name first; cancelling adds nothing), whose slot data is
    // the concept element, with the record. Its position, 0 when nothing was
    // added.
    int AddConcept(const TConcept &record, const QString &proposedName, bool query);
    // Writes the member's record (its Posit set to the position); a slot data
    // that is not the record's concept element is reported and corrected. The
    // process-wide copies of the current and the tasklist's concept follow.
    void WriteConcept(int position, const TConcept &record);
    // The collection's first concept, "Root: <name>" on element 1, made the
    // current concept.
    void AddDefaultConcept();
    // The element is the concept's root or lies in its branch.
    bool BelongToConcept(int element, int conceptNo);

    // A concept's new name is always made unique; the element window shows the
    // current concept's name again.
    int RenameMember(int position, QString name, bool unique) override;
    // Refuses to delete the last concept and the root element's concept;
    // otherwise every element lets go of the concept, its element stops being a
    // concept element, and the member goes.
    bool DeleteMember(int position, bool confirm) override;

protected:
    // The built-in record.
    QByteArray PaddingRecord() override;

private:
    QString ElementText(int element) const;
    void ReportUnusedConceptElement(int element);
};
