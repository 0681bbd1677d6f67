// The topic interval, the repetition sort keys and the total-knowledge export.
#include "database/learning/TopicInterval.h"

#include "core/dialogs/InputDialogs.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/seams/MemoryServices.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <memory>

// Derives new values from the scheduling data of elements: the next interval of a topic, integer
// sort keys, and a table of knowledge over the collection's life. The interval and the repetition
// keys rely on the memory services and report an exception instead of passing it on: the interval
// then stays unchanged and a key becomes 0. ComputeTotalKnowledge works on its own, stepping
// through days and adding up the retrievability of the elements on each of them.
uint16_t ComputeTopicInterval(const TItemInfo &ItemInfo, TLearningMode LearningMode)
{
    int result = ItemInfo.Interval;
    try {
        const int interval = ItemInfo.Interval;
        double n = 0, spread = 0;
        if (LearningMode == lmForceSubset || LearningMode == lmForceTopics) {
            // Integer division halves the interval, with 1 as the floor: 9 gives n = 4 and a
            // spread of 2, while 0 and 1 give 1 and 1.
            n = std::max(interval / 2, 1);
            spread = std::max(n / 2, 1.0);
        } else {
            const double af = std::clamp(ItemInfo.AF.ToDouble(), 1.01, 3.0);
            // A topic without an interval starts from the cubed factor: 2.0 gives 8 days.
            // Otherwise 10 days at 1.5 give 15, with a spread of 5.
            n = interval == 0 ? af * af * af : interval * af;
            n = Round(std::min(n, 44530.0));
            spread = n - interval;
        }
        result = MemoryServices().DisperseInterval(int(n), spread);
        if (result <= interval)
            result = interval + 1;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing topic interval"), &e);
    }
    // The clamp keeps 65536 from wrapping to 0 in the 16-bit result.
    return uint16_t(std::clamp(result, 0, 65535));
}

// x = 0 gives 1 - 10000 / 30000, a key of 1431655764; x = 10000 gives half the range, 1073741823.
// The floor of 1 keeps the divisor positive for very early values.
int32_t RepetitionOrdinal(double x)
{
    x = std::max(x + 10000, 1.0);
    return int32_t(Round((1 - x / (20000 + x)) * 2147483646.0));
}

// The cap applies while the value is still a double, since a Size above Scale would not fit the
// cast. Scale is the divisor and must be above 0.
int32_t FileSizeOrdinal(double Size, double Scale)
{
    return int32_t(std::min(std::nearbyint(Size / Scale * 2147483647.0), 2147483647.0));
}

// A failure yields 0, which sorts before ordinary keys, as if the repetition were very late.
int32_t LastRepetitionOrdinal(int ElementNo, int Default)
{
    try {
        return RepetitionOrdinal(MemoryServices().GetLastRepetitionDayNumber(ElementNo, Default));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get last repetition date for ") + ElementDescription(ElementNo), &e);
        return 0;
    }
}

int32_t FirstRepetitionOrdinal(int ElementNo, const TItemInfo &ItemInfo)
{
    try {
        return RepetitionOrdinal(MemoryServices().GetFirstRepetitionDate(ElementNo, ItemInfo));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get first repetition date for ") + ElementDescription(ElementNo), &e);
        return 0;
    }
}

void ComputeTotalKnowledge()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    try {
        int points = 3;
        if (!InputInteger(QStringLiteral("How many data points?\r\nEach may take up to 10 minutes!"), points,
                          TMaxLimit(100), TMinLimit(3)))
            return;
        const int today = db->Today();
        // This keeps the step at one day or more, so each row gets a day of its own.
        if (today < points + 1) {
            ErrorMsg(QStringLiteral("Too many times for the life of the collection"));
            return;
        }
        const int records = db->ItemInfoSize();
        auto box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
        box->Show(QStringLiteral("Computing total knowledge"), int64_t(records) * (points + 2));
        const QString fileName = db->GetReportPath() + QStringLiteral("/TotalKnowledge.csv");
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
        auto writeLine = [&file](const QString &line) {
            if (file.write(LearnerLineBytes(line)) < 0)
                throw EWriteError(QStringLiteral("Cannot write to \"%1\"").arg(file.fileName()));
        };
        writeLine(QStringLiteral("Date, Day, Knowledge"));
        // With today = 100 and 3 points the step is 25 and the rows fall on days 1, 26, 51, 76 and
        // 101. The position stays fractional, so rounding errors of the day do not add up.
        const double step = double(today) / (points + 1);
        double position = 1;
        int day = 1;
        int64_t visits = 0;
        TRecordsScope scope(*db);
        bool cancelled = false;
        do {
            const QString date = FormatDateTime(QStringLiteral("dd mmm yyyy"), db->DayNoToDate(day));
            box->Msg(QStringLiteral("Computing knowledge on ") + date);
            double sum = 0;
            for (int element = 1; element <= records && !cancelled; ++element) {
                ++visits;
                if (visits % 1000 == 1) {
                    box->ShowDone(double(visits));
                    cancelled = box->Break();
                }
                double d = 0, s = 0, r = 0;
                if (!cancelled && !db->IsDeleted(element) && db->GetDSRFromDay(element, day, d, s, r))
                    sum += r;
            }
            // The day cut short is not written. Rows finished before it stay in the file, which is
            // then not opened.
            if (cancelled)
                break;
            // The sum is written rounded half away from zero (it is never negative).
            writeLine(date + QStringLiteral(",%1,%2,").arg(day).arg(int64_t(std::floor(sum + 0.5))));
            position += step;
            day = int(Round(position));
        } while (day - step / 5 <= today);
        file.close();
        box.reset();
        if (!cancelled)
            ShellOpenWrittenFile(fileName);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute total knowledge"), &e);
    }
}
