/*
 * Converts between a position in the pending queue and a percentage of its length, and runs the
 * dialog that asks for either. AskPendingPosition works out the queue size and the place to offer,
 * then hands both to TSetPendingDlg, whose two fields rewrite each other through the conversion
 * functions. The Modifying flag keeps one rewrite from setting off the next. The queue itself is
 * only read here; the outcome is a position handed back to the caller.
 */
#include "memory/priority/PendingPlacement.h"

#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

double PendingPlacementOf(int position, int s)
{
    // Also keeps the division below from dividing by zero. For a longer queue, position 3 of 5
    // gives 2 x 100 / 4 = 50.
    if (s < 2)
        return 100;
    if (position < 1)
        return 0;
    return std::min(double(position - 1) * 100 / (s - 1), 100.0);
}

int PendingPositionOf(double placement, int s)
{
    // The placement is not limited here, so the dialog checks for 0..100 before calling. 50 % of 5
    // places gives Round(2) + 1 = 3.
    return int(Round(placement / 100 * (s - 1)) + 1);
}

bool AskPendingPosition(int element, int &position)
{
    TDatabase *db = Database();
    TQueue *pending = db ? db->Pending.get() : nullptr;
    position = pending ? pending->Locate(element) : 0;
    // An absent element would lengthen the queue, so one place is added for it: with 10 others
    // queued the choice is 1..11. Without a collection the size is 1.
    const int s = (pending ? pending->Size : 0) + (position == 0 ? 1 : 0);
    if (position < 2)
        position = s;
    auto dialog = std::make_unique<TSetPendingDlg>(s, position);
    const bool ok = ShowModal(dialog.get()) == QDialog::Accepted;
    // Copied after Cancel too, when it still holds the offered position, so callers must go by the
    // result and not by a changed position.
    position = dialog->Position;
    return ok;
}

TSetPendingDlg::TSetPendingDlg(int s, int position, QWidget *owner) : QDialog(owner), Position(position), S(s)
{
    setObjectName(QStringLiteral("SetPendingDlg"));
    setWindowTitle(QStringLiteral("Pending queue"));
    SizeLabel = new QLabel(QStringLiteral("Pending queue size: ") + QString::number(s), this);
    SizeLabel->setObjectName(QStringLiteral("SizeLabel"));
    PositionEdit = new QLineEdit(this);
    PositionEdit->setObjectName(QStringLiteral("PositionEdit"));
    PlacementEdit = new QLineEdit(this);
    PlacementEdit->setObjectName(QStringLiteral("PlacementEdit"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Position"), PositionEdit);
    form->addRow(QStringLiteral("Place&ment [%]"), PlacementEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SizeLabel);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(PositionEdit, &QLineEdit::textChanged, this, [this] { PositionEditChange(); });
    connect(PlacementEdit, &QLineEdit::textChanged, this, [this] { PlacementEditChange(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    showStored();
}

void TSetPendingDlg::showStored()
{
    Modifying = true;
    PositionEdit->setText(QString::number(Position));
    PlacementEdit->setText(QString::number(Round(PendingPlacementOf(Position, S))));
    Modifying = false;
    PositionEdit->selectAll();
}

void TSetPendingDlg::PositionEditChange()
{
    int p = 0;
    // A half-typed or out-of-range number leaves the placement field as it was.
    if (Modifying || !TryStrToInt(PositionEdit->text().trimmed(), p) || p < 1 || p > S)
        return;
    Modifying = true;
    PlacementEdit->setText(QString::number(Round(PendingPlacementOf(p, S))));
    Modifying = false;
}

void TSetPendingDlg::PlacementEditChange()
{
    double x = 0;
    // Written as a negated range test so that NaN is turned away as well.
    if (Modifying || !TryStrToFloat(PlacementEdit->text().trimmed(), x) || !(x >= 0 && x <= 100))
        return;
    Modifying = true;
    PositionEdit->setText(QString::number(PendingPositionOf(x, S)));
    Modifying = false;
}

void TSetPendingDlg::OKBtnClick()
{
    int p = 0;
    double x = 0;
    if (!TryStrToInt(PositionEdit->text().trimmed(), p) || p < 1 || p > S ||
        !TryStrToFloat(PlacementEdit->text().trimmed(), x) || !(x >= 0 && x <= 100)) {
        InfoMsg(QStringLiteral("Error in provided data"));
        showStored();
        return;
    }
    const int placed = PendingPositionOf(x, S);
    // The placement is shown in whole percents and can miss the position by up to half a percent
    // of the queue, so a gap of up to 1 % of the size passes: position 2 of 1000 shows as 0 %,
    // which reads back as 1.
    if (std::abs(placed - p) > S / 100.0)
        ErrorMsg(QStringLiteral("Field discrepancy ") + QString::number(p) + QStringLiteral(" and ") +
                 QString::number(placed));
    // The position field decides; the placement serves for the comparison above.
    Position = p;
    accept();
}
