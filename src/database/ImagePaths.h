#pragma once
// Image paths in the HTML texts of a collection. An HTML text is the file of a
// file-space slot, named after the slot; its pictures may lie in the folder
// "<slot>_files" beside it. Saved texts write image sources with the storage
// tokens (core/Drives.h); pages of older generations, or pages moved between
// slots, carry other forms. These routines correct the sources of a page that
// is about to be shown, rebase "<slot>_files" references when a page is saved
// into another slot, and clean a text before it is saved.
#include <QString>

// Set by the HTML component when its paste or delete command changed the
// text since it was loaded; such a text is filtered before it is saved.
extern bool HTMLChangedByPasteOrDelete;

// The number at the end of a path: the digits after the last ".", "/" or "\";
// 0 when that last part is empty or holds any other character.
int SlotNumberFromPath(const QString &Path);
// SlotNumberFromPath of the file name without its extension.
int SlotNumberFromFileName(const QString &FileName);
// False when the image tag's source (right after SRC= and a double quote,
// compared upper-cased) begins with "HTTP://", "HTTPS://", "FILE://" or
// "MK:@MSITSTORE"; true otherwise.
bool IsLocalImageSource(const QString &TagText);

// Makes the image sources of the page of slot file FileName usable by the
// browser: "about:" prefixes go, references to a "<slot>_files" folder become
// absolute paths in the collection's file space, other local sources become
// primary storage tokens. A file not named after a slot is reported and the
// page keeps its sources.
void CorrectImagePathsInHTML(const QString &FileName, QString &HTML);

// The slot of the first "<slot>_files/" (or "_files\") reference in Text, 0
// when there is none or no number stands before "_files". FolderPart gets the
// reference from after the nearest double quote before it up to and with
// "_files/", with "/" for every "\".
int SlotFilesFolderFromPath(const QString &Text, QString &FolderPart);
// Points the "<slot>_files" references of a page (outside the storage tokens)
// at the same folder as seen from slot NewSlot; true when they changed.
bool RebaseSlotFilesPaths(QString &HTML, int NewSlot);

// Cleans an HTML text and writes it to FileName as a stored page (see
// StoredPages.h: 8-bit text in the system's code page with references for the
// characters beyond it, unless the page declares UTF-8): search highlights go,
// an edited text goes through the HTML filter, empty wrappers are peeled,
// absolute element paths become storage tokens and, when the text moves from
// SourceSlot to another TargetSlot (not 0), its "<slot>_files" references are
// rebased. False, writing nothing, when the text is not (or no longer) HTML.
bool CleanAndWriteHTMFile(QString &HTML, const QString &FileName, int SourceSlot, int TargetSlot);
