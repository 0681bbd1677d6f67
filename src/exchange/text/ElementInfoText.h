#pragma once
// The element-record block of the transfer text of an element, its writer and
// its reader.
#include <QString>
#include <QStringList>

struct TItemInfo;
struct TElementData;

// Appends the "Begin ElementInfo #" block of element ElementNo's record (read
// from the process-wide collection): title, type, status, learning data,
// reference, the concept and task groups when the element has them, and the
// root article. On a failure appends nothing more and reports it.
void ElementInfoToText(int ElementNo, const TItemInfo &ItemInfo, QStringList &List);

// "Title=" and the other one-line values: trimmed at both ends, each inner CR
// becomes Mark, each LF is removed.
QString OneLineValue(QString text, QChar mark);

// Reads the keys after "Title=" up to "End ElementInfo #" into the record,
// popping them from the front of List; false when a key was missing or out of
// order (reported; the record keeps what was read).
bool ReadElementInfoKeys(QStringList &List, TElementData &Data);

// A "d.m.y" date (two-digit years below 87 are 20xx, others 19xx); false for
// a text that is no valid date.
bool DecodeDayMonthYear(const QString &text, double &date);
