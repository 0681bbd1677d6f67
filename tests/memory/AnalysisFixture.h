#pragma once
// An open collection with items whose repetition histories the memory-model
// analyses read, and the files those analyses write.
#include "memory/HistoryFixture.h"
#include "memory/ItemHistories.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/MemoryServices.h"

#include <QStringList>

class AnalysisFixture : public HistoryFixture {
protected:
    void SetUp() override
    {
        HistoryFixture::SetUp();
        MemoryModel().Reset();
        FOldLauncher = SetShellLauncher(&Launcher);
    }
    void TearDown() override
    {
        SetShellLauncher(FOldLauncher);
        MemoryModel().Reset();
    }

    // A memorized item whose history starts on day 1 with grade 8 and goes on
    // with the grades given, each after the interval given (in days).
    int Item(const QList<std::pair<int, int>> &intervalsAndGrades) { return ItemWithHistory(*Db, intervalsAndGrades); }

    QString CollectionFilePath(const QString &name) const { return CollectionFolder() + u'/' + name; }
    // The lines of a text file written by the analyses (UTF-8, CR LF ends).
    QStringList Lines(const QString &name) const
    {
        QString text = QString::fromUtf8(FileBytes(CollectionFilePath(name)));
        if (text.endsWith(QStringLiteral("\r\n")))
            text.chop(2);
        return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
    }
    // The files handed to the desktop, by name.
    QStringList OpenedFiles() const
    {
        QStringList names;
        for (const QUrl &url : Launcher.Opened)
            names << url.toLocalFile().section(u'/', -1);
        return names;
    }

    TRecordingLauncher Launcher;

private:
    TShellLauncher *FOldLauncher = nullptr;
};
