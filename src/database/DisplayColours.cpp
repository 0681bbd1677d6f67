// Pictures, colours and the outstanding count of element data.
#include "database/DisplayColours.h"

#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "database/Database.h"
#include "platform/Exceptions.h"
#include "platform/Numbers.h"

#include <cmath>

// Turns element data into what windows show: a picture index, row and cell colours, and the text
// of the outstanding count. The colour functions keep no state: numbers go straight into a shading
// helper, while grid texts are parsed first and give clWindow when they do not parse. The count
// text adds pending changes to the sizes of the collection's queues, and a failure there becomes a
// message and the word "Error".
int ElementImageIndex(TElementStatus Status, TElementType Type)
{
    if (Status == esDeleted)
        return 16;
    // Columns: pending, memorized, dismissed.
    static const int pictures[5][3] = {
        {155, 86, 153}, // topic
        {154, 34, 152}, // item
        {151, 151, 151}, // task
        {154, 154, 154}, // template
        {210, 211, 210}, // concept
    };
    // Keeps the index inside the 5 by 3 table; a deleted element has already returned, so this
    // catches only values outside the enumerations.
    if (Type > etConcept || Status > esDismissed)
        return 16;
    return pictures[Type][Status];
}

TColor RegistryMemberColor(int Format, TRegistryType RType)
{
    switch (RType) {
    case rtText:
        switch (Format) {
        case 1:
            return 0x42A9EE; // RTF
        case 2:
            return 0xFFEFEF; // HTML
        case 3:
            return 0xFFFFFF; // plain text file
        default:
            return 0xFFFF00;
        }
    case rtImage:
        switch (Format) {
        case 0:
            return 0x00FF00; // BMP
        case 1:
            return 0x91C8FF; // GIF
        case 2:
            return 0xFFFFFF; // JPG
        case 5:
            return 0x00FFFF; // PNG
        default:
            return 0x42A9EE;
        }
    case rtReference:
        return Format == 1 ? 0x00FFFF : 0xFFFFFF;
    default:
        return 0xFFFFFF;
    }
}

TColor PriorityColor(double P)
{
    // A curve that flattens as P grows: 0 gives 3, 30 gives 58 and 100 about 87.6, so small values
    // of P are told apart best.
    return PercentToColor(3 + 110 * P / (P + 30));
}

TColor RetentionColor(double X)
{
    // The fourth power stretches the upper end: 0.9 gives about 65.6, 0.5 only 6.25.
    return ShadeOfColor(clRed, 100, 10, 100 * std::pow(X, 4));
}

TColor StabilityColor(double S)
{
    // Half of the scale is reached at S = 1000; 100 is approached as S grows.
    return ShadeOfColor(clBlue, 100, 1, 100 * S / (S + 1000));
}

TColor PercentTextColor(const QString &Text)
{
    QString number = Text;
    number.remove(QLatin1Char('%'));
    double value = 0;
    if (!TryStrToFloat(number.trimmed(), value))
        return clWindow;
    return RetentionColor(value / 100);
}

TColor CasesTextColor(const QString &Text)
{
    double value = 0;
    if (!TryStrToFloat(Text.left(Text.size() - 1).trimmed(), value))
        return clWindow;
    return ShadeOfColor(clYellow, 200, 10, value);
}

TColor FractionTextColor(const QString &Text)
{
    double value = 0;
    if (!TryStrToFloat(Text.trimmed(), value))
        return clWindow;
    return ShadeOfColor(clRed, 0.9, 0.1, value);
}

QString OutstandingCountStr(TDatabase &db)
{
    QString text = QStringLiteral("Error");
    try {
        if (!db.Outstanding || !db.OutstandingItems || !db.OutstandingTopics || !db.Drill)
            throw Exception(QStringLiteral("The outstanding queues do not exist"));
        const int items = db.OutstandingItems->Size + db.dIOutstanding;
        const int topics = db.OutstandingTopics->Size + db.dTOutstanding;
        text = QStringLiteral("%1+%2").arg(items).arg(topics);
        const int drill = db.Drill->Size + db.dDrill;
        if (drill > 0)
            text += QStringLiteral("+%1").arg(drill);
        const int outstanding = db.Outstanding->Size;
        // Compares the bare sizes, without the pending changes: sizes 10 and 5 with 17 outstanding
        // append " (17)", with 15 nothing.
        if (db.OutstandingItems->Size + db.OutstandingTopics->Size < outstanding)
            text += QStringLiteral(" (%1)").arg(outstanding);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating the outstanding count"), &e);
        // Drops whatever part of the text was already built.
        text = QStringLiteral("Error");
    }
    return text;
}

QString OutstandingCountStr()
{
    TDatabase *db = Database();
    return db ? OutstandingCountStr(*db) : QStringLiteral("Error");
}
