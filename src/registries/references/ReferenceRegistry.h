#pragma once
// The reference registry: where imported material came from. A member is one
// reference: its name comes from the title (made unique), its format byte is
// 0 for a reference of text material and 1 for an image reference (whose slot
// data is then the image's position in the image registry), and its users are
// the elements whose reference it is. Its fields are texts of the collection's
// text registry (identical texts share one member); the member keeps their
// positions in a 32-byte record of registry/reference.dat (record n - 1
// belongs to member n), eight little-endian 32-bit numbers:
//   0 ArticleElNo (the article element, 0 none), 4 Title, 8 Date, 12 Link,
//   16 Source, 20 Author, 24 EMail, 28 Comment (text positions, 0 empty).
// Every user of a member is also a user of each of its record's texts, so the
// texts stay while an element needs them. The record file is open while the
// registry's files are; a missing one is made anew and then no element keeps
// a reference number.
//
// Adding a reference looks for a member that can hold it before it makes a
// new one: a namesake whose fields agree where both are set (its gaps are
// filled in), else an equal record among the members named alike.
#include "registries/references/ReferenceFormat.h"
#include "registries/RegistryRecordFile.h"

#include <functional>

// Set while a batch command runs (importing all mails, splitting an
// article): the questions of the commands it runs take their default answers.
inline bool BatchMode = false;
// Set when references were updated; the element window reads and clears it
// to show them again.
inline bool ReferencesChanged = false;

inline constexpr int ReferenceRecordSize = 32;

struct TReferenceRecord {
    int32_t ArticleElNo = 0;
    int32_t Title = 0;
    int32_t Date = 0;
    int32_t Link = 0;
    int32_t Source = 0;
    int32_t Author = 0;
    int32_t EMail = 0;
    int32_t Comment = 0;
    bool operator==(const TReferenceRecord &) const = default;
};

// The reference record as stored, and back.
QByteArray WriteReferenceRecordBytes(const TReferenceRecord &record);
TReferenceRecord ReadReferenceRecordBytes(const QByteArray &bytes);

// How the reference of an element that shares it with others changes.
enum TReferenceChange : uint8_t {
    rcThisElement, // the element gets a reference of its own (a matching or new member)
    rcAllUsers,    // the member changes for every element that uses it
    rcCombine,     // the member takes the old and the new fields combined
    rcCancel,      // nothing changes
};

class TReferenceRegistry : public TRecordRegistry {
public:
    explicit TReferenceRegistry(TDatabase *owner = nullptr);
    // Over the files of another name (a repair's copy).
    TReferenceRegistry(const QString &filename, TDatabase *owner);

    // ---- Records ----
    // The member's record; zeros (and position 0) for a position that names
    // no member, zeros for a member without a record.
    TReferenceRecord GetReferenceRecord(int &position);
    // Writes the member's record, extending the file with records of zeros up
    // to it. Throws on failure.
    void WriteReferenceRecord(int position, const TReferenceRecord &record);
    // The record of a reference: its texts are added to the text registry
    // (without users); the article is ArticleEl, else ParentEl.
    void ReferenceToRecord(int element, const TReference &reference, TReferenceRecord &record);
    // The reference of the member (an empty one for a deleted member): its
    // format, the texts of its fields and its article (0 for an article that
    // is no live element, unless it is an image reference).
    TReference GetReferences(int &position);
    // Replaces the member's fields for all its users, who move from the old
    // texts to the new ones. Throws on failure.
    void ModifyReference(int referenceNo, const TReference &newReference);
    // The element becomes a user of each text of the record (a field naming
    // no text becomes 0), or stops being one.
    void RegisterReferences(TReferenceRecord &record, int element);
    void UnregisterReferenceFields(const TReferenceRecord &record, int element);
    // The same for count uses by the users listed.
    void RegisterFieldUsers(const TReferenceRecord &record, TQueue &users, int count);
    void UnregisterFieldUsers(const TReferenceRecord &record, TQueue &users, int count);
    // The image position of an image reference (its slot data).
    int GetImage(int &position);

    // ---- Text and HTML ----
    // The member as a reference block (the image layout for an image
    // reference), trimmed; "#Comment: Error: deleted reference" when empty.
    // Empty for position 0.
    QString ReferenceBlockText(int &position);
    // The block with its link line as plain text ("#Link: " and the link's
    // shown text).
    QString GetReferenceText(int position);
    // The block as one line of HTML wrapped as appended to HTML texts.
    QString GetReferenceHTML(int &position);
    // References are edited as text in the element window.
    void EditReference(int position);

    // ---- Users and deletion ----
    // A new user of the member uses its texts too; fields naming texts that
    // are gone are reported and reset.
    void AddPositionUser(int &position, int element) override;
    void RemovePositionUser(int &position, int element) override;
    // Deletes the member and blanks its record.
    bool DeleteMember(int position, bool confirm) override;

    // ---- Adding, matching and merging ----
    // Stores the reference (nothing for one without content), reusing a
    // member that can hold it; a text reference becomes the element's (when
    // it is a live element). The member's position, 0 on failure.
    int AddReference(int element, const TReference &reference);
    // The member of exactly that name whose record can take the record: the
    // same title, no field set differently on both sides; its empty fields are
    // filled from the record (its users then use the new texts too).
    bool FindReferenceByName(const QString &name, const TReferenceRecord &record, int &position);
    // A member within 20 places of index in name order, named like name,
    // whose record equals the record; its position, 0 for none.
    int FindMatchingReference(int index, const TReferenceRecord &record, const QString &name);
    bool IsMatchingReference(int index, const TReferenceRecord &record, const QString &name, bool &stop);
    // The member whose fields are reference1's overlaid with reference2's set
    // fields: an existing one named alike, else a new one. Either alone comes
    // back as it is.
    int MergeReferences(int reference1, int reference2);
    // Stores the reference as the element's (or its parent's or article's)
    // reference; true when the update ran.
    bool UpdateTheReference(int element, const TReference &reference);
    // The same for a reference block.
    bool UpdateReferenceText(int element, const QString &text);
    // Changes the member when the reference differs from it; true then.
    bool ModifyElementReference(int &referenceNo, int element, const TReference &newReference);
    // Changes the member for this element only, for all its users or combined,
    // as the user chooses when others share it.
    void ChangeReference(int &referenceNo, int element, const TReference &newReference,
                         const TReference &oldReference);
    // The user's choice (this element only while a batch command runs).
    static TReferenceChange AskHowToChangeReferences();
    // Stores a reference block for the element; the member's position.
    int SetTransferredReferences(int element, const QString &refHTML);
    // Stores the reference of an image of the image registry: the member and
    // the image point at each other, and the image's users use the reference
    // and its texts.
    int AddImageReference(const TReference &reference);
    void RegisterImageReferenceFields(int position, int imagePosit, const TReferenceRecord &record);

protected:
    // A record file made anew: no element keeps a reference number.
    void RecordFileCreated() override;

private:
    TRegistry &Texts() const;
    // Runs text on the text registry for each text field of the record that
    // names a text.
    void EachText(TReferenceRecord &record, const std::function<void(TRegistry &texts, int &position)> &text);
    // The name by which a member is added and looked up.
    static QString AddedReferenceName(const TReference &reference);
};
