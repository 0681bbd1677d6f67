#pragma once
// What every benchmark program needs: the one application object (offscreen)
// and a message sink that writes to standard error instead of showing boxes;
// and for the collection benchmarks a new collection to work on.
#include "core/Messages.h"
#include "core/Shell.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "platform/ByteOrder.h"
#include "platform/ProgramFolder.h"
#include "platform/web/WebBridge.h"
#include "registries/Registry.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Reports go to standard error instead of message boxes.
class TStderrSink : public TMessageSink {
public:
    void Report(const QString &text, bool error) override
    {
        std::fprintf(stderr, "%s: %s\n", error ? "error" : "info", qPrintable(text));
    }
};

// Reports are written but not opened.
class TNoDesktop : public TShellLauncher {
public:
    bool OpenUrl(const QUrl &) override { return true; }
    bool StartProgram(const QString &, const QStringList &, const QString &) override { return true; }
};

inline void WriteBenchFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// The files base.mem, .rtx, .ptr and .lst of a registry whose member p (1 to
// n) is named name(p), the names in name order; userCount(p) sets a
// member's use count. With user, a member p with user(p) > 0 has that one
// user in its list (and the use count 1).
template <typename TName, typename TUsers>
void WriteBenchRegistry(const QString &base, int n, TName name, TUsers userCount,
                        const std::function<int32_t(int)> &user = {})
{
    QByteArray mem, rtx, lst, ptr(qsizetype(n) * 4, '\0');
    mem.reserve(qsizetype(n) * RegistryMemberRecordSize);
    for (int p = 1; p <= n; ++p) {
        const QByteArray text = name(p).toUtf8();
        TRegistryMemberRecord r;
        r.TextPtr = int32_t(rtx.size() + 1);
        r.TextLen = int32_t(text.size() + 6);
        TRecordWriter tail;
        tail.U8(0);
        tail.I32(p);
        tail.U8(1);
        rtx += text + tail.Data();
        r.UserCount = userCount(p);
        if (const int32_t u = user ? user(p) : 0; u > 0) {
            TRecordWriter record;
            record.I32(u);
            record.I32(0);
            lst += record.Data();
            r.UserListHead = int32_t(lst.size() / RegistryUserRecordSize);
            r.UserCount = 1;
        }
        mem += MemberRecordBytes(r);
        PutLE<int32_t>(ptr.data() + 4 * qsizetype(p - 1), p);
    }
    WriteBenchFile(base + QStringLiteral(".mem"), mem);
    WriteBenchFile(base + QStringLiteral(".rtx"), rtx);
    WriteBenchFile(base + QStringLiteral(".ptr"), ptr);
    WriteBenchFile(base + QStringLiteral(".lst"), lst);
}

// Made once and never destroyed: destroying it among the exit handlers,
// after other statics have gone, crashes.
inline void EnsureApplication(const char *program = "quorvalen_bench")
{
    static int argc = 1;
    static char name[64] = {};
    static char *argv[] = {name, nullptr};
    static QApplication *app = nullptr;
    if (!app) {
        std::snprintf(name, sizeof name, "%s", program);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        PrepareWebEngine();
        app = new QApplication(argc, argv);
    }
}

// The application, reports to standard error and the program folder in dir:
// what every collection benchmark prepares first.
inline void PrepareBench(const char *program, const QTemporaryDir &dir, TMessageSink &sink)
{
    EnsureApplication(program);
    SetMessageSink(&sink);
    SetProgramFolder(dir.filePath(QStringLiteral("program")));
}

// A new collection in a temporary folder, open in its own collection object
// while the object lives.
class TBenchCollection {
public:
    explicit TBenchCollection(const char *program)
    {
        PrepareBench(program, FDir, FSink);
        Db = std::make_unique<TDatabase>();
        Db->DuringEntry = true;
        QString path = FDir.filePath(QStringLiteral("bench.kno"));
        Db->OpenDatabase(path, true);
    }
    ~TBenchCollection()
    {
        Db->CloseDatabase();
        Db.reset();
        SetMessageSink(nullptr);
    }
    TBenchCollection(const TBenchCollection &) = delete;
    TBenchCollection &operator=(const TBenchCollection &) = delete;

    // Adds count elements of the type as children of the root in one bulk
    // pass (TBulkPassScope); with
    // Added, appends them there, and with Pending also to the pending queue.
    // With FanOut, the elements spread over a tree instead: the first FanOut
    // under the root, then FanOut under each element added before, in turn.
    void AddElements(int count, TElementType type, TQueue *Added = nullptr, bool Pending = false, int FanOut = 0)
    {
        std::vector<int> added;
        if (FanOut > 0)
            added.reserve(size_t(count));
        TBulkPassScope pass(*Db);
        for (int i = 0; i < count; ++i) {
            const int parent = FanOut > 0 && i >= FanOut ? added[size_t(i / FanOut - 1)] : 1;
            const int e = Db->AddNewElement(-1, parent, dmOnNode, type);
            if (FanOut > 0)
                added.push_back(e);
            if (Added)
                Added->Add(e, NotUnique);
            if (Pending)
                Db->Pending->Add(e, NotUnique);
        }
    }

    std::unique_ptr<TDatabase> Db;

private:
    QTemporaryDir FDir;
    TStderrSink FSink;
};
