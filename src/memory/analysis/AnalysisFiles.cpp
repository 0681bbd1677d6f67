/*
 * Writes report files through QSaveFile, which keeps the text in a temporary file until commit,
 * and finds the collection's folders for them. A report is constructed, filled with Line or Write,
 * then closed; destroying it unclosed drops the text.
 */
#include "memory/analysis/AnalysisFiles.h"

#include "core/Shell.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "memory/history/HistoryCollection.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QSaveFile>

TAnalysisReport::TAnalysisReport(const QString &path) : FPath(path), FFile(std::make_unique<QSaveFile>(path))
{
    if (!FFile->open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file ") + path);
}

// After a commit the file is no longer open, so cancelling applies to reports that were abandoned.
TAnalysisReport::~TAnalysisReport()
{
    if (FFile && FFile->isOpen())
        FFile->cancelWriting();
}

void TAnalysisReport::Line(const QString &text)
{
    WriteAll(*FFile, LearnerLineBytes(text));
}

void TAnalysisReport::Write(const QString &text)
{
    WriteAll(*FFile, LearnerTextBytes(text));
}

void TAnalysisReport::Close()
{
    if (FFile->isOpen() && !FFile->commit())
        throw EWriteError(QStringLiteral("Cannot write file ") + FPath);
}

void TAnalysisReport::CloseAndOpen()
{
    // Close throws on failure, so the desktop is not handed a file that was not replaced.
    Close();
    ShellOpenWrittenFile(FPath);
}

namespace {

QString folderOf(const QString &name)
{
    const QString base = HistoryCollection().DatabasePath();
    // An empty base would otherwise put the folder at the root of the file system.
    if (base.isEmpty())
        throw EFCreateError(QStringLiteral("No collection folder for ") + name);
    const QString folder = base + u'/' + name;
    if (!QDir().mkpath(folder))
        throw EFCreateError(QStringLiteral("Cannot create folder ") + folder);
    return folder;
}

} // namespace

QString AnalysisStatsFolder()
{
    return folderOf(QStringLiteral("stats"));
}

QString AnalysisReportsFolder()
{
    return folderOf(QStringLiteral("reports"));
}

QString SpreadsheetSafeField(const QString &text)
{
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text.front()))
        return u'\'' + text;
    return text;
}
