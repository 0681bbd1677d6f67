#pragma once
// The interface translation: 49 interface texts (menu and level captions, the
// learning buttons, the grades, the knowledge tree's buttons and a few
// learning questions) shown in the language the user chose. A language is an
// INI file translat/<LANGUAGE>.tra in the program folder: section
// "Translation", one key per text (the English text without "&") with the
// translation as UTF-8 of at most 255 bytes; section "Font", the interface
// font under the prefix "Interface Font". "None" and "English" are the
// built-in English texts and read no file.
#include "core/Fonts.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

class QWidget;

inline constexpr int TranslationEntries = 49;

struct TTranslationTable {
    std::array<QString, TranslationEntries> English;
    std::array<QString, TranslationEntries> Translation;
    TFont InterfaceFont;
};
// The table in use (the English texts filled at its first use).
TTranslationTable &TranslationTable();
// Entry index's key in a language file: its English text without "&".
QString TranslationKey(int index);
// The translation of an entry, or its English text when that is empty.
QString TranslatedText(int index);
// Translations := the English texts, with "&New collection" and "&Open
// collection" for entries 1 and 2; the interface font := the main window's.
void ResetTranslationToEnglish();

QString GetTranslationDirectory();
// The language's file (found in another letter case when that one exists).
QString GetTranslationFile(const QString &language);
// A language or registry name that may be a file's name in translat (a
// registry file token, not ".").
bool IsPlainFileName(const QString &name);
// The UTF-8 form of a text cut to at most maxBytes bytes, after its last
// whole character.
QByteArray Utf8Cut(const QString &text, int maxBytes);
// The size of the translated small labels: max(size, 9) - 4, at least 7.
int SmallInterfaceFontSize(int interfaceFontSize);

// Switches the language: the name's file name without extension ("None" when
// empty) becomes the language in use; with reload the table is read
// (ReadTranslationTable with create) and shown.
void NewTranslation(const QString &name, bool reload, bool create);
// Reads a language into the table (the language in use for an empty name);
// a missing file is made from the English texts with create, else reported,
// and the interface falls back to English ("None").
void ReadTranslationTable(const QString &fileName, bool create);
// Writes the table to the language file of the name (in translat); a name
// "None" asks for another. False when nothing was written.
bool SaveTranslationTable(const QString &fileName);
// Puts the translations and the interface font on the controls.
void UpdateTranslatedInterface();

// The translated controls: a button (or the window itself, Control "") of a
// start-up window ("ElWind", "Contents") found by its object name, with its
// text number. A window whose controls show interface texts adds its rows.
struct TTranslatedControl {
    const char *Window;
    const char *Control;
    int Index;
};
const std::vector<TTranslatedControl> &TranslatedControls();
