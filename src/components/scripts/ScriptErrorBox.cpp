/*
 * Builds the modal box for a script error: an icon beside the message with OK and Cancel below,
 * whose clicks end the dialog as accepted or rejected, so that the caller can tell going on from
 * stopping.
 */
#include "components/scripts/ScriptErrorBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TScriptErrorBox::TScriptErrorBox(const QString &message, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ScriptErrorBox"));
    setWindowTitle(QStringLiteral("Error"));
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    // The interpreter joins its message with CR LF; the label gets plain LF.
    MsgLabel = new QLabel(QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    MsgLabel->setObjectName(QStringLiteral("MsgLabel"));
    MsgLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("Ok"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    // Esc and the window's close button end in reject too, so the caller sees them as Cancel.
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(MsgLabel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}
