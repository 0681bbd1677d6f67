// The RTF codec: the reader's plain text, document and HTML of any bytes, and
// the writer's RTF of that document read back as the same text.
#include "fuzz/targets/TargetKit.h"

#include "core/rtf/RtfCodec.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The document's text without object stand-ins, which the writer leaves out.
QString documentText(const QTextDocument &doc)
{
    QString text = doc.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

void run(const QByteArray &input)
{
    (void)IsRTF(input);
    (void)RTFToPlainText(input);
    (void)RTFToHTMLBody(input);
    QTextDocument doc;
    RTFToDocument(input, doc);
    const QByteArray written = DocumentToRTF(doc);
    EXPECT_TRUE(IsRTF(written)) << written.left(40).toStdString();
    QTextDocument again;
    RTFToDocument(written, again);
    EXPECT_EQ(documentText(again), documentText(doc)) << "the written RTF reads back as another text";
    // Writing what was read back changes nothing more.
    EXPECT_EQ(DocumentToRTF(again), written);
}

QList<QByteArray> seeds()
{
    QList<QByteArray> seeds;
    const QStringList texts = {QStringLiteral("Plain text"), QStringLiteral("Zażółć gęślą jaźń\tand a tab"),
                               QStringLiteral("{braces} and \\backslash"), QStringLiteral("Two\nparagraphs"),
                               QString::fromUtf8("Line\u2028break and \U0001F600")};
    for (int i = 0; i < texts.size(); ++i) {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        QTextCharFormat format;
        format.setFontWeight(i % 2 ? QFont::Bold : QFont::Normal);
        format.setFontItalic(i % 3 == 0);
        format.setFontUnderline(i == 2);
        format.setForeground(QColor::fromHsv(i * 60, 200, 200));
        format.setFontFamilies({i % 2 ? QStringLiteral("Arial") : QStringLiteral("Times New Roman")});
        format.setFontPointSize(8 + 2 * i);
        QTextBlockFormat block;
        block.setAlignment(i % 2 ? Qt::AlignRight : Qt::AlignJustify);
        cursor.setBlockFormat(block);
        cursor.insertText(texts[i], format);
        seeds << DocumentToRTF(doc);
    }
    return seeds;
}

} // namespace

extern const TFuzzTarget RtfTarget{"rtf", run, seeds};
