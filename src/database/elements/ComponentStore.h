#pragma once
// The framing of the component store info/compon.dat: one record per element,
// addressed by the byte offset of its marker, back to back as appended:
//   marker  u16  54321 (0xD431)
//   length  u16  payload bytes that follow
//   payload      opaque here
// The slot size of a record (the largest length ever written at its offset)
// is kept by the owner of the offset, not in the file. A record rewritten with
// a shorter payload leaves the rest of its slot unused; one that outgrew its
// slot is appended anew.
//
// TComponentBuffer holds one record's payload while it is built and written,
// or read and taken apart. No operation throws to its caller. Nothing is
// kept open between calls, except while a bulk pass holds the component file
// (HoldComponentFile): then the records of the open collection are written
// through one stream kept open, each straight to the file as before, unless
// the pass also holds the appends of element records (HoldComponentAppends),
// which then wait in memory for FlushComponentFile.
#include <QByteArray>
#include <QString>
#include <cstdint>

inline constexpr uint16_t ComponentMarker = 54321;
// The capacity the component data gives its buffers.
inline constexpr uint16_t ComponentBufferCapacity = 40400;

class TComponentBuffer {
public:
    // A buffer of size bytes for the components of element ElementNo (which
    // only names it in messages).
    TComponentBuffer(uint16_t size, int32_t ElementNo);

    // Copies Count bytes to the write position and advances it; a copy past
    // the capacity is reported and changes nothing.
    void WriteToBuffer(const void *Source, uint16_t Count);
    void WriteToBuffer(const QByteArray &bytes);
    // Copies Count bytes from the read position and advances it. The reader
    // checks its sizes against the loaded length; a read past the capacity
    // gives zeros for the missing bytes.
    void ReadFromBuffer(void *Dest, uint16_t Count);
    QByteArray ReadFromBuffer(uint16_t Count);
    // Bytes written so far (the distance from the start to the position).
    uint16_t Size() const;
    // Places the position size bytes from the start.
    void SetSize(uint16_t size);

    // Reads the record at offset At of the open collection's component file
    // (LoadBufferFromFile); the position stands at the start afterwards.
    uint16_t LoadBuffer(int32_t &At);
    // Reads the record at offset At of Filename into the buffer and returns
    // its length (0 for At = -1). A wrong marker or an offset past the end is
    // reported and sets At to -1; a record longer than the capacity is
    // reported and not read (the result is 0, At stays).
    uint16_t LoadBufferFromFile(const QString &Filename, int32_t &At);
    // Writes the Size() bytes as one record into Filename (empty: the open
    // collection's component file): in place at At when a marker stands
    // there, else appended (At below 0, past the end, or at a place without a
    // marker, the last two after a report). Returns the record's offset;
    // MaxSize is the slot size, kept for a rewrite in place and grown to the
    // length written.
    int32_t SaveBufferAs(const QString &Filename, int32_t At, uint16_t &MaxSize);
    // Whether the last SaveBufferAs wrote its record (its failures are
    // reported, not raised).
    bool Saved() const { return FSaved; }

    uint16_t BufferSize() const { return FBufferSize; }
    int32_t BufferParent() const { return FBufferParent; }
    // The bytes written or loaded so far; the rest of the capacity reads as
    // zeros.
    const char *Buffer() const { return FBuffer.constData(); }

private:
    // Grows (with zeros) to hold at least size bytes.
    void Reach(qsizetype size);

    // Grows as bytes are written or loaded, up to the capacity FBufferSize.
    QByteArray FBuffer;
    qsizetype FPos = 0;
    uint16_t FBufferSize = 0;
    int32_t FBufferParent = 0;
    bool FSaved = false;
};

// The component file of the open collection: <collection folder>/info/compon.dat.
QString ComponentFileName();

// Nested: from the first hold to the last release the open collection's
// component file stays open for SaveBufferAs (a pass of many saves spares
// finding, opening and closing the file for each).
void HoldComponentFile();
void ReleaseComponentFile();
// Nested within a hold of the file, for a pass whose element records wait in
// memory too: the element records appended to the component file wait in
// memory, in the order of their offsets, until FlushComponentFile, which the
// pass calls before it writes the element records that point to them. Reads
// of the waiting records, rewrites of them and saves of other records (which
// may be pointed to from files that do not wait) write them first; so do the
// last release and a megabyte waiting.
void HoldComponentAppends();
void ReleaseComponentAppends();
// Writes the element records waiting in memory. Throws EWriteError; the
// records that could not be written are dropped, and the element records
// that pointed to them point to no components instead.
void FlushComponentFile();
// Drops the element records waiting in memory unwritten (a pass whose
// writes failed lets go of everything it holds; the element records that
// point to them are dropped too).
void AbandonComponentAppends();
