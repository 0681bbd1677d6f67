/*
 * Reads an XML collection in one pass over a stream and answers questions about its nodes
 * afterwards. TReader keeps a stack of the open elements: Start decides from the parent's kind
 * which value a new element is, and End turns the text stored since then into a start and a
 * length. The store is only appended to while reading, so nested values are overlapping ranges of
 * the same characters. A node's references are gathered on the stack and written to FRefs when it
 * closes. The query methods look them up there and copy the text out; after a failed Read they
 * find no nodes.
 */
#include "exchange/xml/XmlNodes.h"

#include <QIODevice>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The element names the reading looks at.
enum TName : uint8_t {
    // The order matters twice: nLastRepetition to nRepHist run parallel to xfLastRepetition to
    // xfRepHist, and each value is a bit number in TOpen::Seen, which has room for 32.
    nOther,
    nNode,
    nID,
    nType,
    nOrdinal,
    nTitle,
    nContent,
    nQuestion,
    nAnswer,
    nImage,
    nSound,
    nURL,
    nName,
    nText,
    nLearningData,
    nLastRepetition,
    nInterval,
    nLapses,
    nRepetitions,
    nAFactor,
    nUFactor,
    nRepHist,
};

TName nameOf(QStringView name)
{
    static const std::array<std::pair<const char16_t *, TName>, 21> names{{
        {u"QuorvalenElement", nNode},
        {u"ID", nID},
        {u"Type", nType},
        {u"Ordinal", nOrdinal},
        {u"Title", nTitle},
        {u"Content", nContent},
        {u"Question", nQuestion},
        {u"Answer", nAnswer},
        {u"Image", nImage},
        {u"Sound", nSound},
        {u"URL", nURL},
        {u"Name", nName},
        {u"Text", nText},
        {u"LearningData", nLearningData},
        {u"LastRepetition", nLastRepetition},
        {u"Interval", nInterval},
        {u"Lapses", nLapses},
        {u"Repetitions", nRepetitions},
        {u"AFactor", nAFactor},
        {u"UFactor", nUFactor},
        {u"RepHist", nRepHist},
    }};
    // The comparison is exact, so id or x:ID comes out as nOther. Such an element still goes on
    // the stack, and its text still belongs to the values around it.
    for (const auto &[text, code] : names)
        if (name == QStringView(text))
            return code;
    return nOther;
}

// An ID text that the import takes as an element number.
bool usableID(const QString &text)
{
    // toInt fails for an empty text, for other characters and for numbers beyond int, so " 12 " is
    // usable while "12a", "-1" and "3000000000" are not.
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok && id >= 0;
}

} // namespace

// The reading of one document: a stack of the open elements, each knowing
// what it belongs to and which of its children's names it has met.
class TXMLNodes::TReader {
public:
    explicit TReader(TXMLNodes &nodes) : N(nodes) {}

    // Pulls tokens until the end or the first reason to refuse the document. An early return
    // leaves elements open and nodes without references; TXMLNodes::Read then drops everything.
    TXMLReadResult Read(QIODevice &device, int maxDepth)
    {
        QXmlStreamReader reader(&device);
        // Names are taken as written, prefixes included, as the document
        // tree takes them.
        reader.setNamespaceProcessing(false);
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::DTD:
                // The raw text is searched as well as the parsed declarations, so a document type
                // that merely holds these characters, even in a comment, is refused too.
                if (!reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY")))
                    return xrEntities;
                break;
            case QXmlStreamReader::EntityReference:
                return xrEntities;
            case QXmlStreamReader::StartElement:
                // Tested before the element goes on the stack: with maxDepth 3, the third element
                // finds two open ones and passes, the fourth finds three and ends the reading.
                if (int(Stack.size()) >= maxDepth)
                    return xrTooDeep;
                Start(nameOf(reader.qualifiedName()));
                break;
            case QXmlStreamReader::EndElement:
                End();
                break;
            case QXmlStreamReader::Characters:
                if (Capturing > 0 && !reader.isWhitespace())
                    N.Store(reader.text());
                break;
            default:
                break;
            }
        }
        // atEnd is also true after an error, so only hasError tells a broken document from a
        // complete one.
        return reader.hasError() ? xrMalformed : xrRead;
    }

private:
    enum TKind : uint8_t { kOther, kNode, kContent, kImage, kSound, kLearning };

    struct TOpen {
        // Depends on the parent's kind as well as on the name: an Image is kImage only directly in
        // a Content.
        TKind Kind = kOther;
        TName Name = nOther;
        // Set for the first Content of a node, the only one that gives Question and Answer; later
        // ones still give media.
        bool FirstContent = false;
        // The stack level of the node the element belongs to (itself for a
        // node); -1 for none.
        int NodeLevel = -1;
        // The names of the children met so far, one bit each.
        uint32_t Seen = 0;
        // Its first ID child.
        bool HasID = false;
        int64_t IDStart = 0;
        uint32_t IDLength = 0;
        // Its entry in FParents once a node lies in it (elements other than
        // nodes).
        int32_t ParentEntry = -1;
        // What the element's text is kept as: the ID of its parent, or a
        // value of its node.
        bool CaptureID = false;
        bool Capture = false;
        TXMLField Field = xfID;
        uint8_t Slot = 0;
        // The stored length when the element opened. One start serves both captures, since an ID
        // element is never passed to Keep.
        int64_t CaptureStart = 0;
        // ---- Nodes ----
        int32_t Node = -1;
        // Held here until the node closes: a child node closes earlier and writes its own
        // references, which would otherwise fall between these and break the contiguous run in
        // FRefs.
        std::vector<TRef> Refs;
        // True while the whole text is still wanted; the node then counts once in Capturing.
        bool Whole = false;
        int64_t WholeStart = 0;
        std::array<uint8_t, 7> Media{};
    };

    // Marks the name met among the children of the element at level; true
    // the first time.
    bool First(TOpen &parent, TName name)
    {
        const uint32_t bit = uint32_t(1) << name;
        const bool first = (parent.Seen & bit) == 0;
        parent.Seen |= bit;
        return first;
    }

    void Keep(TOpen &open, TXMLField field, uint8_t slot = 0)
    {
        // Capturing rises once here and falls once in End. A miscount would either lose text or
        // store text that no value reads.
        open.Capture = true;
        open.Field = field;
        open.Slot = slot;
        open.CaptureStart = N.FStored;
        ++Capturing;
    }

    // A media value of the list at index (0 to 6) for the next of its two
    // slots.
    void KeepMedia(TOpen &open, TOpen &node, int index)
    {
        // The slot is the count before it rises: the first URL gets slot 0, the second slot 1, and
        // a third is passed over.
        uint8_t &count = node.Media[size_t(index)];
        if (count < 2)
            Keep(open, TXMLField(xfImageURL + index), count++);
    }

    // Classifies the element against its parent, opens the captures it needs and pushes it last,
    // because parent and node are references into Stack that the push may invalidate.
    void Start(TName name)
    {
        TOpen open;
        open.Name = name;
        if (!Stack.empty()) {
            TOpen &parent = Stack.back();
            // An ID is captured below elements of every name, not just nodes, because ParentID
            // also answers for other parents.
            if (name == nID && First(parent, nID)) {
                open.CaptureID = true;
                open.CaptureStart = N.FStored;
                ++Capturing;
            }
            if (parent.NodeLevel >= 0) {
                TOpen &node = Stack[size_t(parent.NodeLevel)];
                open.NodeLevel = parent.NodeLevel;
                switch (parent.Kind) {
                case kNode:
                    switch (name) {
                    case nType:
                        if (First(parent, name))
                            Keep(open, xfType);
                        break;
                    case nOrdinal:
                        if (First(parent, name))
                            Keep(open, xfOrdinal);
                        break;
                    case nTitle:
                        if (First(parent, name))
                            Keep(open, xfTitle);
                        break;
                    case nContent:
                        open.Kind = kContent;
                        open.FirstContent = First(parent, name);
                        break;
                    case nLearningData:
                        if (First(parent, name)) {
                            open.Kind = kLearning;
                            // An empty reference, there so that Has can tell that LearningData was
                            // met. The values below it get references of their own.
                            node.Refs.push_back({N.FStored, 0, xfLearningData, 0});
                        }
                        break;
                    default:
                        break;
                    }
                    break;
                case kContent:
                    if (name == nImage)
                        open.Kind = kImage;
                    else if (name == nSound)
                        open.Kind = kSound;
                    else if (parent.FirstContent && (name == nQuestion || name == nAnswer) && First(parent, name))
                        Keep(open, name == nQuestion ? xfQuestion : xfAnswer);
                    break;
                case kImage:
                    if (name == nURL || name == nName || name == nAnswer)
                        KeepMedia(open, node, name == nURL ? 0 : name == nName ? 1 : 2);
                    break;
                case kSound:
                    // The index is the distance from xfImageURL, with the Image fields at 0 to 2:
                    // the Answer of a Sound has index 6 and becomes xfSoundAnswer.
                    if (name == nURL || name == nText || name == nName || name == nAnswer)
                        KeepMedia(open, node, name == nURL ? 3 : name == nText ? 4 : name == nName ? 5 : 6);
                    break;
                case kLearning:
                    // The distance carries over between the two enumerations: Interval is 1 after
                    // LastRepetition in both and becomes xfInterval.
                    if (name >= nLastRepetition && name <= nRepHist && First(parent, name))
                        Keep(open, TXMLField(xfLastRepetition + (name - nLastRepetition)));
                    break;
                default:
                    break;
                }
            }
            if (name == nNode) {
                TNode node;
                if (parent.Kind == kNode) {
                    node.Parent = parent.Node;
                    N.FNodes[size_t(parent.Node)].HasChildNode = true;
                } else {
                    // One entry serves all nodes directly in this element. It starts as xfText,
                    // meaning no ID, because the ID may still follow the node; End fills it in
                    // when the parent closes.
                    if (parent.ParentEntry < 0) {
                        parent.ParentEntry = int32_t(N.FParents.size());
                        N.FParents.push_back({0, 0, xfText, 0});
                    }
                    // Entry 0 becomes -2 and entry 3 becomes -5, which leaves -1 for the document
                    // and the numbers from 0 on for nodes.
                    node.Parent = -2 - parent.ParentEntry;
                }
                open.Node = int32_t(N.FNodes.size());
                N.FNodes.push_back(node);
            }
        } else if (name == nNode) {
            open.Node = int32_t(N.FNodes.size());
            N.FNodes.push_back(TNode());
        }
        if (name == nNode) {
            open.Kind = kNode;
            // The level the node is about to get on the stack. It replaces the level of a
            // surrounding node, so the values below go to the inner one.
            open.NodeLevel = int(Stack.size());
            // The whole text is captured from the start, since it shows only later whether a
            // usable ID makes it unnecessary.
            open.Whole = true;
            open.WholeStart = N.FStored;
            ++Capturing;
        }
        Stack.push_back(std::move(open));
    }

    // Closes the top element: its text goes to its node, its ID to its parent, and a node's
    // references to FRefs. The pop comes last, as open refers to the top entry.
    void End()
    {
        if (Stack.empty())
            return;
        TOpen &open = Stack.back();
        const uint32_t length = uint32_t(std::min<int64_t>(N.FStored - open.CaptureStart, UINT32_MAX));
        if (open.Capture) {
            --Capturing;
            Stack[size_t(open.NodeLevel)].Refs.push_back({open.CaptureStart, length, open.Field, open.Slot});
        }
        if (open.CaptureID) {
            --Capturing;
            // Start sets CaptureID only below an open element, so the stack has at least two
            // entries here.
            TOpen &parent = Stack[Stack.size() - 2];
            parent.HasID = true;
            parent.IDStart = open.CaptureStart;
            parent.IDLength = length;
            // A node with an ID the import can take needs no whole text.
            if (parent.Kind == kNode && parent.Whole && usableID(N.Slice(parent.IDStart, parent.IDLength))) {
                parent.Whole = false;
                --Capturing;
            }
        }
        if (open.Kind == kNode) {
            // This range also covers the text of nodes nested in this one.
            if (open.Whole) {
                --Capturing;
                open.Refs.push_back({open.WholeStart, uint32_t(std::min<int64_t>(N.FStored - open.WholeStart, UINT32_MAX)),
                                     xfText, 0});
            }
            if (open.HasID)
                open.Refs.push_back({open.IDStart, open.IDLength, xfID, 0});
            TNode &node = N.FNodes[size_t(open.Node)];
            // Nodes close from the inside out, so the runs in FRefs follow the order of closing
            // and FirstRef ties each node to its own.
            node.FirstRef = int64_t(N.FRefs.size());
            node.RefCount = uint32_t(open.Refs.size());
            N.FRefs.insert(N.FRefs.end(), open.Refs.begin(), open.Refs.end());
        } else if (open.ParentEntry >= 0 && open.HasID) {
            N.FParents[size_t(open.ParentEntry)] = {open.IDStart, open.IDLength, xfID, 0};
        }
        Stack.pop_back();
    }

    TXMLNodes &N;
    std::vector<TOpen> Stack;
    // The values being read now: character data is kept while there is one.
    int Capturing = 0;
};

TXMLNodes::TXMLNodes() = default;
TXMLNodes::~TXMLNodes() = default;

TXMLReadResult TXMLNodes::Read(QIODevice &device, int maxDepth)
{
    FChunks.clear();
    FStored = 0;
    FNodes.clear();
    FRefs.clear();
    FParents.clear();
    const TXMLReadResult result = TReader(*this).Read(device, maxDepth);
    if (result != xrRead) {
        FChunks.clear();
        FStored = 0;
        FNodes.clear();
        FRefs.clear();
        FParents.clear();
    }
    return result;
}

void TXMLNodes::Store(QStringView text)
{
    while (!text.isEmpty()) {
        // ChunkSize is a power of two, so the mask gives the place in the chunk and the shift its
        // index. With 1048570 characters stored, a text of 10 puts 6 into chunk 0 and 4 into chunk
        // 1.
        const int64_t at = FStored & (ChunkSize - 1);
        if (at == 0 && size_t(FStored >> ChunkBits) == FChunks.size())
            FChunks.push_back(std::make_unique<QChar[]>(size_t(ChunkSize)));
        const qsizetype n = qsizetype(std::min<int64_t>(ChunkSize - at, text.size()));
        std::memcpy(FChunks[size_t(FStored >> ChunkBits)].get() + at, text.data(), size_t(n) * sizeof(QChar));
        FStored += n;
        text = text.mid(n);
    }
}

// Copies a range out chunk by chunk; it must lie within what is stored. Length 0 touches no chunk,
// which matters because the start may then be the very end of the last one.
QString TXMLNodes::Slice(int64_t start, uint32_t length) const
{
    QString text(qsizetype(length), Qt::Uninitialized);
    int64_t from = start;
    qsizetype done = 0;
    while (done < qsizetype(length)) {
        const int64_t at = from & (ChunkSize - 1);
        const qsizetype n = qsizetype(std::min<int64_t>(ChunkSize - at, qsizetype(length) - done));
        std::memcpy(text.data() + done, FChunks[size_t(from >> ChunkBits)].get() + at, size_t(n) * sizeof(QChar));
        done += n;
        from += n;
    }
    return text;
}

const TXMLNodes::TRef *TXMLNodes::Find(int node, TXMLField field, int slot) const
{
    if (node < 0 || node >= Count())
        return nullptr;
    const TNode &n = FNodes[size_t(node)];
    // A linear search is enough: a node has at most 29 references, 14 of them media.
    for (uint32_t k = 0; k < n.RefCount; ++k) {
        const TRef &ref = FRefs[size_t(n.FirstRef + k)];
        if (ref.Field == field && ref.Slot == slot)
            return &ref;
    }
    return nullptr;
}

bool TXMLNodes::Has(int node, TXMLField field, int slot) const
{
    return Find(node, field, slot) != nullptr;
}

QString TXMLNodes::Text(int node, TXMLField field, int slot) const
{
    const TRef *ref = Find(node, field, slot);
    return ref ? Slice(ref->Start, ref->Length) : QString();
}

bool TXMLNodes::HasChildNode(int node) const
{
    return node >= 0 && node < Count() && FNodes[size_t(node)].HasChildNode;
}

bool TXMLNodes::ParentHasID(int node) const
{
    if (node < 0 || node >= Count())
        return false;
    // A parent node has its ID among its own references; for another element, -5 leads back to
    // entry 3 of FParents.
    const int32_t parent = FNodes[size_t(node)].Parent;
    if (parent >= 0)
        return Has(parent, xfID);
    return parent <= -2 && FParents[size_t(-2 - parent)].Field == xfID;
}

QString TXMLNodes::ParentID(int node) const
{
    if (node < 0 || node >= Count())
        return QString();
    const int32_t parent = FNodes[size_t(node)].Parent;
    if (parent >= 0)
        return Text(parent, xfID);
    if (parent <= -2) {
        const TRef &ref = FParents[size_t(-2 - parent)];
        if (ref.Field == xfID)
            return Slice(ref.Start, ref.Length);
    }
    return QString();
}

int64_t TXMLNodes::MemoryUsed() const
{
    // Chunks count in full, 2 MiB each, even when partly filled. A deque has no capacity to ask
    // for, so those two count by their elements.
    return int64_t(FChunks.size()) * ChunkSize * int64_t(sizeof(QChar)) + int64_t(FNodes.size()) * int64_t(sizeof(TNode))
           + int64_t(FRefs.size()) * int64_t(sizeof(TRef)) + int64_t(FParents.capacity()) * int64_t(sizeof(TRef));
}
