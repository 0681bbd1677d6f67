#pragma once
// The RTF code filter: strips from the RTF source of a pasted or imported text
// the codes that spoil it as learning material (tables, bullets, tab stops,
// white text, hyperlink fields, tag-like fragments), by the user's option
// letters, and applies that filter (or the HTML filter) to a file in place.
#include <QString>

class TCustomIniFile;

// One letter per filter; upper case switches it on, lower case off:
// T tables, W white font, B bullets, A tabs, S multiple spaces, H hyperlinks,
// R all angle brackets, D display size gain (read by the element window only).
// The filter looks each letter up wherever it stands.
inline const QString DefaultRTFFilterOptions = QStringLiteral("TWBASHrd");
// The process-wide options ("TWBASHrd" at start).
extern QString RTFFilterOptions;

// Section "Reading", key "RTF filter" of the main settings; a stored value that
// is not exactly 8 characters long reads as the default.
void ReadRTFFilterOptions(const TCustomIniFile &Ini);
void WriteRTFFilterOptions(TCustomIniFile &Ini);
// The options as the check list "Select RTF codes to be filtered:" ("Tables",
// "Bullets", "Tabs", "Multiple spaces", "White font", "Hyperlinks", "All angle
// brackets!", "Display size gain"); true, with RTFFilterOptions set in that
// order of letters, after OK.
bool ChooseRTFFilterOptions();

// The text filtered by RTFFilterOptions.
QString FilterRTF(const QString &Text);
// The same with the given option letters.
QString FilterRTFWith(const QString &Text, const QString &Options);

// Filters a file in place: Mode 1 with FilterRTF, Mode 2 with the HTML filter
// (the option letters HTMLOptions, else its current ones); other modes change
// nothing. An RTF file is read as ANSI text, a page as a stored page
// (StoredPages.h); an empty file is left alone, and the file is written back
// only when the text changed.
void FilterTextFile(const QString &FileName, int Mode, const QString &HTMLOptions = QString());
