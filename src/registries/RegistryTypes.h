#pragma once
// Registry types as words, and the registry that keeps the files of each kind
// of component.
#include "core/ServiceTypes.h"

#include <QString>

// "none", "text", "font", "lexicon", "image", "sound", "video", "script",
// "style", "binary", "template", "translation", "phonetic source", "phonetic
// transcription", "comment", "OLE", "concept", "link", "tasklist",
// "reference"; "unknown registry name" for any other code.
QString RegistryTypeName(int type);
// The type of such a name, compared exactly (so "ole" is the OLE registry and
// "OLE" none); rtNone for any other name. The concept, link and reference
// registries have no such name.
TRegistryType RegistryTypeFromName(const QString &name);
// The registry that keeps the files of a component type: images, sounds,
// videos, scripts, binaries and OLE objects their own, the text kinds the text
// registry, shapes and unknown codes none.
TRegistryType RegistryTypeOfComponent(int componentType);
// The component type that shows the members of a registry type: texts and
// styles an HTML component, images, sounds, videos, scripts, binaries and OLE
// objects their own; ctNone for the others.
TComponentType ComponentTypeOfRegistry(int RType);
