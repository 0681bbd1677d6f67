#pragma once
// The pick-list of recently used collections: section "Systems" of the program
// settings, keys "System1" to "System11", full paths without the ".kno"
// extension, most recent first. The open collection is not on the list; it
// goes back on top when it closes, so "System1" is the collection that the
// next start opens. Paths compare without regard to case.
//
// These functions work on the settings file alone; the main window checks that
// the file may be written and refreshes its menu afterwards.
#include <QString>
#include <QStringList>

class TCustomIniFile;

inline constexpr int PickListSize = 11;

// The eleven entries in key order; an absent key gives an empty entry.
QStringList ReadPickList(const TCustomIniFile &ini);
// "System1" (empty when absent).
QString LastOpenDatabaseName(const TCustomIniFile &ini);
// Puts the path (its extension dropped) on top; its other occurrences leave
// the list, which keeps its order below and its length of at most eleven.
void AddToPickList(TCustomIniFile &ini, const QString &path);
// Drops "System1": the other entries move up by one.
void DropFirstPickListEntry(TCustomIniFile &ini);

// The menu text of an entry: the file name (at most 45 characters), two
// blanks and the folder (at most 33, shortened at its end, so that it still
// begins with "/") in square brackets, both in the letter case of the path
// (names keep their case on this platform).
QString PickListCaption(const QString &path);
// The caption of menu item n (1..11): " &<n> " for n up to 9, "1&0 " beyond,
// followed by PickListCaption with each "&" doubled (so that the menu shows it).
QString PickListItemCaption(int n, const QString &path);
// The number that a pick-list item's caption begins with (blanks and "&"
// dropped); 0 when there is none.
int PickListItemNumber(const QString &caption);
// The path that a pick-list item's caption shows ("<folder>/<name>", a doubled
// "&" read as one); empty when the caption does not have the form.
QString PickListItemPath(const QString &caption);
