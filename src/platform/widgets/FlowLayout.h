#pragma once
// A bar's layout that never makes its window wider than its widest item: the
// items stand in a row, left to right, and those that do not fit in the
// width given continue on the next row (the bar grows downwards). Hidden
// items take no room. A stretch item ends the items of the row that holds
// it, as a stretch at the end of a box layout does. The bar's least height
// follows its width: the height of the rows its items take.
#include <QLayout>
#include <QList>

class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget *parent = nullptr, int spacing = 1);
    ~TFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    // The number of rows the items take in the width given.
    int RowCount(int width) const;

private:
    // Places the items (only when place is set) in rect; the height used.
    int arrange(const QRect &rect, bool place, int *rows = nullptr) const;
    QList<QLayoutItem *> FItems;
};
