#pragma once
// A registry test fixture: registries in the program folder of the service
// doubles (no collection open), their files as hex, member records read
// straight from the .mem file, user lists, and the check of what every
// registry must keep true.
#include "registries/Registry.h"

#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "platform/ByteOrder.h"
#include "support/MessageRecorder.h"
#include "support/RegistryInvariants.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>
#include <memory>

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override { RandSeed(27); }

    // The base path of a registry's files in the program folder.
    QString Base(const QString &name) const { return Doubles.ProgramDir() + QStringLiteral("/") + name; }
    std::unique_ptr<TRegistry> Make(TRegistryType type, const QString &name)
    {
        return std::make_unique<TRegistry>(type, name);
    }

    static QByteArray Bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteBytes(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A file as lower-case hex digits, byte by byte.
    static std::string Hex(const QString &path) { return Bytes(path).toHex().toStdString(); }
    static QList<int32_t> Numbers(const QByteArray &bytes)
    {
        QList<int32_t> list;
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            list << GetLE<int32_t>(bytes.constData() + i);
        return list;
    }
    // The bytes of a name entry: the name in UTF-8, 0, the position, 1.
    static QByteArray Entry(const QString &name, int position)
    {
        TRecordWriter tail;
        tail.U8(0);
        tail.I32(position);
        tail.U8(1);
        return name.toUtf8() + tail.Data();
    }
    // Record position of a registry's .mem file as it is on disk.
    TRegistryMemberRecord Record(TRegistry &registry, int position) const
    {
        const QByteArray mem = Bytes(registry.GetRegistryFileName() + QStringLiteral(".mem"));
        return MemberRecordFromBytes(mem.mid(qsizetype(position - 1) * RegistryMemberRecordSize,
                                             RegistryMemberRecordSize));
    }
    static QString Name(TRegistry &registry, int position) { return registry.GetName(position); }
    static QList<int32_t> Users(TRegistry &registry, int position, bool sifted = false)
    {
        TQueue queue(QString(), InMemory);
        sifted ? registry.GetSiftedUserList(position, queue) : registry.GetFullUserList(position, queue);
        QList<int32_t> list;
        for (int i = 1; i <= queue.Size; ++i)
            list << queue.GetItem(i);
        return list;
    }
    // The names of subset 0 in its order.
    static QStringList Order(TRegistry &registry)
    {
        registry.SetSubset(0);
        QStringList names;
        for (int i = 1; i <= registry.RegistrySize[0]; ++i)
            names << Name(registry, registry.GetPosition(i));
        return names;
    }

    // The rules every registry keeps (support/RegistryInvariants.h), and no
    // message shown while they are checked.
    void CheckInvariants(TRegistry &registry, const QMap<int, int> &countOnly = {})
    {
        const int shown = Messages.Shown();
        ExpectSoundRegistry(registry, countOnly);
        EXPECT_EQ(Messages.Shown(), shown) << Messages.Last().toStdString();
    }

    TServiceDoubles Doubles;
    TMessageRecorder Messages;
};
