#pragma once
// Gives a control the object name by which tests and the layout code find it.
#include <QLatin1String>
#include <QObject>

template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
