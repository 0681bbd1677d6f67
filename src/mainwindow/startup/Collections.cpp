// The life of the open collection: opening, closing, creating and deleting
// collections, the pick-list and the access mode.
#include "mainwindow/QVMain.h"
#include "database/seams/PlanningServices.h"
#include "database/seams/StatisticsServices.h"

#include "database/seams/ContentsServices.h"
#include "core/files/Drives.h"
#include "core/files/FileKinds.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/files/FileCopy.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/text/StrUtils.h"
#include "core/WindowMessages.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/elements/ElementSets.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/PickList.h"
#include "mainwindow/startup/CollectionPaths.h"
#include "mainwindow/startup/SecondStart.h"
#include "mainwindow/startup/StartupWindows.h"
#include "mainwindow/StatusBar.h"
#include "platform/AsciiCase.h"
#include "platform/EventHold.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

// The open collection's life runs through OpenNewDatabase and CloseOldDatabase, with the pick-list
// as the memory between them: closing puts a collection first on the list, and opening takes it
// off. When an opening fails, the path joins FFailedEntries and OpenLastCollection tries the next
// entry, which calls OpenNewDatabase again; the growing list of failures is what brings this to an
// end. If the introductory collection fails as well, the user is asked to quit, open or create
// one. Creating and deleting share DeleteCollectionFiles, which asks its questions before it
// touches the files. The path helpers here let all these steps compare collections whether or not
// ".kno" is written.
QString KnoFileOf(const QString &path)
{
    // Only ".kno" counts as the extension, so "algebra.v2" becomes "algebra.v2.kno", while
    // "math.KNO" stays as it is.
    QString file = UpperCase(ExtractExtNoDot(path)) == QLatin1String("KNO") ? path : path + QStringLiteral(".kno");
    MakeAbsolutePath(file);
    return ResolvePathCase(file);
}

bool SameCollectionFile(const QString &a, const QString &b)
{
    const QString fa = KnoFileOf(a);
    const QString fb = KnoFileOf(b);
    const QString ca = QFileInfo(fa).canonicalFilePath();
    // Names that differ may still lead to one file through a link, which the canonical paths
    // reveal. A canonical path is empty for a file that does not exist, so without the test for
    // empty any two missing files would count as the same.
    return SameTextAscii(fa, fb) || (!ca.isEmpty() && ca == QFileInfo(fb).canonicalFilePath());
}

QString WithoutKno(const QString &path)
{
    // The extension is tested first because RemoveExt alone would also cut "algebra.v2" down to
    // "algebra".
    return UpperCase(ExtractExtNoDot(path)) == QLatin1String("KNO") ? RemoveExt(path) : path;
}

bool TQVMain::pickListWritable() const
{
    // INIFile() is not a const method, hence the cast; only whether there is a settings file
    // matters here.
    return !FINIFileReadOnly && const_cast<TQVMain *>(this)->INIFile();
}

// ---- Opening and closing ----

bool TQVMain::OpenNewDatabase(const QString &path)
{
    // The other overload may change the path it is given, so it works on a copy.
    QString p = path;
    return OpenNewDatabase(p, true);
}

// Opens the collection, closing the one that is open. Asking for the collection already open gives
// false and changes nothing. When the opening fails, another collection from the pick-list may be
// opened instead and the result is still true, so callers that need to know what is open must look
// at FDatabase. The path may come back changed.
bool TQVMain::OpenNewDatabase(QString &path, bool CheckFolders)
{
    try {
        if (FDatabase->Opened()) {
            if (SameCollectionFile(FDatabase->DatabasePath(), path))
                return false;
            CloseOldDatabase();
        }
        // OpenDatabase may rewrite the path, so the wording asked for is kept; after a failure
        // both forms are recorded.
        const QString asked = path;
        if (FDatabase->OpenDatabase(path, CheckFolders)) {
            // Adding the path brings it to the front, and dropping the first entry then takes it
            // off: the open collection is not on the list while it is open. With A and B listed,
            // opening B leaves A; closing B puts it back in front of A.
            AddToCollectionPickList(FDatabase->DatabasePath());
            DeleteLastSystemUsed();
            listenForRestore();
            ContentsServices().InitTree();
            BrowserParameters.MinRange = 1;
            BrowserParameters.MaxRange = uint32_t(FDatabase->ItemInfoSize());
            SetAccessMode();
            if (PettyDeactivation)
                return true; // the access mode ended the program
            // The message is posted, not sent, so the first element is shown only after this
            // method has returned and the event loop runs again.
            PostWindowMessage(this, WM_QV_SHOWFIRSTELEMENT);
            if (!FINIFileReadOnly)
                INIFile()->WriteString(QStringLiteral("Termination"), QStringLiteral("Collection"),
                                       FDatabase->DatabasePath());
            return true;
        }
        FFailedEntries << WithoutKno(asked) << WithoutKno(path);
        // The test looks for the path inside the introductory collection's full file name, so it
        // matches with or without ".kno". This case must not go on to OpenLastCollection, which
        // has nothing further to fall back on.
        if (UpperCase(GetTutorialCollectionPath()).contains(UpperCase(path))) {
            introductoryCollectionFailed(path);
            return false;
        }
        // The failing entry leaves the pick-list; the next one is tried. A
        // collection that another copy has open has not failed: it keeps its
        // place.
        if (!CollectionInUse(asked) && !CollectionInUse(path)) {
            // The entry is first brought to the front, so that the drop which follows removes this
            // one and no other.
            AddToCollectionPickList(path);
            DeleteLastSystemUsed();
        }
        OpenLastCollection();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error opening a new collection ") + path, &e);
        return false;
    }
}

void TQVMain::introductoryCollectionFailed(const QString &path)
{
    if (AskYesNoCancel(QStringLiteral("Cannot open default collection\r\nCollection: ") + path
                       + QStringLiteral("\r\nQuit Quorvalen?"))
        == mrYes) {
        HaltProgram();
        return;
    }
    // A user who does not quit may pick a file; if that leaves nothing open, creating a new
    // collection is offered.
    MIOpenClick();
    if (!FDatabase->Opened() && AskYesNo(QStringLiteral("Do you want to create a new collection?")) == mrYes)
        PickAndCreateNewCollection();
}

void TQVMain::OpenLastCollection()
{
    if (FDatabase->Opened())
        return;
    // The first entry that has not failed in this run: with a settings file
    // that cannot be written a failing entry stays on the list, and would be
    // tried again without end.
    QString next;
    // The loop runs over the list as it was read, so entries removed from the settings along the
    // way do not disturb it.
    for (const QString &entry : ReadPickList(*INIFile())) {
        if (entry.isEmpty())
            continue;
        bool failed = false;
        // Failures are recorded without ".kno", so the entry is brought to the same form before
        // comparing.
        for (const QString &tried : FFailedEntries)
            failed = failed || SameTextAscii(WithoutKno(entry), tried);
        if (failed)
            continue;
        // A collection that is gone is not made anew (as a missing file is
        // while the program starts): it leaves the list.
        QString located = entry;
        if (!FDatabase->LocateLikeliestPath(located)) {
            FFailedEntries << WithoutKno(entry);
            AddToCollectionPickList(entry);
            DeleteLastSystemUsed();
            continue;
        }
        next = entry;
        break;
    }
    if (next.isEmpty()) {
        // Every entry failed: the introductory collection, unless that failed too.
        const QString intro = RemoveExt(GetTutorialCollectionPath());
        // The introductory collection may be recorded under its full path or under its short name,
        // so both are looked for.
        for (const QString &tried : FFailedEntries)
            if (SameTextAscii(tried, intro) || SameTextAscii(tried, IntroductoryCollection))
                next = intro;
        if (!next.isEmpty()) {
            introductoryCollectionFailed(next);
            return;
        }
    }
    OpenNewDatabase(next, true);
}

// Takes down everything that shows the open collection and then closes it; with nothing open it
// does nothing. The work is split into two guarded parts, so that an error while the windows are
// taken down is reported but does not keep the database from being closed.
void TQVMain::CloseOldDatabase()
{
    if (!FDatabase || !FDatabase->Opened())
        return;
    // The path is needed for the pick-list and the messages after the windows are gone.
    const QString path = FDatabase->DatabasePath();
    TElementWindowServices &elementWindow = Services().ElementWindow();
    try {
        if (FMainMenu && FMainMenu->Holder() == this)
            FMainMenu->Detach();
        elementWindow.UpdateHistory(elementWindow.TheElement());
        // The layout is stored while the windows are still there; after CloseChildWindows they
        // could no longer be recorded.
        if (GetLastLayoutName() == QLatin1String("Last used"))
            StoreLastUsedLayout();
        CloseChildWindows();
        StatisticsServices().CloseAnalysis();
        elementWindow.MyDeactivate();
        elementWindow.DestroyTopic();
        ContentsServices().ClearAncestors();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing database ") + path, &e);
    }
    try {
        // This makes the closed collection the first entry. Callers that are about to move or
        // delete it therefore call DeleteLastSystemUsed right after closing.
        AddToCollectionPickList(path);
        PlanningServices().DetachAlarmFromCollection();
        FDatabase->CloseDatabase();
        listenForRestore();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing database ") + path, &e);
    }
}

void TQVMain::CloseChildWindows()
{
    // The guard here keeps an error in one of these windows from cutting short the rest of
    // CloseOldDatabase or SetAccessMode.
    try {
        CloseBrowsers();
        CloseRegForms();
        ContentsServices().CloseFindDialogs();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing child windows"), &e);
    }
}

void TQVMain::SetAccessMode()
{
    try {
        const QString file = ResolvePathCase(FDatabase->DatabasePath() + QStringLiteral(".kno"));
        // A collection file that cannot be written ends the program, and OpenNewDatabase checks
        // for this right after the call so that it does not go on to show elements.
        if (FDatabase->Opened() && QFileInfo(file).isFile() && IsReadOnlyFile(file)) {
            ErrorMsg(QStringLiteral("Cannot open a read-only collection"));
            HaltProgram();
            return;
        }
        CloseChildWindows();
        if (TStatBar *bar = StatBar())
            bar->SetStatusBarVisible(StatusBarShown);
        ContentsServices().SetAccessMode();
        UpdateMenuLevel();
        Services().ElementWindow().SetAccessMode();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting access mode for main window"), &e);
    }
}

// ---- The pick-list ----

void TQVMain::AddToCollectionPickList(const QString &path)
{
    // Without a writable settings file the list and its menu stay as they are, which is why
    // OpenLastCollection also keeps its own record of failures.
    if (!pickListWritable())
        return;
    try {
        AddToPickList(*INIFile(), path);
        UpdatePickListMenu();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding to file pick-list\r\nFilename=") + path, &e);
    }
}

void TQVMain::DeleteLastSystemUsed()
{
    if (!pickListWritable())
        return;
    try {
        // Whatever stands first is dropped, with no check of its path, so the caller must have put
        // the entry there, by AddToCollectionPickList or by closing the collection.
        DropFirstPickListEntry(*INIFile());
        UpdatePickListMenu();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete last system used from file pick-list"), &e);
    }
}

void TQVMain::UpdatePickListMenu()
{
    if (!FMainMenu || !INIFile())
        return;
    try {
        const QStringList entries = ReadPickList(*INIFile());
        for (int n = 1; n <= PickListSize; ++n) {
            QAction *item = FMainMenu->Item(QStringLiteral("MI") + QString::number(n));
            // Menu items count from 1 and the list from 0, so MI3 shows entries[2].
            const QString &entry = entries[n - 1];
            if (!entry.isEmpty()) {
                item->setStatusTip(QStringLiteral("Open collection ") + entry + QStringLiteral(".kno"));
                item->setToolTip(item->statusTip());
                item->setText(PickListItemCaption(n, entry));
            }
            // Unused items are hidden and not removed, and at the beginner level all of them are
            // hidden even when there are entries.
            item->setVisible(!entry.isEmpty() && QuorvalenLevel() != levBeginner);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating file menu pick-list"), &e);
    }
}

void TQVMain::ChooseFromPickList(QAction *item)
{
    if (!item)
        return;
    const QString caption = item->text();
    QString path = PickListItemPath(caption);
    // When the caption does not yield the path of an existing file, its number is used to look up
    // the full entry in the list.
    if (path.isEmpty() || !FileExistsFast(path + QStringLiteral(".kno"))) {
        const int n = PickListItemNumber(caption);
        if (n >= 1 && n <= PickListSize)
            path = ReadPickList(*INIFile())[n - 1];
    }
    if (path.isEmpty())
        return;
    if (!QFileInfo(KnoFileOf(path)).isFile()) {
        // A file whose name begins with the entry's name, in its folder.
        const QFileInfo wanted(path);
        // The files are sorted by name and only the first whose name begins like the entry is
        // offered: for a missing "math", "Math2.kno" comes before "math3.kno". If the user
        // declines, the original path is still passed on and fails there like any other missing
        // collection.
        const QStringList near = QDir(wanted.absolutePath()).entryList(QDir::Files, QDir::Name);
        for (const QString &name : near) {
            if (!UpperCase(name).startsWith(UpperCase(wanted.fileName())))
                continue;
            const QString file = wanted.absolutePath() + u'/' + name;
            if (AskYesNo(QStringLiteral("The selected collection does not exist\r\nDo you want to use the nearest "
                                        "match?\r\n\r\nSubstituting: \r\n")
                         + path + QStringLiteral(".kno") + QStringLiteral("\r\n") + QStringLiteral("\r\n")
                         + QStringLiteral("With: ") + QStringLiteral("\r\n") + file)
                == mrYes)
                path = file;
            break;
        }
    }
    OpenNewDatabase(path, true);
}

// ---- Choosing, creating and deleting ----

void TQVMain::MIOpenClick(QAction *)
{
    QString file;
    GetDefaultFolder(QStringLiteral("*.kno"), true, file);
    // An empty name means that the choice was cancelled.
    if (!file.isEmpty())
        OpenNewDatabase(file, true);
}

void TQVMain::MINewClick(QAction *)
{
    PickAndCreateNewCollection();
}

// Asks for a path and returns it only after every objection is settled; cancelling, a refusal or
// an error gives an empty string. Nothing is deleted here even when the user agrees to overwrite,
// so the caller has to remove the old files.
QString TQVMain::AskCollectionPath(const QString &defaultName, bool AllowCurrent)
{
    try {
        QString file;
        GetDefaultFolder(defaultName, false, file);
        if (file.isEmpty())
            return QString();
        if (!AllowCurrent && FDatabase->Opened() && SameCollectionFile(FDatabase->DatabasePath(), file)) {
            ErrorMsg(QStringLiteral("Cannot use current collection\r\n") + file);
            return QString();
        }
        if (QFileInfo(ResolvePathCase(file)).isFile()) {
            if (!AskOverwriteFile(file, QString(), QStringLiteral("collection")))
                return QString();
            // Overwriting a collection is confirmed twice, and the second question has no as its
            // default.
            if (AskYesNoDefaultNo(QStringLiteral("Sure?")) != mrYes)
                return QString();
        }
        return file;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error determining new collection path"), &e);
        return QString();
    }
}

void TQVMain::PickAndCreateNewCollection()
{
    // The layout is stored first, before the dialogs and before the old collection's windows are
    // closed.
    StoreLastUsedLayout();
    const QString path = AskCollectionPath(QStringLiteral("Noname"), true);
    if (path.isEmpty())
        return;
    const QString folder = SplitDirectoryPath(path);
    // The question comes before the open collection is closed, so refusing leaves everything as it
    // was.
    if (IsRootPath(folder)
        && AskYesNoDefaultNo(QStringLiteral("Keeping collections in the root folder is dangerous\r\nYou will need full "
                                            "ownership of this folder:\r\n")
                             + IncludeTrailingBackslash(folder) + QFileInfo(path).fileName()
                             + QStringLiteral("\r\nAre you sure you want to proceed?"))
               != mrYes)
        return;
    NewCollectionLayout = GetDefaultLayoutName();
    CloseOldDatabase();
    CreateNewCollection(path);
}

bool TQVMain::CreateNewCollection(const QString &path)
{
    try {
        // Anything already at this path has to go first, with the user's consent; a refusal ends
        // the creation. Where nothing stands, this passes without a question.
        if (!DeleteCollectionFiles(path))
            return false;
        if (FDatabase->CreateDatabaseInfoFile(path)) {
            if (QWidget *window = ElementWindow())
                window->showNormal();
            QString opened = path;
            OpenNewDatabase(opened, false);
            if (FDatabase->Opened()) {
                FDatabase->SetTitle(1, FDatabase->DatabaseName);
                SettingsInForce.DefaultElement = 0;
            }
            return true;
        }
        // If the new file could not be written, the program goes back to a collection from the
        // pick-list.
        OpenLastCollection();
        return false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create new collection: ") + path, &e);
        return false;
    }
}

// Deletes the ".kno" file and the folder of the same name, after asking about each one that
// exists. All questions come before the first deletion, so a refusal at any of them leaves both
// untouched. The result is true when the user agreed or there was nothing to delete; it does not
// tell whether each file could be removed.
bool TQVMain::DeleteCollectionFiles(const QString &path)
{
    const QString folder = SplitDirectoryPath(path);
    if (IsRootPath(folder)
        && AskYesNoDefaultNo(QStringLiteral("Deleting collections in the root folder is dangerous!\r\nFolder: ") + folder
                             + QStringLiteral("\r\nCollection: ") + path + QStringLiteral("\r\nAre you sure?"))
               != mrYes)
        return false;
    const QString name = FileNameNoExt(path);
    // A file named only ".kno" would make its own folder the collection's.
    if (name.isEmpty()) {
        ErrorMsg(QStringLiteral("Cannot delete a collection without a name: ") + path);
        return false;
    }
    // For "/home/col/math.kno" the base is "/home/col/math", which names the folder, and with the
    // extension added, the file.
    const QString base = IncludeTrailingBackslash(folder) + name;
    if (IsRootPath(base)) {
        ErrorMsg(QStringLiteral("Cannot delete root directory"));
        return false;
    }
    const QString file = ResolvePathCase(base + QStringLiteral(".KNO"));
    const bool fileExists = QFileInfo(file).isFile();
    const QString baseFolder = ResolvePathCase(base);
    const bool folderExists = QFileInfo(baseFolder).isDir();
    if (fileExists && AskYesNo(QStringLiteral("Delete collection?\r\n") + file) != mrYes)
        return false;
    if (folderExists
        && AskYesNo(QStringLiteral("Are you sure you want to delete this folder:\r\n") + base + QStringLiteral("\r\n")
                    + QStringLiteral("\r\n") + QStringLiteral("All contents of the folder will be lost!"))
               != mrYes)
        return false;
    SetWaitCursor();
    // The open collection is closed only now, after the last question, and before its files are
    // taken away from under it. Any other open collection stays open.
    if (FDatabase->Opened() && SameCollectionFile(FDatabase->DatabasePath(), file))
        CloseOldDatabase();
    if (folderExists)
        DeleteDirectoryTree(baseFolder, false);
    if (fileExists)
        DeleteFileSafe(file);
    RestoreCursor();
    return true;
}
