#pragma once
// Two small modal windows: one asks the user to pick one of several
// alternatives (TChoicesDlg, radio buttons), the other to switch options on and
// off (TChecksDlg, a check list). Each alternative or option carries a short
// key chosen by the caller, so callers test keys rather than positions. Both
// windows open where the last of them was closed. Two ready-made questions are
// built on the choice window: the code page for converting old texts, and what
// deleting a template does to its elements.
#include <QDialog>
#include <QString>
#include <QStringList>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

// The left and top edge at which the last choice or check window closed; both
// 0 (at start) means none: the window opens centred on the screen.
extern int ChoiceX;
extern int ChoiceY;

class TChoicesDlg : public QDialog {
    Q_OBJECT
public:
    explicit TChoicesDlg(QWidget *parent = nullptr);

    // Controls.
    QLabel *MessageLabel;
    QGroupBox *RadioGroup1; // "Select one of the following:"
    QList<QRadioButton *> Choices; // one per alternative, named "Choice1", "Choice2" ...
    QPushButton *OK, *Cancel, *CopyBtn;

    // Fields.
    QStringList TheNames;   // the keys of the alternatives
    QStringList TheChoices; // their captions
    QString TheResult;      // the key chosen; empty when none

    // Fills the window: the message and one radio button per caption; the
    // first one selected.
    void SetChoices(const QString &Message, const QStringList &Names, const QStringList &Captions);
    // The index (from 0) of the selected alternative; -1 for none.
    int ItemIndex() const;
    void OKClick();
    void CopyClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LayoutWindow();
};

class TChecksDlg : public QDialog {
    Q_OBJECT
public:
    explicit TChecksDlg(QWidget *parent = nullptr);

    // Controls.
    QLabel *MessageLabel;
    QListWidget *CheckListBox1;
    QPushButton *OK, *Cancel;
    QMenu *PopupMenu1;
    QAction *MISelectAll;   // "Select All", Ctrl+A
    QAction *InvSelectAll1; // hidden, Alt+A, the same

    // Fields.
    QString TheVariables;   // one letter per option; upper case: checked
    QStringList TheChoices; // the option captions
    QString TheResult;      // the letters with their case set by the checks

    void SetChecks(const QString &Message, const QString &Variables, const QStringList &Captions);
    bool Checked(int index) const;
    void SetChecked(int index, bool on);
    void SelectAllClick();
    void OKClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LayoutWindow();
};

// The windows while they are open, else null.
extern TChoicesDlg *ChoicesDlg;
extern TChecksDlg *ChecksDlg;

// The rules the windows follow.
// A letter of the check window's variables stands for a checked option when it
// is an upper-case letter A to Z.
bool IsCheckedLetter(QChar letter);
// Variables with each letter's case set by the checks (upper: checked).
QString CheckedLetters(const QString &Variables, const QList<bool> &Checked);
// The first option whose caption starts with the key, ignoring the case of
// "a".."z"; -1 for none.
int OptionOfKey(QChar key, const QStringList &Captions);
// The alternative whose caption marks the key as its accelerator ("&Detach"
// for D), ignoring the case of "a".."z"; -1 for none.
int ChoiceOfAccelerator(QChar key, const QStringList &Captions);

// Result := the key of the chosen alternative, empty on cancel. Keys and
// Captions must have the same number of members, at most 255, else "Wrong
// choices parameters" is reported and Result stays empty.
void ShowChoices(const QString &Message, const QStringList &Keys, QString &Result, const QStringList &Captions);
// The same, opening centred; the remembered position is left as it was.
void ShowChoicesCentered(const QString &Message, const QStringList &Keys, QString &Result,
                         const QStringList &Captions);
// The lines of List as alternatives; the chosen line's number (from 1), or -1.
int ChooseFromList(const QString &Message, const QStringList &List);
// Result := Variables with upper case for checked options and lower case for
// the others after OK, empty after Cancel. A length of Variables other than the
// number of captions is reported ("Wrong selection parameters:").
void ChooseChecks(const QString &Message, const QString &Variables, const QStringList &Captions, QString &Result);
void ChooseChecksCentered(const QString &Message, const QString &Variables, const QStringList &Captions,
                          QString &Result);

// The code page for converting old texts to Unicode; "Other" asks for a number
// from 37 to 65001. False, CodePage unchanged, when cancelled.
bool ChooseCodePage(int &CodePage);
// "I" (impose the template), "D" (detach it), "C" (cancel) or empty.
void ChooseTemplateDeleteMode(QString &Mode);
