#pragma once
// The rich edit (a QTextEdit) with RTF texts: loading and saving through the
// one RTF codec, its plain text as the registries name texts, and replacing
// every occurrence of a text in it.
#include <QByteArray>
#include <QString>
#include <QTextDocument>

class QTextEdit;

// Replaces the rich edit's content by the RTF's; the edit is left unmodified.
void LoadRichEditRTF(QTextEdit *RichEdit, const QByteArray &RTF);
// The rich edit's content as RTF.
QByteArray RichEditRTF(const QTextEdit *RichEdit);
// The rich edit's text with CR LF between paragraphs and at line breaks.
QString RichEditPlainText(const QTextEdit *RichEdit);

// Replaces every occurrence of Old (found with the flags: case, whole words)
// by New inside one undo step, resuming after each inserted text; the
// replacement takes the formatting of the replaced text's first character.
// True when anything was replaced; an empty Old replaces nothing.
bool ReplaceAllInRichEdit(QTextEdit *RichEdit, const QString &Old, const QString &New,
                          QTextDocument::FindFlags SearchTypes = {});
