#include "support/ServiceDoubles.h"

#include "platform/ProgramFolder.h"

#include <QDesktopServices>
#include <QDir>

TUrlRecorder::TUrlRecorder()
{
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

TUrlRecorder::~TUrlRecorder()
{
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TServiceDoubles::TServiceDoubles()
{
    FOldProgramFolder = ProgramFolder();
    SetProgramFolder(FProgram.path());
    QDir(FProgram.path()).mkpath(QStringLiteral("bin"));
    FOldMain = Services().SetMainWindow(&MainWindow);
    FOldElement = Services().SetElementWindow(&ElementWindow);
    FOldExchange = Services().SetExchange(&Exchange);
    FOldCollection = Services().SetCollection(&Collection);
    FOldSink = MessageSink();
    SetMessageSink(nullptr);
}

TServiceDoubles::~TServiceDoubles()
{
    SetMessageSink(FOldSink);
    Services().SetMainWindow(FOldMain);
    Services().SetElementWindow(FOldElement);
    Services().SetExchange(FOldExchange);
    Services().SetCollection(FOldCollection);
    SetProgramFolder(FOldProgramFolder);
}

void TServiceDoubles::OpenCollection()
{
    QDir(FCollectionDir.path()).mkpath(QStringLiteral("reports"));
    Collection.IsOpen = true;
    Collection.Path = FCollectionDir.path() + QStringLiteral("/mycoll");
    Collection.ReportPath = FCollectionDir.path() + QStringLiteral("/reports");
}
