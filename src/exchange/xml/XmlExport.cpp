/*
 * Exports a queue of elements to an XML tree that mirrors their place in the collection, with the
 * content chosen by the user. ExportToXML asks for the options and the file and prepares the
 * storage folder; ExportElementsToXML then has BuildXMLDocument feed the elements one by one to
 * the writer class, and writes the finished tree to disk. The options and the storage path are
 * globals read during the build, so they must be set before it starts. Elements with an empty
 * picture or sound are collected along the way and saved as a separate list.
 */
#include "exchange/xml/XmlExport.h"

#include "components/ComponentData.h"
#include "core/Messages.h"
#include "core/Scopes.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileCopy.h"
#include "core/files/FileKinds.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/numeric/Queue.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/elements/ElementEnums.h"
#include "database/elements/TextFilters.h"
#include "memory/history/HistoryBackup.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "platform/SafeWrite.h"
#include "registries/references/ReferenceFormat.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QHash>

TXMLExportOptions XMLExportOptions;
// The folder CopyToStorage copies into. ExportToXML clears it for each export and sets it only
// when a storage is wanted.
QString XMLStoragePath;

namespace {

// Finish counts the nodes by this same name, so creating and counting must keep using one
// constant.
const QString NodeElement = QStringLiteral("QuorvalenElement");

// An empty value gives an element without a text node. The returned handle refers to the node in
// the tree, so callers can go on filling it after it has been attached.
QDomElement appendText(QDomDocument &doc, QDomNode parent, const QString &name, const QString &value)
{
    QDomElement e = doc.createElement(name);
    if (!value.isEmpty())
        e.appendChild(doc.createTextNode(value));
    parent.appendChild(e);
    return e;
}

// The document being built: the nodes of the elements met so far, by
// number, so that wide branches cost no search among siblings.
class TXMLWriter {
public:
    TXMLWriter(QDomDocument &doc, TQueue &empty) : Doc(doc), Empty(empty), Path(QString(), InMemory)
    {
        Doc.setContent(QStringLiteral("<QuorvalenCollection></QuorvalenCollection>"));
        Collection = Doc.documentElement();
        // Count is created before any element so that it comes first in the file; its number is
        // known only at the end and is added by Finish.
        Count = appendText(Doc, Collection, QStringLiteral("Count"), QString());
    }

    // Locate runs first and makes the node together with any ancestors not yet in the tree. An
    // error while the content is written is reported and leaves the node partly filled, but the
    // learning data is still written and the export goes on.
    void WriteElement(int ElementNo, TComponentData &data)
    {
        TDatabase *db = Database();
        TItemInfo info;
        db->GetItemInfo(ElementNo, info);
        QDomElement node = Locate(ElementNo);
        try {
            appendText(Doc, node, QStringLiteral("Type"),
                       info.EType == etItem ? QStringLiteral("Item") : QStringLiteral("Topic"));
            if (XMLExportOptions.ExportOrdinals)
                appendText(Doc, node, QStringLiteral("Ordinal"), FormatFloat(QStringLiteral("0.##"), info.Ordinal.ToDouble()));
            QDomElement content = appendText(Doc, node, QStringLiteral("Content"), QString());
            QString q, a;
            int qn = 0, an = 0;
            // The component numbers received in qn and an mark the texts already used as question
            // and answer, so the loop below does not write them a second time.
            data.ComponentsToQAExt(q, a, !XMLExportOptions.RemoveHTML, qn, an);
            // The further texts join the question before control characters are removed, so that
            // one pass covers them too.
            if (info.EType == etItem && !XMLExportOptions.RemoveHTML && !q.isEmpty())
                AppendQuestionParts(data, q, qn, an);
            q = StripXMLControlChars(q);
            a = StripXMLControlChars(a);
            if (!XMLExportOptions.RemoveReferences)
                AppendReference(ElementNo, q);
            if (!q.isEmpty())
                appendText(Doc, content, QStringLiteral("Question"), q);
            else
                appendText(Doc, node, QStringLiteral("Title"), StripXMLControlChars(OneLineText(db->GetTitle(ElementNo))));
            if (!a.isEmpty())
                appendText(Doc, content, QStringLiteral("Answer"), a);
            for (int k = 1; k <= data.DComponentNo(); ++k) {
                if (k == qn || k == an)
                    continue;
                const TComponentType t = data.Directory(k).TheType;
                const bool media = XMLExportOptions.ExportSound || XMLExportOptions.ExportImages;
                // Pictures and sounds each follow their own switch and texts always pass. Every
                // other kind passes when either switch is on: with sound only, a video is written
                // but a picture is not.
                const bool pass = t == ctSound   ? XMLExportOptions.ExportSound
                                  : t == ctImage ? XMLExportOptions.ExportImages
                                  : (t == ctText || t == ctRTF || t == ctHTM) ? true
                                                                                : media;
                if (pass)
                    WriteComponent(ElementNo, data, content, t, k);
            }
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot export components to XML"), &e);
        }
        WriteLearningData(ElementNo, info, node);
    }

    // Counts every element node in the tree, including ancestors that were made only to hold an
    // exported element. Call it once, after the last element, since each call would add another
    // number to the same node.
    void Finish() { Count.appendChild(Doc.createTextNode(QString::number(Doc.elementsByTagName(NodeElement).count()))); }

private:
    // Walks the path from its last entry, the top of the tree, down to entry 1, the element
    // itself, creating what is not there yet. For a path list of 7, 3, 1 the first call makes
    // nodes 1, 3 and 7, each inside the one before; a later 9, 3, 1 starts at node 1, finds 3 and
    // makes only 9.
    QDomElement Locate(int ElementNo)
    {
        TDatabase *db = Database();
        Path.Clear(false);
        db->GetPathList(ElementNo, Path);
        QDomElement current = Nodes.isEmpty() ? Collection : Nodes.value(1, Collection);
        for (int p = Path.Size; p >= 1; --p) {
            const int e = Path.GetItem(p);
            // Once any node exists the walk already starts at element 1, so its entry in the path
            // is passed over.
            if (e == 1 && !Nodes.isEmpty())
                continue;
            auto found = Nodes.constFind(e);
            if (found != Nodes.constEnd()) {
                current = *found;
                continue;
            }
            QDomElement node = appendText(Doc, current, NodeElement, QString());
            appendText(Doc, node, QStringLiteral("ID"), QString::number(e));
            // Ancestors get their title and type here because they may never be exported
            // themselves. For the element itself, at position 1, WriteElement adds these.
            if (p > 1) {
                appendText(Doc, node, QStringLiteral("Title"), StripXMLControlChars(OneLineText(db->GetTitle(e))));
                appendText(Doc, node, QStringLiteral("Type"), ElementTypeName(db->GetElementType(e)));
            }
            Nodes.insert(e, node);
            current = node;
        }
        return current;
    }

    // The texts of the further components that the item shows with its
    // question (not its answer, no choice of a multiple-choice test): a
    // file holds only one question, and a text left to its component's
    // node is only a link to this collection's file, which no import reads.
    static void AppendQuestionParts(TComponentData &data, QString &question, int qn, int an)
    {
        for (int k = 1; k <= data.DComponentNo(); ++k) {
            const TComponentType t = data.Directory(k).TheType;
            if (k == qn || k == an || (t != ctText && t != ctRTF && t != ctHTM) || !data.IsQuestion(k)
                || data.GetMCT(k) != mctNone)
                continue;
            // References are taken out of each part, because AppendReference adds the element's
            // reference once to the joined question. The blank test follows, so a part that held
            // nothing else adds no mark.
            const QString part = StripReferences(data.GetComponentHTMLText(k));
            if (!part.trimmed().isEmpty())
                question += XMLQuestionPartMark + part;
        }
    }

    // Leaves the text unchanged when the element has no reference or the block is empty. The block
    // goes in before the end of the body so that the question stays one well-formed page. A
    // failure is reported and does not stop the element's export.
    void AppendReference(int ElementNo, QString &text)
    {
        try {
            TDatabase *db = Database();
            int ref = db->GetReferenceNo(ElementNo);
            if (ref <= 0)
                return;
            auto *refs = dynamic_cast<TReferenceRegistry *>(db->ReferenceRegistry);
            if (!refs)
                return;
            const QString block = refs->GetReferenceHTML(ref);
            if (!block.isEmpty())
                AppendBeforeBodyEnd(text, block);
        } catch (const std::exception &) {
            ErrorMsg(QStringLiteral("Cannot append reference to: \"") + text.left(100) + u'"');
        }
    }

    void WriteComponent(int ElementNo, TComponentData &data, QDomElement &content, TComponentType t, int k)
    {
        TDatabase *db = Database();
        int member = data.GetComponentItem(k);
        // Zero means that the component has no registry member. Empty pictures and sounds are only
        // queued, since they can be numerous and are saved as a list afterwards; empty texts and
        // the other kinds named here are reported at once, and the remaining kinds are passed over
        // silently.
        if (member == 0) {
            if (t == ctImage || t == ctSound)
                Empty.Add(ElementNo, Unique);
            else if (t == ctText || t == ctSpell || t == ctVideo || t == ctScript || t == ctBinary || t == ctRTF
                     || t == ctHTM || t == ctOLE)
                ErrorMsg(QStringLiteral("Empty component in ") + db->ElementDescription(ElementNo) + QStringLiteral("\r\n   ")
                         + data.ComponentStr(k));
            return;
        }
        TRegistry *registry = db->RegistryFromCType(t);
        if (!registry)
            return;
        TFileStatus status = fsNone;
        int posit = member;
        QString file = registry->FileFromPosition(posit, faFirst, status);
        // No node is written without an existing file, so a URL in the export does not point to a
        // file that was already missing.
        if (status != fsExists)
            return;
        const QString name = registry->GetName(member);
        // From here on the path is the one written as URL: the component's own file, or its place
        // in the storage.
        if (XMLExportOptions.CreateStorage)
            file = CopyToStorage(file);
        QDomElement node = appendText(Doc, content, ComponentTypeName(t), QString());
        if (t == ctSound) {
            // The Text node is written for every sound and stays empty when there is no caption.
            int caption = data.GetSoundTextItem(k);
            appendText(Doc, node, QStringLiteral("Text"), caption > 0 ? db->TextRegistry->GetName(caption) : QString());
        }
        appendText(Doc, node, QStringLiteral("URL"), file);
        appendText(Doc, node, QStringLiteral("Name"), name);
        // Only answers carry this node; its absence means that the component is not part of the
        // answer.
        if (data.IsAnswer(k))
            appendText(Doc, node, QStringLiteral("Answer"), QStringLiteral("T"));
    }

    // Copies a component file below the storage folder; the path that the
    // file then has relative to the storage, as "[SecondaryStorage]\...".
    static QString CopyToStorage(const QString &file)
    {
        // The part after "/elements/" keeps the folder structure: a file ending in
        // "/elements/5/7.htm" is copied to "5/7.htm" below the storage and returned as
        // "[SecondaryStorage]\5\7.htm".
        const QString marker = QStringLiteral("/elements/");
        const int at = file.indexOf(marker, 0, Qt::CaseInsensitive);
        const QString part = at < 0 ? QString() : file.mid(at + marker.size());
        // A file outside an elements folder has no relative place in the storage, so it is not
        // copied and keeps its full path.
        if (part.isEmpty())
            return file;
        CopyFileMakeFolder(file, XMLStoragePath + u'/' + part);
        return QStringLiteral("[SecondaryStorage]\\") + QString(part).replace(u'/', u'\\');
    }

    // Has its own error handling: when one value fails, the values already added stay in the node
    // and the export continues with the next element.
    void WriteLearningData(int ElementNo, const TItemInfo &info, QDomElement &node)
    {
        if (XMLExportOptions.RemoveLearningData)
            return;
        TDatabase *db = Database();
        try {
            QDomElement ld = appendText(Doc, node, QStringLiteral("LearningData"), QString());
            appendText(Doc, ld, QStringLiteral("Interval"), QString::number(info.Interval));
            appendText(Doc, ld, QStringLiteral("Repetitions"), QString::number(info.Repetitions));
            appendText(Doc, ld, QStringLiteral("Lapses"), QString::number(info.Lapses));
            appendText(Doc, ld, QStringLiteral("LastRepetition"),
                       FormatDateTime(QStringLiteral("dd.mm.yyyy"), db->DayNoToDate(info.LastRepetition)));
            appendText(Doc, ld, QStringLiteral("AFactor"), FormatFloat(QStringLiteral("0.000"), info.AF.ToDouble()));
            appendText(Doc, ld, QStringLiteral("UFactor"), FormatFloat(QStringLiteral("0.000"), info.UF.ToDouble()));
            // The history is read from the repetition history, which ExportElementsToXML holds
            // open for the whole build.
            QString history = ExportRepetitionHistoryText(ElementNo, true);
            TrimLineBreaks(history, QStringLiteral("<br>"));
            TextToHTML(history);
            appendText(Doc, ld, QStringLiteral("RepHist"), StripXMLControlChars(history));
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error exporting learning data for ") + db->ElementDescription(ElementNo), &e);
        }
    }

    // The document and the queue belong to the caller and must outlive the writer.
    QDomDocument &Doc;
    TQueue &Empty;
    // A work list that Locate clears and refills for each element, so nothing in it lasts from one
    // call to the next.
    TQueue Path;
    QDomElement Collection, Count;
    // The values are handles to nodes in the tree, not copies, so children added through them land
    // in the document.
    QHash<int, QDomElement> Nodes;
};

} // namespace

// XML 1.0 does not allow the characters 3, 8 and 26 even as character references, so a text
// holding one would make the whole file unreadable to a parser.
QString StripXMLControlChars(const QString &text)
{
    QString s = text;
    s.remove(QChar(3));
    s.remove(QChar(8));
    s.remove(QChar(26));
    return s;
}

bool ChooseXMLExportOptions()
{
    QString r;
    // The letters follow the order of the captions, and the answer is read below by the upper-case
    // letters, so a new option needs its letter, its caption and its line below together.
    ChooseChecks(QStringLiteral("Select XML export options:"), QStringLiteral("hrlfISto"),
                 {QStringLiteral("Remove HTML codes"), QStringLiteral("Remove references"),
                  QStringLiteral("Remove learning data"), QStringLiteral("Apply text filter"),
                  QStringLiteral("Export images"), QStringLiteral("Export sound"), QStringLiteral("Create storage"),
                  QStringLiteral("Export ordinals")},
                 r);
    if (r.isEmpty())
        return false;
    TXMLExportOptions &o = XMLExportOptions;
    o.RemoveHTML = r.contains(u'H');
    o.RemoveReferences = r.contains(u'R');
    o.RemoveLearningData = r.contains(u'L');
    o.ApplyFilter = r.contains(u'F');
    o.ExportImages = r.contains(u'I');
    o.ExportSound = r.contains(u'S');
    o.CreateStorage = r.contains(u'T');
    o.ExportOrdinals = r.contains(u'O');
    // Reset before the early return, so that a filter loaded for an earlier export does not act on
    // one that asked for none.
    ReplaceFilter = TReplaceFilter{};
    if (!o.ApplyFilter)
        return true;
    TDatabase *db = Database();
    if (db && !db->FilterFile.isEmpty()) {
        // Cancel stops the export, though the options chosen above stay stored. No also clears the
        // database's default filter, so the loader below is given an empty name.
        const int answer = AskYesNoCancel(QStringLiteral("Use the default filter\r\n") + db->FilterFile);
        if (answer == mrCancel)
            return false;
        if (answer == mrNo)
            db->FilterFile.clear();
    }
    return LoadFilterFile(db ? db->FilterFile : QString());
}

// The tree is built completely in memory. A break by the user or an error ends the loop early, but
// Finish still runs, so the count agrees with the nodes made up to then.
void BuildXMLDocument(const TQueue &Elements, QDomDocument &Doc, TQueue &EmptyComponents)
{
    TDatabase *db = Database();
    TXMLWriter writer(Doc, EmptyComponents);
    TComponentData s(db), t(db), m(db);
    for (int i = 1; i <= Elements.Size; ++i) {
        // The progress box is touched only at every fifth element, so a break takes effect with a
        // delay of up to four elements.
        if (i % 5 == 0 && ProgressBox) {
            ProgressBox->ShowDone(i);
            if (ProgressBox->Break())
                break;
        }
        const int e = Elements.GetItem(i);
        if (e <= 0 || db->IsDeleted(e))
            continue;
        try {
            // The three data objects are reused for all elements and must be emptied after each
            // one. Only the merged m is written. An error skips the emptying, but it also ends the
            // loop, so stale data does not reach another element.
            db->MergeComponentData(e, s, t, m);
            m.SetParentElement(e);
            writer.WriteElement(e, m);
            s.DisposeData();
            t.DisposeData();
            m.DisposeData();
        } catch (const std::exception &ex) {
            ErrorMsgExc(QStringLiteral("Error exporting XML"), &ex);
            break;
        }
    }
    writer.Finish();
}

// Returns true only when the file was written. The list of empty components is saved in either
// case, as it depends on the build and not on the write.
bool ExportElementsToXML(const TQueue &Elements, const QString &FileName)
{
    TDatabase *db = Database();
    if (!db)
        return false;
    bool written = false;
    TQueue empty(QString(), InMemory);
    QDomDocument doc;
    {
        // The block keeps the element files and the repetition history open during the build and
        // the write, and releases them before the list of empty components is saved.
        TElementFilesScope files(*db);
        TRepHistoryFileScope history;
        auto box = std::make_unique<TProgressBox>();
        box->ShowWithReportExt(QStringLiteral("Exporting to ") + FileName, QStringLiteral("XML Export Report"),
                               Elements.Size, false, true);
        // BuildXMLDocument finds the box through the global pointer. This scope is declared after
        // the box, so it is undone first and the global never points to a destroyed box.
        TValueScope<TProgressBox *> current(ProgressBox, box.get());
        BuildXMLDocument(Elements, doc, empty);
        try {
            // The declaration is put in front by hand because the document was started from a bare
            // root element. It matches the bytes that follow, as toByteArray gives UTF-8.
            RewriteFile(FileName, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + doc.toByteArray(1));
            written = true;
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error exporting XML"), &e);
        }
        box->CloseReportFile();
    }
    if (empty.Size > 0) {
        QDir().mkpath(db->XMLPath);
        // The timestamp keeps the lists of separate exports apart.
        empty.SaveToFile(db->XMLPath + QStringLiteral("/XML Empty Components (") + TimestampForFileName()
                         + QStringLiteral(").sub"));
    }
    return written;
}

QString ExchangeStartFolder(const QString &Remembered)
{
    return Remembered.isEmpty() ? Services().Collection().GetReportPath() : Remembered;
}

void ExportToXML(const TQueue &Elements, const QString &Name)
{
    TDatabase *db = Database();
    if (!db || !db->Opened() || !ChooseXMLExportOptions())
        return;
    QString start = db->DatabaseName + QStringLiteral(" (") + Name + u')';
    MakeValidFileName(start);
    QString file;
    GetFileFromBrowserNoCreate(ExchangeStartFolder(db->XMLPath), start + QStringLiteral(".xml"), ftXML, file);
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // The folder is remembered as the start for the next export. It also has to be set before the
    // steps below, which place the storage folder and the list of empty components in it.
    db->XMLPath = info.absolutePath();
    // The extension is fixed before the overwrite question, so that the question concerns the file
    // that will really be written.
    file = RemoveExt(file) + QStringLiteral(".xml");
    if (QFileInfo::exists(file) && !AskOverwriteFile(file, QString(), QStringLiteral("XML file")))
        return;
    XMLStoragePath.clear();
    if (XMLExportOptions.CreateStorage) {
        // For "notes.xml" the component files go below "notes_files/Elements" next to it.
        const QString folder = db->XMLPath + u'/' + QFileInfo(file).completeBaseName() + QStringLiteral("_files");
        QDir().mkpath(folder);
        XMLStoragePath = folder + QStringLiteral("/Elements");
        QDir().mkpath(XMLStoragePath);
    }
    // The export reads the database and the component files, not the window, so what is being
    // edited has to be saved first.
    Services().ElementWindow().SaveComponents();
    // A failed write leaves any older file in place: never open that one as if it were the export.
    if (ExportElementsToXML(Elements, file))
        ShellOpenWrittenFile(file);
}
