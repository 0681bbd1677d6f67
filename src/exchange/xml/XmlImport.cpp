#include "exchange/xml/XmlImport.h"

#include "components/ComponentData.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Scopes.h"
#include "core/Services.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/ProgressBox.h"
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
#include "exchange/text/ElementText.h"
#include "exchange/text/TextImport.h"
#include "exchange/xml/XmlLearning.h"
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
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>

TXMLSyncOptions XMLSyncOptions;
uint8_t TextUpdatePolicy = tuNone;
TXMLImportCounts XMLImportCounts;

namespace {

const QString Sep = QStringLiteral("\r\n   ");
const QString CRLF = QStringLiteral("\r\n");

QString dateText(TDatabase *db, int day)
{
    return FormatDateTime(QStringLiteral("dd.mm.yyyy"), db->DayNoToDate(day));
}

// The text of the child at a path of names ("Content/Question"); a null
// string when there is none.
QDomElement childAt(const QDomElement &node, const QString &path)
{
    QDomElement e = node;
    for (const QString &name : path.split(u'/')) {
        e = e.firstChildElement(name);
        if (e.isNull())
            break;
    }
    return e;
}

// Every node at the path, in document order.
QList<QDomElement> childrenAt(const QDomElement &node, const QString &path)
{
    QList<QDomElement> level{node};
    for (const QString &name : path.split(u'/')) {
        QList<QDomElement> next;
        for (const QDomElement &e : level)
            for (QDomElement c = e.firstChildElement(name); !c.isNull(); c = c.nextSiblingElement(name))
                next << c;
        level = next;
    }
    return level;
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

// Loads the document: a document type that declares entities, or a file
// beyond the size limit, is refused (reported); false then.
bool loadDocument(const QString &FileName, QDomDocument &Doc)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() > MaxXMLFileSize) {
        ErrorMsg(QStringLiteral("The XML file is too large: ") + FileName);
        return false;
    }
    // Parsed through a device: the reader then takes the text in chunks,
    // several times faster on a large file than from one array.
    QByteArray bytes = f.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader scan(&buffer);
    while (!scan.atEnd()) {
        const auto token = scan.readNext();
        if (token == QXmlStreamReader::DTD) {
            if (!scan.entityDeclarations().isEmpty() || scan.text().contains(QLatin1String("<!ENTITY"))) {
                ErrorMsg(QStringLiteral("Entity declarations are not accepted in XML files: ") + FileName);
                return false;
            }
        }
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    buffer.seek(0);
    return bool(Doc.setContent(&buffer));
}

class TXMLImport {
public:
    TXMLImport(const QString &FileName, bool Synchronize)
        : FileName(FileName), Sync(Synchronize), Updated(QString(), InMemory),
          Skipped(QString(), InMemory), Db(Database())
    {
    }

    void Run()
    {
        QDomDocument doc;
        const bool loaded = loadDocument(FileName, doc);
        Db->XMLPath = QFileInfo(FileName).absolutePath();
        MediaFolder = RemoveExt(FileName) + QStringLiteral("_files/elements");
        if (loaded) {
            const QDomNodeList list = doc.elementsByTagName(QStringLiteral("QuorvalenElement"));
            for (int i = 0; i < list.count(); ++i)
                Nodes << list.at(i).toElement();
        }
        if (Nodes.isEmpty())
            ErrorMsg(QStringLiteral("This file does not form a correct QuorvalenElement tree structure\r\n   Please "
                                    "inspect the file for damaged content\r\n   "));
        auto box = std::make_unique<TProgressBox>();
        box->ShowWithReportExt2(QStringLiteral("Importing from ") + FileName, QStringLiteral("XML Import Report"),
                                Nodes.size(), false, true, true);
        TValueScope<TProgressBox *> current(ProgressBox, box.get());
        XMLImportCounts = {};
        Concept = CurrentConcept;
        {
            TElementFilesScope files(*Db);
            TRepHistoryFileScope history;
            TXMLBatchScope batch;
            // The media files that the file names are taken from its own
            // folder (its storage folder lies there).
            const TImportSources sources({Db->XMLPath});
            for (int i = 1; i <= Nodes.size() && !Cancelled; ++i)
                ImportNode(i);
        }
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
    // The file's IDs are whatever the file says: only those met are kept.
    int Mapped(int id) const { return NodeMap.value(id, 0); }
    void Map(int id, int element)
    {
        if (id >= 1)
            NodeMap.insert(id, element);
    }

    void ImportNode(int Index)
    {
        const QDomElement node = Nodes[Index - 1];
        int id = 0, parent = 0;
        TElementType type = etTopic;
        double ordinal = 0;
        QString q, a, title, ref, oldQ, oldA, oldTitle;
        TImportData data;
        QDomElement learning;
        try {
            bool ok = false;
            id = node.firstChildElement(QStringLiteral("ID")).text().trimmed().toInt(&ok);
            if (!ok || id < 0) {
                id = 0;
                ErrorMsg(QStringLiteral("Element does not have an ID number\r\n") + node.text());
            }
            const QString typeText = node.firstChildElement(QStringLiteral("Type")).text();
            const QString upper = typeText.toUpper();
            if (upper == QLatin1String("ITEM") || upper == QLatin1String("TOPIC") || upper == QLatin1String("CONCEPT")
                || upper == QLatin1String("TASK"))
                type = ElementTypeFromName(typeText);
            else
                ErrorMsg(QStringLiteral("Wrong element type: ") + typeText);
            if (XMLSyncOptions.IgnoreTopics && type == etTopic
                && node.firstChildElement(QStringLiteral("QuorvalenElement")).isNull())
                return;
            const QDomElement ord = node.firstChildElement(QStringLiteral("Ordinal"));
            ordinal = ord.isNull() ? 0 : ord.text().trimmed().replace(u',', u'.').toDouble();
            const QDomElement qn = childAt(node, QStringLiteral("Content/Question"));
            if (!qn.isNull())
                SplitReferences(qn.text(), ref, q);
            a = childAt(node, QStringLiteral("Content/Answer")).text();
            const QDomElement tn = node.firstChildElement(QStringLiteral("Title"));
            title = tn.isNull() ? q : tn.text();
            NormalizeLineBreaks(q);
            NormalizeLineBreaks(a);
            NormalizeLineBreaks(title);
            title = OneLineText(HTMLToPlainText(title));
            if (!Sync) {
                // Texts from outside pass the HTML filter like other imports.
                Services().Exchange().FilterHTML(QString(q), QStringLiteral("S"), q);
                Services().Exchange().FilterHTML(QString(a), QStringLiteral("S"), a);
            }
            ReadMedia(node, data);
            data.T = title;
            data.Q = q;
            data.A[0] = a;
            data.AnswerNo = a.isEmpty() ? 0 : 1;
            learning = node.firstChildElement(QStringLiteral("LearningData"));
            if (Sync && id > 0 && id <= Db->ItemInfoSize()) {
                Db->GetQA(id, oldQ, oldA);
                if (Db->CorrectElement(id))
                    oldTitle = Db->GetTitle(id);
            }
            const QDomElement parentId = node.parentNode().toElement().firstChildElement(QStringLiteral("ID"));
            int parentNo = 0;
            if (!parentId.isNull()) {
                parentNo = parentId.text().trimmed().toInt(&ok);
                if (!ok) {
                    ErrorMsg(QStringLiteral("Wrong parent at element #") + QString::number(id) + QStringLiteral(": ")
                             + parentId.text());
                    parentNo = 0;
                }
            }
            const int mapped = Mapped(parentNo);
            parent = !Sync || mapped != 0 ? mapped : parentNo;
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error in QuorvalenCollection at node #") + QString::number(Index), &e);
        }
        try {
            if (Sync && id > 0) {
                if (Db->ItemInfoSize() < id)
                    Db->FillDatabaseUpTo(id);
                if (Db->IsDeleted(id)) {
                    Db->UndeleteElement(id, parent > 0 ? parent : 1, type);
                    Db->SetTitle(id, title);
                }
            }
            if (XMLSyncOptions.IgnoreTopics && type == etTopic)
                return;
            bool added = false;
            if (!Sync || id == 0) {
                added = true;
                const int readId = id;
                id = AddElement(parent, type, data, learning, ref);
                if (Sync)
                    InfoMsg(QStringLiteral("Adding a new element\r\n") + Db->ElementDescription(id) + CRLF);
                if (readId != 0)
                    Map(readId, id);
            }
            if (Sync && id > 0) {
                QString report;
                const double similarity = CompareElementTexts(oldTitle, oldQ, oldA, title, q, a, report);
                const bool integrated = IntegrateLearningData(id, learning, similarity);
                data.Q = q;
                data.A[0] = a;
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
            if (Index % 33 == 0 && ProgressBox) {
                ProgressBox->ShowDone(Index);
                ProgressBox->ShowCount(QStringLiteral("Changes"), XMLImportCounts.NewElements
                                                                      + XMLImportCounts.LearningUpdated
                                                                      + XMLImportCounts.TextsUpdated);
                if (ProgressBox->Break())
                    Cancelled = true;
                if (Index % 3300 == 0)
                    StatisticsServices().Update();
            }
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error importing element node #") + QString::number(Index), &e);
        }
    }

    void ReadMedia(const QDomElement &node, TImportData &data)
    {
        try {
            auto fill = [&](const char *path, auto &target, auto convert) {
                const QList<QDomElement> list = childrenAt(node, QLatin1String(path));
                for (int k = 0; k < 2 && k < list.size(); ++k)
                    target[k] = convert(list[k].text());
            };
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
            fill("Content/Image/URL", data.I, url);
            fill("Content/Image/Name", data.IName, same);
            fill("Content/Image/Answer", data.IAns, answer);
            fill("Content/Sound/URL", data.S, url);
            fill("Content/Sound/Text", data.SText, same);
            fill("Content/Sound/Name", data.SName, same);
            fill("Content/Sound/Answer", data.SAns, answer);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error collecting image and sound data"), &e);
        }
    }

    void TransferReferences(int element, const QString &ref)
    {
        if (auto *refs = dynamic_cast<TReferenceRegistry *>(Db->ReferenceRegistry))
            refs->SetTransferredReferences(element, ref);
    }

    int AddElement(int Parent, TElementType Type, TImportData &Data, const QDomElement &Learning, const QString &Ref)
    {
        try {
            if (Type == etItem && Data.Q.isEmpty())
                Data.Q = Data.T;
            int e = 0;
            if (Parent == 0) {
                const TValueScope<TConcept> conceptScope(CurrentConcept, Concept);
                e = Db->AddNewTypedElement(Concept.Posit > 0 ? Concept.Posit : -1, Concept.Hook > 0 ? Concept.Hook : 1,
                                           dmOnNode, Type);
            } else
                e = Db->AddNewTypedElement(-1, Parent, dmOnNode, Type);
            if (e <= 0)
                return 0;
            Db->ImportElementData(e, Data, true);
            Db->SetTitle(e, Data.T);
            if (!Learning.isNull())
                IntegrateLearningData(e, Learning, 1);
            else if (Db->Pending)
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

    bool UpdateTexts(int ElementNo, QString &OldQ, QString &OldA, double Similarity, bool Integrated,
                     TImportData &Data, const QString &Report)
    {
        if (Report.isEmpty())
            return true;
        const QString description = Db->ElementDescription(ElementNo);
        bool yes = false;
        switch (TextUpdatePolicy) {
        case tuRecent: yes = Integrated; break;
        case tuAll: yes = Similarity * 100 > 8; break;
        case tuAppend: yes = Similarity * 100 > 3; break;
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
        if (TextUpdatePolicy == tuAppend) {
            const QString marker = QStringLiteral("\r\n\r\n###Text before ");
            const QString full = marker + FormatDateTimeLong(Now()) + QStringLiteral(":") + CRLF + CRLF;
            auto append = [&](QString &oldText, QString &newText) {
                // Stored texts may have lost the exact line breaks before the
                // marker: the cut also drops the line breaks before it.
                int at = oldText.indexOf(marker);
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
                if (!oldText.isEmpty() && oldText != newText)
                    newText = newText + full + oldText;
            };
            append(OldQ, Data.Q);
            append(OldA, Data.A[0]);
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

    bool IntegrateLearningData(int ElementNo, const QDomElement &Learning, double Similarity)
    {
        QString description;
        try {
            if (Learning.isNull() || Learning.firstChildElement(QStringLiteral("LastRepetition")).isNull())
                return false;
            const TLearningCase c = Case(ElementNo);
            description = c.Description;
            TItemInfo old;
            Db->GetItemInfo(ElementNo, old);
            TItemInfo fresh = old;
            const QString lastText = Learning.firstChildElement(QStringLiteral("LastRepetition")).text().trimmed();
            int day = 0;
            if (lastText != QLatin1String("-"))
                day = Db->DateToDayNo(ParseDayMonthYear(lastText));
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
            if (day == old.LastRepetition)
                return false;
            if (old.LastRepetition == c.Today && old.Repetitions > 0) {
                ErrorMsg(QStringLiteral("Ignoring element repeated today\r\n") + description);
                return false;
            }
            if (c.Today - day > 62) {
                ErrorMsg(QStringLiteral("Ignoring repetitions older than 2 months\r\n") + description);
                return false;
            }
            if (Similarity * 100 < 8 && TextUpdatePolicy != tuForce) {
                ErrorMsg(QStringLiteral("Learning data update skipped due to low text similarity\r\n") + description);
                return false;
            }
            auto count = [&](const char *name, bool required) {
                const QDomElement e = Learning.firstChildElement(QLatin1String(name));
                if (e.isNull() && !required)
                    return 0;
                bool ok = false;
                const int v = e.text().trimmed().toInt(&ok);
                if (!ok || v < 0 || v > 65535)
                    throw std::range_error(std::string("Wrong ") + name);
                return v;
            };
            fresh.LastRepetition = int16_t(day);
            fresh.Interval = uint16_t(count("Interval", false));
            fresh.Lapses = uint16_t(count("Lapses", false));
            fresh.Repetitions = uint16_t(count("Repetitions", true));
            if (fresh.Repetitions == old.Repetitions && fresh.Lapses == old.Lapses)
                return false;
            bool ok = false;
            double af = Learning.firstChildElement(QStringLiteral("AFactor")).text().trimmed().replace(u',', u'.').toDouble(&ok);
            if (!ok)
                af = 1.3;
            const QDomElement ufNode = Learning.firstChildElement(QStringLiteral("UFactor"));
            double uf = ufNode.isNull() ? 0 : ufNode.text().trimmed().replace(u',', u'.').toDouble();
            if (uf == 0)
                uf = fresh.Repetitions == 1 ? 1 : 1.1;
            fresh.AF = TReal48::FromDouble(af);
            fresh.UF = TReal48::FromDouble(uf);
            if (fresh.Interval > 0)
                fresh.EStatus = esMemorized;
            if (!IntegrateRepetitions(ElementNo, c, old, fresh))
                return false;
            const QDomElement hist = Learning.firstChildElement(QStringLiteral("RepHist"));
            if (!hist.isNull()) {
                QString text = hist.text();
                DecodeHTMLEntities(text, false);
                text.replace(QStringLiteral("<br>"), CRLF);
                TRepHistory history;
                DecodeRepetitionHistoryText(text, history);
                if (!history.empty()) {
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
        const TItemInfo before = New;
        if (DeduceRepetitions(ElementNo, c, Old, New)) {
            InfoMsg(QStringLiteral("INTEGRATING {") + QString::number(XMLImportCounts.LearningUpdated + 1)
                    + QStringLiteral("}:") + LearningChangeText(c, Old, New));
            return true;
        }
        ErrorMsg(QStringLiteral("CANNOT INTEGRATE: ") + LearningChangeText(c, Old, before));
        return false;
    }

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
            int grade = New.Repetitions == 1 ? (New.Lapses > 0 ? 2 : 4) : 4;
            if (!c.IsItem)
                grade = 10;
            if (New.Repetitions == 1)
                New.UF = TReal48::FromDouble(New.Interval);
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
            if (OLp == NLp && NR == OR + 1 && J != NL - OL) {
                ErrorMsg(QStringLiteral("Interval discrepancy\r\nFound: ") + QString::number(J) + CRLF
                         + QStringLiteral("Expected: ") + QString::number(NL - OL) + CRLF + c.Description);
                J = NL - OL;
            }
            int grade = 4;
            do {
                grade = L < NLp ? 2 : 4;
                if (!c.IsItem)
                    grade = -1;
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
                P = J;
                day += J;
                if (L < NLp) {
                    ++L;
                    R = 1;
                    J = F0;
                    U = J;
                } else {
                    J = int(J * factor);
                    if (J == P)
                        ++J;
                    J = std::max(J, 1);
                    ++R;
                    U = double(J) / P;
                }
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
    TQueue Updated, Skipped;
    TDatabase *Db;
    QList<QDomElement> Nodes;
    QString MediaFolder;
    TConcept Concept;
    bool Cancelled = false;

public:
    bool KeepSlot = false;
};

bool KeepSlotOfSync = false;

} // namespace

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
    o.TransferReferences = !r.contains(u'R');
    o.ImportImages = r.contains(u'I');
    o.ImportSounds = r.contains(u'S');
    o.ImportOrdinals = r.contains(u'O');
    o.ModifySecondaryStorage = r.contains(u'A');
    TextUpdatePolicy = r.contains(u'U') ? tuAppend : tuNone;
    return true;
}

bool ChooseTextUpdatePolicy()
{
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
    TextUpdatePolicy = uint8_t(at);
    return true;
}

void ImportXML(const QString &FileName, bool Synchronize)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    TXMLImport run(FileName, Synchronize);
    run.KeepSlot = Synchronize && KeepSlotOfSync;
    run.Run();
}

void RunXMLSynchronization()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    QString folder = db->XMLPath, file;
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
    TValueScope<bool> modify(ModifySecondaryStorage, XMLSyncOptions.ModifySecondaryStorage);
    ImportXML(file, true);
}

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
