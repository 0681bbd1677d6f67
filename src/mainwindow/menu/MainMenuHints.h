#pragma once
// The hints of the main menu's entries.
#include <QString>

// The hint of the entry of that name; empty for the entries that are never
// shown.
QString MainMenuHint(const QString &entry);
