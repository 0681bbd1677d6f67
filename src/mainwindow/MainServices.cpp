#include "mainwindow/MainServices.h"

#include "core/MsgDlg.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

void TQVMainServices::HaltProgram()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QToolTip::hideText();
        QCoreApplication::processEvents();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
    }
    std::fflush(nullptr);
    // No destructors and no exit handlers: nothing is closed or written on the way out.
    std::_Exit(0);
}

QString TQVMainServices::GetBuildString() const
{
    return QStringLiteral("Quorvalen ") + ProgramVersion + QStringLiteral(" (Build ") + BuildNumber()
           + QStringLiteral(", ") + BuildDate() + QStringLiteral(")");
}

void TQVMainServices::UnscrambleString(QString &text) const
{
    for (QChar &c : text)
        c = QChar(char16_t(c.unicode() ^ FScrambleKey));
}

void TQVMainServices::SetScrambleKey(int key)
{
    FScrambleKey = key >= 1 && key <= 255 ? key : DefaultScrambleKey;
}

void ReadServiceSettings(TQVMainServices &services, const TCustomIniFile &ini)
{
    services.SetScrambleKey(
        ini.ReadInteger(QStringLiteral("Security"), QStringLiteral("Scramble key"), TQVMainServices::DefaultScrambleKey));
    SetSearchEngineAddress(ini.ReadString(QStringLiteral("Web"), QStringLiteral("Search engine"), QString()));
}

void TQVMainServices::OpenSettingsFiles()
{
    FINIFile = std::make_unique<TIniFile>(ProgramPath(QStringLiteral("bin/quorvalen.ini")));
    FLayoutFile = std::make_unique<TIniFile>(ProgramPath(QStringLiteral("bin/layout.ini")));
}
