#pragma once
// While it lives, the user's home folder ($HOME, and $XDG_DATA_HOME below it)
// is an empty temporary folder, so that what the program finds there is what
// the test put there.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class TTemporaryHome {
public:
    TTemporaryHome()
        : FOldHome(qgetenv("HOME")), FOldData(qgetenv("XDG_DATA_HOME")), FHadData(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("HOME", QFile::encodeName(FDir.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(FDir.path() + QStringLiteral("/.local/share")));
    }
    ~TTemporaryHome()
    {
        qputenv("HOME", FOldHome);
        if (FHadData)
            qputenv("XDG_DATA_HOME", FOldData);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    TTemporaryHome(const TTemporaryHome &) = delete;
    TTemporaryHome &operator=(const TTemporaryHome &) = delete;

    QString Path() const { return FDir.path(); }
    // Writes a file below the home folder (its folders made); its full path.
    QString Write(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = FDir.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    // Makes a folder below the home folder; its full path.
    QString Folder(const QString &relative) const
    {
        const QString path = FDir.path() + u'/' + relative;
        QDir().mkpath(path);
        return path;
    }

private:
    QTemporaryDir FDir;
    QByteArray FOldHome, FOldData;
    bool FHadData;
};
