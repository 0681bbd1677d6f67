#pragma once
// The editor of a component: a frame without caption in the element
// window's component area that holds the component's shown object while the
// component is edited or dragged. It colours and enables the object for the
// component's display state, moves the component when its body is dragged
// in the drag state, resizes it by its frame, and hands its mouse and drag
// events on to the element window (its services), which positions,
// selects and marks.
#include "components/ComponentData.h"
#include "core/ServiceTypes.h"

#include <QFrame>
#include <QPointer>

class QPlainTextEdit;
class QTextEdit;

class TComponentEditor : public QFrame {
public:
    TComponentEditor(QWidget *parent, QObject *window, int compNo);

    int CompNo = 0;
    TComponentType TheType = ctNone;
    QPointer<QObject> TheParent;
    // The components of the element shown (the element window's).
    TComponentData *Data = nullptr;
    // The object the frame holds now (null when none).
    QPointer<QWidget> TheObject;
    QPointer<QTextEdit> TheRichEdit;
    QPointer<QPlainTextEdit> TheMemo;
    // The image, shape, button, player and OLE objects of their types (the
    // element window's shown object).
    QPointer<QWidget> TheImage, TheShape, TheButton, TheSound, TheVideo, TheOLE;

    // The frame's width on each side: the platform's sizing frame less its
    // border.
    static int FrameDX();
    static int FrameDY();

    // Records the type and takes the element window's shown object of the
    // component into the field of its type: the memo of a text or spelling
    // pad (one of the editor's own when the window has none), the rich edit
    // of an RTF component, and so on. The memo's and the rich edit's keys
    // come to the editor first.
    void SetType(TComponentType type, QWidget *shownObject = nullptr);
    // The object fills the frame's inside from now on; null gives it back.
    void Hold(QWidget *object);

    // The component's display state (stEdit after a reported failure).
    TDisplayState GetState() const;
    // The frame's colour for the state (an HTML component keeps its own).
    void SetColor(TDisplayState TheState);
    // Applies the component's state to the frame and its object.
    void SetEditorState();
    // The colour of the frame for a state and type, and whether a memo is
    // read-only in a state (Unchanged: left as it is).
    static TColor FrameColor(TComponentType type, TDisplayState state);
    enum TReadOnly { Writable, ReadOnly, Unchanged };
    static TReadOnly MemoReadOnly(TComponentType type, TDisplayState state, bool hasHyperlink, bool editOnClick);

    // The element window's events.
    void FormMouseDown(QMouseEvent *event);
    void FormMouseMove(QMouseEvent *event);
    void FormResize();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The edges a press at pos grabs (none: the body).
    Qt::Edges FrameEdges(const QPoint &pos) const;
    bool MemoKeyPress(QObject *memo, QKeyEvent *key);
    bool RichEditKey(QKeyEvent *key);
    void placeObject();
    enum TGrip { gNone, gMove, gResize };
    TGrip FGrip = gNone;
    Qt::Edges FEdges;
    QPoint FPressGlobal;
    QRect FPressGeometry;
};
