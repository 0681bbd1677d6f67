#pragma once
// Pictures of buttons, by the desktop's standard icon names ("go-next",
// "edit-copy", ...): from the desktop's icon theme,
// else from the program's own small set of pictures, the folder "icons"
// beside the executable (one SVG file per name).
#include <QIcon>
#include <QString>

class QAbstractButton;

// The folder of the program's own pictures.
QString IconFolder();
// The picture of the name; a null icon when neither the theme nor the
// program's set has it.
QIcon ThemeIcon(const QString &name);
// True when the program's own set holds a picture of the name.
bool HasOwnIcon(const QString &name);

// A button drawn with the picture of the name instead of its caption. A
// tool button keeps its caption as its text (shown in a bar's overflow menu);
// another button loses it. The caption becomes the tooltip when the button
// has none. Without a picture the caption shows.
void SetButtonPicture(QAbstractButton *button, const QString &name);
// The picture name a button was given (empty: none).
QString ButtonPictureName(const QAbstractButton *button);
