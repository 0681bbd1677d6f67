// Whole-registry work: selections of members into subsets, the text export,
// names taken from another registry's name file, and storage statistics.
#include "registries/Registry.h"

#include "core/text/DateText.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/numeric/HugeArray.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "core/Services.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/SafeWrite.h"
#include "registries/lexicon/TwinRegistries.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Ends each exported block, single or twin.
const QString Asterisks = QString(21, u'*');

} // namespace

// ---- Selections ----

void TRegistry::SelectMembers(const QString &activity, int step, const QString &countName, bool countEachHit,
                              TSubsetNo NextSubset, const std::function<bool(int)> &test, const QString &failure)
{
    // Subset 0 is the name order itself; a selection never replaces it.
    if (NextSubset == 0 || NextSubset >= RegistrySubsets || NextSubset == SubsetNo) {
        // The target must lie between 1 and RegistrySubsets - 1. It must also differ from the
        // selected subset, because that is the list the scan reads from.
        RegistryError(QStringLiteral("Cannot select members into subset #") + QString::number(NextSubset));
        return;
    }
    // Hits are gathered in memory, and the target is replaced only after the scan. The members
    // tested are those of the selected subset, not of the whole registry, so one selection can
    // narrow down the result of another.
    TQueue found(QString(), InMemory);
    found.UsePositionIndex(true);
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        const int total = RegistrySize[SubsetNo];
        TProgressBox box(Services().ElementWindow().DialogOwner());
        box.Show(activity, total);
        for (int i = 1; i <= total; ++i) {
            const int position = GetPosition(i);
            if (position > 0 && test(position)) {
                found.Add(position, Unique);
                if (countEachHit)
                    box.ShowCount(countName, found.Size);
            }
            // Progress and the break request are handled only at multiples of step: with step 500
            // and 1200 members, that is at 500 and 1000. A caller's step therefore also sets how
            // soon a break takes effect.
            if (i % step == 0) {
                box.ShowDone(i);
                if (!countName.isEmpty())
                    box.ShowCount(countName, found.Size);
                if (box.Break())
                    break;
            }
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        ErrorMsgExc(failure, &e);
    }
    // What was found so far is kept, also after a break or a failure.
    FreeMembers(NextSubset);
    // The result reaches the target subset through its file, which is why the list held for that
    // subset is freed first.
    found.SaveToFile(GetSubsetFileName(NextSubset));
}

void TRegistry::MatchToSubset(const QString &SubsetFile, TSubsetNo NextSubset)
{
    // The elements are loaded once, before the scan, and the test below uses them by reference.
    // This works because SelectMembers runs the test before it returns.
    TQueue elements(QString(), InMemory);
    elements.LoadFromFile(SubsetFile);
    elements.UsePositionIndex(true);
    SelectMembers(
        QStringLiteral("Selecting member users matching the subset"), 50, QString(), false, NextSubset,
        [this, &elements](int position) {
            TQueue users(QString(), InMemory);
            GetSiftedUserList(position, users);
            // The first shared user settles it. With elements 3 and 8 in the subset, a member used
            // by 5 and 8 is selected at its second user.
            for (int k = 1; k <= users.Size; ++k)
                if (elements.InQueue(users.GetItem(k)))
                    return true;
            return false;
        },
        QStringLiteral("Cannot match subset to registry"));
}

void TRegistry::SelectFormat(TSubsetNo NextSubset, uint8_t Format)
{
    // The old file is deleted before the search, so the target has to be tested here as well.
    // SelectMembers would refuse a wrong one only afterwards, and with a target equal to SubsetNo
    // the file of the selected subset would already be gone.
    if (NextSubset > 0 && NextSubset < RegistrySubsets && NextSubset != SubsetNo) {
        FreeMembers(NextSubset);
        const QString old = ResolvePathCase(GetSubsetFileName(NextSubset));
        if (QFile::exists(old))
            DeleteFileSafe(old);
    }
    SelectMembers(
        QStringLiteral("Selecting format members"), 500, QStringLiteral("Found:"), false, NextSubset,
        [this, Format](int position) {
            int at = position;
            return GetFormat(at) == Format;
        },
        QStringLiteral("Error searching for format members"));
}

void TRegistry::SelectSizeRange(uint32_t Min, uint32_t Max, TSubsetNo NextSubset)
{
    SelectMembers(
        QStringLiteral("Selecting member of the selected size"), 50, QStringLiteral("Found"), true, NextSubset,
        [this, Min, Max](int position) {
            int at = position;
            TFileStatus status = fsNone;
            const QString file = FileFromPosition(at, faFirst, status);
            // A missing or empty file gives 0, and then the length of the name decides instead.
            // With no file, a name of 12 characters and limits of 10 and 20, the member is
            // selected.
            int64_t size = status == fsExists ? QFileInfo(file).size() : 0;
            if (size == 0) {
                // The file lookup may have moved at to another position, so the name is fetched
                // from the one under test.
                at = position;
                size = GetName(at).size();
            }
            // Both limits count as inside. The comparison is made in 64 bits, so a file above 4 GB
            // does not wrap round into the range.
            return size >= int64_t(Min) && size <= int64_t(Max);
        },
        QStringLiteral("Cannot proceed with selecting members by size"));
}

void TRegistry::SelectUntranslated(TSubsetNo NextSubset)
{
    SelectMembers(
        QStringLiteral("Selecting untranslated members"), 3, QStringLiteral("Found:"), false, NextSubset,
        [this](int position) { return !IsTranslated(position); }, QStringLiteral("Error selecting untranslated members"));
    // SelectMembers reports a refused target but returns nothing, so an out-of-range number has to
    // be caught again before its file name is used.
    if (NextSubset == 0 || NextSubset >= RegistrySubsets)
        return;
    // The list is also copied to a .UNT file named after the registry file. If the subset has no
    // file, an older .UNT file is deleted, so it cannot pass for the current result.
    const QString subset = ResolvePathCase(GetSubsetFileName(NextSubset));
    const QString untranslated = GetRegistryFileName() + QStringLiteral(".UNT");
    if (QFile::exists(subset))
        CopyFileChecked(subset, untranslated);
    else if (QFile::exists(untranslated))
        DeleteFileSafe(untranslated);
}

QString TRegistry::TranslationText(int position)
{
    TRegistry *translation = FOwner ? FOwner->TranslationRegistry : nullptr;
    if (!translation || position < 1 || position > translation->LastPosition)
        return QStringLiteral("???");
    const QString text = translation->GetName(position);
    return text.isEmpty() || text == QLatin1String("?") ? QStringLiteral("???") : text;
}

bool TRegistry::IsTranslated(int position)
{
    TRegistry *texts = FOwner ? FOwner->TextRegistry : nullptr;
    int at = position;
    if (!texts || texts->GetShortName(at).isEmpty())
        return true;
    return TranslationText(position) != QLatin1String("???");
}

// ---- Text export ----

void TRegistry::WriteTextBlock(QByteArray &out, int position, int &count)
{
    // GetName can follow a redirection and move its argument. It gets a copy, so that Pos in the
    // heading shows the position that was asked for.
    int at = position;
    const QString name = GetName(at);
    // The caller keeps count across the whole export, so the blocks are numbered from 1.
    ++count;
    out += LearnerLineBytes(QStringLiteral("***** #") + QString::number(count) + QStringLiteral(" Text (Pos=")
                + QString::number(position) + u')');
    out += LearnerLineBytes(name);
    out += LearnerLineBytes(Asterisks);
    out += LearnerLineBytes(QString());
}

void TRegistry::WriteTwinTextBlock(QByteArray &out, int position, int &count, TExportMode Mode)
{
    int at = position;
    const QString word = GetName(at);
    if (word.isEmpty())
        return;
    QString transcription;
    TTwinRegistries *pair = FOwner ? FOwner->PhoneticRegistry : nullptr;
    // The lexicon finds a transcription by the word itself, other types by position. Without a
    // phonetic pair the lexicon gives "?" and the others an empty text.
    if (TheType == rtLexicon)
        transcription = pair ? pair->GetWordTranscription(word) : QStringLiteral("?");
    else if (pair)
        transcription = pair->TranscriptionFromPosition(position);
    // This mode keeps words whose transcription is empty or starts with "?", provided they begin
    // with a plain letter from A to Z in either case. So "cat" without a transcription is written
    // with "?", while "2nd" is left out.
    if (Mode == emUntranslated) {
        const QChar first = word[0];
        const bool letter = (first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z');
        if (!(transcription.isEmpty() || transcription.startsWith(u'?')) || !letter)
            return;
        transcription = QStringLiteral("?");
    }
    // Counted only after the tests above, so skipped words leave no gap in the numbers. Both
    // halves of a block share one number.
    ++count;
    const QString n = QString::number(count), pos = QString::number(position);
    out += LearnerLineBytes(QStringLiteral("***** #") + n + QStringLiteral(" Text (Pos=") + pos + u')');
    out += LearnerLineBytes(word);
    out += LearnerLineBytes(QStringLiteral("***** #") + n + QStringLiteral(" Transcr (Pos=") + pos + u')');
    out += LearnerLineBytes(transcription);
    out += LearnerLineBytes(Asterisks);
    out += LearnerLineBytes(QString());
}

void TRegistry::SaveTextToFile(const QString &FileName, bool WithTwins, TExportMode Mode)
{
    const QString failure = QStringLiteral("Cannot output ") + RegistryName + QStringLiteral(" registry text file");
    // The whole export is gathered in memory and written in one go after the scan.
    QByteArray out;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        TProgressBox box(Services().ElementWindow().DialogOwner());
        box.Show(QStringLiteral("Writing to: ") + FileName, RegistrySize[0]);
        box.ShowCount(QStringLiteral("Exported"), 0);
        if (SubsetNo != 0) {
            out += LearnerLineBytes(QString());
            out += LearnerLineBytes(QStringLiteral("Warning! Exporting only the selected subset #") + QString::number(SubsetNo)
                        + QStringLiteral(" of the registry"));
            out += LearnerLineBytes(QString());
        }
        // Twin blocks are made for these two types only. With WithTwins set for another type, no
        // member is written and the count stays 0.
        const bool twins = WithTwins && (TheType == rtLexicon || TheType == rtPhonetic1);
        int count = 0;
        const int total = RegistrySize[SubsetNo];
        for (int i = 1; i <= total; ++i) {
            const int position = GetPosition(i);
            if (position > 0 && !IsDeleted(position)) {
                if (!WithTwins)
                    WriteTextBlock(out, position, count);
                else if (twins)
                    WriteTwinTextBlock(out, position, count, Mode);
            }
            if (i % 8 == 0) {
                box.ShowDone(i);
                box.ShowCount(QStringLiteral("Exported"), count);
                if (box.Break())
                    break;
            }
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        ErrorMsgExc(failure, &e);
    }
    // The file holds what was written so far, also after a break or a
    // failure.
    try {
        // This step has its own try block, so it runs whatever became of the scan; an earlier file
        // of that name is replaced even if the scan failed at once.
        RewriteFile(FileName, out);
    } catch (const std::exception &e) {
        ErrorMsgExc(failure, &e);
    }
}

int TRegistry::ImportTextFromFile(const QString &TextFile, int Pos, int Len, int MaxLen)
{
    try {
        // Deny-none sharing lets other programs keep the file open meanwhile. The extracted piece
        // becomes a member, whose number from AddMember is passed on; 0 means failure.
        TFileStream file(ResolvePathCase(TextFile), fmOpenRead | fmShareDenyNone);
        return AddMember(ExtractTextFromFile(file, Pos, Len));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot import from text file: ") + TextFile, &e);
        return 0;
    }
}

// ---- Storage statistics ----

bool TRegistry::SizeProgress(TProgressBox &box, int position, const TRegistrySizeStats &stats)
{
    box.ShowDone(position);
    // A break makes the result false, which ComputeRegistrySize passes on as an incomplete count.
    if (box.Break())
        return false;
    const int64_t files = stats.PrimaryFileSize[0] + stats.SecondaryFileSize[0] + stats.LinkedFileSize[0];
    // The negative width pads each size on the right to 12 characters.
    box.Msg(QStringLiteral("Files size=%1    Texts size=%2")
                .arg(FormatByteSize(double(files)), -12)
                .arg(FormatByteSize(double(stats.TextSize[0])), -12));
    int64_t slotFiles = 0;
    // Linked files are not part of the slot count, though their bytes are in the files size above.
    for (int f = 0; f < 10; ++f)
        slotFiles += stats.PrimaryFileCount[f] + stats.SecondaryFileCount[f];
    box.ShowCount(QStringLiteral("Slots:"), slotFiles);
    return true;
}

bool TRegistry::ComputeRegistrySize(TRegistrySizeStats &Stats)
{
    // The sums start from scratch and cover positions 1 to the last, whatever subset is selected.
    // After a false result Stats holds what was added up to then.
    Stats = TRegistrySizeStats();
    if (TheType == rtText)
        Stats.PrimaryFileCount[1] = 1;
    bool complete = true;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        const int last = GetLastPosition();
        TProgressBox box(Services().ElementWindow().DialogOwner());
        box.Show(QStringLiteral("Collecting ") + RegistryName + QStringLiteral(" registry statistics"), last);
        for (int p = 1; p <= last; ++p) {
            const TRegistryMemberRecord record = ReadMemberRecord(p);
            if (record.TextPtr != 0) {
                // The format becomes an element number. Sound and video members all go to 0,
                // binary ones to 1 for format 44 and to 0 otherwise; other types use the format as
                // it is.
                int f = record.Format;
                if (TheType == rtSound || TheType == rtVideo)
                    f = 0;
                else if (TheType == rtBinary)
                    f = record.Format == 44 ? 1 : 0;
                // Format bytes above 9 have no place of their own: they count
                // in the totals only.
                const bool own = f <= 9;
                const int64_t length = ExtractText(record.TextPtr, record.TextLen).size();
                // Size arrays keep the total in element 0, so format f sits at f + 1, while counts
                // use f directly. Format 4 adds its length to TextSize[0] and TextSize[5] and one
                // to FormatCount[4]; format 12 in a text registry adds to TextSize[0] alone.
                Stats.TextSize[0] += length;
                if (own) {
                    ++Stats.FormatCount[f];
                    Stats.TextSize[f + 1] += length;
                }
                // Bytes to the total (element 0) and, for a counted format, to
                // element at.
                auto addSize = [own](std::array<int64_t, 12> &sizes, int64_t bytes, int at) {
                    sizes[0] += bytes;
                    if (own)
                        sizes[at] += bytes;
                };
                const bool html = TheType == rtText && record.Format == 2;
                // One storage: the member's file, its link target and the
                // parts folders of an HTML text. A path equal to the primary
                // one (no separate storage) counts as missing.
                auto count = [&](TFileAccessMode mode, std::array<int64_t, 11> &counts, std::array<int64_t, 12> &sizes,
                                 int64_t &dirSize, const QString *primary) {
                    // The path is returned even if nothing was counted, because the secondary call
                    // compares its own path with the primary one to avoid counting one file twice.
                    int at = p;
                    TFileStatus status = fsNone;
                    const QString path = DirectFileFromPosition(at, mode, status);
                    if (status != fsExists || (primary && SameTextAscii(path, *primary)))
                        return path;
                    if (own)
                        ++counts[f];
                    addSize(sizes, QFileInfo(path).size(), f + 1);
                    if (html) {
                        // Element 3 is the f + 1 place of format 2, the only format for which html
                        // is true. The folder's bytes are also summed separately in dirSize.
                        const int64_t folder = FolderTreeSize(HTMLFilesFolder(path));
                        addSize(sizes, folder, 3);
                        dirSize += folder;
                    }
                    // The link file itself was counted above; its target goes to the separate
                    // linked sums. The target's parts folder is still added to dirSize of the
                    // storage that holds the link.
                    if (UpperCaseAscii(path).contains(QLatin1String(".LNK"))) {
                        const QString target = ReadLinkFilePath(path);
                        if (!target.isEmpty() && FileExistsFast(target)) {
                            if (own)
                                ++Stats.LinkedFileCount[f];
                            addSize(Stats.LinkedFileSize, QFileInfo(target).size(), f + 1);
                            if (html) {
                                const int64_t folder = FolderTreeSize(HTMLFilesFolder(target));
                                addSize(Stats.LinkedFileSize, folder, 3);
                                dirSize += folder;
                            }
                        }
                    }
                    return path;
                };
                const QString primary = count(faPrimaryNOP, Stats.PrimaryFileCount, Stats.PrimaryFileSize,
                                              Stats.PrimaryHTMDirSize, nullptr);
                // For format 1 texts these bytes come from SlotData instead of a file size;
                // element 2 is that format's place.
                if (TheType == rtText && record.Format == 1)
                    addSize(Stats.PrimaryFileSize, record.SlotData, 2);
                count(faSecondary, Stats.SecondaryFileCount, Stats.SecondaryFileSize, Stats.SecondaryHTMDirSize,
                      &primary);
            }
            // The break is asked about at every 50th position, after that member has been added.
            if (p % 50 == 0 && !SizeProgress(box, p, Stats)) {
                complete = false;
                break;
            }
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot collect ") + RegistryName + QStringLiteral(" registry statistics"), &e);
        return false;
    }
    return complete;
}
