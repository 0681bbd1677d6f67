#pragma once
// A temporary folder for tests of the file functions, with helpers that make
// files, folders and links in it and read them back, and a recorder that
// answers every message box.
#include "core/files/FileCopy.h"
#include "platform/ProgramFolder.h"

#include "support/MessageRecorder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

// A copy progress window that records what it is told and cancels at the
// Break call numbered CancelAt (counted from 0; -1: never).
class TRecordingCopyProgress : public TCopyProgress {
public:
    QString Activity;
    int64_t Total = -1;
    QStringList Lines;
    QStringList Messages;
    QList<int64_t> Done;
    int CancelAt = -1;
    int Breaks = 0;

    void Start(const QString &activity, int64_t totalKB) override
    {
        Activity = activity;
        Total = totalKB;
    }
    void AddLine(const QString &line) override { Lines << line; }
    void SetMessage(const QString &message) override { Messages << message; }
    void SetDone(int64_t doneKB) override { Done << doneKB; }
    bool Break() override { return CancelAt >= 0 && Breaks++ >= CancelAt; }
};

class FileTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/";
    }

    QString make(const QString &name, const QByteArray &data = "data")
    {
        const QString path = root + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(data);
        return path;
    }
    QString folder(const QString &name)
    {
        QDir().mkpath(root + name);
        return root + name;
    }
    QString link(const QString &target, const QString &name)
    {
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(root + name).constData()), 0);
        return root + name;
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool exists(const QString &path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    }
    static bool isLink(const QString &path) { return QFileInfo(path).isSymLink(); }
    static void setReadOnly(const QString &path)
    {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ExeOwner
                                        | QFileDevice::ExeUser);
    }
    // The names in a folder, sorted, hidden ones included.
    static QStringList names(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    QTemporaryDir dir;
    QString root;
    TMessageRecorder boxes;
};
