#pragma once
// The core's services as they are while nothing happens: every operation does
// nothing and answers false, 0 or an empty text (the element window does not
// exist, no collection is open, the texts stay as they are). Tests' and
// benchmarks' doubles derive from them and override what they observe or
// answer.
#include "core/AbsentServices.h"

// The element window and the main window as the program has them while they
// do not exist; a forced exit returns instead of ending the test program.
class TNullElementWindow : public TNoElementWindow {};

class TNullMainWindow : public TNoMainWindow {
public:
    void HaltProgram() override {}
};

class TNullExchange : public TExchangeServices {
public:
    void FilterHTML(const QString &text, const QString &optionLetters, QString &filtered) override { filtered = text; }
    void PeelHTML(QString &html) override {}
    void ReplaceInsideTag(QString &html, const QString &tag, const QString &oldText, const QString &newText) override {}
    void CleanTitleMarkers(QString &text) override {}
    bool ChooseHTMLFilterOptions() override { return false; }
    QString CleanWikipediaHTML(const QString &html) override { return html; }
    void ShowHyperlinks(const QString &html) override {}
    QString GetKnownFolder(const QString &folderId) override { return QString(); }
    void SendErrorReport(const QString &text, const QString &address) override {}
    QString HTMLFilterOptions() const override { return QString(); }
    bool ChooseSplitMarkers(QString &markers) override { return false; }
    QString CutNextSection(QString &rest, const QString &markers) override
    {
        QString section = rest;
        rest.clear();
        return section;
    }
    void ImportTransferFile(const QString &file) override {}
    void SetTextExportOptions(int mode, bool components, bool learningProcess, bool repetitionHistory) override {}
    bool ChooseTextExportOptions() override { return false; }
    bool ExportBranchAsText(int branchRoot, const QString &fileName) override { return false; }
    bool ExportQueueAsText(TQueue &queue, const QString &fileName) override { return false; }
    bool ExportSubsetFileAsText(const QString &subsetFile, const QString &fileName) override { return false; }
    void ExportElementsAsText(int branchRoot) override {}
    void ImportCollectionText(int mode, const QString &transferFile) override {}
    void ImportRegistryText(TRegistry *registry, const QString &folder) override {}
    void ImportTranslationFile(const QString &fileName) override {}
    bool AskFilespaceImportMode() override { return true; }
    void ExportToXML(const TQueue &elements, const QString &name) override {}
    void ShowHTMLExport(int startElement) override {}
    void ShowWebImportDialog(int filter) override {}
    void SendMailSimple(const QString &address, const QString &subject, const QString &text,
                        const QString &name) override
    {
    }
};

// No collection is open; day numbers are the dates themselves.
class TNullCollection : public TNoCollection {
public:
    TDateTime DayNoToDate(int dayNo) const override { return dayNo; }
    int DateToDayNo(TDateTime date) const override { return int(date); }
};
