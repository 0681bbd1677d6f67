#pragma once
// A test fixture for the file space and member files: a created and opened
// collection, files written straight into its slots or outside it, the free
// list as it is on disk, and members with slots.
#include "database/CollectionFixture.h"
#include "database/RepairFixture.h"

#include "core/files/FileCopy.h"
#include "core/numeric/Queue.h"
#include "platform/ByteOrder.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"
#include "registries/filespace/SlotPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// A file copy that is cancelled at its first progress report: with tiny copy
// blocks, every copy of more than one block fails while it is installed (a
// large file's own progress window is this one too).
class TCancelledCopies : public TCopyProgress {
public:
    TCancelledCopies()
    {
        SetCopyBlockSizeForTesting(4);
        FPrevious = SetCopyProgress(this);
        FPreviousMaker = SetCopyProgressMaker([this] { return std::shared_ptr<TCopyProgress>(this, [](auto *) {}); });
    }
    ~TCancelledCopies() override
    {
        SetCopyProgressMaker(std::move(FPreviousMaker));
        SetCopyProgress(FPrevious);
        SetCopyBlockSizeForTesting(0);
    }
    bool Break() override { return true; }

private:
    TCopyProgress *FPrevious = nullptr;
    TCopyProgressMaker FPreviousMaker;
};

// The helpers over a collection fixture (the ordinary one or the repair's).
template <class Base>
class TFilespaceHelpers : public Base {
protected:
    using Base::CollectionFolder;
    using Base::Db;
    using Base::FileBytes;
    using Base::HeaderBytes;

    void SetUp() override { ASSERT_TRUE(this->CreateCollection()); }

    TFilespace &Space() { return *Db->Filespace; }
    QString Elements() const { return CollectionFolder() + QStringLiteral("/elements"); }
    // The path of slot N's file with that extension in primary storage (or
    // below another root).
    QString SlotFile(int slot, const QString &ext, const QString &root = QString()) const
    {
        return (root.isEmpty() ? CollectionFolder() : root) + QStringLiteral("/elements/") + SlotToPath(slot)
               + (ext.isEmpty() ? QString() : QStringLiteral(".") + ext);
    }
    // Writes a file, its folders made.
    static QString Write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
        return path;
    }
    static QByteArray Read(const QString &path) { return FileBytes(path); }
    static bool Exists(const QString &path) { return QFileInfo::exists(path); }
    // A file outside the collection.
    QString Outside(const QString &name, const QByteArray &bytes = "outside")
    {
        return Write(FOutside.filePath(name), bytes);
    }
    QString OutsideFolder() const { return FOutside.path(); }
    // The free list as it is on disk.
    QList<int32_t> FreeList() const
    {
        const QByteArray bytes = FileBytes(CollectionFolder() + QStringLiteral("/info/emptyslots.dat"));
        QList<int32_t> list;
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            list << GetLE<int32_t>(bytes.constData() + i);
        return list;
    }
    // The allocated slots as the header on disk holds them.
    int32_t HeaderSlots() const { return GetLE<int32_t>(HeaderBytes().constData() + 8); }
    static TRegistryMemberRecord Record(TRegistry &registry, int position) { return registry.ReadRecordAt(position); }
    // A member with that slot and format.
    static int Member(TRegistry &registry, const QString &name, int slot, uint8_t format = 0)
    {
        const int position = registry.AddMemberSlotData(name, slot, 0);
        registry.SetFormat(position, format);
        return position;
    }
    // The file space grows to count slots.
    void Allocate(int count) { Space().AllocatedSlots = std::max(Space().AllocatedSlots, int32_t(count)); }

private:
    QTemporaryDir FOutside;
};

using FilespaceFixture = TFilespaceHelpers<CollectionFixture>;
