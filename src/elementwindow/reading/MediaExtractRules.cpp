/*
 * Works out the titles, priorities, positions and outlines that media extracts need, from plain
 * arguments only. The functions keep no state and touch neither window nor database, so the window
 * code calls them at the right moment and applies what they return.
 */
#include "elementwindow/reading/MediaExtractRules.h"

#include "components/VideoLinks.h"
#include "core/text/DateText.h"

#include <QUrl>
#include <cmath>

QString MediaExtractTitle(int StartMs, int EndMs, const QString &Caption)
{
    return QStringLiteral("Ex: ") + FormatMilliseconds(StartMs) + u'-' + FormatMilliseconds(EndMs)
           + QStringLiteral(": ") + Caption;
}

QString VideoExtractTitle(double StartSec, double StopSec, const QString &Name, const QString &Title)
{
    const QString title = Name.isEmpty() ? Title : Name + QStringLiteral(": ") + Title;
    return QStringLiteral("Ex: ") + FormatSecondsValue(StartSec) + u'-' + FormatSecondsValue(StopSec)
           + QStringLiteral(": ") + title;
}

bool NextMediaPortion(int End, int Length, int &NextStart, int &NextEnd)
{
    if (End >= Length)
        return false;
    // Steps back 5 ms, so with End 8000 of 60000 the next portion starts at 7995.
    NextStart = std::max(0, End - 5);
    NextEnd = 0;
    return true;
}

double MediaExtractPriority(double ParentPriority, double Random)
{
    // Parent priority 20 gives 13 to 19; a parent at 4 gives 5 to 6.2, above its own.
    return (0.5 + 0.3 * Random) * ParentPriority + 3;
}

QRect PictureExtractOutline(double X, double Y, double W, double H, int Width, int Height)
{
    const int left = int(std::nearbyint(X / 100 * Width));
    const int top = int(std::nearbyint(Y / 100 * Height));
    const int right = int(std::nearbyint(Width * W / 100));
    const int bottom = int(std::nearbyint(Height * H / 100));
    // QRect corners are inclusive, hence the minus one: edges 10% and 50% of 200 pixels become
    // columns 20 to 99, a width of 80.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool VideoPagePositions(const QStringList &Inputs, double &Start, double &Mark, double &Stop)
{
    const auto seconds = [&Inputs](int index) {
        double hours = 0;
        // value() returns an empty string past the end of the list, so a short page cannot cause
        // an index failure here.
        return ParseTimeToHours(Inputs.value(index).trimmed(), hours) ? hours * 3600 : 0.0;
    };
    Mark = seconds(3);
    Start = seconds(4);
    Stop = seconds(5);
    return Inputs.size() >= 6;
}

TVideoRange VideoPageRange(const QString &Text, const QString &Value)
{
    TVideoRange range;
    range.Name = Text;
    int start = 0, stop = 0;
    ParseHoursRange(Value, start, stop);
    range.Start = start;
    range.Stop = stop;
    return range;
}
