#pragma once
// The text buttons of the script and hit-area editors: named, with a hint,
// and never pressed by Enter unless made the default.
#include <QPushButton>

inline QPushButton *EditorButton(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}
