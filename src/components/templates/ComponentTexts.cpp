// The texts of components: reading and setting them, questions and answers,
// plain-text and HTML forms and the per-element steps of the text export.
#include "components/templates/ComponentTexts.h"

#include "components/images/Image.h"

#include "components/VideoLinks.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/files/Files.h"
#include "core/text/HtmlText.h"
#include "core/text/StoredPages.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "database/elements/TextFilters.h"
#include "registries/Registry.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/text/TextRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIODevice>
#include <QLabel>
#include <QMimeData>

namespace {

// A sound is not among these kinds although it can carry a text, so methods that also want the
// text of a sound test for ctSound themselves.
bool isTextKind(TComponentType type)
{
    return type == ctText || type == ctSpell || type == ctRTF || type == ctHTM;
}

// Text, RTF or HTML: the kinds that can be a question.
bool isQuestionKind(TComponentType type)
{
    return type == ctText || type == ctRTF || type == ctHTM;
}

// Tells whether the member at position has an existing file. The name is filled in whatever the
// result, so callers use it only after true.
bool isFileMember(TRegistry *texts, int position, QString &file)
{
    TFileStatus status = fsNone;
    int at = position;
    file = texts->FileFromPosition(at, faFirst, status);
    return status == fsExists;
}

} // namespace

// ---- Reading and setting texts ----

QString TComponentData::GetText(int n)
{
    try {
        // A component number below 1 counts as having no text and never reaches GetTextItem.
        const int item = n >= 1 ? GetTextItem(n) : 0;
        TRegistry *texts = registry(rtText);
        if (!texts || item == 0)
            return QString();
        int position = item;
        const QString text = texts->GetName(position);
        // GetName can hand back another position than the one asked for, and the component is then
        // pointed at it, so a read can change the data. With item 12 and a position that comes
        // back as 15, component n now holds 15. A position that comes back as 0 leaves the stored
        // item alone.
        if (position != item && position != 0)
            SetTextItem(n, position);
        return text;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get text for ") + ComponentStr(n), &e);
        return QString();
    }
}

// Points component n at the position SaveHTML returns. A number outside 1..FCount or a missing
// registry leaves everything as it was. Exceptions pass through to the caller; SetQA, for one,
// catches them.
void TComponentData::SetText(int n, const QString &HTMLText)
{
    TTextRegistry *texts = FDb ? FDb->TextRegistryExt() : nullptr;
    if (n < 1 || n > FCount || !texts)
        return;
    bool opened = false;
    // The same flag goes to the open call and to the close call, so the two must stay a pair
    // around SaveHTML.
    texts->OpenRegistryFiles(opened);
    const int position = texts->SaveHTML(HTMLText);
    SetTextItem(n, position);
    texts->CloseRegistryFiles(opened);
}

// Adds up text lengths and file sizes over the components whose type is in the set. Texts count in
// QString units (UTF-16), files by GetFileSize. An exception is reported and the sum reached so
// far is returned.
int64_t TComponentData::GetFileSizes(TComponentTypeSet types)
{
    int64_t total = 0;
    try {
        for (int n = 1; n <= FCount; ++n) {
            const TComponentType type = GetType(n);
            if (!types.Contains(type))
                continue;
            // A sound counts twice, with its text here and with its file below.
            if (isTextKind(type) || type == ctSound)
                total += GetText(n).size();
            if (type == ctImage || type == ctSound || type == ctVideo) {
                TRegistry *r = FDb ? FDb->RegistryFromCType(type) : nullptr;
                int position = GetComponentItem(n);
                if (!r || position == 0)
                    continue;
                TFileStatus status = fsNone;
                const QString file = r->FileFromPosition(position, faFirst, status);
                if (status == fsExists)
                    total += GetFileSize(file);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing the size of component texts"), &e);
    }
    return total;
}

// Gives the number of the first text or sound that is a question, or 0. Component numbers start at
// 1, so 0 is free to mean none.
int TComponentData::FindFirstQTextComponent() const
{
    for (int n = 1; n <= FCount; ++n)
        if ((isTextKind(GetType(n)) || GetType(n) == ctSound) && IsQuestion(n))
            return n;
    return 0;
}

int TComponentData::FindFirstATextComponent() const
{
    for (int n = 1; n <= FCount; ++n)
        if ((isTextKind(GetType(n)) || GetType(n) == ctSound) && IsAnswer(n))
            return n;
    // Without a marked answer, the first spelling field or sound is taken whatever its role. A
    // text question followed by an unmarked sound gives 2; two plain question texts give 0.
    for (int n = 1; n <= FCount; ++n)
        if (GetType(n) == ctSpell || GetType(n) == ctSound)
            return n;
    return 0;
}

int TComponentData::GetTitleComponent()
{
    try {
        if (!FDb || FParentElement == 0)
            return 0;
        QString title = FDb->GetTitle(FParentElement);
        // A standard title is compared without its part up to the first colon and blank, so "A: B:
        // c" is looked for as "B: c". Other titles are compared whole.
        if (FDb->StandardTitle(FParentElement, title)) {
            const qsizetype colon = title.indexOf(QLatin1String(": "));
            if (colon >= 0)
                title = title.mid(colon + 2);
        }
        for (int n = 1; n <= FCount; ++n) {
            const TComponentType type = GetType(n);
            if (type != ctText && type != ctSound && type != ctRTF && type != ctHTM)
                continue;
            const QString text = GetText(n);
            // SameOneLineText needs a place for its one-line form; just its verdict is used here.
            // Empty texts are passed over, so they cannot match an empty title.
            QString oneLine;
            if (!text.isEmpty() && SameOneLineText(text, title, oneLine))
                return n;
        }
        return 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot locate the title component"), &e);
        return 0;
    }
}

// ---- Plain and HTML forms ----

QString TComponentData::GetComponentPlainText(int n)
{
    try {
        QString text = GetText(n);
        TRegistry *texts = registry(rtText);
        int position = GetTextItem(n);
        // Format 2 members keep their page in a file, and the page, not the registry's text, is
        // what gets converted. If the file is missing, the registry's text is returned at once.
        if (texts && position != 0 && texts->GetFormat(position) == 2) {
            QString file;
            if (!isFileMember(texts, position, file))
                return text;
            // References are taken out while the page is still HTML, the form in which
            // ComponentsToQAExt hands text to StripReferences too; the conversion to plain text
            // comes after.
            text = HTMLToPlainText(StripReferences(ReadStoredPage(file)));
        }
        if (FDb && !FDb->FilterFile.isEmpty()) {
            // FilterString wants a counter, but the number of replacements is dropped here.
            // ExportTextData keeps its own count in Settings.Replaced.
            int count = 0;
            FilterString(text, true, count);
        }
        return text;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error filtering texts"), &e);
        return QString();
    }
}

// Starts from the registry's text and lets the member's format decide: 3 is escaped as plain text,
// 2 is replaced by the stored page if its file exists, and other formats stay as they are. Without
// a registry or a text item the text is returned unconverted.
QString TComponentData::GetComponentHTMLText(int n)
{
    QString text = GetText(n);
    if (FDb && !FDb->FilterFile.isEmpty()) {
        int count = 0;
        FilterString(text, true, count);
    }
    TRegistry *texts = registry(rtText);
    int position = GetTextItem(n);
    if (!texts || position == 0)
        return text;
    const int format = texts->GetFormat(position);
    if (format == 3) {
        // As the component shows it: an entity the text names stays text.
        text = PlainTextToHTML(text);
    } else if (format == 2) {
        QString file;
        if (isFileMember(texts, position, file))
            text = ReadStoredPage(file);
    }
    return text;
}

// ---- Questions and answers ----

void TComponentData::ComponentsToQAExt(QString &Q, QString &A, bool AllowHTML, int &QCompNo, int &ACompNo)
{
    // The results are reset before anything can return or throw, so callers never see values from
    // an earlier element.
    Q.clear();
    A.clear();
    QCompNo = ACompNo = 0;
    if (FCount == 0)
        return;
    try {
        // With AllowHTML the answer and question keep their markup but lose their references; the
        // plain form has its own stripping for stored pages.
        const auto textOf = [&](int n) {
            return AllowHTML ? StripReferences(GetComponentHTMLText(n)) : GetComponentPlainText(n);
        };
        for (int n = 1; n <= FCount && !QCompNo; ++n)
            if (isQuestionKind(GetType(n)) && IsQuestion(n))
                QCompNo = n;
        if (QCompNo)
            Q = textOf(QCompNo);
        // An answer is a text marked as answer, a spelling field, or the choice marked correct. In
        // a multiple-choice element this passes over the wrong choices and takes the correct one.
        for (int n = 1; n <= FCount && !ACompNo; ++n)
            if (isTextKind(GetType(n)) && (IsAnswer(n) || GetType(n) == ctSpell || GetMCT(n) == mctCorrect))
                ACompNo = n;
        // Failing that, the first text that is not the question serves as the answer: two unmarked
        // texts give question 1 and answer 2.
        for (int n = 1; n <= FCount && !ACompNo; ++n)
            if (isTextKind(GetType(n)) && n != QCompNo)
                ACompNo = n;
        if (ACompNo)
            A = textOf(ACompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error extracting question and answer"), &e);
    }
}

void TComponentData::ComponentsToQA(QString &Q, QString &A, bool AllowHTML)
{
    int q = 0, a = 0;
    ComponentsToQAExt(Q, A, AllowHTML, q, a);
}

// Finds its places with the same tests as ComponentsToQAExt but without that method's last
// fallback, so A is not stored when no component qualifies as an answer. The first match in each
// loop is set and the rest are left alone.
void TComponentData::SetQA(const QString &Q, const QString &A)
{
    try {
        if (FCount == 0)
            return;
        for (int n = 1; n <= FCount; ++n)
            if (isQuestionKind(GetType(n)) && IsQuestion(n)) {
                SetText(n, Q);
                break;
            }
        for (int n = 1; n <= FCount; ++n)
            if (isTextKind(GetType(n)) && (IsAnswer(n) || GetType(n) == ctSpell || GetMCT(n) == mctCorrect)) {
                SetText(n, A);
                break;
            }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting question and answer"), &e);
    }
}

void TComponentData::ComponentsToTexts(QString &txt)
{
    txt.clear();
    try {
        // Tracks texts written, not components visited, so images before or between texts add no
        // extra separator. Texts "a" and "b" give "a", a line of 30 underscores and "b", each
        // ending in CR LF.
        bool first = true;
        for (int n = 1; n <= FCount; ++n) {
            if (!isTextKind(GetType(n)))
                continue;
            if (!first)
                txt += QString(30, u'_') + QStringLiteral("\r\n");
            txt += GetComponentPlainText(n) + QStringLiteral("\r\n");
            first = false;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error extracting element texts"), &e);
    }
}

void TComponentData::ComponentsToTXT(QStringList &MyStrings, bool AllTexts, bool ExportIDs, bool AllowHTML)
{
    MyStrings.clear();
    try {
        if (!AllTexts) {
            QString q, a;
            ComponentsToQA(q, a, AllowHTML);
            // A pair is exported only when both sides have text; otherwise the list stays empty.
            if (!q.isEmpty() && !a.isEmpty()) {
                MyStrings << QStringLiteral("Q: ") + q << QStringLiteral("A: ") + a;
                if (AllowHTML)
                    MyStrings << QStringLiteral("<hr>");
            }
        } else {
            QString txt;
            ComponentsToTexts(txt);
            if (!AllowHTML)
                txt = HTMLToPlainText(txt);
            if (!txt.isEmpty()) {
                MyStrings << txt;
                if (AllowHTML)
                    MyStrings << QStringLiteral("<hr>");
            }
        }
        // The number goes in front last, and only if there are lines, so an element without
        // exportable text leaves no lone "E:" line. For element 7 the list becomes "E: 7", "Q:
        // ...", "A: ...".
        if (ExportIDs && !MyStrings.isEmpty())
            MyStrings.prepend(QStringLiteral("E: ") + QString::number(FParentElement));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error converting components to texts"), &e);
    }
}

// ---- HTML of an element ----

QString TComponentData::ComponentToHTML(int n)
{
    try {
        const TComponentType type = GetType(n);
        // Dropping the line feeds first makes a CR LF pair one break: "a\r\nb" becomes "a<br>b".
        const auto lines = [](QString text) {
            text.remove(u'\n');
            return text.replace(u'\r', QStringLiteral("<br>"));
        };
        switch (type) {
        case ctText:
        case ctRTF:
            return lines(GetText(n));
        case ctImage: {
            TRegistry *images = registry(rtImage);
            int position = GetImageItem(n);
            if (!images || position == 0)
                return QString();
            TFileStatus status = fsNone;
            const QString file = images->FileFromPosition(position, faFirst, status);
            return status == fsExists ? QStringLiteral("<img src=\"file://") + file + QStringLiteral("\">") : QString();
        }
        case ctHTM: {
            TRegistry *texts = registry(rtText);
            int position = GetTextItem(n);
            QString file;
            // The stored page has precedence; PeelHTML then edits it in place. Without a file the
            // registry's text is used, either as a YouTube code that is turned into an embedding
            // or as plain lines.
            if (texts && position != 0 && isFileMember(texts, position, file)) {
                QString html = ReadStoredPage(file);
                Services().Exchange().PeelHTML(html);
                return html;
            }
            const QString text = GetText(n);
            if (IsYouTubeCode(text)) {
                QString html;
                YouTubeEmbedHTML(text, html);
                return html;
            }
            return lines(text);
        }
        // Kinds without a case, such as sound, video and spelling, give an empty string, which
        // ElementToHTML counts as nothing given.
        default:
            return QString();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading component texts"), &e);
        return QString();
    }
}

QString TComponentData::ElementToHTML()
{
    QString description = FDb ? FDb->ElementDescription(FParentElement) : QString();
    TextToHTML(description);
    QString html = QStringLiteral("<hr><h2>") + description + QStringLiteral("</h2>");
    bool given = false;
    for (int n = 1; n <= FCount; ++n) {
        QString part = ComponentToHTML(n);
        // An <hr> opens each element, so one inside a part is turned into 11 underscores and
        // cannot be taken for the start of another element.
        part.replace(QLatin1String("<hr>"), QString(11, u'_'));
        // Once something has been written, the separator precedes each later component, even an
        // empty one. Parts "a", "" and "b" give two separators between a and b.
        if (given)
            html += QStringLiteral("<br>______<p>");
        html += part;
        given = given || !part.isEmpty();
    }
    return html;
}

// ---- Export ----

void ExportTextData(TComponentData &Data, int ElementNo, TTextExportSettings &Settings)
{
    try {
        TDatabase *db = Data.ParentDatabase();
        const auto write = [&](const QString &text) {
            if (Settings.File)
                Settings.File->write((text + QStringLiteral("\r\n")).toUtf8());
        };
        // Without components the list is emptied, since it would otherwise still hold the lines of
        // the element exported before. The references below are written even then.
        if (Data.DComponentNo() == 0) {
            Settings.List.clear();
        } else if (Settings.Mode == 0) {
            write(Data.ElementToHTML());
        } else {
            if (Settings.BranchTitles && db) {
                QString title = db->GetTitle(ElementNo);
                if (Settings.UseFilter)
                    FilterString(title, true, Settings.Replaced);
                write(QString());
                write(QStringLiteral("T: ") + title);
            }
            // Mode 2 asks for all texts; any other non-zero mode gives the question and answer.
            // The list is refilled for each element and filtered before it is joined and written.
            Data.ComponentsToTXT(Settings.List, Settings.Mode == 2, Settings.ExportIDs, Settings.AllowHTML);
            if (Settings.UseFilter)
                FilterStringList(Settings.List, true, Settings.Replaced);
            if (!Settings.List.isEmpty()) {
                TrimLinesOfList(Settings.List, QString(QChar(2)));
                write(Settings.List.join(QStringLiteral("\r\n")));
            }
        }
        if (Settings.ExportReferences && db)
            if (int reference = db->GetReferenceNo(ElementNo); reference != 0)
                if (TReferenceRegistry *references = db->ReferenceRegistryExt())
                    write(references->GetReferenceHTML(reference));
    } catch (const std::exception &) {
        // The failure is reported with the element's number and not passed on, so a caller going
        // through many elements can carry on.
        ErrorMsg(QStringLiteral("Error exporting texts from element ") + QString::number(ElementNo));
    }
}

// ---- Clipboard ----

TClipboardFormat ClipboardContentKind()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || data->formats().isEmpty())
        return fNone;
    // An image wins over a sound and a sound over text when the clipboard offers several forms at
    // once.
    TClipboardFormat kind = fNone;
    if (data->hasImage())
        kind = fImage;
    else if (ClipboardHoldsWave())
        kind = fSound;
    else if (data->hasText())
        kind = fText;
    if (data->hasText()) {
        const QString text = data->text();
        // An element needs all three marks and is recognised only when the content was plain text
        // so far.
        if (kind == fText && text.contains(QLatin1String("Begin ElementInfo #"))
            && text.contains(QLatin1String("End Element #")) && text.contains(QLatin1String("ParentTitle=")))
            kind = fElement;
        QString id;
        // A YouTube code or address overrides every kind found above, image included. The comma
        // expression fills id first and then tests it, so an address without an id does not count.
        if (IsYouTubeCode(text) || (IsYouTubeURL(text) && (ExtractYouTubeID(text, id), !id.isEmpty())))
            kind = fYouTube;
    }
    return kind;
}

void SetImageStretchMode(TImage *Image, TStretch Stretch)
{
    try {
        if (!Image)
            return;
        // stNormal switches both properties off, stProportional switches both on, and other modes
        // stretch without keeping the proportions.
        Image->SetStretch(Stretch != stNormal);
        Image->SetProportional(Stretch == stProportional);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set image stretch property"), &e);
    }
}
