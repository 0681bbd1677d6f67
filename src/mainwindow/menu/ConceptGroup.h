#pragma once
// The combo boxes of the concept groups and of the tasklists of a collection,
// as the main window fills them for the windows that show them.
class QComboBox;
class TDatabase;

// One line per concept group (its position as the line's data); the group
// selectedConcept is chosen and kept as the box's Tag. A group that is not
// listed shows "#deleted concept# (Pos=<n>)", 0 shows "None", and both leave
// Tag and selectedConcept 0. Each group is checked on the way and stored
// repaired when it had to be repaired.
void FillConceptCombo(TDatabase &Db, QComboBox *Combo, int &SelectedConcept);
// One line per tasklist, the current one chosen.
void FillTaskCombo(TDatabase &Db, QComboBox *ComboBox);
