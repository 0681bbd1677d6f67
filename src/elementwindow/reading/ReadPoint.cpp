// The read-point: where the user stopped reading an article, kept in the
// element's parameters and selected again when the element is shown.
#include "elementwindow/ElWind.h"

#include "components/web/Web.h"
#include "core/Messages.h"
#include "elementwindow/reading/ReadingRules.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

void TElWind::SetReadPoint()
{
    if (!ComponentData || !ValidCurrentComponent())
        return;
    int start = 0, length = 0;
    GetTextSelection(TheCurrentComponent, start, length);
    SetReadPoint(start, length);
}

// Records the range in the element's parameters and marks them modified; writing them to the
// database is left to a later save. Only rich text and web components can hold a read-point.
void TElWind::SetReadPoint(int start, int length)
{
    if (!ComponentData || !ValidCurrentComponent())
        return;
    const int n = TheCurrentComponent;
    const TComponentType type = GetType(n);
    if (type != ctRTF && type != ctHTM)
        return;
    try {
        TElementParameters &p = ComponentData->ElementParameters;
        p.SetReadPointComponent(uint8_t(n));
        // A web page also needs its scroll position, which SelectReadPoint sets again after the
        // selection.
        if (type == ctHTM)
            if (TWeb *web = Web(n))
                p.SetReadPointScrollTop(web->GetScrollTop());
        const TReadPointRange r = ReadPointOfSelection(start, length);
        p.SetReadPointStart(r.Start);
        p.SetReadPointLength(r.Length);
        SetModified(ModifyFlags(modSource));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting read-point"), e);
    }
}

void TElWind::SelectReadPoint()
{
    // Lifted before any test, so it is down even when the element has no read-point to select.
    NoReadPoint = false;
    if (!ComponentData)
        return;
    try {
        const TElementParameters &p = ComponentData->ElementParameters;
        const int n = p.ReadPointComponent();
        // The stored number can be 0 for no read-point, or no longer fit the element: beyond the
        // last component, or a component not shown at present.
        if (n == 0 || n > ComponentNo() || !Object(n) || !ComponentData->ShouldShow(n))
            return;
        SetState(n, stEdit);
        // A stored length of 0 still selects one character.
        const int length = std::max<int>(1, p.ReadPointLength());
        const TComponentType type = GetType(n);
        if (type == ctRTF) {
            if (QTextEdit *edit = RichEdit(n)) {
                // Compares the paragraph at the top of the view before and after the jump. From 10
                // to 40 the view moved down, so it goes three lines further down; from 40 to 10,
                // three lines further up.
                const int before = edit->cursorForPosition(QPoint(0, 0)).blockNumber();
                SetTextSelection(n, p.ReadPointStart(), length);
                edit->ensureCursorVisible();
                const int after = edit->cursorForPosition(QPoint(0, 0)).blockNumber();
                // Three lines of context on the side the read-point came from.
                const int step = edit->fontMetrics().lineSpacing() * 3;
                if (after > before)
                    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->value() + step);
                else if (after < before)
                    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->value() - step);
            }
        } else if (type == ctHTM) {
            if (TWeb *web = Web(n)) {
                // Waits for the page, since the selection and scrolling need its content.
                web->WaitLoad(false);
                // Leaves the selection and scroll position alone this once; the flag is lowered
                // below.
                if (!LockReadPointOnSearch) {
                    web->SetSelection(p.ReadPointStart(), length);
                    web->SetScrollTop(p.ReadPointScrollTop());
                }
                web->setFocus();
            }
        }
        LockReadPointOnSearch = false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error selecting the read-point"), e);
    }
}

void TElWind::MoveReadPoint()
{
    // The test for 0 matters: with no current component and no read-point, both numbers would be 0
    // and match.
    if (ComponentData && TheCurrentComponent != 0
        && TheCurrentComponent == ComponentData->ElementParameters.ReadPointComponent())
        SetReadPoint();
}

// Counts from the read-point if a component holds one, else from the start of the text that
// TitleText finds; 0 when there is neither.
double TElWind::GetReadingTime()
{
    if (!ComponentData)
        return 0;
    const TElementParameters &p = ComponentData->ElementParameters;
    const int n = p.ReadPointComponent();
    if (n >= 1 && n <= ComponentNo())
        return ReadingTime(int(HTMLToPlainTextOf(n).size()), p.ReadPointStart());
    int first = 0;
    const QString text = TitleText(false, first);
    return first ? ReadingTime(int(text.size()), 0) : 0;
}

void TElWind::MIClearReadPointClick()
{
    if (!ValidCurrentComponent())
        return;
    const int n = TheCurrentComponent;
    const TComponentType type = GetType(n);
    if (type != ctText && type != ctRTF && type != ctHTM)
        return;
    // The element has a single read-point, so it is cleared even if it lies in another component
    // than the current one.
    ComponentData->ClearReadPoint();
    SetModified(ModifyFlags(modSource));
    if (type != ctText)
        SetTextSelection(n, 1, 0);
    SetState(n, stDisplay);
    SetDefaultFocus();
}
