// The Import button's menu: articles and pictures open in the program's
// browser, an encyclopedia article, mail files and the video site's search.
// A press on the button itself opens the web import dialog for all documents.
#include "elementwindow/ElWindForm.h"

#include "core/Services.h"
#include "elementwindow/ElWind.h"

#include <QMenu>
#include <QToolButton>

void TElWindForm::buildImportMenu()
{
    TElWind *logic = FLogic.get();
    ImportMenu = new QMenu(this);
    ImportMenu->setObjectName(QStringLiteral("ImportMenu"));
    command(ImportMenu, "Alldocuments1", QStringLiteral("Import articles"), QStringLiteral("Ctrl+Shift+A"),
            [] { Services().Exchange().ShowWebImportDialog(0); });
    command(ImportMenu, "MIImportPictures", QStringLiteral("Import pictures"), QString(),
            [logic] { logic->MIImportPicturesClick(); });
    command(ImportMenu, "Wikipediaarticles1", QStringLiteral("Import from Wikipedia"), QString(),
            [logic] { logic->Wikipediaarticles1Click(); });
    command(ImportMenu, "Importmail1", QStringLiteral("Import mail"), QStringLiteral("Shift+F4"),
            [logic] { logic->Importmail1Click(); });
    command(ImportMenu, "YouTubevideos1", QStringLiteral("YouTube videos"), QString(),
            [logic] { logic->YouTubevideos1Click(); })
        ->setToolTip(QStringLiteral("Import YouTube videos"));
    ImportBtn->setMenu(ImportMenu);
    ImportBtn->setPopupMode(QToolButton::MenuButtonPopup);
}
