#pragma once
// A combo box listing the live members of a registry: each line the member's
// name with its position as the line's data, the member Selected chosen and
// its position kept as the box's "Tag" (0 when it is not listed).
class QComboBox;
class TRegistry;

void FillRegistryCombo(QComboBox *Box, TRegistry *Registry, int Selected);
