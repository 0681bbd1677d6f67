#pragma once
// The test process's own memory, for tests that show an input costs no more
// than it should.
#include <QByteArray>
#include <QFile>

// The largest address space the process has held so far, in kilobytes (-1
// when the system does not say).
inline qint64 PeakVirtualKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
