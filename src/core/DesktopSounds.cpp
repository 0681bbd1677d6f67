/*
 * Looks for a fallback alarm sound in the generic data folders, trying every extension of one name
 * before the next name, so alarm-clock-elapsed.wav wins over bell.oga; a folder of that name is
 * skipped.
 */
#include "core/DesktopSounds.h"

#include <QFileInfo>
#include <QStandardPaths>

QString FindDefaultAlarmSound()
{
    static const char *const names[] = {"alarm-clock-elapsed", "bell", "complete", "message"};
    for (const char *name : names) {
        for (const char *ext : {".oga", ".ogg", ".wav"}) {
            const QString relative = QStringLiteral("sounds/freedesktop/stereo/") + QLatin1String(name) + QLatin1String(ext);
            const QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
            if (!found.isEmpty() && QFileInfo(found).isFile())
                return found;
        }
    }
    return QString();
}
