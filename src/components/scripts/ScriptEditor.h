#pragma once
// The script editor: the text of one script member in a memo, the commands
// offered as ready-made lines by its context menu, saved over the shared
// member (every component that uses it changes) or into a copy for this
// component alone.
#include <QDialog>

class QMenu;
class QPlainTextEdit;
class QPushButton;
class TScriptRegistry;

class TScriptEditor : public QDialog {
    Q_OBJECT
public:
    TScriptEditor(TScriptRegistry *registry, int scriptItem, int compNo, QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QPushButton *OK, *Cancel, *SaveBtn, *Clone;
    QMenu *PopupMenu1;

    bool Modified = false;
    int UserNo = 0;
    int CompNo = 0;
    // The member edited; a clone's after a clone.
    int ScriptItem = 0;

    void FormShow();
    void OKClick();
    void SaveBtnClick();
    void CloneClick();
    // Esc in the memo: a changed text is saved after a question; the window
    // closes either way.
    void Memo1Escape();
    bool SaveScriptChanges();
    // Yes: change the shared script, No: a copy for this component, Cancel.
    int AskGlobalScriptChange();
    // Puts text at the caret in place of the selection.
    void InsertText(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    TScriptRegistry *FRegistry;
};

// The element window's "Script" command: edits the member, and returns the
// member the component is to use (a clone's when one was made).
int EditScript(TScriptRegistry *registry, int scriptItem, int compNo, QWidget *owner);
