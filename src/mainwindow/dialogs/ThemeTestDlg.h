#pragma once
// Theme testing: a list of the themes and a few sample controls to judge them
// by. Choosing a listed name applies it at once; OK makes the theme in force
// the collection's, Cancel goes back to the theme that was in force when the
// dialog opened, Esc closes and keeps the look without storing it.
#include <QDialog>

class QAction;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TStringGrid;

class TThemeTestDlg : public QDialog {
    Q_OBJECT
public:
    explicit TThemeTestDlg(QWidget *parent = nullptr);

    QComboBox *ThemeBox;
    TStringGrid *StringGrid1;
    QPlainTextEdit *Memo1;
    QPushButton *OKBtn, *CancelBtn;
    QAction *MIClose;

    void ThemeBoxChange(const QString &text);
    void OKBtnClick();
    void CancelBtnClick();
    void MICloseClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString FPrevious;
};
