/*
 * Moves the program's settings between an ini file and process-wide values, some in
 * ProgramSettings and others in variables owned elsewhere. ReadProgramSettings fills these values
 * and WriteProgramSettings writes from them, so a read has to come before the first write. For
 * saving changes, ProgramSettingsImage runs the same writer into memory, and
 * WriteChangedProgramSettings compares such an image with one taken earlier.
 * MigrateOldSettingsFile chains the reader and the writer to carry an old file over to the new
 * one.
 */
#include "mainwindow/startup/ProgramSettings.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/DesktopSounds.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/rtf/RtfFilter.h"
#include "database/repair/CollectionRepair.h"
#include "database/CollectionSettings.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"

#include <QFileInfo>

TProgramSettings ProgramSettings;

// A level above levProfessional (3) counts as levBeginner: a stored 7 comes back as 0, so callers
// get one of the four named levels.
TQuorvalenLevel QuorvalenLevel()
{
    return SettingsInForce.Level <= levProfessional ? TQuorvalenLevel(SettingsInForce.Level) : levBeginner;
}

void SetQuorvalenLevel(TQuorvalenLevel level)
{
    SettingsInForce.Level = level;
}

namespace {

// The reader and the writer share these section names. The key names are spelled out in both, and
// have to be kept the same there: a key written under another spelling would not be found at the
// next start, and its default would be taken.
const QString Windows = QStringLiteral("Windows");
const QString Quorvalen = QStringLiteral("Quorvalen");
const QString IntervalAlert = QStringLiteral("Interval alert");
const QString EMail = QStringLiteral("E-Mail");
const QString Workload = QStringLiteral("Workload");
const QString MWorkload = QStringLiteral("MWorkload");

// An integer within [low, high]; anything else (missing, not a number, out of
// range) gives def.
int readRanged(const TCustomIniFile &ini, const QString &section, const QString &key, int def, int low, int high)
{
    const int value = ini.ReadInteger(section, key, def);
    // A value out of range is replaced, not cut to the nearest limit: for the midnight shift (0 to
    // 255, default 0) a stored 300 gives 0, not 255.
    return value >= low && value <= high ? value : def;
}

// Columns count from 1 in the file and from 0 in the arrays, so callers pass i + 1: index 0 is
// kept under "Col1 Width".
QString columnKey(int column)
{
    return QStringLiteral("Col") + QString::number(column) + QStringLiteral(" Width");
}

void readWorkload(const TCustomIniFile &ini, const TSettingsScreen &screen)
{
    TProgramSettings &s = ProgramSettings;
    const int workloadDefaults[3] = {60, 140, 50};
    const int mworkloadDefaults[3] = {30, 100, 70};
    for (int i = 0; i < 3; ++i) {
        // A stored 0 means the column's default.
        s.WorkloadColumns[i] = ini.ReadInteger(Workload, columnKey(i + 1), workloadDefaults[i]);
        if (s.WorkloadColumns[i] == 0)
            s.WorkloadColumns[i] = workloadDefaults[i];
        s.MWorkloadColumns[i] = ini.ReadInteger(MWorkload, columnKey(i + 1), mworkloadDefaults[i]);
        if (s.MWorkloadColumns[i] == 0)
            s.MWorkloadColumns[i] = mworkloadDefaults[i];
    }
    // Summed after the zeros have been replaced, as the default width depends on it. The default
    // columns give 60 + 140 + 50 = 250, hence 3 * 250 + 8 = 758. The limit holds for a stored
    // width too: on a screen 640 wide either is cut to 620.
    const int columns = s.WorkloadColumns[0] + s.WorkloadColumns[1] + s.WorkloadColumns[2];
    s.WorkloadWidth = std::min(ini.ReadInteger(Workload, QStringLiteral("Width"), 3 * columns + 8),
                               screen.ScreenWidth - 20);
    // With a font 16 pixels high and a caption of 20, the default is 19 * 34 + 100 = 746; a screen
    // 768 high lowers that to 708.
    s.WorkloadHeight = std::min(ini.ReadInteger(Workload, QStringLiteral("Height"),
                                                (screen.FontPixelHeight + 3) * 34 + 5 * screen.CaptionHeight),
                                screen.ScreenHeight - 60);
    s.WorkloadTop = ini.ReadInteger(Workload, QStringLiteral("Top"), screen.CaptionHeight);
    s.WorkloadLeft = ini.ReadInteger(Workload, QStringLiteral("Left"), screen.CaptionHeight);
    s.WorkloadDateFormat = ini.ReadString(Workload, QStringLiteral("Date format"), QStringLiteral("c, ddd"));
}

void writeWorkload(TCustomIniFile &ini)
{
    const TProgramSettings &s = ProgramSettings;
    for (int i = 0; i < 3; ++i)
        ini.WriteInteger(Workload, columnKey(i + 1), s.WorkloadColumns[i]);
    ini.WriteInteger(Workload, QStringLiteral("Width"), s.WorkloadWidth);
    ini.WriteInteger(Workload, QStringLiteral("Height"), s.WorkloadHeight);
    ini.WriteInteger(Workload, QStringLiteral("Top"), s.WorkloadTop);
    ini.WriteInteger(Workload, QStringLiteral("Left"), s.WorkloadLeft);
    ini.WriteString(Workload, QStringLiteral("Date format"), s.WorkloadDateFormat);
    for (int i = 0; i < 3; ++i)
        ini.WriteInteger(MWorkload, columnKey(i + 1), s.MWorkloadColumns[i]);
}

} // namespace

void ReadProgramSettings(const TCustomIniFile &ini, const TSettingsScreen &screen)
{
    TProgramSettings &s = ProgramSettings;
    ReadFontFromIni(ini, s.Font, QStringLiteral("Application"), screen.MainFont, QStringLiteral("Font"));
    s.LocalizationName = ini.ReadString(QStringLiteral("Language"), QStringLiteral("Localization"),
                                        QStringLiteral("None"));
    ReadRTFFilterOptions(ini);
    // The screen only supplies the default, a fifth of its width (256 for 1280); a stored position
    // is taken as it is.
    ChoiceX = ini.ReadInteger(Windows, QStringLiteral("ChoiceX"), int(Round(0.2 * screen.ScreenWidth)));
    ChoiceY = ini.ReadInteger(Windows, QStringLiteral("ChoiceY"), int(Round(0.2 * screen.ScreenHeight)));
    s.ShowTips = ini.ReadBool(QStringLiteral("System"), QStringLiteral("Show tips"), true);
    s.MidnightShift = readRanged(ini, QStringLiteral("Learning"), QStringLiteral("Midnight shift"), 0, 0, 255);
    s.AlertDifference = ini.ReadInteger(IntervalAlert, QStringLiteral("Difference"), 40);
    s.AlertLength = ini.ReadInteger(IntervalAlert, QStringLiteral("Length"), 14);
    s.AlertFactor = ini.ReadFloat(IntervalAlert, QStringLiteral("Factor"), 2.5);
    SetQuorvalenLevel(TQuorvalenLevel(readRanged(ini, Quorvalen, QStringLiteral("Level"), levBeginner, levBeginner,
                                                 levProfessional)));
    RemoveHiddenFormatting = ini.ReadBool(Quorvalen, QStringLiteral("Remove formatting"), true);
    s.GradeIcons = ini.ReadBool(Quorvalen, QStringLiteral("Grade icons"), true);
    OwnerName = ini.ReadString(Quorvalen, QStringLiteral("Owner"), QStringLiteral("User of Quorvalen"));
    s.AllowReadPointEnter = ini.ReadBool(Quorvalen, QStringLiteral("Allow Read-Point Enter"), true);
    s.Addressee = ini.ReadString(EMail, QStringLiteral("Addressee"), QString());
    s.ContentsType = readRanged(ini, QStringLiteral("Contents"), QStringLiteral("Type"), 0, 0, 255);
    // Caught here so that trouble with the workload values gets its own message and the alarm file
    // below is still read.
    try {
        readWorkload(ini, screen);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading Workload parameters"), &e);
    }
    s.AlarmFile = ini.ReadString(QStringLiteral("Alarm"), QStringLiteral("File"), QString());
}

// Standard exceptions end here in a message and do not reach the caller. Whatever was to be
// written after the failing line is then left out.
void WriteProgramSettings(TCustomIniFile &ini)
{
    const TProgramSettings &s = ProgramSettings;
    try {
        WriteFontToIni(ini, s.Font, QStringLiteral("Application"), QStringLiteral("Font"));
        ini.WriteString(QStringLiteral("Language"), QStringLiteral("Localization"), s.LocalizationName);
        WriteRTFFilterOptions(ini);
        ini.WriteInteger(Windows, QStringLiteral("ChoiceX"), ChoiceX);
        ini.WriteInteger(Windows, QStringLiteral("ChoiceY"), ChoiceY);
        ini.WriteBool(QStringLiteral("System"), QStringLiteral("Show tips"), s.ShowTips);
        ini.WriteInteger(QStringLiteral("Learning"), QStringLiteral("Midnight shift"), s.MidnightShift);
        ini.WriteInteger(IntervalAlert, QStringLiteral("Difference"), s.AlertDifference);
        ini.WriteInteger(IntervalAlert, QStringLiteral("Length"), s.AlertLength);
        ini.WriteFloat(IntervalAlert, QStringLiteral("Factor"), s.AlertFactor);
        ini.WriteBool(Quorvalen, QStringLiteral("Remove formatting"), RemoveHiddenFormatting);
        ini.WriteBool(Quorvalen, QStringLiteral("Grade icons"), s.GradeIcons);
        ini.WriteString(Quorvalen, QStringLiteral("Owner"), OwnerName);
        // Written through QuorvalenLevel, so a level out of range in memory goes to the file as
        // levBeginner.
        ini.WriteInteger(Quorvalen, QStringLiteral("Level"), QuorvalenLevel());
        ini.WriteBool(Quorvalen, QStringLiteral("Allow Read-Point Enter"), s.AllowReadPointEnter);
        ini.WriteInteger(QStringLiteral("Contents"), QStringLiteral("Type"), s.ContentsType);
        ini.WriteString(EMail, QStringLiteral("Addressee"), s.Addressee);
        ini.WriteString(EMail, QStringLiteral("FAQ file"), s.FAQFile);
        ini.WriteString(QStringLiteral("Alarm"), QStringLiteral("File"), s.AlarmFile);
        // The inner handler gives a workload failure its own message instead of the general one
        // below.
        try {
            writeWorkload(ini);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error writing workload paramters"), &e);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write to quorvalen.ini"), &e);
    }
}

// Using the real writer gives the values the same text form in each image, so that two images can
// be compared as strings. A setting added to WriteProgramSettings is covered without a change
// here.
std::unique_ptr<TMemIniFile> ProgramSettingsImage()
{
    auto image = std::make_unique<TMemIniFile>(QString());
    WriteProgramSettings(*image);
    return image;
}

// Compares three states: the values now, those at the start and the file. If the alert difference
// was 40 at the start and is still 40, a 25 that has since appeared in the file stays; if it is
// now 50, the 50 replaces it.
void WriteChangedProgramSettings(TCustomIniFile &ini, const TCustomIniFile &atStart)
{
    const std::unique_ptr<TMemIniFile> now = ProgramSettingsImage();
    try {
        ini.BeginUpdate();
        QStringList sections, keys;
        now->ReadSections(sections);
        for (const QString &section : sections) {
            now->ReadSection(section, keys);
            for (const QString &key : keys) {
                const QString value = now->ReadString(section, key, QString());
                // The fallback is the value with a line feed added, which can never equal the
                // value itself. A key missing from atStart therefore counts as changed and is
                // written.
                if (!ini.ValueExists(section, key) || value != atStart.ReadString(section, key, value + u'\n'))
                    ini.WriteString(section, key, value);
            }
        }
        ini.EndUpdate();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write to quorvalen.ini"), &e);
    }
}

// Has to run after ReadProgramSettings, which sets AlarmFile anew. The path of a folder counts as
// missing too, since only a regular file is accepted.
void ApplyAlarmSoundFallback()
{
    // A reference, so the sound found below lands in ProgramSettings and is saved with the other
    // settings.
    QString &file = ProgramSettings.AlarmFile;
    if (!file.isEmpty() && QFileInfo(file).isFile())
        return;
    file = FindDefaultAlarmSound();
}

void MigrateOldSettingsFile(const TSettingsScreen &screen)
{
    try {
        const QString oldFile = ProgramPath(QStringLiteral("bin/qv8.ini"));
        if (!QFileInfo(oldFile).isFile()) {
            ForceFolderPath(ProgramPath(QStringLiteral("bin")));
            return;
        }
        {
            const TMemIniFile old(oldFile);
            ReadProgramSettings(old, screen);
        }
        DeleteFileSafe(oldFile);
        TMemIniFile settings(ProgramPath(QStringLiteral("bin/quorvalen.ini")));
        // Takes its values from the process-wide settings that the read above has filled, not from
        // the old file, which is gone by now.
        WriteProgramSettings(settings);
        // The writes so far are held in memory; this call puts them on disk.
        settings.UpdateFile();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read from qv8.ini"), &e);
    }
}

bool TestSettingsFileReadOnly(TCustomIniFile &ini)
{
    // A missing file is not taken for a read-only one: it goes on to the trial write.
    if (QFileInfo(ini.FileName()).isFile() && IsReadOnlyFile(ini.FileName()))
        return true;
    try {
        ini.WriteString(QStringLiteral("Test"), QStringLiteral("Read-Only"), QStringLiteral("0"));
    } catch (...) {
    }
    return false;
}
