#pragma once
// The stored form of a font member's font: a 59-byte record of the font file
// registry/font.dat, record n (from 1) at byte (n - 1) x 59:
//   0 Name (a length byte 0..50 and up to 50 characters in the ANSI code
//   page; the bytes after the length are zeros), 51 Style (bit 0 bold, 1
//   italic, 2 underline, 3 strike-out), 52 Color (TColor, i32), 56 Size
//   (i16, Round(Height / -1.33) for the font's pixel height at 96 dpi, so
//   12 points are Size 12), 58 Charset (u8).
// Also the parts of a font that one write changes, and the unit functions
// that the element window and the component readers use on records.
#include "core/Fonts.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

inline constexpr int FontRecordSize = 59;
inline constexpr int FontRecordNameLength = 50;

struct TFontRecord {
    QString Name;
    TFontStyles Style;
    TColor Color = 0;
    int16_t Size = 0;
    uint8_t Charset = 0;
    bool operator==(const TFontRecord &) const = default;
};

// The part of a font that a write stores: the whole record, or its size,
// style, colour, name (at most 50 characters) or character set alone.
enum TSetFontMode : uint8_t { sfAll, sfSize, sfStyle, sfColor, sfName, sfCharset };

// The record's 59 bytes, and back (a short buffer reads as zeros; a length
// byte above 50 reads as 50).
QByteArray FontRecordBytes(const TFontRecord &record);
TFontRecord FontRecordFromBytes(const QByteArray &bytes);

// The face name cut to 50 characters of the ANSI code page, the style, the
// colour, Size = Round(Height / -1.33) (a point size goes through its 96-dpi
// height first; a size outside 16 bits throws ERangeError) and the character
// set.
void FontToFontRecord(const TFont &Font, TFontRecord &FontRecord);
// Name, style, colour, then Height = Round(Size x -1.33), kept as points
// (Size 10: height -13, 10 points; Size 12: height -16, 12 points); a positive
// height (a negative Size) becomes a pixel height.
void FontRecordToFont(TFont &Font, const TFontRecord &FontRecord);
// "<face name>, <|Size|>, <colour name without its "cl">": "Arial, 12, Red";
// a colour without a name keeps its hexadecimal form less two characters.
QString FontRecordName(const TFontRecord &FontRecord);
// False only when the names (as stored bytes), styles, colours, sizes and
// character sets are all equal.
bool FontRecordsDiffer(const TFontRecord &A, const TFontRecord &B);
// "System", no style, colour 0, Size 10, character set 0.
void DefaultFontRecord(TFontRecord &FontRecord);
// Removes the style from the font when it has it, else adds it.
void ToggleFontStyle(TFont &Font, TFontStyle Style);
// Copies into Base what the mode names of NewRecord (sfAll: everything).
void ApplyFontRecordPart(TFontRecord &Base, const TFontRecord &NewRecord, TSetFontMode Mode);
