#pragma once
// The settings of the options window and the rules that do not need the
// window: one table row per setting (its control, its home, its key, its
// range and when it takes effect), the parsing of the typed values, the
// secondary storage folder, the three language lists, the password text and
// the rules that tie controls to each other.
#include <QString>
#include <QStringList>
#include <vector>

// Where a setting lives.
enum TOptionHome {
    ohProgram,    // bin/quorvalen.ini
    ohCollection, // collection.ini
    ohHeader,     // the collection header
};

// When a setting takes effect.
enum TOptionTiming {
    otOnOK,          // on OK; its file is written by the file's owner at close
    otAtOnce,        // when the control is used; Cancel does not undo it
    otWrittenAtOnce, // on OK (or when used), and written to its file at once
};

struct TOptionRow {
    const char *Control; // the control's object name
    const char *Page;    // the page's object name
    TOptionHome Home;
    const char *Section; // empty for the header
    const char *Key;     // the key, or the header field
    double Min, Max;     // the range; 0, 0 for switches
    TOptionTiming Timing;
    // A switch: the process-wide value the check box shows and sets; null for
    // the settings that their own code loads and stores.
    bool *Flag;
};

const std::vector<TOptionRow> &OptionRows();
// The row of a control; throws for an unknown name.
const TOptionRow &OptionRow(const char *control);
// value limited to the row's range.
double LimitToRow(const char *control, double value);
int LimitToRow(const char *control, int value);

// The interval alerts as the three fields give them: a field that does not
// parse keeps its old value; the difference may end in "%"; each is limited
// to its range.
struct TIntervalAlerts {
    int Difference = 40;
    int Length = 14;
    double Factor = 2.5;
};
TIntervalAlerts ReadIntervalAlerts(const QString &difference, const QString &length, const QString &factor,
                                   const TIntervalAlerts &old);
// The factor as the field shows it ("0.00").
QString FactorText(double factor);

// The secondary storage folder as typed: a doubled "/" made single and a
// trailing "/" ensured; empty stays empty (the collection folder). Letter case
// is kept.
QString NormalizeStorageFolder(const QString &folder);
// The folder that OK stores, after the questions about a missing folder or a
// missing elements folder. False when the stored setting stays as it is.
// folder is the edit's text; clearEdit tells the caller to empty the edit.
bool ResolveSecondaryStorage(const QString &folder, const QString &collectionFolder, QString &stored,
                             bool &clearEdit);
// What the collection file keeps of it: empty for the collection folder.
QString StorageSettingValue(const QString &folder, const QString &collectionFolder);

// The three language lists. Files are found without regard to letter case.
// "None" and the base names of <collection folder>/translat/*.ptr.
QStringList TranslationNames(const QString &collectionFolder);
// "English", "None" and the base names of the interface translations *.tra
// in the folders (the user's, then the shipped ones) other than NONE and
// ENGLISH, each name once.
QStringList LocalizationNames(const QStringList &translationFolders);
// "NONE" and, for each <program folder>/phonetic/*.PTR whose upper-cased name
// does not contain "2.PTR", the base name without its last character; of
// several program folders (the user's, then the shipped one), each name once.
QStringList PhoneticNames(const QStringList &programFolders);

// The collection password holds at most this many characters.
inline constexpr int OptionsPasswordLength = 10;
// True when every character of the password has a Windows-1252 byte.
bool PasswordTextAllowed(const QString &text);
inline const QString PasswordCharactersMessage =
    QStringLiteral("The password may hold only Western European characters");

// The mouse bindings of translation and transcription: checking one clears
// the two it cannot share the mouse with.
enum TMouseBinding { mbTranslationMove, mbTranslationMiddle, mbTranscriptionMove, mbTranscriptionMiddle };
struct TMouseBindings {
    bool On[4] = {false, false, false, false};
};
void CheckMouseBinding(TMouseBindings &bindings, TMouseBinding checked);

// Leeches: the choices "None", "Wizard", "Auto-forget", "Auto-postpone".
// Checking "Include semi-leeches" turns an automatic choice into "Wizard";
// an automatic choice clears "Include semi-leeches".
int LeechChoiceWithSemiLeeches(int choice);
bool SemiLeechesAfterChoice(int choice, bool semiLeeches);

// The interface font: its size after the font dialog, the size the windows
// use and the size of the element data window's statistics label.
int InterfaceFontSize(int chosen);
int WindowFontSize(int interfaceSize);
inline constexpr int StatisticsLabelFontSize = 9;
