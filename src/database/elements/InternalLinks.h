#pragma once
// Links inside the open collection: to an element by number or by title, to a
// registry member, or to the file of a file-space slot. They stand in HTML
// texts (also as anchor targets) and reach the program as the address the
// embedded browser is about to follow; the work is posted to the element
// window. A collection import also records here which slots its files got, so
// that links in the imported texts can be renumbered afterwards.
#include "core/ServiceTypes.h"
#include "core/WindowMessages.h"

#include <QString>

class TQueue;

inline const QString ElementNoLink = QStringLiteral("QuorvalenElementNo=(");
inline const QString ElementTitleLink = QStringLiteral("QuorvalenElementTitle=(");
inline const QString RegistryMemberLink = QStringLiteral("QuorvalenRegistryMember=(");
inline const QString SlotFileLink = QStringLiteral("QuorvalenSlotFile=(");

// Acts on every internal link form that the (percent-encoded or decoded)
// address holds, in the order element number, title, registry member, slot;
// true when it held any (the caller then cancels the navigation). A link comes
// from texts of any origin, so every number is checked against the open
// collection first: an element outside the collection, a member that a
// registry does not hold, an unknown registry type, a member of the script
// registry or the slot of one (a link never runs a program) or a slot outside
// the file space is reported and posts nothing. A value that is not a
// number ends the work. The element window gets WM_QV_GOTOELEMENT,
// WM_QV_OPENREGISTRYLINK and WM_QV_OPENSLOTFILE.
bool ProcessInternalHyperlink(const QString &URL);

// ---- Import bookkeeping ----
// Alive only while a collection import integrates registry files (the import
// creates both queues before and frees both after): position n of the slot map
// holds the new slot of the file that was slot n in the imported collection;
// the renumbering list holds the new slots of text files with internal links
// or slot-relative image paths, to be rewritten after the import.
extern TQueue *ImportedSlotMap;
extern TQueue *SlotsToRenumber;

// Records the new slot of an integrated file whose base name is its old slot
// (a name beyond the largest slot of a file space is no slot file);
// nothing unless both import queues exist.
void RecordImportedSlot(TRegistryType RType, int Posit, const QString &FileName);
// True when the file (as raw 8-bit text, compared upper-cased) holds a
// slot-relative image source or an anchor to a slot file or an element number.
// Throws EFOpenError when the file cannot be read.
bool HasInternalReferences(const QString &FileName);
