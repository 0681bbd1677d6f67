#pragma once

#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <stdexcept>

// A raw file of little-endian 32-bit numbers, written as they come (subset
// and ordinal files).
class TIntWriter {
public:
    explicit TIntWriter(const QString &path) : FFile(path)
    {
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(("Cannot create " + path).toStdString());
    }
    void Write(int32_t value)
    {
        const int32_t le = qToLittleEndian(value);
        if (FFile.write(reinterpret_cast<const char *>(&le), 4) != 4)
            throw std::runtime_error(("Cannot write " + FFile.fileName()).toStdString());
    }
    // Writes out what is still buffered: a failure here (a full disk) throws
    // like a failed Write, rather than leaving a short file taken as whole.
    void Close()
    {
        if (FFile.isOpen() && !FFile.flush())
            throw std::runtime_error(("Cannot write " + FFile.fileName()).toStdString());
        FFile.close();
    }

private:
    QFile FFile;
};
