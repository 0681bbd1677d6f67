#pragma once
// The text of an HTML page kept in a file (a page of the collection, a page
// imported or handed to an export), read the way the browser engine shows it,
// and written so that it reads back the same.
//
// Reading: a byte-order mark decides first (as DecodeText); else the
// character set that the page declares in a <meta> tag of its head (the
// "charset" attribute, or the "charset=" of the content of an http-equiv
// "Content-Type"); else UTF-8 when the bytes are valid UTF-8, else the ANSI
// code page. As browsers do, "iso-8859-1", "us-ascii" and their aliases read
// as Windows-1252, and a UTF-16 declaration in an 8-bit file as UTF-8. A
// declaration the system does not know counts as none; so does a UTF-8
// declaration over bytes that are not UTF-8 (a page written in the code page
// under it), which are read in the code page.
//
// Writing: a page that declares UTF-8 is written as UTF-8; any other page as
// 8-bit text in the ANSI code page with the characters it cannot hold as
// numeric character references ("&#<code>;"). When those bytes would not
// read back as the same text (a declared set other than the code page, or
// 8-bit bytes that happen to form UTF-8), every character beyond ASCII is
// written as a reference, which reads the same in every declared set.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The character set the page declares in a <meta> tag, lower case, without
// blanks or quotes; empty when none. The tags are looked for up to the first
// "<body" tag, and at least in the first 1024 bytes; comments are skipped.
QByteArray DeclaredPageCharset(QByteArrayView Bytes);
// The page's text from its bytes. Exact (when given) tells whether the bytes
// were all read as characters of their set (false: bytes that the set does
// not hold were replaced, so writing the text back would change them).
QString StoredPageText(const QByteArray &Bytes, bool *Exact = nullptr);
// The bytes of the page's file for its text.
QByteArray StoredPageBytes(const QString &HTML);

// StoredPageText of the whole file, read with read access only
// (ReadLearnersFile: empty when missing or unreadable, the failure reported):
// a page's text is shown, searched and exported also when the page may not be
// written, as the learner's own page that a member links to where it is
// (marked read-only, or another user's). Whoever writes the page back finds
// such a page refused by the write (WriteStoredPage).
QString ReadStoredPage(const QString &File);
// Replaces the file by StoredPageBytes (WriteStringToTextFile); true when
// written.
bool WriteStoredPage(const QString &File, const QString &HTML);
