#pragma once
// Gives a control the object name by which tests and the layout code find it.
#include <QLatin1String>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QToolBar>
#include <QToolButton>

template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A named push button with its hint, which Enter presses only when it is made
// the dialog's default.
inline QPushButton *NamedButton(QWidget *parent, const char *name, const QString &caption,
                                const QString &hint = QString())
{
    auto *b = named(new QPushButton(caption, parent), name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

// A named tool button with a text caption, added at the end of the bar.
inline QToolButton *NamedToolButton(QToolBar *bar, const char *name, const QString &caption)
{
    auto *b = named(new QToolButton(bar), name);
    b->setText(caption);
    bar->addWidget(b);
    return b;
}
