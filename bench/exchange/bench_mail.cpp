// The mail import of large messages. BM_MailImportLarge imports a message of
// about 143 MB whose attachment is 100 MB into a new collection and reports
// the peak memory it took above what the process held before (goal: well
// below the message's size, for the attachment is decoded straight into its
// file). BM_MailTextPart reads a message with a text part near the part limit
// (130 MB) and reports the peak memory against the part's size: a plain text
// as an attachment (its HTML form goes to its file a piece at a time; goal:
// about two parts' size, the decoded bytes and their text), the same text as
// the body (held as HTML; goal: about four), and a text of accented letters
// whose HTML form (six times as long) passes the limit and is refused once it
// does (goal: about three). BM_MailParts reads messages of 1,000 to 4,000
// parts: the time should grow linearly with the number of parts. Writing the
// messages is not timed.
#include "BenchSupport.h"

#include "core/Services.h"
#include "exchange/ExchangeServices.h"
#include "exchange/mail/MailImport.h"
#include "exchange/mail/MailMessage.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// The process's peak resident memory in bytes since the last reset.
int64_t peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Starts the peak over from the memory the process holds now.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

int64_t residentNow()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// A message with a short text body and the parts given, each of that many
// random bytes in base64, written in pieces so that the writing itself stays
// small.
void writeMessage(const QString &path, const QList<qint64> &parts)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("From: Ann <ann@x.org>\r\nTo: Bob <bob@y.org>\r\nSubject: Large\r\n"
            "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
            "The body\r\n");
    std::mt19937 random(7);
    for (int i = 0; i < parts.size(); ++i) {
        f.write("--b\r\nContent-Type: application/octet-stream; name=\"part" + QByteArray::number(i + 1)
                + ".bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n");
        QByteArray chunk(57 * 1024, '\0');
        for (qint64 left = parts[i]; left > 0; left -= chunk.size()) {
            if (left < chunk.size())
                chunk.resize(left);
            for (char &c : chunk)
                c = char(random());
            // 57 bytes make one line of 76 characters.
            for (qsizetype at = 0; at < chunk.size(); at += 57)
                f.write(chunk.mid(at, 57).toBase64() + "\r\n");
        }
    }
    f.write("--b--\r\n");
}

void BM_MailImportLarge(benchmark::State &state)
{
    TBenchCollection collection("bench_mail");
    TQVExchangeServices exchange;
    TExchangeServices *old = Services().SetExchange(&exchange);
    const QString file = collection.Db->DatabasePath() + QStringLiteral("/large.eml");
    writeMessage(file, {100'000'000});
    const double size = double(QFileInfo(file).size());
    for (auto _ : state) {
        const int64_t before = residentNow();
        resetPeakResident();
        benchmark::DoNotOptimize(ImportMailFile(1, file));
        state.counters["peak_above_start_MB"] = double(peakResident() - before) / 1e6;
    }
    state.counters["message_MB"] = size / 1e6;
    Services().SetExchange(old);
}
BENCHMARK(BM_MailImportLarge)->Iterations(1)->Unit(benchmark::kMillisecond);

// A message whose text part holds size bytes in lines of 58: plain text, or
// accented letters of Latin-1. The part is the body, or an attachment after a
// short body.
void writeTextMessage(const QString &path, qint64 size, bool accented, bool body)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("From: Ann <ann@x.org>\r\nTo: Bob <bob@y.org>\r\nSubject: Long text\r\n"
            "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n");
    if (!body)
        f.write("--b\r\nContent-Type: text/plain\r\n\r\nThe body\r\n");
    f.write("--b\r\nContent-Type: text/plain; charset=ISO-8859-1; name=\"long.txt\"\r\n"
            "Content-Transfer-Encoding: 8bit\r\n\r\n");
    const QByteArray line = accented ? QByteArray(58, '\xE9') + "\r\n"
                                     : QByteArray("Words and numbers 12345 & more in a line of sixty chars.\r\n");
    const QByteArray chunk = line.repeated(1 << 14);
    for (qint64 left = size; left > 0; left -= chunk.size())
        f.write(left < chunk.size() ? chunk.left(left) : chunk);
    f.write("\r\n--b--\r\n");
}

void BM_MailTextPart(benchmark::State &state)
{
    QTemporaryDir dir;
    TStderrSink sink;
    PrepareBench("bench_mail", dir, sink);
    TQVExchangeServices exchange;
    TExchangeServices *old = Services().SetExchange(&exchange);
    const qint64 size = 130'000'000;
    const bool body = state.range(0) == 1, accented = state.range(0) == 2;
    const QString file = dir.filePath(QStringLiteral("text.eml"));
    writeTextMessage(file, size, accented, body);
    const QString temp = dir.filePath(QStringLiteral("temp"));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(temp).removeRecursively();
        QDir().mkpath(temp);
        state.ResumeTiming();
        const int64_t before = residentNow();
        resetPeakResident();
        {
            TReference reference;
            QString text;
            QList<TMailAttachment> parts;
            ParseMailFile(file, true, reference, text, &parts, temp);
            benchmark::DoNotOptimize(text.size());
            state.counters["form_MB"] = (parts.isEmpty() ? double(text.size()) : double(parts.last().Size)) / 1e6;
        }
        const double peak = double(peakResident() - before);
        state.counters["peak_above_start_MB"] = peak / 1e6;
        state.counters["peak_per_part_size"] = peak / double(size);
    }
    state.counters["part_MB"] = double(size) / 1e6;
    state.SetLabel(body ? "text body" : accented ? "accented text, refused" : "text attachment");
    Services().SetExchange(old);
}
BENCHMARK(BM_MailTextPart)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MailParts(benchmark::State &state)
{
    QTemporaryDir dir;
    TStderrSink sink;
    PrepareBench("bench_mail", dir, sink);
    TQVExchangeServices exchange;
    TExchangeServices *old = Services().SetExchange(&exchange);
    const QString file = dir.filePath(QStringLiteral("parts.eml"));
    writeMessage(file, QList<qint64>(state.range(0), 300));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(temp).removeRecursively();
        QDir().mkpath(temp);
        state.ResumeTiming();
        TReference reference;
        QString body;
        QList<TMailAttachment> parts;
        ParseMailFile(file, true, reference, body, &parts, temp);
        benchmark::DoNotOptimize(parts.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Services().SetExchange(old);
}
BENCHMARK(BM_MailParts)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
