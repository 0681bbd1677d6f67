// New elements from web addresses, the import menu (pictures from the web, an
// encyclopedia article, mail files, the video site's search) and the element
// mailed as a stand-alone HTML page.
#include "elementwindow/ElWind.h"
#include "exchange/web/SitePages.h"

#include "components/media/PlayerPage.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/dialogs/InputDialogs.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "elementwindow/MailRules.h"
#include "elementwindow/reading/MediaExtractRules.h"
#include "exchange/html/HtmlExport.h"
#include "exchange/mail/MailImport.h"
#include "exchange/mail/MailSending.h"
#include "platform/web/WebBrowser.h"
#include "registries/references/ReferenceFormat.h"

#include <QUrl>

void TElWind::AddNewURL(const QString &URL, TElementType EType, int Where)
{
    AddHTMLArticle(0, Where, URL, EType);
}

void TElWind::MIImportPicturesClick()
{
    Services().Exchange().ShowWebImportDialog(1);
}

void TElWind::Wikipediaarticles1Click()
{
    // The article opens in the program's own browser; once it shows, the web
    // import takes it.
    OpenWikipediaArticleFromElementWindow();
}

void TElWind::Importmail1Click()
{
    ImportMail();
}

void TElWind::YouTubevideos1Click()
{
    // The selection is the search text, unless it lies in the element's video.
    const int current = TheCurrentComponent;
    SearchYouTube(current != 0 && current != FirstYouTubeComponent() ? GetSelectedText(current) : QString());
}

void TElWind::SendElementAsHTML()
{
    TDatabase *db = Database();
    if (!db || FTheElement == 0)
        return;
    try {
        SaveEditors();
        SaveComponents();
        const TReference ref = db->GetReferences(FTheElement);
        const QString block = BuildReferenceHTML(ref, rmPlainMail);
        const QString subject = OneLineSubject(ref.Subject.isEmpty() ? WindowCaption() : ref.Subject)
                                + QStringLiteral(" [Quorvalen HTML Element #") + QString::number(FTheElement)
                                + u']';
        const QString address = ref.FromAddress.trimmed();
        if (!address.isEmpty() && !IsPlainMailAddress(address)) {
            ErrorMsg(QStringLiteral("Invalid e-mail address: ") + address);
            return;
        }
        const QString page = db->GetTempPath() + u'/' + QString::number(FTheElement) + QStringLiteral(".htm");
        THTMLExport exporter(*db, HTMLExportSettings(), FTheElement);
        if (!exporter.WriteStandAlonePage(FTheElement, page)) {
            ErrorMsg(QStringLiteral("Error sending element template via e-mail"));
            return;
        }
        const int preview = AskYesNoCancel(QStringLiteral("Preview HTML file?"));
        if (preview == mrCancel)
            return;
        if (preview == mrYes)
            ShellOpenFile(page);
        SendMailWithAttachment(ref.FromName, address, subject, page,
                               QStringLiteral("The attachment contains an HTML Quorvalen element\r\n\r\n") + block);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error sending element template via e-mail"), &e);
    }
}
