#pragma once
// The program's own settings, shared by every collection: bin/quorvalen.ini in
// the program folder. Most of them are read once at start into process-wide
// values and written back once at exit; the collection pick-list, the
// termination mark and a few window places are written on the spot by their
// owners.
//
// The values live where their users look for them: the RTF filter letters,
// the choice dialogs' place and the owner's name in the core, the user level
// and the hidden-formatting switch with the collection settings, the rest in
// ProgramSettings below.
#include "core/Fonts.h"

#include <QString>
#include <cstdint>
#include <memory>

class TCustomIniFile;
class TMemIniFile;

// The user level: how much of the interface is shown.
enum TQuorvalenLevel : uint8_t { levBeginner, levBasic, levMiddle, levProfessional };

// The settings without another home.
struct TProgramSettings {
    // The main window's font (section "Application", prefix "Font").
    TFont Font;
    // The interface translation in use ("None" for none).
    QString LocalizationName = QStringLiteral("None");
    // The question of the day at start.
    bool ShowTips = true;
    // Hours past midnight before a new repetition day begins (0..255).
    int MidnightShift = 0;
    // The interval confirmation: divergence in per cent, minimum interval in
    // days, growth ratio.
    int AlertDifference = 40;
    int AlertLength = 14;
    double AlertFactor = 2.5;
    bool GradeIcons = true;
    bool AllowReadPointEnter = true;
    // The default addressee of outgoing mail.
    QString Addressee;
    // The type of elements added from the knowledge-tree window (0..255).
    int ContentsType = 0;
    // The workload window: the column widths of its two grids, its place and
    // its date format.
    int WorkloadColumns[3] = {60, 140, 50};
    int MWorkloadColumns[3] = {30, 100, 70};
    int WorkloadWidth = 0;
    int WorkloadHeight = 0;
    int WorkloadTop = 0;
    int WorkloadLeft = 0;
    QString WorkloadDateFormat = QStringLiteral("c, ddd");
    // The alarm's sound file (empty: none).
    QString AlarmFile;
    // The FAQ file, written back for older readers of the file.
    QString FAQFile;
};
extern TProgramSettings ProgramSettings;

// The user level of the interface.
TQuorvalenLevel QuorvalenLevel();
void SetQuorvalenLevel(TQuorvalenLevel level);

// What the defaults are computed from: the full screen (taken at start, before
// the work area replaces it), the main window's font, the height of a window
// caption.
struct TSettingsScreen {
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    TFont MainFont;
    // The font's height in pixels.
    int FontPixelHeight = 16;
    int CaptionHeight = 0;
};

// Reads the settings of the start table in their order into the process-wide
// values. Missing keys, numbers that do not parse and values outside their
// range take the defaults. The alarm sound is not looked at here (see
// ApplyAlarmSoundFallback).
void ReadProgramSettings(const TCustomIniFile &ini, const TSettingsScreen &screen);
// Writes them back in the order of the file's first start. The caller checks
// that the file may be written.
void WriteProgramSettings(TCustomIniFile &ini);
// The settings as WriteProgramSettings would write them now, in a file held
// in memory. Taken once the start has read them, it tells at the end what the
// run changed.
std::unique_ptr<TMemIniFile> ProgramSettingsImage();
// Writes, in one go, the settings that differ from those of atStart and those
// that the file lacks; the others stay as the file has them (another running
// copy of the program may have changed them meanwhile).
void WriteChangedProgramSettings(TCustomIniFile &ini, const TCustomIniFile &atStart);

// An alarm sound whose file is missing becomes the first desktop sound that
// exists (FindDefaultAlarmSound), else none.
void ApplyAlarmSoundFallback();

// Runs once when bin/quorvalen.ini does not exist in the program folder: an
// older bin/qv8.ini is read, deleted, and its settings written into a new
// bin/quorvalen.ini (nothing else of it is kept); without one the bin folder is
// created. Failures: "Cannot read from qv8.ini".
void MigrateOldSettingsFile(const TSettingsScreen &screen);

// True when the settings file is read-only. Otherwise "[Test] Read-Only=0" is
// written (which creates a missing file); a failure of that write is ignored.
bool TestSettingsFileReadOnly(TCustomIniFile &ini);
