/*
 * Builds a column of coloured bands, each holding a toggle box, a caption and a body of fixed-size
 * cells. Categories come first and cells are then added to them by index; a click on a cell moves
 * the single selection shared by all categories, and a click on a toggle hides or shows the body
 * of its band. The owner learns of clicks, collapses and hovering through signals.
 */
#include "platform/widgets/CategoryButtons.h"

#include "platform/widgets/FlowLayout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The category's caption drawn from bottom to top where the band is tall
// enough for it, else across the band's left edge.
class TVerticalCaption : public QWidget {
public:
    TVerticalCaption(const QString &text, QWidget *parent) : QWidget(parent), FText(text)
    {
        // One width for all captions, whatever their text, so that the bodies of all bands start
        // at the same left edge.
        setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("Repetitions")) + 6);
        setMinimumHeight(14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (height() >= fontMetrics().horizontalAdvance(FText) + 4) {
            // With the origin moved to the bottom left and a quarter turn back, the text's x axis
            // runs up the band, so the rectangle takes the height as its width.
            p.translate(0, height());
            p.rotate(-90);
            p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, FText);
        } else {
            p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, FText);
        }
    }

private:
    QString FText;
};

// The left padding of a cell's caption.
constexpr int CaptionPadding = 3;

// A cell: its caption drawn cut to its width.
class TCellButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = ShownButtonText(this);
        p.drawControl(QStyle::CE_PushButton, option);
    }
};

} // namespace

QString ShownButtonText(const QPushButton *button)
{
    // A cell 138 wide leaves 132 for text; an icon 16 wide takes 19 more, leaving 113. A room
    // below zero counts as none.
    int room = button->width() - 2 * CaptionPadding;
    if (!button->icon().isNull())
        room -= button->iconSize().width() + CaptionPadding;
    return button->fontMetrics().elidedText(button->text(), Qt::ElideRight, std::max(room, 0));
}

TCategoryButtons::TCategoryButtons(QWidget *parent) : QWidget(parent), FLayout(new QVBoxLayout(this))
{
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(1);
    FLayout->addStretch(1);
    setAutoFillBackground(true);
}

int TCategoryButtons::AddCategory(const QString &caption, const QColor &colour)
{
    Category c;
    c.Caption = caption;
    c.Colour = colour;
    c.Band = new QWidget(this);
    c.Band->setObjectName(caption);
    c.Band->setAutoFillBackground(true);
    QPalette palette = c.Band->palette();
    palette.setColor(QPalette::Window, colour);
    c.Band->setPalette(palette);
    auto *row = new QHBoxLayout(c.Band);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(2);
    c.Toggle = new QToolButton(c.Band);
    c.Toggle->setObjectName(caption + QStringLiteral("Toggle"));
    c.Toggle->setText(QStringLiteral("-"));
    c.Toggle->setFixedSize(14, 14);
    row->addWidget(c.Toggle, 0, Qt::AlignTop);
    row->addWidget(new TVerticalCaption(caption, c.Band));
    c.Body = new QWidget(c.Band);
    // The cells flow: those that do not fit the band's width continue on
    // its next row.
    auto *buttons = new TFlowLayout(c.Body, 1);
    buttons->setContentsMargins(0, 0, 0, 0);
    row->addWidget(c.Body, 1);
    // The stretch added in the constructor must stay last to keep the bands at the top, so a new
    // band goes in before it.
    FLayout->insertWidget(FLayout->count() - 1, c.Band);
    const int index = int(FCategories.size());
    // The captured index stays right because categories are only appended.
    connect(c.Toggle, &QToolButton::clicked, this, [this, index] { SetCollapsed(index, !Collapsed(index)); });
    FCategories.append(c);
    return index;
}

QPushButton *TCategoryButtons::AddButton(int category, const QString &name)
{
    // Unlike the readers below, this does not check the index: category must be one that
    // AddCategory gave.
    Category &c = FCategories[category];
    auto *b = new TCellButton(c.Body);
    b->setObjectName(name);
    // The size is read here once, so a later change of ButtonSize reaches only cells added after
    // it.
    b->setFixedSize(ButtonSize);
    b->setFlat(true);
    b->setAutoFillBackground(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("text-align: left; padding-left: %1px;").arg(CaptionPadding));
    paintButton(b, false);
    c.Body->layout()->addWidget(b);
    // At least two cells in a row, so that the grid never grows taller than
    // a screen.
    c.Body->setMinimumWidth(std::min(int(c.Buttons.size()) + 1, 2) * (ButtonSize.width() + 1));
    b->installEventFilter(this);
    // The old cell is unmarked before the new one is marked, so a second click on the same cell
    // leaves it marked. The selection is stored before the signal, so a receiver already finds the
    // clicked button in Selected().
    connect(b, &QPushButton::clicked, this, [this, b] {
        if (FSelected)
            paintButton(FSelected, false);
        FSelected = b;
        paintButton(b, true);
        emit ButtonClicked(b);
    });
    c.Buttons.append(b);
    return b;
}

void TCategoryButtons::paintButton(QPushButton *button, bool selected)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, selected ? SelectedButtonColor : ButtonColor);
    palette.setColor(QPalette::Window, selected ? SelectedButtonColor : ButtonColor);
    button->setPalette(palette);
}

QPushButton *TCategoryButtons::Button(int category, int index) const
{
    if (category < 0 || category >= FCategories.size())
        return nullptr;
    const auto &buttons = FCategories[category].Buttons;
    return index >= 0 && index < buttons.size() ? buttons[index] : nullptr;
}

int TCategoryButtons::ButtonCount(int category) const
{
    return category >= 0 && category < FCategories.size() ? int(FCategories[category].Buttons.size()) : 0;
}

void TCategoryButtons::SetCollapsed(int category, bool collapsed)
{
    if (category < 0 || category >= FCategories.size())
        return;
    Category &c = FCategories[category];
    c.Body->setVisible(!collapsed);
    c.Toggle->setText(collapsed ? QStringLiteral("+") : QStringLiteral("-"));
    emit CategoryCollapsed(category);
}

bool TCategoryButtons::Collapsed(int category) const
{
    // isHidden asks about the body itself: a band merely out of sight because its window is not
    // shown does not count as collapsed. An unknown index reads as not collapsed.
    return category >= 0 && category < FCategories.size() && FCategories[category].Body->isHidden();
}

bool TCategoryButtons::eventFilter(QObject *watched, QEvent *event)
{
    // Enter comes once as the mouse goes onto a cell, not for each move over it; the event is not
    // consumed here.
    if (event->type() == QEvent::Enter)
        if (auto *b = qobject_cast<QPushButton *>(watched))
            emit ButtonHovered(b);
    return QWidget::eventFilter(watched, event);
}
