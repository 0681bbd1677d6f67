// Sleep timelines: a timeline file and a spreadsheet of sleep blocks read
// into a timeline, which must then hold only days and blocks the format can
// keep, and be written and read back the same.
#include "fuzz/targets/TargetKit.h"

#include "sleep/SleepData.h"
#include "sleep/SleepFixture.h"
#include "sleep/SleepUnit.h"
#include "support/ServiceDoubles.h"

#include <QFile>

namespace {

// The sleep unit as a test leaves it, with its clock at 10:00 on day 8000.
class TSleepScope {
public:
    TSleepScope()
    {
        reset();
        SetSleepClock([] { return SleepDayToDate(8000) + 10.0 / 24; });
    }
    ~TSleepScope()
    {
        reset();
        SetSleepClock({});
    }

private:
    static void reset() { ResetSleepUnit(); }
    TServiceDoubles FDoubles;
};

QString write(const QString &name, const QByteArray &bytes)
{
    const QString file = FuzzScratchFolder() + u'/' + name;
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return file;
}

void expectSound(const TSleepClass &timeline)
{
    if (timeline.Size() > 0) {
        EXPECT_GE(timeline.DayOne, 1);
        EXPECT_LE(timeline.DayOne, timeline.Size());
    }
    EXPECT_LE(timeline.Size(), 65535) << "a day beyond the file's day numbers";
    for (int day = 1; day <= timeline.Size(); ++day)
        EXPECT_LE(timeline.BlockCount(day), 255) << "day " << day;
}

bool sameBlocks(const TSleepClass &a, const TSleepClass &b)
{
    if (a.Size() != b.Size())
        return false;
    for (int day = 1; day <= a.Size(); ++day) {
        if (a.BlockCount(day) != b.BlockCount(day))
            return false;
        for (int rec = 1; rec <= a.BlockCount(day); ++rec) {
            const TMemSleepBlock &x = a.Block(day, rec), &y = b.Block(day, rec);
            if (x.SleepStart != y.SleepStart || x.SleepEnd != y.SleepEnd || x.NaturalWake != y.NaturalWake
                || x.NaturalToBed != y.NaturalToBed)
                return false;
        }
    }
    return true;
}

int totalBlocks(const TSleepClass &timeline)
{
    int total = 0;
    for (int day = 1; day <= timeline.Size(); ++day)
        total += timeline.BlockCount(day);
    return total;
}

// The timeline written and read back, as the next load will see it.
void reread(TSleepClass &timeline, TSleepClass &again)
{
    const QString file = FuzzScratchFolder() + QStringLiteral("/written.tim");
    QFile::remove(file);
    timeline.SaveSleepFile(file);
    again.LoadSleepFile(file);
}

// Written and read back, the timeline keeps every block, and a second pass
// changes nothing more (the file keeps times at its own precision).
void expectRoundTrip(TSleepClass &timeline)
{
    expectSound(timeline);
    TSleepClass once, twice;
    reread(timeline, once);
    EXPECT_EQ(totalBlocks(once), totalBlocks(timeline)) << "blocks lost on the way through the file";
    reread(once, twice);
    EXPECT_TRUE(sameBlocks(once, twice)) << "the written timeline reads back otherwise";
}

void runTimeline(const QByteArray &input)
{
    QByteArray bytes;
    const uint8_t choice = TakeChoice(input, bytes);
    TSleepScope scope;
    const QString file = write(QStringLiteral("sleep.tim"), bytes);
    // The sleep log in use is checked for overlaps as well.
    DefaultSleepFileName = file;
    SleepFileName = choice & 1 ? file : QString();
    TSleepClass timeline;
    timeline.LoadSleepFile(file);
    SleepFileName.clear();
    expectRoundTrip(timeline);
}

QList<QByteArray> timelineSeeds()
{
    TSleepScope scope;
    QList<QByteArray> seeds;
    TSleepClass timeline;
    const auto at = [](int day, double hour) { return SleepDayToDate(day) + hour / 24; };
    timeline.AddBlock(7990, at(7990, 23), at(7991, 7.25));
    timeline.AddBlock(7991, at(7991, 14), at(7991, 14.5));
    timeline.AddBlock(8000, at(8000, 1), at(8000, 8));
    const QString file = write(QStringLiteral("seed.tim"), QByteArray());
    QFile::remove(file);
    timeline.SaveSleepFile(file);
    const QByteArray bytes = ReadBytes(file);
    if (!bytes.isEmpty())
        seeds << WithChoice(0, bytes) << WithChoice(1, bytes);
    return seeds;
}

void runSpreadsheet(const QByteArray &input)
{
    TSleepScope scope;
    // The timeline is not the sleep log, whose loading drops blocks that
    // overlap others (the import keeps them with a message).
    DefaultSleepFileName = FuzzScratchFolder() + QStringLiteral("/sleep-log.tim");
    TSleepClass timeline;
    timeline.AddBlock(7000, SleepDayToDate(7000) + 0.05, SleepDayToDate(7000) + 0.3);
    try {
        timeline.ImportFromExcel(write(QStringLiteral("sleep.csv"), input));
    } catch (const std::exception &) {
        ADD_FAILURE() << "a written file could not be read";
    }
    expectRoundTrip(timeline);
}

QList<QByteArray> spreadsheetSeeds()
{
    // The spreadsheet has no writer in the program: lines as a spreadsheet
    // program saves them ("day, start hour, end hour").
    return {"8000, 23.5, 31.25\r\n8001, 13, 13.75\r\n", "7990,1.5,8\n7991,22,30\n7992,14,14.5\n",
            "\"8000\", \"23:30\", \"07:15\"\r\n"};
}

} // namespace

extern const TFuzzTarget SleepTimelineTarget{"sleep_timeline", runTimeline, timelineSeeds};
extern const TFuzzTarget SleepSpreadsheetTarget{"sleep_spreadsheet", runSpreadsheet, spreadsheetSeeds};
