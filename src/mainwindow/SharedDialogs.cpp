// What the main window offers every window: the shared choices of files to
// write and read, the shared player of sounds and the rule that no two
// players hold one file, the password question, help and the question of the
// day.
#include "mainwindow/QVMain.h"

#include "core/files/Drives.h"
#include "core/files/FileKinds.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "database/Database.h"
#include "mainwindow/startup/StartupWindows.h"
#include "mainwindow/dialogs/PasswordDialog.h"
#include "mainwindow/help/HelpTopics.h"
#include "mainwindow/help/QuestionOfDay.h"
#include "platform/media/MediaDevice.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/ProgramFolder.h"

#include <QPointer>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QFileInfo>
#include <utility>

namespace {

// The platform's save dialog (the program's own widgets, so that it goes
// through the modal presenter); the chosen file, empty when cancelled.
QString saveDialog(const QString &folder, const QString &defaultSuffix, const QString &filter, const QString &name,
                   const QString &title)
{
    QFileDialog dialog(Services().ElementWindow().DialogOwner(), title, folder, filter);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Applies when the typed name has no suffix: with "TPL", "list" comes back as "list.TPL".
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(name);
    if (ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

// ---- Files to write and to read ----

QString TQVMain::SetTextSaveDialog(QString &Folder, const QString &InitialName)
{
    // Only a name without any dot gets the suffix: "notes" becomes "notes.txt", while "notes.v2"
    // stays as it is.
    QString name = InitialName;
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".txt");
    // Folder is the caller's own variable, so the stripped separator and the fallback below are
    // visible to the caller afterwards.
    Folder = ExcludeTrailingBackslash(Folder);
    if (!Folder.isEmpty() && !QFileInfo(Folder).isDir()
        && AskYesNo(QStringLiteral("Create folder?\r\n") + Folder + QLatin1Char('/')) == mrYes)
        ForceFolderPath(Folder);
    // Reached with an empty folder, a refused question or a folder that could not be made. With
    // the database open the temporary folder takes over; with it closed, Folder is passed on
    // unchanged.
    if (!QFileInfo(Folder).isDir() && FDatabase->Opened())
        Folder = FDatabase->GetTempPath();
    QString result;
    GetFileFromBrowserNoCreate(Folder, name, ftText, result);
    return result;
}

// Works on a local copy, for callers that do not want their folder changed by the other overload.
QString TQVMain::SetTextSaveDialog(const QString &initialFolder, const QString &initialName)
{
    QString folder = initialFolder;
    return SetTextSaveDialog(folder, initialName);
}

// An empty result means either that no database is open or that the dialog was cancelled; callers
// cannot tell the two apart.
QString TQVMain::GetTemplateFile()
{
    if (!FDatabase->Opened())
        return QString();
    const QString folder = ResolvePathCase(FDatabase->DatabasePath() + QStringLiteral("/FILES"));
    // The folder is made before the dialog opens, so that the dialog has an existing folder to
    // start in.
    ForceFolderPath(folder);
    return saveDialog(folder, QStringLiteral("TPL"), QStringLiteral("Item Template (*.TPL *.tpl)"),
                      QStringLiteral("Noname.tpl"), QStringLiteral("Name for a template file"));
}

QString TQVMain::ChooseSubsetFile()
{
    if (!FDatabase->Opened())
        return QString();
    try {
        // SubsetPath remembers the folder between calls. It is kept as long as it exists on disk,
        // and otherwise falls back to the subsets folder below the database.
        if (!QFileInfo(FDatabase->SubsetPath).isDir()) {
            FDatabase->SubsetPath = ResolvePathCase(FDatabase->DatabasePath() + QStringLiteral("/subsets"));
            ForceFolderPath(FDatabase->SubsetPath);
        }
        const QString result = saveDialog(FDatabase->SubsetPath, QStringLiteral("SUB"),
                                          QStringLiteral("Element subset (*.SUB *.sub)"), QStringLiteral("Noname.sub"),
                                          QStringLiteral("Name for a subset of elements"));
        if (!result.isEmpty()) {
            QString folder;
            // Whatever folder comes back becomes the start of the next choice; an empty one leaves
            // SubsetPath alone. The chosen file is returned in both cases.
            ConfirmSubsetFolder(result, folder);
            if (!folder.isEmpty())
                FDatabase->SubsetPath = folder;
        }
        return result;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error choosing subset file"), &e);
        // After the message, a failure looks like a cancelled choice to the caller.
        return QString();
    }
}

QString TQVMain::GetTextFile(QString &InitialDirectory)
{
    QString result;
    GetFileFromBrowser(InitialDirectory, QStringLiteral("*.txt"), ftText, result);
    return result;
}

// True means that the export may go on with FilterFile as set here; false leaves the earlier
// FilterFile untouched.
bool TQVMain::OpenReplaceFilter()
{
    if (!FDatabase->Opened())
        return false;
    const QString folder = ProgramPath(QStringLiteral("filters"));
    ForceFolderPath(folder);
    // Only the name of the last filter is proposed, without its folder, because the browser is
    // started in the filters folder. Without an earlier filter the pattern "*.flt" is proposed.
    const QString proposed =
        FDatabase->FilterFile.isEmpty() ? QStringLiteral("*.flt") : QFileInfo(FDatabase->FilterFile).fileName();
    QString chosen;
    GetFileFromBrowserNoCreate(folder, proposed, ftAny, chosen);
    if (chosen.isEmpty())
        return false;
    // An existing file is taken without a question. For a missing one only Yes goes on, and its
    // path is then stored all the same; No and Cancel both give up.
    if (!QFileInfo(chosen).isFile()
        && AskYesNoCancel(QStringLiteral("Filter file does not exist\r\nDo you want to export unfiltered text?\r\nFile: ")
                          + chosen)
               != mrYes)
        return false;
    FDatabase->FilterFile = chosen;
    return true;
}

// ---- Players ----

void TQVMain::PlaySound(int Posit)
{
    if (Posit == 0)
        return;
    try {
        const QString file = Services().Registries().FileFromPosition(rtSound, Posit);
        // A position without a file on disk is passed over silently; only exceptions lead to the
        // message below.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
        // The name must be set first, as OpenPlayerDevice reads it from the player. Passing true
        // closes a player still open from the last sound; otherwise OpenPlayerDevice would return
        // at once and the new file would not be opened.
        MediaPlayer1->SetFileName(file);
        OpenPlayer(MediaPlayer1, true);
        // Opening returns no result and reports its own failures, so the player's state is the
        // only sign that it worked.
        if (MediaPlayer1->IsOpen())
            MediaPlayer1->Play();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot play sound #") + QString::number(Posit), &e);
    }
}

void TQVMain::CloseMediaPlayer()
{
    if (MediaPlayer1 && MediaPlayer1->IsOpen())
        MediaPlayer1->Close();
}

void TQVMain::OpenPlayer(TMediaDevice *Player, bool CloseIfOpen)
{
    if (!Player)
        return;
    // With CloseIfOpen false, a player that is already open stays as it is, since OpenPlayerDevice
    // returns early for it.
    if (CloseIfOpen && Player->IsOpen())
        Player->Close();
    OpenPlayerDevice(Player);
}

void TQVMain::OpenPlayerDevice(TMediaDevice *Player)
{
    if (!Player || Player->IsOpen() || !QFileInfo(Player->FileName()).isFile())
        return;
    try {
        // One file, one player: every other player that holds it lets it go.
        Services().ElementWindow().CloseSameFilePlayers(Player);
        // The shared player and the registry's player are checked here in addition to those the
        // element window closes. Both must let go before Open is called below.
        if (MediaPlayer1 != Player && MediaPlayer1->IsOpen() && SameMediaFile(*MediaPlayer1, *Player))
            MediaPlayer1->Close();
        if (ActiveRegistryPlayer)
            if (TMediaDevice *registryPlayer = ActiveRegistryPlayer();
                registryPlayer && registryPlayer != Player && registryPlayer->IsOpen()
                && SameMediaFile(*registryPlayer, *Player))
                registryPlayer->Close();
        // What the opening runs may free the device.
        const QPointer<TMediaDevice> device(Player);
        // The failure report below reads from Player, so it may run only while the guarded pointer
        // still holds the device.
        if (Player->Open() || !device)
            return;
        // A file that cannot be played is told once for each player that
        // tries it (showing an element readies its players, and its autoplay
        // then tries the same player again); the machine's lack of a sound
        // output, the same for every sound, once.
        if (Player->NoSoundOutput() ? std::exchange(FNoSoundOutputTold, true)
                                    : FLastFailedPlayer == Player && FLastFailedFile == Player->FileName())
            return;
        // Only the latest failure is remembered. If player A fails, then B, then A again with the
        // same file, three messages appear; A failing twice in a row gives one. For a missing
        // sound output, std::exchange returns the old flag while setting it, so only the first
        // such failure gets past the test.
        FLastFailedPlayer = Player;
        FLastFailedFile = Player->FileName();
        ErrorMsg(QStringLiteral("Cannot open player device\r\n") + Player->ErrorText());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot open player device"), &e);
    }
}

void TQVMain::MeasureInterfaceFont()
{
    SetMainFormFont(font());
}

// ---- Passwords ----

int TQVMain::AskPassword(const QString &Prompt, const QString &Expected)
{
    // Without an expected password nothing is asked and the answer is the same 1 as for an
    // accepted dialog. Any other outcome gives mrCancel.
    if (Expected.isEmpty())
        return 1;
    HideAboutBox();
    QWidget *owner = Services().ElementWindow().DialogOwner();
    TPasswordDlg dialog(owner);
    if (owner)
        dialog.setFont(owner->font());
    dialog.Password = Expected;
    dialog.SetPrompt(Prompt);
    // The dialog lives on this function's stack, so the pointer is set only while it is shown;
    // PasswordDialog() returns null at other times.
    FPasswordDlg = &dialog;
    const int result = ShowModal(&dialog);
    FPasswordDlg = nullptr;
    return result == QDialog::Accepted ? 1 : mrCancel;
}

QWidget *TQVMain::PasswordDialog() const
{
    return FPasswordDlg.data();
}

// The stored name always ends in the suffix, whatever its case: "maths" becomes "maths.kno", while
// "Maths.KNO" is kept as given.
void TQVMain::SkipNextPassword(const QString &collectionFile)
{
    PasswordWaivedFor = collectionFile.endsWith(QLatin1String(".kno"), Qt::CaseInsensitive)
                            ? collectionFile
                            : collectionFile + QStringLiteral(".kno");
}

// ---- Help and the question of the day ----

void TQVMain::OpenHelpTopic(const QString &key)
{
    ::OpenHelpTopic(key);
}

// The number is turned into a key, then takes the same way as OpenHelpTopic. The leading :: there
// picks the free function; without it the member would call itself.
void TQVMain::HelpRequested(int context)
{
    ::OpenHelpTopic(HelpKey(context));
}

void TQVMain::ShowQODDlg()
{
    if (!QFileInfo(GetTipsFileName()).isFile())
        return;
    try {
        TElementWindowServices &window = Services().ElementWindow();
        // A minimised element window is restored first, since the dialog is to appear in front of
        // it.
        if (QWidget *elementWindow = ElementWindow(); elementWindow && elementWindow->isMinimized())
            elementWindow->showNormal();
        window.BringToFront();
        TQODDlg dialog(window.DialogOwner());
        // The dialog can already be finished once constructed; it is then dropped without being
        // shown.
        if (!dialog.Finished())
            ShowModal(&dialog);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot show the question of the day"), &e);
    }
}

// The colour is both the start value and the result, and it is written only when the dialog is
// accepted.
bool TQVMain::ExecuteColorDialog(int32_t &color)
{
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    // The buttons belong to Qt's dialog, so they are searched for and named only if found; a
    // missing one is no error.
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            ok->setObjectName(QStringLiteral("OK"));
        if (QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel))
            cancel->setObjectName(QStringLiteral("Cancel"));
    }
    const QColor start = ColorToQColor(color);
    // A colour that does not convert leaves the dialog at its own default.
    if (start.isValid())
        dialog.setCurrentColor(start);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return false;
    color = QColorToColor(dialog.currentColor());
    return true;
}
