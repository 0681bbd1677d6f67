#pragma once
// The component set of one element (or template), as far as the collection's
// template operations use it, with the built-in templates and the merge modes.
// This set does the least (nothing loaded, nothing saved, nothing registered)
// until the component code derives the real one and installs its maker with
// SetComponentDataMaker; tests install recording sets the same way.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TDatabase;

// How another element's contents enter template-shaped components.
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

class TComponentData {
public:
    explicit TComponentData(TDatabase *owner) : FOwner(owner) {}
    virtual ~TComponentData() = default;
    TComponentData(const TComponentData &) = delete;
    TComponentData &operator=(const TComponentData &) = delete;

    // The element the set belongs to (0 for a template's set).
    int ParentElement = 0;
    // The number of components.
    int DComponentNo = 0;

    // The element's components; false when it has none stored.
    virtual bool Load(int element)
    {
        ParentElement = element;
        return false;
    }
    // The record stored at offset of the collection's component file (a
    // template's components), without an element.
    virtual bool LoadComponentData(int element, const QString &fileName, int32_t &offset) { return false; }
    // Stores the set as the element's components (the element record's
    // component pointer and slot size follow).
    virtual void Save(int element) {}
    // A copy of another set (with its concept and task data when asked).
    virtual void CopyData(const TComponentData &other, bool withConceptAndTask) {}
    // Takes another element's contents into these template-shaped components.
    virtual void ImportContent(const TComponentData &other, TMergeMode mode) {}
    virtual void ClearTemplateExtras(bool onlyOnZeroComponents) {}
    // Appends the components of another set.
    virtual void AddComponents(const TComponentData &other) {}
    // The parent element becomes (stops being) a user of every registry member
    // the components use.
    virtual void RegisterObjects() {}
    virtual void UnRegisterObjects() {}
    virtual void DisposeData() { DComponentNo = 0; }

protected:
    TDatabase *FOwner;
};

// Makes the component sets of a collection; installing an empty maker brings
// the least-doing set back. Returns the maker installed before.
using TComponentDataMaker = std::function<std::unique_ptr<TComponentData>(TDatabase *owner)>;
TComponentDataMaker SetComponentDataMaker(TComponentDataMaker maker);
std::unique_ptr<TComponentData> NewComponentData(TDatabase *owner);
