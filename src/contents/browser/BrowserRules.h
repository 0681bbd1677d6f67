#pragma once
// The rules of the element browser that need no window: captions, the texts
// and colours of a row's cells by column header, column hints, the sort key
// of a header, the column table as the grid leaves it, the guards of the
// child commands and the combinations of two lists.
#include "core/Fonts.h"
#include "database/CollectionSettings.h"
#include "database/elements/ElementSets.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <vector>

class TDatabase;
struct TItemInfo;

// The caption of a browser type, before the element count: "Elements",
// "Outstanding: <first date>-<last date>" ... ("Unknown" for the types that
// have none of their own).
QString BrowserTypeCaption(TDatabase &db, TBrowserType type, const TBrowserParameters &params, bool simplified);
// "<type caption> (<n> elements)" or "<type caption> (no elements)"; in the
// simplified interface "<type caption> (<n>)" or the type caption alone.
QString BrowserCaption(const QString &typeCaption, int count, bool simplified);

struct TBrowserCell {
    QString Text;
    // The picture of the "Type" and "Title" cells (an icon number).
    int32_t Object = 0;
};
// The cells of a row, one per header, for the element of its record. The
// "Sel" cell keeps its mark (an empty one becomes "-"), except for a deleted
// element, whose cells all read "..." but its number.
QVector<TBrowserCell> BrowserRowCells(TDatabase &db, const QStringList &headers, int row, int element,
                                      const TItemInfo &record, const QString &mark);
// The background of a body cell by its header and text (clBtnFace for most).
TColor BrowserCellColor(const QString &header, const QString &text);
// The text colour on a background.
TColor BrowserTextColor(TColor background);
// The hint of a column; title is the row element's title, hasElement false
// for a row without one.
QString BrowserColumnHint(const QString &header, const QString &title, bool hasElement);
// The sort key of a column header; none for "Sel", "No" and unknown headers.
std::optional<TBrowserSort> SortKeyOfHeader(const QString &header);

// Stores the grid's columns in the table: every column of non-zero width
// gives its entry its header (cut to 8 characters) and width; columns of
// width 0 leave their entry as it was.
void StoreColumnLayout(const QStringList &headers, const QVector<int> &widths, TBrowserColumns &table);

// The information shown instead of a child browser of the type made in a
// browser of browserType; empty when the child is made.
QString ChildGuard(TBrowserType childType, TBrowserType browserType);

// The subset combinations of the browser's list (A) with a subset file (B).
enum TSubsetCombination { scAdd, scSubtract, scIntersect, scIntersperse };
// "ADD", "SUBTRACT", "INTRSECT", "INTERSPERSE": the name of the operand file.
QString CombinationWord(TSubsetCombination combination);
// The failure message of a combination.
QString CombinationFailure(TSubsetCombination combination);
