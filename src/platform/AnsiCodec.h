#pragma once
// 8-bit text in "the system's ANSI code page": Windows-1252 unless the program
// setting names another code page. Characters that the code page cannot hold
// become "?".
#include <QByteArray>
#include <QString>

int AnsiCodePage();
void SetAnsiCodePage(int codePage);

QString AnsiToString(const QByteArray &bytes);
QByteArray StringToAnsi(const QString &text);
// For HTML kept as 8-bit text: StringToAnsi, except that a character the code
// page cannot hold becomes the character reference "&#<code>;" instead of "?".
QByteArray StringToAnsiHTML(const QString &text);

// The same conversions for an explicit code page number (1252, 65001 for UTF-8,
// 28591 for Latin-1, or any Windows code page that the system converter knows).
QString DecodeCodePage(const QByteArray &bytes, int codePage);
QByteArray EncodeCodePage(const QString &text, int codePage);

// INI and other settings files: UTF-8, falling back to the ANSI code page when
// the bytes are not valid UTF-8.
QString DecodeUtf8OrAnsi(const QByteArray &bytes);
