#pragma once
// The element-record block of the transfer text of an element.
#include <QStringList>

struct TItemInfo;

// Appends the "Begin ElementInfo #" block of element ElementNo's record. For
// now the block holds its opening and closing lines only; the record's lines
// come with the collection import and export.
void ElementInfoToText(int ElementNo, const TItemInfo &ItemInfo, QStringList &List);
