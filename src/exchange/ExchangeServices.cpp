/*
 * Forwards the import and export calls that reach the core's service interface to free functions
 * of the exchange code. Most of these share the member's name, and the leading :: is what selects
 * them: without it the member would find itself first and call itself without end. The class adds
 * no fields; options pass through shared objects instead, such as TextExportOptions.
 */
#include "exchange/ExchangeServices.h"
#include "exchange/web/SitePages.h"

#include "exchange/web/SearchTools.h"
#include "exchange/xml/XmlExport.h"

#include "exchange/html/HTMLFilter.h"
#include "exchange/mail/MailSending.h"
#include "exchange/mail/MailText.h"
#include "exchange/text/RegistryTextImport.h"
#include "exchange/web/WebImportDialog.h"
#include "exchange/text/TextExport.h"
#include "exchange/text/TextImport.h"
#include "exchange/text/TitleMarkers.h"
#include "database/seams/StatisticsServices.h"

#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "database/ImportPatterns.h"


void TQVExchangeServices::SendErrorReport(const QString &text, const QString &address)
{
    ::SendErrorReport(text, address);
}

// The free function takes the name first, the service takes it last. All of these are strings, so
// a mixed-up order would still compile.
void TQVExchangeServices::SendMailSimple(const QString &address, const QString &subject, const QString &text,
                                         const QString &name)
{
    ::SendMailSimple(name, address, subject, true, text);
}

void TQVExchangeServices::PeelHTML(QString &html)
{
    ::PeelHTML(html);
}

bool TQVExchangeServices::ChooseSplitMarkers(QString &markers)
{
    return ::ChooseSplitMarkers(markers);
}

QString TQVExchangeServices::CutNextSection(QString &rest, const QString &markers)
{
    // The free function delivers the section through its second argument, the service as its
    // result. The caller's own rest is handed on, so a cut made in it is seen by the caller.
    QString section;
    ::CutNextSection(rest, section, markers);
    return section;
}

void TQVExchangeServices::CleanTitleMarkers(QString &text)
{
    ::CleanTitleMarkers(text);
}

void TQVExchangeServices::ReplaceInsideTag(QString &html, const QString &tag, const QString &oldText,
                                           const QString &newText)
{
    ::ReplaceInsideTag(html, tag, oldText, newText);
}

// The mode is fixed to imTransfer here; ImportCollectionText is the call that lets the caller
// choose it.
void TQVExchangeServices::ImportTransferFile(const QString &file)
{
    ::ImportCollectionText(imTransfer, file);
}

void TQVExchangeServices::SetTextExportOptions(int mode, bool components, bool learningProcess,
                                               bool repetitionHistory)
{
    // The whole record is assigned at once, so no option of an earlier call survives. The three
    // flags have one type, so their order must match the fields. The cast checks no range: mode
    // must be a value of TTextExportMode.
    TextExportOptions = {TTextExportMode(mode), components, learningProcess, repetitionHistory};
}

bool TQVExchangeServices::ChooseTextExportOptions()
{
    return ::ChooseTextExportOptions();
}

bool TQVExchangeServices::ExportBranchAsText(int branchRoot, const QString &fileName)
{
    return ::ExportBranchAsText(branchRoot, fileName);
}

bool TQVExchangeServices::ExportQueueAsText(TQueue &queue, const QString &fileName)
{
    return ::ExportQueueAsText(queue, fileName);
}

bool TQVExchangeServices::ExportSubsetFileAsText(const QString &subsetFile, const QString &fileName)
{
    return ::ExportSubsetFileAsText(subsetFile, fileName);
}

void TQVExchangeServices::ExportElementsAsText(int branchRoot)
{
    ::ExportElementsAsText(branchRoot);
}

void TQVExchangeServices::ImportCollectionText(int mode, const QString &transferFile)
{
    ::ImportCollectionText(TTextExportMode(mode), transferFile);
}

void TQVExchangeServices::ImportRegistryText(TRegistry *registry, const QString &folder)
{
    ::ImportRegistryText(registry, folder);
}

void TQVExchangeServices::ImportTranslationFile(const QString &fileName)
{
    ::ImportTranslationFile(fileName);
}

bool TQVExchangeServices::AskFilespaceImportMode()
{
    return ::AskFilespaceImportMode(TextImportPatterns.KeepSlot);
}

void TQVExchangeServices::FilterHTML(const QString &text, const QString &optionLetters, QString &filtered)
{
    // No letters means the plain filter call, which is given no options; any letter at all goes to
    // FilterHTMLBy.
    if (optionLetters.isEmpty())
        ::FilterHTML(text, filtered);
    else
        FilterHTMLBy(text, optionLetters, filtered);
}

bool TQVExchangeServices::ChooseHTMLFilterOptions()
{
    return ::ChooseHTMLFilterOptions();
}

QString TQVExchangeServices::HTMLFilterOptions() const
{
    return ::HTMLFilterOptions();
}

void TQVExchangeServices::ExportToXML(const TQueue &elements, const QString &name) { ::ExportToXML(elements, name); }

QString TQVExchangeServices::CleanWikipediaHTML(const QString &html)
{
    // The clean-up works in place, so it gets a copy and the caller's text stays as it was.
    QString cleaned = html;
    CleanWikiHTML(cleaned, itWiki);
    return cleaned;
}

void TQVExchangeServices::ShowWebImportDialog(int filter)
{
    ::ShowWebImportDialog(filter);
}

void TQVExchangeServices::ShowHyperlinks(const QString &html)
{
    ShowURLOpenDialog(html);
}

QString TQVExchangeServices::GetKnownFolder(const QString &folderId)
{
    return ::GetKnownFolder(folderId);
}
