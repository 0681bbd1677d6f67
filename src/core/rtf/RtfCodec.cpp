#include "core/rtf/RtfCodec.h"

#include "platform/AnsiCodec.h"
#include "platform/Rounding.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cctype>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Groups whose text is never shown: style sheets, document information,
// pictures and objects, field instructions, headers, footers, notes and the
// other hidden destinations. The font and colour tables are read on their own.
bool isHiddenDestination(const QByteArray &word)
{
    // A word found here turns the group it stands in to dSkip. Groups nested in it copy that
    // state, and the closing brace brings back the state from before.
    static const QList<QByteArray> hidden = {
        "stylesheet", "info",      "pict",       "object",   "fldinst",   "header",     "headerl",
        "headerr",    "headerf",   "footer",     "footerl",  "footerr",   "footerf",    "footnote",
        "annotation", "listtable", "listoverridetable",      "rsidtbl",   "generator",  "xmlnstbl",
        "themedata",  "colorschememapping", "datastore",     "latentstyles", "filetbl", "revtbl",
        "pgdsctbl",   "bkmkstart", "bkmkend",    "private",  "template",  "objdata",    "blipuid",
        "datafield",  "formfield", "fontemb",    "fontfile", "atnid",     "atnauthor",  "comment",
        "title",      "subject",   "author",     "operator", "keywords",  "doccomm",    "company",
        "category",   "buptim",    "creatim",    "revtim",   "printim",   "nonshppict", "shpinst",
        "sp",         "sn",        "sv",         "xe",       "tc",        "txe",        "mmathPr",
        "wgrffmtfilter", "passwordhash", "pnseclvl", "pntext", "pntxta",  "pntxtb",     "listtext",
    };
    return hidden.contains(word);
}

// The code page of a font's character set; 0 for the document's own.
int charsetCodePage(int charset)
{
    // A charset that is not listed, such as the 0 that DocumentToRTF writes for its fonts, gives
    // 0, and the bytes are then decoded with the document's code page. Charset 204 gives 1251.
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

// Text without the control characters that are no text of a document (the
// writer has none of them either): only tabs and line ends stay, or none of
// the control characters when the text is a font's face.
QString withoutControls(QString text, bool keepBreaks = true)
{
    text.removeIf([keepBreaks](QChar c) {
        return c.unicode() < 0x20 && !(keepBreaks && (c == u'\t' || c == u'\r' || c == u'\n'));
    });
    return text;
}

// The values index the table in TDocumentSink::setAlignment, so the order of both must stay the
// same.
enum TAlign : uint8_t { alLeft, alCenter, alRight, alJustify };

// The defaults are what \plain goes back to. Sizes are in half points, as in \fs, so 24 is 12
// points.
struct TCharState {
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    int Font = -1; // -1: the document's default font
    int HalfPoints = 24;
    int Fore = 0, Back = 0; // colour table entries; 0 is the automatic colour
};

// Decides what becomes of a group's bytes: text is collected for the sink, font table bytes form
// face names, in the colour table just the semicolons count, and skipped bytes are dropped.
enum TDestination : uint8_t { dText, dSkip, dFontTable, dColorTable };

// The state of one group. An opening brace pushes a copy and the closing one pops it, so whatever
// a group sets ends with that group.
struct TState {
    TDestination Dest = dText;
    int UnicodeSkip = 1; // \ucN: the stand-in characters after a \uN
    TCharState Char;
    TAlign Align = alLeft;
};

// A CodePage of 0 means that the font has none of its own and the document's applies.
struct TFontEntry {
    QString Name;
    int CodePage = 0;
};

// What the reader finds, in order.
class TRTFSink {
public:
    // End comes once, after the last of the input. Text is not called with an empty string.
    virtual ~TRTFSink() = default;
    virtual void Text(const QString &text, const TCharState &format, TAlign align) = 0;
    virtual void LineBreak(const TCharState &format, TAlign align) = 0;
    // Ends a paragraph of that alignment.
    virtual void Paragraph(TAlign align) = 0;
    virtual void End() = 0;
};

// Works through the input with FPos as its one position. Bytes of text gather in FBytes and are
// decoded as a run, as late as possible but before anything changes the state they belong to. Run
// is for a single call, because neither FPos nor the tables are reset.
class TRTFReader {
public:
    TRTFReader(QByteArray rtf, TRTFSink &sink) : FRTF(std::move(rtf)), FSink(sink), FCodePage(AnsiCodePage()) {}

    void Run()
    {
        // The state for anything outside the braces. It is not popped, even with surplus closing
        // braces, so FStack.back() is valid throughout.
        FStack.push_back(TState{});
        const qsizetype n = FRTF.size();
        while (FPos < n) {
            const char c = FRTF[FPos++];
            switch (c) {
            case '{':
                // The collected bytes belong to the state before the brace, so they go out before
                // the push or pop.
                flushBytes();
                // Nesting deeper than any real document is only counted.
                if (FStack.size() < MaxDepth)
                    FStack.push_back(FStack.back());
                else
                    ++FExcessDepth;
                break;
            case '}':
                flushBytes();
                // Closing braces are first set against the groups that were just counted. With
                // 1001 nested groups, 999 are pushed on top of the base state and 2 counted; the
                // first two closing braces lower the count and the third pops.
                if (FExcessDepth > 0) {
                    --FExcessDepth;
                    break;
                }
                if (FStack.back().Dest == dFontTable)
                    finishFont();
                if (FStack.size() > 1)
                    FStack.pop_back();
                break;
            case '\\':
                controlWord();
                break;
            // Line ends in the file are layout of the RTF itself; paragraphs come from control
            // words.
            case '\r':
            case '\n':
                break;
            default:
                byteChar(static_cast<unsigned char>(c));
            }
        }
        // Input that ends without a closing brace may still have text waiting.
        flushBytes();
        FSink.End();
    }

    // The face of a character format's font (empty when the table lacks it).
    QString FontName(const TCharState &format) const { return FFonts.value(fontOf(format)).Name; }
    // The colour of a colour table entry; invalid for the automatic colour.
    QColor Color(int entry) const { return entry > 0 ? FColors.value(entry) : QColor(); }

private:
    static constexpr qsizetype MaxDepth = 1000;

    // The default font is looked up when it is needed, not stored in the state, so a \deff also
    // reaches states that were pushed before it.
    int fontOf(const TCharState &format) const { return format.Font >= 0 ? format.Font : FDefaultFont; }
    int codePage() const
    {
        const int own = FFonts.value(fontOf(FStack.back().Char)).CodePage;
        return own > 0 ? own : FCodePage;
    }

    bool skipStandIn()
    {
        if (FSkip <= 0)
            return false;
        --FSkip;
        return true;
    }

    void byteChar(unsigned char c)
    {
        if (skipStandIn())
            return;
        switch (FStack.back().Dest) {
        case dText:
            // Kept undecoded, since a character of a double-byte code page needs both of its bytes
            // together.
            FBytes.append(static_cast<char>(c));
            break;
        case dFontTable:
            if (c == ';')
                finishFont();
            else
                FFontBytes.append(static_cast<char>(c));
            break;
        case dColorTable:
            if (c == ';') {
                // Each semicolon closes an entry, and one without components is the automatic
                // colour. In ";\red255;" entry 0 is therefore invalid and entry 1 is red, which is
                // how \cf1 finds it.
                FColors.append(FColorSet ? QColor(FRed, FGreen, FBlue) : QColor());
                FRed = FGreen = FBlue = 0;
                FColorSet = false;
            }
            break;
        case dSkip:
            break;
        }
    }

    // Decodes with the font on top of the stack and sends with that state's format, so it has to
    // run before a control word or brace alters either.
    void flushBytes()
    {
        if (FBytes.isEmpty())
            return;
        const QString text = withoutControls(DecodeCodePage(FBytes, codePage()));
        FBytes.clear();
        if (text.isEmpty())
            return;
        const TState &state = FStack.back();
        FSink.Text(text, state.Char, state.Align);
    }

    void text(const QString &s)
    {
        if (skipStandIn())
            return;
        const TState &state = FStack.back();
        if (state.Dest == dFontTable) {
            // The bytes read so far stand before s in the name, so they are decoded and appended
            // first.
            FFontName += decodedFontBytes() + s;
        } else if (state.Dest == dText) {
            flushBytes();
            const QString visible = withoutControls(s);
            if (!visible.isEmpty())
                FSink.Text(visible, state.Char, state.Align);
        }
    }

    void lineBreak()
    {
        if (skipStandIn() || FStack.back().Dest != dText)
            return;
        flushBytes();
        FSink.LineBreak(FStack.back().Char, FStack.back().Align);
    }

    void paragraph()
    {
        if (skipStandIn() || FStack.back().Dest != dText)
            return;
        flushBytes();
        FSink.Paragraph(FStack.back().Align);
    }

    // Uses the code page of the entry being read, which is known by now if its \fcharset stands
    // before the name.
    QString decodedFontBytes()
    {
        const int own = FFonts.value(FFontNo).CodePage;
        const QString s = DecodeCodePage(FFontBytes, own > 0 ? own : FCodePage);
        FFontBytes.clear();
        return s;
    }

    void finishFont()
    {
        const QString name = withoutControls(FFontName + decodedFontBytes(), false).trimmed();
        FFontName.clear();
        // A semicolon and the closing brace both end an entry. In "{\f1 Arial;}" the second call
        // finds an empty name, which must not overwrite "Arial".
        if (!name.isEmpty())
            FFonts[FFontNo].Name = name;
    }

    // Called with FPos just behind the backslash. It handles either a symbol of one character or a
    // word of letters with an optional number, and leaves FPos behind what it used. A backslash
    // that ends the input is dropped.
    void controlWord()
    {
        const qsizetype n = FRTF.size();
        if (FPos >= n)
            return;
        const char c = FRTF[FPos];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++FPos;
            // Hex escapes do not flush: a double-byte character may be written as two of them,
            // such as \'82\'a0, and has to reach the decoder as one run.
            if (c != '\'')
                flushBytes();
            switch (c) {
            case '\'': {
                bool ok = false;
                const QByteArray digits = FRTF.mid(FPos, 2);
                const int value = digits.toInt(&ok, 16);
                // FPos may pass the end of the input here, which the loops allow for by testing
                // FPos < n. An escape without two valid digits gives no character.
                FPos += 2;
                if (ok && digits.size() == 2)
                    byteChar(static_cast<unsigned char>(value));
                break;
            }
            case '*':
                // The whole group is skipped whatever word follows, because apply ignores words in
                // a dSkip group.
                FStack.back().Dest = dSkip;
                break;
            case '~':
                text(QString(QChar(0xA0)));
                break;
            case '_':
                // The non-breaking hyphen becomes an ordinary one, while the optional hyphen below
                // gives nothing.
                text(QStringLiteral("-"));
                break;
            case '-':
                break;
            case '\r':
            case '\n':
                // A backslash before a line end counts as \par. Of a CR LF pair the CR is used
                // here and Run passes over the LF.
                paragraph();
                break;
            default: // \\, \{, \} and any other symbol stand for themselves
                byteChar(static_cast<unsigned char>(c));
            }
            return;
        }
        // The word may change the font or format, so text before it goes out first.
        flushBytes();
        QByteArray word;
        while (FPos < n && std::isalpha(static_cast<unsigned char>(FRTF[FPos])))
            word.append(FRTF[FPos++]);
        bool hasParam = false;
        int64_t param = 0;
        const qsizetype numStart = FPos;
        if (FPos < n && (FRTF[FPos] == '-' || std::isdigit(static_cast<unsigned char>(FRTF[FPos])))) {
            ++FPos;
            // At most 11 characters are taken, sign included, so the value fits 64 bits whatever
            // the input holds.
            while (FPos < n && std::isdigit(static_cast<unsigned char>(FRTF[FPos])) && FPos - numStart < 11)
                ++FPos;
            bool ok = false;
            param = FRTF.mid(numStart, FPos - numStart).toLongLong(&ok);
            hasParam = ok;
        }
        // One blank ends the word and belongs to it; a second one is text. "\b  x" gives " x" in
        // bold.
        if (FPos < n && FRTF[FPos] == ' ')
            ++FPos;
        apply(word, hasParam, param);
    }

    // A toggle: on without a parameter or with one other than 0.
    static bool on(bool hasParam, int64_t param) { return !hasParam || param != 0; }
    // Keeps the conversion to int from overflowing on numbers of up to 11 digits.
    static int small(int64_t param) { return static_cast<int>(std::clamp<int64_t>(param, -65536, 65536)); }

    // The order of the tests matters. \bin comes first because its bytes may contain braces and
    // must be jumped over even in a skipped group. The tables come before the text words because
    // \f names an entry in the font table but picks a font in text. A word that matches nothing is
    // ignored and the text after it stays.
    void apply(const QByteArray &word, bool hasParam, int64_t param)
    {
        // Both references point into FStack. Nothing called from here pushes or pops, so they stay
        // valid to the end.
        TState &state = FStack.back();
        TCharState &format = state.Char;
        if (word == "bin") {
            // Binary data: never text.
            FPos += hasParam && param > 0 ? static_cast<qsizetype>(param) : 0;
        } else if (state.Dest == dSkip) {
            // Nothing inside a skipped group counts.
        } else if (word == "fonttbl") {
            state.Dest = dFontTable;
        } else if (word == "colortbl") {
            state.Dest = dColorTable;
        } else if (isHiddenDestination(word)) {
            state.Dest = dSkip;
        } else if (state.Dest == dFontTable) {
            if (word == "f" && hasParam) {
                FFontNo = small(param);
                FFontName.clear();
                FFontBytes.clear();
            } else if (word == "fcharset" && hasParam) {
                FFonts[FFontNo].CodePage = charsetCodePage(small(param));
            } else if (word == "u" && hasParam) {
                // The number is a signed 16-bit value: -4064 stands for 61472, which is U+F020. A
                // character above U+FFFF comes as two such words, one for each surrogate.
                text(QString(QChar(static_cast<char16_t>((param < 0 ? param + 65536 : param) & 0xFFFF))));
                FSkip = state.UnicodeSkip;
            }
        } else if (state.Dest == dColorTable) {
            // QColor accepts components from 0 to 255. FColorSet tells a black written as three
            // zeros from an entry with no components at all.
            const int value = hasParam ? static_cast<int>(std::clamp<int64_t>(param, 0, 255)) : 0;
            if (word == "red")
                FRed = value, FColorSet = true;
            else if (word == "green")
                FGreen = value, FColorSet = true;
            else if (word == "blue")
                FBlue = value, FColorSet = true;
        } else if (word == "ansicpg" && hasParam && param > 0) {
            FCodePage = small(param);
        } else if (word == "deff" && hasParam) {
            FDefaultFont = small(param);
        } else if (word == "uc" && hasParam && param >= 0) {
            state.UnicodeSkip = small(param);
        } else if (word == "u" && hasParam) {
            text(QString(QChar(static_cast<char16_t>((param < 0 ? param + 65536 : param) & 0xFFFF))));
            // Set after text(), which itself asks skipStandIn: set earlier, it would swallow the
            // character just read.
            FSkip = state.UnicodeSkip;
        } else if (word == "par" || word == "sect" || word == "page" || word == "row") {
            // Tables are flattened: a cell ends with a tab and a row ends a paragraph, so cells a
            // and b read as "a", tab, "b", tab and a new paragraph.
            paragraph();
        } else if (word == "line") {
            lineBreak();
        } else if (word == "tab" || word == "cell") {
            text(QStringLiteral("\t"));
        } else if (word == "plain") {
            // The font goes back to -1, the document's default. Alignment belongs to the paragraph
            // and stays.
            format = TCharState{};
        } else if (word == "b") {
            format.Bold = on(hasParam, param);
        } else if (word == "i") {
            format.Italic = on(hasParam, param);
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash"
                   || word == "ulwave" || word == "ulth") {
            format.Underline = on(hasParam, param);
        } else if (word == "ulnone") {
            format.Underline = false;
        } else if (word == "strike" || word == "striked") {
            format.Strike = on(hasParam, param);
        } else if (word == "f" && hasParam) {
            format.Font = small(param);
        } else if (word == "fs" && hasParam) {
            format.HalfPoints = param > 0 ? small(param) : 24;
        } else if (word == "cf" && hasParam) {
            format.Fore = small(param);
        } else if ((word == "highlight" || word == "cb" || word == "chcbpat") && hasParam) {
            format.Back = small(param);
        } else if (word == "pard") {
            // Alignment is the one paragraph property kept here, so it is all that is reset; the
            // character format stays.
            state.Align = alLeft;
        } else if (word == "ql") {
            state.Align = alLeft;
        } else if (word == "qc") {
            state.Align = alCenter;
        } else if (word == "qr") {
            state.Align = alRight;
        } else if (word == "qj") {
            state.Align = alJustify;
        } else {
            // Typographic characters written as words.
            static const QList<std::pair<QByteArray, char16_t>> symbols = {
                {"emdash", 0x2014}, {"endash", 0x2013},    {"bullet", 0x2022},   {"lquote", 0x2018},
                {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
            };
            for (const auto &[name, ch] : symbols)
                if (word == name)
                    text(QString(QChar(ch)));
        }
    }

    const QByteArray FRTF;
    TRTFSink &FSink;
    qsizetype FPos = 0;
    int FCodePage;
    int FDefaultFont = 0;
    int FSkip = 0; // stand-in characters still to skip after a \uN
    int FExcessDepth = 0;
    QList<TState> FStack;
    // Text bytes not yet decoded. They share one state, as braces and control words flush them.
    QByteArray FBytes;
    // The font table: the entry being read and those read.
    int FFontNo = 0;
    // The name in two parts: what is already decoded, then the raw bytes that follow it in
    // FFontBytes.
    QString FFontName;
    QByteArray FFontBytes;
    QHash<int, TFontEntry> FFonts;
    // The colour table; entry 0 is the automatic colour.
    QList<QColor> FColors;
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;
};

// Joins everything into one string and ignores formats and alignment.
class TPlainTextSink : public TRTFSink {
public:
    void Text(const QString &text, const TCharState &, TAlign) override { Result += text; }
    void LineBreak(const TCharState &, TAlign) override { Result += CRLF; }
    void Paragraph(TAlign) override { Result += CRLF; }
    void End() override
    {
        // Paragraph marks at the end close the last paragraph and are no lines of their own, so
        // all trailing line ends go, those of empty last paragraphs included.
        while (Result.endsWith(u'\r') || Result.endsWith(u'\n'))
            Result.chop(1);
    }
    QString Result;
};

// Builds the document in one edit block: the cursor then neither lays out
// the paragraph it writes to after every run (which made a long paragraph
// take the square of its length) nor tells the document's views of each
// change; they hear of the whole text once, when the block ends.
class TDocumentSink : public TRTFSink {
public:
    explicit TDocumentSink(QTextDocument &doc) : FCursor(&doc) { FCursor.beginEditBlock(); }
    ~TDocumentSink() override { FCursor.endEditBlock(); }
    TDocumentSink(const TDocumentSink &) = delete;
    TDocumentSink &operator=(const TDocumentSink &) = delete;
    // Must be called before the reader runs, since charFormat uses FReader without a test. The
    // reader needs its sink when it is constructed, so the sink learns of the reader afterwards.
    void SetReader(const TRTFReader *reader) { FReader = reader; }

    void Text(const QString &text, const TCharState &format, TAlign align) override
    {
        openBlock();
        FAlign = align;
        FCursor.insertText(text, charFormat(format));
    }
    void LineBreak(const TCharState &format, TAlign align) override
    {
        // U+2028 breaks the line inside the block, so the paragraph and its alignment go on.
        Text(QString(QChar::LineSeparator), format, align);
    }
    void Paragraph(TAlign align) override
    {
        // An alignment holds for the whole paragraph and is taken as it stands at the mark. In
        // "a\par b\par" the first mark is pending until b opens the second block, and the last one
        // opens nothing, which leaves two blocks.
        openBlock();
        setAlignment(align);
        FPending = true;
    }
    void End() override
    {
        // A last paragraph without a mark takes the alignment of its last text. With a mark
        // pending the block is already aligned.
        if (!FPending)
            setAlignment(FAlign);
    }

private:
    // A paragraph mark opens the next paragraph only when something follows.
    void openBlock()
    {
        if (FPending) {
            FCursor.insertBlock();
            FPending = false;
        }
    }
    void setAlignment(TAlign align)
    {
        static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                                   Qt::AlignJustify};
        // A new block inherits the format of the one before it, so left alignment has to be set
        // explicitly too.
        QTextBlockFormat block = FCursor.blockFormat();
        block.setAlignment(alignments[align]);
        FCursor.setBlockFormat(block);
    }
    QTextCharFormat charFormat(const TCharState &format) const
    {
        QTextCharFormat f;
        const QString face = FReader->FontName(format);
        if (!face.isEmpty())
            f.setFontFamilies({face});
        f.setFontPointSize(format.HalfPoints / 2.0);
        f.setFontWeight(format.Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(format.Italic);
        f.setFontUnderline(format.Underline);
        f.setFontStrikeOut(format.Strike);
        // An automatic colour leaves the property unset, and DocumentToRTF then writes no colour
        // word for it.
        const QColor fore = FReader->Color(format.Fore);
        if (fore.isValid())
            f.setForeground(fore);
        const QColor back = FReader->Color(format.Back);
        if (back.isValid())
            f.setBackground(back);
        return f;
    }

    QTextCursor FCursor;
    const TRTFReader *FReader = nullptr;
    bool FPending = false;
    TAlign FAlign = alLeft;
};

// ---- Writing ----

// The Windows-1252 byte of each character from 128 on that the code page holds.
const QHash<char16_t, uint8_t> &codePageBytes()
{
    // Built once, by decoding each byte from 0x80 to 0xFF with the reader's own decoder, so a byte
    // written from this table reads back as the same character. Bytes without a character are left
    // out.
    static const QHash<char16_t, uint8_t> table = [] {
        QHash<char16_t, uint8_t> t;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const QString s = DecodeCodePage(QByteArray(1, static_cast<char>(b)), 1252);
            if (s.size() == 1 && s[0].unicode() >= 0x80 && s[0] != QChar::ReplacementCharacter)
                t.insert(s[0].unicode(), static_cast<uint8_t>(b));
        }
        return t;
    }();
    return table;
}

void appendRTFText(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const auto &bytes = codePageBytes();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == QChar::LineSeparator || c == u'\n' || c == u'\r') {
            out += "\\line ";
        } else if (c == 0xA0) {
            // Tested before the byte table, which may hold this character as well.
            out += "\\~";
        } else if (c < 0x20 || c == QChar::ObjectReplacementCharacter) {
            // Control characters and objects have no text.
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const auto it = bytes.find(c); it != bytes.end()) {
            out += "\\'";
            out += hex[it.value() >> 4];
            out += hex[it.value() & 0xF];
        } else {
            // Values above 32767 are written as negative numbers: the surrogate U+D83D is 55357
            // and becomes -10179. The "?" also ends the number.
            out += "\\u" + QByteArray::number(c > 32767 ? int(c) - 65536 : int(c)) + '?';
        }
    }
}

} // namespace

// Just the first five bytes are compared, so a blank or a byte order mark in front makes this
// false.
bool IsRTF(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

// Input that is not RTF is read as text too, because the base state is dText, but its line ends
// are dropped.
QString RTFToPlainText(const QByteArray &RTF)
{
    TPlainTextSink sink;
    TRTFReader(RTF, sink).Run();
    return sink.Result;
}

void RTFToDocument(const QByteArray &RTF, QTextDocument &Doc)
{
    Doc.clear();
    // Declared before the reader and so destroyed after it. Its destructor closes the edit block,
    // which means the document is complete once this function returns.
    TDocumentSink sink(Doc);
    TRTFReader reader(RTF, sink);
    sink.SetReader(&reader);
    reader.Run();
}

QByteArray DocumentToRTF(const QTextDocument &Doc)
{
    // The tables fill while the body is written, yet stand before it in the RTF, so the body is
    // built separately and appended at the end.
    QStringList fonts;
    QList<QRgb> colors;
    auto fontIndex = [&fonts](const QString &face) {
        qsizetype i = fonts.indexOf(face);
        if (i < 0) {
            fonts << face;
            i = fonts.size() - 1;
        }
        return QByteArray::number(i);
    };
    auto colorIndex = [&colors](const QColor &color) {
        qsizetype i = colors.indexOf(color.rgb());
        if (i < 0) {
            colors << color.rgb();
            i = colors.size() - 1;
        }
        // Entry 0 of the written table is the automatic colour, so the first colour found is
        // number 1.
        return QByteArray::number(i + 1);
    };
    const QFont base = Doc.defaultFont();
    // Takes index 0 for the default font, which the header names with \deff0.
    fontIndex(base.family());

    QByteArray body;
    for (QTextBlock block = Doc.begin(); block.isValid(); block = block.next()) {
        if (block != Doc.begin())
            body += "\\par\r\n";
        // A paragraph mark at the very end only closes the paragraph before
        // it: an empty last paragraph needs a mark of its own.
        const bool emptyLast = block != Doc.begin() && !block.next().isValid() && block.length() <= 1;
        // Each block starts from left alignment, which therefore needs no word of its own.
        body += "\\pard";
        const Qt::Alignment align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            body += "\\qc";
        else if (align & Qt::AlignJustify)
            body += "\\qj";
        else if (align & Qt::AlignRight)
            body += "\\qr";
        // Neighbouring runs that differ only in what RTF does not hold share
        // one group, so that writing what was read back changes nothing.
        QByteArray openGroup;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat())
                continue;
            // Whatever the run leaves unset comes from the document's default font, so a face and
            // a size are found for plain runs too.
            const QFont font = format.font().resolve(base);
            // A font sized in pixels has no point size. At 96 pixels to 72 points, 16 pixels are
            // 12 points and give \fs24.
            const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
            QByteArray group = "{\\f" + fontIndex(font.family()) + "\\fs" + QByteArray::number(Round(points * 2));
            if (font.bold())
                group += "\\b";
            if (font.italic())
                group += "\\i";
            if (font.underline())
                group += "\\ul";
            if (font.strikeOut())
                group += "\\strike";
            if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
                group += "\\cf" + colorIndex(format.foreground().color());
            if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
                group += "\\highlight" + colorIndex(format.background().color());
            group += ' ';
            // The complete opening string serves as the key: an equal one means equal formatting
            // as far as RTF holds it, and the text joins the open group.
            if (group != openGroup) {
                if (!openGroup.isEmpty())
                    body += '}';
                body += group;
                openGroup = group;
            }
            appendRTFText(body, fragment.text());
        }
        if (!openGroup.isEmpty())
            body += '}';
        // For the blocks "a" and "" the body has a mark after "a" and this second one. The reader
        // opens the second block on meeting it and leaves it pending, so two blocks come back.
        if (emptyLast)
            body += "\\par";
    }

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        rtf += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        // Face names need the same escapes as text, since they may hold braces or characters
        // beyond ASCII.
        appendRTFText(rtf, fonts[i]);
        rtf += ";}";
    }
    rtf += '}';
    if (!colors.isEmpty()) {
        // The lone semicolon is the automatic colour's entry, the one the reader counts as 0.
        rtf += "{\\colortbl ;";
        for (const QRgb c : colors)
            rtf += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue"
                   + QByteArray::number(qBlue(c)) + ';';
        rtf += '}';
    }
    rtf += "\\viewkind4\\uc1\r\n" + body + "}\r\n";
    return rtf;
}

QString RTFToHTMLBody(const QByteArray &RTF)
{
    QTextDocument doc;
    RTFToDocument(RTF, doc);
    // Even an empty document gives a page with a paragraph in it, so blank text is caught before
    // the HTML is made.
    if (doc.toPlainText().trimmed().isEmpty())
        return QString();
    // The document's page: only what stands in its body is the text's.
    const QString page = doc.toHtml();
    // The text's own angle brackets are escaped in the page, so these searches find the real tags.
    // The opening tag is followed to its ">" because it carries attributes.
    const qsizetype open = page.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const qsizetype start = open < 0 ? -1 : page.indexOf(u'>', open);
    const qsizetype end = page.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    if (start < 0 || end < start)
        return QString();
    QString body = page.mid(start + 1, end - start - 1).trimmed();
    // The editor's own style properties mean nothing to a browser.
    static const QRegularExpression own(QStringLiteral(" ?-qt-[a-z-]+:[^;\"]*;"));
    // Takes out declarations such as "-qt-block-indent:0;" together with a blank before them, and
    // leaves the standard properties beside them.
    body.remove(own);
    return body;
}
