#pragma once
// The tasklist editor: the record of one tasklist registry member (the
// concept that receives its tasks, the default value and time of its
// tasks), shown beside the member list of the tasklist registry window.
#include "registries/CallerType.h"
#include "registries/TasklistRegistry.h"

#include <QWidget>

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The typed default time and value, held to their ranges.
double ClampDefaultTime(double time);
double ClampDefaultValue(double value);

class TTasklistEditor : public QWidget {
    Q_OBJECT
public:
    explicit TTasklistEditor(QWidget *parent = nullptr);

    TTasklistRecord TheTasklist;
    int TasklistPosit = 0;

    QToolButton *LinkCategory;
    QPlainTextEdit *CategoryEdit;
    QLineEdit *ValueEdit, *PriorityEdit, *TimeEdit;
    QMenu *PopupMenu1;

    void DisplayTasklistData();
    // A concept accepted in the concept registry window.
    void ChangeCategory(int posit, TCallerType callerType);
    // "Concept": the concept registry window opens below the button and asks
    // for the concept that receives the tasklist's tasks.
    void LinkCategoryClick();
    void TimeEditExit();
    void ValueEditExit();
    void MIQuitClick();

signals:
    // The registry window comes to the front / takes the focus back.
    void BringRegistryToFront();
    void ReturnFocus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeRecord();
};
