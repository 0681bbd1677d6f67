// The libFuzzer entry of every target. The program is one executable; the
// target is the one that QV_FUZZ_TARGET names (or its own name, when it is
// called "fuzz_<target>"); QV_FUZZ_TARGET=list prints the targets. An empty
// or missing corpus folder given on the command line is first filled with
// the target's seed inputs.
#include "FuzzTarget.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <cstdio>
#include <cstdlib>

namespace {

const TFuzzTarget *Target = nullptr;

void writeSeeds(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists() && !dir.entryList(QDir::Files).isEmpty())
        return;
    QDir().mkpath(folder);
    for (const QByteArray &seed : Target->Seeds()) {
        QFile f(dir.filePath(QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex())));
        if (f.open(QIODevice::WriteOnly))
            f.write(seed);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    QString name = qEnvironmentVariable("QV_FUZZ_TARGET");
    if (name.isEmpty()) {
        name = QFileInfo(QString::fromLocal8Bit((*argv)[0])).fileName();
        if (name.startsWith(QLatin1String("fuzz_")))
            name = name.mid(5);
    }
    if (name == QLatin1String("list")) {
        for (const TFuzzTarget *t : FuzzTargets())
            std::printf("%s\n", t->Name);
        std::exit(0);
    }
    Target = FindFuzzTarget(name);
    if (!Target) {
        std::fprintf(stderr, "No fuzz target \"%s\". The targets:\n", qPrintable(name));
        for (const TFuzzTarget *t : FuzzTargets())
            std::fprintf(stderr, "  %s\n", t->Name);
        std::exit(2);
    }
    PrepareFuzzing();
    // The program's own services, with the exchange and media services that
    // start no outside program.
    InstallTestServices();
    // The first argument that is no option is the corpus folder.
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-') {
            writeSeeds(QString::fromLocal8Bit((*argv)[i]));
            break;
        }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList broken = RunFuzzInput(*Target, input);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "==quorvalen fuzz== %s: %d broken rule(s) after this input:\n", Target->Name,
                     int(broken.size()));
        for (const QString &line : broken)
            std::fprintf(stderr, "%s\n", qPrintable(line));
        std::abort();
    }
    return 0;
}
