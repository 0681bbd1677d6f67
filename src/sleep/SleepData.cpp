/*
 * Keeps time blocks per calendar day and exchanges them with the timeline file. Day d sits at
 * Data[d - 1], so a day must pass WrongDay, or come from a loop bounded by 1 and Size, before it
 * is used as an index. Loading and adding lower DayOne and grow Data as needed; saving walks from
 * DayOne to the end, so a block left before DayOne would not be written. The overlap test on two
 * blocks serves both the comparison of two timelines and the conflict test of the loader.
 */
#include "sleep/SleepData.h"

#include "core/text/DateText.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int RecordSize = 12;

std::function<TDateTime()> &Clock()
{
    static std::function<TDateTime()> clock;
    return clock;
}

// Cuts the suffix together with its dot: for "sleep.tim", 9 - 3 - 1 keeps the 5 characters "sleep"
// and gives "sleep.~ti". A name without a suffix is kept whole.
QString BackupName(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return base + QStringLiteral(".~ti");
}

QString FullDayText(int day)
{
    return QStringLiteral("A day holds at most %1 timeline blocks: a block on %2 was not added")
        .arg(MaxBlocksPerDay)
        .arg(SleepDayText(day));
}

} // namespace

TDateTime SleepNow()
{
    const auto &clock = Clock();
    return clock ? clock() : Now();
}

void SetSleepClock(std::function<TDateTime()> clock)
{
    Clock() = std::move(clock);
}

// ---- Day numbers ----

int64_t SleepDayOf(TDateTime date)
{
    // The floor keeps times before 2000 on their own day: 36526.5 gives floor(1.5) = 1, and
    // 36524.5 gives floor(-0.5) = -1, where truncation would give 0.
    const double day = std::floor(date - SleepDayBase + 1);
    // Casting a double that int64_t cannot hold is undefined, so extremes are settled first. The
    // negated test also catches NaN, which becomes day 0; a huge date becomes a number that
    // DateToSleepDay refuses.
    if (!(day > -1e15 && day < 1e15))
        return day > 0 ? INT64_MAX / 2 : 0;
    return static_cast<int64_t>(day);
}

int DateToSleepDay(TDateTime date)
{
    const int64_t day = SleepDayOf(date);
    if (day < 0)
        return 0;
    // The exception object only carries its text to the message; it is not thrown, and the caller
    // goes on with day 1.
    if (day > MaxSleepDay) {
        const ERangeError e(QStringLiteral("Day number out of range"));
        ErrorMsgExc(QStringLiteral("Wrong date conversion: ") + FormatDateTimeLong(SleepNow()), &e);
        return 1;
    }
    return static_cast<int>(day);
}

TDateTime SleepDayToDate(double day)
{
    return SleepDayBase + day - 1;
}

double DateToSleepDayTime(TDateTime date)
{
    return DateToSleepDay(date) + (date - std::floor(date));
}

bool IsSleepDateTime(double value)
{
    return value > SleepDayBase;
}

QString SleepDayText(int day)
{
    try {
        return FormatDateTime(QStringLiteral("mmm d, yyyy, ddd"), SleepDayToDate(day));
    } catch (const std::exception &) {
        return QStringLiteral("Day #%1").arg(day);
    }
}

// ---- Overlaps ----

QString OverlapTestFailureText()
{
    return QStringLiteral("Cannot test for a time block overlap");
}

// The overlap runs from the later start to the earlier end: 23:00 to 07:00 against 06:30 to 08:00
// leaves 06:30 to 07:00, 30 minutes. Touching blocks return 0 but still fill text, so a caller
// looking for a real overlap must test the minutes.
int BlockOverlapMinutes(const TMemSleepBlock &a, const TMemSleepBlock &b, QString &text)
{
    text.clear();
    if ((a.SleepStart > b.SleepStart && a.SleepStart > b.SleepEnd)
        || (b.SleepStart > a.SleepStart && b.SleepStart > a.SleepEnd))
        return 0;
    try {
        const TDateTime from = std::max(a.SleepStart, b.SleepStart);
        const TDateTime to = std::min(a.SleepEnd, b.SleepEnd);
        const double minutes = (to - from) * 1440;
        // The negated comparison makes NaN fail as well, and the bound keeps the cast to int
        // within range.
        if (!(std::fabs(minutes) < 1e9))
            throw ERangeError(QStringLiteral("Invalid floating point operation"));
        const int result = static_cast<int>(Round(minutes));
        text = QStringLiteral("From ") + FormatDateTime(QStringLiteral("mmm dd, yyyy, hh:nn:ss"), from)
            + QStringLiteral(" to ") + FormatDateTime(QStringLiteral("hh:nn:ss"), to) + CRLF
            + QStringLiteral("Minutes: ") + FormatFloat(QStringLiteral("0.##"), minutes);
        return result;
    } catch (const std::exception &e) {
        text = OverlapTestFailureText();
        ErrorMsgExc(text, &e);
        return 0;
    }
}

// A block may cross midnight, so the day of timeline1 is also compared with the last stored block
// of timeline2's previous day and the first of its next day. Picking these by position relies on
// those days being in time order.
int DayOverlapMinutes(const TSleepClass &timeline1, const TSleepClass &timeline2, int day, QString &text)
{
    text.clear();
    int sum = 0;
    try {
        if (timeline1.WrongDay(day))
            return 0;
        TMemSleepDay neighbours;
        if (day > 1 && timeline2.BlockCount(day - 1) > 0)
            neighbours.push_back(timeline2.Data[day - 2].back());
        if (timeline2.BlockCount(day) > 0)
            neighbours.insert(neighbours.end(), timeline2.Data[day - 1].begin(), timeline2.Data[day - 1].end());
        if (timeline2.BlockCount(day + 1) > 0)
            neighbours.push_back(timeline2.Data[day].front());
        for (const TMemSleepBlock &block : timeline1.Data[day - 1]) {
            for (const TMemSleepBlock &other : neighbours) {
                QString piece;
                sum += BlockOverlapMinutes(block, other, piece);
                if (!piece.isEmpty())
                    text += (text.isEmpty() ? QString() : CRLF + QStringLiteral("   ")) + piece;
            }
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error testing block overlap on Day=%1").arg(day));
    }
    return sum;
}

// The upper bound lets in every time of day 65,535, up to just below 65536. NaN fails the
// comparisons, so such a record is refused too.
bool SleepFileHolds(double start, double end)
{
    const auto within = [](double time) { return time >= 1 && time < MaxSleepDay + 1; };
    return within(start) && within(end);
}

// ---- The timeline ----

TSleepClass::TSleepClass()
{
    DayOne = DateToSleepDay(SleepNow());
}

bool TSleepClass::WrongDay(int day) const
{
    return day < 1 || day > Size();
}

bool TSleepClass::WrongBlock(int day, int rec) const
{
    return WrongDay(day) || rec < 1 || rec > BlockCount(day);
}

int TSleepClass::BlockCount(int day) const
{
    return WrongDay(day) ? 0 : static_cast<int>(Data[day - 1].size());
}

TMemSleepDay TSleepClass::CopyBlocks(int day) const
{
    return WrongDay(day) ? TMemSleepDay() : Data[day - 1];
}

// Never shrinks Data. The resize may move the days in memory, so references into Data taken
// earlier must not be used afterwards.
void TSleepClass::GrowTo(int day)
{
    if (day > Size())
        Data.resize(day);
}

bool TSleepClass::AddBlock(int day, TDateTime start, TDateTime end)
{
    return AppendToDay(day, TMemSleepBlock{start, end, SleepFlagTrue, SleepFlagTrue});
}

// Refusals come before the first change, so a refused block leaves DayOne, Modified and Data as
// they were. BlockCount gives 0 for a day not yet held, which lets the limit be tested before
// growing.
bool TSleepClass::AppendToDay(int day, const TMemSleepBlock &block)
{
    if (day < 1 || day > MaxSleepDay)
        return false;
    if (BlockCount(day) >= MaxBlocksPerDay) {
        ErrorMsg(FullDayText(day));
        return false;
    }
    if (day < DayOne)
        DayOne = day;
    Modified = true;
    GrowTo(day);
    Data[day - 1].push_back(block);
    return true;
}

void TSleepClass::DeleteBlock(int day, int rec)
{
    if (WrongBlock(day, rec))
        return;
    Modified = true;
    TMemSleepDay &blocks = Data[day - 1];
    blocks.erase(blocks.begin() + (rec - 1));
    if (blocks.empty())
        TMemSleepDay().swap(blocks);
}

void TSleepClass::ExtendData(TDateTime date)
{
    const int day = DateToSleepDay(date);
    if (day == 0 || day >= DayOne)
        return;
    // An empty timeline has a DayOne beyond Size, so the days must exist before the loop clears
    // them.
    GrowTo(DayOne);
    for (int d = day; d < DayOne; ++d) {
        TMemSleepDay().swap(Data[d - 1]);
        // The per-day statistics know no night sleep on the new days.
        if (static_cast<size_t>(d) <= SleepStatistics.size())
            DayStatistics(d)._Retire = DayStatistics(d)._Wake = -1;
    }
    // Lowered only after the loop, which needs the old value as its end: going from 9700 back to
    // 9690 clears days 9690 to 9699 and leaves 9700 alone.
    DayOne = day;
    Modified = true;
}

// The gap is in hours: 1/180 of an hour is 3600 / 180 = 20 seconds. The consolidated copy is
// complete before it replaces the day it was read from.
void TSleepClass::PermanentConsolidate(int day)
{
    Modified = true;
    if (!WrongDay(day))
        Data[day - 1] = ConsolidateDayExt(day, 1.0 / 180, true);
}

// ---- Files ----

void TSleepClass::LoadSleepFile(const QString &fileName)
{
    const QString path = ResolvePathCase(fileName);
    if (!FileExistsFast(path))
        return;
    if (IsReadOnlyFile(path)) {
        if (AskYesNoCancel(QStringLiteral("Remove read-only protection?") + CRLF + fileName) != mrYes)
            return;
        RemoveReadOnly(path);
    }
    // The old timeline is dropped only from here on; a missing file or a refusal to remove the
    // protection has already returned with it intact. DayOne is not reset, so records can only
    // lower it.
    Modified = false;
    TSleepData().swap(Data);
    const bool testOverlaps = IsDefaultSleepFile();
    bool damageReported = false;
    bool fullReported = false;
    try {
        TFileStream file(path, fmOpenRead | fmShareDenyNone);
        const QByteArray bytes = file.ReadBytes(file.Size());
        const qsizetype count = bytes.size() / RecordSize;
        for (qsizetype i = 0; i < count; ++i) {
            const char *record = bytes.constData() + i * RecordSize;
            const double start = GetLEFloat(record);
            const double end = GetLEFloat(record + 4);
            // Day numbers are 16-bit: a start or an end before day 1 or beyond
            // the last day is damage (growing to it would take all memory,
            // and the end could not be written back).
            if (!SleepFileHolds(start, end)) {
                if (!damageReported) {
                    damageReported = true;
                    ErrorMsg(QStringLiteral("Error in timeline data") + CRLF + QStringLiteral("Start time is ")
                             + FormatDateTimeLong(SleepDayToDate(start)) + CRLF
                             + QStringLiteral("You may need to retrieve an undamaged backup of the following file:")
                             + CRLF + fileName);
                }
                continue;
            }
            // Truncation equals the floor here because start is at least 1 by now: 8000.95 belongs
            // to day 8000.
            const int day = static_cast<int>(start);
            if (day < DayOne)
                DayOne = day;
            GrowTo(day);
            const TMemSleepBlock block{SleepDayToDate(start), SleepDayToDate(end), static_cast<uint8_t>(record[8]),
                                       static_cast<uint8_t>(record[9])};
            if (testOverlaps) {
                QString description;
                if (IsBlockInConflict(block, description)) {
                    // A failed test ends the loading with the blocks taken so far, while a real
                    // overlap skips just this record; the text tells the two apart.
                    if (description == OverlapTestFailureText())
                        break;
                    ErrorMsg(QStringLiteral("Overlapping blocks detected") + CRLF + QStringLiteral("File: ") + fileName
                             + CRLF + description);
                    continue;
                }
            }
            // The block is pushed directly, since AppendToDay would mark a freshly loaded timeline
            // as modified. Its limit is therefore tested here too.
            if (BlockCount(day) >= MaxBlocksPerDay) {
                if (!fullReported) {
                    fullReported = true;
                    ErrorMsg(FullDayText(day) + CRLF + QStringLiteral("File: ") + fileName);
                }
                continue;
            }
            Data[day - 1].push_back(block);
        }
        if (bytes.size() % RecordSize != 0)
            throw EReadError(QStringLiteral("The file ends within a record"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error loading timeline:") + CRLF + fileName, &e);
    }
}

void TSleepClass::SaveSleepFile(const QString &fileName)
{
    if (!IsValidFileNameText(QFileInfo(fileName).fileName())) {
        InfoMsg(QStringLiteral("This name is not valid: ") + fileName);
        return;
    }
    try {
        const QString path = ResolvePathCase(fileName);
        // The backup comes before any writing: when the copy fails, the throw leaves the existing
        // file untouched.
        if (FileExistsFast(path) && !CopyFileChecked(path, BackupName(path)))
            throw EWriteError(QStringLiteral("The backup copy failed"));
        // DayOne is 0 when the clock stood before 2000, and Data[day - 1] needs day 1 or later.
        const int first = std::max(DayOne, 1);
        qsizetype count = 0;
        for (int day = first; day <= Size(); ++day)
            count += BlockCount(day);
        // The zero fill supplies bytes 10 and 11 of each record, which the loop below never sets.
        // Both loops must cover the same days, or record would run past the buffer.
        QByteArray bytes(count * RecordSize, '\0');
        char *record = bytes.data();
        for (int day = first; day <= Size(); ++day) {
            for (const TMemSleepBlock &block : Data[day - 1]) {
                // The nearest float is what the format expects.
                PutLEFloat(record, static_cast<float>(DateToSleepDayTime(block.SleepStart)));
                PutLEFloat(record + 4, static_cast<float>(DateToSleepDayTime(block.SleepEnd)));
                record[8] = static_cast<char>(block.NaturalWake);
                record[9] = static_cast<char>(block.NaturalToBed);
                record += RecordSize;
            }
        }
        // The folder of a first save is made; a failure shows in the write.
        QDir().mkpath(QFileInfo(path).path());
        RewriteFile(path, bytes);
        Modified = false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save timeline file") + CRLF + QStringLiteral("File: ") + fileName, &e);
    }
}

// Neighbouring days matter because blocks are filed by their start: one from 23:30 on day 5 to
// 07:00 meets one starting at 06:00 on day 6. The first conflict found ends the search, and a
// failed test counts as a conflict.
bool TSleepClass::IsBlockInConflict(const TMemSleepBlock &block, QString &errorStr) const
{
    errorStr.clear();
    const int day = DateToSleepDay(block.SleepStart);
    // The lambda indexes Data unchecked, so each call needs the WrongDay test in front of it.
    auto test = [&](int d) {
        for (const TMemSleepBlock &held : Data[d - 1]) {
            QString text;
            const int minutes = BlockOverlapMinutes(held, block, text);
            if (minutes > 0 || text == OverlapTestFailureText()) {
                errorStr = text;
                return true;
            }
        }
        return false;
    };
    if (day > 1 && !WrongDay(day - 1) && test(day - 1))
        return true;
    if (!WrongDay(day) && test(day))
        return true;
    return !WrongDay(day + 1) && test(day + 1);
}
