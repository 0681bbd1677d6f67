/*
 * Carries out the program-wide services: the forced exit, the build text, the string scrambling
 * and the two settings files. ReadServiceSettings hands values from an open settings file to the
 * scramble key and to the web and video settings, so the file has to be opened first. INIFile and
 * LayoutFile return null before the matching open call and again after the close.
 */
#include "mainwindow/MainServices.h"

#include "components/VideoLinks.h"
#include "components/images/ImageFormats.h"
#include "exchange/web/BrowserDocuments.h"
#include "core/dialogs/MsgDlg.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

[[noreturn]] void endAtOnce(int code)
{
    // std::_Exit need not flush the C streams, so buffered output could be lost without this.
    std::fflush(nullptr);
    // No destructors and no exit handlers: nothing is closed or written on the way out.
    std::_Exit(code);
}

TProcessEnd gProcessEnd = nullptr;

} // namespace

TProcessEnd SetProcessEnd(TProcessEnd end)
{
    return std::exchange(gProcessEnd, end);
}

// Defined here and not in the header, where TCustomIniFile is only declared: the owning pointers
// need the full type to delete it.
TQVMainServices::TQVMainServices() = default;
TQVMainServices::~TQVMainServices() = default;

void TQVMainServices::HaltProgram()
{
    // Without a widget application there are no windows to hide, and the process just ends.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QToolTip::hideText();
        QCoreApplication::processEvents();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
    }
    if (gProcessEnd)
        gProcessEnd(0);
    else
        endAtOnce(0);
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
    // A refused key also replaces one set earlier: 300 or 0 gives 90. Zero would leave the text
    // unscrambled.
    FScrambleKey = key >= 1 && key <= 255 ? key : DefaultScrambleKey;
}

void ReadServiceSettings(TQVMainServices &services, const TCustomIniFile &ini)
{
    services.SetScrambleKey(
        ini.ReadInteger(QStringLiteral("Security"), QStringLiteral("Scramble key"), TQVMainServices::DefaultScrambleKey));
    SetSearchEngineAddress(ini.ReadString(QStringLiteral("Web"), QStringLiteral("Search engine"), QString()));
    SetImageSearchHosts(ini.ReadString(QStringLiteral("Web"), QStringLiteral("Search engine host"), QString()),
                        ini.ReadString(QStringLiteral("Web"), QStringLiteral("Search engine image host"), QString()));
    SetVideoSite(ReadVideoSite(ini));
    ReadWebSites(ini);
}

void TQVMainServices::OpenSettingsFile()
{
    // Opening again destroys the earlier object, so a pointer taken from INIFile before that must
    // not be kept.
    FINIFile = std::make_unique<TIniFile>(OwnCopyOf(ProgramPath(QStringLiteral("bin/quorvalen.ini"))));
}

void TQVMainServices::OpenLayoutFile()
{
    FLayoutFile = std::make_unique<TIniFile>(OwnCopyOf(ProgramPath(QStringLiteral("bin/layout.ini"))));
}

void TQVMainServices::CloseLayoutFile()
{
    FLayoutFile.reset();
}

void TQVMainServices::CloseSettingsFile()
{
    FINIFile.reset();
}
