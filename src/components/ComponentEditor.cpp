/*
 * Keeps one component's widget inside a sizable frame and makes both follow the component's
 * display state. SetType files the widget under the field of its type; SetEditorState reads the
 * state through GetState and uses those fields to colour, enable or lock the widgets, so the type
 * has to be set first. A mouse press records the grip, the global point and the geometry from
 * which later moves compute the new position or size. A resize lays the held object out again and
 * tells the element window, and eventFilter sees the memo's and the rich edit's key presses before
 * they do.
 */
#include "components/ComponentEditor.h"

#include "core/Fonts.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/WindowMessages.h"
#include "database/CollectionSettings.h"
#include "core/Services.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/EventHold.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextEdit>

namespace {

// Both roles are set because a plain frame paints its background with Window, while text edits
// fill their viewport with Base. A null widget is accepted, so callers can pass a field that was
// not filled.
void setWidgetColor(QWidget *w, TColor color)
{
    if (!w)
        return;
    QPalette palette = w->palette();
    const QColor c = ColorToQColor(color);
    palette.setColor(QPalette::Window, c);
    palette.setColor(QPalette::Base, c);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

// These are the types for which SetEditorState also sets up TheMemo; a sound component counts
// because its text is shown in a memo beside the player.
bool isTextLike(TComponentType type)
{
    return type == ctText || type == ctSpell || type == ctSound;
}

constexpr TModifyStatus TemplateAndSource = modTemplate | modSource;

} // namespace

TComponentEditor::TComponentEditor(QWidget *parent, QObject *window, int compNo)
    : QFrame(parent), CompNo(compNo), TheParent(window)
{
    setObjectName(QStringLiteral("Editor%1").arg(compNo));
    setFrameShape(QFrame::Box);
    setLineWidth(std::max(1, FrameDX()));
    setAutoFillBackground(true);
    setProperty("Tag", compNo);
    // Without tracking, move events arrive while a button is held and not on mere hovering.
    setMouseTracking(false);
    setAcceptDrops(true);
    // The frame starts hidden, so sizing it before it is shown does not count as a change:
    // FormResize returns early for an invisible editor.
    hide();
}

// The floor of 2 keeps the frame wide enough to grip. With a frame width of 4 and a border of 1
// the result is 3; with 2 and 1 the difference is 1 and the result is 2.
int TComponentEditor::FrameDX()
{
    return std::max(2, SystemMetrics.FrameWidth - SystemMetrics.BorderWidth);
}

int TComponentEditor::FrameDY()
{
    return std::max(2, SystemMetrics.FrameHeight - SystemMetrics.BorderHeight);
}

// Writes the field that belongs to the given type and leaves the fields of other types as they
// were. They are QPointers, so they turn null by themselves when their widget is destroyed.
void TComponentEditor::SetType(TComponentType type, QWidget *shownObject)
{
    try {
        TheType = type;
        switch (type) {
        case ctText:
        case ctSpell: {
            // The cast gives null both for no object and for an object of another class; either
            // way the editor makes a memo of its own and holds it. A memo that was passed in is
            // not reparented here.
            auto *memo = qobject_cast<QPlainTextEdit *>(shownObject);
            if (!memo) {
                memo = new QPlainTextEdit(this);
                memo->setFrameShape(QFrame::NoFrame);
                memo->setObjectName(QStringLiteral("Memo%1").arg(CompNo));
                Hold(memo);
            }
            TheMemo = memo;
            memo->setProperty("Tag", CompNo);
            memo->installEventFilter(this);
            break;
        }
        case ctRTF:
            // Unlike the memo there is no substitute: an object that is not a QTextEdit leaves
            // TheRichEdit null, and SetEditorState then skips it.
            TheRichEdit = qobject_cast<QTextEdit *>(shownObject);
            if (TheRichEdit)
                TheRichEdit->installEventFilter(this);
            break;
        case ctImage: TheImage = shownObject; break;
        case ctEllipse:
        case ctRect:
        case ctRRect: TheShape = shownObject; break;
        case ctScript:
        case ctBinary: TheButton = shownObject; break;
        case ctSound: TheSound = shownObject; break;
        case ctVideo: TheVideo = shownObject; break;
        case ctOLE: TheOLE = shownObject; break;
        default: break;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting the component type"), &e);
    }
}

void TComponentEditor::Hold(QWidget *object)
{
    TheObject = object;
    if (object) {
        // setParent hides a widget, hence the show() at the end; placing it in between lets it
        // appear at its final size. TheObject has to be set before, because placeObject works on
        // that field.
        object->setParent(this);
        placeObject();
        object->show();
    }
}

void TComponentEditor::placeObject()
{
    // The parent test leaves alone an object that has meanwhile been moved to another parent. With
    // a frame of 3 on each side and a width of 200, the object starts at x = 3 and is 194 wide.
    if (TheObject && TheObject->parent() == this)
        TheObject->setGeometry(FrameDX(), FrameDY(), width() - 2 * FrameDX(), height() - 2 * FrameDY());
}

// ---- State ----

TDisplayState TComponentEditor::GetState() const
{
    // Without component data, or with a number outside 1 to DComponentNo, the answer is stEdit as
    // well, not just after an exception.
    try {
        if (Data && CompNo >= 1 && CompNo <= Data->DComponentNo())
            return Data->GetState(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error getting the component state"), &e);
    }
    return stEdit;
}

// Edit state tells the types apart: the button colour for text-like types, the window colour for
// the rest. Drag gives the shadow colour and the remaining states the button colour, whatever the
// type.
TColor TComponentEditor::FrameColor(TComponentType type, TDisplayState state)
{
    if (state == stEdit)
        return isTextLike(type) ? clBtnFace : clWindow;
    if (state == stDrag)
        return clBtnShadow;
    return clBtnFace;
}

// The spelling pad is tested first and so stays writable in every state, drag included. In the
// display states a hyperlink outranks editOnClick: with both set, the memo is read-only so that a
// click does not begin an edit.
TComponentEditor::TReadOnly TComponentEditor::MemoReadOnly(TComponentType type, TDisplayState state,
                                                          bool hasHyperlink, bool editOnClick)
{
    if (type == ctSpell)
        return Writable;
    switch (state) {
    case stEdit: return Writable;
    case stDrag: return ReadOnly;
    case stDisplay:
    case stUnused1:
    case stUnused2:
    case stQuestion:
    case stGrading:
    case stNextRepetition:
        if (hasHyperlink)
            return ReadOnly;
        return editOnClick ? Writable : ReadOnly;
    }
    // Reached by state values the switch does not list; SetEditorState then leaves the memo's
    // read-only flag alone.
    return Unchanged;
}

void TComponentEditor::SetColor(TDisplayState TheState)
{
    if (TheType == ctHTM)
        return;
    try {
        const TColor color = FrameColor(TheType, TheState);
        setWidgetColor(this, color);
        // This gives the memo the frame's colour for the moment; SetEditorState calls SetColor
        // first and afterwards paints the memo in the component's own colour.
        if (isTextLike(TheType))
            setWidgetColor(TheMemo, color);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting component color"), &e);
    }
}

// Reads the state once and applies it in two steps: first the frame by SetColor, then the widgets
// of the type. The order matters, since the second step replaces some colours of the first.
void TComponentEditor::SetEditorState()
{
    if (CompNo == 0) {
        ErrorMsg(QStringLiteral("State cannot be changed on an uninitialized Editor #0"));
        return;
    }
    const TDisplayState state = GetState();
    const bool drag = state == stDrag;
    // In the drag state the body takes the mouse: the held object lets it
    // through.
    if (TheObject)
        TheObject->setAttribute(Qt::WA_TransparentForMouseEvents, drag);
    SetColor(state);
    const TColor componentColor = Services().ElementWindow().GetColor(CompNo);
    // Shared by the text, spelling and sound cases, which differ in the message reported on
    // failure. It catches its own exceptions, so the steps that follow it in a case still run.
    const auto setMemo = [&](const QString &failure) {
        try {
            if (!TheMemo)
                return;
            TheMemo->setEnabled(!drag);
            const TReadOnly rule = MemoReadOnly(TheType, state, Services().ElementWindow().GetHyperlink(CompNo) != 0,
                                                SettingsInForce.EditOnClick);
            if (rule != Unchanged)
                TheMemo->setReadOnly(rule == ReadOnly);
            setWidgetColor(TheMemo, drag ? clBtnShadow : componentColor);
        } catch (const std::exception &) {
            ErrorMsg(failure);
        }
    };
    try {
        switch (TheType) {
        case ctText: setMemo(QStringLiteral("Cannot set the state of the text component")); break;
        case ctSpell:
            setMemo(QStringLiteral("Cannot set the state of the spell-pad component"));
            if (state == stEdit || drag)
                Services().ElementWindow().HideSpellResult();
            break;
        case ctImage:
            try {
                if (TheImage) {
                    const bool transparent = drag || (Data && Data->GetTransparent(CompNo));
                    TheImage->setAttribute(Qt::WA_TranslucentBackground, transparent);
                }
                // Replaces the colour SetColor has just given: in edit state an image frame would
                // be clWindow by FrameColor, and ends as clBtnFace here. The OLE case does the
                // same.
                setWidgetColor(this, drag ? clBtnShadow : clBtnFace);
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Cannot set the state of the image component"), &e);
            }
            break;
        case ctSound:
            // A sound component has two parts, the player and the memo with its text, and both are
            // disabled during a drag.
            if (TheSound)
                TheSound->setEnabled(!drag);
            setMemo(QStringLiteral("Cannot set state of the sound component"));
            break;
        case ctVideo:
            if (TheVideo) {
                TheVideo->setEnabled(!drag);
                setWidgetColor(TheVideo, drag ? clBtnShadow : componentColor);
            }
            break;
        case ctEllipse:
        case ctRect:
        case ctRRect: setWidgetColor(TheShape, drag ? clBtnShadow : componentColor); break;
        case ctScript:
        case ctBinary:
            if (TheButton)
                TheButton->setEnabled(!drag);
            break;
        case ctRTF:
            if (TheRichEdit) {
                TheRichEdit->setEnabled(!drag);
                // The rich edit is writable in edit state alone; unlike memos it does not ask for
                // EditOnClick or a hyperlink.
                TheRichEdit->setReadOnly(state != stEdit);
                setWidgetColor(TheRichEdit, drag ? clBtnShadow : componentColor);
            }
            break;
        case ctHTM:
            try {
                // SetColor skips HTML components, so the drag colour has to be set here. The
                // object is hidden meanwhile, which leaves the coloured frame visible in its
                // place.
                if (drag)
                    setWidgetColor(this, clBtnShadow);
                if (TheObject)
                    TheObject->setVisible(!drag);
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Cannot set the state of the HTML editor"), &e);
            }
            break;
        case ctOLE:
            try {
                if (TheOLE)
                    TheOLE->setVisible(!drag);
                setWidgetColor(this, drag ? clBtnShadow : clBtnFace);
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Cannot set the state of the OLE component"), &e);
            }
            break;
        default: break;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set the state of component #") + QString::number(CompNo), &e);
    }
}

// ---- Mouse: moving, resizing, passing on ----

Qt::Edges TComponentEditor::FrameEdges(const QPoint &pos) const
{
    // A point in a corner gives two edges, so both sides move together. With a width of 200 and a
    // frame of 3, x from 0 to 2 is the left edge and 197 to 199 the right one; an empty result
    // means the body.
    Qt::Edges edges;
    const int dx = FrameDX(), dy = FrameDY();
    if (pos.x() < dx)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - dx)
        edges |= Qt::RightEdge;
    if (pos.y() < dy)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - dy)
        edges |= Qt::BottomEdge;
    return edges;
}

void TComponentEditor::FormMouseDown(QMouseEvent *event)
{
    Services().ElementWindow().FormMouseDown(this, int(event->button()), int(event->modifiers()), int(event->position().x()),
                                   int(event->position().y()));
}

void TComponentEditor::FormMouseMove(QMouseEvent *event)
{
    // The window gets moves in the coordinates of the editor's parent, whereas FormMouseDown
    // passes the press in the editor's own.
    const QPoint at = mapToParent(event->position().toPoint());
    Services().ElementWindow().FormMouseMove(this, int(event->modifiers()), at.x(), at.y());
}

// Records the starting point of a possible drag and then tells the window about the press, whether
// or not a grip was taken. The point is kept in global coordinates because local ones shift as the
// frame moves under the pointer.
void TComponentEditor::mousePressEvent(QMouseEvent *event)
{
    FEdges = FrameEdges(event->position().toPoint());
    FPressGlobal = event->globalPosition().toPoint();
    FPressGeometry = geometry();
    FGrip = gNone;
    // A press on the frame reaches the window with the keyboard's modifiers
    // as they are now.
    const Qt::KeyboardModifiers mods = FEdges ? QApplication::keyboardModifiers() : event->modifiers();
    // Shift+Ctrl begins the window's layout drag: that press neither moves
    // nor sizes the frame.
    const bool layoutDrag = (mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier);
    if (event->button() == Qt::LeftButton && !layoutDrag) {
        // The frame can be resized in any state, but the body moves the editor in the drag state
        // alone. Other buttons leave gNone, and later moves are then merely passed on.
        if (FEdges)
            FGrip = gResize;
        else if (GetState() == stDrag)
            FGrip = gMove;
    }
    if (FEdges)
        Services().ElementWindow().FormMouseDown(this, int(event->button()), int(mods), int(event->position().x()),
                                       int(event->position().y()));
    else
        FormMouseDown(event);
}

void TComponentEditor::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is measured from the press, not from the previous move, and applied to the
    // geometry of the press, so rounding and limits do not add up over many events.
    const QPoint delta = event->globalPosition().toPoint() - FPressGlobal;
    if (FGrip == gMove) {
        move(FPressGeometry.topLeft() + delta);
        // A move causes no resize event, so the change is reported here; in the resize branch
        // setGeometry leads to resizeEvent and FormResize, which report it.
        Services().ElementWindow().SetModified(TemplateAndSource);
        Services().ElementWindow().HideShadow();
        Services().ElementWindow().UnmarkComponent(CompNo);
    } else if (FGrip == gResize) {
        QRect r = FPressGeometry;
        // Keeps the dragged edge from crossing the opposite one, which stays where it was. With a
        // frame of 3, least is 7: for left 10 and right 109, dragging the left edge by 200 stops
        // at 102, a width of 8.
        const int least = 2 * FrameDX() + 1;
        if (FEdges & Qt::LeftEdge)
            r.setLeft(std::min(r.left() + delta.x(), r.right() - least));
        if (FEdges & Qt::RightEdge)
            r.setRight(std::max(r.right() + delta.x(), r.left() + least));
        if (FEdges & Qt::TopEdge)
            r.setTop(std::min(r.top() + delta.y(), r.bottom() - least));
        if (FEdges & Qt::BottomEdge)
            r.setBottom(std::max(r.bottom() + delta.y(), r.top() + least));
        setGeometry(r);
    }
    FormMouseMove(event);
}

void TComponentEditor::mouseReleaseEvent(QMouseEvent *event)
{
    FGrip = gNone;
    QFrame::mouseReleaseEvent(event);
}

void TComponentEditor::dragEnterEvent(QDragEnterEvent *event)
{
    // An enter event is a move event by inheritance, and Qt sends further moves only after the
    // enter was accepted, so the same test has to answer both.
    dragMoveEvent(event);
}

void TComponentEditor::dragMoveEvent(QDragMoveEvent *event)
{
    bool accept = false;
    // Adding pos() turns the point into the parent's coordinates; dropEvent passes the editor's
    // own instead.
    const QPoint at = event->position().toPoint() + pos();
    Services().ElementWindow().FormDragOver(this, event->source(), at.x(), at.y(), accept);
    event->setAccepted(accept);
}

void TComponentEditor::dropEvent(QDropEvent *event)
{
    const QPoint at = event->position().toPoint();
    Services().ElementWindow().FormDragDrop(this, event->source(), at.x(), at.y());
    event->acceptProposedAction();
}

void TComponentEditor::FormResize()
{
    // Sizing a hidden editor is not a user's change and must not mark the element as modified.
    if (!isVisible())
        return;
    Services().ElementWindow().ShowSize(CompNo);
    Services().ElementWindow().SetModified(TemplateAndSource);
}

void TComponentEditor::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The held object follows the new size first, before the window is told to show it.
    placeObject();
    FormResize();
}

// ---- Keys ----

bool TComponentEditor::MemoKeyPress(QObject *memo, QKeyEvent *key)
{
    // Returns true when the key was used up, which keeps it from the memo. Enter without a
    // selection returns false and makes a new line as usual.
    auto *edit = qobject_cast<QPlainTextEdit *>(memo);
    if (!edit)
        return false;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && edit->textCursor().hasSelection()) {
        // Enter never replaces the selected text: it acts as Escape.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The Escape goes to the editor, whose own key presses do not run through this filter, so
        // it does not come back here.
        QApplication::sendEvent(this, &escape);
        return true;
    }
    if (key->key() == Qt::Key_Backspace && (key->modifiers() & Qt::AltModifier)) {
        edit->undo();
        return true;
    }
    return false;
}

// Returning true withholds the key from the rich edit. Enter over a selection is swallowed even
// when AllowReadPointEnter is off, so the selected text is not replaced; plain Tab goes to the
// next component instead of inserting a tab, and Shift+Tab passes through.
bool TComponentEditor::RichEditKey(QKeyEvent *key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool selection = TheRichEdit && TheRichEdit->textCursor().hasSelection();
    if (enter && (!TheRichEdit || selection)) {
        if (ProgramSettings.AllowReadPointEnter)
            PostWindowMessage(window(), WM_QV_CONTINUELEARNING);
        return true;
    }
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
        PostWindowMessage(window(), WM_QV_NEXTCOMPONENT);
        return true;
    }
    return false;
}

bool TComponentEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The type test is what makes the cast to QKeyEvent valid; other events go to the base class
    // untouched.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == TheMemo && MemoKeyPress(watched, key))
            return true;
        if (watched == TheRichEdit && RichEditKey(key))
            return true;
    }
    return QFrame::eventFilter(watched, event);
}
