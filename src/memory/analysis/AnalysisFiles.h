#pragma once
// The text files the memory-model analyses write: lines of text for the
// learner (UTF-8, see TextFiles.h) ended by CR LF, written to a temporary
// file that replaces the old one only when the report is closed, so that a
// failed pass loses no earlier report. The folders they go to belong to the
// open collection.
#include <QString>

#include <memory>

class QSaveFile;

class TAnalysisReport {
public:
    // Creates the file's temporary copy; throws EFCreateError when it cannot.
    explicit TAnalysisReport(const QString &path);
    ~TAnalysisReport();
    TAnalysisReport(const TAnalysisReport &) = delete;
    TAnalysisReport &operator=(const TAnalysisReport &) = delete;

    // One line; throws EWriteError when writing fails.
    void Line(const QString &text);
    // Text as it stands (its own line ends).
    void Write(const QString &text);
    // Puts the file in place of the old one (throws EWriteError when that
    // fails); without it the old file stays.
    void Close();
    // Close, then the file is handed to the desktop to open.
    void CloseAndOpen();
    const QString &Path() const { return FPath; }

private:
    QString FPath;
    std::unique_ptr<QSaveFile> FFile;
};

// The open collection's stats and reports folders, created when missing;
// throw EFCreateError without a collection folder.
QString AnalysisStatsFolder();
QString AnalysisReportsFolder();

// A text field of a CSV report as a spreadsheet takes it: one beginning with
// "=", "+", "-" or "@" gets a leading "'", so that it is never read as a
// formula.
QString SpreadsheetSafeField(const QString &text);
