#pragma once
// The title editor: a small window floating above the element window in
// which the shown element's title is typed by hand. The element window's
// caption follows the typed text while it is one line; Enter (or Save) stores
// it as one line, Esc (or Close) puts the stored title back. Only one editor
// exists at a time.
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TTitleEdit : public QWidget {
public:
    explicit TTitleEdit(QWidget *owner, int elementNo);
    ~TTitleEdit() override;

    // The element whose title is edited.
    int ElementNo = 0;
    QPlainTextEdit *TitleMemo = nullptr;
    QWidget *ButtonPanel = nullptr;
    QPushButton *Save = nullptr;
    QPushButton *CloseButton = nullptr;
    QPushButton *RestoreTitle = nullptr;

    void TitleMemoChange();
    // Esc cancels, Enter stores; true when the key was used.
    bool TitleMemoKeyDown(int key);
    void SaveClick() { StoreEditedTitle(); }
    void CloseButtonClick() { CancelEditing(true); }
    void RestoreTitleClick();
    void StoreEditedTitle();
    void CancelEditing(bool CallClose);
    // The memo one font line (plus 20 pixels) high, the window around it.
    void FitToFont();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool FClosing = false;
};

// Opens the editor on the element (Text: the title to start with; empty: the
// stored title), or brings an open one to the front.
void OpenTitleEditor(int ElementNo, const QString &Text = QString());
// Cancels and closes an open editor; false when none was open.
bool CloseTitleEditor();
// The open editor (null when none).
TTitleEdit *TitleEditor();
