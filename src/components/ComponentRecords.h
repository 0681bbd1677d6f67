#pragma once
// The component record layout as the component data's own code reads it: the
// width of each field, the main member of each type and the members whose
// registries count the element as a user.
#include "components/ComponentData.h"
#include "platform/ByteOrder.h"

#include <QList>

// A button caption: a length byte and at most 20 characters.
inline constexpr int ButtonTextBytes = 21;
inline constexpr int MaxButtonText = ButtonTextBytes - 1;

// Bytes of a field: 2 for the rectangle and fonts (16-bit positions), 4 for
// members, links, colours and clip bounds, 21 for button captions, else 1.
int FieldWidth(TComponentField field);
// The field of a type's main member; TComponentField::Count for none.
TComponentField MainMemberField(int type);

// A member field and the registry it points into.
struct TMemberUse {
    TComponentField Field;
    TRegistryType Registry;
};
// The members a component of the type uses, in the order of registration
// (sound: caption, font, sound; HTML: text, style, font).
QList<TMemberUse> MemberUses(int type);

// A field's value at its place in a record: the rectangle signed, fonts and
// bytes unsigned, 32-bit fields signed. Captions are not read this way.
int32_t ReadFieldValue(const char *at, TComponentField field);
void WriteFieldValue(char *at, TComponentField field, int32_t value);
