#pragma once
// The template registry: element templates as members. A member's data is no
// file but one component record in the collection's component store
// (info/compon.dat): its slot is the record's offset (-1 for a deleted
// member), its slot data the room reserved there, and its format byte the
// element type the template was made from (3 for the built-in templates,
// which fit every type). Elements that use a template are its users; the
// template itself counts once as a user of the members its components show.
#include "registries/Registry.h"

class TComponentData;

class TTemplateRegistry : public TRegistry {
public:
    // A registry that never had a member receives the 16 built-in templates
    // (at positions 1 to 16) unless predefined is false (repair copies).
    explicit TTemplateRegistry(TDatabase *owner = nullptr, const QString &filename = QStringLiteral("template"),
                               bool predefined = true);

    // Saves CData (its layout alone unless WithObjects) as template name,
    // replacing the data of a member of that name; the position, 0 on
    // failure. The format byte becomes TheElement's type.
    int AddNamedTemplate(const QString &name, int TheElement, const TComponentData &CData, bool WithObjects);
    // The member of the built-in template's standard name, made (format 3)
    // when missing; 0 for tmpNone and in a repair copy.
    int AddPredefinedTemplate(int Template);
    // Every built-in template whose name is missing.
    void AddPredefinedTemplates();
    // Rewrites template Posit with the layout of MData and the content of its
    // previous data TData; the record's offset in the component store.
    int32_t WriteTemplate(int Posit, TComponentData &MData, TComponentData &TData, bool Impose);
    // Releases the members that template Posit's components use.
    void UnregisterTemplate(int Posit);
    // The member named NameStr; else position TemplateType when it holds a
    // live member; else 0.
    int FindTemplateType(const QString &NameStr, int TemplateType);
    // Looks for a variant of template TemplateNo named for the numbers of
    // pictures and sounds ("Classic Picture2", "Classic Picture",
    // "ClassicP"...). mrYes (TemplateNo changed), mrNo or mrCancel.
    int GetSimilarTemplate(int &TemplateNo, int PictureCount, int SoundCount, bool Confirm);
    // Asks how the users should be affected (impose, detach, cancel) when
    // confirm is set and the template has users; imposes or detaches, then
    // releases the template's members and deletes it.
    bool DeleteMember(int Posit, bool confirm) override;

private:
    // The candidate of one round of GetSimilarTemplate; names found are added
    // to List.
    int findSimilarTemplate(const QString &name, const QString &P, const QString &S, QStringList &List);
    bool offerSimilarTemplate(int Candidate, int &TemplateNo, bool Confirm);
};
