#pragma once
// The collection password dialog: asks for the password of a protected
// collection (and for the old and the new one when the options change it).
// The stored password keeps only its first ten characters.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Whether the typed text passes for the expected (stored) password: when it
// equals it, or, for a stored password cut at the ten characters kept, when it
// is longer and begins with it.
bool PasswordAccepted(const QString &typed, const QString &expected);

class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget *owner = nullptr);

    // The expected password.
    QString Password;
    QLabel *PasswordCommand;
    QLineEdit *PasswordEdit;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    // An empty prompt shows "Enter password:".
    void SetPrompt(const QString &prompt);
    // OK closes only with an accepted password; otherwise "Wrong password" is
    // shown and the dialog stays. Cancel (and Esc) close at once.
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
