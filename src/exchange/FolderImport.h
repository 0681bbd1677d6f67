#pragma once
// A whole folder tree of files as elements: a topic per folder, and per file
// a topic page with the file's name, size and date beside a component that
// shows the file as a member of the registry of its kind.
#include "core/ServiceTypes.h"

#include <QString>
#include <QStringList>
#include <array>

class TProgressBox;

// The extensions that may be taken as plain text, in the order asked; the
// last entry is the empty extension (files without one).
inline constexpr int TextExtensionCount = 12;
extern const std::array<const char *, TextExtensionCount> TextExtensions;

// The kind of member of an extension (upper-cased), the share of the window
// its component gets and the page template (TTemplate) of its element.
struct TFolderImportKind {
    TRegistryType Registry;
    double Fraction;
    int PageTemplate;
};
TFolderImportKind FolderImportKind(const QString &extension);

class TComponentData;
// Lays out a file's element: the kind's page template with the page text in
// its HTML component; the component for the file's member (the template's
// empty one of that type, else a new one with the kind's share), 0 when
// none could be made.
int LayFolderImportPage(TComponentData &data, const TFolderImportKind &kind, const QString &page);

// The page text of a file: its name with words capitalised, its size, its
// date and its full path.
QString FolderImportPageText(const QString &file);

// One import of a folder tree.
class TFolderImport {
public:
    enum TAnswer : uint8_t { anNotAsked, anYes, anNo };

    int FirstInterval = 1;
    bool DeleteAfterImport = false;
    int Counter = 0;
    bool Aborted = false;
    std::array<TAnswer, TextExtensionCount> TextAnswers{};
    // The progress box of the import (none in a run without one).
    TProgressBox *Progress = nullptr;
    // The top folder's topic hangs under this element.
    int TopElement = 0;
    // The files and folders that were not taken, each with the reason
    // ("<path> (the file cannot be read)"), in the order met; each is also an
    // error line of the progress box's report.
    QStringList NotTaken;

    // "Select import options:": I (the first interval) and D (delete after
    // import), upper case when checked; empty on cancel.
    static QString ChooseImportOptions();
    // Asks, for the first file of each text extension in the list, whether
    // files with it are taken as text. All answers Yes for every extension
    // not asked yet; Esc answers No and ends the questions.
    void AskTextExtensions(const QStringList &Files);
    // The upper-cased extension; "TXT" for a text extension answered Yes.
    QString MapTextExtension(const QString &extension) const;
    // Imports one folder under AtElement: its new topic, 0 when aborted or
    // when the folder cannot be read (no topic is made for it then). Entries
    // whose names are no valid UTF-8 are not taken.
    int ImportFolderBranch(int AtElement, const QString &Folder);
    // Imports one file as a new element under Parent; true when the stored
    // member file is a separate copy of the same size, so that the source may
    // be deleted. The file itself is never renamed or changed: a file whose
    // extension does not fit its content is taken in as a copy under the
    // recognised name (TRecognisedFile), which decides its kind. A file that
    // cannot be read makes no element.
    bool ImportFileAsElement(int Parent, const QString &File);

private:
    // Adds the file or folder, with the reason, to NotTaken and to the report.
    void SkipEntry(const QString &Path, const QString &Reason);
};

// The command: asks for a folder and the options, and imports the tree under
// the current concept's hook. At the end a message names the files and
// folders that were not taken.
void ImportFolder();
// The same for a chosen folder (the questions of the command follow).
void ImportFolderFrom(QString Folder);
