#pragma once
// The services of the import and export code that the core calls. For now the
// error report by e-mail; the other entries keep their defaults until the
// import and export code provides them.
#include "core/Services.h"

#include <QUrl>

// The mailto: address of an error report about text to address: the subject
// "Quorvalen error: " + the text on one line ("Quorvalen Report" for an empty
// text), and a body that asks the sender what they were doing and quotes the
// text. An empty address leaves the choice to the user. An invalid QUrl when
// address is not a plain e-mail address. details (the diagnostic report of
// the statistics) end the body.
QUrl ErrorReportMailURL(const QString &text, const QString &address, const QString &details = QString());

class TQVExchangeServices : public TExchangeServices {
public:
    // Opens the user's mail program with the report (ErrorReportMailURL) and
    // the diagnostic report. Failures are reported with ErrorMsg.
    void SendErrorReport(const QString &text, const QString &address) override;
    void CleanTitleMarkers(QString &text) override;
    void ReplaceInsideTag(QString &html, const QString &tag, const QString &oldText, const QString &newText) override;

    // The transfer texts of elements (exchange/TextExport.h, TextImport.h,
    // RegistryTextImport.h).
    void ImportTransferFile(const QString &file) override;
    void SetTextExportOptions(int mode, bool components, bool learningProcess, bool repetitionHistory) override;
    bool ChooseTextExportOptions() override;
    bool ExportBranchAsText(int branchRoot, const QString &fileName) override;
    bool ExportQueueAsText(TQueue &queue, const QString &fileName) override;
    bool ExportSubsetFileAsText(const QString &subsetFile, const QString &fileName) override;
    bool AskFilespaceImportMode() override;
    void ExportElementsAsText(int branchRoot) override;
    void ImportCollectionText(int mode, const QString &transferFile = QString()) override;
    void ImportRegistryText(TRegistry *registry, const QString &folder) override;
    void ImportTranslationFile(const QString &fileName) override;

    // The HTML filter (exchange/HTMLFilter.h): the letters become the
    // filter's current options.
    void FilterHTML(const QString &text, const QString &optionLetters, QString &filtered) override;
    bool ChooseHTMLFilterOptions() override;
    QString HTMLFilterOptions() const override;
    // The web import dialog (exchange/WebImportDialog.h).
    void ShowWebImportDialog(int filter) override;
    void ExportToXML(const TQueue &elements, const QString &name) override;
    // The link list and the known folders (exchange/web/SearchTools.h).
    void ShowHyperlinks(const QString &html) override;
    QString GetKnownFolder(const QString &folderId) override;
};
