#include "mainwindow/Layouts.h"

#include "core/Messages.h"
#include "core/WindowPlacement.h"
#include "database/Database.h"
#include "platform/IniFile.h"

#include <QStringList>
#include <QWidget>

namespace {

const QString LastUsed = QStringLiteral("Last used");
// The window name of the element window's stored place.
const QString ElementWindowName = QStringLiteral("Element");

QStringList gRecentLayouts;
TLayoutWindow gLayoutWindow = nullptr;

QWidget *layoutWindow()
{
    return gLayoutWindow ? gLayoutWindow() : nullptr;
}

} // namespace

void SetLayoutWindow(TLayoutWindow window)
{
    gLayoutWindow = window;
}

void PushLayoutName(const QString &name)
{
    gRecentLayouts.removeAll(name);
    gRecentLayouts.append(name);
}

QString PopLayoutName()
{
    return gRecentLayouts.isEmpty() ? QString() : gRecentLayouts.takeLast();
}

QString GetLastLayoutName()
{
    return gRecentLayouts.isEmpty() ? QString() : gRecentLayouts.last();
}

void ClearLayoutNames()
{
    gRecentLayouts.clear();
}

QString GetDefaultLayoutName()
{
    TDatabase *db = Database();
    if (!db || !db->Opened() || !db->INIFile)
        return QString();
    const QString name = db->INIFile->ReadString(QStringLiteral("Layouts"), QStringLiteral("Default"), LastUsed);
    return name.isEmpty() ? LastUsed : name;
}

void ApplyDefaultLayout()
{
    try {
        QString name = GetDefaultLayoutName();
        if (name.isEmpty())
            name = LastUsed;
        PushLayoutName(name);
        if (QWidget *window = layoutWindow()) {
            RestoreWindowPlacement(window, ElementWindowName);
            window->raise();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error applying default layout"), &e);
    }
}

void StoreLastUsedLayout()
{
    const QString current = GetLastLayoutName();
    if (current == QLatin1String("Browser") || current == QLatin1String("Contents"))
        return;
    if (QWidget *window = layoutWindow())
        SaveWindowPlacement(window, ElementWindowName);
}
