/*
 * Runs the shared opening sequence of an element browser; the virtual steps do nothing in this
 * base class and are supplied by a derived browser.
 */
#include "contents/BrowserWindow.h"

#include "database/Database.h"
#include "database/FileScopes.h"
#include "registries/Registry.h"

TBrowserWindow::TBrowserWindow(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("Browser"));
}

TBrowserWindow::~TBrowserWindow() = default;

bool TBrowserWindow::OpenList(TBrowserType type, const TBrowserParameters &params)
{
    TDatabase *db = Database();
    if (!db)
        return false;
    BParams = params;
    // Raised before filling and lowered before the set-up steps, so BrowserActivate already runs
    // with it off.
    PettyActivation = true;
    {
        TRecordsScope records(*db);
        TRegistryFilesScope texts(db->TextRegistry);
        TheType = type;
        Items = std::make_unique<TItems>(type);
        Items->FillOut(params);
        ApplyBrowserLayout();
        PettyActivation = false;
        SetUpBrowser();
        BrowserActivate();
        SaveAsLast();
        RefreshBrowserSelect(rsCurrent);
        raise();
        SelectElWindElement(false);
        FocusGrid();
    }
    // Not reached when a step throws.
    OpenBrowserTypes |= 1u << type;
    return true;
}
