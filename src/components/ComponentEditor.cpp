#include "components/ComponentEditor.h"

#include "core/InterfaceState.h"

#include <QResizeEvent>

TComponentEditor::TComponentEditor(QWidget *parent, QObject *window, int compNo)
    : QFrame(parent), CompNo(compNo), TheParent(window)
{
    setObjectName(QStringLiteral("Editor%1").arg(compNo));
    setFrameShape(QFrame::Box);
    setLineWidth(std::max(1, FrameDX()));
    setAutoFillBackground(true);
    setProperty("Tag", compNo);
    hide();
}

int TComponentEditor::FrameDX()
{
    return std::max(2, SystemMetrics.FrameWidth - SystemMetrics.BorderWidth);
}

int TComponentEditor::FrameDY()
{
    return std::max(2, SystemMetrics.FrameHeight - SystemMetrics.BorderHeight);
}

void TComponentEditor::Hold(QWidget *object)
{
    TheObject = object;
    if (object) {
        object->setParent(this);
        object->setGeometry(FrameDX(), FrameDY(), width() - 2 * FrameDX(), height() - 2 * FrameDY());
    }
}

void TComponentEditor::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (TheObject && TheObject->parent() == this)
        TheObject->setGeometry(FrameDX(), FrameDY(), width() - 2 * FrameDX(), height() - 2 * FrameDY());
}
