/*
 * Holds the option table and the rules that can run without the options window. LimitToRow finds a
 * control's row through OptionRow and clamps to its range; ReadIntervalAlerts and
 * InterfaceFontSize rely on it, so the control names in the table and in these calls must agree.
 * The storage functions turn a typed folder into the one to store, asking the user when something
 * is missing, and then into the value for the settings file. The remaining functions build the
 * language lists from the files on disk, check the password text and settle which controls may be
 * on together.
 */
#include "mainwindow/options/OptionRules.h"

#include "core/files/Files.h"
#include "core/Messages.h"
#include "database/CollectionSettings.h"
#include "database/repair/CollectionRepair.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/AnsiCodec.h"
#include "platform/AsciiCase.h"
#include "core/text/StrUtils.h"
#include "platform/Numbers.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The file names of the folder that match the mask (the case of "a" to "z"
// ignored), in name order.
// Whether the list holds the name, letter case ignored.
bool containsName(const QStringList &names, const QString &name)
{
    // A plain search from the front is enough for these short lists, and it keeps the spelling
    // that was added first.
    for (const QString &n : names)
        if (SameTextAscii(n, name))
            return true;
    return false;
}

QStringList filesMatching(const QString &folder, const QString &pattern)
{
    QStringList names;
    TSearchRec rec;
    // Directories are masked out, so a folder named like a translation file is not listed. A
    // missing folder or no match gives an empty list.
    if (FindFirst(folder + u'/' + pattern, faAnyFile & ~faDirectory, rec)) {
        do
            names << rec.Name;
        while (FindNext(rec));
    }
    // The search is closed whether or not anything was found.
    CloseFileSearch(rec);
    return names;
}

// The folder's elements subfolder, found in any letter case.
bool hasElementsFolder(const QString &folder)
{
    // The folder may come with or without its trailing separator.
    return PathAvailable(ResolvePathCase(IncludeTrailingBackslash(folder) + QStringLiteral("elements")));
}

} // namespace

// The table is built on the first call and then stays unchanged, so references to its rows remain
// valid. Its Flag pointers refer straight to the live settings: writing through one changes the
// setting in force at once, with no copy in between.
const std::vector<TOptionRow> &OptionRows()
{
    TSettingsInForce &s = SettingsInForce;
    static const std::vector<TOptionRow> rows = {
        {"FI", "LearningTab", ohHeader, "", "DefaultFI", 3, 20, otOnOK, nullptr},
        {"RandomizeDrillBtn", "LearningTab", ohCollection, "Learning", "Randomize drill", 0, 0, otOnOK,
         &s.RandomizeDrill},
        {"SkipDrillBtn", "LearningTab", ohCollection, "Learning", "Skip drill", 0, 0, otOnOK, &s.SkipDrill},
        {"MidnightShiftBar", "LearningTab", ohProgram, "Learning", "Midnight shift", 0, 16, otOnOK, nullptr},
        {"IntervalLengthEdit", "LearningTab", ohProgram, "Interval alert", "Length", 1, 65535, otOnOK, nullptr},
        {"IntervalDifferenceEdit", "LearningTab", ohProgram, "Interval alert", "Difference", 5, 1000000, otOnOK,
         nullptr},
        {"FactorLevelEdit", "LearningTab", ohProgram, "Interval alert", "Factor", 1.01, 5.0, otOnOK, nullptr},
        {"smNoneButton", "LearningTab", ohCollection, "Learning", "Sound Mode", 0, 2, otWrittenAtOnce, nullptr},
        {"SuccessSoundEdit", "LearningTab", ohCollection, "Learning", "Success Sound", 0, 0, otWrittenAtOnce,
         nullptr},
        {"FailureSoundEdit", "LearningTab", ohCollection, "Learning", "Failure Sound", 0, 0, otWrittenAtOnce,
         nullptr},
        {"BeginnerBtn", "DataAccessTab", ohProgram, "Quorvalen", "Level", levBeginner, levProfessional, otAtOnce,
         nullptr},
        {"PasswordEdit", "DataAccessTab", ohHeader, "", "UserPassword", 0, OptionsPasswordLength, otOnOK, nullptr},
        {"CompileLexiconBox", "DataAccessTab", ohCollection, "Access", "Compile Lexicon", 0, 0, otOnOK,
         &s.CompileLexicon},
        {"DefaultElement", "DataAccessTab", ohCollection, "Access", "Default Element", 0, 0, otAtOnce, nullptr},
        {"SecondaryStorageEdit", "DataAccessTab", ohCollection, "Storage", "Secondary", 0, 0, otWrittenAtOnce,
         nullptr},
        {"TranslationCombo", "LanguageTab", ohCollection, "Language", "System Translation", 0, 0, otOnOK, nullptr},
        {"TransFontName", "LanguageTab", ohCollection, "Language", "Translation Font", 0, 0, otOnOK, nullptr},
        {"TranslateSoundsBox", "LanguageTab", ohCollection, "Language", "Translate sounds on mouse move", 0, 0,
         otOnOK, &s.TranslateSoundsOnMouseMove},
        {"LocalizationCombo", "LanguageTab", ohProgram, "Quorvalen", "Localization", 0, 0, otAtOnce, nullptr},
        {"PhoneticCombo", "LanguageTab", ohCollection, "Language", "Phonetic Transcription", 0, 0, otOnOK, nullptr},
        {"BackgroundEdit", "QuorvalenTab", ohCollection, "Defaults", "Background", 0, 0, otOnOK, nullptr},
        {"ChildrenLimit", "QuorvalenTab", ohCollection, "Append", "Children Limit", 5, 500, otOnOK, nullptr},
        {"RemoveFormattingBox", "QuorvalenTab", ohProgram, "Quorvalen", "Remove formatting", 0, 0, otAtOnce,
         &RemoveHiddenFormatting},
        {"StatusBordersBox", "QuorvalenTab", ohCollection, "Defaults", "Mark status borders", 0, 0, otAtOnce,
         &s.MarkStatusBorders},
        {"GradeIconsBox", "QuorvalenTab", ohProgram, "Quorvalen", "Grade icons", 0, 0, otAtOnce,
         &ProgramSettings.GradeIcons},
        {"TranslationMoveBox", "MouseTab", ohCollection, "Language", "Translation on mouse move", 0, 0, otOnOK,
         &s.TranslationOnMouseMove},
        {"TranslationMiddleBox", "MouseTab", ohCollection, "Language", "Translation on middle click", 0, 0, otOnOK,
         &s.TranslationOnMiddleClick},
        {"TranscriptionMoveBox", "MouseTab", ohCollection, "Language", "Phonetic transcription on mouse move", 0, 0,
         otOnOK, &s.PhoneticOnMouseMove},
        {"TranscriptionMiddleBox", "MouseTab", ohCollection, "Language", "Phonetic transcription on middle click", 0,
         0, otOnOK, &s.PhoneticOnMiddleClick},
        {"EditTextsOnClick", "MouseTab", ohCollection, "Access", "Edit On Click", 0, 0, otOnOK, &s.EditOnClick},
        {"LeechChoices", "Leeches", ohCollection, "Learning", "Leech mode", 0, 3, otOnOK, nullptr},
        {"UseSemiLeechesBox", "Leeches", ohCollection, "Learning", "Hunt SemiLeeches", 0, 0, otOnOK,
         &s.HuntSemiLeeches},
        {"DefaultFontInHTML", "Fonts", ohCollection, "Defaults", "Use HTML font", 0, 0, otAtOnce, &s.UseHTMLFont},
        {"InterfaceFontButton", "Fonts", ohProgram, "Application", "Font Size", 5, 33, otAtOnce, nullptr},
    };
    return rows;
}

// The name must match exactly, letter case included, and the first matching row wins. An unknown
// name throws, so a control renamed in one place only shows up as an exception here.
const TOptionRow &OptionRow(const char *control)
{
    for (const TOptionRow &row : OptionRows())
        if (qstrcmp(row.Control, control) == 0)
            return row;
    throw std::invalid_argument(std::string("No option row for ") + control);
}

double LimitToRow(const char *control, double value)
{
    const TOptionRow &row = OptionRow(control);
    return std::clamp(value, row.Min, row.Max);
}

// The bounds are cut to whole numbers, so 1.01 would turn into 1 here. Rows of switches have the
// range 0, 0 and would turn any value into 0.
int LimitToRow(const char *control, int value)
{
    const TOptionRow &row = OptionRow(control);
    return std::clamp(value, int(row.Min), int(row.Max));
}

TIntervalAlerts ReadIntervalAlerts(const QString &difference, const QString &length, const QString &factor,
                                   const TIntervalAlerts &old)
{
    // Starting from the old values lets each field fail on its own: a bad length does not discard
    // a good factor.
    TIntervalAlerts result = old;
    int whole = 0;
    // For example "45%" gives 45 and "3" is raised to the minimum of 5, while "abc" leaves the old
    // difference.
    if (TryStrToInt(QString(difference).remove(u'%').trimmed(), whole))
        result.Difference = LimitToRow("IntervalDifferenceEdit", whole);
    if (TryStrToInt(length.trimmed(), whole))
        result.Length = LimitToRow("IntervalLengthEdit", whole);
    double real = 0;
    // Text that parses as infinity or NaN is treated like text that does not parse.
    if (TryStrToFloat(factor.trimmed(), real) && std::isfinite(real))
        result.Factor = LimitToRow("FactorLevelEdit", real);
    return result;
}

QString FactorText(double factor)
{
    // Two decimals with a point in any locale: 2.5 becomes "2.50".
    return QString::number(factor, 'f', 2);
}

QString NormalizeStorageFolder(const QString &folder)
{
    QString result = folder.trimmed();
    if (result.isEmpty())
        return result;
    // One pass may leave pairs behind, since "////" first becomes "//", so the replacement repeats
    // until none is left.
    while (result.contains(QStringLiteral("//")))
        result.replace(QStringLiteral("//"), QStringLiteral("/"));
    return IncludeTrailingBackslash(result);
}

// On true, stored holds a folder with a trailing separator; on false it is left untouched, and the
// caller must keep the setting it had. An empty edit means the collection folder.
bool ResolveSecondaryStorage(const QString &typed, const QString &collectionFolder, QString &stored, bool &clearEdit)
{
    clearEdit = false;
    QString folder = NormalizeStorageFolder(typed);
    const QString home = IncludeTrailingBackslash(collectionFolder);
    if (folder.isEmpty()) {
        stored = home;
        return true;
    }
    // The separator is taken off for the lookup and put back later. Letter case is resolved first,
    // so a folder typed in the wrong case does not count as missing.
    if (!PathAvailable(ResolvePathCase(ExcludeTrailingBackslash(folder)))) {
        // Yes falls back to the collection folder and empties the edit, No stores the missing
        // folder as typed after normalizing, and Cancel changes nothing.
        const int answer = AskYesNoCancel(QStringLiteral("Warning! Secondary storage folder does not exist:") + CRLF
                                          + folder + CRLF + QStringLiteral("Invalidate the choice?"));
        if (answer == mrCancel)
            return false;
        if (answer == mrYes) {
            stored = home;
            clearEdit = true;
            return true;
        }
        stored = folder;
        return true;
    }
    // From here on the folder exists, and its spelling on disk replaces the typed one.
    folder = IncludeTrailingBackslash(ResolvePathCase(ExcludeTrailingBackslash(folder)));
    // The collection's own folder is accepted without looking for an elements folder in it.
    if (!SameFolder(folder, home) && !hasElementsFolder(folder)) {
        // The elements folder itself was picked: its parent is the storage.
        const QString own = ExcludeTrailingBackslash(folder);
        // The separator must be gone before path() is called, or it would return the folder itself
        // and not its parent. With "/data/books/elements/" the parent is "/data/books/", which is
        // taken if it holds an elements folder.
        const QString parent = IncludeTrailingBackslash(QFileInfo(own).path());
        if (UpperCase(own).contains(QStringLiteral("/ELEMENTS")) && hasElementsFolder(parent))
            folder = parent;
        // The test is repeated because folder may now be the parent. Any answer but Yes leaves the
        // stored setting as it was.
        if (!hasElementsFolder(folder)
            && AskYesNo(QStringLiteral("Warning! Secondary storage Elements directory does not exist:") + CRLF + folder
                        + QStringLiteral("elements") + CRLF + QStringLiteral("Keep the setting?"))
                   != mrYes)
            return false;
    }
    stored = folder;
    return true;
}

QString StorageSettingValue(const QString &folder, const QString &collectionFolder)
{
    // Both an empty folder and the collection folder itself are kept as an empty value, so the
    // file holds a path only for a folder elsewhere.
    return folder.isEmpty() || SameFolder(folder, collectionFolder) ? QString() : folder;
}

QStringList TranslationNames(const QString &collectionFolder)
{
    // "None" stays the first entry even when the folder is missing or holds no files.
    QStringList names{QStringLiteral("None")};
    for (const QString &file : filesMatching(collectionFolder + QStringLiteral("/translat"), QStringLiteral("*.ptr")))
        names << FileNameNoExt(file);
    return names;
}

QStringList LocalizationNames(const QStringList &translationFolders)
{
    QStringList names{QStringLiteral("English"), QStringLiteral("None")};
    for (const QString &folder : translationFolders)
        for (const QString &file : filesMatching(folder, QStringLiteral("*.tra"))) {
            // The order of the folders decides the spelling: if the first one gives "German", a
            // "german.tra" in the second is passed over.
            const QString base = FileNameNoExt(file);
            const QString upper = UpperCase(base);
            if (upper != QLatin1String("NONE") && upper != QLatin1String("ENGLISH") && !containsName(names, base))
                names << base;
        }
    return names;
}

QStringList PhoneticNames(const QStringList &programFolders)
{
    QStringList names{QStringLiteral("NONE")};
    for (const QString &folder : programFolders)
        for (const QString &file : filesMatching(folder + QStringLiteral("/phonetic"), QStringLiteral("*.PTR"))) {
            // Of a pair such as "French1.PTR" and "French2.PTR" the second is skipped here, and
            // the first loses its last character below, so the list shows "French" once.
            if (UpperCase(file).contains(QStringLiteral("2.PTR")))
                continue;
            const QString base = FileNameNoExt(file);
            if (!base.isEmpty() && !containsName(names, base.left(base.size() - 1)))
                names << base.left(base.size() - 1);
        }
    return names;
}

bool PasswordTextAllowed(const QString &text)
{
    // The text goes to code page 1252 and back; a character without a byte there does not return
    // as itself, so the comparison fails. "é" passes and "ł" does not. Length is not tested here,
    // and an empty text passes.
    return DecodeCodePage(EncodeCodePage(text, 1252), 1252) == text;
}

// Called when a box is checked, not when it is cleared. The one binding left alone is the other
// function on the other mouse action: checking mbTranslationMove keeps mbTranscriptionMiddle as it
// was. Starting from a valid state, at most two bindings are on.
void CheckMouseBinding(TMouseBindings &bindings, TMouseBinding checked)
{
    // The two bindings each one clears.
    static const TMouseBinding clears[4][2] = {
        /* mbTranslationMove */ {mbTranslationMiddle, mbTranscriptionMove},
        /* mbTranslationMiddle */ {mbTranslationMove, mbTranscriptionMiddle},
        /* mbTranscriptionMove */ {mbTranslationMove, mbTranscriptionMiddle},
        /* mbTranscriptionMiddle */ {mbTranslationMiddle, mbTranscriptionMove},
    };
    // The enum value indexes both On and the table above, so the rows must stay in the order of
    // TMouseBinding.
    bindings.On[checked] = true;
    for (TMouseBinding other : clears[checked])
        bindings.On[other] = false;
}

int LeechChoiceWithSemiLeeches(int choice)
{
    // Choices 2 and 3 are the automatic ones and become 1; 0 and 1 stay.
    return choice >= 2 ? 1 : choice;
}

bool SemiLeechesAfterChoice(int choice, bool semiLeeches)
{
    // The counterpart of LeechChoiceWithSemiLeeches: applying whichever belongs to the control
    // just used keeps an automatic choice and semi-leeches from being on together.
    return choice >= 2 ? false : semiLeeches;
}

int InterfaceFontSize(int chosen)
{
    // The range comes from the option table, 5 to 33, so a chosen size of 40 becomes 33.
    return LimitToRow("InterfaceFontButton", chosen);
}

int WindowFontSize(int interfaceSize)
{
    // Windows stop growing at 16 although the interface font may be larger: 12 stays 12 and 20
    // becomes 16. There is no lower bound here, as InterfaceFontSize supplies it.
    return std::min(interfaceSize, 16);
}
