// The text registry's members shown in HTML components. Kept apart from the
// registry itself, so that programs that never show a text do not load the
// browser engine.
#include "registries/text/TextRegistry.h"

#include "components/VideoLinks.h"
#include "components/media/PlayerPage.h"
#include "components/web/Web.h"
#include "core/text/HtmlText.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/rtf/RtfCodec.h"
#include "core/Services.h"
#include "core/WindowMessages.h"
#include "core/text/TextFiles.h"
#include "exchange/mail/MailMessage.h"
#include "database/Database.h"
#include "platform/EventHold.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"

#include <QScopeGuard>

namespace {

// The component is shown by the element window.
bool onElementWindow(const TWeb *AWeb)
{
    TElementWindowServices &window = Services().ElementWindow();
    return window.Exists() && AWeb->TheParentForm && AWeb->TheParentForm.data() == window.DialogOwner();
}

} // namespace

void TTextRegistry::LoadHTMFromPosition(TWeb *AWeb, int &Posit)
{
    AWeb->IsYouTube = false;
    if (Posit == 0) {
        AWeb->Clear();
        return;
    }
    ShowPleaseWait(QStringLiteral("Loading HTML file"));
    // The hint goes when the text is in, however the load ends: a text
    // loaded again on its own (beside a sound imported into the element)
    // has no later step that would take it away.
    const auto hint = qScopeGuard([] { ShowPleaseWait(QString()); });
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        AWeb->TheTextSlot = 0;
        AWeb->IsHighlighted = false;
        // A redirected member shows the member it now stands for.
        switch (GetFormat(Posit)) {
        case 1: {
            LoadWebText(AWeb, Posit);
            TElementWindowServices &window = Services().ElementWindow();
            if (window.Exists() && window.DialogOwner())
                PostWindowMessage(window.DialogOwner(), WM_QV_LOADRTFINTOHTML, AWeb->CompNo(), window.TheElement());
            break;
        }
        case 2:
            LoadHTMLFileView(AWeb, Posit);
            break;
        case 4:
            LoadEMLView(AWeb, Posit);
            break;
        case 0:
        case 3:
            LoadWebText(AWeb, Posit);
            break;
        default:
            break;
        }
        AWeb->TheTextPosit = Posit;
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error loading HTML text to browser object"), &e);
    }
}

void TTextRegistry::LoadHTMLFileView(TWeb *AWeb, int Posit)
{
    TFileStatus status = fsNone;
    int at = Posit;
    const QString page = FileFromPosition(at, faFirst, status);
    if (status == fsExists) {
        AWeb->LoadFile(page);
        AWeb->TheTextSlot = SlotFromPosition(at);
        return;
    }
    if (!page.isEmpty())
        ErrorMsgHelp(QStringLiteral("HTML file not found!\r\nLoading plain text instead\r\n") + MemberStr(Posit)
                         + QStringLiteral("\r\nLost file: ") + page,
                     QStringLiteral("\"HTML file not found\""));
    LoadWebText(AWeb, Posit);
}

void TTextRegistry::LoadEMLView(TWeb *AWeb, int Posit)
{
    // Members wait for the collection's upgrade to be read.
    if (UpgradePending)
        return;
    TFileStatus status = fsNone;
    int at = Posit;
    const QString message = FileFromPosition(at, faFirst, status);
    if (status != fsExists) {
        if (!message.isEmpty())
            ErrorMsgHelp(QStringLiteral("EML file not found!\r\nLoading plain text instead\r\n") + MemberStr(Posit)
                             + QStringLiteral("\r\nLost file: ") + message,
                         QStringLiteral("\"EML file not found\""));
        LoadWebText(AWeb, Posit);
        return;
    }
    // Outside the element window a message is only read.
    const bool onElement = onElementWindow(AWeb);
    if (!onElement)
        AWeb->ReadOnly = true;
    // The message's body part; its plain text (the member's name) when the
    // file holds none.
    TReference header;
    QString body;
    if (ParseMailFile(message, false, header, body) && !body.isEmpty()) {
        if (onElement)
            AddMailReferences(AWeb, header, body);
        AWeb->Clear();
        AWeb->SetHTMLText(body);
        // A message is shown, not edited: nothing of it is saved back.
        AWeb->Modified = false;
    } else {
        LoadWebText(AWeb, Posit);
    }
    AWeb->TheTextSlot = SlotFromPosition(at);
    AWeb->SetBorderType(btEML);
}

void TTextRegistry::AddMailReferences(TWeb *AWeb, const TReference &Header, QString &HTML)
{
    TDatabase *db = Owner();
    TReferenceRegistry *references = db ? db->ReferenceRegistryExt() : nullptr;
    const int element = Services().ElementWindow().TheElement();
    // The element's reference as the message's header, addressed to the
    // message's recipient.
    TReference reference;
    if (int position = references && element > 0 ? db->GetReferenceNo(element) : 0; position > 0)
        reference = references->GetReferences(position);
    reference.ToName = Header.ToName;
    reference.ToAddress = Header.ToAddress;
    if (const QString head = BuildReferenceHTML(reference, rmHTMLMail); !head.isEmpty())
        HTML = head + QStringLiteral("<p>") + HTML;
    // The element's reference block at the end, as every HTML text shows it.
    AWeb->AppendReferences(HTML);
}

void TTextRegistry::LoadWebText(TWeb *AWeb, int Posit)
{
    AWeb->Clear();
    int position = Posit;
    const QString text = position == 0 ? QString() : GetName(position);
    if (IsYouTubeCode(text))
        LoadYouTubeView(AWeb, text);
    else
        AWeb->LoadPlainText(text);
}

void TTextRegistry::LoadYouTubeView(TWeb *AWeb, const QString &Text)
{
    AWeb->TheTextSlot = 0;
    // The component keeps the member as it is (no editing, no saving); a
    // page that cannot be written leaves the code shown as its text.
    const QString file = YouTubeVideoFile();
    if (WriteYouTubePlayerPage(file, Text)) {
        AWeb->ShowVideoPage(file);
    } else {
        AWeb->LoadPlainText(Text);
        AWeb->IsYouTube = true;
    }
}

void TTextRegistry::LoadRTFToAWeb(TWeb *AWeb, int &Posit)
{
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        QString html;
        if (GetFormat(Posit) == 1)
            html = RTFToHTMLBody(RTFFromPosition(Posit));
        if (html.isEmpty()) {
            html = GetName(Posit);
            TextToHTML(html);
        }
        AWeb->SetState(true);
        AWeb->SetText(html);
        AWeb->SetScrollTop(0);
        AWeb->WaitLoad(true);
        AWeb->HadReferences = false;
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error upgrading RTF to HTML"), &e);
    }
}
