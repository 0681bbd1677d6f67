/*
 * Imports transfer text into a collection, or restores a learning-process backup onto the elements
 * it was made from. ImportCollectionText closes the open collection, reopens it as a
 * TImportDatabase, runs ImportText and then hands the collection back to the main window. In the
 * adding modes the text is read twice: ScanElements makes the elements and fills FElementMap from
 * source to new numbers, then CreateComponents rereads the blocks and uses the finished map to
 * build components, links and concepts. The backup modes make no elements: ReadBackupHeader checks
 * the leading lines and ScanElements alone writes the learning data under the numbers given. Both
 * passes share the open text file, the current block in List and the progress counters.
 */
#include "exchange/text/TextImport.h"

#include "components/templates/TransferText.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Scopes.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileCopy.h"
#include "core/numeric/Queue.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "database/FileScopes.h"
#include "database/ImportPatterns.h"
#include "database/elements/Concepts.h"
#include "database/elements/InternalLinks.h"
#include "exchange/text/ElementInfoText.h"
#include "exchange/text/ElementText.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/priority/Priority.h"
#include "database/seams/PlanningServices.h"
#include "platform/SafeWrite.h"
#include "registries/Registry.h"
#include "registries/filespace/Filespace.h"
#include "registries/references/ReferenceRegistry.h"
#include "database/seams/StatisticsServices.h"

#include <QFileInfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Elements of the element pass between two saves of the queues.
constexpr int kQueueBatch = 1000;

QString num(int64_t n)
{
    return QString::number(n);
}

// The title of an element as the transfer text writes a parent's title.
QString oneLineTitle(TDatabase &db, int element)
{
    // The title must be flattened here because it is compared with ParentTitle, which the text
    // holds on one line; with its line breaks kept, an unchanged title would be reported as a
    // mismatch.
    QString title = db.GetTitleExt(element, true, false);
    TrimLineBreaks(title, QStringLiteral(" "));
    return title;
}

// The "Source=" value of a block's lines.
QString blockSource(const QStringList &lines)
{
    // The search stops where the ElementInfo part begins, so a "Source=" line further down is not
    // taken for the block's own. A block without the line gives an empty string.
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("Source=")))
            return trimmed.mid(7);
        if (trimmed.startsWith(QLatin1String("Begin ElementInfo #")))
            break;
    }
    return QString();
}

// Lends a component set to another collection object until the scope ends.
class TLentComponentSet {
public:
    // The owner is noted before the borrower takes its place, so that the destructor can restore
    // it. A null set is allowed and makes both ends do nothing.
    TLentComponentSet(TComponentData *set, TDatabase *borrower)
        : FSet(set), FOwner(set ? set->ParentDatabase() : nullptr)
    {
        if (FSet)
            FSet->SetParentDatabase(borrower);
    }
    ~TLentComponentSet()
    {
        if (FSet)
            FSet->SetParentDatabase(FOwner);
    }
    // A copy would hand the set back a second time, perhaps in the middle of the loan.
    TLentComponentSet(const TLentComponentSet &) = delete;
    TLentComponentSet &operator=(const TLentComponentSet &) = delete;

private:
    TComponentData *FSet;
    TDatabase *FOwner;
};

} // namespace

TImportDatabase::TImportDatabase() : TDatabase(true)
{
    Errors = 0;
}

TImportDatabase::~TImportDatabase() = default;

// Uses the message sink if one is present, otherwise a message box of the matching kind. Unlike
// ReportError it neither counts the error nor keeps it in LastErrorStr, so the progress line does
// not show it.
void TImportDatabase::report(const QString &text, bool error)
{
    if (TMessageSink *sink = MessageSink())
        sink->Report(text, error);
    else if (error)
        ErrorMsg(text);
    else
        InfoMsg(text);
}

// Raises Errors and keeps the text for the "Last error" part of the progress message. A failure
// while reporting is caught here so that it cannot end the import pass.
void TImportDatabase::ReportError(const QString &Text)
{
    try {
        LastErrorStr = Text;
        ++Errors;
        report(QStringLiteral("Line ") + num(LineCount) + QStringLiteral(": ") + Text, true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Reporting error at import"), &e);
    }
}

// The result is true on a mismatch, so callers stop when it returns true. Case is ignored:
// "firstday" passes for "FirstDay".
bool TImportDatabase::CheckToken(const QString &Key, const QString &Expected)
{
    if (Key.compare(Expected, Qt::CaseInsensitive) == 0)
        return false;
    ReportError(QStringLiteral("Wrong token:\r\n   Expected=") + Expected + QStringLiteral("\r\n   Found=") + Key
                + QStringLiteral("\r\n   Element=") + ElementNoStr + QStringLiteral("\r\n   Line=") + num(LineCount));
    return true;
}

// Splits the next line at its first '=': "A=b=c" gives key "A" and value "b=c", and a line without
// '=' becomes the key with an empty value. The key is trimmed on both sides, the value only of
// trailing spaces. At the end of the file both are empty and the result is false.
bool TImportDatabase::ReadKeyLine(QString &Key, QString &Value)
{
    Key.clear();
    Value.clear();
    if (FSourceText.atEnd())
        return false;
    QByteArray bytes = FSourceText.readLine();
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    const QString line = QString::fromUtf8(bytes);
    ++LineCount;
    // The 2 stands for the line break removed above, so a ten-character line counts as 12, times
    // the weight of the current pass.
    Done += int64_t(StepWeight) * (line.size() + 2);
    const qsizetype eq = line.indexOf(u'=');
    Key = (eq < 0 ? line : line.left(eq)).trimmed();
    Value = eq < 0 ? QString() : line.mid(eq + 1);
    while (Value.endsWith(u' '))
        Value.chop(1);
    return true;
}

// Gives 0 when there is no map, as in the backup modes. Callers take 0 to mean that the source
// element has no counterpart here.
int TImportDatabase::Mapped(int SourceElement) const
{
    return FElementMap ? FElementMap->Get(SourceElement) : 0;
}

// FileName goes both ways: an empty name is replaced by the user's choice, and the caller goes on
// with that. A cancelled choice returns false without a message, a file that cannot be opened
// returns false after one. Size is in bytes and is the base of the progress total.
bool TImportDatabase::SetUpTextImport(QString &FileName, int64_t &Size)
{
    try {
        if (FileName.isEmpty()) {
            // The dialog gets a copy of the folder, so cancelling leaves SourceTextPath as it was;
            // ImportText updates it once a file is open.
            QString folder = SourceTextPath;
            FileName = Services().MainWindow().GetTextFile(folder);
            if (FileName.isEmpty())
                return false;
        }
        FSourceText.close();
        FSourceText.setFileName(FileName);
        if (!FSourceText.open(QIODevice::ReadOnly)) {
            ErrorMsg(QStringLiteral("Error setting up text import") + CRLF + QStringLiteral("Cannot open file: ")
                     + FileName);
            return false;
        }
        Size = FSourceText.size();
        FFileName = FileName;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting up text import"), &e);
        return false;
    }
}

// Reads lines strictly in order: the backup title, the creation line, one line that is passed
// over, FirstDay and UserProfileFile. The file position is left after them and ScanElements
// carries on from there, so an added or dropped read would shift the start of the element pass.
// False stops the import.
bool TImportDatabase::ReadBackupHeader(const QString &FileName)
{
    try {
        QString key, value;
        ReadKeyLine(key, value);
        // ReadKeyLine has cut the line at '=', which may be part of a path, so the two halves are
        // joined again before the text is examined.
        const QString first = value.isEmpty() ? key : key + u'=' + value;
        if (!first.contains(QLatin1String("Learning process backup"))) {
            ErrorMsg(QStringLiteral("Wrong header of the learning backup file\r\n") + first);
            return false;
        }
        // The cut is at the first colon, so a drive colon survives: "Learning process backup:
        // D:\a" gives "D:\a". The comparison below is exact, and a path differing only in case
        // also brings up the question.
        const QString source = first.mid(first.indexOf(u':') + 1).trimmed();
        if (source != DatabasePath()
            && AskYesNo(QStringLiteral("Warning! System and backup source differ:\r\nOriginal system=") + source + CRLF
                        + QStringLiteral("Current system=") + DatabasePath() + CRLF + QStringLiteral("Continue?"))
                   != mrYes)
            return false;
        ReadKeyLine(key, value);
        const QString second = value.isEmpty() ? key : key + u'=' + value;
        if (!second.contains(QLatin1String("Created on"))
            && AskYesNo(QStringLiteral("Warning! Unexpected header string:\r\n") + second + CRLF
                        + QStringLiteral("Continue?"))
                   != mrYes)
            return false;
        ReadKeyLine(key, value);
        // This second read replaces the third header line, which is not checked, with the fourth.
        ReadKeyLine(key, value);
        if (CheckToken(key, QStringLiteral("FirstDay")))
            return false;
        double date = 0;
        if (!DecodeDayMonthYear(value, date))
            throw EConvertError(QStringLiteral("Cannot decode date: ") + value);
        const int backupFirstDay = DateToDay(date);
        if (backupFirstDay != DataRecord.FirstDay) {
            // With memorized elements present the collection keeps its own first day and the
            // import goes on after a notice. Only a collection with nothing memorized takes over
            // the day from the backup.
            if (DataRecord.MemorizedCount > 0) {
                InfoMsg(QStringLiteral("Warning! First date mismatch!\r\nCurrent first date date=")
                        + FormatDateTime(QStringLiteral("c"), FirstDate()) + CRLF
                        + QStringLiteral("Backup first date date=") + FormatDateTime(QStringLiteral("c"), date) + CRLF
                        + QStringLiteral("Current first date will be retained"));
            } else {
                DataRecord.FirstDay = uint16_t(backupFirstDay);
                // The session's day is cleared before Today() is called, so that a value worked
                // out under the old first day does not remain.
                SessionToday = 0;
                Today();
            }
        }
        ReadKeyLine(key, value);
        if (CheckToken(key, QStringLiteral("UserProfileFile")))
            return false;
        QString profile = value.trimmed();
        // The path in the header may belong to another machine or folder, so the second place
        // tried is beside the backup itself: "x.txt" leads to "x.LR1".
        if (!QFileInfo(profile).isFile())
            profile = WithExtension(FileName, UserProfileExtension);
        if (!QFileInfo(profile).isFile()) {
            return AskYesNo(QStringLiteral("Cannot find user profile file: ") + value.trimmed() + CRLF
                            + QStringLiteral("Continue without importing user profile?"))
                   == mrYes;
        }
        // The outcome is not consulted: declining the profile, or a profile of the wrong size,
        // does not stop the import of the elements.
        ImportUserProfile(profile);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error decoding learning backup header from ") + FileName, &e);
        return false;
    }
}

void TImportDatabase::ImportUserProfile(const QString &FileName)
{
    // The profile replaces the optimisation record file as a whole, so its size must match
    // UserProfileFileSize exactly before the user is even asked.
    if (QFileInfo(FileName).size() != UserProfileFileSize) {
        ErrorMsg(QStringLiteral("Wrong size of the user profile file: ") + FileName);
        return;
    }
    const QString target = UserProfilePath(*this);
    if (AskYesNo(QStringLiteral("Import user profile?\r\n   Source=") + FileName + QStringLiteral("\r\n   Target=")
                 + target)
        != mrYes)
        return;
    // The record in memory is reloaded only after a successful copy; without the reload it would
    // still hold the values from the replaced file.
    if (CopyFileChecked(FileName, target))
        ReadOptimizationRecord();
}

// False means the end of the file and nothing else. A true result can still leave List empty or
// cut short, so both passes check it before use.
bool TImportDatabase::readBlock()
{
    int lines = 0;
    int64_t bytes = 0;
    if (FSourceText.atEnd())
        return false;
    ReadElementList(FSourceText, List, &lines, &bytes);
    LineCount += lines;
    Done += int64_t(StepWeight) * bytes;
    if (FBox)
        FBox->ShowDone(double(Done));
    return true;
}

// For each complete block, makes an element (adding modes) or finds the existing one (backup
// modes), then applies its learning data, priority, history and references. Components are left to
// CreateComponents, because they may refer to elements that come later in the text and have no new
// number yet.
void TImportDatabase::ScanElements()
{
    try {
        Done = 0;
        LineCount = 0;
        ImportPath.clear();
        NewDBItem = 0;
        // The weights of the passes add up to the progress total. For a text of 1000 bytes this
        // pass counts up to about 3000 and CreateComponents adds 5000, giving the 8000 that
        // ImportText announces.
        StepWeight = 3;
        TRepHistoryFileScope history;
        // A queue file is rewritten whole at a save: the queues are saved
        // after every batch of elements and at the end of the pass, not at
        // every element.
        TValueScope<bool> batched(SuspendQueueSaving, true);
        TBulkPassScope pass(*this);
        const bool adding = ImportMode == imText || ImportMode == imTransfer;
        int count = 0;
        while (readBlock()) {
            // Stopping leaves only the loop: the queues and the outstanding list are still saved
            // below for the elements already handled.
            if (FBox && FBox->Break())
                break;
            if (List.isEmpty())
                continue;
            // A block ends on its "End Element #" line; one cut off by the
            // end of the file is not imported.
            if (!List.last().startsWith(QLatin1String("End Element #"))) {
                ErrorMsg(QStringLiteral("Wrongly delimited element data in the imported text file at line ")
                         + num(LineCount));
                continue;
            }
            TElementData data;
            InitElementData(data, this, 0, nullptr, false, true, true, false);
            // The map is passed only when adding. In the backup modes the numbers in the text are
            // already those of this collection and must not be translated.
            ReadElementFromText(List, data, adding ? FElementMap.get() : nullptr);
            if (List.isEmpty()) {
                ErrorMsg(QStringLiteral("Wrongly delimited element data in the imported text file at line ")
                         + num(LineCount));
                continue;
            }
            ++count;
            const int source = data.FromElementNo;
            if (!adding) {
                // In the backup modes the source number is also the number written to, so it has
                // to name an existing, undeleted element before anything is changed.
                if (source < 1 || source > ItemInfoSize()) {
                    report(QStringLiteral("Element beyond the size of the system: ") + num(source), true);
                    continue;
                }
                if (IsDeleted(source)) {
                    report(QStringLiteral("Element has been deleted: #") + num(source), true);
                    continue;
                }
            }
            // Until the new element exists, error messages locate the block by the element handled
            // before it. The number itself takes over further down.
            ElementNoStr = NewDBItem == 0 ? QStringLiteral("First in file") : QStringLiteral("After ") + num(NewDBItem);
            if (ImportPath.isEmpty())
                ImportPath = data.Source;
            int parent = data.FromParent;
            // This relies on parents standing before their children in the text. If source 5
            // became 301, a child of 5 goes under 301; if 5 was not imported, the result is 0 and
            // the child goes under ImportParent. In the backup modes the parent serves only for
            // the checks below, as nothing is moved.
            if (adding)
                parent = Mapped(parent);
            if (parent == 0)
                parent = ImportParent;
            if (parent > GetHierarchySize()) {
                report(QStringLiteral("Parent node beyond the range: ") + num(parent), true);
                parent = ImportParent;
            }
            // ImportParent is exempt, since it is the place chosen in the target and its title
            // need not match. For other parents a difference is only a warning.
            if (parent != ImportParent && oneLineTitle(*this, parent) != data.ParentTitle)
                report(QStringLiteral("Warning! Parent title mismatch:\r\n   Target collection: ")
                           + oneLineTitle(*this, parent) + QStringLiteral("\r\n   Transferred collection: ")
                           + data.ParentTitle + QStringLiteral("\r\n   Parent=") + num(parent),
                       false);
            if (adding) {
                NewDBItem = AddNewElement(-1, parent, dmOnNode, data.ItemInfo.EType);
                // A pass whose writes failed makes no more elements.
                if (NewDBItem == 0 && !pass.Failure().isEmpty())
                    break;
                // A single refused element is passed over without a map entry, so CreateComponents
                // skips its block too.
                if (NewDBItem == 0)
                    continue;
                // A title with line breaks keeps them (the title editor
                // would make it one line).
                if (data.Title.contains(u'\r') || data.Title.contains(u'\n'))
                    SetTitlePointer(NewDBItem, TextRegistry->AddMember(data.Title));
                else
                    SetTitle(NewDBItem, data.Title);
            } else {
                NewDBItem = source;
                // The title is a check that the backup fits this collection. A difference is
                // reported as an error, but the learning data is still applied and the current
                // title stays.
                const QString current = GetTitleExt(NewDBItem, false, false);
                if (current != data.Title)
                    report(QStringLiteral("Title mismatch:\r\n   Expected=") + data.Title
                               + QStringLiteral("\r\n   Found====") + current + QStringLiteral("\r\n   Element=")
                               + num(NewDBItem),
                           true);
            }
            if (data.ItemInfo.EStatus == esDeleted)
                report(QStringLiteral("Deleted element ") + num(source), false);
            if (!adding && Drill && data.ItemInfo.EStatus == esMemorized)
                Drill->Remove(NewDBItem);
            IntegrateElement(NewDBItem, data);
            SetElementPriority(NewDBItem, data.Priority);
            ElementNoStr = num(NewDBItem);
            // Entered as soon as the element exists, since the next block may already be its
            // child. A block without a source number cannot be referred to and gets no entry.
            if (adding && FElementMap && source > 0)
                FElementMap->Set(source, NewDBItem);
            if (data.HasRepHist && !data.RepHist.isEmpty()) {
                // The history arrives under the source number and must be renumbered before it is
                // saved, or it would be filed under a different element.
                RenumberRepetitionHistory(data.RepHist, source, NewDBItem);
                SaveRepetitionHistory(data.RepHist);
            }
            if (ReferenceRegistryExt() && !data.RefHTML.isEmpty())
                ReferenceRegistryExt()->SetTransferredReferences(NewDBItem, data.RefHTML);
            if (FBox)
                FBox->Msg(QStringLiteral("Scanned: ") + num(count)
                          + (LastErrorStr.isEmpty() ? QString() : QStringLiteral(" (Last error: ") + LastErrorStr + u')'));
            if (count % 10 == 0)
                StatisticsServices().Update();
            if (count % kQueueBatch == 0)
                saveQueues();
        }
        saveQueues();
        SaveOutstanding();
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error on text import pre-pass") + CRLF + QString::fromUtf8(e.what()));
    }
}

// Lifts the suspension that ScanElements holds, for the length of this call only; the scope puts
// it back on return. Queues that do not exist are passed over.
void TImportDatabase::saveQueues()
{
    TValueScope<bool> saving(SuspendQueueSaving, false);
    for (TQueue *queue : {PQueue.get(), Pending.get(), Drill.get(), RepDates.get(), Outstanding.get(),
                          OutstandingItems.get(), OutstandingTopics.get()})
        if (queue)
            queue->Save();
}

// Needs the complete element map and the text file rewound to its start. Blocks are matched to the
// elements made earlier through the source number alone.
void TImportDatabase::CreateComponents()
{
    try {
        // Line numbers start again with the reread text, but Done is left alone so that the
        // progress bar continues from where the first pass ended.
        LineCount = 0;
        ImportPath.clear();
        NewDBItem = 0;
        StepWeight = 5;
        int count = 0;
        bool first = true;
        std::unique_ptr<TComponentData> own;
        // Without a borrowed set the pass makes its own, which is freed when the function ends.
        if (!ComponentSet)
            own = std::make_unique<TComponentData>(this);
        TComponentData &components = ComponentSet ? *ComponentSet : *own;
        TBulkPassScope pass(*this);
        while (readBlock()) {
            if (FBox && FBox->Break())
                break;
            // Broken blocks are skipped silently here because the first pass has already reported
            // them.
            if (List.isEmpty() || !List.last().startsWith(QLatin1String("End Element #")))
                continue;
            // What the pass holds is written back between two elements.
            TBulkPassScope::ElementBoundary();
            TTransferSource source;
            // The source path is taken from the raw lines because it must be in place before
            // ReadElementFromText runs, while data.Source is filled only by that call.
            source.SourcePath = blockSource(List);
            source.ElementTable = FElementMap.get();
            source.KeepSlot = KeepSlot;
            source.Folders << QFileInfo(FFileName).absolutePath();
            TTransferSourceScope scope(source);
            // Each block starts from an empty set (a borrowed one still
            // holds what its window showed).
            components.DisposeData();
            TElementData data;
            InitElementData(data, this, 0, &components, true, false, false, KeepSlot);
            ReadElementFromText(List, data, FElementMap.get());
            // 0 means the first pass made no element for this block, for instance because the user
            // stopped it early. Nothing of such a block is saved.
            NewDBItem = Mapped(data.FromElementNo);
            if (first)
                Services().ElementWindow().UpdateHistory(NewDBItem);
            first = false;
            ElementNoStr = NewDBItem == 0 ? QStringLiteral("?") : QStringLiteral("After ") + num(NewDBItem);
            if (NewDBItem == 0)
                continue;
            ++count;
            // Has to come before DisposeData, which empties the set that the script numbers are
            // read from.
            queueScriptComponents(components);
            components.Save(NewDBItem);
            components.DisposeData();
            // The article is named by its source number in the text and goes through the map; one
            // that was not imported becomes 0.
            SetRootArticle(NewDBItem, Mapped(data.SourceArticle));
            if (!data.TasklistName.isEmpty())
                PlanningServices().IntegrateTask(NewDBItem, data.TasklistName, data.TaskName, data.TaskValue,
                                                 data.TaskTime);
            IntegrateConcept(NewDBItem, data.ConceptName, data.ConceptRoot, data.ConceptHook, data.ConceptPriority);
            if (FBox)
                FBox->Msg(QStringLiteral("Imported: ") + num(count)
                          + (LastErrorStr.isEmpty() ? QString() : QStringLiteral(" (Last error: ") + LastErrorStr + u')'));
        }
        components.DisposeData();
        // Scripts are rewritten after the loop, once per registry member, however many elements
        // share them.
        renumberScripts();
        CorrectHTMFiles();
        CorrectConcepts();
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error on text import pre-pass") + CRLF + QString::fromUtf8(e.what()));
    }
}

// Collects each script member once. The check for duplicates matters: a second rewrite would take
// new numbers for source numbers, so an element changed from 5 to 301 would then be looked up as
// 301.
void TImportDatabase::queueScriptComponents(TComponentData &Data)
{
    for (int n = 1; n <= Data.DComponentNo(); ++n)
        if (Data.GetType(n) == ctScript && Data.GetScriptItem(n) > 0 && !FScripts.contains(Data.GetScriptItem(n)))
            FScripts << Data.GetScriptItem(n);
}

void TImportDatabase::renumberScripts()
{
    if (!ScriptRegistry)
        return;
    // Members without a file on disk are passed over, and the list is emptied afterwards so that a
    // later call does not renumber the same files again.
    for (int member : FScripts) {
        const QString file = ScriptRegistry->FilenameFromPosition(member);
        if (!file.isEmpty() && QFileInfo(file).isFile())
            renumberScriptFile(file);
    }
    FScripts.clear();
}

// Rewrites the lines whose first word is ELEMENT or TOPIC, in either case, and copies the others
// byte for byte. With 12 mapped to 301, "topic 12 abc" becomes "ELEMENT 301"; further words on the
// line are dropped.
QByteArray RenumberScriptText(const QByteArray &Script, const std::function<int(int)> &NewNumber)
{
    QByteArray out;
    const QList<QByteArray> lines = Script.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        const bool lastPiece = i == lines.size() - 1;
        // A text ending in a line feed splits into one extra empty piece: "A\nB\n" gives "A", "B"
        // and "". Leaving it out, and adding no line feed after the last piece, keeps the ending
        // as it was.
        if (lastPiece && line.isEmpty())
            break;
        // The carriage return is set aside and put back later, so a rewritten line keeps the line
        // ending it had.
        const bool cr = line.endsWith('\r');
        if (cr)
            line.chop(1);
        const QList<QByteArray> words = line.simplified().split(' ');
        const QByteArray command = words.value(0).toUpper();
        if (command == "ELEMENT" || command == "TOPIC") {
            bool ok = false;
            const int sourceElement = words.value(1).toInt(&ok);
            // A missing or unreadable number becomes element 1 without asking NewNumber. A
            // readable one gets whatever NewNumber returns, which through Mapped can be 0.
            line = "ELEMENT " + QByteArray::number(ok ? NewNumber(sourceElement) : 1);
        }
        out += line;
        if (cr)
            out += '\r';
        if (!lastPiece)
            out += '\n';
    }
    return out;
}

// Errors are caught per file, so one script that cannot be read or written does not keep the
// others from being renumbered.
void TImportDatabase::renumberScriptFile(const QString &FileName)
{
    try {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file: ") + FileName);
        const QByteArray script = file.readAll();
        // The handle is released before RewriteFile replaces the same file; an open one could
        // block that on Windows.
        file.close();
        RewriteFile(FileName, RenumberScriptText(script, [this](int element) { return Mapped(element); }));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot renumber script file ") + FileName, &e);
    }
}

// False means the import did not begin: no file, no mode, or a refused backup header. Once that
// stage is passed the result is true, even after a caught exception, which is reported to the
// user.
bool TImportDatabase::ImportText(const QString &FileName)
{
    QString file = FileName;
    int64_t size = 0;
    if (!SetUpTextImport(file, size))
        return false;
    try {
        SourceTextPath = QFileInfo(file).absolutePath();
        LastErrorStr.clear();
        const bool adding = ImportMode == imText || ImportMode == imTransfer;
        if (ImportMode == imNone) {
            ErrorMsg(QStringLiteral("Import mode not determined"));
            FSourceText.close();
            return false;
        }
        if (!adding && !ReadBackupHeader(file)) {
            FSourceText.close();
            return false;
        }
        // The element map and the lists the collection's import services
        // fill while integrating.
        if (adding) {
            // In the backup modes these stay null, and the scopes below then lend null pointers,
            // which tells the services that nothing is being renumbered.
            FElementMap = std::make_unique<TNumberMap>();
            FConcepts = std::make_unique<TQueue>(QString(), InMemory);
            FSlotMap = std::make_unique<TQueue>(QString(), InMemory);
            FSlotsToRenumber = std::make_unique<TQueue>(QString(), InMemory);
        }
        // The scopes restore the earlier pointers however the block is left, by return or by
        // exception.
        TValueScope<TNumberMap *> table(ImportElementTable, FElementMap.get());
        TValueScope<TNumberMap *> elements(ImportedElementMap, FElementMap.get());
        TValueScope<TQueue *> concepts(ImportedConcepts, FConcepts.get());
        TValueScope<TQueue *> slots(ImportedSlotMap, FSlotMap.get());
        TValueScope<TQueue *> renumbered(SlotsToRenumber, FSlotsToRenumber.get());
        auto box = std::make_unique<TProgressBox>();
        // FBox is a plain pointer to a box owned by this block, so it is cleared on both ways out,
        // before anything can use it after the box is gone.
        FBox = box.get();
        TValueScope<TProgressBox *> current(ProgressBox, FBox);
        box->ShowWithReportExt(QStringLiteral("Importing from ") + file, QStringLiteral("Importing text"),
                               size * (adding ? 8 : 3), false, true);
        report(QStringLiteral("Collecting elements"), false);
        // Kept slots cannot go to a second secondary storage: the report
        // says that files from other storages go to the collection's folder.
        if (KeepSlot && Filespace && Filespace->SeparateSecondary())
            report(QStringLiteral("\r\nWarning! This collection is already using secondary storage!\r\n   Files derived "
                                  "from other storages will be incorporated in primary storage\r\n   Primary storage: ")
                       + DatabasePath() + QStringLiteral("\r\n   Secondary storage: ") + Filespace->SecondarySpace
                       + QStringLiteral("\r\n   "),
                   false);
        ScanElements();
        // The first pass has read to the end or stopped midway, and CreateComponents must see the
        // blocks from the first one on.
        FSourceText.seek(0);
        if (adding) {
            report(QStringLiteral("Creating components"), false);
            CreateComponents();
        }
        FBox = nullptr;
        FElementMap.reset();
        FConcepts.reset();
        FSlotMap.reset();
        FSlotsToRenumber.reset();
        FSourceText.close();
        return true;
    } catch (const std::exception &e) {
        FBox = nullptr;
        FSourceText.close();
        ErrorMsgExc(QStringLiteral("Error importing text"), &e);
        return true;
    }
}

// Yes sets KeepSlot to false and No sets it to true. On Cancel or an error the result is false and
// KeepSlot keeps its earlier value.
bool AskFilespaceImportMode(bool &KeepSlot)
{
    try {
        const int answer = AskYesNoCancel(
            QStringLiteral("Do you want to integrate all files with the target file system?\r\n   Yes: all files will "
                           "be incorporated in the new collection \\elements folder\r\n   No: files will be left on or "
                           "copied to the secondary storage (if possible)"));
        if (answer == mrCancel)
            return false;
        KeepSlot = answer != mrYes;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error selecting filespace import mode"), &e);
        return false;
    }
}

// Does nothing without an open collection. Only imTransfer uses TransferFile; the other modes pass
// an empty name, which makes ImportText ask for the file.
void ImportCollectionText(TTextExportMode Mode, const QString &TransferFile)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    TElementWindowServices &elementWindow = Services().ElementWindow();
    // The shown element and the collection's path are read before the close, as both are needed
    // later: one as the parent for new elements, the other for reopening.
    const int shown = elementWindow.TheElement();
    const QString collection = db->KNOFileName();
    db->CloseDatabase();
    {
        // The import object is the process's collection object while it
        // lives, and the element window's component set is its set.
        TImportDatabase import;
        // Declared after the import object and therefore destroyed before it, so the set is back
        // with its owner while its borrower still exists.
        TLentComponentSet lent(elementWindow.ComponentSet(), &import);
        import.ComponentSet = elementWindow.ComponentSet();
        // OpenDatabase gets a copy, so the name used for the reopening below cannot change.
        QString path = collection;
        // New elements go under the element that was shown. If its number is 0 or beyond the
        // hierarchy, element 1 takes its place.
        if (import.OpenDatabase(path, false)) {
            import.ImportParent = shown > 0 && shown <= import.GetHierarchySize() ? shown : 1;
            import.ImportMode = Mode;
            import.KeepSlot = TextImportPatterns.KeepSlot;
            TFlagScope importing(ImportingText, true);
            const bool adding = Mode == imText || Mode == imTransfer;
            // Components are switched on only for the adding modes; the learning process and
            // repetition history are on in each mode. The options must be set before ImportText,
            // since the readers consult them.
            TextExportOptions = {Mode, adding, true, true};
            import.ImportText(Mode == imTransfer ? TransferFile : QString());
        }
        // What the set holds now is the import's, not the window's element:
        // nothing of it is saved there.
        elementWindow.SetModified(0);
        if (import.Opened())
            import.CloseDatabase();
    }
    // The window loads its element's components afresh from the reopened
    // collection.
    elementWindow.SetElementReload(true);
    TMainWindowServices &main = Services().MainWindow();
    // Reached whether or not the import opened the collection, so the user gets the collection
    // back in either case.
    main.CloseOldDatabase();
    PasswordWaivedFor = collection;
    main.OpenNewDatabase(collection);
    // The waiver serves this one opening only.
    if (PasswordWaivedFor == collection)
        PasswordWaivedFor.clear();
}
