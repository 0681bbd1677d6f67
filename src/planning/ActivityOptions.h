#pragma once
// The Activity Options dialog: the alternatives of one slot of the schedule,
// up to seven activities with their lengths, of which the day's copy takes
// one at random or by the day of the week, and the slot's maximum length. The
// result goes back into the row's Activity text as a choice group
// "{#R: 30 Reading | 20 Writing}" ("#D:" by day).
#include <QDialog>
#include <QList>
#include <QString>

class QLineEdit;
class QRadioButton;
class QToolButton;
class QPushButton;
class TScheduleTable;
class TStringGrid;

inline constexpr int MaxActivityChoices = 7;

struct TActivityChoice {
    QString Activity;
    QString Len; // minutes as typed
    bool operator==(const TActivityChoice &) const = default;
};

struct TChoiceGroup {
    bool ByDay = false;
    QList<TActivityChoice> Choices;
};

// The choices a row's Activity text holds: a group's choices with lengths
// above maxLen cut to it; any other text is the only choice with lengthText.
TChoiceGroup ReadChoiceGroup(const QString &text, int maxLen, const QString &lengthText);
// The Activity text of the choices whose activity is not empty: lengths read
// as whole numbers (maxLen when unreadable or larger), activities trimmed with
// inner line breaks as U+00A9; one choice is its activity alone.
QString ChoiceGroupText(const TChoiceGroup &group, int maxLen);

class TPlanParamDlg : public QDialog {
    Q_OBJECT
public:
    TPlanParamDlg(TScheduleTable &plan, QWidget *parent = nullptr);

    bool Modified = false;
    quint16 MaxLen = 0;
    QString ActivitiesStr;

    TStringGrid *StringGrid1;
    QLineEdit *LengthEdit, *MarginEdit;
    QRadioButton *Random, *ByDay;
    QPushButton *OK, *Cancel;
    QToolButton *Save;

    void FormShow();
    void LoadChoices();
    void OKClick();
    void SaveClick();
    void CancelClick();
    void DeleteChoice();
    // Columns 0 and 2 60 pixels wide, column 1 the rest; rows share the height.
    void FitGrid();
    // The choices as the grid shows them.
    TChoiceGroup Choices() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TScheduleTable &FPlan;
};

// The plan's "&Activities" command on its selected row: the dialog, then the
// row's requested length takes the edited maximum.
void EditActivityOptions(TScheduleTable &plan, QWidget *parent);
