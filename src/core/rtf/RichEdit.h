#pragma once
// The rich edit (a QTextEdit) with RTF texts: loading and saving through the
// one RTF codec, its plain text as the registries name texts, and finding and
// replacing a learner's text in it (and in a plain text edit).
#include <QByteArray>
#include <QString>
#include <QTextDocument>

class QPlainTextEdit;
class QTextCursor;
class QTextEdit;

// Replaces the rich edit's content by the RTF's; the edit is left unmodified.
void LoadRichEditRTF(QTextEdit *RichEdit, const QByteArray &RTF);
// The rich edit's content as RTF.
QByteArray RichEditRTF(const QTextEdit *RichEdit);
// The rich edit's text with CR LF between paragraphs and at line breaks.
QString RichEditPlainText(const QTextEdit *RichEdit);

// QTextDocument::find of Text from position From with the flags (case, whole
// words, backward), but without FindCaseSensitively letters match all their
// case forms by the program's rule for a learner's words
// (platform/WordCase.h). A null cursor when there is none.
QTextCursor FindInDocument(QTextDocument *Document, const QString &Text, int From,
                           QTextDocument::FindFlags Flags = {});
// The edit's find: the next occurrence after its selection (FindInDocument),
// selected and shown; false, with the selection kept, when there is none.
bool FindInTextEdit(QTextEdit *Edit, const QString &Text, QTextDocument::FindFlags Flags = {});
bool FindInTextEdit(QPlainTextEdit *Edit, const QString &Text, QTextDocument::FindFlags Flags = {});

// Replaces every occurrence of Old (found with the flags: case, whole words)
// by New inside one undo step, resuming after each inserted text; the
// replacement takes the formatting of the replaced text's first character.
// True when anything was replaced; an empty Old replaces nothing.
bool ReplaceAllInRichEdit(QTextEdit *RichEdit, const QString &Old, const QString &New,
                          QTextDocument::FindFlags SearchTypes = {});
