#pragma once
// The editing frame of a component: a frame without caption in the element
// window's component area that holds the component's shown object while the
// component is edited or dragged. The fields point at the object it holds.
// How the frame edits, moves and sizes its component comes with the
// component editor's own code; until then it only frames the object.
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
    // The object the frame holds now (null when none).
    QPointer<QWidget> TheObject;
    QPointer<QTextEdit> TheRichEdit;
    QPointer<QPlainTextEdit> TheMemo;

    // The frame's width on each side: the platform's sizing frame less its
    // border.
    static int FrameDX();
    static int FrameDY();

    void SetType(TComponentType type) { TheType = type; }
    // The object fills the frame's inside from now on; null gives it back.
    void Hold(QWidget *object);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
