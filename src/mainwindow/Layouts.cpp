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

namespace {

// The layout becomes the current one and the element window takes its
// stored place (the layout manager places the layout's other windows).
void applyLayout(const QString &name)
{
    PushLayoutName(name);
    if (QWidget *window = layoutWindow()) {
        RestoreWindowPlacement(window, ElementWindowName);
        window->raise();
    }
}

} // namespace

void ApplyDefaultLayout()
{
    try {
        QString name = GetDefaultLayoutName();
        applyLayout(name.isEmpty() ? LastUsed : name);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error applying default layout"), &e);
    }
}

void RestorePreviousLayout()
{
    try {
        const auto windowLayout = [](const QString &name) {
            return name.contains(QLatin1String("Contents")) || name.contains(QLatin1String("Browser"));
        };
        while (!gRecentLayouts.isEmpty() && windowLayout(gRecentLayouts.last()))
            gRecentLayouts.removeLast();
        applyLayout(gRecentLayouts.isEmpty() ? LastUsed : gRecentLayouts.last());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error applying layout"), &e);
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
