/*
 * Asks for a password and compares it with the Password field, which the caller has to set before
 * running the dialog. OK and Cancel both end in done(), which holds the dialog open while an
 * accepting result comes with a wrong text. The child widgets are placed by hand in resizeEvent.
 */
#include "mainwindow/dialogs/PasswordDialog.h"

#include "core/Messages.h"
#include "database/elements/DataRecord.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// With ten characters kept, a stored "abcdefghij" also accepts "abcdefghijkl", but a stored "abc"
// does not accept "abcd".
bool PasswordAccepted(const QString &typed, const QString &expected)
{
    if (typed == expected)
        return true;
    // Only a password cut to the stored length may have been typed longer.
    return expected.size() == MaxPasswordLength && typed.size() > MaxPasswordLength && typed.startsWith(expected);
}

TPasswordDlg::TPasswordDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Password"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    // The children do not exist yet, but a hidden widget gets its resize event only when shown, so
    // resizeEvent finds them created.
    resize(320, 130);
    PasswordCommand = new QLabel(QStringLiteral("Enter password:"), this);
    PasswordCommand->setObjectName(QStringLiteral("PasswordCommand"));
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    PasswordEdit->setFocus();
}

void TPasswordDlg::SetPrompt(const QString &prompt)
{
    PasswordCommand->setText(prompt.isEmpty() ? QStringLiteral("Enter password:") : prompt);
}

void TPasswordDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // With a line height of 16 the edit field starts at 32 and is 26 high; its bottom is 57, so
    // the buttons start at 69.
    const int w = width() - 35;
    const int line = fontMetrics().height();
    PasswordCommand->setGeometry(10, 10, w, line + 4);
    PasswordEdit->setGeometry(10, 16 + line, w, line + 10);
    const int buttonTop = PasswordEdit->geometry().bottom() + 12;
    OKBtn->setGeometry(width() / 2 - 90, buttonTop, 80, line + 12);
    CancelBtn->setGeometry(width() / 2 + 10, buttonTop, 80, line + 12);
}

void TPasswordDlg::done(int result)
{
    if (result == QDialog::Accepted && !PasswordAccepted(PasswordEdit->text(), Password)) {
        // (Changing the stay-on-top style of a shown window would hide it and
        // end its modal loop: the message box opens above it instead.)
        InfoMsg(QStringLiteral("Wrong password"));
        // Selected, so that the next typing replaces the wrong text.
        PasswordEdit->selectAll();
        PasswordEdit->setFocus();
        return;
    }
    QDialog::done(result);
}
