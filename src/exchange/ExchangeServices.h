#pragma once
// The services of the import and export code that the core calls.
#include "core/Services.h"

class TQVExchangeServices : public TExchangeServices {
public:
    // Mail sending (exchange/MailSending.h).
    void SendErrorReport(const QString &text, const QString &address) override;
    void SendMailSimple(const QString &address, const QString &subject, const QString &text,
                        const QString &name) override;
    void CleanTitleMarkers(QString &text) override;
    // Article splitting and HTML peeling (exchange/MailText.h).
    void PeelHTML(QString &html) override;
    bool ChooseSplitMarkers(QString &markers) override;
    QString CutNextSection(QString &rest, const QString &markers) override;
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
    // The encyclopedia article clean-up (exchange/web/SitePages.h).
    QString CleanWikipediaHTML(const QString &html) override;
    // The web import dialog (exchange/WebImportDialog.h).
    void ShowWebImportDialog(int filter) override;
    void ExportToXML(const TQueue &elements, const QString &name) override;
    // The HTML export dialog on the element's branch (exchange/HtmlExportDialog.h).
    void ShowHTMLExport(int startElement) override;
    // The link list and the known folders (exchange/web/SearchTools.h).
    void ShowHyperlinks(const QString &html) override;
    QString GetKnownFolder(const QString &folderId) override;
};
