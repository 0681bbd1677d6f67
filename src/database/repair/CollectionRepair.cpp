// The repair command: the options dialog, the driver with its fixed order of
// steps and its progress model, and the small steps of its own (moving
// conflicted synchronization copies aside, the file-space note, the garbage).
#include "database/repair/CollectionRepair.h"

#include "core/text/DateText.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "database/CollectionSettings.h"
#include "platform/Exceptions.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// ---- Installing rebuilt files ----

void InstallKeepingOld(const QString &fresh, const QString &target, const QString &kept)
{
    // A leftover kept file from an earlier run goes first, because QFile::rename refuses to
    // overwrite an existing file and the set-aside step below would then fail.
    const QString existingKept = ResolvePathCase(kept);
    if (QFile::exists(existingKept))
        DeleteFileSafe(existingKept);
    const QString existing = ResolvePathCase(target);
    // A missing target is a plain first installation: nothing is set aside and kept does not exist
    // afterwards. If the target exists but cannot be moved, the throw comes before fresh is
    // touched, so both files stay where they were.
    if (QFile::exists(existing) && !QFile::rename(existing, kept))
        throw EWriteError(QStringLiteral("Cannot set aside ") + target);
    if (!QFile::rename(fresh, target)) {
        // The old target goes back under its own name before the throw, which is how a failed
        // installation leaves target unchanged. When there was no old target this rename finds
        // nothing to move, and its result is ignored.
        QFile::rename(kept, target);
        throw EWriteError(QStringLiteral("Cannot install ") + fresh);
    }
}

void RestoreKeptFile(const QString &target, const QString &kept)
{
    // The rebuilt file has to be removed before the rename, since QFile::rename does not replace
    // an existing file.
    DeleteFileSafe(ResolvePathCase(target));
    QFile::rename(kept, target);
}

// ---- The progress model ----

void TRDatabase::ShowStepProgress(const QString &text)
{
    // Done counts in the same work units that EstimateRepairWork adds up, so the steps must
    // advance it by the weights used there. Without a box the call does nothing.
    if (TProgressBox *box = Box()) {
        box->ShowDone(Done);
        box->Msg(text);
    }
}

// Adds up the work of the selected options in abstract units, which RecoverCollection hands to the
// progress box as its total. The weights mirror what the steps add to Done: RegisterComponents
// adds 900 per element, RegisterReferences 50 per element, RegisterImageReferences 2 per reference
// and RegisterLinksAndConcepts 30 per link or concept. Change a weight here together with its
// step, or the bar drifts.
int64_t TRDatabase::EstimateRepairWork()
{
    int64_t total = 0;
    try {
        // A registry the collection does not have counts as zero members, so a missing one needs
        // no special case in the sums below.
        const auto last = [](TRegistry *registry) -> int64_t { return registry ? registry->GetLastPosition() : 0; };
        // Each of the three parts ends in + 1, so it is not zero even for a tiny collection. With
        // DBSize 1000 the sum is 5101 + 13101 + 11 = 18213.
        if (::BasicRecovery)
            total += int64_t(Round(DBSize * 5.1)) + 1 + int64_t(Round(DBSize * 13.1)) + 1
                     + int64_t(Round(DBSize * 0.01)) + 1;
        if (::RecoverRegistries) {
            int64_t s = 0;
            for (TRegistry *registry : {TextRegistry, FontRegistry, ReferenceRegistry, OLERegistry, ImageRegistry,
                                        SoundRegistry, VideoRegistry, ScriptRegistry, StyleRegistry, BinaryRegistry,
                                        TemplateRegistry, TasklistRegistry, ConceptRegistry})
                s += last(registry);
            if (::RebuildTranslation)
                s += last(TranslationRegistry);
            // Concepts enter twice, once in s as registry members and once in t, because the links
            // and concepts pass walks them again at 30 units each. With 200 concepts and 100 links
            // that pass takes 300 * 30 = 9000 units.
            const int64_t t = last(ConceptRegistry) + last(LinkRegistry);
            total += s * 180 + DBSize * 900 + t * 30 + DBSize * 50 + last(ReferenceRegistry) * 2 + s * 2;
        }
        if (::CheckFilespace) {
            int64_t f = 0;
            for (TRegistry *registry : {TextRegistry, OLERegistry, ImageRegistry, SoundRegistry, VideoRegistry,
                                        ScriptRegistry, StyleRegistry, BinaryRegistry})
                f += last(registry);
            total += f * 10 + int64_t(Filespace ? Filespace->AllocatedSlots : 0) * 10;
        }
        if (::RebuildLexicon)
            total += last(TextRegistry) * 7000;
        if (::VerifyRepHist)
            total += DBSize * 270;
    } catch (const std::exception &e) {
        // A failed estimate does not stop the repair: whatever was added before the exception is
        // returned and only the progress display suffers.
        ErrorMsgExc(QStringLiteral("Error estimating time of the recovery"), &e);
    }
    return total;
}

// ---- Small steps ----

void TRDatabase::CleanUpConflictedCopies()
{
    try {
        const QString collection = DatabasePath();
        // Each folder has its own try block, so a folder that cannot be cleaned is reported and
        // the next one still gets its turn. The search does not descend, which is why the
        // subfolders are named one by one.
        for (const char *folder : {"/info/", "/", "/registry/", "/stats/", "/reports/"}) {
            const QString path = collection + QLatin1String(folder);
            try {
                const QStringList files = QDir(path).entryList({QStringLiteral("*conflicted copy*")},
                                                               QDir::Files | QDir::Hidden | QDir::System);
                if (files.isEmpty())
                    continue;
                // The recover folder is created only once a conflicted file has been found, so a
                // collection without such files gets no empty folder.
                const QString recover = collection + QStringLiteral("/recover");
                ForceFolderPath(recover);
                for (const QString &name : files) {
                    const QString source = path + name;
                    const QString target = recover + u'/' + name;
                    Report(QStringLiteral("Moving conflicted synchronization file\r\n   Source: ") + source
                           + QStringLiteral("\r\n   Destination: ") + target);
                    // The source is deleted only after the copy reports success; a failed copy
                    // leaves the conflicted file in its place.
                    if (CopyFileChecked(source, target))
                        DeleteFileSafe(source);
                }
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Cannot clean up synchronization files\r\n   ") + path, &e);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot clean up erroneous synchronization files"), &e);
    }
}

void TRDatabase::ReportFilespaceChange()
{
    // A collection without a file space counts as zero slots, and an unchanged size produces no
    // note.
    const int32_t now = Filespace ? Filespace->AllocatedSlots : 0;
    if (now != InitialFilespaceSize)
        Note(QStringLiteral("Changing filespace from ") + FormatThousands(InitialFilespaceSize)
             + QStringLiteral(" to ") + FormatThousands(now) + QStringLiteral(" slots"));
}

namespace {

// Removes the empty folders below folder (never folder itself).
void removeEmptySubfolders(const QString &folder)
{
    const QStringList subfolders = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : subfolders) {
        const QString path = folder + u'/' + name;
        // Symbolic links are passed over, so folders elsewhere that are merely linked into this
        // one are not removed through the link.
        if (!QFileInfo(path).isSymLink())
            DeleteIfEmpty(path);
    }
}

bool samePlace(const QString &a, const QString &b)
{
    // The canonical path resolves links and relative parts, but Qt returns an empty string for a
    // path that does not exist. Two different missing folders would then compare equal, so the
    // cleaned text is compared unless both exist.
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

void TRDatabase::DeleteGarbage()
{
    try {
        InfoMsg(QStringLiteral("Deleting temporary folders"));
        const QString collection = DatabasePath();
        // The Garbage option governs only the temp and plans/reports folders. The rest of the
        // method runs whenever RecoverCollection calls it, so empty folders are removed even with
        // the option off.
        if (::Garbage) {
            const QString temp = collection + QStringLiteral("/temp");
            if (QDir(temp).exists())
                DeleteDirectoryTree(temp, false);
            const QString plans = ProgramPath(QStringLiteral("plans/reports"));
            if (QDir(plans).exists())
                DeleteDirectoryTree(plans, false);
        }
        // Measured after the deletion above, so it shows what is still there. Up to 100000 bytes
        // pass without a note; nothing more is deleted on account of the size.
        const int64_t remaining = GetTempDirSize();
        if (remaining > 100000)
            Note(QStringLiteral("The size of remaining temporary files is ") + FormatByteSize(double(remaining))
                 + QStringLiteral("\r\n   These files can be deleted with File : Tools : Garbage"));
        Note(QStringLiteral("Removing empty collection directories"));
        removeEmptySubfolders(collection);
        const QString secondary = Filespace ? Filespace->SecondarySpace : QString();
        // When the secondary storage is the collection folder itself, the sweep above has already
        // covered its subfolders and a second one is skipped.
        if (!secondary.isEmpty() && !samePlace(secondary, collection)) {
            Note(QStringLiteral("Removing empty secondary storage directories"));
            // Only the file space's own tree: nothing at or above the storage
            // root that the settings name is touched.
            const QString elements = secondary + QStringLiteral("/elements");
            if (QDir(elements).exists() && !QFileInfo(elements).isSymLink())
                removeEmptySubfolders(elements);
        }
        // This must stay after the sweep: an empty history folder is itself a candidate for
        // removal there, and this call makes sure that the folder exists when the method ends.
        ForceFolderPath(collection + QStringLiteral("/history"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting empty directories"), &e);
    }
}

// ---- The options dialog ----

QString LastRecoveryText(TDateTime date)
{
    return date > 1.0 ? FormatDateTimeLong(date) : QStringLiteral("None");
}

TRecoveryDialog::TRecoveryDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RecoveryDialog"));
    setWindowTitle(QStringLiteral("Repair Options"));
    const auto box = [this](const char *name, const char *caption, const char *hint) {
        auto *b = new QCheckBox(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        if (hint)
            b->setToolTip(QString::fromUtf8(hint));
        return b;
    };
    BasicRecoveryButton =
        box("BasicRecoveryButton", "&Basic checkup", "Recover element parameters and the learning process");
    RecoverRegistriesButton = box("RecoverRegistriesButton", "&Rebuild registries",
                                  "Rebuild registries and compare them with the old registries (long lasting!)");
    RebuildLexiconButton =
        box("RebuildLexiconButton", "Rebuild &lexicon", "Build a new lexicon from all texts in the collection");
    RebuildTranslationButton = box("RebuildTranslationButton", "Verify tra&nslation",
                                   "Rebuild the entire translation registry and looks for missing entries");
    VerifyTasklistsButton = box("VerifyTasklistsButton", "Verify &tasklists", "Verify all tasklists");
    VerifyRepHistButton = box("VerifyRepHistButton", "Verify rep. &history", "Verify the history of repetitions");
    CheckFilespaceButton = box("CheckFilespaceButton", "Verify &filespace",
                               "Check the integrity of filespace and its registry references");
    GarbageBox = box("Garbage", "Delete garbage files", nullptr);
    BackupBox = box("Backup", "&Make a backup", "Create a quick collection backup before repair");
    // The translation check depends on a translation registry, which is not known until FormShow
    // looks at the open collection, so the box starts disabled.
    RebuildTranslationButton->setEnabled(false);

    Label1 = new QLabel(QStringLiteral("Last recovery date:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    LastRecoveryL = new QLabel(this);
    LastRecoveryL->setObjectName(QStringLiteral("LastRecoveryL"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(QStringLiteral("Start check-up and recovery"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Quit check-up and recovery"));
    CheckAll = new QPushButton(QStringLiteral("&Detailed"), this);
    CheckAll->setObjectName(QStringLiteral("CheckAll"));
    CheckAll->setToolTip(QStringLiteral("Check all recovery options (except building lexicon)"));

    MIDetailed = new QAction(QStringLiteral("Detailed"), this);
    MIDetailed->setObjectName(QStringLiteral("MIDetailed"));
    MIDetailed->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    InvDetailed1 = new QAction(QStringLiteral("Inv: Detailed"), this);
    InvDetailed1->setObjectName(QStringLiteral("InvDetailed1"));
    InvDetailed1->setShortcut(QKeySequence(QStringLiteral("Alt+A")));
    // The popup menu shows "Detailed"; "Inv: Detailed" lives on the dialog
    // only for its shortcut.
    addAction(MIDetailed);
    addAction(InvDetailed1);
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu"));
    popup->addAction(MIDetailed);
    // Qt emits customContextMenuRequested only under this policy. The position arrives in dialog
    // coordinates and has to be mapped to the screen for popup().
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->popup(mapToGlobal(at)); });

    auto *options = new QVBoxLayout;
    for (QCheckBox *b : {BasicRecoveryButton, VerifyTasklistsButton, RecoverRegistriesButton,
                         RebuildTranslationButton, CheckFilespaceButton, RebuildLexiconButton, VerifyRepHistButton,
                         GarbageBox, BackupBox})
        options->addWidget(b);
    auto *date = new QHBoxLayout;
    date->addWidget(Label1);
    date->addWidget(LastRecoveryL, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CheckAll);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(date);
    layout->addLayout(buttons);

    // The check boxes are copied into the option variables before done(1) ends the modal loop, so
    // a caller that sees result 1 can read them at once. Cancel ends with 2 and copies nothing,
    // which leaves the presets of ShowRepairOptions standing.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        done(1);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(CheckAll, &QPushButton::clicked, this, [this] { CheckAllClick(); });
    connect(MIDetailed, &QAction::triggered, this, [this] { MIDetailedClick(); });
    connect(InvDetailed1, &QAction::triggered, this, [this] { InvDetailed1Click(); });
    // QCheckBox emits clicked for user actions but not for setChecked. FormShow and CheckAllClick
    // therefore do not trigger these handlers and have to set dependent boxes themselves.
    connect(RecoverRegistriesButton, &QCheckBox::clicked, this, [this] { RecoverRegistriesButtonClick(); });
    connect(BasicRecoveryButton, &QCheckBox::clicked, this, [this] { BasicRecoveryButtonClick(); });
}

void TRecoveryDialog::FormShow()
{
    TDatabase *db = Database();
    HasTranslation = db && db->TranslationRegistry;
    BasicRecoveryButton->setChecked(true);
    // While an upgrade is pending the lexicon box starts unticked, whatever the preset says.
    RebuildLexiconButton->setChecked(::RebuildLexicon && !UpgradePending);
    RecoverRegistriesButton->setChecked(::RecoverRegistries);
    CheckFilespaceButton->setChecked(::CheckFilespace);
    VerifyTasklistsButton->setChecked(::VerifyTasklists);
    VerifyRepHistButton->setChecked(::VerifyRepHist);
    RebuildTranslationButton->setEnabled(HasTranslation);
    if (HasTranslation)
        RebuildTranslationButton->setChecked(::RebuildTranslation);
    BackupBox->setChecked(false);
    QFont font;
    if (Services().MainWindow().MainFont(font))
        setFont(font);
    LastRecoveryL->setText(LastRecoveryText(LastRecoveryDate));
    // With an upgrade pending the Cancel button is disabled, so that button cannot be used to skip
    // the repair.
    CancelBtn->setEnabled(!UpgradePending);
    // Changing a window flag hides a widget that is already visible, so FormShow has to run before
    // the dialog is shown, as ShowRepairOptions does.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void TRecoveryDialog::OKBtnClick()
{
    ::BasicRecovery = BasicRecoveryButton->isChecked();
    ::RecoverRegistries = RecoverRegistriesButton->isChecked();
    ::RebuildLexicon = RebuildLexiconButton->isChecked();
    ::RebuildTranslation = RebuildTranslationButton->isChecked();
    ::VerifyTasklists = VerifyTasklistsButton->isChecked();
    ::VerifyRepHist = VerifyRepHistButton->isChecked();
    ::CheckFilespace = CheckFilespaceButton->isChecked();
    ::Garbage = GarbageBox->isChecked();
    ::Backup = BackupBox->isChecked();
}

void TRecoveryDialog::RecoverRegistriesButtonClick()
{
    if (!HasTranslation)
        return;
    RebuildTranslationButton->setEnabled(RecoverRegistriesButton->isChecked());
    // A disabled check box still reports its tick, and OKBtnClick reads it regardless of the
    // enabled state. Clearing it keeps the translation check from being selected without the
    // registry rebuild.
    if (!RebuildTranslationButton->isEnabled())
        RebuildTranslationButton->setChecked(false);
}

void TRecoveryDialog::BasicRecoveryButtonClick()
{
    VerifyTasklistsButton->setEnabled(BasicRecoveryButton->isChecked());
}

void TRecoveryDialog::CheckAllClick()
{
    // The lexicon, translation and backup boxes keep whatever state they had.
    for (QCheckBox *b : {BasicRecoveryButton, RecoverRegistriesButton, VerifyTasklistsButton, CheckFilespaceButton,
                         VerifyRepHistButton, GarbageBox})
        b->setChecked(true);
    // Ticking the basic box through setChecked does not run BasicRecoveryButtonClick, so the task
    // list box is enabled here directly.
    VerifyTasklistsButton->setEnabled(true);
}

// The presets go into the option variables first, and FormShow then copies them to the boxes, so
// the order of the two matters. Kind 0 leaves only the basic checkup on, kind 1 adds registries,
// translation and repetition history, and kind 2 adds the lexicon.
int ShowRepairOptions(uint8_t Kind)
{
    ::BasicRecovery = true;
    ::RebuildLexicon = Kind == 2;
    ::RecoverRegistries = ::RebuildTranslation = ::VerifyRepHist = Kind == 1;
    ::CheckFilespace = false;
    ::VerifyTasklists = false;
    TRecoveryDialog dialog;
    dialog.FormShow();
    return ShowModal(&dialog);
}

// ---- The driver ----

void RecoverCollection()
{
    TDatabase *current = Database();
    if (!current || !current->Opened())
        return;
    // The collection to repair and to open again is the one open now.
    QString path = current->KNOFileName();
    // These are declared outside the try block so that the cleanup at the end can run after any
    // failure. The previous global progress box is remembered because it must be put back once
    // this one is destroyed.
    std::unique_ptr<TProgressBox> box;
    TProgressBox *previousBox = ProgressBox;
    std::unique_ptr<TRDatabase> db;
    bool opened = false;
    try {
        box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
        ProgressBox = box.get();
        Services().MainWindow().CloseOldDatabase();
        Recovering = true;
        db = std::make_unique<TRDatabase>();
        // The waiver names this one collection and is cleared right after the opening, on the
        // success path and in the handler alike, so that it does not outlast the attempt.
        PasswordWaivedFor = path;
        // OpenDatabase gets a copy, so path keeps its value for the messages and for the reopening
        // at the end.
        QString openPath = path;
        opened = db->OpenDatabase(openPath, true) && db->Opened();
        PasswordWaivedFor.clear();
        if (!opened) {
            // The box has no report yet: the finding goes to a message box.
            box.reset();
            ProgressBox = previousBox;
            db->SetBox(nullptr);
            db->Report(QStringLiteral("Fatal error! Cannot open database ") + path);
            db.reset();
            Recovering = false;
            // This branch is the one way out that does not reopen the collection: the global state
            // is put back by hand and the program is told to halt.
            Services().MainWindow().HaltProgram();
            return;
        }
    } catch (const std::exception &e) {
        // Since opened is still false here, the checks are skipped, yet the common cleanup below
        // runs and the collection is opened again in the main window.
        PasswordWaivedFor.clear();
        ErrorMsgExc(QStringLiteral("Cannot proceed with collection repair"), &e);
    }
    if (opened) {
        TRDatabase &r = *db;
        try {
            Services().MainWindow().DeleteLastSystemUsed();
            r.PreparePass();
            r.ShowRepairProgress(*box, r.EstimateRepairWork());
            try {
                // Quit is the shared stop flag: a step that must not be followed by others sets
                // it, and each later step tests it. That is why the order of these lines is also
                // the order of dependence.
                if (!r.Quit)
                    r.CleanUpConflictedCopies();
                if (!r.Quit && ::BasicRecovery)
                    r.RunBasicCheckup();
                if (!r.Quit && ::RecoverRegistries)
                    r.RecoverRegistries();
                if (!r.Quit && ::CheckFilespace) {
                    r.OpenAllRegistryFiles();
                    // The verification needs the registry files open, and its result becomes the
                    // stop flag, so a true return ends the pass after the files are closed.
                    r.Quit = r.Filespace->VerifyFilespace(r.Done);
                    r.CloseAllRegistryFiles();
                }
                if (!r.Quit && ::RebuildLexicon)
                    r.RebuildLexicon();
                if (!r.Quit)
                    r.ReportFilespaceChange();
                if (!r.Quit && ::VerifyRepHist)
                    r.RecoverRepetitionHistory();
                if (!r.Quit)
                    box->FlushReport();
                // This step runs only when the pass was stopped, and only if the basic checkup was
                // selected.
                if (r.Quit && ::BasicRecovery)
                    r.RestoreDistributions();
                if (!r.Quit)
                    r.CorrectOldestLastDay();
                if (!r.Quit && (::CheckFilespace || ::RecoverRegistries))
                    r.DeleteGarbage();
                // The date moves forward only if no step asked to stop, so an interrupted repair
                // keeps the earlier date in the dialog.
                if (!r.Quit)
                    LastRecoveryDate = Now();
                if (!r.Quit)
                    r.VerifyConceptArrays();
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error recovering ") + path, &e);
            }
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot proceed with collection repair"), &e);
        }
        try {
            // Reached whether the steps finished, stopped or threw, since their exceptions end in
            // the handlers above.
            r.FinishPass();
            const bool keepSubsets = !r.Quit;
            // After a pass without Quit the flag is switched off for the closing. Both the normal
            // path and the handler turn it on again, so the reopening below starts with it set.
            if (keepSubsets)
                SaveRegistrySubsets = false;
            r.CloseDatabase();
            SaveRegistrySubsets = true;
        } catch (const std::exception &e) {
            SaveRegistrySubsets = true;
            ErrorMsgExc(QStringLiteral("Cannot proceed with collection repair"), &e);
        }
    }
    // The repair object goes before the box because it was given that box for its progress. The
    // earlier global box and the Recovering flag are then restored before the main window opens
    // the collection again.
    db.reset();
    box.reset();
    ProgressBox = previousBox;
    Recovering = false;
    try {
        PasswordWaivedFor = path;
        Services().MainWindow().OpenNewDatabase(path);
        PasswordWaivedFor.clear();
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        PasswordWaivedFor.clear();
        ErrorMsgExc(QStringLiteral("Cannot proceed with collection repair"), &e);
    }
}
