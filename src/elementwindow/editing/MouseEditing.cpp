// Arranging components in the element window: clicks that select, edit, play
// or test them, a new component drawn after a drop of the text button, the
// current component and its shadow, "Fit sizes", tiling, nudges, the order
// of components, the mode commands and the scaled-coordinates switch.
#include "elementwindow/ElWind.h"

#include "components/ComponentEditor.h"
#include "core/Fonts.h"
#include "core/Messages.h"
#include "core/numeric/Numeric.h"
#include "core/WindowMessages.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "elementwindow/editing/LayoutRules.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/reading/ReadingRules.h"
#include "platform/widgets/PaintBox.h"

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

namespace {

// The drag of the layouts button that a Shift+Ctrl click begins: no window
// accepts this type.
const QString LayoutDragType = QStringLiteral("application/x-quorvalen-layout");

// Text editing and frame dragging both count as editing. MakeCurrent shows the shadow only in
// these two states, and ComponentClick stops before links and playback in them.
bool isEditing(TDisplayState state)
{
    return state == stEdit || state == stDrag;
}

} // namespace

// ---- Rectangles of the frames ----

QList<QRect> TElWind::componentRects() const
{
    // Components are numbered from 1 but the list starts at 0, so component n is found at index n
    // - 1. The callers turn an index back into a number by adding 1.
    QList<QRect> rects;
    for (int i = 1; i <= ComponentNo(); ++i) {
        int X, Y, W, H;
        GetCors(i, X, Y, W, H);
        rects << QRect(X, Y, W, H);
    }
    return rects;
}

// Carries a position from the editing frame to the component data, not the other way. A hidden
// frame is ignored, so the stored coordinates of a component that is merely displayed stay as they
// are.
void TElWind::SaveEditorCors(int CompNo)
{
    TComponentEditor *editor = Editor(CompNo);
    if (!editor || editor->isHidden() || CompNo > ComponentNo())
        return;
    const int dx = TComponentEditor::FrameDX(), dy = TComponentEditor::FrameDY();
    const QRect r = editor->geometry();
    int X, Y, W, H;
    GetCors(CompNo, X, Y, W, H);
    const QRect stored(X, Y, W, H);
    // The frame is wider than its component by dx on each side and higher by dy. With a dx of 4, a
    // frame at x 96 that is 108 wide stands for a component at x 100 that is 100 wide.
    const QRect framed(r.x() + dx, r.y() + dy, r.width() - 2 * dx, r.height() - 2 * dy);
    // Leaving here when nothing moved keeps the element from being marked as modified each time a
    // component is only selected.
    if (framed == stored)
        return;
    ComponentData->SetCors(CompNo, framed.x(), framed.y(), framed.width(), framed.height());
    // The new rectangle is in coordinates of the component area, so it fits only an object that is
    // a direct child of that area. An object with another parent would land in the wrong place.
    if (QWidget *o = Object(CompNo); o && o->parentWidget() == FForm->ComponentArea)
        o->setGeometry(framed);
    SetModified(modTemplate | modSource);
}

// ---- The current component and its shadow ----

QWidget *TElWind::shadow()
{
    // The widget is made on first use and belongs to the component area. Code that reads FShadow
    // directly has to allow for null until then.
    if (!FShadow) {
        auto *s = new QWidget(FForm->ComponentArea);
        s->setObjectName(QStringLiteral("Shadow"));
        // DrawDragRectangle raises this widget above everything while a component is drawn. Mouse
        // events must pass through it, or it would take the click that sets the second corner.
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
        s->setAutoFillBackground(true);
        QPalette palette = s->palette();
        palette.setColor(QPalette::Window, ColorToQColor(clBtnShadow));
        s->setPalette(palette);
        s->hide();
        FShadow = s;
    }
    return FShadow;
}

// Only moves the shadow; showing it is left to the caller. It reads the stored coordinates, so a
// frame that was moved has to go through SaveEditorCors first.
void TElWind::PlaceShadow(int CompNo)
{
    if (CompNo < 1 || CompNo > ComponentNo())
        return;
    int X, Y, W, H;
    GetCors(CompNo, X, Y, W, H);
    // The component area scrolls as a whole: its children sit at their own
    // coordinates, so no scroll position is taken off.
    shadow()->setGeometry(ShadowRect(QRect(X, Y, W, H)));
}

void TElWind::HideShadow()
{
    // Tests the field instead of calling shadow(), so hiding does not create the widget.
    if (FShadow)
        FShadow->hide();
}

void TElWind::MakeCurrent(int CompNo)
{
    const int count = ComponentNo();
    if (count == 0)
        return;
    // Numbers outside the range wrap around: with 5 components, 6 becomes 1 and 0 becomes 5.
    if (CompNo > count)
        CompNo = 1;
    if (CompNo <= 0)
        CompNo = count;
    // Nothing is redone for a component that is already current. A caller that has changed its
    // state and needs the shadow and the focus renewed sets TheCurrentComponent to 0 first.
    if (CompNo == TheCurrentComponent)
        return;
    try {
        // Must be set before FocusOnCurrent runs, which takes the component from this field.
        TheCurrentComponent = uint8_t(CompNo);
        if (isEditing(ComponentData->GetState(CompNo)) && Editor(CompNo)) {
            // The frame's position is saved before PlaceShadow reads the stored coordinates; in
            // the other order the shadow would lie at the old place.
            SaveEditorCors(CompNo);
            TComponentEditor *editor = Editor(CompNo);
            editor->raise();
            PlaceShadow(CompNo);
            shadow()->show();
            // The frame has just been raised, so a shadow put directly under it still covers the
            // other components.
            shadow()->stackUnder(editor);
            // An HTML text is edited in place, in front of its frame.
            if (ComponentData->GetType(CompNo) == ctHTM)
                if (QWidget *o = Object(CompNo))
                    o->raise();
            FocusOnCurrent();
        } else {
            HideShadow();
        }
    } catch (const std::exception &e) {
        QString text;
        ComponentStr(CompNo, text);
        ErrorMsgExc(QStringLiteral("Error setting current component: ") + text, e);
    }
}

// The object is raised after the frame, so where both are visible the object ends up in front.
// Hidden ones keep their place in the order.
void TElWind::BringComponentToFront(int CompNo)
{
    if (TComponentEditor *editor = Editor(CompNo); editor && editor->isVisible())
        editor->raise();
    if (QWidget *o = Object(CompNo); o && o->isVisible())
        o->raise();
}

void TElWind::ShowSize(int compNo)
{
    if (compNo < 1 || compNo > ComponentNo())
        return;
    // Saving first makes the hint and the shadow follow the frame as it is now, not as it was last
    // stored.
    SaveEditorCors(compNo);
    int X, Y, W, H;
    GetCors(compNo, X, Y, W, H);
    if (compNo == TheCurrentComponent && FShadow && FShadow->isVisible())
        PlaceShadow(compNo);
    Services().MainWindow().DisplayHint(QStringLiteral("Component #%1: X=%2 Y=%3 W=%4 H=%5")
                                            .arg(compNo)
                                            .arg(X)
                                            .arg(Y)
                                            .arg(W)
                                            .arg(H));
}

void TElWind::UnmarkComponent(int compNo)
{
    // The limit is the size of the numbering, not the present count, so a mark left on a number
    // above the count can still be removed.
    if (compNo < 1 || compNo > MaxComponents)
        return;
    if (MarkedComponents[compNo - 1] != 0) {
        MarkedComponents[compNo - 1] = 0;
        FForm->ComponentArea->update();
    }
}

// ---- Mouse ----

namespace {

// The component a sender stands for: an editing frame's number, or the Tag
// of a shown object and of the widgets inside it; 0 for the canvas.
int senderComponent(QObject *sender)
{
    // A frame carries its number in a field, so it is tested first. For other senders a missing
    // Tag reads as 0, which the callers treat as the canvas, and so does a null sender.
    if (auto *editor = dynamic_cast<TComponentEditor *>(sender))
        return editor->CompNo;
    return sender ? sender->property("Tag").toInt() : 0;
}

} // namespace

// A click is offered in a fixed order: to a drawing in progress, to the picture handling, to the
// component, and last to the canvas. The first that takes it ends the matter.
void TElWind::FormMouseDown(QObject *sender, int button, int modifiers, int x, int y)
{
    if (!ComponentData || FTheElement == 0)
        return;
    const int CompNo = senderComponent(sender);
    const bool onComponent = CompNo >= 1 && CompNo <= ComponentNo();
    // While a component is being drawn, a click on any spot gives its second corner. A point on a
    // component is relative to that component and is moved into area coordinates first: (10, 20)
    // on a component at (100, 50) becomes (110, 70), comparable with DragX and DragY.
    if (DraggingComponent) {
        if (onComponent) {
            int X, Y, W, H;
            GetCors(CompNo, X, Y, W, H);
            x += X;
            y += Y;
        }
        CreateDrawnComponent(DragX, DragY, x, y);
        return;
    }
    if (onComponent && ImageMouseDown(CompNo, button, modifiers, x, y))
        return;
    if (onComponent) {
        ComponentClick(CompNo, button, modifiers, x, y);
        return;
    }
    // From here on the click is on the canvas. A left click there reveals the answer only while
    // the question is shown.
    if (button == Qt::RightButton) {
        if (ElementMenuPopsUp())
            FForm->ElementMenu->popup(FForm->ComponentArea->mapToGlobal(QPoint(x, y)));
    } else if (button == Qt::LeftButton && ElementState == stQuestion) {
        ShowAnswerClick();
    }
}

// A chain of tests in which the first match ends the click, so their order decides what a click
// does. The component becomes current in each case, even when nothing else follows.
void TElWind::ComponentClick(int CompNo, int Button, int Modifiers, int X, int Y)
{
    const Qt::KeyboardModifiers mods(Modifiers);
    MakeCurrent(CompNo);
    // Tested before the branches for Shift alone and Ctrl alone, which would otherwise take this
    // combination.
    if ((mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier)) {
        // No window accepts this drag: the refused-drop cursor shows until
        // the button is released, and nothing changes.
        auto *drag = new QDrag(FForm->LayoutsBtn);
        auto *mime = new QMimeData;
        mime->setData(LayoutDragType, QByteArray::number(CompNo));
        drag->setMimeData(mime);
        drag->exec(Qt::IgnoreAction);
        return;
    }
    if (Button == Qt::RightButton)
        return; // the component menu opens from the window's context menu
    const TComponentType type = ComponentData->GetType(CompNo);
    TDisplayState state = ComponentData->GetState(CompNo);
    if (mods & Qt::AltModifier) {
        // Alt+click goes round from display to editing, from editing to dragging and from dragging
        // to display. A state outside these three also leads to display.
        SetState(CompNo, state == stEdit ? stDrag : state == stDisplay ? stEdit : stDisplay);
        MakeCurrent(CompNo);
        return;
    }
    if ((mods & Qt::ShiftModifier) && (type == ctImage || type == ctSound || type == ctVideo)) {
        ViewComponentFile(CompNo);
        return;
    }
    if (isEditing(state))
        BringComponentToFront(CompNo);
    // Ctrl+click is tried in the editing states too. When it returns false the click goes on as if
    // Ctrl were not held.
    if ((mods & Qt::ControlModifier) && ExecuteCtrlClick(CompNo))
        return;
    // A component being edited takes no further part: its link is not followed, it is not played,
    // and it does not answer a test.
    if (isEditing(state))
        return;
    if (const int link = ComponentData->GetHyperlink(CompNo); link > 0) {
        // The jump goes out as a message instead of a direct call, and a link takes precedence
        // over playing and testing.
        post(WM_QV_GOTOELEMENT, 0, link);
        return;
    }
    if (Button == Qt::MiddleButton) {
        LanguageMiddleClick(CompNo);
        return;
    }
    if ((type == ctText || type == ctSound) && ComponentData->IsExtrinsic(CompNo))
        Untranslate(CompNo, true);
    if (EvaluateMCTClick(CompNo))
        return;
    if (DragMatchMode != dragNone || (CompNo == HitTestComponent && type == ctImage)) {
        // Worked out before HitTest is called, so the decision to stop rests on the state at the
        // moment of the click, whatever that call changes.
        const bool answered = CompNo == HitTestComponent && type == ctImage;
        HitTest(CompNo, type, Y, X);
        if (answered || DraggedLabel == CompNo)
            return; // a label waits for its drop
    }
    const bool editOnClick = SettingsInForce.EditOnClick;
    if (editOnClick && (type == ctText || type == ctRTF || type == ctHTM)) {
        SetState(CompNo, stEdit);
        // The component is already current from the start of the click. Without this reset
        // MakeCurrent would return at once, leaving no shadow or focus for the new state.
        TheCurrentComponent = 0;
        MakeCurrent(CompNo);
        return;
    }
    SetDefaultFocus();
    switch (type) {
    case ctSound:
    case ctVideo:
        PlayRewind(CompNo);
        return;
    case ctBinary:
    case ctScript:
        PlayButtonClick(CompNo);
        return;
    default:
        break;
    }
    // A component can name another one to be played when it is clicked. Numbers outside 1 to the
    // count mean no such link; sounds, videos, binaries and scripts have already returned above.
    if (const int played = ComponentData->GetClickPlay(CompNo); played >= 1 && played <= ComponentNo()) {
        PlayRewind(played);
        return;
    }
    // Pictures and shapes hold no text to edit, so the same setting puts them in the dragging
    // state, and only if the click played nothing.
    if (editOnClick && (type == ctImage || type == ctEllipse || type == ctRect || type == ctRRect)) {
        SetState(CompNo, stDrag);
        TheCurrentComponent = 0;
        MakeCurrent(CompNo);
    }
}

// True tells ComponentClick that the click is used up. For texts that depends on the translation
// dialog, and an exception counts as not handled.
bool TElWind::ExecuteCtrlClick(int CompNo)
{
    try {
        switch (GetType(CompNo)) {
        case ctImage:
        case ctSound:
        case ctVideo:
        case ctScript:
            // Handled, whether or not there is a file to show.
            ViewComponentFile(CompNo);
            return true;
        case ctText:
        case ctSpell:
        case ctRTF:
        case ctHTM:
            return OpenTranslationDialog(CompNo);
        default:
            return false;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error executing component Ctrl+click"), e);
        return false;
    }
}

void TElWind::FormMouseMove(QObject *sender, int, int x, int y)
{
    if (!ComponentData)
        return;
    const int CompNo = senderComponent(sender);
    if (CompNo > ComponentNo())
        return;
    if (DraggingComponent)
        DrawDragRectangle(dynamic_cast<TComponentEditor *>(sender) ? 0 : CompNo, x, y);
    else if (CompNo >= 1)
        LanguageMouseMove(CompNo);
}

// The shadow widget serves as the outline of the component being drawn, from the drop point to the
// pointer. CompNo 0 means that X and Y are already area coordinates.
void TElWind::DrawDragRectangle(int CompNo, int X, int Y)
{
    try {
        if (CompNo >= 1 && CompNo <= ComponentNo()) {
            int cx, cy, cw, ch;
            GetCors(CompNo, cx, cy, cw, ch);
            X += cx;
            Y += cy;
        }
        DragLastX = X;
        DragLastY = Y;
        const QRect r = OrderedRect(DragX, DragY, X, Y);
        // Without a width or a height there is nothing to show, and the outline keeps its last
        // shape. The last point has been recorded all the same.
        if (r.width() > 0 && r.height() > 0) {
            shadow()->setGeometry(r);
            shadow()->show();
            shadow()->raise();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error dragging component"), e);
    }
}

void TElWind::FormDragOver(QObject *, QObject *source, int, int, bool &accept)
{
    // The source is recognised by its object name, so renaming that button would make the window
    // refuse the drop.
    accept = source && source->objectName() == QLatin1String("TextButton");
}

// The drop fixes only the first corner and creates nothing. The outline then follows the pointer
// through FormMouseMove, and the next FormMouseDown supplies the opposite corner.
void TElWind::FormDragDrop(QObject *sender, QObject *source, int x, int y)
{
    if (!ComponentData || FTheElement == 0)
        return;
    const int CompNo = senderComponent(sender);
    if (CompNo >= 1 && CompNo <= ComponentNo()) {
        int X, Y, W, H;
        GetCors(CompNo, X, Y, W, H);
        x += X;
        y += Y;
    }
    DragSource = source;
    DragX = DragLastX = x;
    DragY = DragLastY = y;
    // The shadow of the current component is hidden because the same widget is about to become the
    // drawing outline.
    HideShadow();
    SetComponentDragging(true);
}

void TElWind::SetComponentDragging(bool TurnOn)
{
    DraggingComponent = TurnOn;
    for (QWidget *w : {static_cast<QWidget *>(FForm->ComponentArea), static_cast<QWidget *>(FForm->PaintBox1)}) {
        // Qt reports moves without a pressed button only when tracking is on. After the drop no
        // button is held, so the outline would stand still without it.
        w->setMouseTracking(TurnOn);
        if (TurnOn)
            w->setCursor(Qt::DragCopyCursor);
        else
            w->unsetCursor();
    }
}

// ---- Geometry commands ----

void TElWind::MIFitComponentSizeClick()
{
    if (!ValidCurrentComponent())
        return;
    try {
        // Fitting starts from the stored rectangles, so texts and moved frames are saved first;
        // otherwise a recent move would be left out of the calculation.
        SaveEditors();
        for (int i = 1; i <= ComponentNo(); ++i)
            SaveEditorCors(i);
        QList<QRect> rects = componentRects();
        const QList<QRect> before = rects;
        const QSize area = ComponentAreaSize();
        FitComponentSizes(rects, TheCurrentComponent - 1, area.width(), area.height());
        // Only components whose rectangle really changed are written, so a fit that finds no room
        // does not mark the element as modified.
        for (int i = 0; i < rects.size(); ++i)
            if (rects[i] != before[i]) {
                SetCors(i + 1, rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height());
                SetModified(modTemplate | modSource);
            }
        if (FShadow && FShadow->isVisible())
            PlaceShadow(TheCurrentComponent);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error fitting component sizes"), e);
    }
}

void TElWind::MITileComponentsClick()
{
    if (!ComponentData || ComponentNo() == 0)
        return;
    QList<bool> checked;
    // Components in an editing state come ticked in the dialog. The list is 0-based and is handed
    // on to TileComponents in the same order.
    for (int i = 1; i <= ComponentNo(); ++i)
        checked << isEditing(ComponentData->GetState(i));
    int count = 0;
    if (!ChooseComponents(QStringLiteral("Choose components to tile"), checked, count))
        return;
    if (count < 2) {
        InfoMsg(QStringLiteral("You need more than one component to tile"));
        return;
    }
    SetElementState(stDisplay);
    ImposeTemplate(false, false);
    if (ComponentData->TileComponents(checked, true) > 0)
        SetModified(modTemplate | modSource);
    RefreshElement();
}

// Moves every frame in the dragging state, not just the current one. Each is limited on its own,
// so a frame at the edge stays while the others go on. Dir is 0 for left, 1 for right, 2 for up
// and 3 for down.
void TElWind::Nudge(int Dir)
{
    if (!ComponentData)
        return;
    const QSize client = FForm->ComponentArea->size();
    for (int i = 1; i <= ComponentNo(); ++i) {
        TComponentEditor *editor = Editor(i);
        if (!editor || ComponentData->GetState(i) != stDrag)
            continue;
        QRect frame = editor->geometry();
        if (!NudgeRect(frame, TGrowDirection(Dir), client.width(), client.height()))
            continue;
        editor->setGeometry(frame);
        // Saved before the shadow is placed, as PlaceShadow works from the stored coordinates.
        SaveEditorCors(i);
        if (i == TheCurrentComponent)
            PlaceShadow(i);
    }
}

// The first call on a component that is not being edited only selects it; the next ones step on.
// With 3 components and Dir +1, component 3 is followed by 1.
void TElWind::SelectNeighborComponent(int Dir)
{
    if (!ValidCurrentComponent())
        return;
    const int current = TheCurrentComponent;
    if (isEditing(ComponentData->GetState(current))) {
        // The component left behind goes back to display, so stepping does not leave a trail of
        // open frames.
        SetState(current, stDisplay);
        SelectComponent(NextComponentNo(current, Dir, ComponentNo()));
    } else {
        SelectComponent(current);
    }
}

// Components that hold text, sounds included, open for editing; the rest can only be moved and
// sized, so they get the dragging state.
void TElWind::SelectComponent(int CompNo)
{
    if (InvalidComponentNo(CompNo, QStringLiteral("Setting select state")))
        return;
    try {
        switch (ComponentData->GetType(CompNo)) {
        case ctText:
        case ctSpell:
        case ctSound:
        case ctRTF:
        case ctHTM:
            SetState(CompNo, stEdit);
            break;
        default:
            SetState(CompNo, stDrag);
            break;
        }
        TheCurrentComponent = 0;
        MakeCurrent(CompNo);
        post(WM_QV_RESTOREFOCUS, 0, FTheElement);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error selecting component"), e);
    }
}

// Goes round from editing to dragging to display and back to editing. A state outside these three,
// such as the question, leads to editing.
void TElWind::MISwitchModeClick()
{
    SetElementState(ElementState == stEdit ? stDrag : ElementState == stDrag ? stDisplay : stEdit);
}

void TElWind::SetScaleable(bool Value)
{
    if (!ComponentData || FTheElement == 0)
        return;
    // The pixel rectangles are read before the switch and written back after it. The components
    // therefore keep their places while the data take them over under the new setting; reading
    // them later would lose the old positions.
    const QList<QRect> rects = componentRects();
    ComponentData->ElementParameters.SetScaleable(Value);
    for (int i = 0; i < rects.size(); ++i)
        ComponentData->SetCors(i + 1, rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height());
    SetModified(modTemplate | modSource);
}

void TElWind::MISendToBackClick()
{
    if (!ValidCurrentComponent())
        return;
    if (QWidget *o = Object(TheCurrentComponent))
        o->lower();
    if (TComponentEditor *editor = Editor(TheCurrentComponent))
        editor->lower();
    // The paint box goes down last so that it stays the lowest. Otherwise the component just sent
    // back would disappear behind it.
    FForm->PaintBox1->lower();
}

void TElWind::SetCurrentComponentState(TDisplayState State)
{
    if (!ValidCurrentComponent())
        return;
    // The number is copied because the field is cleared before MakeCurrent is called with it.
    const int current = TheCurrentComponent;
    SetState(current, State);
    TheCurrentComponent = 0;
    MakeCurrent(current);
}

// ---- Focus ----

void TElWind::FocusOnCurrent()
{
    // Focus is moved only in a visible, active window, so selecting a component does not take the
    // keyboard away from another window.
    if (!FForm->isVisible() || !FForm->isActiveWindow() || !ValidCurrentComponent())
        return;
    try {
        const int n = TheCurrentComponent;
        const TDisplayState state = ComponentData->GetState(n);
        TComponentEditor *editor = Editor(n);
        switch (ComponentData->GetType(n)) {
        case ctText:
        case ctSound:
            if (state == stEdit && editor && editor->TheMemo)
                editor->TheMemo->setFocus();
            break;
        case ctSpell:
            if (state == stEdit && editor)
                editor->setFocus();
            else if (QWidget *o = Object(n); o && o->isVisible() && o->focusPolicy() != Qt::NoFocus)
                o->setFocus();
            break;
        case ctRTF:
        case ctHTM:
            // A rich text may take the focus in any state, an HTML text only while it is edited.
            if (QWidget *o = Object(n); o && o->isVisible() && o->isEnabled() && (state == stEdit || GetType(n) == ctRTF))
                o->setFocus();
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot focus on the current component"), e);
    }
}

// Unlike FocusOnCurrent, this first opens the component for editing and does not ask whether the
// window is active. Components that hold no text are left untouched.
void TElWind::ForceFocus(int CompNo)
{
    if (InvalidComponentNo(CompNo, QStringLiteral("Forcing focus")))
        return;
    try {
        const TComponentType type = ComponentData->GetType(CompNo);
        if (!IsTextKind(type))
            return;
        SetState(CompNo, stEdit);
        // Asked for after SetState, so that it is the frame belonging to the new state.
        TComponentEditor *editor = Editor(CompNo);
        if (IsPlainKind(type) && editor && editor->TheMemo)
            editor->TheMemo->setFocus();
        else if (QWidget *o = Object(CompNo))
            o->setFocus();
    } catch (const std::exception &e) {
        QString text;
        ComponentStr(CompNo, text);
        ErrorMsgExc(QStringLiteral("Error setting focus on ") + text, e);
    }
}

// Works with the state the component is in and does not change it. The result tells whether a
// widget was really given the focus.
bool TElWind::FocusComponent(int CompNo)
{
    if (CompNo < 1 || CompNo > ComponentNo())
        return false;
    try {
        const TDisplayState state = ComponentData->GetState(CompNo);
        QWidget *target = nullptr;
        TComponentEditor *editor = Editor(CompNo);
        switch (ComponentData->GetType(CompNo)) {
        case ctHTM:
            if (state == stEdit)
                target = Object(CompNo);
            break;
        case ctRTF:
            if (state == stEdit && editor)
                target = editor->TheRichEdit;
            break;
        case ctText:
        case ctSound:
            if (state == stEdit && editor)
                target = editor->TheMemo;
            break;
        // A spelling component accepts the focus in every state but dragging: in its memo while it
        // is edited in a frame, otherwise in the object itself.
        case ctSpell:
            if (state == stEdit && editor)
                target = editor->TheMemo;
            else if (state != stDrag)
                target = Object(CompNo);
            break;
        default:
            break;
        }
        if (!target || !target->isVisible() || !target->isEnabled())
            return false;
        target->setFocus();
        return true;
    } catch (const std::exception &e) {
        QString text;
        ComponentStr(CompNo, text);
        ErrorMsgExc(QStringLiteral("Cannot focus on ") + text, e);
        return false;
    }
}

// Closes the current text and moves to the next or previous one still open for editing, without
// wrapping at the ends. It returns true even if none is found and the default focus is used; false
// means that nothing was being edited or an error occurred.
bool TElWind::SwitchEditingFocus(bool Forward)
{
    if (!ValidCurrentComponent())
        return false;
    try {
        const int current = TheCurrentComponent;
        if (ComponentData->GetState(current) != stEdit)
            return false;
        int start = 0, length = 0;
        // Read while the component is still being edited, because the next step closes its editor.
        GetTextSelection(current, start, length);
        {
            TUpdateLockScope lock(*this);
            SetState(current, stDisplay);
            // A selection of three or more characters shrinks to a caret at its start; one of two
            // or fewer is left alone.
            if (length > 2)
                SetTextSelection(current, start, 0);
        }
        // Rich texts are not among these types, so the search passes over them.
        const auto editable = [this](int n) {
            const TComponentType type = ComponentData->GetType(n);
            return (type == ctText || type == ctSpell || type == ctSound || type == ctHTM)
                   && ComponentData->GetState(n) == stEdit;
        };
        int found = 0;
        if (Forward) {
            for (int n = current + 1; n <= ComponentNo() && !found; ++n)
                if (editable(n))
                    found = n;
        } else {
            for (int n = current - 1; n >= 1 && !found; --n)
                if (editable(n))
                    found = n;
        }
        if (found) {
            TheCurrentComponent = 0;
            MakeCurrent(found);
            ForceFocus(found);
        } else {
            SetDefaultFocus();
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error switching editing focus"), e);
        return false;
    }
}

// Searches in a circle from the start: with 4 components and start 3 the order is 3, 4, 1, 2. A
// start out of range counts as 1, and read-only texts are passed over. Without components the loop
// does not run, so there is no division by zero, and the result is 0.
int TElWind::FirstTypedComponent(int StartCompNo, TComponentType CType)
{
    try {
        const int count = ComponentNo();
        if (StartCompNo < 1 || StartCompNo > count)
            StartCompNo = 1;
        for (int k = 0; k < count; ++k) {
            const int n = (StartCompNo - 1 + k) % count + 1;
            if (ComponentData->GetType(n) == CType && !IsReadOnlyText(n))
                return n;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for a typed component"), e);
    }
    return 0;
}

// The type matters more than the position: an HTML text anywhere in the element is preferred to a
// plain text at StartCompNo, which only decides between components of one type.
int TElWind::FirstEditableText(int StartCompNo)
{
    try {
        for (const TComponentType type : {ctHTM, ctRTF, ctText, ctSound})
            if (const int n = FirstTypedComponent(StartCompNo, type))
                return n;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for the first editable text"), e);
    }
    return 0;
}

int TElWind::HitAreaGrade(int X, int Y) const
{
    // HitPoints may differ from the length of the list; the smaller of the two keeps both tests
    // inside it.
    const int count = std::min<int>(HitPoints, int(HitArea.size()));
    // The points themselves are compared first, so a click exactly on one earns the full grade 4
    // however the area test treats its border. A miss, or an empty area, gives 2.
    for (int i = 0; i < count; ++i)
        if (HitArea[i] == QPoint(X, Y))
            return 4;
    return count > 0 && PointWithinPoints(X, Y, std::span<const QPoint>(HitArea.data(), HitArea.size()), count) ? 4
                                                                                                                : 2;
}

bool TElWind::CursorInComponent(int CompNo) const
{
    if (CompNo < 1 || CompNo > ComponentNo())
        return false;
    int X, Y, W, H;
    GetCors(CompNo, X, Y, W, H);
    // The pointer is given in screen coordinates and has to be mapped to the component area before
    // it can be compared with the stored rectangle.
    return QRect(X, Y, W, H).contains(FForm->ComponentArea->mapFromGlobal(QCursor::pos()));
}
