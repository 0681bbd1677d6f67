#pragma once
// The QuorvalenElement nodes of an XML collection file, read as a stream into
// a compact form instead of a document tree. For each node, in document
// order, it keeps what the import reads of it, each value being the text of
// an element as the document tree gives it (all character data below the
// element, runs of white space alone left out):
// - the first child named ID, Type, Ordinal, Title and LearningData;
// - the first Question and the first Answer of its first Content;
// - the first two of each media list (every URL, Name and Answer below an
//   Image, and every URL, Text, Name and Answer below a Sound, of every
//   Content);
// - the first LastRepetition, Interval, Lapses, Repetitions, AFactor,
//   UFactor and RepHist of its first LearningData;
// - its whole text, when its ID is missing or no whole number of 0 or more
//   (the import reports it);
// - whether it has a QuorvalenElement child, and the first ID child of its
//   parent element.
// The character data lies once in memory however deeply the elements that
// read it are nested, and only the data that some value reads; so a file
// costs about its text and a few bytes per value.
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class QIODevice;

enum TXMLField : uint8_t {
    xfID,
    xfType,
    xfOrdinal,
    xfTitle,
    xfQuestion,
    xfAnswer,
    xfLearningData,
    xfLastRepetition,
    xfInterval,
    xfLapses,
    xfRepetitions,
    xfAFactor,
    xfUFactor,
    xfRepHist,
    // The media lists: slots 0 and 1.
    xfImageURL,
    xfImageName,
    xfImageAnswer,
    xfSoundURL,
    xfSoundText,
    xfSoundName,
    xfSoundAnswer,
    // The node's whole text (see above).
    xfText,
};

enum TXMLReadResult : uint8_t {
    xrRead,
    // Not well-formed XML.
    xrMalformed,
    // A document type that declares entities.
    xrEntities,
    // Elements nested deeper than the limit.
    xrTooDeep,
};

class TXMLNodes {
public:
    TXMLNodes();
    ~TXMLNodes();
    TXMLNodes(const TXMLNodes &) = delete;
    TXMLNodes &operator=(const TXMLNodes &) = delete;

    // Reads the document from the device (what was read before is dropped);
    // stops at the first element nested deeper than maxDepth levels (the
    // document element is level 1). Nothing is kept unless the result is
    // xrRead.
    TXMLReadResult Read(QIODevice &device, int maxDepth);

    // The nodes, numbered from 0 in document order (a parent before its
    // children).
    int Count() const { return int(FNodes.size()); }
    // Whether the node has the value (an element of that name was there),
    // and its text (empty when it has none).
    bool Has(int node, TXMLField field, int slot = 0) const;
    QString Text(int node, TXMLField field, int slot = 0) const;
    bool HasChildNode(int node) const;
    // The first ID child of the node's parent element: whether there is one
    // (the document has no ID) and its text.
    bool ParentHasID(int node) const;
    QString ParentID(int node) const;
    // The bytes the read form takes, for the measurements.
    int64_t MemoryUsed() const;

    // One value: where its text lies in the character store.
    struct TRef {
        int64_t Start = 0;
        uint32_t Length = 0;
        TXMLField Field = xfID;
        uint8_t Slot = 0;
    };
    // One node: its values (contiguous in FRefs), its parent and flags.
    struct TNode {
        int64_t FirstRef = 0;
        uint32_t RefCount = 0;
        // >= 0 a node; <= -2 the element -(Parent + 2) of FParents; -1 the
        // document.
        int32_t Parent = -1;
        bool HasChildNode = false;
    };

private:
    class TReader;
    const TRef *Find(int node, TXMLField field, int slot) const;
    QString Slice(int64_t start, uint32_t length) const;
    // The character store: chunks of ChunkSize characters.
    static constexpr int ChunkBits = 20;
    static constexpr int64_t ChunkSize = int64_t(1) << ChunkBits;
    std::vector<std::unique_ptr<QChar[]>> FChunks;
    int64_t FStored = 0;
    void Store(QStringView text);
    std::deque<TNode> FNodes;
    std::deque<TRef> FRefs;
    // The first ID child of parent elements that are not nodes (Length and
    // Start; Field xfID when there is one, else xfText).
    std::vector<TRef> FParents;
};
