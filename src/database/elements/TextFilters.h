#pragma once
// Text filters: ".flt" files listing pieces of text to cut out and strings to
// replace. One filter is loaded at a time, for the whole process, and applied
// to one string at a time.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

class TRegistry;

inline constexpr int MaxFilterStrings = 130;

enum TFilterSection : uint8_t { _includes, _excludes, _delimiters, _options, _replace, _cut };
enum TDelimiterAction : uint8_t { CutDelim, DelToComment };
enum TReplaceAction : uint8_t { CutStr, CutComment };

struct TFilterDelimiter {
    QString L, R;
    TDelimiterAction to_do = CutDelim;
};

struct TFilterReplace {
    QString old, new_;
    TReplaceAction to_do = CutStr;
};

struct TReplaceFilter {
    // The section in force while loading; a load starts where the last ended.
    TFilterSection filtering = _includes;
    bool no_wav = false, no_bmp = false, reset = false, slim = false, reverse = false, ordata = false,
         keep_null = false;
    uint8_t includes_no = 0, excludes_no = 0, delimiters_no = 0, replace_no = 0;
    std::array<QString, MaxFilterStrings> includes, excludes;
    std::array<TFilterDelimiter, MaxFilterStrings> delimiters;
    // Shared by the [REPLACE] and [CUT] sections.
    std::array<TFilterReplace, MaxFilterStrings> replaces;
};

// The loaded filter.
extern TReplaceFilter ReplaceFilter;

// Loads a filter file into ReplaceFilter. With no name or a missing file the
// main window's filter picker asks for one and the collection's filter file
// is used; false when it was cancelled or the file cannot be read (reported).
bool LoadFilterFile(const QString &FileName);
// Applies the loaded filter to one string; true when the text changed. ToEnd:
// an opening delimiter without its closing one cuts to the end of the text.
bool ApplyFilter(QString &Text, bool ToEnd);
// ApplyFilter, reporting each change ("Replacing: ... with: ...") and counting it.
bool FilterString(QString &Text, bool ToEnd, int &Count);
// FilterString on every line of the list, changed lines stored back.
void FilterStringList(QStringList &List, bool ToEnd, int &Count);

// The main window's command: applies a filter that the user picks to the
// title and the component texts of every element of the collection.
void FilterCollection();
// The registry window's command: applies a filter that the user picks to the
// members of the registry that the window shows (every member without Shown).
void FilterRegistry(TRegistry *Registry, const std::function<bool(int position)> &Shown = {});
// "<n> registry member has been modified", "... members have been modified",
// or "Nothing changed".
QString FilterCountText(int Count);
