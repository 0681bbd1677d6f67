#pragma once
// Visual themes: the look of every window, control and menu, chosen per
// collection ([Defaults] "Theme"). "Windows" is the look in force when the
// program started (nothing applied); the others are the platform's styles.
#include <QString>
#include <QStringList>

// "Windows" and the platform's other style names.
QStringList ThemeNames();
// Applies a listed theme ("Windows": the start-up look); false for a name
// that is not listed (nothing changes).
bool ApplyTheme(const QString &name);
// The theme in force ("Windows" until another is applied).
QString ThemeInForce();
// The class of the style that gives the look ("QFusionStyle").
QString LookStyleClass();
