#pragma once
// The components of one element (or template) in memory: up to 100
// components, each of a component type, with the registry member it shows,
// the text member of its caption, its role in a multiple-choice test and
// whether it belongs to the answer; and the element's parameters.
//
// This is the least the collection needs of the component subsystem: the
// component editors, layouts and media players build on the same interface.
// The stored payload in info/compon.dat is
//   element i32, component count u8, parameter size u16 (= 43),
//   the 43 parameter bytes, then per component: type u8, record size u16 and
//   the record: member i32, text member i32, role u8, answer u8.
//
// Usership: data loaded from an element's own record counts as registered for
// that element; RegisterObjects and UnRegisterObjects move the uses of every
// member at once, and while the data is registered, changing a component's
// member or text moves the use with it and a layout that replaces the
// components drops the uses of the old ones.
#include "core/ServiceTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class TDatabase;
class TRegistry;

inline constexpr int MaxComponents = 100;
inline constexpr int ElementParametersSize = 43;

enum TCreateType : uint8_t { ctCascade, ctSqueezeR, ctSqueezeB, ctTile, ctAsIs, ctAsk };
enum TMCT : uint8_t { mctNone, mctWrong, mctCorrect };
enum TMergeMode : uint8_t { mmMergeTemplate, mmApplyTemplate, mmCopyToSource, mmUpdateTemplate, mmImposeTemplate };

// The built-in templates.
enum TTemplate : uint8_t {
    tmpNone,
    tmpRTFItem,
    tmpClassic,
    tmpPictureItem,
    tmpOcclusion,
    tmpRTFTopic,
    tmpTask,
    tmpMCT,
    tmpSound,
    tmpSpell,
    tmpPronunc,
    tmpWeb,
    tmpPictureTopic,
    tmpWebItem,
    tmpYouTube,
    tmpSoundTopic,
    tmpVideoTopic
};

// The standard name of a built-in template ("Article", "Item" ...); empty for
// tmpNone and any value beyond the last.
QString PredefinedTemplateName(int Template);

// Raised while a template operation builds new components.
extern bool TemplateOperationRunning;

// A set of component types.
class TComponentTypeSet {
public:
    constexpr TComponentTypeSet() = default;
    constexpr TComponentTypeSet(std::initializer_list<TComponentType> types)
    {
        for (TComponentType t : types)
            FBits |= uint32_t(1) << t;
    }
    constexpr bool Contains(TComponentType t) const { return t < 32 && (FBits >> t) & 1; }

private:
    uint32_t FBits = 0;
};

// Plain text, RTF and HTML: the kinds whose member is a text.
bool IsTextComponent(TComponentType type);
// The registry that holds the members of a component type.
TRegistryType RegistryTypeOfComponent(TComponentType type);

class TComponentData {
public:
    // An empty component set of the collection object db.
    explicit TComponentData(TDatabase *db);
    virtual ~TComponentData() = default;
    TComponentData(const TComponentData &) = delete;
    TComponentData &operator=(const TComponentData &) = delete;

    struct TComponent {
        TComponentType Type = ctHTM;
        int32_t Item = 0;     // the member the component shows
        int32_t TextItem = 0; // the text member of a caption (sounds)
        TMCT MCT = mctNone;
        bool Answer = false;
        bool operator==(const TComponent &) const = default;
    };

    // ---- Fields ----
    int ParentElement() const { return FParentElement; }
    // A new owner: uses registered for the old one stay the old one's.
    void SetParentElement(int element);
    void *ParentElWind = nullptr;
    int DComponentNo() const { return int(FComponents.size()); }
    QByteArray ElementParameters;
    const TComponent &Component(int n) const { return FComponents.at(n - 1); }
    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }
    // The data's members count the owner among their users.
    bool Registered() const { return FRegistered; }

    // ---- Loading and saving ----
    // The element's components from its record; false when it has none.
    // A record pointing at data that is not the element's is reported and
    // made to point at none.
    virtual bool Load(int element);
    // Saves the components as the element's when modified and updates the
    // record's ComponentPtr and MaxComponentSize.
    virtual void Save(int element);
    // Loads and checks the payload at Offset of FileName (empty: the
    // collection's component store); element 0 for a template. An offset
    // that comes back -1 is reported as a wrong pointer and the data marked
    // modified. False when nothing was loaded.
    virtual bool LoadComponentData(int element, const QString &FileName, int32_t &Offset);
    // Stores the payload at Offset (appending it when it outgrew SlotSize);
    // Offset and SlotSize come back as stored. False after a report.
    bool SaveComponentData(int element, const QString &FileName, uint16_t &SlotSize, int32_t &Offset);
    virtual void DisposeData();

    // ---- Components ----
    TComponentType GetType(int n) const;
    int GetComponentItem(int n) const;
    // The text member of a text component (or of a caption); 0 for none.
    int GetTextItem(int n) const;
    // The text of component n (empty for none).
    QString GetText(int n) const;
    // Bytes of the members of components of these types (texts: their UTF-8
    // length).
    int64_t GetFileSizes(TComponentTypeSet types) const;
    int CountTypeComponents(TComponentType type) const;
    // The first component of the type from component start on; 0 for none.
    int FindFirstTypedCompNo(int start, TComponentType type) const;
    // The first text component of the question side; 0 for none.
    int FindFirstQTextComponent() const;
    bool AddComponentExt(TComponentType type, double fraction, TCreateType create);
    bool SetComponentItem(int n, int position, int RType);
    void MakeAnswer(int n);
    void SetText(int n, const QString &text);
    void SetMCT(int n, TMCT role);
    void ClearReadPoint() {}
    void SetDefaultElementParameters();

    // ---- Registry uses ----
    virtual void RegisterObjects();
    virtual void UnRegisterObjects();

    // ---- Question and answer ----
    // The texts of the first question and the first answer text component
    // (as plain text unless AllowHTML).
    void ComponentsToQA(QString &Q, QString &A, bool AllowHTML) const;
    void SetQA(const QString &Q, const QString &A);

    // ---- Layouts ----
    bool IsQATemplate(int &QComponent, int &AComponent) const;
    void SetWebItemTemplate();
    void SetWebItemSoundTemplate(int sounds);
    void SetMCTTemplate(int answers);
    bool IsMCTTemplate(int &QComponent, int &Answers) const;
    void SetTopicTemplate();

    // ---- Copies ----
    virtual void CopyData(const TComponentData &other, bool WithConceptAndTask);
    // Fills this data's components (a template's layout) with the contents
    // of other, component by component of the same type and side; the rest
    // of other's components are appended.
    virtual void ImportContent(const TComponentData &other, TMergeMode mode);
    virtual void AddComponents(const TComponentData &other);
    // Drops what a template's layout holds beyond its components (with
    // onlyOnZeroComponents: only from a set without components).
    virtual void ClearTemplateExtras(bool onlyOnZeroComponents) {}

private:
    TRegistry *RegistryOf(TComponentType type) const;
    TRegistry *TextRegistry() const;
    // Replaces the components by a layout, dropping the uses of the old
    // ones while registered.
    void ReplaceComponents(const QList<TComponent> &layout);
    void Use(const TComponent &c, bool add) const;

    TDatabase *FDb;
    int FParentElement = 0;
    QList<TComponent> FComponents;
    bool FModified = false;
    bool FRegistered = false;
};

// Makes the component sets of a collection; installing an empty maker brings
// the plain set back. Returns the maker installed before.
using TComponentDataMaker = std::function<std::unique_ptr<TComponentData>(TDatabase *owner)>;
TComponentDataMaker SetComponentDataMaker(TComponentDataMaker maker);
std::unique_ptr<TComponentData> NewComponentData(TDatabase *owner);
