/*
 * Brings a file of nested element nodes into the open collection, either as new elements or as a
 * synchronisation that matches elements by number. A run reads the nodes, refuses unacceptable
 * files before it touches the collection, then handles the nodes one after another: read the
 * fields, find or make the element, merge its learning data, update its texts and media. Learning
 * data goes before the texts, because one text policy depends on whether it was merged. The
 * dialogs fill the file-level options and policy, and the run reads them while it works. Subset
 * files, saving and window refreshes follow once the node loop and its scopes have ended.
 */
#include "exchange/xml/XmlImport.h"

#include "components/ComponentData.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Scopes.h"
#include "core/Services.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/dialogs/ProgressPace.h"
#include "core/files/FileKinds.h"
#include "core/files/Files.h"
#include "core/numeric/Queue.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/ImportSettings.h"
#include "database/elements/ElementEnums.h"
#include "exchange/html/HTMLFilter.h"
#include "exchange/text/ElementText.h"
#include "exchange/text/TextImport.h"
#include "exchange/xml/XmlExport.h"
#include "exchange/xml/XmlLearning.h"
#include "exchange/xml/XmlNodes.h"
#include "memory/history/HistoryBackup.h"
#include "memory/history/HistoryCompletion.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/model/Retention.h"
#include "registries/Concept.h"
#include "registries/media/ImportSources.h"
#include "registries/Registry.h"
#include "registries/filespace/Filespace.h"
#include "registries/references/ReferenceFormat.h"
#include "database/seams/StatisticsServices.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <memory>

// The node import reads these options whether or not it synchronises, so values chosen for a
// synchronisation also act on a later plain import.
TXMLSyncOptions XMLSyncOptions;
// Holds the answer of the policy dialog for the whole run. With tuNone a text difference ends the
// update of that element without a report.
uint8_t TextUpdatePolicy = tuNone;
// Set to zero at the start of each run and left standing afterwards. The three numbers also add up
// to the "Changes" count of the progress box.
TXMLImportCounts XMLImportCounts;

namespace {

// Starts an indented continuation line in the reports, so that several values stay together under
// one heading line.
const QString Sep = QStringLiteral("\r\n   ");
const QString CRLF = QStringLiteral("\r\n");

QString dateText(TDatabase *db, int day)
{
    return FormatDateTime(QStringLiteral("dd.mm.yyyy"), db->DayNoToDate(day));
}

// The batch flags of an import: the element operations' batch, queue files
// not written per change and registry additions without questions. Cleared
// on every path out.
class TXMLBatchScope {
public:
    TXMLBatchScope() : A(ElementBatch, true), B(SuspendQueueSaving, true), C(AcceptMemberNamesSilently, true) {}

private:
    TFlagScope A, B, C;
};

enum TXMLLoad { xlRead, xlNotRead, xlRefused };

// Reads the file's element nodes as a stream. A file beyond the size limit,
// a document type that declares entities or elements nested deeper than
// MaxXMLDepth are refused (reported); a file that cannot be read or is no
// well-formed XML is not read.
TXMLLoad readNodes(const QString &FileName, TXMLNodes &Nodes)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return xlNotRead;
    // The size is tested before parsing starts, so an oversized file costs no more than opening
    // it.
    if (f.size() > MaxXMLFileSize) {
        ErrorMsg(QStringLiteral("The XML file is too large: ") + FileName);
        return xlRefused;
    }
    switch (Nodes.Read(f, MaxXMLDepth)) {
    case xrRead:
        return xlRead;
    case xrEntities:
        ErrorMsg(QStringLiteral("Entity declarations are not accepted in XML files: ") + FileName);
        return xlRefused;
    case xrTooDeep:
        ErrorMsg(QStringLiteral("XML files that nest their elements more than %1 levels deep are not accepted: ")
                     .arg(MaxXMLDepth)
                 + FileName);
        return xlRefused;
    // The remaining results are not reported here: the caller goes on, and shows its damaged file
    // message when no nodes were gathered.
    default:
        return xlNotRead;
    }
}

// One import run, made for a single file and used once: the lists, the number map and the cancel
// flag are filled as the run proceeds and are not cleared for another. KeepSlot has to be set
// before Run.
class TXMLImport {
public:
    TXMLImport(const QString &FileName, bool Synchronize)
        : FileName(FileName), Sync(Synchronize), Updated(QString(), InMemory),
          Skipped(QString(), InMemory), Db(Database())
    {
    }

    // Drives the whole import. The inner block matters: the history, batch, bulk and source scopes
    // must end before the subset files are saved, the collection is written and the contents tree
    // is rebuilt.
    void Run()
    {
        // A refused file changes nothing.
        const TXMLLoad loaded = readNodes(FileName, Nodes);
        // Only a refusal or an unacceptable element number stops here. A file that could not be
        // read goes on, and with no nodes the loop below simply makes no pass.
        if (loaded == xlRefused || (loaded == xlRead && Sync && !ElementNumbersAccepted()))
            return;
        Db->XMLPath = QFileInfo(FileName).absolutePath();
        MediaFolder = RemoveExt(FileName) + QStringLiteral("_files/elements");
        if (Nodes.Count() == 0)
            ErrorMsg(QStringLiteral("This file does not form a correct QuorvalenElement tree structure\r\n   Please "
                                    "inspect the file for damaged content\r\n   "));
        auto box = std::make_unique<TProgressBox>();
        box->ShowWithReportExt2(QStringLiteral("Importing from ") + FileName, QStringLiteral("XML Import Report"),
                                Nodes.Count(), false, true, true);
        TValueScope<TProgressBox *> current(ProgressBox, box.get());
        XMLImportCounts = {};
        // The concept is captured once, so that top-level elements of the file go to the same
        // place even if the current concept changes while the import runs.
        Concept = CurrentConcept;
        {
            TRepHistoryFileScope history;
            TXMLBatchScope batch;
            TBulkPassScope pass(*Db);
            // The media files that the file names are taken from its own
            // folder (its storage folder lies there).
            const TImportSources sources({Db->XMLPath});
            // Index counts from 1 for messages and progress, while the nodes count from 0. A
            // cancel or a failure of the bulk pass ends the loop between two nodes; what earlier
            // nodes did stays.
            for (int i = 1; i <= Nodes.Count() && !Cancelled && pass.Failure().isEmpty(); ++i)
                ImportNode(i);
        }
        // One timestamp serves both subset files, so the updated and the skipped list of a run can
        // be recognised as a pair.
        const QString stamp = TimestampForFileName();
        QString updatedFile;
        if (Updated.Size > 0 || Skipped.Size > 0)
            QDir().mkpath(Db->XMLPath);
        if (Updated.Size > 0) {
            updatedFile = Db->XMLPath + QStringLiteral("/XML Update (") + stamp + QStringLiteral(").sub");
            Updated.SaveToFile(updatedFile);
        }
        if (Skipped.Size > 0)
            Skipped.SaveToFile(Db->XMLPath + QStringLiteral("/XML Update Skipped (") + stamp + QStringLiteral(").sub"));
        if (!updatedFile.isEmpty())
            Services().MainWindow().OpenSubsetBrowser(updatedFile);
        // Outstanding changes are written before the contents tree and the element window are
        // built anew, and before the statistics are shown.
        Db->SaveOutstanding();
        ContentsServices().NewTree();
        box->CloseReportFile();
        box.reset();
        Services().ElementWindow().RefreshElement();
        InfoMsg(QStringLiteral("XML UPDATE STATISTICS:\r\n   New elements added: ")
                + QString::number(XMLImportCounts.NewElements) + Sep + QStringLiteral("Learning updated: ")
                + QString::number(XMLImportCounts.LearningUpdated) + Sep + QStringLiteral("Texts updated: ")
                + QString::number(XMLImportCounts.TextsUpdated) + CRLF);
    }

private:
    // A synchronisation makes the element numbers that the file names and
    // the collection lacks: a number too far beyond the collection's last
    // element refuses the file before anything is changed (reported).
    bool ElementNumbersAccepted()
    {
        // The sum is taken in 64 bits, since a large collection plus the permitted growth need not
        // fit an int. A collection whose last element is 1000 accepts numbers up to 1000 +
        // MaxXMLSyncGrowth, that one included.
        const int64_t limit = int64_t(Db->ItemInfoSize()) + MaxXMLSyncGrowth;
        for (int node = 0; node < Nodes.Count(); ++node) {
            bool ok = false;
            const int id = Nodes.Text(node, xfID).trimmed().toInt(&ok);
            // Text that is no int, also a number too large for one, passes this test: ImportNode
            // reports it and treats the node as having no number.
            if (ok && id > limit) {
                ErrorMsg(QStringLiteral("The XML file names element #%1, but a synchronisation accepts element numbers "
                                        "only up to #%2 (%3 beyond the last element of the collection): ")
                             .arg(id)
                             .arg(limit)
                             .arg(MaxXMLSyncGrowth)
                         + FileName);
                return false;
            }
        }
        return true;
    }

    // The file's IDs are whatever the file says: only those met are kept.
    int Mapped(int id) const { return NodeMap.value(id, 0); }
    // Records which element a file number became. Numbers below 1 stay out, so that looking up 0,
    // the sign for "no parent", keeps giving 0.
    void Map(int id, int element)
    {
        if (id >= 1)
            NodeMap.insert(id, element);
    }

    // Handles one node in two stages: the first only reads the file and the element's present
    // texts, the second changes the collection. Each stage reports its own exceptions, so one bad
    // node does not end the run. Parents have to come before their children, because a child's
    // parent is looked up among the numbers already mapped.
    void ImportNode(int Index)
    {
        const int node = Index - 1;
        int id = 0, parent = 0;
        TElementType type = etTopic;
        double ordinal = 0;
        QString q, a, title, ref, oldQ, oldA, oldTitle;
        TImportData data;
        // The index of the node to take learning data from, or -1 when it has none. It is not an
        // element number.
        int learning = -1;
        try {
            bool ok = false;
            id = Nodes.Text(node, xfID).trimmed().toInt(&ok);
            // A missing, unreadable or negative number becomes 0, and the second stage then adds
            // the node as a new element even in a synchronisation.
            if (!ok || id < 0) {
                id = 0;
                ErrorMsg(QStringLiteral("Element does not have an ID number\r\n") + Nodes.Text(node, xfText));
            }
            const QString typeText = Nodes.Text(node, xfType);
            const QString upper = typeText.toUpper();
            // The type name is compared without regard to case. Any other name is reported and the
            // node stays a topic, the initial value.
            if (upper == QLatin1String("ITEM") || upper == QLatin1String("TOPIC") || upper == QLatin1String("CONCEPT")
                || upper == QLatin1String("TASK"))
                type = ElementTypeFromName(typeText);
            else
                ErrorMsg(QStringLiteral("Wrong element type: ") + typeText);
            // Only topics without child nodes leave this early. A topic with children goes on to
            // the second stage, since its children may need it as their parent.
            if (XMLSyncOptions.IgnoreTopics && type == etTopic && !Nodes.HasChildNode(node))
                return;
            // A decimal comma is accepted: "12,5" reads as 12.5. Text that is no number gives 0,
            // which the later test for a positive ordinal leaves out.
            ordinal = Nodes.Has(node, xfOrdinal)
                          ? Nodes.Text(node, xfOrdinal).trimmed().replace(u',', u'.').toDouble()
                          : 0;
            if (Nodes.Has(node, xfQuestion))
                SplitReferences(Nodes.Text(node, xfQuestion), ref, q);
            // A synchronisation compares and updates the question component
            // alone: the texts of the item's further question-side
            // components, which the export adds, stay out of it.
            if (Sync) {
                const qsizetype part = q.indexOf(XMLQuestionPartMark, 0, Qt::CaseInsensitive);
                if (part >= 0)
                    q.truncate(part);
            }
            a = Nodes.Text(node, xfAnswer);
            // Without a title of its own the node takes the question as title. This comes after
            // the references and the further question parts have been split off, so neither gets
            // into the title, and before the reduction to a single plain line.
            title = Nodes.Has(node, xfTitle) ? Nodes.Text(node, xfTitle) : q;
            NormalizeLineBreaks(q);
            NormalizeLineBreaks(a);
            NormalizeLineBreaks(title);
            title = OneLineText(HTMLToPlainText(title));
            if (!Sync) {
                // Texts from outside pass the HTML filter like other imports.
                q = WithoutScripts(q);
                a = WithoutScripts(a);
            }
            ReadMedia(node, data);
            data.T = title;
            data.Q = q;
            data.A[0] = a;
            data.AnswerNo = a.isEmpty() ? 0 : 1;
            learning = Nodes.Has(node, xfLearningData) ? node : -1;
            // The old texts are fetched only for numbers the collection already has. For others
            // they stay empty, and the comparison in the second stage runs against empty texts.
            if (Sync && id > 0 && id <= Db->ItemInfoSize()) {
                Db->GetQA(id, oldQ, oldA);
                if (Db->CorrectElement(id))
                    oldTitle = Db->GetTitle(id);
            }
            int parentNo = 0;
            if (Nodes.ParentHasID(node)) {
                const QString parentId = Nodes.ParentID(node);
                parentNo = parentId.trimmed().toInt(&ok);
                if (!ok) {
                    ErrorMsg(QStringLiteral("Wrong parent at element #") + QString::number(id) + QStringLiteral(": ")
                             + parentId);
                    parentNo = 0;
                }
            }
            // In a plain import the file's numbers are translated: if file element 12 became
            // element 5007, a child naming 12 as its parent goes under 5007. A parent that was not
            // met gives 0, and AddElement then uses the current concept. A synchronisation takes
            // the file's number as the collection's own when the map has nothing for it.
            const int mapped = Mapped(parentNo);
            parent = !Sync || mapped != 0 ? mapped : parentNo;
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error in QuorvalenCollection at node #") + QString::number(Index), &e);
        }
        try {
            // The collection is first extended to reach the number, then a deleted element is
            // restored under its parent, or under element 1 when the parent is unknown. The title
            // is set here because texts may later be left alone by the policy.
            // ElementNumbersAccepted has already limited how far the collection can grow.
            if (Sync && id > 0) {
                if (Db->ItemInfoSize() < id)
                    Db->FillDatabaseUpTo(id);
                if (Db->IsDeleted(id)) {
                    Db->UndeleteElement(id, parent > 0 ? parent : 1, type);
                    Db->SetTitle(id, title);
                }
            }
            // A topic that has children leaves only here, after a synchronisation has extended the
            // collection and restored a deleted topic, so the children still find their parent.
            // Its own texts, media and learning data stay untouched.
            if (XMLSyncOptions.IgnoreTopics && type == etTopic)
                return;
            bool added = false;
            // A plain import makes a new element for each node that gets this far; a
            // synchronisation does so only for nodes without a usable number. The number from the
            // file is kept aside, because id now becomes the new element's, or 0 when adding
            // failed.
            if (!Sync || id == 0) {
                added = true;
                const int readId = id;
                id = AddElement(parent, type, data, learning, ref);
                if (Sync)
                    InfoMsg(QStringLiteral("Adding a new element\r\n") + Db->ElementDescription(id) + CRLF);
                if (readId != 0)
                    Map(readId, id);
            }
            // An element just added for want of a number also passes through here, with empty old
            // texts. Learning data is merged before the texts are decided on, because the policy
            // for recent repetitions asks whether that merge took place.
            if (Sync && id > 0) {
                QString report;
                const double similarity = CompareElementTexts(oldTitle, oldQ, oldA, title, q, a, report);
                const bool integrated = IntegrateLearningData(id, learning, similarity, false);
                // The texts are put back from the node, because AddElement may have replaced an
                // empty item question by the title in this same object.
                data.Q = q;
                data.A[0] = a;
                // True also when the texts do not differ, so media, references and the ordinal are
                // brought up to date for unchanged texts as well. A refused text update holds all
                // of them back.
                if (UpdateTexts(id, oldQ, oldA, similarity, integrated, data, report)) {
                    if (XMLSyncOptions.ImportImages)
                        Db->UpdateElementMedia(id, data, false, true);
                    if (XMLSyncOptions.ImportSounds)
                        Db->UpdateElementMedia(id, data, true, false);
                    if (XMLSyncOptions.TransferReferences)
                        TransferReferences(id, ref);
                    if (XMLSyncOptions.ImportOrdinals && ordinal > 0)
                        Db->SetOrdinal(id, ordinal);
                }
            }
            // An element this node added without texts leaves learning; the
            // elements that a synchronisation meets in the collection (the
            // root, folders without texts) keep their status.
            if (added && id > 0 && oldQ.isEmpty() && q.isEmpty() && oldA.isEmpty() && a.isEmpty()
                && Db->DismissElement(id))
                InfoMsg(QStringLiteral("Dismissing ") + Db->ElementDescription(id) + CRLF);
            // The pace limits how often the box is redrawn and asked for a break, so a cancel
            // takes effect at the next due update and not necessarily at the next node.
            if (ProgressBox && Pace.Due()) {
                ProgressBox->ShowDone(Index);
                ProgressBox->ShowCount(QStringLiteral("Changes"), XMLImportCounts.NewElements
                                                                      + XMLImportCounts.LearningUpdated
                                                                      + XMLImportCounts.TextsUpdated);
                if (ProgressBox->Break())
                    Cancelled = true;
            }
            if (Index % 3300 == 0 && ProgressBox)
                StatisticsServices().Update();
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error importing element node #") + QString::number(Index), &e);
        }
    }

    // Fills the media slots of the import data, two at most for each kind. Names, texts, paths and
    // answer flags are read separately and belong together by their position.
    void ReadMedia(int node, TImportData &data)
    {
        try {
            // Reading stops at the first missing entry or after two; a third image or sound in the
            // node is not read. Each text passes through the converter of its field.
            auto fill = [&](TXMLField field, auto &target, auto convert) {
                for (int k = 0; k < 2 && Nodes.Has(node, field, k); ++k)
                    target[k] = convert(Nodes.Text(node, field, k));
            };
            // Turns a path from the file into one on this system: placeholder, slashes, then
            // letter case. The case comes last, because the lookup needs the complete path. A path
            // that names no regular file gives an empty string, but its slot keeps its place, so
            // later entries stay aligned with their names.
            auto url = [&](const QString &text) {
                QString path = text;
                path.replace(QStringLiteral("[SecondaryStorage]"), MediaFolder);
                path.replace(u'\\', u'/');
                // The export's storage folder is spelt "Elements": the
                // name is found without regard to case.
                path = ResolvePathCase(path);
                // Only regular files come into the collection.
                return QFileInfo(path).isFile() ? path : QString();
            };
            auto same = [](const QString &text) { return text; };
            auto answer = [](const QString &text) { return text == QLatin1String("T"); };
            fill(xfImageURL, data.I, url);
            fill(xfImageName, data.IName, same);
            fill(xfImageAnswer, data.IAns, answer);
            fill(xfSoundURL, data.S, url);
            fill(xfSoundText, data.SText, same);
            fill(xfSoundName, data.SName, same);
            fill(xfSoundAnswer, data.SAns, answer);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error collecting image and sound data"), &e);
        }
    }

    // Does nothing when the collection's reference registry is not of the expected class.
    void TransferReferences(int element, const QString &ref)
    {
        if (auto *refs = dynamic_cast<TReferenceRegistry *>(Db->ReferenceRegistry))
            refs->SetTransferredReferences(element, ref);
    }

    // Learning: the node whose learning data the element takes; -1 for none.
    int AddElement(int Parent, TElementType Type, TImportData &Data, int Learning, const QString &Ref)
    {
        try {
            // An item without a question takes its title as question. The caller's object is
            // changed, which is why ImportNode sets the question again before it updates texts.
            if (Type == etItem && Data.Q.isEmpty())
                Data.Q = Data.T;
            int e = 0;
            // A node without a known parent goes where the concept captured at the start of the
            // run points. Position and hook fall back to -1 and 1 when they are not positive. The
            // current concept is replaced only for this call.
            if (Parent == 0) {
                const TValueScope<TConcept> conceptScope(CurrentConcept, Concept);
                e = Db->AddNewTypedElement(Concept.Posit > 0 ? Concept.Posit : -1, Concept.Hook > 0 ? Concept.Hook : 1,
                                           dmOnNode, Type);
            } else
                e = Db->AddNewTypedElement(-1, Parent, dmOnNode, Type);
            if (e <= 0)
                return 0;
            // The title is plain already: it is set once, as it is (an empty
            // one gives way to the question's).
            TImportData texts = Data;
            texts.PlainTitle = true;
            Db->ImportElementData(e, texts, true);
            // An element whose learning data does not come in (none, or the
            // file's element is not in learning) waits in the pending queue
            // like one the file gives no learning data.
            if ((Learning < 0 || !IntegrateLearningData(e, Learning, 1, true)) && Db->Pending
                && Db->GetStatus(e) == esPending)
                Db->Pending->Add(e, NotUnique);
            ++XMLImportCounts.NewElements;
            if (XMLSyncOptions.TransferReferences)
                TransferReferences(e, Ref);
            return e;
        } catch (const std::exception &ex) {
            ErrorMsgExc(QStringLiteral("Error adding a new XML element"), &ex);
            return 0;
        }
    }

    // Decides by the policy whether the file's texts replace the element's, and does it. The
    // result tells ImportNode whether to go on with media, references and the ordinal. An empty
    // report means that there is no difference and counts as permission. Refusals under policies
    // other than tuNone are reported and collected in Skipped.
    bool UpdateTexts(int ElementNo, QString &OldQ, QString &OldA, double Similarity, bool Integrated,
                     TImportData &Data, const QString &Report)
    {
        if (Report.isEmpty())
            return true;
        const QString description = Db->ElementDescription(ElementNo);
        bool yes = false;
        switch (TextUpdatePolicy) {
        case tuRecent: yes = Integrated; break;
        // Similarity is a fraction and the limits are percentages: 0.05 counts as 5, enough for
        // tuAppend with its limit of 3 but not for tuAll with its limit of 8.
        case tuAll: yes = Similarity * 100 > 8; break;
        case tuAppend: yes = Similarity * 100 > 3; break;
        // The element is shown and the progress box hidden while the question stands. Cancel
        // counts as no for this element, which joins the skipped ones, and also ends the run
        // before the next node.
        case tuOneByOne: {
            Services().ElementWindow().NewElement(ElementNo);
            if (ProgressBox)
                ProgressBox->hide();
            const int answer = AskYesNoCancel(QStringLiteral("Do you want to update element texts?\r\n") + description
                                              + CRLF + CRLF + Report);
            if (ProgressBox)
                ProgressBox->show();
            yes = answer == mrYes;
            if (answer == mrCancel)
                Cancelled = true;
            break;
        }
        case tuForce: yes = true; break;
        default: break;
        }
        if (!yes) {
            if (TextUpdatePolicy == tuNone)
                return false;
            QString reason;
            switch (TextUpdatePolicy) {
            case tuRecent: reason = QStringLiteral("Editing not accompanied by a repetition"); break;
            case tuAll:
            case tuAppend:
                reason = QStringLiteral("Similarity is ") + FormatFloat(QStringLiteral("0.#"), Similarity * 100) + u'%';
                break;
            case tuOneByOne: reason = QStringLiteral("User decision"); break;
            default: reason = QStringLiteral("Only suggestions requested"); break;
            }
            InfoMsg(QStringLiteral("NO UPDATE") + Sep + description + Sep + Report + Sep + QStringLiteral("Reason: ")
                    + reason + CRLF + CRLF);
            Skipped.Add(ElementNo, Unique);
            return false;
        }
        // A second barrier behind the policy: below 15 percent the update needs tuForce or another
        // explicit yes under tuOneByOne. A similarity of 0.12 under tuAll, for example, passes the
        // first test and is stopped here, with the element listed as skipped.
        if (Similarity * 100 < 15) {
            bool go = false;
            if (TextUpdatePolicy == tuOneByOne)
                go = AskYesNoDefaultNo(QStringLiteral("LOW SIMILARITY!!!\r\nAre you sure you want to change?\r\n\r\n\r\n")
                                       + Report)
                     == mrYes;
            else if (TextUpdatePolicy == tuForce)
                go = true;
            if (!go) {
                ErrorMsg(QStringLiteral("TEXT UPDATE SKIPPED due to low similarity") + Sep + description + Sep + Report
                         + CRLF);
                Skipped.Add(ElementNo, Unique);
                return false;
            }
        }
        Updated.Add(ElementNo, Unique);
        QString line = QStringLiteral("Updating #") + description + Sep + Report;
        line.replace(QStringLiteral("\r\n\r\n"), CRLF);
        line += CRLF + CRLF;
        if (ProgressBox)
            ProgressBox->ReportExt(line, false, XMLImportCounts.TextsUpdated % 100 == 0);
        // Keeps the old text below the new one. With old text B and new text A the result is A,
        // the marker line with the time, then B. At the next update the stored text is first cut
        // at the marker, so A alone is carried along and B drops out: one earlier version is kept.
        if (TextUpdatePolicy == tuAppend) {
            const QString marker = QStringLiteral("\r\n\r\n###Text before ");
            const QString full = marker + FormatDateTimeLong(Now()) + QStringLiteral(":") + CRLF + CRLF;
            auto append = [&](QString &oldText, QString &newText) {
                // Stored texts may have lost the exact line breaks before the
                // marker: the cut also drops the line breaks before it.
                int at = oldText.indexOf(marker);
                // The second search leaves out the marker's four leading line break characters.
                // The loop then removes the carriage returns, line feeds and br tags left at the
                // end, in whatever mixture they occur.
                if (at < 0 && (at = oldText.indexOf(marker.mid(4))) >= 0) {
                    oldText.truncate(at);
                    for (bool more = true; more;) {
                        more = oldText.endsWith(u'\r') || oldText.endsWith(u'\n');
                        if (more)
                            oldText.chop(1);
                        else if ((more = oldText.endsWith(QLatin1String("<br>"), Qt::CaseInsensitive)))
                            oldText.chop(4);
                    }
                } else if (at >= 0)
                    oldText.truncate(at);
                // The comparison comes after the cut. A text that matches the new one apart from
                // its appended history is therefore not appended again.
                if (!oldText.isEmpty() && oldText != newText)
                    newText = newText + full + oldText;
            };
            append(OldQ, Data.Q);
            append(OldA, Data.A[0]);
            // Appending can give an empty new answer the old answer's text, so the number of
            // answers is worked out again.
            Data.AnswerNo = Data.A[0].isEmpty() ? 0 : 1;
        }
        Db->ImportElementData(ElementNo, Data, false);
        ++XMLImportCounts.TextsUpdated;
        return true;
    }

    TLearningCase Case(int ElementNo)
    {
        TLearningCase c;
        c.Today = Db->Today();
        c.Description = Db->ElementDescription(ElementNo);
        c.IsItem = Db->GetElementType(ElementNo) == etItem;
        return c;
    }

    // Learning: the node whose learning data is merged; -1 for none. Made:
    // the import has just made the element, which has no learning of its
    // own: the rules that keep the collection's learning against older or
    // duplicated data from the file have nothing to keep, and would drop
    // the file's (the stamp of the new record's last repetition is no
    // repetition).
    bool IntegrateLearningData(int ElementNo, int Learning, double Similarity, bool Made)
    {
        QString description;
        try {
            // Without a last repetition the node's learning data is not used, even if it has other
            // learning fields.
            if (Learning < 0 || !Nodes.Has(Learning, xfLearningData) || !Nodes.Has(Learning, xfLastRepetition))
                return false;
            const TLearningCase c = Case(ElementNo);
            description = c.Description;
            TItemInfo old;
            Db->GetItemInfo(ElementNo, old);
            TItemInfo fresh = old;
            const QString lastText = Nodes.Text(Learning, xfLastRepetition).trimmed();
            int day = 0;
            // A dash stands for no repetition and leaves the day at 0.
            if (lastText != QLatin1String("-"))
                day = Db->DateToDayNo(ParseDayMonthYear(lastText));
            // The day is stored as a signed 16-bit number, so 32767 is the last one that fits.
            if (day > 32767) {
                ErrorMsg(QStringLiteral("Wrong last repetition date. Day #") + QString::number(day));
                day = 1;
            }
            if (day > c.Today) {
                ErrorMsg(QStringLiteral("Last repetition executed in the future!\r\nChanging from: ")
                         + DayNoToDateStr(day) + CRLF + QStringLiteral("To: ") + DayNoToDateStr(c.Today)
                         + QStringLiteral(" (today)") + CRLF + description);
                day = c.Today;
            }
            // An equal last day means that the file has nothing newer for an element the
            // collection already knew.
            if (day == old.LastRepetition && !Made)
                return false;
            // The repetition count is tested too, so that an element which merely carries today's
            // date but was never repeated still takes the file's data.
            if (old.LastRepetition == c.Today && old.Repetitions > 0) {
                ErrorMsg(QStringLiteral("Ignoring element repeated today\r\n") + description);
                return false;
            }
            // The limit is inclusive: on day 500 a repetition of day 438, 62 days back, is still
            // taken, and one of day 437 is ignored.
            if (c.Today - day > 62 && !Made) {
                ErrorMsg(QStringLiteral("Ignoring repetitions older than 2 months\r\n") + description);
                return false;
            }
            if (Similarity * 100 < 8 && TextUpdatePolicy != tuForce) {
                ErrorMsg(QStringLiteral("Learning data update skipped due to low text similarity\r\n") + description);
                return false;
            }
            // Reads a counter that has to fit an unsigned 16-bit field. An optional field that is
            // absent gives 0. Anything unreadable or outside 0 to 65535 throws, and the handler at
            // the end of this method drops the learning data of this element while the import goes
            // on.
            auto count = [&](TXMLField field, const char *name, bool required) {
                if (!Nodes.Has(Learning, field) && !required)
                    return 0;
                bool ok = false;
                const int v = Nodes.Text(Learning, field).trimmed().toInt(&ok);
                if (!ok || v < 0 || v > 65535)
                    throw std::range_error(std::string("Wrong ") + name);
                return v;
            };
            fresh.LastRepetition = int16_t(day);
            fresh.Interval = uint16_t(count(xfInterval, "Interval", false));
            fresh.Lapses = uint16_t(count(xfLapses, "Lapses", false));
            fresh.Repetitions = uint16_t(count(xfRepetitions, "Repetitions", true));
            // With equal counts there is nothing to add. A new element whose file data holds no
            // repetitions also ends here, and AddElement then treats it as one without learning
            // data.
            if (fresh.Repetitions == old.Repetitions && fresh.Lapses == old.Lapses)
                return false;
            bool ok = false;
            double af = Nodes.Text(Learning, xfAFactor).trimmed().replace(u',', u'.').toDouble(&ok);
            if (!ok)
                af = 1.3;
            double uf = Nodes.Has(Learning, xfUFactor)
                            ? Nodes.Text(Learning, xfUFactor).trimmed().replace(u',', u'.').toDouble()
                            : 0;
            // A missing or zero value is replaced, because the record needs a usable factor: 1
            // after a single repetition, otherwise 1.1.
            if (uf == 0)
                uf = fresh.Repetitions == 1 ? 1 : 1.1;
            fresh.AF = TReal48::FromDouble(af);
            fresh.UF = TReal48::FromDouble(uf);
            // A positive interval marks the element as memorized. Otherwise the previous status
            // stays, and IntegrateRepetitions turns down a record that is not memorized.
            if (fresh.Interval > 0)
                fresh.EStatus = esMemorized;
            if (!IntegrateRepetitions(ElementNo, c, old, fresh))
                return false;
            // The history text is stored only after the record was accepted. Entities and br tags
            // are turned back into plain characters and line breaks before the decoder sees the
            // text.
            if (Nodes.Has(Learning, xfRepHist)) {
                QString text = Nodes.Text(Learning, xfRepHist);
                DecodeHTMLEntities(text, false);
                text.replace(QStringLiteral("<br>"), CRLF);
                TRepHistory history;
                DecodeRepetitionHistoryText(text, history);
                if (!history.empty()) {
                    // The history carries the element number used in the file. It is renumbered so
                    // that it does not end up under another element of this collection.
                    if (history.front().ElNo != ElementNo)
                        RenumberRepetitionHistory(history, history.front().ElNo, ElementNo);
                    SaveRepetitionHistory(history);
                }
            }
            ++XMLImportCounts.LearningUpdated;
            return true;
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error processing XML learning data of ") + description, &e);
            return false;
        }
    }

    // Chooses how the file's record gets in. An element without repetitions takes it as its first
    // learning data. One with fewer lapses or repetitions than the file has the missing steps
    // deduced. If neither count has grown, nothing is changed.
    bool IntegrateRepetitions(int ElementNo, const TLearningCase &c, const TItemInfo &Old, TItemInfo &New)
    {
        if (!RepetitionUpdateAdvice(c, Old, New)) {
            ErrorMsg(QStringLiteral("Element skipped due to data discrepancy") + Sep + LearningChangeText(c, Old, New));
            return false;
        }
        if (New.EStatus != esMemorized) {
            InfoMsg(QStringLiteral("Element no longer memorized at ") + c.Description);
            return false;
        }
        if (Old.Repetitions == 0 && New.Repetitions > 0) {
            AddFirstLearningData(ElementNo, c, New);
            return true;
        }
        if (!(Old.Lapses < New.Lapses || Old.Repetitions < New.Repetitions))
            return false;
        // DeduceRepetitions works on New directly, so a copy is kept to show the file's own values
        // in the failure message.
        const TItemInfo before = New;
        if (DeduceRepetitions(ElementNo, c, Old, New)) {
            // The counter is raised by the caller only after this method returns, hence the added
            // 1 in the message.
            InfoMsg(QStringLiteral("INTEGRATING {") + QString::number(XMLImportCounts.LearningUpdated + 1)
                    + QStringLiteral("}:") + LearningChangeText(c, Old, New));
            return true;
        }
        ErrorMsg(QStringLiteral("CANNOT INTEGRATE: ") + LearningChangeText(c, Old, before));
        return false;
    }

    // Adds one repetition to the element's history. The history pointer goes through a local and
    // back into the record, so that several calls for the same record, as in DeduceRepetitions,
    // continue one history.
    void Register(int ElementNo, TItemInfo &record, int reps, int lapses, int interval, int day, int grade)
    {
        int head = record.RepHistPtr;
        RegisterRepetition(ElementNo, reps, lapses, interval, Db->DayNoToDate(day), day, grade,
                           Db->AFactorToDifficulty(record.AF.ToDouble()), 0, repNormal, -1, head);
        record.RepHistPtr = head;
    }

    void AddFirstLearningData(int ElementNo, const TLearningCase &c, TItemInfo &New)
    {
        try {
            // A first repetition with a lapse is graded 2 and other item records 4; elements that
            // are not items get 10.
            int grade = New.Repetitions == 1 ? (New.Lapses > 0 ? 2 : 4) : 4;
            if (!c.IsItem)
                grade = 10;
            // After a single repetition the factor is the interval itself: an interval of 7 days
            // gives 7.
            if (New.Repetitions == 1)
                New.UF = TReal48::FromDouble(New.Interval);
            // Day 0 stands for no repetition, so no history entry is made for it, while the record
            // itself is still integrated.
            if (New.LastRepetition > 0)
                Register(ElementNo, New, New.Repetitions, New.Lapses, New.Interval, New.LastRepetition, grade);
            auto factor = [](const TReal48 &r) { return FormatFloat(QStringLiteral("0.###"), r.ToDouble()); };
            InfoMsg(QStringLiteral("Adding learning data at ") + c.Description + Sep + QStringLiteral("Reps: ")
                    + QString::number(New.Repetitions) + Sep + QStringLiteral("Lapses: ") + QString::number(New.Lapses)
                    + Sep + QStringLiteral("Interval: ") + QString::number(New.Interval) + Sep
                    + QStringLiteral("Last rep: ") + dateText(Db, New.LastRepetition) + Sep
                    + QStringLiteral("Next rep: ") + dateText(Db, New.LastRepetition + New.Interval) + Sep
                    + QStringLiteral("UF: ") + factor(New.UF) + Sep + QStringLiteral("AF: ") + factor(New.AF) + Sep);
            IntegrateItemRecord(ElementNo, New);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error processing repetitions for ") + c.Description, &e);
        }
    }

    // Invents the repetitions that must have happened between the collection's last day and the
    // file's. It spreads them over the gap with intervals that change by a common factor,
    // registers each one, and then integrates the record. New is changed on the way. False means
    // that no plausible sequence was found.
    bool DeduceRepetitions(int ElementNo, const TLearningCase &c, const TItemInfo &Old, TItemInfo &New)
    {
        try {
            const int OL = Old.LastRepetition, NL = New.LastRepetition, OR = Old.Repetitions, NR = New.Repetitions;
            const int OLp = Old.Lapses, NLp = New.Lapses, OI = Old.Interval;
            if (NL <= OL)
                return false;
            // The repetitions to place between the two last days: after a
            // lapse the count starts again.
            const int count = NLp > OLp ? NR + (NLp - OLp) : NR - OR;
            int NI = New.Interval;
            double factor = 1, first = 0;
            if (count < 1 || !SpreadDeducedIntervals(OL, NL, count, NI)) {
                InfoMsg(QStringLiteral("Cannot guess the correct repetition history"));
                return false;
            }
            ComputeIntervalFactor(NL - OL, count, factor, first);
            const int F1 = std::max(1, int(first)), F0 = F1;
            int day = OL, L = OLp, R = OR, J = F1, P = 0;
            double U = New.UF.ToDouble();
            // With a single new repetition and no new lapse the interval has to be the whole gap
            // between the two days, so a differing estimate is reported and replaced.
            if (OLp == NLp && NR == OR + 1 && J != NL - OL) {
                ErrorMsg(QStringLiteral("Interval discrepancy\r\nFound: ") + QString::number(J) + CRLF
                         + QStringLiteral("Expected: ") + QString::number(NL - OL) + CRLF + c.Description);
                J = NL - OL;
            }
            int grade = 4;
            // Lapses are placed first, then the successful repetitions. For days 100 to 130,
            // repetitions 3 to 5, a first interval of 10 and a factor of 2, the first pass
            // registers repetition 4 on day 110 and the second registers repetition 5 on day 130,
            // which ends the loop.
            do {
                grade = L < NLp ? 2 : 4;
                if (!c.IsItem)
                    grade = -1;
                // A step must not pass the file's last day, so the interval is cut to the days
                // that remain.
                if (day + J > NL) {
                    InfoMsg(QStringLiteral("Warning! This interval seems excessively long\r\nInterval: ")
                            + QString::number(J) + CRLF + QStringLiteral("New last repetition: ") + dateText(Db, NL)
                            + CRLF + QStringLiteral("Repetition date: ") + dateText(Db, day) + CRLF
                            + QStringLiteral("Maximum: ") + QString::number(NL - day));
                    J = NL - day;
                }
                // A step that makes no progress would never end.
                if (J < 1) {
                    InfoMsg(QStringLiteral("Cannot guess the correct repetition history"));
                    return false;
                }
                // P is the interval that leads to the day being registered; J is already the next
                // one. The factor U and the history entry therefore both rest on P.
                P = J;
                day += J;
                // A lapse sets the repetition count back to 1 and the interval back to the first
                // one.
                if (L < NLp) {
                    ++L;
                    R = 1;
                    J = F0;
                    U = J;
                } else {
                    // Truncation can leave the interval unchanged, and then a day is added. With 3
                    // days and a factor of 1.2 the product 3.6 is cut to 3 and raised to 4, so the
                    // factor U becomes 4/3.
                    J = int(J * factor);
                    if (J == P)
                        ++J;
                    J = std::max(J, 1);
                    ++R;
                    U = double(J) / P;
                }
                // When both counts are reached but the day is not, the last interval is stretched
                // to the file's day. This also ends the loop, since no further repetition may be
                // added.
                if (R == NR && L == NLp && day != NL) {
                    InfoMsg(QStringLiteral("Last repetition mismatch at ") + c.Description + CRLF
                            + QStringLiteral("EF derived date: ") + dateText(Db, day) + CRLF
                            + QStringLiteral("Actual date: ") + dateText(Db, NL));
                    P += NL - day;
                    day = NL;
                    if (J != U && P > 0)
                        U = double(NI) / P;
                }
                Register(ElementNo, New, R, L, P, day, grade);
            } while (day < NL);
            // The interval passes through an int, because ProtectInterval may change it, and it is
            // clamped to the 16-bit field before it is stored.
            int interval = New.Interval;
            ProtectInterval(P, OI, interval, New.FI, grade, NR, U);
            New.Interval = uint16_t(std::clamp(interval, 0, 65535));
            New.UF = TReal48::FromDouble(U);
            IntegrateItemRecord(ElementNo, New);
            return true;
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error processing repetitions for ") + c.Description, &e);
            return false;
        }
    }

    // Writes the learning record through a full element description: the description is prepared
    // for the element first, and only its learning record is replaced before it is integrated.
    void IntegrateItemRecord(int ElementNo, const TItemInfo &record)
    {
        try {
            TElementData d;
            InitElementData(d, Db, ElementNo, nullptr, false, false, false, KeepSlot);
            d.ItemInfo = record;
            Db->IntegrateElement(ElementNo, d);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error integrating XML element"), &e);
        }
    }

    const QString FileName;
    const bool Sync;
    QHash<int, int> NodeMap;
    // Element numbers collected in memory, each once. Run writes them as subset files, and only
    // when they are not empty.
    TQueue Updated, Skipped;
    TDatabase *Db;
    TXMLNodes Nodes;
    QString MediaFolder;
    TConcept Concept;
    TProgressPace Pace;
    // Set by a break in the progress box or by Cancel in the question about texts. It is read
    // between nodes, so the current node is always finished.
    bool Cancelled = false;

public:
    // Handed on when an element description is prepared for integration; ImportXML sets it for
    // synchronisations only.
    bool KeepSlot = false;
};

// Carries the answer about the filespace from the synchronisation command to ImportXML. It
// outlives the run, so the command resets it before asking.
bool KeepSlotOfSync = false;

} // namespace

// The letters stand for the labels in the same order, and a capital letter in the result is an
// option that is on. An empty result leaves all options as they were.
bool ChooseXMLSyncOptions()
{
    QString r;
    ChooseChecks(QStringLiteral("Select XML synchronization options:"), QStringLiteral("UTRisoa"),
                 {QStringLiteral("Update texts"), QStringLiteral("Ignore topics"), QStringLiteral("Ignore references"),
                  QStringLiteral("Import images"), QStringLiteral("Import sounds"), QStringLiteral("Import ordinals"),
                  QStringLiteral("Modify secondary storage")},
                 r);
    if (r.isEmpty())
        return false;
    TXMLSyncOptions &o = XMLSyncOptions;
    o.IgnoreTopics = r.contains(u'T');
    // The check box asks to ignore references while the option says to transfer them, so the
    // letter is negated.
    o.TransferReferences = !r.contains(u'R');
    o.ImportImages = r.contains(u'I');
    o.ImportSounds = r.contains(u'S');
    o.ImportOrdinals = r.contains(u'O');
    o.ModifySecondaryStorage = r.contains(u'A');
    // Only a provisional policy: any value but tuNone makes the synchronisation ask for the real
    // one.
    TextUpdatePolicy = r.contains(u'U') ? tuAppend : tuNone;
    return true;
}

bool ChooseTextUpdatePolicy()
{
    // Set first, so that a cancelled choice leaves no policy from an earlier run in force.
    TextUpdatePolicy = tuNone;
    QString key;
    const QStringList keys{"R", "A", "P", "D", "N", "S", "F", "C"};
    ShowChoices(QStringLiteral("How do you want to introduce text updates?"), keys, key,
                {QStringLiteral("Update texts associated with more &recent repetitions"),
                 QStringLiteral("&Update all texts"), QStringLiteral("&Append all changes"),
                 QStringLiteral("&Decide on a one-by-one basis"), QStringLiteral("Do &not update texts"),
                 QStringLiteral("Report &suggestions only"), QStringLiteral("&Force changes even if texts differ"),
                 QStringLiteral("&Cancel XML import")});
    const int at = keys.indexOf(key);
    if (at < 0 || key == QLatin1String("C"))
        return false;
    // The position of the key becomes the policy value, so the keys must stay in the order of the
    // policy constants, and the labels in the order of the keys. "P", for instance, is at position
    // 2.
    TextUpdatePolicy = uint8_t(at);
    return true;
}

// The entry for both kinds of import. Without an open collection it does nothing.
void ImportXML(const QString &FileName, bool Synchronize)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    TXMLImport run(FileName, Synchronize);
    run.KeepSlot = Synchronize && KeepSlotOfSync;
    run.Run();
}

// Asks the questions one after another and starts only when all have been answered. The filespace
// question comes up only if images or sounds are wanted, the policy question only if texts are to
// be updated.
void RunXMLSynchronization()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    QString folder = ExchangeStartFolder(db->XMLPath), file;
    GetFileFromBrowser(folder, QString(), ftXML, file);
    if (file.isEmpty() || !ChooseXMLSyncOptions())
        return;
    KeepSlotOfSync = false;
    if ((XMLSyncOptions.ImportImages || XMLSyncOptions.ImportSounds) && !AskFilespaceImportMode(KeepSlotOfSync))
        return;
    if (KeepSlotOfSync)
        UseXMLSecondaryStorage(file);
    if (TextUpdatePolicy != tuNone && !ChooseTextUpdatePolicy())
        return;
    // The global switch holds the chosen value only while this import runs and then gets its
    // former value back.
    TValueScope<bool> modify(ModifySecondaryStorage, XMLSyncOptions.ModifySecondaryStorage);
    ImportXML(file, true);
}

// Applies only while the elements still lie in the collection's own folder; otherwise it returns
// false and changes nothing. For /data/set.xml the secondary storage becomes /data/set_files.
bool UseXMLSecondaryStorage(const QString &FileName)
{
    TDatabase *db = Database();
    if (!db || !db->Filespace || UpperCase(db->ElementsPath()) != UpperCase(db->DatabasePath()))
        return false;
    // The path keeps its case: names differ by case on this system.
    const QString storage = RemoveExt(FileName) + QStringLiteral("_files");
    db->Filespace->SecondarySpace = storage;
    InfoMsg(QStringLiteral("Changing secondary storage from:\r\n") + db->DatabasePath() + QStringLiteral("/elements")
            + QStringLiteral("\r\n") + storage + QStringLiteral("/elements"));
    return true;
}
