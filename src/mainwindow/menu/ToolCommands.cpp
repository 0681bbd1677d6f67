// The main window's commands on the open collection as a whole: the registry
// windows, the text searches, transfers into another collection, exports
// that start here, the File menu's tools and the desktop shortcuts.
#include "mainwindow/QVMain.h"

#include "contents/search/FindDlg.h"
#include "contents/search/TextSearch.h"

#include "contents/BranchOperations.h"
#include "database/seams/ContentsServices.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileCopy.h"
#include "core/files/FileKinds.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/numeric/Queue.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Shell.h"
#include "core/text/DateText.h"
#include "core/text/TextFiles.h"
#include "core/WindowMessages.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/elements/DataRecord.h"
#include "database/elements/ElementEnums.h"
#include "elementwindow/ElWind.h"
#include "exchange/text/TextExport.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/startup/CollectionPaths.h"
#include "mainwindow/startup/DesktopShortcuts.h"
#include "platform/EventHold.h"
#include "registries/Concept.h"
#include "registries/Registry.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>

namespace {

// Joins the lines of message boxes and reports below. Being a QString, it can stand in a chain of
// + between other strings and also serve as the separator in QStringList::join.
const QString CRLF = QStringLiteral("\r\n");

// Both questions answered Yes (No is the default of each).
bool confirmedTwice(const QString &question, const QString &again)
{
    // The second question is asked only after Yes to the first, because && stops at the first
    // false. Any answer other than mrYes counts as a refusal.
    return AskYesNoDefaultNo(question) == mrYes && AskYesNoDefaultNo(again) == mrYes;
}

} // namespace

// ---- Registry windows ----

void TQVMain::ShowFirstRegistryWindow()
{
    // Registry types are tried in ascending order and the first one with a window wins, so with
    // windows open for types 2 and 5 the command shows type 2. With none open nothing happens.
    for (int type = 0; type < RegistryTypeCount; ++type)
        if (QWidget *form = RegistryWindowOf(type)) {
            // show() alone would leave a minimized window minimized, so it is restored first.
            if (form->isMinimized())
                form->showNormal();
            form->show();
            form->raise();
            form->activateWindow();
            return;
        }
}

void TQVMain::MITemplateClick()
{
    // Runs before the registry opens, while the windows still stand as the user left them.
    StoreLastUsedLayout();
    OpenReg(rtTemplate);
}

void TQVMain::MiConceptRegistryClick()
{
    if (!FDatabase->Opened())
        return;
    const int element = Services().ElementWindow().TheElement();
    const int conceptNo = element > 0 ? FDatabase->GetConceptNo(element) : 0;
    // Falls back to the current concept when no element is shown or the shown one yields no
    // concept number. With element 12 in concept 4 the registry opens at 4; with element 0 it
    // opens at CurrentConcept.Posit.
    OpenRegistryAt(rtConcept, conceptNo > 0 ? conceptNo : CurrentConcept.Posit);
}

void TQVMain::MILinkRegistryClick()
{
    const int element = Services().ElementWindow().TheElement();
    // The link number is looked up only once the collection is known to be open. Without a shown
    // element the member is 0, which opens the registry without going to a member.
    if (FDatabase->Opened())
        openRegistryOnMember(rtLink, element > 0 ? FDatabase->GetLinkNo(element) : 0);
}

void TQVMain::MIReferenceClick()
{
    const int element = Services().ElementWindow().TheElement();
    if (FDatabase->Opened())
        openRegistryOnMember(rtReference, element > 0 ? FDatabase->GetReferenceNo(element) : 0);
}

// Member numbers count from 1 here: 7 opens the registry at member 7, while 0 or less opens it
// with no member chosen.
void TQVMain::openRegistryOnMember(int registryType, int member)
{
    if (member > 0)
        OpenRegistryAt(registryType, member);
    else
        OpenReg(registryType);
}

// ---- Searches ----

void TQVMain::MIFindElementsClick()
{
    ContentsServices().ShowFindElements();
}

void TQVMain::MIFindSubstringClick()
{
    // An open text registry window is closed before the search dialog comes up, as in the replace
    // command below.
    if (QWidget *form = RegistryWindowOf(rtText))
        form->close();
    ContentsServices().ShowFindTexts();
}

void TQVMain::MIFindSelectionClick()
{
    // Without an element window there is no selection to search for, so the command does nothing.
    if (TElWind *window = ElWindLogic())
        SearchString(window->GetSelectedText(0));
}

void TQVMain::MIFindAndReplaceClick()
{
    if (QWidget *form = RegistryWindowOf(rtText))
        form->close();
    ContentsServices().ShowReplaceTexts();
}

void TQVMain::FindNextClick()
{
    FindNextFromDialog();
}

// The leading :: in the body picks the free function of the text search. Without it the method
// would call itself without end.
void TQVMain::SearchString(const QString &SearchStr)
{
    ::SearchString(SearchStr);
}

// ---- Transfers between collections ----

void TQVMain::TransferElements(TTransferMode How, int ElementNo)
{
    if (!FDatabase->Opened())
        return;
    // The steps are: choose the subset if needed, choose the destination, make sure it exists,
    // confirm, export to a text file, open the destination and post the import. Each dialog can
    // end the transfer, and exceptions derived from std::exception end in the message at the
    // bottom.
    try {
        QString subsetFile;
        if (How == tmSubset) {
            QString folder = FDatabase->DatabasePath() + QStringLiteral("/subsets");
            GetFileFromBrowser(folder, QStringLiteral("*.sub"), ftSubset, subsetFile);
            if (subsetFile.isEmpty())
                return;
        }
        QString destination;
        GetDefaultFolder(QStringLiteral("*.kno"), false, destination);
        if (destination.isEmpty())
            return;
        // Compared before EnsureTransferTarget, so a transfer into the source itself is refused
        // while no collection has yet been closed or created.
        if (SameCollectionFile(destination, FDatabase->DatabasePath())) {
            ErrorMsg(QStringLiteral("Transfer source is the same as the destination\r\n") + destination);
            return;
        }
        QString scope;
        // The scope text serves only the question below. Element 1 stands for the entire
        // collection; another number is shown by its title, which is read while the source is
        // still open.
        switch (How) {
        case tmNode:
            scope = ElementNo == 1 ? QStringLiteral("Entire collection")
                                   : QStringLiteral("Branch: ") + FDatabase->GetTitle(ElementNo);
            break;
        case tmSubset:
            scope = QStringLiteral("Subset: ") + subsetFile;
            break;
        case tmBrowser:
            scope = QStringLiteral("Current browser");
            break;
        }
        // Closes and reopens the source, so it has to come before the export options and paths are
        // set up.
        if (!EnsureTransferTarget(destination))
            return;
        if (AskYesNoCancel(QStringLiteral("Do you want to transfer elements?\r\nSource collection: ")
                           + FDatabase->DatabasePath() + CRLF + QStringLiteral("Scope: ") + scope + CRLF
                           + QStringLiteral("Destination: ") + destination)
            != mrYes)
            return;
        TExchangeServices &exchange = Services().Exchange();
        if (!exchange.AskFilespaceImportMode())
            return;
        const QString temp = FDatabase->DatabasePath() + QStringLiteral("/temp");
        // The folder must exist before the export writes transfer.txt into it.
        ForceFolderPath(temp);
        FDatabase->SourceTextPath = temp;
        // Kept in a member because the import runs after the destination has been opened, when
        // DatabasePath no longer leads to the source's temp folder.
        TransferFile = temp + QStringLiteral("/transfer.txt");
        // A transfer file left by an earlier transfer must never be imported
        // in place of this one.
        DeleteFileSafe(TransferFile);
        // A transfer carries components, learning process and repetition
        // history.
        exchange.SetTextExportOptions(imTransfer, true, true, true);
        bool exported = false;
        switch (How) {
        case tmNode:
            exported = exchange.ExportBranchAsText(ElementNo, TransferFile);
            break;
        case tmSubset:
            exported = exchange.ExportSubsetFileAsText(subsetFile, TransferFile);
            break;
        case tmBrowser:
            // The browser's elements are read from this subset file. It must be written before the
            // call, since nothing in this method creates it.
            exported = exchange.ExportSubsetFileAsText(FDatabase->GetSubsetPath() + QStringLiteral("/BrowserTransfer.sub"),
                                                       TransferFile);
            break;
        }
        // Both tests must pass before the source is left: the export has to report success and the
        // file has to be there.
        if (!exported || !QFileInfo(TransferFile).isFile())
            return;
        QString opened = destination;
        OpenNewDatabase(opened, true);
        // Posted rather than called, so the import starts from the event loop after this command
        // has returned and the destination is open.
        PostWindowMessage(this, WM_QV_IMPORTTRANSFER);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error transferring elements"), &e);
    }
}

// Returns whether the collection called Name exists afterwards, creating it when absent. The open
// collection is closed for the check and brought back at the end, so callers must not rely on
// state of the open collection surviving the call.
bool TQVMain::EnsureTransferTarget(const QString &Name)
{
    // Set before CreateAbsent, so the layout name is already in place if a new collection is made.
    NewCollectionLayout = GetDefaultLayoutName();
    CloseOldDatabase();
    QString target = Name;
    bool created = false;
    const bool exists = FDatabase->CreateAbsent(target, true, created);
    // Runs whatever CreateAbsent returned, so the user gets a collection back even when the target
    // could not be made.
    OpenLastCollection();
    return exists;
}

void TQVMain::ExportNodeAsText(int ElementNo)
{
    if (!FDatabase->Opened())
        return;
    QString folder = FDatabase->SourceTextPath;
    const QString file = SetTextSaveDialog(folder, QStringLiteral("NodeAsText"));
    if (file.isEmpty())
        return;
    if (QFileInfo(file).isFile() && !AskOverwriteFile(file, QString(), QStringLiteral("branch data")))
        return;
    // Remembered before the options are asked for, so the next save dialog starts in this folder
    // even if the options are cancelled.
    FDatabase->SourceTextPath = FolderOfFile(file);
    TExchangeServices &exchange = Services().Exchange();
    // Presets the plain text mode with the three extras off, where a transfer turns them on. The
    // user can then change the options in the dialog that follows.
    exchange.SetTextExportOptions(imText, false, false, false);
    if (!exchange.ChooseTextExportOptions())
        return;
    if (exchange.ExportBranchAsText(ElementNo, file))
        ShellOpenWrittenFile(file);
}

// ---- Exports and the process menu ----

void TQVMain::MIExportAsXMLClick()
{
    if (!FDatabase->Opened())
        return;
    TQueue elements(QString(), InMemory);
    const int records = FDatabase->ItemInfoSize();
    // Element numbers run from 1 to the record count inclusive, and deleted records keep their
    // number. With 5 records and number 3 deleted the queue holds 1, 2, 4, 5. Each number comes up
    // once, so NotUnique can add no duplicates.
    for (int element = 1; element <= records; ++element)
        if (!FDatabase->IsDeleted(element))
            elements.Add(element, NotUnique);
    Services().Exchange().ExportToXML(elements, QStringLiteral("all elements"));
}

void TQVMain::TargetContentsWindow()
{
    SetCollectionProcessing();
}

void TQVMain::MIExportDocumentClick()
{
    // Has to come first, as SubsetOperation works on whatever has been set as the target of
    // processing.
    TargetContentsWindow();
    SubsetOperation(noExportDocument);
}

void TQVMain::MIExportQAClick()
{
    TargetContentsWindow();
    SubsetOperation(noExportQA);
}

void TQVMain::MIProcessCollectionClick()
{
    TargetContentsWindow();
    QMenu *menu = CreateProcessMenu(ElementWindow());
    // popup() returns at once while the menu is still on screen, so the menu cannot be deleted
    // here and deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The corner lies 15 pixels left of and above the pointer, which puts the pointer inside the
    // menu: a pointer at (400, 300) gives a corner at (385, 285).
    menu->popup(QCursor::pos() - QPoint(15, 15));
}

// ---- File tools ----

void TQVMain::MIReportClick()
{
    if (!FDatabase->Opened())
        return;
    OpenTextFileFromBrowser(FDatabase->GetReportPath());
}

QString TQVMain::CollectionSizeReport()
{
    const QString path = FDatabase->DatabasePath();
    const int64_t primary = FDatabase->CollectionSize();
    // When the elements folder is the collection folder itself, its files already count as primary
    // storage, so secondary is 0 and the total does not count them twice.
    const int64_t secondary = SameFolder(FDatabase->ElementsPath(), path) ? 0 : FDatabase->GetSecondaryStorageSize();
    QString text = QStringLiteral("Collection name: ") + FDatabase->DatabaseName + CRLF + QStringLiteral("Date: ")
                   + FormatDateTimeLong(Now()) + CRLF + QStringLiteral("Path: ") + path + CRLF + CRLF
                   + QStringLiteral("Primary storage: ") + FormatByteSize(double(primary)) + CRLF;
    // A negative secondary size drops both the secondary and the total line, since no meaningful
    // sum could be shown.
    if (secondary >= 0)
        text += QStringLiteral("Secondary storage: ") + FormatByteSize(double(secondary)) + CRLF
                + QStringLiteral("Total Size: ") + FormatByteSize(double(primary + secondary)) + CRLF;
    text += CRLF + QStringLiteral("Collection File Structure: ") + CollectionVersionName(FDatabase->DataRecord.Version)
            + CRLF + QStringLiteral("Program File Structure: ") + CollectionVersionName(CurrentCollectionVersion) + CRLF
            + QStringLiteral("Vacated storage slots: ") + QString::number(VacatedStorageSlots()) + CRLF
            + QStringLiteral("Running Quorvalen: ") + QCoreApplication::applicationFilePath() + CRLF + GetBuildString()
            + CRLF;
    return text;
}

void TQVMain::MICollectionSizeClick()
{
    showCollectionReport([this] { return CollectionSizeReport(); }, QStringLiteral("Error displaying collection size"));
}

// Builds the text through the callback, so a std::exception thrown while collecting figures is
// shown under the caller's failure text. The callback is not run when no collection is open.
void TQVMain::showCollectionReport(const std::function<QString()> &report, const QString &failure)
{
    if (!FDatabase->Opened())
        return;
    try {
        QString text;
        {
            // The inner block limits the wait cursor to the building of the text; it is gone
            // before the message box waits for the user.
            TWaitCursor wait;
            text = report();
        }
        InfoMsg(text);
    } catch (const std::exception &e) {
        ErrorMsgExc(failure, &e);
    }
}

void TQVMain::MIHTMLExportClick()
{
    if (FDatabase->Opened())
        Services().Exchange().ShowHTMLExport(1);
}

void TQVMain::MIViewHTMLClick()
{
    if (!FDatabase->Opened())
        return;
    const QString file = FDatabase->DatabasePath() + QStringLiteral("/html/index.htm");
    if (!QFileInfo(ResolvePathCase(file)).isFile()) {
        if (AskYesNo(QStringLiteral("HTML files not found\r\nFile: ") + file + CRLF + QStringLiteral("Export as HTML?"))
            != mrYes)
            return;
        Services().Exchange().ShowHTMLExport(1);
    }
    // Looked up again because the user may have left the export without writing any files.
    if (QFileInfo(ResolvePathCase(file)).isFile())
        ShellOpenFile(ResolvePathCase(file));
}

void TQVMain::MIViewFAQClick()
{
    const QString file = SettingsInForce.FAQFile;
    if (!file.isEmpty() && QFileInfo(ResolvePathCase(file)).isFile()) {
        ShellOpenFile(ResolvePathCase(file));
        return;
    }
    InfoMsg(QStringLiteral("You have not created any FAQs yet\r\nFile does not exist: ") + file + CRLF
            + QStringLiteral("Use E-mail : E-mail FAQ on the element menu"));
}

void TQVMain::MIResetClick()
{
    // The open test comes first, so neither question appears without a collection.
    if (!FDatabase->Opened()
        || !confirmedTwice(QStringLiteral("Do you want to reset the entire collection?"),
                           QStringLiteral("Sure?\r\nThe learning process will be lost")))
        return;
    FDatabase->ResetCollection();
    InfoMsg(QStringLiteral("Reset complete.\r\nYou can now restart learning or\r\npass this collection to your friends"));
}

void TQVMain::MIPublishClick()
{
    if (!FDatabase->Opened()
        || !confirmedTwice(QStringLiteral("Do you want to delete all private data from the collection?"),
                           QStringLiteral("Sure?\r\nAll learning process will be lost!")))
        return;
    FDatabase->ResetCollection();
    FDatabase->WriteDatabaseInfoFile(false);
    // Removed after the reset and the info file, the last change made to the collection before the
    // user is told.
    DeleteFileSafe(ResolvePathCase(FDatabase->DatabasePath() + QStringLiteral("/collection.ini")));
    InfoMsg(QStringLiteral("Collection ") + FDatabase->DatabaseName + QStringLiteral(" has been cleaned up for publishing")
            + CRLF + QStringLiteral("Do not open it with Quorvalen before publishing!"));
    // The program ends here instead of going on with the collection, in keeping with the message
    // just shown.
    HaltProgram();
}

void TQVMain::ImportTranslationFile(const QString &FileName)
{
    if (FDatabase->Opened())
        Services().Exchange().ImportTranslationFile(FileName);
}

void TQVMain::MIInstallIconsClick()
{
    if (AskYesNo(QStringLiteral("This will install Quorvalen icons on your desktop and on your Start menu\r\nTo remove "
                                "icons, use right click and Delete\r\nContinue?"))
        != mrYes)
        return;
    // Holds the icons that could not be installed, so an empty list means success.
    const QStringList failed = InstallIcons();
    if (failed.isEmpty())
        InfoMsg(QStringLiteral("Icons installed"));
    else
        ErrorMsg(QStringLiteral("Cannot install icons:\r\n") + failed.join(CRLF));
}
