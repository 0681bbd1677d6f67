#include "core/text/HtmlReplace.h"

#include "platform/WordCase.h"

#include "core/files/Files.h"
#include "core/text/HtmlText.h"
#include "core/Messages.h"
#include "core/text/StoredPages.h"
#include "core/text/StrUtils.h"
#include "core/text/TextCutter.h"
#include "core/text/TextFiles.h"
#include "core/InterfaceState.h"
#include "platform/Exceptions.h"

#include <algorithm>

bool TableHeadersFromFirstRow = false;
bool TableColumnBullets = false;

namespace {

const QString CRLF = QStringLiteral("\r\n");


// The next "<TABLE" ... "</TABLE>" block at or after from (to the end of the
// text when unclosed).
bool findTableBlock(const QString &html, qsizetype from, qsizetype &begin, qsizetype &end)
{
    static const QString open = QStringLiteral("<TABLE");
    static const QString close = QStringLiteral("</TABLE>");
    begin = IndexOfText(open, html, from);
    if (begin < 0)
        return false;
    const qsizetype c = IndexOfText(close, html, begin + open.size());
    end = c >= 0 ? c + close.size() : html.size();
    return true;
}

// The tag of a link ("<a ...>" or "</a>") that starts at p, or 0 when none
// does; its length otherwise.
qsizetype linkTagLength(const QString &s, qsizetype p)
{
    if (s[p] != u'<')
        return 0;
    qsizetype q = p + 1;
    if (q < s.size() && s[q] == u'/')
        ++q;
    if (q >= s.size() || (s[q] != u'a' && s[q] != u'A'))
        return 0;
    ++q;
    if (q >= s.size() || !(s[q] == u'>' || s[q].isSpace()))
        return 0;
    const qsizetype gt = s.indexOf(u'>', q);
    return gt < 0 ? 0 : gt + 1 - p;
}

// A cell's text without line breaks and tags, except its links, which are
// kept exactly as they stand; the text around them is escaped again, so that
// an entity of the page never turns into markup of its own.
QString cellHTML(QString cell)
{
    TrimLineBreaks(cell, QString());
    QStringList links;
    QString marked;
    marked.reserve(cell.size());
    auto marker = [](qsizetype i) { return QChar(0xE000) + QString::number(i) + QChar(0xE001); };
    for (qsizetype p = 0; p < cell.size();) {
        const qsizetype n = linkTagLength(cell, p);
        if (n > 0) {
            marked += marker(links.size());
            links << cell.mid(p, n);
            p += n;
        } else {
            marked += cell[p++];
        }
    }
    QString html = HTMLToPlainText(marked).toHtmlEscaped();
    for (qsizetype i = 0; i < links.size(); ++i)
        html.replace(marker(i), links[i]);
    return html;
}

// One visible character of HTML text at p (outside tags): a numeric entity
// ("&#252;", "&#xFC;"), a surrogate pair or one character; its length, and
// the code point it stands for.
qsizetype visibleUnit(QStringView s, qsizetype p, char32_t &c)
{
    if (s[p] == u'&' && p + 3 < s.size() && s[p + 1] == u'#') {
        const bool hex = s[p + 2] == u'x' || s[p + 2] == u'X';
        const qsizetype digits = p + (hex ? 3 : 2);
        // At most seven digits before the ";".
        const qsizetype semi = s.mid(digits, 8).indexOf(u';');
        bool ok = false;
        const uint value = semi > 0 ? s.mid(digits, semi).toUInt(&ok, hex ? 16 : 10) : 0;
        if (ok && value > 0 && value <= 0x10FFFF && !QChar::isSurrogate(value)) {
            c = char32_t(value);
            return digits + semi + 1 - p;
        }
    }
    if (s[p].isHighSurrogate() && p + 1 < s.size() && s[p + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(s[p], s[p + 1]);
        return 2;
    }
    c = s[p].unicode();
    return 1;
}

struct TVisibleUnit {
    qsizetype At, Length;
    char32_t Char;
};

} // namespace

void ReplaceTextsInHTML(const QString &Text, const QString &Find, const QString &Replace, QString &Result,
                        TFindOptions Options)
{
    Result = Text;
    try {
        QString find = Find;
        QString replace = Replace;
        TextToHTML(find);
        TextToHTML(replace);
        if (find.isEmpty())
            return;
        // The visible characters of both; an entity matches the character
        // it stands for, written as an entity or as it is, and is replaced by
        // the replacement's character at the same index.
        const auto visibleUnits = [](const QString &html) {
            QList<TVisibleUnit> units;
            for (qsizetype p = 0; p < html.size();) {
                char32_t c;
                const qsizetype n = visibleUnit(html, p, c);
                units.append({p, n, c});
                p += n;
            }
            return units;
        };
        const QList<TVisibleUnit> units = visibleUnits(find), replacing = visibleUnits(replace);
        const bool matchCase = (Options & frMatchCase) != 0;
        const auto same = [matchCase](const TVisibleUnit &u, char32_t c) {
            return matchCase ? u.Char == c : CaseKey(u.Char) == CaseKey(c);
        };
        QString out;
        out.reserve(Text.size());
        QList<TMatchRecord> candidates; // ordered by StartPos, newest last
        bool inTag = false;
        for (qsizetype p = 0; p < Text.size();) {
            const QChar ch = Text[p];
            if (ch == u'<')
                inTag = true;
            if (inTag) {
                out += ch;
                ++p;
                for (TMatchRecord &c : candidates)
                    c.ReplaceStr += ch;
                if (ch == u'>')
                    inTag = false;
                continue;
            }
            char32_t c;
            const qsizetype n = visibleUnit(Text, p, c);
            const QStringView unit = QStringView(Text).mid(p, n);
            out += unit;
            p += n;
            if (same(units[0], c))
                candidates.append({out.size() - n, 0, QString()});
            for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
                TMatchRecord &r = candidates[i];
                const TVisibleUnit &u = units[r.MatchPos];
                if (!same(u, c)) {
                    candidates.removeAt(i);
                    continue;
                }
                if (r.MatchPos < replacing.size())
                    r.ReplaceStr += QStringView(replace).mid(replacing[r.MatchPos].At, replacing[r.MatchPos].Length);
                if (++r.MatchPos < units.size())
                    continue;
                out.truncate(std::min(r.StartPos, out.size()));
                out += r.ReplaceStr;
                if (replacing.size() > units.size())
                    out += QStringView(replace).mid(replacing[units.size()].At);
                // The candidates that began inside the replaced phrase went with it.
                candidates.resize(i);
            }
        }
        Result = out;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error replacing texts in an HTML string"), &e);
    }
}

bool ReplaceTextsInHTMLFile(const QString &FileName, const QString &Find, const QString &Replace,
                            TFindOptions Options)
{
    const QString failure = QStringLiteral("Error replacing texts in an HTML file") + CRLF + FileName;
    try {
        if (!FileExistsFast(FileName))
            throw EFOpenError(QStringLiteral("The file does not exist"));
        bool failed = true;
        QByteArray bytes;
        ReadFileBytes(FileName, failed, bytes);
        if (failed)
            return false; // reported by the reading; nothing is written
        bool exact = true;
        const QString text = StoredPageText(bytes, &exact);
        // Bytes that the page's character set cannot give back would be lost
        // by writing.
        if (!exact)
            throw EConvertError(QStringLiteral("The file holds bytes that its character set cannot keep"));
        QString result;
        ReplaceTextsInHTML(text, Find, Replace, result, Options);
        if (result == text)
            return true;
        return WriteStoredPage(FileName, result);
    } catch (const std::exception &e) {
        ErrorMsgExc(failure, &e);
        return false;
    }
}

void TablesToLists(QString &HTML)
{
    // The page is built anew as the tables are passed: the text between them
    // is copied once, whatever the number of tables.
    qsizetype from = 0, begin = 0, end = 0;
    QString out;
    while (findTableBlock(HTML, from, begin, end)) {
        out += QStringView(HTML).mid(from, begin - from);
        out += TableToList(ParseTable(HTML.mid(begin, end - begin)));
        from = end;
    }
    if (from == 0)
        return;
    out += QStringView(HTML).mid(from);
    HTML = std::move(out);
}

TTable ParseTable(const QString &TableText)
{
    static const QString tr = QStringLiteral("<TR");
    ShowPleaseWait(QStringLiteral("Processing tags"));
    TTable table;
    qsizetype p = IndexOfText(tr, TableText);
    while (p >= 0) {
        // A row runs from its "<TR" to the next one, which also starts the next row.
        const qsizetype next = IndexOfText(tr, TableText, p + tr.size());
        const QString row = next >= 0 ? TableText.mid(p, next + tr.size() - p) : TableText.mid(p);
        p = next;
        if (UpperCase(row) == tr)
            continue;
        // The cells are cut out in turn: every "<TD" block, the first one
        // left each time, then the "<TH" blocks.
        TTableRow cells;
        TTextCutter rest(row);
        // No block of either kind begins before these, but where a cut joined
        // the text around it.
        constexpr qsizetype cellTag = 3; // "<TD" and "<TH"
        qsizetype dataFrom = 0, headerFrom = 0;
        TTextCutter::TCut cut;
        for (;;) {
            qsizetype at = rest.Find(u"<TD", dataFrom);
            if (at >= 0) {
                rest.CutBlock(u"<TD", u"</TD>", true, at, {}, cut);
            } else if ((at = rest.Find(u"<TH", headerFrom)) >= 0) {
                rest.CutBlock(u"<TH", u"</TH>", true, at, {}, cut);
                headerFrom = at;
            } else {
                break;
            }
            dataFrom = std::max<qsizetype>(at - cellTag, 0);
            headerFrom = std::min(headerFrom, dataFrom);
            const QString html = cellHTML(cut.Block);
            if (!html.isEmpty())
                cells << html;
        }
        table << cells;
    }
    return table;
}

QString TableToList(const TTable &Table)
{
    QString html = QStringLiteral("<ul>");
    int row = 0, column = 0;
    QString cellText;
    try {
        for (row = TableHeadersFromFirstRow ? 1 : 0; row < Table.size(); ++row) {
            const TTableRow &cells = Table[row];
            if (cells.isEmpty())
                continue;
            html += TableColumnBullets ? QStringLiteral("<li><ul>") : QStringLiteral("<li>");
            for (column = 0; column < cells.size(); ++column) {
                cellText = cells[column];
                if (TableColumnBullets)
                    html += QStringLiteral("<LI>");
                QString label = QStringLiteral("|");
                if (TableHeadersFromFirstRow && !Table.isEmpty() && column < Table[0].size()) {
                    QString header = Table[0][column];
                    TrimCharSet(header, TCharSet{u' '}, true, true);
                    if (!header.isEmpty())
                        label = u'[' + header + u']';
                }
                html += cellText + QStringLiteral(" <span class=tablelabel>") + label + QStringLiteral("</span> ");
            }
            if (TableColumnBullets)
                html += QStringLiteral("</ul>");
        }
        html += QStringLiteral("</ul>");
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error filtering table") + CRLF + QStringLiteral("Text: ") + HTMLToPlainText(html) +
                        CRLF + QStringLiteral("Row: ") + QString::number(row + 1) + CRLF + QStringLiteral("Column: ") +
                        QString::number(column + 1) + CRLF + cellText,
                    &e);
    }
    return html;
}
