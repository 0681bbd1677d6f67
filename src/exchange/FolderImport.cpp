/*
 * Imports a folder tree as a tree of elements. ImportFolder picks the folder, and ImportFolderFrom
 * asks the questions, prepares the progress box and windows, and starts ImportFolderBranch, which
 * makes a topic, imports the folder's files through ImportFileAsElement and then calls itself for
 * the subfolders. The text extensions must be asked about before the walk, because the answers
 * decide the registry each file goes to. Aborted ends the walk at all depths, while an unreadable
 * entry is only noted in NotTaken and the walk goes on. Sources are deleted only on request and
 * after a check of the stored copy.
 */
#include "exchange/FolderImport.h"

#include "components/ComponentData.h"
#include "contents/Ancestors.h"
#include "database/seams/ContentsServices.h"
#include "database/seams/StatisticsServices.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Scopes.h"
#include "core/Services.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/IntervalDialog.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/Drives.h"
#include "core/files/FileTypes.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/Letters.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/ImportSettings.h"
#include "registries/Concept.h"
#include "registries/Registry.h"
#include "registries/RegistryTypes.h"
#include "registries/filespace/Filespace.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <sys/stat.h>

// An entry's index is also its index in TextAnswers, so the two arrays must keep the same order
// and length.
const std::array<const char *, TextExtensionCount> TextExtensions = {"EM",  "CAP", "BAD", "OUT", "IN",  "BUG",
                                                                     "RE",  "BAK", "PAS", "BBS", "ERR", ""};

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The comparison is exact, so callers upper-case first. "BAK" gives 7, an empty extension gives
// 11, and "JPG" gives -1.
int TextExtensionIndex(const QString &upperExtension)
{
    for (int i = 0; i < TextExtensionCount; ++i)
        if (upperExtension == QLatin1String(TextExtensions[size_t(i)]))
            return i;
    return -1;
}

// Two paths name one file (same device and inode).
bool SameFile(const QString &a, const QString &b)
{
    // stat follows links, so a link and its target count as one file. A path that cannot be
    // examined gives false.
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The files (hidden ones too) and subfolders of a folder, by name; links are
// not followed.
// The folder's files (hidden ones too) with their paths, or its subfolders'
// names; links are left out, so that a link to a folder above cannot make the
// walk endless.
QStringList folderEntries(const QString &folder, bool subfolders)
{
    const QString mask = IncludeTrailingBackslash(folder) + QStringLiteral("*.*");
    QStringList found;
    if (subfolders)
        CountSubfolders(mask, &found);
    else
        CountFiles(mask, &found);
    // Subfolders come as bare names and need the folder put in front before the link test; files
    // already carry their path.
    QStringList entries;
    for (const QString &entry : std::as_const(found))
        if (!QFileInfo(subfolders ? IncludeTrailingBackslash(folder) + entry : entry).isSymLink())
            entries << entry;
    return entries;
}

// The message that names what the import did not take; beyond the first
// entries it points to the report, which lists them all.
QString NotTakenMessage(const QStringList &NotTaken, const QString &Report)
{
    // With 25 entries the message shows 20 lines and then "... and 5 more". The report is named
    // only in that case, since a shorter list is already complete.
    constexpr qsizetype Shown = 20;
    QString text = QStringLiteral("Cannot import these files and folders:");
    for (qsizetype i = 0; i < std::min(Shown, NotTaken.size()); ++i)
        text += kCrLf + NotTaken[i];
    if (NotTaken.size() > Shown) {
        text += kCrLf + QStringLiteral("... and ") + QString::number(NotTaken.size() - Shown)
                + QStringLiteral(" more");
        if (!Report.isEmpty())
            text += QStringLiteral(", listed in the report ") + Report;
    }
    return text;
}

} // namespace

void TFolderImport::SkipEntry(const QString &Path, const QString &Reason)
{
    // The entry is added before it is reported, because the report line is built from the last
    // entry of NotTaken.
    NotTaken << Path + QStringLiteral(" (") + Reason + u')';
    if (Progress)
        Progress->Report(QStringLiteral("Cannot import ") + NotTaken.last(), true);
}

int LayFolderImportPage(TComponentData &data, const TFolderImportKind &kind, const QString &page)
{
    // The template comes first, since the steps below look for components that it brought along.
    // Component numbers start at 1, so 0 in html means that none was found or made, and the page
    // text is then left out.
    data.SetPredefined(kind.PageTemplate);
    int html = data.FindFirstTypedCompNo(1, ctHTM);
    if (html == 0 && data.AddComponentExt(ctHTM, 1.0, ctAsIs))
        html = data.DComponentNo();
    if (html > 0)
        data.SetText(html, page);
    // The file goes into the template's empty component of its type, else
    // into a new one beside (a sound below) the page.
    const TComponentType type = ComponentTypeOfRegistry(kind.Registry);
    // The test against html matters when the file's component has the same type as the page: the
    // page's own component must not be taken for the file. A component that already holds a member
    // is passed over too.
    for (int n = 1; n <= data.DComponentNo(); ++n)
        if (data.GetType(n) == type && n != html && data.GetComponentItem(n) == 0)
            return n;
    // The new component gets the kind's share of the window, for example 0.7 for an image, or 0.15
    // for a sound, which is squeezed in at the bottom.
    if (!data.AddComponentExt(type, kind.Fraction, type == ctSound ? ctSqueezeB : ctSqueezeR))
        return 0;
    return data.DComponentNo();
}

TFolderImportKind FolderImportKind(const QString &extension)
{
    // The extension has already gone through MapTextExtension, so a file type accepted as text is
    // looked up as "TXT". Whatever is not text, image, sound or video goes to the binary registry,
    // on the same page template and with the same share as text.
    switch (FileKindFromExt(extension)) {
    case rtText:
        return {rtText, 0.65, tmpWeb};
    case rtImage:
        return {rtImage, 0.7, tmpPictureTopic};
    case rtSound:
        return {rtSound, 0.15, tmpSoundTopic};
    case rtVideo:
        return {rtVideo, 0.7, tmpVideoTopic};
    default:
        return {rtBinary, 0.65, tmpWeb};
    }
}

QString FolderImportPageText(const QString &file)
{
    // The date shows "?" both when the file is gone and when no date text could be made. The name
    // is lowered before its words are capitalised, so that a name in capitals does not stay so.
    const QFileInfo info(file);
    const QString date = info.exists() ? FileDateText(file) : QStringLiteral("?");
    return QStringLiteral("<b>") + CapitalizeWords(FileNameNoExt(file).toLower()) + QStringLiteral("</b><p><p>")
           + QStringLiteral("<b>Size</b>: ") + FormatByteSize(double(info.size())) + QStringLiteral("<p>")
           + QStringLiteral("<b>Date:</b> ") + (date.isEmpty() ? QStringLiteral("?") : date) + QStringLiteral("<p><p>")
           + QStringLiteral("<font size=\"1\">") + file + QStringLiteral("</font>");
}

QString TFolderImport::ChooseImportOptions()
{
    QString result;
    ChooseChecks(QStringLiteral("Select import options:"), QStringLiteral("id"),
                 {QStringLiteral("Choose the first interval for imported files"),
                  QStringLiteral("Delete files after importing")},
                 result);
    return result;
}

void TFolderImport::AskTextExtensions(const QStringList &Files)
{
    for (const QString &file : Files) {
        const int i = TextExtensionIndex(UpperCase(ExtractExtNoDot(file)));
        // Each extension is asked about once: after the first "PAS" file is answered, later ones
        // are skipped here. Files whose extension is not in the table are never asked about.
        if (i < 0 || TextAnswers[size_t(i)] != anNotAsked)
            continue;
        // The table's empty entry stands for files without an extension.
        const QString kind = TextExtensions[size_t(i)][0] == '\0'
                                 ? QStringLiteral("files without an extension")
                                 : QStringLiteral("files with the extension \".")
                                       + QLatin1String(TextExtensions[size_t(i)]) + u'"';
        const int answer = AskQuestion(QStringLiteral("Do you want to import ") + kind + QStringLiteral(" as text?")
                                       + kCrLf + QStringLiteral("Exemplary file: ") + file);
        if (answer == mrYes) {
            TextAnswers[size_t(i)] = anYes;
        } else if (answer == mrNo) {
            TextAnswers[size_t(i)] = anNo;
        } else if (answer == mrAll) {
            // The extension just asked about is still anNotAsked here, so this loop covers it too.
            // Earlier No answers stay.
            for (TAnswer &a : TextAnswers)
                if (a == anNotAsked)
                    a = anYes;
            return;
        } else {
            // Extensions not reached stay anNotAsked, which MapTextExtension treats like No.
            TextAnswers[size_t(i)] = anNo;
            return;
        }
    }
}

QString TFolderImport::MapTextExtension(const QString &extension) const
{
    // With Yes for "PAS", "pas" becomes "TXT"; without it the result is "PAS". An extension
    // outside the table, such as "jpg", is just upper-cased.
    const QString upper = UpperCase(extension);
    const int i = TextExtensionIndex(upper);
    return i >= 0 && TextAnswers[size_t(i)] == anYes ? QStringLiteral("TXT") : upper;
}

bool TFolderImport::ImportFileAsElement(int Parent, const QString &File)
{
    TDatabase *db = Database();
    // Stays false until the stored copy has been compared with the source. The caller deletes the
    // source on true, so every early return must give false.
    bool result = false;
    // A file the learner may not read would be an element without its file.
    if (!CanReadFile(File)) {
        SkipEntry(File, QStringLiteral("the file cannot be read"));
        return false;
    }
    try {
        SetImportTarget(Parent);
        const QString page = FolderImportPageText(File);
        // The learner's file stays as it is; the collection takes it in
        // under the name its content calls for.
        const TRecognisedFile taken(File, db->GetTempPath());
        // This may be the name of a copy in the temporary folder, so taken has to stay alive until
        // AddFile is done with it. The page text above and the comparison below use File, the
        // learner's own path.
        const QString &name = taken.File();
        const TFolderImportKind kind = FolderImportKind(MapTextExtension(ExtractExtNoDot(name)));
        const int element = db->AddNewElement(CurrentConcept.Posit > 0 ? CurrentConcept.Posit : -1, Parent, dmOnNode,
                                              etTopic);
        // An element that could not be made stops the import (a fatal
        // error, already reported).
        if (element <= 0) {
            Aborted = true;
            return false;
        }
        // A provisional title. It gives way to one made from the page text at the end, if
        // StandardTitle still finds it to be a standard one.
        db->SetTitle(element, QStringLiteral("New: ") + QFileInfo(name).fileName());
        TComponentData data(db);
        data.SetParentElement(element);
        const int compNo = LayFolderImportPage(data, kind, page);
        // 0 means that no registry took the file; the element is then kept with its page only.
        int member = 0;
        if (TRegistry *registry = db->RegistryFromRType(kind.Registry)) {
            TValueScope<bool> importing(ImportingText, true);
            member = registry->AddFile(name, File, element, true);
            if (member > 0) {
                // The lookup gets a copy of the member number, so member keeps the value that is
                // linked to the component below.
                int posit = member;
                TFileStatus status = fsNone;
                const QString stored = registry->StoredFileFromPosition(posit, faFirst, status);
                const QFileInfo storedInfo(stored), source(File);
                // The source goes only when a separate copy of the same size
                // is kept.
                result = status == fsExists && storedInfo.isFile() && !SameFile(stored, File)
                         && storedInfo.size() == source.size();
            }
        }
        if (kind.Registry == rtBinary)
            data.SetAutoPlay(false);
        // The link needs both a member and a component. It has to be set before Save, which writes
        // the component data to the element.
        if (member > 0 && compNo > 0)
            data.SetComponentItem(compNo, member, kind.Registry);
        data.Save(element);
        // With FirstInterval 7 and today as day 100, the element is scheduled for day 107.
        const int day = db->Today() + FirstInterval;
        db->RescheduleElement(element, day);
        db->SaveOutstanding();
        const QString title = OneLineText(HTMLToPlainText(page));
        if (!title.isEmpty() && db->StandardTitle(element, db->GetTitle(element)))
            db->SetTitle(element, title);
    } catch (const std::exception &) {
        // An exception costs this file only: Aborted is not set, so the folder's loop goes on with
        // the next file.
        ErrorMsg(QStringLiteral("Error importing file: ") + File);
    }
    return result;
}

int TFolderImport::ImportFolderBranch(int AtElement, const QString &Folder)
{
    // The loop over subfolders does not test Aborted itself. After an abort the calls still to
    // come end here, before they make a topic.
    if (Aborted)
        return 0;
    // A folder the learner may not read would be a topic without its files.
    if (!CanReadFolder(Folder)) {
        SkipEntry(Folder, QStringLiteral("the folder cannot be read"));
        return 0;
    }
    TDatabase *db = Database();
    const int topic = db->AddNewElement(CurrentConcept.Posit > 0 ? CurrentConcept.Posit : -1, AtElement, dmOnNode,
                                        etTopic);
    if (topic <= 0) {
        Aborted = true;
        return 0;
    }
    db->DismissElement(topic);
    QString title = FileNameNoExt(Folder);
    // Only the top folder's topic carries the time and the full source path, which tells repeated
    // imports of one folder apart.
    if (AtElement == TopElement)
        title += QStringLiteral(" (") + NowString() + QStringLiteral(") from ") + Folder;
    db->SetTitle(topic, title);
    // Both lists are read before anything is imported, so the limit can be checked in advance and
    // deleting files does not disturb the walk.
    const QStringList files = folderEntries(Folder, false);
    const QStringList folders = folderEntries(Folder, true);
    // No path reaches an entry whose name is no UTF-8.
    for (const QString &name : UnnamedEntries(Folder))
        SkipEntry(Folder + u'/' + name, QStringLiteral("the name is not valid UTF-8"));
    // Files and subfolders are counted together, since each may become a child of this topic: 300
    // files and 20 folders are checked as 320. Over the limit, none of them is imported.
    if (!ChildrenLimitExceeded(int(files.size() + folders.size()))) {
        for (const QString &file : files) {
            // The import must stand first in the condition: the source is removed only after it
            // has returned true.
            if (ImportFileAsElement(topic, file) && DeleteAfterImport)
                QFile::remove(file);
            if (Aborted)
                break;
            ++Counter;
            if (Progress) {
                Progress->AddDone(1);
                Progress->MsgUpdate(QStringLiteral("Importing: ") + file, 0.3);
                if (Progress->Break()) {
                    Aborted = true;
                    break;
                }
            }
        }
        // Subfolders follow the files, so their topics are made after the file elements of the
        // same folder.
        if (!Aborted)
            for (const QString &name : folders)
                ImportFolderBranch(topic, Folder + u'/' + name);
    }
    // Only what the import emptied goes: files that were kept keep their
    // folders.
    if (!Aborted && DeleteAfterImport && QDir(Folder).exists()) {
        // Subfolders went through this step in their own calls, so a parent is looked at after its
        // children and may have become empty through them. All sets EraseAllSwitch, which silences
        // the question for the folders that follow.
        bool erase = EraseAllSwitch;
        if (!erase) {
            const int answer =
                AskQuestion(QStringLiteral("Erase directory?") + kCrLf + QStringLiteral("   ") + Folder);
            if (answer == mrAll)
                EraseAllSwitch = true;
            erase = answer == mrYes || answer == mrAll;
        }
        if (erase)
            DeleteIfEmpty(Folder);
    }
    // An abort during the loops still returns the topic, as it exists by then.
    return topic;
}

void ImportFolderFrom(QString Folder)
{
    TDatabase *db = Database();
    // The folder's name becomes the title and child paths are joined with "/", so no separator may
    // be left at the end.
    Folder = ExcludeTrailingBackslash(Folder);
    QStringList files;
    int64_t size = 0;
    {
        // The block ends the counting box before the questions appear.
        TProgressBox counting;
        counting.Show(QStringLiteral("Counting files"), 0);
        counting.Msg(QStringLiteral("Please wait"));
        size = CollectFilesInTree(IncludeTrailingBackslash(Folder) + QStringLiteral("*"), files);
    }
    TFolderImport import;
    import.AskTextExtensions(files);
    if (AskYesNoCancel(QStringLiteral("Do you want to import the entire folder?") + kCrLf + QStringLiteral("Folder: ")
                       + Folder + kCrLf + QStringLiteral("Files: ") + QString::number(files.size()) + kCrLf
                       + QStringLiteral("Size: ") + FormatByteSize(double(size)))
        != mrYes)
        return;
    const QString options = TFolderImport::ChooseImportOptions();
    // Empty means cancel. With nothing checked the letters come back in lower case, so the import
    // goes on with the defaults.
    if (options.isEmpty())
        return;
    if (options.contains(u'I')) {
        int interval = 1;
        if (!GetIntervalFromUser(interval, TMinLimit(1), TMaxLimit(500)))
            return;
        import.FirstInterval = interval;
    }
    import.DeleteAfterImport = options.contains(u'D');
    // An All given in an earlier import must not erase folders in this one, so the switch starts
    // as false.
    TValueScope<bool> eraseAll(EraseAllSwitch, false);
    // Held by pointer so that the box can be destroyed before the closing message, ahead of the
    // end of the function.
    auto box = std::make_unique<TProgressBox>();
    box->ShowWithReportExt(QStringLiteral("Importing files and folders"), QStringLiteral("Folder Import Report"),
                           files.size(), false, true);
    import.Progress = box.get();
    TElementWindowServices &window = Services().ElementWindow();
    bool swapped = false;
    window.EnterHourglassLock(true, swapped);
    // The ancestors window stays out of the way while the tree grows.
    const QPointer<TAncestors> ancestors = AncestorsWindow();
    // The pointer turns null if the window is destroyed during the import, hence the second test
    // before it is shown again.
    const bool ancestorsShown = ancestors && ancestors->isVisible();
    if (ancestorsShown)
        ancestors->hide();
    // Without a hook in the current concept the tree hangs under element 1. TopElement gets the
    // same number, by which ImportFolderBranch knows the top folder.
    const int hook = CurrentConcept.Hook > 0 ? CurrentConcept.Hook : 1;
    import.TopElement = hook;
    SetImportOptions(imGlobalFolder, hook, CurrentConcept.Posit, CurrentConcept);
    {
        // The bulk pass covers the walk alone and ends before the outstanding data is saved and
        // the windows are refreshed.
        TBulkPassScope pass(*db);
        import.ImportFolderBranch(hook, Folder);
    }
    db->SaveOutstanding();
    window.QuitHourglassLock(swapped);
    if (ancestorsShown && ancestors)
        ancestors->show();
    EraseAllSwitch = false;
    window.RefreshElement();
    ContentsServices().NewTree();
    // The statistics and the status bar count what the import made.
    StatisticsServices().Update();
    // The next ImportFolder offers this folder as its starting point.
    db->FolderPath = Folder;
    // The report may never be seen (no program to show it may be at hand):
    // what was not taken is told once the box, the message sink, is gone.
    const QString report = box->ReportFileName;
    // The report's name was copied first, because the box that holds it ends here.
    box.reset();
    if (!import.NotTaken.isEmpty())
        ErrorMsg(NotTakenMessage(import.NotTaken, report));
}

void ImportFolder()
{
    TDatabase *db = Database();
    // Without an open collection the command ends silently, before any dialog.
    if (!db || !db->Opened())
        return;
    QString folder = db->FolderPath;
    if (!ChooseFolderChecked(folder))
        return;
    ImportFolderFrom(folder);
}
