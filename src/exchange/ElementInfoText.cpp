/*
 * Appends to the list a begin and an end line, both carrying the element number.
 */
#include "exchange/ElementInfoText.h"

void ElementInfoToText(int ElementNo, const TItemInfo &, QStringList &List)
{
    List << QStringLiteral("Begin ElementInfo #") + QString::number(ElementNo)
         << QStringLiteral("End ElementInfo #") + QString::number(ElementNo);
}
