// The writer of subset and ordinal files: little-endian 32-bit numbers as they
// come, and a write that fails when the file is closed is reported.
#include "core/files/IntWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(IntWriter, WritesLittleEndianNumbersInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("numbers.sub"));
    TIntWriter writer(path);
    for (const int32_t n : {1, 258, -2})
        writer.Write(n);
    writer.Close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray::fromHex("01000000" "02010000" "feffffff"));
}

TEST(IntWriter, AFullDiskAtCloseIsAnError)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    TIntWriter writer(QStringLiteral("/dev/full"));
    writer.Write(7);
    EXPECT_THROW(writer.Close(), std::runtime_error);
}
