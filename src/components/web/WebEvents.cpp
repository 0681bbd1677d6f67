// The HTML component: the document's events reach the program through the
// page's web channel; focus; the keyboard hook and the reference block.
#include "components/web/Web.h"

#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "platform/WebBridge.h"

void TWeb::AssignDocumentEvents()
{
    if (!FDoc)
        return;
    try {
        Call(QStringLiteral("listen"), {true});
        FEventsAssigned = true;
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Cannot define HTML document event handlers"), &e);
    }
}

void TWeb::ClearDocumentEvents()
{
    FEventsAssigned = false;
    if (!FDoc)
        return;
    try {
        Call(QStringLiteral("listen"), {false});
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Cannot destroy HTML document event handlers"), &e);
    }
}

void TWeb::DocumentEvent(const QString &Name, const QVariantMap &Data)
{
    if (!FEventsAssigned)
        return;
    if (Name == QLatin1String("keypress"))
        DocumentKeyPress();
    // Mouse, key-down and context-menu events are served with the keyboard
    // shortcuts of the element window.
}

void TWeb::DocumentKeyPress()
{
    Modified = true;
}

void TWeb::ReassignKeyboardHandler(uint8_t CompNo, bool TurnOn)
{
    // The application's keyboard hook comes with the element window's
    // keyboard shortcuts; until then nothing is hooked.
}

void TWeb::SetFocus()
{
    try {
        if (!FDoc || BulkMode)
            return;
        Call(QStringLiteral("focus"));
        if (TheParentForm && TheParentForm->isVisible() && Visible() && isEnabled() && focusPolicy() != Qt::NoFocus)
            setFocus();
    } catch (const std::exception &e) {
        ErrorMsgExcHelp(QStringLiteral("Error setting focus on HTML component"), &e);
    }
}

void TWeb::AppendReferences(QString &HTML)
{
    // The reference block of the element comes with the reference registry;
    // until then no block is appended.
}

void TWeb::UpdateReferences(const QString &TheRef)
{
    // Updated with the reference registry; until then references stay as
    // they are.
}
