#pragma once
// The program folder: the folder of the executable, ending without a slash.
// Tests point it at a temporary folder with SetProgramFolder.
#include <QString>

QString ProgramFolder();
void SetProgramFolder(const QString &folder);
// A path inside the program folder, e.g. ProgramPath("bin/quorvalen.ini").
QString ProgramPath(const QString &relative);
