#pragma once
// What the targets share: the input as text, and the first byte of an input
// taken as a choice (the rest being the file).
#include "fuzz/FuzzTarget.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

// The input as UTF-8 text (broken sequences become U+FFFD, as a reader sees them).
inline QString InputText(const QByteArray &input)
{
    return QString::fromUtf8(input);
}

// The first byte of the input (0 when empty); rest gets the bytes after it.
inline uint8_t TakeChoice(const QByteArray &input, QByteArray &rest)
{
    rest = input.mid(1);
    return input.isEmpty() ? 0 : uint8_t(input[0]);
}

// A seed that starts with its choice byte.
inline QByteArray WithChoice(uint8_t choice, const QByteArray &bytes)
{
    return QByteArray(1, char(choice)) + bytes;
}
