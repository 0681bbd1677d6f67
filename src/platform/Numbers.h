#pragma once
// Numbers as text, the US English way whatever the user's locale: "." is the
// decimal separator; reading also accepts ",". Integers may be written in
// hexadecimal with a leading "$" or "0x".
#include <QString>
#include <cstdint>

bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, int64_t &value);
int StrToIntDef(const QString &text, int def);
// Throws EConvertError ("'<text>' is not a valid integer value").
int StrToInt(const QString &text);

bool TryStrToFloat(const QString &text, double &value);
double StrToFloatDef(const QString &text, double def);

// Up to 15 significant digits, the shortest form; exponent form ("1.5E-5",
// "1E20") for very small and very large values.
QString FloatToStr(double value);
