#pragma once
// Small structured values as text: integer lists, the point and rectangle lists
// of image hit areas, numbered INI lists, string-list merging, and 8-bit texts
// re-read between the ANSI code page and UTF-8.
//
// Arrays are zero-based; the caller's array size gives the highest index (High =
// size - 1). Every rounding takes halves to the even neighbour.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

class TCustomIniFile;

// "[10,20,640,480,0]": the first count values (count at least 1, at most the
// array size).
QString IntListToText(std::span<const int32_t> values, int count);
// Reads the numbers of an integer list text into values from index 0, rounding
// decimals; the indexes after the last value read are set to 0. Returns how many
// values were read.
int TextToIntArray(const QString &text, std::span<int32_t> values);

// "[(1,2),(3,4)]"; "[]" for no points.
QString PointListToText(std::span<const QPoint> points, int count);
// "[(l,t,r,b),...]" of count div 2 rectangles (points 1 and 2 form the first);
// "[]" for fewer than two points.
QString RectListToText(std::span<const QPoint> points, int count);
// Readers of the two texts; they return the number of points stored. A list that
// does not fit the array is reported and read as far as it fits.
int TextToPointList(const QString &text, std::span<QPoint> points);
int TextToRectList(const QString &text, std::span<QPoint> points);

// The values of the keys "<prefix> 1", "<prefix> 2", ... of a section, up to the
// first missing or empty one, appended to list.
void ReadIniList(const TCustomIniFile &ini, const QString &section, const QString &prefix, QStringList &list);
// Line i of list (from 1) as "<prefix> i"; with eraseFirst the section is erased
// first.
void WriteIniList(TCustomIniFile &ini, const QString &section, const QString &prefix, bool eraseFirst,
                  const QStringList &list);
// Adds the non-empty lines of source that target lacks, in source's order.
void AddMissingStrings(const QStringList &source, QStringList &target);
// Deletes from target every line that source holds.
void RemoveListedStrings(QStringList &target, const QStringList &source);

// 8-bit texts. A text read as 8-bit characters (each character one byte of the
// ANSI code page) that really holds UTF-8 bytes becomes the text those bytes
// spell. Bytes that are not valid UTF-8 leave the text as it is.
QString ToUTF8Ansi(const QString &ansiText);
// The reverse: the text's UTF-8 bytes, each read as one ANSI character.
QString CopyAnsiToACP(const QString &text);
// Every line becomes its UTF-8 bytes as ANSI characters, so that saving the list
// as 8-bit text writes UTF-8.
void ListToUTF8Bytes(QStringList &list);
// For texts read as 8-bit bytes in the wrong code page: the first 10,000
// characters turned back into ANSI bytes and decoded with codePage, cut to the
// length of the text.
QString DecodeWithCodePage(const QString &text, int codePage);
