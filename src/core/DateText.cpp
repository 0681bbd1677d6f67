/*
 * Formats a date-time as US English text, answering "Date error" for values that are not finite,
 * too large or not convertible.
 */
#include "core/DateText.h"

#include <QLocale>
#include <cmath>

QString FormatDateTimeLong(TDateTime value)
{
    if (!std::isfinite(value) || std::fabs(value) > 2958465.0)
        return QStringLiteral("Date error");
    const QDateTime dt = DateTimeToQDateTime(value);
    if (!dt.isValid())
        return QStringLiteral("Date error");
    QString s = QLocale(QLocale::English, QLocale::UnitedStates).toString(dt, QStringLiteral("MMM dd, yyyy, hh:mm:ss"));
    // The ten characters chopped are exactly this midnight suffix.
    if (s.endsWith(QLatin1String(", 00:00:00")))
        s.chop(10);
    return s;
}
