#pragma once
// Plain types that the core shares with the registries and the element
// components above it. The subsystems that own them fill them in; the core
// only names them.
#include <QString>
#include <cstdint>

// The registries of a collection, in the order of their type codes (one byte
// wherever a type is stored).
enum TRegistryType : uint8_t {
    rtNone,
    rtText,
    rtFont,
    rtLexicon,
    rtImage,
    rtSound,
    rtVideo,
    rtScript,
    rtStyle,
    rtBinary,
    rtTemplate,
    rtTranslation,
    rtPhonetic1,
    rtPhonetic2,
    rtComment,
    rtOLE,
    rtConcept,
    rtLink,
    rtTasklist,
    rtReference,
};
inline constexpr int RegistryTypeCount = rtReference + 1;

// The kinds of element components (one byte wherever a type is stored); codes
// 5 to 9 are shapes or unused.
enum TComponentType : uint8_t {
    ctText,
    ctSpell,
    ctImage,
    ctSound,
    ctVideo,
    ctEllipse,
    ctRect,
    ctRRect,
    ctUnused1,
    ctUnused2,
    ctScript,
    ctBinary,
    ctRTF,
    ctHTM,
    ctOLE,
    ctNone,
};

// How the first interval is chosen when an element is introduced into
// learning: asked, the optimum the collection computes, the cloze interval,
// one day.
enum TIntervalChoice : uint8_t { icAsk, icOptimum, icCloze, icOneDay };

// What the embedded web browser says about itself, read once at start-up
// before any window exists. Texts the browser does not supply are empty.
struct TBrowserData {
    QString appCodeName;
    QString appMinorVersion;
    QString appName;
    QString appVersion;
    QString userAgent;
    QString browserLanguage;
    QString systemLanguage;
    QString userLanguage;
};

// Where a change of the displayed element's components must be written when
// they are saved again (one bit per flag).
enum TModifyFlag : uint8_t { modTemplate, modSource, modImposeOnSource, modImposeOnTemplate, modDetach };
using TModifyStatus = uint8_t;

constexpr TModifyStatus ModifyFlags(TModifyFlag flag)
{
    return TModifyStatus(1u << flag);
}
constexpr TModifyStatus operator|(TModifyFlag a, TModifyFlag b)
{
    return TModifyStatus(ModifyFlags(a) | ModifyFlags(b));
}
