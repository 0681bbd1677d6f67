#pragma once
// The collection text import: a file of element blocks read into the open
// collection (new elements with their components under the element shown in
// the element window, or the elements of a transfer between collections),
// or a learning-process backup read back into the collection it came from.
//
// The import runs in a second collection object opened on the same
// collection file after the open one was closed; the open one is reopened
// afterwards, whatever happened.
#include "database/Database.h"
#include "core/numeric/NumberMap.h"
#include "exchange/text/TextExport.h"

#include <QFile>
#include <QStringList>
#include <functional>
#include <memory>

class TProgressBox;

class TImportDatabase : public TDatabase {
public:
    TImportDatabase();
    ~TImportDatabase() override;

    // Where imported elements go when their parent is not among them.
    int ImportParent = 1;
    // Errors reported through ReportError.
    int Errors = 0;
    // The source collection of the file (its first "Source=").
    QString ImportPath;
    TTextExportMode ImportMode = imNone;
    // Files of imported members stay in (or go to) secondary storage.
    bool KeepSlot = false;
    int NewDBItem = 0;
    int64_t Done = 0;
    int LineCount = 0;
    QString ElementNoStr;
    QString LastErrorStr;
    int StepWeight = 3;
    QStringList List;
    // The component set the component pass reads each block into: the
    // element window's while the whole command runs (null: a set of the
    // pass's own).
    TComponentData *ComponentSet = nullptr;

    // Imports one file; an empty name asks for it. False when the import did
    // not start (cancelled, or a file or header that fails).
    bool ImportText(const QString &FileName);
    // Asks for the file when FileName is empty (cancel: false), opens it and
    // measures it.
    bool SetUpTextImport(QString &FileName, int64_t &Size);
    // The header of a learning-process backup; false ends the import.
    bool ReadBackupHeader(const QString &FileName);
    // Restores the collection's user profile from a copy of its file.
    void ImportUserProfile(const QString &FileName);
    // The element pass and the component pass.
    void ScanElements();
    void CreateComponents();
    // An error line "Line <n>: <text>" of the report; counts in Errors.
    void ReportError(const QString &Text);
    // False when Key is Expected (ignoring case); else reports the wrong
    // token and gives true.
    bool CheckToken(const QString &Key, const QString &Expected);
    // The next line of the file split at its first "="; false at the end.
    bool ReadKeyLine(QString &Key, QString &Value);
    // The element map's entry for a source element (0 for none).
    int Mapped(int SourceElement) const;

private:
    // Reads the next block into List; false when nothing was left to read.
    bool readBlock();
    // Writes the collection's queues changed since they were last saved.
    void saveQueues();
    void queueScriptComponents(TComponentData &Data);
    void renumberScripts();
    void renumberScriptFile(const QString &FileName);
    void report(const QString &text, bool error);

    QFile FSourceText;
    QString FFileName;
    TProgressBox *FBox = nullptr;
    std::unique_ptr<TNumberMap> FElementMap;
    std::unique_ptr<TQueue> FConcepts, FSlotMap, FSlotsToRenumber;
    QList<int> FScripts;
};

// A script's lines with element numbers renumbered: a line whose first word
// is ELEMENT or TOPIC (any case) becomes "ELEMENT " and the new number of the
// element its second word names (1 when that is no number); the rest of such
// a line is dropped. Other lines and the line ends stay as they were.
QByteArray RenumberScriptText(const QByteArray &Script, const std::function<int(int)> &NewNumber);

// The whole command: closes the open collection, imports in mode 1 (a chosen
// text file), 2 (TransferFile), 3 or 4 (a chosen learning-process backup)
// and reopens it without asking for its password again.
void ImportCollectionText(TTextExportMode Mode, const QString &TransferFile = QString());

// "Do you want to integrate all files with the target file system?": Yes
// clears KeepSlot, No sets it; false on Cancel.
bool AskFilespaceImportMode(bool &KeepSlot);
