#pragma once
// The figures of the statistics window: 41 named rows (name, value) filled
// from the open collection's header, the pending changes of a graded but not
// yet committed repetition, the figures of the day, the queues, the alarm and
// the learning mode. A row is known only by its name, wherever it stands; a
// name the model does not know keeps its value. The window shows the rows on
// a string grid and hands edits, row moves and hints to the model.
#include "platform/DateTime.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class TDatabase;

inline constexpr int StatRowCount = 41;
// The rows in their default order.
const QStringList &DefaultStatRowNames();
// The order of the rows for the run: a window made later shows the order the
// user last dragged them into. Not kept beyond the run.
extern QStringList StatRowNames;

struct TStatRow {
    QString Name;
    QString Value;
};

// How a value cell is drawn: Custom false draws it normally.
struct TStatCellLook {
    bool Custom = false;
    QColor Background;
    QColor Text;
    bool Bold = false;
};

// The texts of the "Protection" and "Review" rows.
QString ProtectionText(TDatabase &db);
QString ReviewStateText(TDatabase &db);
// A typed value: every "," removed, read with "." as the decimal point
// (value kept when it does not convert), limited to max and then to min;
// text becomes the value with three decimals.
double ReadEditedValue(QString &text, double value, double max, double min);
// "fixed n": n decimals, "." and no thousands separators; a small negative
// value keeps its minus sign ("-0.000").
QString FixedText(double value, int decimals);
// The description of a row for its hint ("" for a row without one).
QString StatRowDescription(const QString &name);

// The two labels of the status bar and whether the day's maximum outstanding
// count was raised.
struct TStatusBarTexts {
    QString Memorized;
    QString Outstanding;
};

class TStatsModel {
public:
    // The rows in the order of StatRowNames, values empty.
    TStatsModel();

    QList<TStatRow> Rows;
    // The grid's current row (Update makes it 1, the second row).
    int CurrentRow = 1;

    // The open collection, or null.
    static TDatabase *OpenCollection();

    // Recomputes every row but the clock rows; false (nothing changed) while
    // no collection is open. A failure ends the pass with "Error displaying
    // process statistics" (rows filled so far keep their values).
    bool Update();
    // The clock rows "Date", "Alarm" and "Time". With keepAlarm the "Alarm"
    // value is left alone (the user is typing into it). alarmDisplay gets the
    // time left to a coming alarm ("" when there is none to show). The
    // session of the day starts again at now after a warning about the clock.
    void UpdateTime(bool keepAlarm, QString *alarmDisplay = nullptr);
    // The status bar's labels; raises the day's maximum outstanding count
    // when more is outstanding now. False without a collection or after a
    // reported failure ("Error updating status bar").
    bool StatusBarTexts(TStatusBarTexts &texts);

    int RowOf(const QString &name) const;
    QString Value(const QString &name) const;
    // A dragged row: the row moves with its value and StatRowNames takes the
    // new order.
    void MoveRow(int from, int to);
    // Enter on a typed value of a row. Returns the text the edit left in the
    // cell (the read value with three decimals) or, for a row that cannot be
    // edited, shows "<name> entry cannot be modified" and returns the text
    // unchanged. The caller runs Update afterwards.
    QString EditRow(int row, const QString &typed);
    // The hint of a row: "<description>: <value>".
    QString RowHint(int row) const;
    TStatCellLook CellLook(int row) const;

private:
    void fillRow(TStatRow &row, TDatabase &db, double R);
};
