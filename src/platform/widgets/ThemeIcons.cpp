/*
 * Finds pictures by name and puts them on buttons. A name is looked up in the icon theme, with the
 * program's folder added to Qt's fallback paths beforehand, and then directly as an SVG file in
 * that folder. The button keeps the name as a property, from which it can be read back.
 */
#include "platform/widgets/ThemeIcons.h"

#include "platform/ProgramFolder.h"

#include <QFileInfo>
#include <QToolButton>

namespace {

const char *const PictureProperty = "qvPicture";

void useOwnFolder()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList paths = QIcon::fallbackSearchPaths();
    if (!paths.contains(IconFolder()))
        paths << IconFolder();
    QIcon::setFallbackSearchPaths(paths);
}

} // namespace

QString IconFolder()
{
    return ShippedPath(QStringLiteral("icons"));
}

bool HasOwnIcon(const QString &name)
{
    return QFileInfo::exists(IconFolder() + QLatin1Char('/') + name + QStringLiteral(".svg"));
}

QIcon ThemeIcon(const QString &name)
{
    useOwnFolder();
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull() && HasOwnIcon(name))
        icon = QIcon(IconFolder() + QLatin1Char('/') + name + QStringLiteral(".svg"));
    return icon;
}

void SetButtonPicture(QAbstractButton *button, const QString &name)
{
    if (!button)
        return;
    // Stored before the lookup, so the name can be read back even when no picture is found.
    button->setProperty(PictureProperty, name);
    const QIcon icon = ThemeIcon(name);
    auto *tool = qobject_cast<QToolButton *>(button);
    if (icon.isNull()) {
        if (tool)
            tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    // Must precede the clearing of the text below. The mnemonic mark is dropped: "&Copy" gives
    // "Copy".
    if (button->toolTip().isEmpty())
        button->setToolTip(QString(button->text()).remove(QLatin1Char('&')));
    button->setIcon(icon);
    if (tool)
        tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        button->setText(QString());
}

QString ButtonPictureName(const QAbstractButton *button)
{
    return button ? button->property(PictureProperty).toString() : QString();
}
