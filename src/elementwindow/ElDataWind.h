#pragma once
// The element data window: everything the collection knows about one element
// in 49 cells ("label: value"), seven categories of seven. One refresh also
// writes the element window's learning-bar labels, its navigation bar's hint
// and the status bar's one-line summary, so the three views agree. After a
// grade it previews the outcome that Next will commit.
#include "memory/MemoryModel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QMenu;
class QAction;
class QPushButton;
class TCategoryButtons;
struct TItemInfo;

// The cell table: the key by which code addresses a cell, its hint and its
// short label ("?" for the key itself); an empty key is an empty cell.
struct TElDataCell {
    const char *Key;
    const char *Label;
    const char *Hint;
};
inline constexpr int ElDataCellCount = 49;
extern const TElDataCell ElDataCells[ElDataCellCount];
extern const char *const ElDataCategories[7];

class TElDataWind : public QWidget {
    Q_OBJECT
public:
    explicit TElDataWind(QWidget *parent = nullptr);
    ~TElDataWind() override;

    TCategoryButtons *QV17Stats;
    QMenu *PopupMenu;
    QAction *MIDifficulty, *MIRestoreLayout, *MIElementWindow, *MIFormatIntervals;
    // Intervals worded (years, months, days), or whole days.
    bool FormatIntervals = true;

    // The cell of the key: caption label + ": " + Value (Value alone for an
    // empty label), hint, and icon (-1: none). "Field not found " + key for
    // an unknown key.
    void SetRow(const QString &Key, const QString &Value, int ImageIndex);
    void SetRowText(const QString &Key, const QString &Value) { SetRow(Key, Value, -1); }
    // The button of a key (null for none) and its caption.
    QPushButton *Cell(const QString &Key) const;
    QString CellText(const QString &Key) const;
    QString IntervalText(double Days) const;

    // The full refresh for an element.
    void Update(int Element);
    // The element of the last refresh (0: none yet).
    int ShownElement() const { return FShownElement; }
    // True when the last refresh showed the element as its record stands
    // now: the same element, its record unchanged since.
    bool ShowsAsStored(int Element) const;
    void ClearRepetitionData();
    // The preview of a graded item's outcome.
    void ShowItemRepetitionData(const TItemOptimizationData &OptimizationData);
    // The next interval of a reviewed topic.
    void ShowTopicRepetitionData(int NewInterval);

    void SetStandardBounds(int X, int Y);
    void GetOptimumSize(int &W, int &H) const;

    // The information box of a clicked cell.
    void QV17StatsButtonClicked(QPushButton *button);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void UpdateExt(int Element);
    // Leaves the element window's title and menu bars free when the window
    // comes up at its standard place.
    void KeepClearOfElementWindowBars();
    // The standard place while the window still stands there (empty once it
    // was shown or placed elsewhere).
    QRect FStandardPlace;
    int FShownElement = 0;
    // The element's record as the last refresh read it.
    QByteArray FShownRecord;
};

// The element data window while it exists (null otherwise).
TElDataWind *ElDataWind();
