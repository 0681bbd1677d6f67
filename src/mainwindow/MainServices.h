#pragma once
// The program-wide operations of the main window that the core calls: the
// build string, the forced exit, the scrambling of stored passwords and the
// program's settings files. The main window takes this class over for its
// services (TMainWindowServices of core/Services.h) when it is built.
#include <QString>
#include <memory>

class TCustomIniFile;

// The program's version, build number and build date.
inline const QString ProgramVersion = QStringLiteral("18");
inline const QString ProgramBuildNumber = QStringLiteral("18.05");
inline const QString ProgramBuildDate = QStringLiteral("Oct 29, 2020");

// How the process ends after an orderly forced exit: the program ends at once
// with the code, running no destructors or exit handlers; a test installs its
// own, which returns. Returns the one installed before (nullptr: the default).
using TProcessEnd = void (*)(int code);
TProcessEnd SetProcessEnd(TProcessEnd end);

class TQVMainServices {
public:
    // The key of the stored-password scrambling: a program setting whose
    // default is the one that collections have always been written with.
    static constexpr int DefaultScrambleKey = 0x5A;

    TQVMainServices();
    ~TQVMainServices();

    // Hides the hints, lets pending events run, hides the windows and ends the
    // process with exit code 0, without closing the collection or writing the
    // settings. Does not return (unless a test's process end does).
    void HaltProgram();
    // "Quorvalen 18 (Build 18.05, Oct 29, 2020)".
    QString GetBuildString() const;
    QString BuildNumber() const { return ProgramBuildNumber; }
    QString BuildDate() const { return ProgramBuildDate; }
    // XOR of the low byte of every character with the scramble key; the same
    // call scrambles.
    void UnscrambleString(QString &text) const;

    int ScrambleKey() const { return FScrambleKey; }
    // Keys outside 1..255 are refused and the default is kept.
    void SetScrambleKey(int key);

    // Open the main settings bin/quorvalen.ini and the layouts bin/layout.ini
    // of the program folder; both write each change through to their files.
    void OpenLayoutFile();
    void OpenSettingsFile();
    void CloseLayoutFile();
    void CloseSettingsFile();
    TCustomIniFile *INIFile() { return FINIFile.get(); }
    TCustomIniFile *LayoutFile() { return FLayoutFile.get(); }

private:
    int FScrambleKey = DefaultScrambleKey;
    std::unique_ptr<TCustomIniFile> FINIFile;
    std::unique_ptr<TCustomIniFile> FLayoutFile;
};

// Takes the settings of the services from the main settings file: section
// "Security", key "Scramble key" (default 90, that is 0x5A), and section "Web",
// key "Search engine" (the search address of the error boxes, ending in "q=").
void ReadServiceSettings(TQVMainServices &services, const TCustomIniFile &ini);
