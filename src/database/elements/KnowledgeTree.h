#pragma once
// The knowledge tree: info/contents.dat holds one 37-byte node per element
// number (element N at byte (N - 1) x 37, no header). Nodes are linked by
// element numbers; each knows its parent, first and last child, its two
// siblings, the number of its descendants and of its children.
//
// Every access reads or writes one node, field by field, little-endian. Only
// a bulk pass holds the file's pages in memory, writing them back at its
// checkpoints and at its end.
#include <QByteArray>
#include <cstdint>

// The placing of a node relative to a target node (shared with the tree
// control of the knowledge-tree window).
enum TDropMode : uint8_t {
    dmNowhere,
    // Before the target, as its previous sibling.
    dmAbove,
    // As the target's last child.
    dmOnNode,
    // After the target; turned into one of the two above before a change.
    dmBelow,
};

struct THElement {
    bool Deleted = false;    //  0: unlinked from the tree (its element is deleted)
    int32_t Parent = 0;      //  1: 0 for the root
    int32_t FirstChild = 0;  //  5
    int32_t LastChild = 0;   //  9
    int32_t PrevSibling = 0; // 13
    int32_t NextSibling = 0; // 17
    int32_t Total = 0;       // 21: descendants, the node itself not counted
    int32_t Children = 0;    // 25: direct children
    int32_t _Unused1 = 0;    // 29: carried unchanged
    int32_t _Unused2 = 0;    // 33: carried unchanged

    // Takes the fields from the bytes of a node; fewer than 37 bytes read as
    // if padded with zeros.
    void Read(const QByteArray &bytes);
    // Takes the fields from the 37 bytes at data.
    void Read(const char *data);
    // The 37 bytes of the node.
    QByteArray Write() const;
    // The same into the 37 bytes at data.
    void Write(char *data) const;

    bool operator==(const THElement &) const = default;
};
