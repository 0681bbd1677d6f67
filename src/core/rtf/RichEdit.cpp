#include "core/rtf/RichEdit.h"

#include "core/rtf/RtfCodec.h"

#include <QTextCursor>
#include <QTextEdit>

void LoadRichEditRTF(QTextEdit *RichEdit, const QByteArray &RTF)
{
    RichEdit->clear();
    RTFToDocument(RTF, *RichEdit->document());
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
        QTextCursor found = doc->find(Old, resume, SearchTypes);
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
        resume = start + int(New.size());
        replaced = true;
    }
    edit.endEditBlock();
    return replaced;
}
