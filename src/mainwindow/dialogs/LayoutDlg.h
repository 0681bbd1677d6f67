#pragma once
// The layout manager: the saved layouts, sorted, with the default and the
// current one; apply, delete, save, make default.
#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class TLayoutDlg : public QDialog {
    Q_OBJECT
public:
    explicit TLayoutDlg(QWidget *parent = nullptr);

    QListWidget *ListBox1;
    QLabel *DefaultLabel, *CurrentLabel;
    QPushButton *Apply, *Delete, *Save, *Default, *CloseBtn;
    QCheckBox *EscBox;

    void FillList();
    void UpdateLabels();
    // The selected layout's name (empty when none).
    QString Selected() const;
    void ApplyClick();
    void DeleteClick();
    void SaveClick();
    void DefaultClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
