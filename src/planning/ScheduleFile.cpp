// The schedule file: plans/<name>.txt, an INI file with the schedule's length
// in [Length] Hours= and one row a key in [Schedule] ActivityN=, each row
// "length start activity" with "-" for a start that is not fixed and, for a
// row that keeps its length, a blank, the flag mark and "R,". Saving a
// template under a day's name makes that day's copy, with one choice taken
// from each choice group. The loaded file stays locked, so that a second
// running copy of the program cannot open it.
#include "planning/ScheduleTable.h"

#include "core/Messages.h"
#include "core/dialogs/InputDialogs.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "platform/FileStream.h"
#include "platform/IniFile.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/StringGrid.h"

#include <QFileDialog>
#include <QFileInfo>
#include <cmath>

namespace {

const QString SectionLength = QStringLiteral("Length");
const QString SectionSchedule = QStringLiteral("Schedule");
const QString KeyHours = QStringLiteral("Hours");
const QString CrLf = QStringLiteral("\r\n");
// The most choices a group offers.
constexpr int MaxChoices = 7;

QString activityKey(int n)
{
    return QStringLiteral("Activity%1").arg(n);
}

// The next blank-delimited token of s (leading blanks skipped); s keeps what
// follows the blank after it.
QString takeToken(QString &s)
{
    // "45  9:30 Tea" gives "45" and leaves " 9:30 Tea": one blank after the token is dropped, and
    // further ones are skipped by the next call. A text of blanks alone gives an empty token and
    // leaves s empty.
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    qsizetype j = i;
    while (j < s.size() && s[j] != u' ')
        ++j;
    const QString token = s.mid(i, j - i);
    s = j < s.size() ? s.mid(j + 1) : QString();
    return token;
}

// The flags after the last blank and flag mark: -1 when there are none.
qsizetype flagsAt(const QString &text)
{
    // Callers add 2 to the result to step over the blank and the mark. The last occurrence counts,
    // since the flags close the row.
    return text.lastIndexOf(QString(u' ') + ScheduleFlagMark);
}

// Returns an empty string when the user cancels, which the callers take as "do nothing".
QString fileDialog(bool save, const QString &folder, const QString &fileName)
{
    QFileDialog dialog(nullptr, save ? QStringLiteral("Save schedule") : QString(), folder);
    dialog.setObjectName(save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save) {
        dialog.setNameFilters({QStringLiteral("Quorvalen Schedule (*.txt)"), QStringLiteral("Schedule Reports (*.htm)")});
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.selectFile(fileName);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("*.txt"));
    }
    if (ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

QString trimmedOf(QString text, const TCharSet &set)
{
    TrimCharSet(text, set, true, true);
    return text;
}

QString TScheduleTable::PlansFolder()
{
    return TDatabase::GetPlansPath();
}

QString TScheduleTable::SchedulePath(const QString &name)
{
    return PlansFolder() + u'/' + name + QStringLiteral(".txt");
}

QString TScheduleTable::ScheduleNameOfDay(TDateTime date)
{
    return FormatDateTime(QStringLiteral("mmm dd, yyyy, ddd"), date);
}

// -1 stands for "no lock held"; SaveSchedule tests for it before it locks the file again.
void TScheduleTable::ReleaseLock()
{
    UnlockFile(ScheduleLock);
    ScheduleLock = -1;
}

void TScheduleTable::ShowScheduleName(const QString &path)
{
    ScheduleBox = FileNameNoExt(path);
    if (!ScheduleList.contains(ScheduleBox))
        ScheduleList << ScheduleBox;
    BoxesChanged();
}

// ---- Rows as text ----

QString TScheduleTable::EncodeScheduleRow(int row)
{
    // An empty text tells SaveSchedule to leave the row out of the file.
    if (IsEmptyRow(row))
        return {};
    // The length comes from the cell's stored thousandths and is written in whole minutes. A fixed
    // row of 45 minutes at 9:30 becomes "45 9:30 Read"; without a fixed start it is "45 - Read".
    QString text = FormatFloat(QStringLiteral("0"), GetNumber(GetCol(PlanCol::Length), row)) + u' ';
    if (IsFixed(row)) {
        const int start = GetCol(PlanCol::Start);
        const QString clock = Text(start, row);
        // The start is written as the cell shows it; the stored number is formatted only when the
        // cell is blank.
        text += clock.isEmpty() ? FormatHourMinute(true, GetNumber(start, row)) : clock;
    } else {
        text += u'-';
    }
    text += u' ' + trimmedOf(Text(GetCol(PlanCol::Activity), row), {u' ', u'\r', u'\n'});
    if (HasRFlag(row))
        text += QString(u' ') + ScheduleFlagMark + QStringLiteral("R,");
    return text;
}

// Undoes EncodeScheduleRow: the flags are cut off the end first, then length and start are taken
// from the front, and what remains is the activity, blanks included. previousStart carries the
// last fixed start from row to row, so the rows must be parsed in order.
void TScheduleTable::ParseScheduleRow(int row, const QString &line, double &previousStart)
{
    QString text = line;
    QString flags = text;
    const qsizetype at = flagsAt(text);
    if (at >= 0) {
        flags = text.mid(at + 2);
        text = text.left(at);
    }
    if (RowCount() < row + 1)
        FGrid->SetRowCount(row + 1);
    // Nothing is posted for a recompute here or in SetFixed below, as LoadScheduleFile runs one
    // itself after the last row.
    SetRFlag(row, flags.section(u',', 0, 0) == QLatin1String("R"), false);

    const int length = GetCol(PlanCol::Length), start = GetCol(PlanCol::Start);
    const QString lengthToken = takeToken(text);
    double minutes = 0;
    int code = 0;
    StrToFloatAnySep(lengthToken, minutes, code);
    // A missing or unreadable length becomes 10 minutes; the object beside the text holds it in
    // thousandths, hence 10000.
    if (code != 0 || lengthToken.isEmpty()) {
        SetText(length, row, QStringLiteral("10"));
        FGrid->SetObject(length, row, 10000);
    } else {
        SetText(length, row, lengthToken);
        // "7.5" is kept as 7500. The bounds keep the product inside 32 bits before the cast.
        FGrid->SetObject(length, row, int32_t(std::nearbyint(qBound(-2.0e6, minutes * 1000, 2.0e9))));
    }

    const QString startToken = takeToken(text);
    if (startToken == QLatin1String("-")) {
        SetFixed(row, false, false);
    } else {
        SetFixed(row, true, false);
        SetText(start, row, startToken);
        double t = ReadClockTime(start, row);
        // Row 1 sets the start of the whole schedule. A later fixed start is moved on by whole
        // days until it is not before the previous one, and the total grows to reach it: with a
        // start of 8, a previous start of 20 and "9:00", t becomes 33, and a total of 16 hours
        // becomes 25.
        if (row == 1) {
            StartTime = t;
        } else {
            t = LaterByDays(t, previousStart);
            if (t - StartTime > TotalTime)
                TotalTime = t - StartTime;
        }
        previousStart = t;
        SetClockTime(start, row, false, t);
    }
    // A flag mark inside the activity (of a hand-edited row) would read back
    // as the start of the row's flags once saved.
    SetText(GetCol(PlanCol::Activity), row, text.remove(ScheduleFlagMark));
}

// ---- Loading ----

void TScheduleTable::LoadScheduleFile(const QString &path)
{
    // The table's own lock goes first, so that the test below is about a lock held elsewhere.
    ReleaseLock();
    PlanReady = false;
    // Another running copy holds the file: it is not read at all.
    if (FileIsLocked(path)) {
        ErrorMsg(QStringLiteral("File already in use: ") + path);
        // The early way out must set PlanReady again too, or it would stay false after the
        // refusal.
        PlanReady = true;
        if (Hooks.CloseWindow)
            Hooks.CloseWindow();
        return;
    }
    TMemIniFile ini(path);
    // A file without the key counts as 16 hours long, and so does one whose value is infinite or
    // not a number.
    TotalTime = ini.ReadFloat(SectionLength, KeyHours, 16);
    if (!std::isfinite(TotalTime))
        TotalTime = 16;
    ShowLength();
    // Rows left from what the grid showed before would follow the file's.
    for (int r = 1; r < RowCount(); ++r)
        for (int c = 0; c < FGrid->ColCount(); ++c)
            ClearCell(c, r);
    // Stands in as the previous start until a row with a fixed start replaces it.
    double previousStart = StartTime;
    int j = 1;
    // i counts the keys of the file and j the rows of the grid, so gaps close up: with Activity1
    // and Activity3 alone in the file, the rows land in 1 and 2.
    for (int i = 1; i <= MaxScheduleRows; ++i) {
        const QString text = ini.ReadString(SectionSchedule, activityKey(i), QString());
        if (text.isEmpty())
            continue;
        ParseScheduleRow(j, text, previousStart);
        // A row with neither an activity nor a fixed start is an empty row,
        // which a save leaves out: it takes no place in the plan either.
        if (IsEmptyRow(j)) {
            // j is not advanced, so the next key is parsed into this same row, which has to be
            // blank again.
            for (int c = 0; c < FGrid->ColCount(); ++c)
                ClearCell(c, j);
            continue;
        }
        ++j;
    }
    PlanReady = true;
    UpdatePlan(false);
    // Comes after the parse and the recompute because SetFixed and SetRFlag mark the schedule as
    // modified; a schedule just read has nothing to save.
    SetModified(false);
    if (QFileInfo::exists(path))
        ScheduleLock = LockFileExclusive(path);
}

void TScheduleTable::LoadSchedule(const QString &nameOrPath)
{
    // May save the old schedule or ask about it; a cancel leaves everything as it was.
    if (!CanCloseSchedule())
        return;
    TimeInRow = 0;
    // A text with ".txt" anywhere in it, in either case, is taken as a path, anything else as a
    // name in the plans folder.
    const QString path = nameOrPath.toUpper().contains(QLatin1String(".TXT")) ? nameOrPath : SchedulePath(nameOrPath);
    if (path.compare(LoadedSchedule, Qt::CaseInsensitive) == 0)
        return;
    LoadedSchedule = path;
    PlanReady = false;
    // The changes were settled above, so this does not ask again. It also sets StartTime to 0,
    // which stays the start when the first row of the file has "-" for its start.
    ClearSchedule();
    ScheduleBox = FileNameNoExt(path);
    BoxesChanged();
    LoadScheduleFile(path);
    PlanReady = true;
}

// ---- Saving ----

bool TScheduleTable::SaveSchedule(const QString &name, bool dismember)
{
    // An edit still open in a cell is written to the grid first, or the file would miss what was
    // just typed. An empty name saves in place; a given name may ask before it overwrites a file.
    // The result is false when the user declines or the write fails.
    if (Hooks.CommitEdit)
        Hooks.CommitEdit();
    QString fileName = name;
    if (fileName.isEmpty()) {
        // The name without folder and extension is compared, so both the bare "noname" of a new
        // schedule and a noname.txt in the plans folder lead to Save As.
        if (FileNameNoExt(LoadedSchedule).toUpper() == QLatin1String("NONAME"))
            return SaveScheduleAs();
        fileName = LoadedSchedule;
    } else if (!AskOverwriteFile(fileName, QString(), QStringLiteral("schedule"))) {
        return false;
    }
    LoadedSchedule = fileName;
    ShowScheduleName(fileName);
    SetModified(false);
    // The lock on the loaded file has to go before a file is rewritten; it is taken again at the
    // end.
    ReleaseLock();
    try {
        // The whole file is written anew in its place.
        TMemIniFile ini(fileName);
        // The ini object starts with what the file held, so keys of rows that no longer exist
        // would survive if the sections were not erased.
        QStringList sections;
        ini.ReadSections(sections);
        for (const QString &section : sections)
            ini.EraseSection(section);
        // Fifteen digits keep the length more exact than the two decimals the length box shows.
        ini.WriteString(SectionLength, KeyHours, QString::number(TotalTime, 'g', 15));
        for (int r = 1; r < RowCount(); ++r) {
            QString text = EncodeScheduleRow(r);
            if (dismember) {
                // In a day's copy each choice group gives way to one choice, and R is dropped from
                // the flags. With "R," as the only flag nothing is left, so the blank and the mark
                // go as well.
                text = ResolveChoice(text);
                const qsizetype at = flagsAt(text);
                if (at >= 0) {
                    const QString flags = text.mid(at + 2).remove(QStringLiteral("R,"));
                    text = text.left(at) + (flags.isEmpty() ? QString() : QString(u' ') + ScheduleFlagMark + flags);
                }
            }
            // The key number is the grid row, so an empty row leaves a gap in the numbering, which
            // loading closes.
            if (text.isEmpty())
                ini.DeleteKey(SectionSchedule, activityKey(r));
            else
                ini.WriteString(SectionSchedule, activityKey(r), text);
        }
        ini.UpdateFile();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save schedule ") + fileName, &e);
        // The flag was cleared before the write; setting it again keeps the unsaved changes from
        // being dropped without a question.
        SetModified(true);
        return false;
    }
    // The file now differs from the grid, so it is read back to show the choices taken. That load
    // locks the file itself, hence the test for -1 below.
    if (dismember)
        LoadScheduleFile(fileName);
    if (ScheduleLock == -1)
        ScheduleLock = LockFileExclusive(fileName);
    return true;
}

bool TScheduleTable::SaveScheduleAs()
{
    // Offers today's name. A chosen path that contains it is saved as the day's copy with its
    // choices resolved; any other name keeps the choice groups as they are.
    const QString today = ScheduleNameOfDay(Clock());
    const QString chosen = Hooks.ChooseSaveFile ? Hooks.ChooseSaveFile(PlansFolder(), today)
                                                : fileDialog(true, PlansFolder(), today);
    if (chosen.isEmpty())
        return false;
    const QString previous = LoadedSchedule;
    LoadedSchedule = chosen;
    if (SaveSchedule(chosen, chosen.contains(today)))
        return true;
    // SaveSchedule has already switched to the new path when a write fails, so the former one is
    // put back.
    LoadedSchedule = previous;
    return false;
}

bool TScheduleTable::CanCloseSchedule()
{
    if (!Modified)
        return true;
    // Yes lets the caller go on only if the save succeeds. No clears the flag, so that a second
    // call on the same path, as from LoadSchedule into ClearSchedule, does not ask again. Cancel
    // stops the caller.
    switch (AskYesNoCancel(QStringLiteral("Save changes to ") + LoadedSchedule + u'?')) {
    case mrYes: return SaveSchedule(QString(), false);
    case mrNo: SetModified(false); return true;
    default: return false;
    }
}

bool TScheduleTable::ClearSchedule()
{
    if (!CanCloseSchedule())
        return false;
    StartTime = 0;
    for (int r = 1; r < RowCount(); ++r)
        for (int c = 0; c < FGrid->ColCount(); ++c) {
            // The rows are reset before the grid shrinks to the header and one row. "-" in the
            // activity column counts as no activity in IsEmptyRow.
            FGrid->SetCell(c, r, QStringLiteral("-"));
            FGrid->SetObject(c, r, 0);
        }
    FGrid->SetRowCount(2);
    Select(GetCol(PlanCol::Activity), 1);
    SetModified(false);
    return true;
}

void TScheduleTable::MINewClick()
{
    if (!ClearSchedule())
        return;
    // This name makes the next plain save ask for a file.
    LoadedSchedule = QStringLiteral("noname");
    ScheduleBox = LoadedSchedule;
    BoxesChanged();
}

void TScheduleTable::MIOpenClick()
{
    const QString folder = OpenFolder.isEmpty() ? PlansFolder() : OpenFolder;
    const QString chosen = Hooks.ChooseOpenFile ? Hooks.ChooseOpenFile(folder) : fileDialog(false, folder, QString());
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    LoadSchedule(chosen);
    // The next Open starts in the folder of this choice rather than in the plans folder.
    OpenFolder = QFileInfo(chosen).absolutePath();
}

void TScheduleTable::NewSelection()
{
    // Copied first, because a save on the way through ClearSchedule sets ScheduleBox back to the
    // name of the old schedule.
    const QString name = ScheduleBox;
    const QString path = SchedulePath(name);
    if (QFileInfo(path).isFile()) {
        LoadSchedule(name);
        return;
    }
    // A name without a file starts an empty schedule of that name: the next
    // Save creates its file and never writes over the schedule shown before.
    if (!ClearSchedule())
        return;
    ReleaseLock();
    LoadedSchedule = path;
    ScheduleBox = name;
    BoxesChanged();
}

void TScheduleTable::ListSchedules()
{
    QStringList files;
    CountFiles(PlansFolder() + QStringLiteral("/*.txt"), &files);
    ScheduleList.clear();
    for (const QString &f : files)
        ScheduleList << FileNameNoExt(f);
    BoxesChanged();
}

// ---- Choice groups ----

QStringList TScheduleTable::ParseChoices(const QString &group)
{
    // Skips "{#", the method letter and one character more, then reads up to the closing brace, or
    // to the end without one. "{#D 30 Read|45 Walk}" gives "30 Read" and "45 Walk"; blank parts
    // are left out.
    QString body = group.mid(4);
    const qsizetype close = body.indexOf(u'}');
    if (close >= 0)
        body = body.left(close);
    QStringList choices;
    for (const QString &choice : body.split(u'|')) {
        const QString part = trimmedOf(choice, {u' ', u'|', u'}'});
        if (part.isEmpty())
            continue;
        // A hand-edited group may offer more; those beyond are ignored.
        if (choices.size() == MaxChoices)
            break;
        choices << part;
    }
    return choices;
}

QString TScheduleTable::RandomChoice(const QString &group)
{
    const QStringList choices = ParseChoices(group);
    if (choices.isEmpty())
        return group;
    const int count = int(choices.size());
    // With 3 choices a draw of 0.7 gives index 2, the third. The bound keeps the index valid even
    // for a draw of 1.
    return choices[qBound(0, int(Random() * count), count - 1)];
}

QString TScheduleTable::ChoiceOfDay(const QString &group, TDateTime date)
{
    const QStringList choices = ParseChoices(group);
    if (choices.isEmpty())
        return group;
    // The choices repeat through the week: with 3 of them, day 5 becomes 2 and takes the second,
    // day 7 goes to 4 and then 1 and takes the first. The empty list must be turned away above, or
    // the loop would not end.
    int d = DayOfWeekMondayFirst(date);
    while (d > choices.size())
        d -= int(choices.size());
    return choices[d - 1];
}

QString TScheduleTable::ResolveChoice(const QString &rowText) const
{
    if (!rowText.contains(QLatin1String("{#")))
        return rowText;
    // The row's own length is dropped because each choice brings its own, while the start is kept.
    // "10 9:30 {#D 30 Read|45 Walk}" on day 2 picks "45 Walk" and becomes "45 9:30 Walk".
    QString rest = rowText;
    takeToken(rest);
    const QString start = takeToken(rest);
    QString chosen = rest;
    const QChar method = rest.size() > 2 ? rest[2] : QChar();
    if (method == u'D')
        chosen = ChoiceOfDay(rest, Clock());
    else if (method == u'R')
        chosen = RandomChoice(rest);
    const QString length = takeToken(chosen);
    return length + u' ' + start + u' ' + chosen;
}

// ---- The archive ----

void TScheduleTable::MIArchiveClick()
{
    const QString archive = PlansFolder() + QStringLiteral("/archive/");
    if (LoadedSchedule.toUpper().contains(archive.toUpper())) {
        InfoMsg(QStringLiteral("This schedule is already in the archive"));
        return;
    }
    if (AskYesNoCancel(QStringLiteral("Move the current schedule to the archive?")) != mrYes)
        return;
    // Nothing is archived unless the schedule is on disk as shown.
    if (!SaveSchedule(QString(), false))
        return;
    // The folder comes from fixed places in a day's name as ScheduleNameOfDay writes it: the month
    // in the first three characters, the year in four from index 8. A name such as "Workday" has
    // no number there and goes to Backup/Wor.
    const QString name = ScheduleBox;
    const QString month = name.mid(0, 3);
    QString year = name.mid(8, 4);
    bool isNumber = false;
    year.toInt(&isNumber);
    if (!isNumber)
        year = QStringLiteral("Backup");
    QString folder = archive + year + u'/' + month + u'/';
    // Repeats until the folder exists or can be made, letting the user correct the path; a cancel
    // leaves the schedule where it is.
    while (!PathAvailable(folder)) {
        if (ForceFolderPath(folder))
            break;
        if (!InputTextDefault(QStringLiteral("Schedule archive"), QStringLiteral("Path:"), folder))
            return;
    }
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString target = folder + name + QStringLiteral(".txt");
    // The lock is given up for the copy and the delete that follows. If the copy fails, the
    // original stays and is locked again.
    ReleaseLock();
    if (!CopyFileChecked(LoadedSchedule, target)) {
        ScheduleLock = LockFileExclusive(LoadedSchedule);
        return;
    }
    InfoMsg(QStringLiteral("Schedule saved in file:") + CrLf + target);
    DeleteFileSafe(LoadedSchedule);
    ListSchedules();
    // The archived file is gone by now, so if it was today's own schedule the search passes on to
    // yesterday's, and then to "noname".
    const TDateTime now = Clock();
    const QString today = ScheduleNameOfDay(now), yesterday = ScheduleNameOfDay(now - 1);
    if (QFileInfo(SchedulePath(today)).isFile())
        LoadSchedule(today);
    else if (QFileInfo(SchedulePath(yesterday)).isFile())
        LoadSchedule(yesterday);
    else
        LoadSchedule(QStringLiteral("noname"));
}
