#pragma once
// The rules of extracts from sounds, videos, video-site pages and pictures:
// the child's title, the parent's next portion, the child's priority and the
// outline of the kept part of a picture.
#include <QRect>
#include <QString>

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
