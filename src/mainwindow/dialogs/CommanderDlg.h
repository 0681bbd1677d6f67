#pragma once
// The commander: a stay-on-top dialog that runs one of 52 named commands
// chosen by typing the beginning of its name, on the left by the command's
// own name, on the right by a custom name the user gave it. The custom names
// and the side that had the focus are kept in bin/commands.ini of the program
// folder: read when the dialog is made (once, at start-up), written when it
// is destroyed.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TMemIniFile;
class TQVMain;

struct TCommanderCommand {
    const char *Name; // the command's identity
    const char *Hint;
    void (*Run)(TQVMain &main);
};

// The 52 commands, numbered 1 to 52 in this order.
const std::vector<TCommanderCommand> &CommanderCommands();
// Runs the command whose Name equals the text exactly; false (nothing run)
// for any other text.
bool RunCommand(TQVMain &main, const QString &name);
// The numbers (1-based) of the commands whose name (or custom name, when
// custom) begins with the prefix in any letter case, in command order.
QList<int> FilterCommands(const QString &prefix, const QStringList &names);

class TCommanderDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCommanderDlg(TQVMain *main, QWidget *parent = nullptr);
    ~TCommanderDlg() override;

    // Controls.
    QLineEdit *CommandLine, *OCommandLine;
    QListWidget *CommandBox, *OCommandBox;
    QLabel *HintArea;
    QPushButton *OK, *Cancel, *Rename, *Button1;

    // The custom name of every command (index: number - 1), and whether the
    // custom side had the focus when the dialog last closed.
    QStringList CustomNames;
    bool CustomFocus = false;

    // The side that acts (the custom side when true).
    bool CustomSide() const { return FCustomSide; }
    void SetCustomSide(bool custom);

    // Enter or OK: runs the selected command of the active side.
    void Execute();
    // Esc or Cancel.
    void CloseCommander();
    void RenameClick();
    void DefaultClick();
    // Refills both lists from the edit of a side.
    void Filter(bool custom);
    // The command numbers listed, top to bottom, on a side.
    QList<int> Listed(bool custom) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The row of a side's list that carries the command (-1 when none).
    int rowOf(QListWidget *list, int command) const;
    int selectedCommand(bool custom) const;
    void selectInBoth(int command);
    void colourLists();
    void writeFile();

    TQVMain *FMain;
    std::unique_ptr<TMemIniFile> FIni;
    bool FCustomSide = false;
    bool FFilling = false;
};
