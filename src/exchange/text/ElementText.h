#pragma once
// Reading one element block of a transfer text into an element-data record.
#include <QStringList>

class TComponentData;
class TDatabase;
struct TElementData;

// Zeroes Data and sets its target element, its component set (whose element
// becomes ElementNo) and the four reading flags; an item gets the
// collection's default item record.
void InitElementData(TElementData &Data, TDatabase *Database, int ElementNo, TComponentData *ComponentData,
                     bool ReadComponents, bool ReadRepHist, bool TemplateOnly, bool KeepSlot);

// Parses one element block from the front of List (the lines it reads are
// removed): the element's place, its info block, its components when
// Data.ReadComponents and its repetition history when Data.ReadRepHist. A
// block whose number lies within ElementMap's range takes the mapped number
// as its target. False when the block broke off (reported).
bool ReadElementFromText(QStringList &List, TElementData &Data, const class TNumberMap *ElementMap = nullptr);
