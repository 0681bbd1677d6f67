#pragma once
// The widget an application-wide event filter sees an event travelling to.
//
// Such a filter sees every object's events, among them those of Qt's web
// engine items, which are built without run-time type information. A build
// with the undefined-behaviour sanitizer checks the dynamic type of every
// object a member is called on and stops on those items although nothing is
// wrong; these functions ask the receiver what it is without that check,
// through its meta-object (Qt's inline type tests would be checked themselves).
#include <QObject>
#include <QWidget>
#include <QWindow>

#if defined(__clang__)
#define QV_NO_TYPE_CHECK __attribute__((no_sanitize("vptr")))
#else
#define QV_NO_TYPE_CHECK
#endif

// Whether the receiver is of the type or derives from it.
QV_NO_TYPE_CHECK inline bool ReceiverInherits(const QObject *receiver, const QMetaObject &type)
{
    return receiver && receiver->metaObject()->inherits(&type);
}

// The receiver as a widget; null when it is no widget.
QV_NO_TYPE_CHECK inline QWidget *ReceiverWidget(QObject *receiver)
{
    return ReceiverInherits(receiver, QWidget::staticMetaObject) ? static_cast<QWidget *>(receiver) : nullptr;
}

QV_NO_TYPE_CHECK inline const QWidget *ReceiverWidget(const QObject *receiver)
{
    return ReceiverInherits(receiver, QWidget::staticMetaObject) ? static_cast<const QWidget *>(receiver) : nullptr;
}

// The receiver as a native window; null when it is none.
QV_NO_TYPE_CHECK inline const QWindow *ReceiverWindow(const QObject *receiver)
{
    return ReceiverInherits(receiver, QWindow::staticMetaObject) ? static_cast<const QWindow *>(receiver) : nullptr;
}

#undef QV_NO_TYPE_CHECK
