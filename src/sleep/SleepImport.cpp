// Sleep blocks from a comma-separated file exported from a spreadsheet: one
// episode a line as "day number, start hour, end hour", the hours either
// decimal (22.5) or with a colon (22:30); further fields are ignored.
#include "sleep/SleepData.h"

#include "core/text/DateText.h"
#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QRegularExpression>

namespace {

double ReadHours(const QString &field)
{
    const QString text = field.contains(QLatin1Char(':')) ? ColonTimeToDecimal(field) : field;
    bool ok = false;
    const double hours = text.trimmed().toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid number of hours").arg(field));
    return hours;
}

} // namespace

void TSleepClass::ImportFromExcel(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    file.close();

    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = DecodeText(bytes).split(lineEnd);
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        try {
            QString rest = line;
            const QString dayField = NextToken(rest, QLatin1Char(','));
            if (dayField.isEmpty())
                continue;
            bool ok = false;
            const qlonglong day = dayField.trimmed().toLongLong(&ok);
            // Day numbers are 16-bit: anything else is an error of the line,
            // never a day to grow the timeline to.
            if (!ok || day < 1 || day > MaxSleepDay)
                throw ERangeError(QStringLiteral("Wrong day number: ") + dayField);
            GrowTo(static_cast<int>(day));
            const QString startField = NextToken(rest, QLatin1Char(','));
            if (startField.isEmpty())
                continue;
            const QString endField = NextToken(rest, QLatin1Char(','));
            if (endField.isEmpty())
                continue;
            const TDateTime midnight = SleepDayToDate(static_cast<double>(day));
            const TDateTime start = midnight + ReadHours(startField) / 24;
            TDateTime end = midnight + ReadHours(endField) / 24;
            if (end < start)
                end += 1;
            // A block the timeline file cannot keep would be lost at the next
            // save: it is an error of the line.
            if (!SleepFileHolds(start - SleepDayBase + 1, end - SleepDayBase + 1))
                throw ERangeError(QStringLiteral("Wrong hours: ") + startField + u',' + endField);
            if (BlockCount(static_cast<int>(day)) >= MaxBlocksPerDay)
                throw ERangeError(QStringLiteral("A day holds at most %1 timeline blocks").arg(MaxBlocksPerDay));
            if (BlocksInTime(start, end))
                InfoMsg(QStringLiteral("Timeline block conflict on ") + FormatDateTimeLong(start));
            AppendToDay(static_cast<int>(day), TMemSleepBlock{start, end, SleepFlagTrue, SleepFlagTrue});
        } catch (const std::exception &) {
            if (AskYesNoCancel(QStringLiteral("Error in spreadsheet data. Do you want to abort?\r\nLine=\"") + line
                               + QStringLiteral("\""))
                == mrYes)
                break;
        }
    }
    Modified = true;
}
