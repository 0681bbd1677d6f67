/*
 * Translates registry type codes to words and back, and maps component types to registries and
 * registries to component types. The functions are pure lookups that share only the constant name
 * table, and an unknown input gets a fallback value, not an error. The two component mappings are
 * not inverse: ctRTF leads to rtText, and rtText leads back to ctHTM.
 */
#include "registries/RegistryTypes.h"

namespace {

// Indexed directly by the type code, so the order must follow the code values. A word inserted in
// the middle would shift the names of the types after it.
const char *const TypeNames[RegistryTypeCount] = {
    "none",     "text",        "font",            "lexicon",                "image",   "sound",   "video",
    "script",   "style",       "binary",          "template",               "translation",
    "phonetic source",         "phonetic transcription",                    "comment", "OLE",     "concept",
    "link",     "tasklist",    "reference",
};

} // namespace

QString RegistryTypeName(int type)
{
    if (type < 0 || type >= RegistryTypeCount)
        return QStringLiteral("unknown registry name");
    return QString::fromLatin1(TypeNames[type]);
}

TRegistryType RegistryTypeFromName(const QString &name)
{
    static const struct {
        const char *name;
        TRegistryType type;
    } names[] = {
        {"text", rtText},         {"image", rtImage},
        {"sound", rtSound},       {"binary", rtBinary},
        {"video", rtVideo},       {"script", rtScript},
        {"ole", rtOLE},           {"font", rtFont},
        {"lexicon", rtLexicon},   {"template", rtTemplate},
        {"translation", rtTranslation}, {"phonetic source", rtPhonetic1},
        {"phonetic transcription", rtPhonetic2}, {"tasklist", rtTasklist},
        {"style", rtStyle},       {"comment", rtComment},
    };
    for (const auto &n : names)
        if (name == QLatin1String(n.name))
            return n.type;
    return rtNone;
}

TRegistryType RegistryTypeOfComponent(int componentType)
{
    switch (componentType) {
    case ctText:
    case ctSpell:
    case ctRTF:
    case ctHTM:
        return rtText;
    case ctImage:
        return rtImage;
    case ctSound:
        return rtSound;
    case ctVideo:
        return rtVideo;
    case ctScript:
        return rtScript;
    case ctBinary:
        return rtBinary;
    case ctOLE:
        return rtOLE;
    default:
        return rtNone;
    }
}

TComponentType ComponentTypeOfRegistry(int RType)
{
    switch (RType) {
    case rtText:
    // Styles are shown as HTML, but RegistryTypeOfComponent sends ctHTM to the text registry, so
    // the way back loses the style type.
    case rtStyle:
        return ctHTM;
    case rtImage:
        return ctImage;
    case rtSound:
        return ctSound;
    case rtVideo:
        return ctVideo;
    case rtScript:
        return ctScript;
    case rtBinary:
        return ctBinary;
    case rtOLE:
        return ctOLE;
    default:
        return ctNone;
    }
}
