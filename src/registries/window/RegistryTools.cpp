// The registry window's file tools and maintenance: importing files and
// texts, exporting, overwriting a member's file, its path, moving member
// files between primary and secondary storage, use statistics, deleting
// unused members, size statistics, repair, generating elements and
// references, the encoding of a member's name and switching to the
// complementary registry.
#include "registries/window/RegistryFormLogic.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/WindowMessages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileCopy.h"
#include "core/files/FileKinds.h"
#include "core/files/Files.h"
#include "core/text/DateText.h"
#include "core/text/Letters.h"
#include "core/text/StrUtils.h"
#include "core/text/WebAddress.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/elements/ElementEnums.h"
#include "database/repair/CollectionRepair.h"
#include "platform/DateTime.h"
#include "platform/EventHold.h"
#include "registries/filespace/Filespace.h"
#include "registries/lexicon/TwinRegistries.h"
#include "registries/templates/TemplateRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <cmath>

// Declared here because SwitchRegistryClick needs it to open another registry at a given text.
void OpenRegistryWindowAtText(TRegistryType type, const QString &text);

namespace {

QString B(double bytes) { return FormatByteSize(bytes); }
// Rounds the mean to whole bytes before formatting. The count must not be zero, so callers test it
// first.
QString Avg(double sum, double count) { return B(std::nearbyint(sum / count)); }

} // namespace

// ---- Importing ----

QString TRegistryFormLogic::ImportFiles()
{
    // Only registries whose members are made from such files take part; for other types the result
    // is an empty name.
    if (!Ready() || !OneOf(RegistryType, {rtImage, rtSound, rtVideo, rtScript, rtBinary}))
        return QString();
    // Back to the whole registry first, since newly imported members would not belong to a subset
    // on display.
    SetNewSubset(0);
    if (RegistryType == rtSound || RegistryType == rtVideo)
        View.CloseMediaPlayer();
    QString folder;
    GetFileTypeFolder(RegistryType, folder);
    QStringList files;
    if (!GetMultiFiles(folder, RegistryType, &files) || files.isEmpty())
        return QString();
    // Holds the short name of the latest file imported with success. It is shown and returned at
    // the end, and stays empty if every import failed.
    QString last;
    std::unique_ptr<TProgressBox> box;
    // A single file is imported without a progress box, so box may be null in the loop below.
    if (files.size() > 1) {
        box = std::make_unique<TProgressBox>();
        box->Show(QStringLiteral("Importing files"), files.size());
    }
    for (int i = 0; i < files.size(); ++i) {
        if (box) {
            box->ShowDone(i);
            // Files imported before a break stay in the registry, and the last of them is still
            // shown.
            if (box->Break())
                break;
        }
        try {
            int p = TheRegistry->ImportFile(files[i], QString());
            // A position of 0 or less is turned into an exception so that both kinds of failure
            // are reported in one place. The loop then goes on with the next file.
            if (p <= 0)
                throw std::runtime_error("The file was not imported");
            last = TheRegistry->GetShortName(p);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error importing ") + files[i], &e);
        }
    }
    box.reset();
    // New members extend the position range, and the marks array is indexed by position, so it has
    // to follow.
    SetChecksSize(TheRegistry->GetLastPosition());
    if (!last.isEmpty())
        ShowChangedMember(last);
    View.BringToFront();
    return last;
}

void TRegistryFormLogic::ImportTextClick()
{
    if (!Ready())
        return;
    Services().Exchange().ImportRegistryText(TheRegistry, Db->GetReportPath());
    // The import may have added positions, so the marks are resized before the list is drawn
    // again.
    SetChecksSize(TheRegistry->GetLastPosition());
    RefreshMemberList();
}

// ---- Exporting ----

void TRegistryFormLogic::ExportTextClick()
{
    if (!Ready())
        return;
    const QString folder = Db->GetReportPath();
    const QString file =
        Services().MainWindow().SetTextSaveDialog(folder, TheRegistry->RegistryName + QStringLiteral(".txt"));
    // An empty name means the save dialog was cancelled; the questions below are asked only once a
    // file is chosen.
    if (file.isEmpty())
        return;
    // Twin texts are offered only where the registry has a counterpart. The other types export
    // their own texts alone, in the mode that covers all members.
    bool withTwins = false;
    TExportMode mode = emAll;
    const bool phonetic = Db->PhoneticRegistry != nullptr;
    if (RegistryType == rtText && Db->TranslationRegistry)
        withTwins = AskYesNo(QStringLiteral("Add translations?")) == mrYes;
    else if (RegistryType == rtTranslation)
        withTwins = AskYesNo(QStringLiteral("Add original texts?")) == mrYes;
    else if (RegistryType == rtPhonetic1)
        withTwins = AskYesNo(QStringLiteral("Add transcriptions?")) == mrYes;
    else if (RegistryType == rtLexicon && phonetic) {
        withTwins = AskYesNo(QStringLiteral("Add transcriptions?")) == mrYes;
        // Restricting the export to members without a transcription is offered only in the
        // lexicon, and only after transcriptions were asked for.
        if (withTwins && AskYesNo(QStringLiteral("Select missing transcriptions?")) == mrYes)
            mode = emUntranslated;
    }
    try {
        TheRegistry->SaveTextToFile(file, withTwins, mode);
        ShellOpenWrittenFile(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot export registry texts"), &e);
    }
}

void TRegistryFormLogic::ExportFileClick()
{
    const int p = CurrentPosition();
    if (!Ready() || p <= 0)
        return;
    try {
        TFileStatus status = fsNone;
        int posit = p;
        const QString file = TheRegistry->FileFromPosition(posit, faFirst, status);
        // Two cases are kept apart: an entry that has no file at all, and below it one whose file
        // is known but cannot be found. Only the second message can name a path.
        if (file.isEmpty() || status == fsNone) {
            InfoMsg(QStringLiteral("No file associated with the selected entry"));
            return;
        }
        if (status != fsExists) {
            InfoMsg(QStringLiteral("File not found:\r\n") + file);
            return;
        }
        int named = p;
        QString proposed = TheRegistry->GetShortName(named);
        MakeValidFileName(proposed);
        // The extension comes from the stored file and is added after the name has been made
        // valid. A member called Tower stored in a .jpg file is proposed as Tower.jpg.
        proposed += u'.' + QFileInfo(file).suffix();
        QString target;
        BrowseForRegistryFile(proposed, RegistryType, false, target);
        if (target.isEmpty())
            return;
        // The overwrite question is asked only if the target exists; refusing it leaves both files
        // untouched.
        if (QFileInfo::exists(target) && !AskOverwriteFile(target, file, QStringLiteral("file")))
            return;
        // Success is announced only when the checked copy reports it.
        if (CopyFileChecked(file, target))
            InfoMsg(QStringLiteral("Object saved as:\r\n") + target);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot export registry file"), &e);
    }
}

void TRegistryFormLogic::OverwriteClick()
{
    const int p = CurrentPosition();
    if (!Ready() || p <= 0
        || !OneOf(RegistryType, {rtText, rtImage, rtSound, rtVideo, rtScript, rtStyle, rtBinary, rtOLE}))
        return;
    TFileStatus status = fsNone;
    int posit = p;
    // The present primary file is looked up just to propose its name in the browse dialog; its
    // status is not tested.
    const QString current = TheRegistry->DirectFileFromPosition(posit, faPrimaryNOP, status);
    QString replacement;
    BrowseForRegistryFile(QFileInfo(current).fileName(), RegistryType, true, replacement);
    if (replacement.isEmpty())
        return;
    TheRegistry->OverwriteRegistryFile(p, replacement, true);
    // Making the last shown position differ from the current one marks the member as changed, so
    // that its new content is displayed.
    HIP = p;
    LastHIP = -1;
    UpdateRegistryObject(p, false, false, false);
}

// ---- Path ----

QString TRegistryFormLogic::PathText(int p)
{
    // Turns a file status into text. The size is read only for a file that exists, and a status
    // without its own case is described as not associated.
    const auto describe = [](TFileStatus status, const QString &path) -> QString {
        switch (status) {
        case fsExists:
            return QStringLiteral("Object file: \r\n") + path + QStringLiteral("\r\n") + QStringLiteral("Size: ")
                   + FormatByteSize(double(QFileInfo(path).size()));
        case fsDeleted:
            return QStringLiteral("File deleted: \r\n") + path;
        case fsMissing:
            return QStringLiteral("File not found: \r\n") + path;
        default:
            return QStringLiteral("Object not associated");
        }
    };
    TFileStatus primaryStatus = fsNone;
    // The lookups get a separate variable that is set to p before each call, so none depends on
    // what an earlier one left in it.
    int posit = p;
    const QString primary = TheRegistry->DirectFileFromPosition(posit, faPrimaryNOP, primaryStatus);
    QString message = describe(primaryStatus, primary);
    QString secondary;
    // Secondary storage is distinct only if the two paths differ; when they are equal, secondary
    // stays empty and just the primary description is used.
    if (Db->DatabasePath() != Db->ElementsPath()) {
        TFileStatus status = fsNone;
        posit = p;
        const QString path = TheRegistry->DirectFileFromPosition(posit, faSecondary, status);
        secondary = describe(status, path);
    }
    // An empty result tells ShowPathClick that no file belongs to the member, and it shows its own
    // message instead.
    if (primary.isEmpty() && secondary.isEmpty())
        return QString();
    // With two storages the message is built anew: the primary path without its status, then the
    // full description of the secondary file.
    if (!secondary.isEmpty())
        message = QStringLiteral("Primary ") + primary + QStringLiteral("\r\n\r\n") + QStringLiteral("Secondary ")
                  + secondary;
    // A linked member replaces whatever was composed so far: its primary path is followed by the
    // file the link leads to, with the status of that file.
    if (TheRegistry->IsLinked(p)) {
        TFileStatus status = fsNone;
        posit = p;
        const QString target = TheRegistry->FileFromPosition(posit, faFirst, status);
        message = primary + QStringLiteral("\r\n") + QStringLiteral("Linking ") + describe(status, target);
    }
    return message;
}

void TRegistryFormLogic::ShowPathClick()
{
    const int p = CurrentPosition();
    if (!Ready() || p <= 0 || SubsetSize() == 0)
        return;
    try {
        const QString text = PathText(p);
        InfoMsg(text.isEmpty() ? QStringLiteral("No file associated with the object") : text);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine member object path"), &e);
    }
}

// ---- Primary and secondary storage ----

int TRegistryFormLogic::InternalizeClick()
{
    if (!Ready())
        return 0;
    // Types outside this list are refused before any question is asked or any file is looked at.
    if (!OneOf(RegistryType, {rtText, rtImage, rtSound, rtVideo, rtBinary})) {
        ErrorMsg(QStringLiteral("This registry type files cannot be internalized"));
        return 0;
    }
    const bool secondary = AskYesNo(QStringLiteral("Do you also want to internalize secondary storage?")) == mrYes;
    // May be null, in which case the linked files below are skipped and only the copying from
    // secondary storage takes place.
    TFilespace *space = Db->Filespace.get();
    return FileReportPass(QStringLiteral("Internalizing files"), QStringLiteral("Internalized files: "),
                          [&](TProgressBox &box, int p) {
            int count = 0;
            if (secondary) {
                TFileStatus s1 = fsNone, s2 = fsNone;
                int posit = p;
                const QString from = TheRegistry->DirectFileFromPosition(posit, faSecondary, s1);
                posit = p;
                const QString to = TheRegistry->DirectFileFromPosition(posit, faPrimaryCreate, s2);
                // A secondary file is copied only where the primary one is absent, so primary
                // files are never overwritten here. The comparison of the two paths keeps a file
                // from being copied onto itself.
                if (s1 == fsExists && s2 != fsExists && !to.isEmpty() && from != to && CopyFileChecked(from, to)) {
                    box.Report(to, false);
                    ++count;
                }
            }
            // The second step works independently of the first, so one member can add 2 to the
            // total.
            if (space && TheRegistry->IsLinked(p)) {
                TFileStatus status = fsNone;
                int posit = p;
                const QString file = TheRegistry->FileFromPosition(posit, faFirst, status);
                // A missing link target is reported as an error, and the member keeps its link.
                // The count returned may still be 1 from the copy above.
                if (status != fsExists) {
                    box.Report(QStringLiteral("File missing: ") + file, true);
                    return count;
                }
                box.Report(file, false);
                ++count;
                const int slot = space->CopyToNewFileSpaceSlot(file);
                // The member is pointed at its new slot only if one was obtained, and its format
                // is then set from the file that was copied.
                if (slot > 0) {
                    TheRegistry->SetSlot(p, slot);
                    TheRegistry->SetFormatFromFile(p, file);
                }
            }
            return count;
        });
}

// Runs a step over every position that is not deleted, adding up what it returns, and shows a file
// report meanwhile. The step returns the number of files it handled, 0 for none.
int TRegistryFormLogic::FileReportPass(const QString &activity, const QString &summary,
                                       const std::function<int(TProgressBox &, int)> &step)
{
    const int last = TheRegistry->GetLastPosition();
    auto box = std::make_unique<TProgressBox>();
    box->ShowFileReport(activity, last);
    int count = 0;
    for (int p = 1; p <= last; ++p) {
        box->ShowDone(p);
        if (box->Break())
            break;
        if (TheRegistry->IsDeleted(p))
            continue;
        try {
            // An exception costs only the current member: it goes into the report as an error and
            // the pass continues. Whatever that step had already done is not counted.
            count += step(*box, p);
        } catch (const std::exception &e) {
            box->Report(TheRegistry->MemberStr(p) + QStringLiteral(": ") + ExceptionMessage(&e), true);
        }
    }
    // The summary is written after a break as well, with the number reached by then.
    box->Report(summary + QString::number(count), false);
    return count;
}

int TRegistryFormLogic::ExternalizeClick()
{
    if (!Ready())
        return 0;
    if (!OneOf(RegistryType, {rtText, rtImage, rtSound, rtVideo, rtBinary})) {
        ErrorMsg(QStringLiteral("This registry type files cannot be externalized"));
        return 0;
    }
    // Both questions are put once, before the pass, and the answers hold for every member.
    const bool deleting = AskYesNo(QStringLiteral("Do you also want to delete primary storage files?")) == mrYes;
    const bool overwriting =
        AskYesNo(QStringLiteral("Do you want to overwrite secondary storage files with primary storage files?"))
        == mrYes;
    return FileReportPass(QStringLiteral("Externalizing files"), QStringLiteral("Externalized files: "),
                          [&](TProgressBox &box, int p) {
            TFileStatus status = fsNone;
            int posit = p;
            const QString primary = TheRegistry->DirectFileFromPosition(posit, faPrimaryNOP, status);
            // Members without an existing primary file have nothing to copy and count as 0.
            if (status != fsExists || primary.isEmpty())
                return 0;
            posit = p;
            const QString target = TheRegistry->DirectFileFromPosition(posit, faSecondaryCreate, status);
            // Where both storages resolve to the same path, going on would remove the only copy as
            // an old target, so this test must come before the removal below.
            if (target.isEmpty() || target == primary)
                return 0;
            // Without leave to overwrite, an existing secondary file is reported and the primary
            // one is kept, even if deleting was chosen.
            if (QFileInfo::exists(target) && !overwriting) {
                box.Report(QStringLiteral("Secondary storage file already exists:\r\n") + target, true);
                return 0;
            }
            if (QFileInfo::exists(target))
                QFile::remove(target);
            if (!CopyLargeFileChecked(primary, target, QStringLiteral(" to ") + ShortenMiddle(target, 57)))
                return 0;
            box.Report(primary, false);
            // The primary file is deleted only after the copy has succeeded; a failed copy returns
            // before this point.
            if (deleting)
                DeleteFileSafe(primary);
            return 1;
        });
}

// ---- Addresses and emptying ----

int TRegistryFormLogic::NormalizeURLsClick()
{
    if (!Ready())
        return 0;
    int errors = 0;
    TRegistryFilesScope files(TheRegistry);
    const int last = TheRegistry->GetLastPosition();
    for (int p = 1; p <= last; ++p) {
        if (TheRegistry->IsDeleted(p))
            continue;
        int named = p;
        QString url = TheRegistry->GetName(named);
        // Names beginning with www get a scheme so that they can be tested as full addresses.
        // Those that begin with neither www nor http are taken for plain texts and passed over.
        if (url.startsWith(QStringLiteral("www")))
            url.prepend(QStringLiteral("http://"));
        else if (!url.startsWith(QStringLiteral("http")))
            continue;
        // Names that are no valid address to begin with are skipped, so the error count covers
        // only addresses that stop being valid through normalization.
        if (!IsURL(url))
            continue;
        NormalizeURL(url);
        if (!IsURL(url)) {
            ErrorMsg(URLForDisplay(url));
            ++errors;
        }
    }
    return errors;
}

int TRegistryFormLogic::DeleteAllMembersClick()
{
    if (!Ready())
        return 0;
    // Two questions in a row, both with No as the default, so pressing Enter does not empty the
    // registry.
    if (AskYesNoDefaultNo(QStringLiteral("Are you sure you want to delete the whole registry?")) != mrYes
        || AskYesNoDefaultNo(QStringLiteral("Sure?")) != mrYes)
        return 0;
    int count = 0;
    try {
        const int last = TheRegistry->GetLastPosition();
        TProgressBox box;
        box.Show(QStringLiteral("Deleting registry"), last);
        for (int p = 1; p <= last; ++p) {
            box.ShowDone(p);
            // Members deleted before a break stay deleted, and the count returned covers just
            // those.
            if (box.Break())
                break;
            if (!TheRegistry->IsDeleted(p) && DeleteMemberAt(p, false))
                ++count;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting registry"), &e);
    }
    View.BringToFront();
    // The remembered positions may belong to deleted members, so they are cleared before the first
    // row is selected.
    LastTIP = LastHIP = -1;
    UpdateListBoxIndex(1, -1, true);
    return count;
}

// ---- Use statistics ----

QString TRegistryFormLogic::WriteUseStatistics(const QString &folder)
{
    if (!Ready())
        return QString();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/registrystats.csv");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure on
    // the way leaves an earlier statistics file intact.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(("Cannot create " + file).toStdString());
    QTextStream text(&out);
    text.setEncoding(QStringConverter::Utf8);
    text << "Member position, User count, Member name,\r\n";
    TRegistryFilesScope files(TheRegistry);
    const int last = TheRegistry->GetLastPosition();
    std::unique_ptr<TProgressBox> box;
    for (int p = 1; p <= last; ++p) {
        // Registries with fewer than 1000 positions are written without a progress box.
        if (p % 1000 == 0) {
            if (!box) {
                box = std::make_unique<TProgressBox>();
                box->Show(QStringLiteral("Counting"), last);
            }
            box->ShowDone(p);
            // A break still leads to the commit below, so the file then holds the rows written up
            // to that point.
            if (box->Break())
                break;
        }
        int named = p;
        // No position is skipped, so position p stands in row p + 1, after the heading.
        text << p << ',' << TheRegistry->GetUserCount(p) << ',' << TheRegistry->GetShortName(named) << "\r\n";
    }
    // The text stream has its own buffer, which must reach the file before commit closes it.
    text.flush();
    if (!out.commit())
        throw std::runtime_error(("Cannot write " + file).toStdString());
    return file;
}

void TRegistryFormLogic::UseStatisticsClick()
{
    try {
        const QString file = WriteUseStatistics(Db->GetTempPath());
        // An empty name means the window was not ready and no file was written, so there is
        // nothing to open.
        if (!file.isEmpty())
            ShellOpenWrittenFile(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write use statistics"), &e);
    }
}

// ---- Delete unused ----

void TRegistryFormLogic::DeleteUnusedClick()
{
    if (!Ready())
        return;
    try {
        // The row is noted before anything is deleted, because the list is to return near it
        // afterwards.
        const int remembered = std::max(1, CurrentIndex());
        const int last = TheRegistry->GetLastPosition();
        auto box = std::make_unique<TProgressBox>();
        box->ShowDisplayReport(QStringLiteral("Deleting unused members from ") + TheRegistry->RegistryName
                                   + QStringLiteral(" registry"),
                               last);
        int answer = mrNo, count = 0;
        for (int p = 1; p <= last; ++p) {
            if (p % 100 == 0) {
                box->ShowDone(p);
                if (box->Break())
                    break;
            }
            // Members still in use and positions already deleted are passed over without a
            // question.
            if (TheRegistry->GetUserCount(p) > 0 || TheRegistry->IsDeleted(p))
                continue;
            const QString description = TheRegistry->MemberStr(p);
            // Once the answer was All, it stays in force and the remaining members go without
            // being shown. After Yes or No the next unused member is asked about again.
            if (answer != mrAll) {
                // The member is brought up in the window first, so that the user can see what the
                // question is about.
                UpdateRegistryObject(p, true, false, false);
                answer = AskQuestion(QStringLiteral("Delete?\r\n") + description);
                // Cancel ends the pass, but deletions made before it stand and appear in the final
                // count.
                if (answer == mrCancel)
                    break;
            }
            if ((answer == mrYes || answer == mrAll) && DeleteMemberAt(p, false)) {
                ++count;
                box->Report(QStringLiteral("Deleting: ") + description, false);
                box->ShowCount(QStringLiteral("Deleted"), count);
            }
        }
        box->Report(QStringLiteral("\r\nMEMBERS DELETED: ") + QString::number(count), false);
        box.reset();
        View.BringToFront();
        LastTIP = LastHIP = -1;
        // The list may have become shorter: row 50 of a list that now has 30 members becomes 30.
        // For an empty list the index is held at 1.
        UpdateListBoxIndex(std::min(remembered, std::max(1, SubsetSize())), -1, true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting unused registry members"), &e);
    }
}

// ---- Size statistics ----

QString RegistrySizeReport(const TRegistrySizeStats &s, TRegistryType type, bool complete, const QString &registryName,
                           const QString &collectionName, const QString &collectionPath, TDateTime now)
{
    const QString br = QStringLiteral("\r\n   ");
    QString r = CapitalizeWords(registryName) + QStringLiteral(" registry statistics") + QStringLiteral("\r\n")
                + QStringLiteral("Collection name: ") + collectionName + QStringLiteral("\r\n")
                + QStringLiteral("Collection path: ") + collectionPath + QStringLiteral("\r\n")
                + QStringLiteral("Date: ") + FormatDateTimeLong(now) + QStringLiteral(":") + QStringLiteral("\r\n")
                + QStringLiteral("\r\n");
    if (!complete)
        r = QStringLiteral("INCOMPLETE STATISTICS\r\n\r\n");
    double textTotal = 0, primaryCount = 0, secondaryCount = 0, linkedCount = 0;
    // Member counts are indexed by the format itself, sizes and file counts by format + 1, because
    // slot 0 of the size arrays holds the totals used further down. Format 2 thus reads
    // FormatCount[2] but TextSize[3].
    for (int f = 0; f <= 9; ++f) {
        const double count = s.FormatCount[f];
        const double text = double(s.TextSize[f + 1]);
        // Formats without members or texts get no section. This also ensures that count is not
        // zero where the averages below divide by it.
        if (text == 0 || count == 0)
            continue;
        // Formats that have no proper name are listed by their number.
        QString kind = MemberFormatName(type, f);
        if (kind == QLatin1String("-") || kind == QLatin1String("none"))
            kind = QString::number(f);
        const double pc = double(s.PrimaryFileCount[f + 1]), sc = double(s.SecondaryFileCount[f + 1]),
                     lc = double(s.LinkedFileCount[f + 1]);
        const double ps = double(s.PrimaryFileSize[f + 1]), ss = double(s.SecondaryFileSize[f + 1]),
                     ls = double(s.LinkedFileSize[f + 1]);
        r += QStringLiteral("FORMAT ") + kind + QStringLiteral(":") + br;
        r += QStringLiteral("Member count=") + QString::number(int(count)) + br;
        r += QStringLiteral("Total texts size=") + B(text) + QStringLiteral(" (avg. ") + Avg(text, count)
             + QStringLiteral(")") + br;
        r += QStringLiteral("Primary storage files count=") + QString::number(qint64(pc)) + br;
        if (pc > 0)
            r += QStringLiteral("Primary storage files size=") + B(ps) + QStringLiteral(" (avg. ") + Avg(ps, count)
                 + QStringLiteral(")") + br;
        r += QStringLiteral("Secondary storage files count=") + QString::number(qint64(sc)) + br;
        if (sc > 0)
            r += QStringLiteral("Secondary storage files size=") + B(ss) + QStringLiteral(" (avg. ") + Avg(ss, sc)
                 + QStringLiteral(")") + br;
        r += QStringLiteral("Linked files count=") + QString::number(qint64(lc)) + br;
        if (lc > 0)
            r += QStringLiteral("Linked files size=") + B(ls) + QStringLiteral(" (avg. ") + Avg(ls, lc)
                 + QStringLiteral(")") + br;
        if (pc + sc + lc > 0) {
            r += QStringLiteral("Total files count=") + QString::number(qint64(pc + sc + lc)) + br;
            r += QStringLiteral("Total files size=") + B(ps + ss + ls) + QStringLiteral(" (avg. ")
                 + Avg(ps + ss + ls, count) + QStringLiteral(")") + br;
        }
        r += QStringLiteral("\r\n");
        // Sums are gathered only from the formats that were listed, so the totals below agree with
        // the sections above.
        textTotal += text;
        if (pc > 0)
            primaryCount += pc;
        if (sc > 0)
            secondaryCount += sc;
        if (lc > 0)
            linkedCount += lc;
    }
    r += QStringLiteral("\r\n") + QStringLiteral("TOTALS:") + br;
    // The totals have two sources: file counts were added up in the loop, while file sizes are
    // taken from slot 0 of the statistics.
    r += QStringLiteral("Primary file count: ") + QString::number(qint64(primaryCount)) + br;
    if (primaryCount > 1)
        r += QStringLiteral("Primary file size: ") + B(double(s.PrimaryFileSize[0])) + br;
    r += QStringLiteral("Secondary file count: ") + QString::number(qint64(secondaryCount)) + br;
    if (secondaryCount > 0)
        r += QStringLiteral("Secondary file size: ") + B(double(s.SecondaryFileSize[0])) + br;
    r += QStringLiteral("Linked file count: ") + QString::number(qint64(linkedCount)) + br;
    if (linkedCount > 0)
        r += QStringLiteral("Linked file size: ") + B(double(s.LinkedFileSize[0])) + br;
    // Only text registries have folders of HTML objects; the split by storage is left out if their
    // joint size is 0.
    if (type == rtText) {
        const double dirs = double(s.PrimaryHTMDirSize + s.SecondaryHTMDirSize);
        r += QStringLiteral("HTML objects size=") + B(dirs) + QStringLiteral("\r\n");
        if (dirs > 0)
            r += QStringLiteral("Primary HTML objects size=") + B(double(s.PrimaryHTMDirSize)) + QStringLiteral("\r\n")
                 + QStringLiteral("Secondary HTML objects size=") + B(double(s.SecondaryHTMDirSize))
                 + QStringLiteral("\r\n");
    }
    // Joins the sizes of the three kinds of file storage. Texts are kept apart and added only in
    // the last line, so 300 bytes of files and 200 bytes of texts give a total of 500.
    const double filesSize = double(s.PrimaryFileSize[0] + s.SecondaryFileSize[0] + s.LinkedFileSize[0]);
    r += QStringLiteral("\r\n");
    r += QStringLiteral("TOTAL TEXTS SIZE: ") + B(textTotal) + QStringLiteral("\r\n");
    r += QStringLiteral("TOTAL FILES: ") + QString::number(qint64(primaryCount + secondaryCount + linkedCount))
         + QStringLiteral("\r\n");
    r += QStringLiteral("TOTAL FILES SIZE: ") + B(filesSize) + QStringLiteral("\r\n");
    r += QStringLiteral("TOTAL SIZE: ") + B(filesSize + textTotal);
    return r;
}

void TRegistryFormLogic::ComputeSizeClick()
{
    if (!Ready())
        return;
    try {
        const TPettyDeactivation petty(View);
        TRegistrySizeStats stats;
        // The result tells whether the count ran to its end; a partial one is still shown, under a
        // heading that says so.
        const bool complete = TheRegistry->ComputeRegistrySize(stats);
        InfoMsg(RegistrySizeReport(stats, RegistryType, complete, TheRegistry->RegistryName, Db->DatabaseName,
                                   Db->DatabasePath(), Now()));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute registry size"), &e);
    }
}

// ---- Repair, generating ----

void TRegistryFormLogic::RecoverClick()
{
    if (!Ready() || AskYesNoCancel(QStringLiteral("Do you want to run a registry checkup?")) != mrYes)
        return;
    // The two phonetic registries are twins and are repaired through their common object, with 1
    // or 2 telling which side is open. The others are simply reindexed.
    if ((RegistryType == rtPhonetic1 || RegistryType == rtPhonetic2) && Db->PhoneticRegistry)
        RecoverTwinRegistries(*Db->PhoneticRegistry, RegistryType == rtPhonetic1 ? 1 : 2);
    else
        TheRegistry->Reindex();
    // Positions may hold other members after a repair, so the remembered ones are dropped and the
    // same subset is loaded again.
    LastTIP = LastHIP = -1;
    SetNewSubset(CurrentSubset());
}

int TRegistryFormLogic::GenerateElementsClick()
{
    if (!Ready() || !OneOf(RegistryType, {rtText, rtImage, rtSound, rtVideo, rtOLE, rtReference}))
        return 0;
    // The pass covers the shown subset, not the whole registry, so a search or a selection can
    // limit which members become elements.
    const int size = SubsetSize();
    // The box belongs to the element window, not to this one.
    auto box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
    box->Show(QStringLiteral("Generating collection from ") + TheRegistry->RegistryName
                  + QStringLiteral(" registry"),
              size);
    int count = 0;
    for (int index = 1; index <= size; ++index) {
        if (index % 8 == 0) {
            box->ShowDone(index);
            box->ShowCount(QStringLiteral("Exported"), count);
            if (box->Break())
                break;
        }
        const int p = TheRegistry->GetPosition(index);
        // Rows without a valid position or with a deleted member are passed over, and only
        // insertions that report success are counted.
        if (p > 0 && !TheRegistry->IsDeleted(p) && InsertMember(p, true, false))
            ++count;
    }
    return count;
}

void TRegistryFormLogic::GenerateReferencesClick()
{
    if (!Ready())
        return;
    // Reference data is looked for only in the image registry; other types are told that there is
    // none.
    if (RegistryType != rtImage) {
        InfoMsg(QStringLiteral("No reference data found"));
        return;
    }
    Db->UpgradeImageReferences();
    RefreshMemberList();
}

void TRegistryFormLogic::AddPredefinedClick()
{
    // The cast gives null for any registry that is not made of templates, which the test below
    // turns into doing nothing.
    auto *templates = dynamic_cast<TTemplateRegistry *>(TheRegistry);
    if (!Ready() || !templates)
        return;
    templates->AddPredefinedTemplates();
    // The added templates take new positions, so the marks array grows before the list is rebuilt.
    SetChecksSize(TheRegistry->GetLastPosition());
    LastTIP = LastHIP = -1;
    SetNewSubset(CurrentSubset());
}

// ---- Encoding ----

QString RegistryEncodingText(const QString &name, int position)
{
    // The cut at 255 is made in bytes and can split a character of several bytes; such a remainder
    // decodes to the replacement character and is labelled Replace below.
    QByteArray utf8 = name.toUtf8().left(255);
    QString asChars;
    // Each byte becomes one character with the same code, so the shortening that follows counts
    // bytes and not letters. The loop after it turns the characters back into bytes.
    for (char c : utf8)
        asChars += QChar(uchar(c));
    const QString shortened = ShortenStringTo(asChars, 200, false);
    QByteArray u;
    for (QChar c : shortened)
        u += char(c.unicode() & 0xFF);
    const QString t = QString::fromUtf8(u);
    const auto label = [](int code, bool unicode, QChar c) -> QString {
        if (code == 0)
            return QStringLiteral("Zero");
        if (code <= 31)
            return QStringLiteral("Special");
        if (code == 32)
            return QStringLiteral("Space");
        if (!unicode && code >= 127 && code <= 158)
            return QStringLiteral("Control");
        if (unicode && code == 65533)
            return QStringLiteral("Replace");
        return QString(c);
    };
    QString codes, unicode, visible, encoding;
    // Lists the single bytes: the letter é is stored as 195 and 169 and so gives two entries here,
    // but one entry with 233 in the Unicode list.
    for (char b : u) {
        const int code = uchar(b);
        codes += label(code, false, QChar(code)) + u'=' + QString::number(code) + u' ';
        encoding += QChar(code);
    }
    // Runs over UTF-16 units, so a character outside the basic plane, such as an emoji, appears as
    // two surrogate codes.
    for (QChar c : t) {
        unicode += label(c.unicode(), true, c) + u'=' + QString::number(c.unicode()) + u' ';
        // Zero characters are listed in the data but kept out of the quoted name.
        if (c.unicode() != 0)
            visible += c;
    }
    while (codes.endsWith(u' '))
        codes.chop(1);
    while (unicode.endsWith(u' '))
        unicode.chop(1);
    const QString rule(20, u'_');
    const QString two = QStringLiteral("\r\n\r\n");
    // The length shown is that of the full name in UTF-16 units, even when the lists cover only
    // its shortened form.
    return rule + QStringLiteral(" Name (Position=") + QString::number(position) + QStringLiteral(")(Len=")
           + QString::number(name.size()) + QStringLiteral(" chars) ") + rule + two + u'"' + visible + u'"' + two
           + rule + QStringLiteral(" Unicode Data ") + rule + two + unicode + two + rule
           + QStringLiteral(" UTF8 Codes ") + rule + two + codes + two + rule + QStringLiteral(" UTF8 Encoding ")
           + rule + two + u'"' + encoding + u'"';
}

void TRegistryFormLogic::EncodingClick()
{
    // There must be a current member, since both the name and the position in the report come from
    // it.
    if (!Ready() || HIP <= 0)
        return;
    int named = HIP;
    InfoMsg(RegistryEncodingText(TheRegistry->GetName(named), HIP));
}

// ---- Switching to the complementary registry ----

void TRegistryFormLogic::SwitchRegistryClick()
{
    if (!Ready())
        return;
    // Fetched before the switch because several cases look up the counterpart by the text as it
    // now stands in the window, including edits not yet stored.
    const TPendingEdits edits = View.PendingEdits();
    switch (RegistryType) {
    case rtText:
        if (!Db->TranslationRegistry)
            InfoMsg(QStringLiteral("No translation registry found"));
        else
            OpenRegistryWindowAtText(rtTranslation, edits.MemoText);
        break;
    case rtLexicon:
        if (!Db->PhoneticRegistry) {
            // The lexicon looks up its counterpart by the stored short name, not by edited text,
            // and so needs a current member. Without one nothing happens.
            InfoMsg(QStringLiteral("No phonetic registry found"));
        } else if (HIP > 0) {
            int named = HIP;
            OpenRegistryWindowAtText(rtPhonetic1, TheRegistry->GetShortName(named));
        }
        break;
    case rtImage:
        // Images and references point to each other by position and not by text, so these two
        // cases follow the link in the slot data.
        GoToLinkedMember(rtReference);
        break;
    case rtTranslation:
        OpenRegistryWindowAtText(rtText, edits.RichText);
        break;
    case rtPhonetic1:
        OpenRegistryWindowAtText(rtPhonetic2, edits.RichText);
        break;
    case rtPhonetic2:
        OpenRegistryWindowAtText(rtPhonetic1, edits.RichText);
        break;
    case rtReference:
        GoToLinkedMember(rtImage);
        break;
    default:
        break;
    }
}

// Opens the other registry at the member this one points to. It does nothing without a current
// member, without a link or when the collection lacks the target registry.
void TRegistryFormLogic::GoToLinkedMember(TRegistryType target)
{
    const int p = CurrentPosition();
    if (p <= 0)
        return;
    TRegistry *other = Db->RegistryFromRType(target);
    // The slot data is used as a position in the other registry; 0 or less means no link.
    const int linked = TheRegistry->GetSlotData(p);
    if (linked <= 0 || !other)
        return;
    if (other->IsDeleted(linked)) {
        ErrorMsg(target == rtReference ? QStringLiteral("Reference has been deleted\r\nPointer to the reference has been reset")
                                       : QStringLiteral("Image has been deleted\r\nPointer to the image has been reset"));
        // The dead link is cleared as the message says, so the next attempt ends quietly at the
        // test for a missing link.
        TheRegistry->SetSlotData(p, 0);
        return;
    }
    // The opening is posted to the main window, with the registry type and the position as its two
    // values, and not carried out here. Without a main window the request is dropped.
    if (QWidget *main = MainForm())
        PostWindowMessage(main, WM_QV_OPENREGISTRYAT, target, linked);
}
