#include "exchange/ExchangeServices.h"

#include "exchange/web/SearchTools.h"
#include "exchange/XmlExport.h"

#include "exchange/HTMLFilter.h"
#include "exchange/RegistryTextImport.h"
#include "exchange/WebImportDialog.h"
#include "exchange/TextExport.h"
#include "exchange/TextImport.h"
#include "exchange/TitleMarkers.h"
#include "statistics/StatisticsServices.h"

#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "database/ImportPatterns.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QByteArray encoded(const QString &s)
{
    return QUrl::toPercentEncoding(s);
}

bool isPlainAddress(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._+\\-]+@[A-Za-z0-9\\-]+(\\.[A-Za-z0-9\\-]+)*$"));
    return pattern.match(address).hasMatch();
}

} // namespace

QUrl ErrorReportMailURL(const QString &text, const QString &address, const QString &details)
{
    const QString to = address.trimmed();
    if (!to.isEmpty() && !isPlainAddress(to))
        return QUrl();

    // A subject is one header line: the text's line breaks become blanks.
    QString oneLine = text;
    TrimLineBreaks(oneLine, QStringLiteral(" "));
    const QString subject = oneLine.isEmpty() ? QStringLiteral("Quorvalen Report")
                                              : QStringLiteral("Quorvalen error: ") + oneLine;

    QString body = QStringLiteral("Please explain what you were doing when this message appeared:") + CRLF + CRLF
                   + CRLF + CRLF;
    if (!text.isEmpty()) {
        body += QStringLiteral("The message:") + CRLF;
        const QStringList lines = QString(text).replace(CRLF, QStringLiteral("\n")).split(u'\n');
        for (const QString &l : lines)
            body += QStringLiteral("> ") + QString(l).remove(u'\r') + CRLF;
    }
    body += details;

    QByteArray url = "mailto:" + to.toLatin1() + "?subject=" + encoded(subject) + "&body=" + encoded(body);
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

void TQVExchangeServices::SendErrorReport(const QString &text, const QString &address)
{
    QString details;
    StatisticsServices().CollectDiagnosticReport(details);
    const QUrl url = ErrorReportMailURL(text, address, details);
    if (!url.isValid()) {
        ErrorMsg(QStringLiteral("Cannot send the e-mail: invalid address") + CRLF + address);
        return;
    }
    if (!QDesktopServices::openUrl(url))
        ErrorMsg(QStringLiteral("Cannot open the e-mail program") + CRLF + address);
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

void TQVExchangeServices::ImportTransferFile(const QString &file)
{
    ::ImportCollectionText(imTransfer, file);
}

void TQVExchangeServices::SetTextExportOptions(int mode, bool components, bool learningProcess,
                                               bool repetitionHistory)
{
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
    if (!optionLetters.isEmpty())
        SetHTMLFilterOptions(optionLetters);
    ::FilterHTML(text, filtered);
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
