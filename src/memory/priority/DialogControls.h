#pragma once
// Small pieces the priority dialogs build their controls with.
#include "core/Fonts.h"

#include <QLineEdit>
#include <QPalette>

// An edit named as the rules that use it call it.
inline QLineEdit *NamedEdit(QWidget *owner, const char *name)
{
    auto *edit = new QLineEdit(owner);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// The background of an edit.
inline void SetEditColor(QWidget *edit, TColor color)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ColorToQColor(color));
    edit->setPalette(palette);
}
