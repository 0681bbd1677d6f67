#pragma once
// The component order editor: the components of the displayed element in a
// grid whose rows the user drags into a new order; OK renumbers them.
#include <QDialog>
#include <QVector>
#include <functional>

class QFrame;
class QPushButton;
class TComponentData;
class TStringGrid;

class TOrderEditor : public QDialog {
public:
    // The grid of data's components; apply receives the new order (entry i:
    // the number before the reordering of the component that becomes i).
    TOrderEditor(QWidget *parent, TComponentData &data, std::function<void(const QVector<int> &)> apply);

    TStringGrid *StringGrid1;
    QFrame *Panel1;
    QPushButton *OK, *Cancel;

    void FormShow();
    void FormResize();
    void StringGrid1RowMoved();
    // The numbers the rows carry, top to bottom.
    QVector<int> Order() const;
    void OKClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TComponentData &FData;
    std::function<void(const QVector<int> &)> FApply;
};
