/*
 * Edits a byte in which single bits say when a component is displayed. EditDisplayAt puts the mask
 * into ShowTime, FormShow spreads its bits over the check boxes, and OKClick alone builds a new
 * mask from them. Cancelling therefore gives the caller the old mask back.
 */
#include "components/editors/DisplayAtDialog.h"

#include "core/ProcessValues.h"
#include "core/Services.h"
#include "platform/widgets/ModalPresenter.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The enabled boxes and their bits.
struct TBoxBit {
    // A pointer to member, so that one table drives loading, clearing and storing; a box missing
    // from it would be ignored by all three.
    QCheckBox *TShowTimeDialog::*Box;
    int Bit;
};
constexpr TBoxBit EnabledBoxes[] = {{&TShowTimeDialog::AtBrowsing, 2},
                                    {&TShowTimeDialog::QuestionBox, 5},
                                    {&TShowTimeDialog::AnswerBox, 6},
                                    {&TShowTimeDialog::PostGradeBox, 7}};

} // namespace

TShowTimeDialog::TShowTimeDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShowTimeDialog"));
    setWindowTitle(QStringLiteral("Display At"));
    if (MainForm())
        setFont(MainForm()->font());
    auto *layout = new QVBoxLayout(this);
    const auto box = [this, layout](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QStringLiteral("Determine if the selected component should be displayed in particular mode"));
        layout->addWidget(b);
        return b;
    };
    AtEditing = box("AtEditing", QStringLiteral("At editing"));
    AtDragging = box("AtDragging", QStringLiteral("At dragging"));
    AtBrowsing = box("AtBrowsing", QStringLiteral("At &browsing"));
    QuestionBox = box("QuestionBox", QStringLiteral("On &question"));
    AnswerBox = box("AnswerBox", QStringLiteral("On &answer"));
    PostGradeBox = box("PostGradeBox", QStringLiteral("After &grading"));
    // These two are shown for information only and have no entry in the table.
    for (QCheckBox *fixed : {AtEditing, AtDragging}) {
        fixed->setChecked(true);
        fixed->setEnabled(false);
    }
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    const auto button = [this, buttons](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        buttons->addWidget(b);
        return b;
    };
    OK = button("OK", QStringLiteral("&OK"), QStringLiteral("Accept the setting"));
    Clear = button("Clear", QStringLiteral("&Clear"), QStringLiteral("Clear all checkboxes (and make the component invisible)"));
    Cancel = button("Cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel changes"));
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Clear, &QPushButton::clicked, this, [this] { ClearClick(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TShowTimeDialog::FormShow()
{
    // A mask of 36 has bits 2 and 5 set, which checks the browsing and question boxes.
    for (const TBoxBit &b : EnabledBoxes)
        (this->*b.Box)->setChecked((ShowTime >> b.Bit) & 1);
}

void TShowTimeDialog::ClearClick()
{
    // Changes the boxes only: ShowTime keeps its value until OK.
    for (const TBoxBit &b : EnabledBoxes)
        (this->*b.Box)->setChecked(false);
}

void TShowTimeDialog::OKClick()
{
    // Starts with all bits set and clears those of unchecked boxes, so bits outside the table come
    // back as 1 whatever came in. Browsing and answer unchecked give 255 - 4 - 64 = 187; all four
    // unchecked give 27.
    uint8_t mask = 255;
    for (const TBoxBit &b : EnabledBoxes)
        if (!(this->*b.Box)->isChecked())
            mask &= uint8_t(~(1u << b.Bit));
    // The editing and dragging boxes stay checked: their bits stay set.
    ShowTime = mask;
    accept();
}

uint8_t EditDisplayAt(uint8_t Mask, const QString &Caption)
{
    TShowTimeDialog dialog(Services().ElementWindow().DialogOwner());
    const QPoint mouse = QCursor::pos();
    // Up and to the left of the mouse, so that the pointer lies over the dialog.
    dialog.move(mouse.x() - 40, mouse.y() - 70);
    dialog.setWindowTitle(Caption);
    dialog.ShowTime = Mask;
    // Has to follow the assignment of ShowTime, from which it sets the boxes.
    dialog.FormShow();
    ShowModal(&dialog);
    return dialog.ShowTime;
}
