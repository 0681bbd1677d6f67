/*
 * Connects the text edits to the RTF codec and searches their documents. Loading and saving hand
 * the edit's document to RTFToDocument and DocumentToRTF. The edits' find and the replacing of all
 * occurrences both go through FindInDocument, so they agree on what a match is. A match travels as
 * a QTextCursor whose selection covers it, and a null cursor means there is none.
 */
#include "core/rtf/RichEdit.h"

#include "core/rtf/RtfCodec.h"

#include "platform/WordCase.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

void LoadRichEditRTF(QTextEdit *RichEdit, const QByteArray &RTF)
{
    RichEdit->clear();
    RTFToDocument(RTF, *RichEdit->document());
    // Filling the document marks it as modified, so the flag is cleared last.
    RichEdit->document()->setModified(false);
}

QByteArray RichEditRTF(const QTextEdit *RichEdit)
{
    return DocumentToRTF(*RichEdit->document());
}

QString RichEditPlainText(const QTextEdit *RichEdit)
{
    QString text = RichEdit->document()->toRawText();
    text.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
    text.replace(QChar(QChar::LineSeparator), QStringLiteral("\r\n"));
    text.replace(QChar(QChar::Nbsp), QChar(u' '));
    return text;
}

bool ReplaceAllInRichEdit(QTextEdit *RichEdit, const QString &Old, const QString &New,
                          QTextDocument::FindFlags SearchTypes)
{
    if (!RichEdit || Old.isEmpty())
        return false;
    QTextDocument *doc = RichEdit->document();
    bool replaced = false;
    QTextCursor edit(doc);
    edit.beginEditBlock();
    int resume = 0;
    for (;;) {
        QTextCursor found = FindInDocument(doc, Old, resume, SearchTypes);
        if (found.isNull())
            break;
        // The format of the match's first character (a cursor's format is
        // that of the character before it).
        QTextCursor first(doc);
        first.setPosition(found.selectionStart() + 1);
        const QTextCharFormat format = first.charFormat();
        const int start = found.selectionStart();
        edit.setPosition(start);
        edit.setPosition(found.selectionEnd(), QTextCursor::KeepAnchor);
        edit.insertText(New, format);
        // Going on behind New keeps a replacement that contains Old from being found again: with
        // "a" replaced by "aa", a match at 0 resumes at 2.
        resume = start + int(New.size());
        replaced = true;
    }
    edit.endEditBlock();
    return replaced;
}

QTextCursor FindInDocument(QTextDocument *Document, const QString &Text, int From, QTextDocument::FindFlags Flags)
{
    if (Flags & QTextDocument::FindCaseSensitively)
        return Document->find(Text, From, Flags);
    if (Text.isEmpty())
        return QTextCursor();
    // The document's characters stand at their positions in its raw text; a
    // non-breaking space is found as a blank, as the document's own search
    // finds it.
    QString raw = Document->toRawText();
    raw.replace(QChar(QChar::Nbsp), QChar(u' '));
    // An index into keys serves below as an index into raw and as a document position, so CaseKeys
    // has to give one key for each character.
    const QString keys = CaseKeys(raw), needle = CaseKeys(Text);
    const qsizetype n = needle.size();
    const auto wholeWord = [&](qsizetype at) {
        return (at == 0 || !raw[at - 1].isLetterOrNumber())
               && (at + n == raw.size() || !raw[at + n].isLetterOrNumber());
    };
    const bool backward = Flags & QTextDocument::FindBackward;
    // lastIndexOf counts a negative start from the end of the text, so a backward search from
    // position 0 must give -1 without calling it.
    qsizetype at = backward ? (From > 0 ? keys.lastIndexOf(needle, From - 1) : -1) : keys.indexOf(needle, From);
    // A match inside a longer word moves the search on by one character: "art" in "cart art" is
    // refused at 1 and accepted at 5.
    while (at >= 0 && (Flags & QTextDocument::FindWholeWords) && !wholeWord(at))
        at = backward ? (at > 0 ? keys.lastIndexOf(needle, at - 1) : -1) : keys.indexOf(needle, at + 1);
    if (at < 0)
        return QTextCursor();
    QTextCursor found(Document);
    found.setPosition(int(at));
    found.setPosition(int(at + n), QTextCursor::KeepAnchor);
    return found;
}

namespace {

template <typename TEdit>
bool findInEdit(TEdit *Edit, const QString &Text, QTextDocument::FindFlags Flags)
{
    const QTextCursor current = Edit->textCursor();
    // Starting at the selection's near edge keeps a repeated find from returning the occurrence
    // that is already selected.
    const int from = (Flags & QTextDocument::FindBackward) ? current.selectionStart() : current.selectionEnd();
    const QTextCursor found = FindInDocument(Edit->document(), Text, from, Flags);
    if (found.isNull())
        return false;
    Edit->setTextCursor(found);
    Edit->ensureCursorVisible();
    return true;
}

} // namespace

bool FindInTextEdit(QTextEdit *Edit, const QString &Text, QTextDocument::FindFlags Flags)
{
    return findInEdit(Edit, Text, Flags);
}

bool FindInTextEdit(QPlainTextEdit *Edit, const QString &Text, QTextDocument::FindFlags Flags)
{
    return findInEdit(Edit, Text, Flags);
}
