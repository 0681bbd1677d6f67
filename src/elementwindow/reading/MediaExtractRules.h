#pragma once
// The rules of extracts from sounds, videos, video-site pages and pictures:
// the child's title, the parent's next portion, the child's priority, the
// outline of the kept part of a picture and the fields of a video player
// page; and the encyclopedia address the import menu opens.
#include <QRect>
#include <QString>
#include <QStringList>

// "Ex: " + start + "-" + end + ": " + caption, positions in milliseconds.
QString MediaExtractTitle(int StartMs, int EndMs, const QString &Caption);
// "Ex: " + start + "-" + stop + ": " (+ name + ": ") + title, in seconds.
QString VideoExtractTitle(double StartSec, double StopSec, const QString &Name, const QString &Title);
// The parent's next portion after the extract Start..End of a recording of
// Length ms: unless the extract reached the end, it starts 5 ms before End
// (at least 0) with an open end (0). False when the extract reached the end
// (the positions are left alone then).
bool NextMediaPortion(int End, int Length, int &NextStart, int &NextEnd);
// The priority of a media extract: (0.5 + 0.3 x random) x the parent's
// priority + 3 (random from 0 to 1).
double MediaExtractPriority(double ParentPriority, double Random);
// The kept part of a picture of the size, from its left, top, right and bottom
// edges in percent.
QRect PictureExtractOutline(double X, double Y, double W, double H, int Width, int Height);

// The positions on a video player page, from the values of its inputs in
// document order: the fourth, fifth and sixth hold the current position, the
// start and the stop as hours:minutes:seconds; each is read in seconds (0
// when it does not parse). False when the page has fewer than six inputs.
bool VideoPagePositions(const QStringList &Inputs, double &Start, double &Mark, double &Stop);
// A named range of the page's list: the option's text is its name, its value
// the start and stop in hours:minutes:seconds separated by a blank.
struct TVideoRange {
    QString Name;
    double Start = 0, Stop = 0; // seconds
};
TVideoRange VideoPageRange(const QString &Text, const QString &Value);
