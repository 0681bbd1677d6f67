// The text form of components: the writer of the key lines and the reader
// that builds components from them.
#include "components/templates/TransferText.h"

#include "components/ComponentRecords.h"
#include "core/Messages.h"
#include "core/numeric/NumberMap.h"
#include "core/numeric/Queue.h"
#include "core/text/ListText.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "memory/priority/Priority.h"
#include "memory/history/HistoryBackup.h"
#include "exchange/text/ElementInfoText.h"
#include "platform/Exceptions.h"
#include "registries/FontRegistry.h"
#include "registries/Registry.h"
#include "registries/media/ImportSources.h"
#include "registries/text/TextRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>

using F = TComponentField;

// ---- The transfer source ----

namespace {
// Borrowed pointer to the source of the innermost open TTransferSourceScope, null while no scope
// is open. It is set and restored by that class alone.
const TTransferSource *currentSource = nullptr;
}

// Opens a scope in which CurrentTransferSource() answers the given source, and remembers the one
// that was current before, so that scopes can be nested.
TTransferSourceScope::TTransferSourceScope(const TTransferSource &source)
    : FPrevious(currentSource), FSource(source)
{
    // A separate list, so that the collection's folder can be added without changing the folders
    // of the source.
    QStringList folders = FSource.Folders;
    // The text names its source collection itself: only a real collection's
    // folder lends its files.
    const QString collection = TImportSources::SourceCollectionFolder(FSource.SourcePath);
    if (!collection.isEmpty())
        folders << collection;
    // Built before currentSource is changed: if this throws, the destructor does not run and the
    // previous source is still the current one.
    FFolders = std::make_unique<TImportSources>(folders);
    currentSource = &FSource;
}

// Puts back the source found at construction. Nested scopes must therefore end in the reverse
// order of their opening, as local variables do.
TTransferSourceScope::~TTransferSourceScope()
{
    currentSource = FPrevious;
}

// Null outside a scope. The readers below test for that and then drop hyperlinks and do not keep
// slots.
const TTransferSource *CurrentTransferSource()
{
    return currentSource;
}

// ---- Names ----

namespace {

// One row of the table that is read both ways: from name to type and from type to name. In both
// directions the first matching row wins.
struct TTypeName {
    const char *Name;
    TComponentType Type;
};
// The written names first; "PROGRAM" is read as a binary component too.
const TTypeName TypeNames[] = {{"Text", ctText},       {"Spell", ctSpell},   {"Image", ctImage},
                               {"Sound", ctSound},     {"Video", ctVideo},   {"ELLIPSE", ctEllipse},
                               {"RECT", ctRect},  {"RRECT", ctRRect}, {"Script", ctScript},
                               {"Binary", ctBinary},   {"RTF", ctRTF},       {"HTML", ctHTM},
                               {"OLE", ctOLE},         {"PROGRAM", ctBinary}};

// The index is the numeric value of TBackgroundStyle, so the order must follow the enumeration.
// Both conversions below rely on there being four names.
const char *const BackgroundStyleNames[] = {"Tile", "Center", "TopLeft", "Stretch"};

// Character 2 stands for a line break inside a value.
QString breaksToMarks(QString text)
{
    // The pair goes first, so that CR LF becomes one mark. If single characters were replaced
    // first, "a", CR, LF, "b" would get two marks and come back with an empty line in between.
    text.replace(QStringLiteral("\r\n"), QString(QChar(2)));
    text.replace(u'\r', QChar(2));
    text.replace(u'\n', QChar(2));
    return text;
}

// A file that a text may name: an existing regular file (no link, folder or
// device) with the given extension when one is given.
bool regularFile(const QString &path, const char *extension = nullptr)
{
    const QFileInfo info(path);
    // The link test is needed on its own, because QFileInfo follows a link and isFile() is true
    // for a link to a file. An empty path does not exist and fails here as well.
    if (!info.exists() || !info.isFile() || info.isSymLink())
        return false;
    // The suffix is what follows the last dot, without the dot: "a.b.RTX" gives "RTX" and matches
    // "rtx".
    return !extension || info.suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// A component text made one line for a "Text=", "RTFName=" or "HTMName="
// value: at most 2100 characters (cut back to a word and ended by " ..."),
// trimmed, inner CR as a blank, LF removed.
QString oneLineText(const QString &text)
{
    QString s = text;
    ShortenAndTrim(s, 2100);
    return s;
}

// Reverses breaksToMarks, except that each mark becomes CR LF, whatever kind of break stood there
// before.
QString marksToBreaks(QString text)
{
    return text.replace(QChar(2), QStringLiteral("\r\n"));
}

// A decimal value; throws EConvertError for anything else.
int32_t number(const QString &value)
{
    // Blanks around the number are accepted, while an empty value or one outside 32 bits fails
    // like any other bad text. In a component block the exception makes readComponentFromList drop
    // the component; among the element's own keys it ends LoadFromList.
    bool ok = false;
    const int32_t n = value.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(u'\'' + value + QStringLiteral("' is not a valid integer value"));
    return n;
}

// Anything but exactly "0" counts as true, an empty value included. AutoPlay and Scaled in
// LoadFromList are stricter and need "1".
bool flag(const QString &value)
{
    return value != QLatin1String("0");
}

QString num(int64_t n)
{
    return QString::number(n);
}

// "0.#####": at most five decimals, no trailing zeros.
QString formatPriority(double value)
{
    // 33.5 becomes "33.50000" and then "33.5". 40 becomes "40.00000", then "40." and "40", where
    // the loop stops because no point is left; without the test for the point it would go on to
    // "4".
    QString s = QString::number(value, 'f', 5);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    return s;
}

} // namespace

// Ignores case and surrounding blanks. The result is -1 for an unknown name, which the caller must
// test before casting to TComponentType.
int ComponentTypeFromName(const QString &Name)
{
    const QString upper = Name.trimmed().toUpper();
    for (const TTypeName &t : TypeNames)
        if (upper == QString::fromLatin1(t.Name).toUpper())
            return t.Type;
    return -1;
}

// The first row of a type gives its written name, so ctBinary is written as "Binary" and not as
// "PROGRAM". A type without a row gives an empty string.
QString ComponentTypeTransferName(int type)
{
    for (const TTypeName &t : TypeNames)
        if (t.Type == type)
            return QString::fromLatin1(t.Name);
    return QString();
}

// Ignores case and surrounding blanks; a name that is not in the table becomes bsTile.
TBackgroundStyle TextToBackgroundStyle(const QString &Text)
{
    const QString upper = Text.trimmed().toUpper();
    for (int i = 0; i < 4; ++i)
        if (upper == QString::fromLatin1(BackgroundStyleNames[i]).toUpper())
            return TBackgroundStyle(i);
    return bsTile;
}

// A value beyond the table is written as "Tile", which keeps the index inside the array.
QString BackgroundStyleToText(TBackgroundStyle style)
{
    return QString::fromLatin1(BackgroundStyleNames[style < 4 ? style : 0]);
}

// Appends the six font keys of a registered font. It adds nothing for position 0 or without a font
// registry, and importComponentFont then sees no member name and gives the component no font.
void FontToText(QStringList &List, TDatabase *db, int Posit)
{
    TFontRegistry *fonts = db ? db->FontRegistryExt() : nullptr;
    if (!fonts || Posit == 0)
        return;
    int position = Posit;
    const QString name = fonts->GetName(position);
    const TFontRecord r = fonts->GetFontRecord(position);
    QString style;
    // Indexed by the TFontStyle value, from fsBold to fsStrikeOut, so the letters must stay in the
    // order of the enumeration. Bold with underline gives "BU". applyComponentKey holds the same
    // letters for reading.
    const char letters[] = {'B', 'I', 'U', 'S'};
    for (int s = fsBold; s <= fsStrikeOut; ++s)
        if (r.Style.Contains(TFontStyle(s)))
            style += QLatin1Char(letters[s]);
    // The member name may hold line breaks and is written with marks, since a real break would
    // split the key line in two.
    List << QStringLiteral("FontMember=") + breaksToMarks(name) << QStringLiteral("FontName=") + r.Name
         << QStringLiteral("FontSize=") + num(r.Size) << QStringLiteral("FontColor=") + ColorToString(r.Color)
         << QStringLiteral("FontStyle=") + style << QStringLiteral("FontCharset=") + num(r.Charset);
}

// Reads one element block from the current position of the device, up to and including its "End
// Element #" line, so repeated calls walk through a file block by block. Lines and Bytes may be
// null; they are added to and not reset, so a caller can keep running totals over several calls.
void ReadElementList(QIODevice &F, QStringList &List, int *Lines, int64_t *Bytes)
{
    try {
        List.clear();
        while (!F.atEnd()) {
            QByteArray bytes = F.readLine();
            if (Lines)
                ++*Lines;
            // Counted before the line end is cut off and before empty lines are dropped, so the
            // total matches what was really taken from the device.
            if (Bytes)
                *Bytes += bytes.size();
            // Takes off LF and CR in any mix, so files with either kind of line end give the same
            // list.
            while (bytes.endsWith('\n') || bytes.endsWith('\r'))
                bytes.chop(1);
            if (bytes.isEmpty())
                continue;
            const QString line = QString::fromUtf8(bytes);
            if (line.startsWith(QLatin1String("Begin Element #"))) {
                bool ok = false;
                // "Begin Element #" has 15 characters, so the number starts at index 15 and runs
                // to the next blank: "Begin Element #12 x" gives 12. A number that is 0 or
                // unreadable makes the whole block be skipped.
                const int n = line.mid(15).section(u' ', 0, 0).toInt(&ok);
                if (!ok || n == 0) {
                    // The block is skipped to its end.
                    List.clear();
                    // Reading on to the end line leaves the device at the next block. The caller
                    // gets an empty list, which does not by itself mean the end of the file;
                    // F.atEnd() tells the two apart.
                    while (!F.atEnd()) {
                        const QByteArray rest = F.readLine();
                        if (Lines)
                            ++*Lines;
                        if (Bytes)
                            *Bytes += rest.size();
                        if (rest.startsWith("End Element #"))
                            break;
                    }
                    return;
                }
            }
            // The begin and end lines stay in the list, as do lines that stand before the begin
            // line. LoadFromList passes over keys it does not know until it meets ComponentNo.
            List << line;
            if (line.startsWith(QLatin1String("End Element #")))
                return;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading element list"), &e);
    }
}

// ---- Writing ----

void TComponentData::ElementParametersToText(QStringList &List)
{
    // Writes the element's own keys. They have to come before "ComponentNo=", because LoadFromList
    // stops looking for them there.
    try {
        const TElementParameters &p = ElementParameters;
        int background = p.Background();
        QString name, file;
        // Without a background or an image registry both keys are still written, with empty
        // values. The reader takes an empty BackgroundFile as no background.
        if (background != 0 && FDb && FDb->ImageRegistry) {
            name = FDb->ImageRegistry->GetName(background);
            file = FDb->ImageRegistry->FilenameFromPosition(background);
        }
        List << QStringLiteral("ElementColor=") + num(p.ElementColor())
             << QStringLiteral("AutoPlay=") + num(p.AutoPlay() ? 1 : 0)
             << QStringLiteral("BackgroundImage=") + breaksToMarks(name) << QStringLiteral("BackgroundFile=") + file
             << QStringLiteral("BackgroundStyle=") + BackgroundStyleToText(p.BackgroundStyle())
             << QStringLiteral("Scaled=") + num(p.Scaleable() ? 1 : 0)
             << QStringLiteral("ReadPointComponent=") + num(p.ReadPointComponent())
             << QStringLiteral("ReadPointStart=") + num(p.ReadPointStart())
             << QStringLiteral("ReadPointLength=") + num(p.ReadPointLength())
             << QStringLiteral("ReadPointScrollTop=") + num(p.ReadPointScrollTop());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error converting element parameters to text"), &e);
    }
}

// Writes the text member of component n in one of three forms, chosen by the registry's format:
// RTF, HTML or plain. importComponentText is the counterpart that turns these keys back into a
// member.
void TComponentData::textKeysToText(int n, QStringList &List)
{
    TRegistry *texts = registry(rtText);
    int position = field(n, F::TextItem, 0);
    // No text is written as an empty "Text=", which importComponentText turns back into position
    // 0.
    if (!texts || position == 0) {
        List << QStringLiteral("Text=");
        return;
    }
    const QString name = texts->GetName(position);
    const int format = texts->GetFormat(position);
    if (format == 1) {
        // An RTF text lives in the registry's common .rtf file, so its slot and length are written
        // next to the name. On reading, RTFLen also serves to recognise a text that is already
        // registered.
        List << QStringLiteral("RTFName=") + oneLineText(name)
             << QStringLiteral("RTFFile=") + texts->GetRegistryFileName() + QStringLiteral(".rtf")
             << QStringLiteral("RTFPos=") + num(texts->SlotFromPosition(position))
             << QStringLiteral("RTFLen=") + num(texts->GetSlotData(position));
    } else if (format == 2 || format == 4) {
        List << QStringLiteral("HTMName=") + oneLineText(name)
             << QStringLiteral("HTMFile=") + texts->FilenameFromPosition(position);
    } else {
        // The value is a one-line, possibly shortened form. From 181 characters on, the place of
        // the text in the .rtx file is added: a text of 2500 characters is cut in "Text=", but the
        // reader can fetch all of it through TextFile, TextPos and TextLen.
        List << QStringLiteral("Text=") + oneLineText(name);
        if (name.size() > 180)
            List << QStringLiteral("TextFile=") + texts->GetRegistryFileName() + QStringLiteral(".rtx")
                 << QStringLiteral("TextPos=") + num(texts->GetTextPtr(position))
                 << QStringLiteral("TextLen=") + num(texts->GetTextLen(position));
    }
}

// Writes the keys of component n without its begin and end lines. The key names must agree, letter
// case included, with those in applyComponentKey, which compares them exactly.
void TComponentData::ComponentToTransferText(int n, QStringList &List)
{
    const int type = GetType(n);
    const auto fontKeys = [&] {
        if (const int font = field(n, F::FontItem, 0); font != 0)
            FontToText(List, FDb, font);
    };
    // Writes a member's name and file. Both keys appear even without a member, then with empty
    // values.
    const auto memberKeys = [&](TRegistryType rtype, TComponentField f, const char *nameKey, const char *fileKey) {
        int position = field(n, f, 0);
        TRegistry *r = registry(rtype);
        QString name, file;
        if (r && position != 0) {
            name = r->GetName(position);
            file = r->FilenameFromPosition(position);
        }
        List << QLatin1String(nameKey) + u'=' + breaksToMarks(name) << QLatin1String(fileKey) + u'=' + file;
    };
    const auto value = [&](const char *key, int64_t v) { List << QLatin1String(key) + u'=' + num(v); };
    // Must be the first key of the block: readComponentFromList needs the type to allocate the
    // component before it can apply any other key.
    List << QStringLiteral("Type=") + ComponentTypeTransferName(type);
    List << QStringLiteral("Cors=(%1,%2,%3,%4)")
                .arg(field(n, F::X, 0))
                .arg(field(n, F::Y, 0))
                .arg(field(n, F::W, 0))
                .arg(field(n, F::H, 0));
    value("DisplayAt", GetShowTime(n));
    // Scripts and programs have no hyperlink key, and applyComponentKey ignores one for them.
    if (type != ctScript && type != ctBinary)
        value("Hyperlink", GetHyperlink(n));
    switch (type) {
    case ctText:
        textKeysToText(n, List);
        fontKeys();
        value("Center", field(n, F::Alignment, 0));
        value("Color", GetColor(n));
        value("ClickPlay", field(n, F::ClickPlay, 0));
        value("TestElement", field(n, F::MCT, 0));
        value("Transparent", GetTransparent(n));
        break;
    case ctSpell:
        textKeysToText(n, List);
        fontKeys();
        value("CaseSensitive", GetCaseSensitive(n));
        value("Color", GetColor(n));
        break;
    case ctImage: {
        memberKeys(rtImage, F::ImageItem, "ImageName", "ImageFile");
        value("Stretch", field(n, F::Stretch, 0));
        value("ClickPlay", field(n, F::ClickPlay, 0));
        value("TestElement", field(n, F::MCT, 0));
        value("Transparent", GetTransparent(n));
        int x0 = 0, y0 = 0, w0 = 0, h0 = 0;
        // The four trim values go out in square brackets, and the reader requires exactly that
        // form with four parts.
        GetTrim(n, x0, y0, w0, h0);
        List << QStringLiteral("Zoom=[%1,%2,%3,%4]").arg(x0).arg(y0).arg(w0).arg(h0);
        break;
    }
    case ctSound:
        value("PlayAt", GetPlayTime(n));
        memberKeys(rtSound, F::SoundItem, "SoundName", "SoundFile");
        textKeysToText(n, List);
        fontKeys();
        value("Center", field(n, F::Alignment, 0));
        value("Color", GetColor(n));
        value("StartPosition", field(n, F::StartPos, 0));
        value("EndPosition", field(n, F::EndPos, 0));
        value("Panel", field(n, F::PlayerPanel, 0));
        value("Continuous", field(n, F::Continuous, 0));
        value("Transparent", GetTransparent(n));
        break;
    case ctVideo:
        memberKeys(rtVideo, F::VideoItem, "VideoName", "VideoFile");
        value("Panel", field(n, F::PlayerPanel, 0));
        value("Continuous", field(n, F::Continuous, 0));
        value("StartPosition", field(n, F::StartPos, 0));
        value("EndPosition", field(n, F::EndPos, 0));
        break;
    case ctEllipse:
    case ctRect:
    case ctRRect:
        value("ClickPlay", field(n, F::ClickPlay, 0));
        value("Color", GetColor(n));
        value("Style", field(n, F::BrushStyle, 0));
        break;
    case ctScript:
        memberKeys(rtScript, F::ScriptItem, "ScriptName", "ScriptFile");
        List << QStringLiteral("PlayButtonText=") + GetPlayButtonText(n)
             << QStringLiteral("StopButtonText=") + GetStopButtonText(n);
        break;
    case ctBinary:
        // Programs keep their member in the same field as scripts, but the position belongs to the
        // binary registry. The two types must not be mixed up here or in the reader.
        memberKeys(rtBinary, F::ScriptItem, "ProgramName", "ProgramFile");
        List << QStringLiteral("PlayButtonText=") + GetPlayButtonText(n);
        break;
    case ctRTF:
        textKeysToText(n, List);
        value("Color", GetColor(n));
        value("ClickPlay", field(n, F::ClickPlay, 0));
        value("TestElement", field(n, F::MCT, 0));
        break;
    case ctHTM:
        textKeysToText(n, List);
        value("TestElement", field(n, F::MCT, 0));
        value("ReadOnly", field(n, F::ReadOnly, 0));
        value("FullHTML", field(n, F::FullHTML, 0));
        fontKeys();
        value("Style", field(n, F::StyleItem, 0));
        break;
    case ctOLE:
        memberKeys(rtOLE, F::OLEItem, "OLEName", "OLEFile");
        value("ClickPlay", field(n, F::ClickPlay, 0));
        value("TestElement", field(n, F::MCT, 0));
        break;
    default:
        break;
    }
}

// Appends the element's keys, the component count and then one block per component, numbered from
// 1. After an exception the lines written so far stay in the list.
void TComponentData::ComponentsToTransferText(QStringList &MyStrings)
{
    try {
        ElementParametersToText(MyStrings);
        // The border between the element's keys and the component blocks. The reader uses the
        // count to know how many blocks to expect and to report a difference.
        MyStrings << QStringLiteral("ComponentNo=") + num(FCount);
        for (int n = 1; n <= FCount; ++n) {
            MyStrings << QStringLiteral("Begin Component #") + num(n);
            ComponentToTransferText(n, MyStrings);
            MyStrings << QStringLiteral("End Component #") + num(n);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot convert component data to text"), &e);
    }
}

// Builds the complete text in a list first, so nothing reaches the device before all components
// have been converted.
void TComponentData::WriteToTextFile(QIODevice &TextFile)
{
    QStringList lines;
    ComponentsToTransferText(lines);
    ListToUTF8Bytes(lines);
    WriteIndentedBlocks(TextFile, lines);
}

// Appends the whole element as one block that ReadElementList can cut out of a file again. Without
// a parent element the number, the parent and the priority are 0, and the item info and the
// history are left out.
void TComponentData::Element2Text(QStringList &MyStrings, bool WithComponents, bool WithHistory)
{
    const int e = FParentElement;
    // Collected apart from MyStrings, so that the byte conversion at the end touches just the new
    // lines and not those the caller already had in the list.
    QStringList block;
    block << QStringLiteral("Begin Element #") + num(e);
    block << QStringLiteral("Source=") + (FDb ? FDb->DatabasePath() : QString());
    const int parent = e != 0 && FDb ? FDb->GetParent(e) : 0;
    block << QStringLiteral("Parent=") + num(parent);
    QString parentTitle = parent != 0 && FDb ? FDb->GetTitleExt(parent, true, false) : QString();
    // A title with line breaks would spill over into lines of its own, which a reader would take
    // for keys.
    TrimLineBreaks(parentTitle, QStringLiteral(" "));
    block << QStringLiteral("ParentTitle=") + parentTitle;
    block << QStringLiteral("Priority=") + formatPriority(e != 0 ? GetElementPriority(e) : 0);
    if (e != 0 && FDb) {
        TItemInfo info;
        FDb->GetItemInfo(e, info);
        ElementInfoToText(e, info, block);
    }
    if (WithComponents)
        ComponentsToTransferText(block);
    if (WithHistory && e != 0) {
        block << QStringLiteral("Begin RepHist #") + num(e);
        RepetitionHistoryToText(e, false, block);
        block << QStringLiteral("End RepHist #") + num(e);
    }
    block << QStringLiteral("End Element #") + num(e);
    ListToUTF8Bytes(block);
    MyStrings << block;
}

// ---- Reading ----

// The text keys of a block.
struct TTextImportRecord {
    // True once a "Text=" key was read, even an empty one. Without it importComponentText does not
    // look at TextFile, TextPos and TextLen.
    bool HasText = false;
    QString Text, TextFile, RTFName, RTFFile, HTMName, HTMFile;
    int TextPos = 0, TextLen = 0, RTFPos = 0, RTFLen = 0;
};

// The font keys of a block.
struct TFontImport {
    // Name of the font member. If it stays empty, the component gets no font, whatever the other
    // font keys say.
    QString Member;
    TFontRecord Record;
    // Starts from the default font, so that a key that is absent, or an empty size, colour or
    // charset, leaves the default in place.
    TFontImport() { DefaultFontRecord(Record); }
};

// Member names and files of a block.
struct TMemberFiles {
    // Collected while the block is read and handed to the registry together at its end, so the two
    // keys may come in either order.
    QString Name, File;
};

// Translates an element number of the text into one of this collection. The source's table has
// precedence; without one the number is kept if the source path is this collection's own, compared
// without regard to case. Otherwise the result is 0, because the number would point at an
// unrelated element here. A value that is no number throws.
int TComponentData::ExtractHyperlink(const QString &Value) const
{
    const int element = number(Value);
    const TTransferSource *source = CurrentTransferSource();
    if (source && source->ElementTable)
        return source->ElementTable->Get(element);
    if (source && FDb && !source->SourcePath.isEmpty()
        && source->SourcePath.toUpper() == FDb->DatabasePath().toUpper())
        return element;
    return 0;
}

// Fills the component data from a text block and consumes List from the front. First come the
// element's keys up to ComponentNo, then the background, then the component blocks. Lines behind
// the last expected block, such as a repetition history, stay in the list when all blocks were
// read.
void TComponentData::LoadFromList(QStringList &List)
{
    try {
        if (FCount != 0)
            ErrorMsg(QStringLiteral("DComponentNo<>0 in TComponentData.LoadFromList"));
        FModified = true;
        // Starts from the defaults, so that a key missing from the text does not leave an earlier
        // value behind.
        SetDefaultElementParameters();
        const TTransferSource *source = CurrentTransferSource();
        const bool keepSlot = source && source->KeepSlot;
        QString key, value, backgroundName, backgroundFile;
        while (!List.isEmpty()) {
            PopListToken(List, key, value);
            // The element's keys are matched without regard to case, unlike the component keys in
            // applyComponentKey. Unknown keys are passed over, which lets the header lines of a
            // whole element block go by.
            const QString upper = key.toUpper();
            if (upper == QLatin1String("COMPONENTNO"))
                break;
            TElementParameters &p = ElementParameters;
            // The read point's length and component are clamped to the width of their fields and
            // not cut off: a length of 70000 becomes 65535 and a component number of 300 becomes
            // 255.
            if (upper == QLatin1String("ELEMENTCOLOR"))
                p.SetElementColor(number(value));
            else if (upper == QLatin1String("AUTOPLAY"))
                p.SetAutoPlay(value == QLatin1String("1"));
            else if (upper == QLatin1String("SCALED"))
                p.SetScaleable(value == QLatin1String("1"));
            else if (upper == QLatin1String("BACKGROUNDIMAGE"))
                backgroundName = value;
            else if (upper == QLatin1String("BACKGROUNDFILE"))
                backgroundFile = value;
            else if (upper == QLatin1String("BACKGROUNDSTYLE"))
                p.SetBackgroundStyle(TextToBackgroundStyle(value));
            else if (upper == QLatin1String("READPOINTSTART"))
                p.SetReadPointStart(number(value));
            else if (upper == QLatin1String("READPOINTLENGTH"))
                p.SetReadPointLength(uint16_t(std::clamp(number(value), 0, 65535)));
            else if (upper == QLatin1String("READPOINTCOMPONENT"))
                p.SetReadPointComponent(uint8_t(std::clamp(number(value), 0, 255)));
            else if (upper == QLatin1String("READPOINTSCROLLTOP"))
                p.SetReadPointScrollTop(number(value));
        }
        // The loop also ends when the list runs out. The last key is then not ComponentNo, and
        // reading stops before any component is made.
        if (ReportWrongToken(key, QStringLiteral("ComponentNo")))
            return;
        // The background picture comes back like an image component's.
        if (!backgroundFile.isEmpty() && registry(rtImage))
            ElementParameters.SetBackground(registry(rtImage)->IntegrateFile(backgroundName, backgroundFile, keepSlot));
        // The count is taken as one byte, so 258 would be read as 2.
        const int count = number(value) & 0xFF;
        // n moves on only after a block was read in full, so a failed block leaves no gap: if the
        // second of three fails, the third becomes component 2. The loop ends in any case, since
        // each call removes at least one line.
        int n = 1;
        while (n <= count && !List.isEmpty())
            if (readComponentFromList(List, n, keepSlot))
                ++n;
        // A difference is reported, but the components that were read are kept.
        if (count != FCount)
            ErrorMsg(QStringLiteral("Wrong number of components in the text source\r\n   Expected=") + num(count)
                     + QStringLiteral("\r\n   Found=") + num(FCount));
        // Done last, when the background and the members of all components are in place.
        RegisterObjects();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error convert source text to element data"), &e);
    }
}

// Reads one element block from the file and loads it with the file's own folder as the source
// folder, so that a template can bring along the files lying next to it.
void TComponentData::LoadFromTemplateFile(QFile &TextFile)
{
    try {
        if (FCount != 0)
            ErrorMsg(QStringLiteral("DComponentNo<>0 in LoadFromTemplateFile"));
        FModified = true;
        QStringList lines;
        ReadElementList(TextFile, lines);
        TTransferSource source;
        source.Folders << QFileInfo(TextFile.fileName()).absolutePath();
        // Must be open before LoadFromList, which asks for the current source. Declared after
        // source, it ends first, so the global pointer does not outlive what it was set from.
        TTransferSourceScope scope(source);
        LoadFromList(lines);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error loading template from a text file"), &e);
    }
}

namespace {

// The message of a block reader that failed on a value.
QString readerFailure(int type)
{
    switch (type) {
    case ctText:
        return QStringLiteral("Cannot read text element");
    case ctSpell:
        return QStringLiteral("Cannot read spell-pad element");
    case ctImage:
        return QStringLiteral("Cannot read image element");
    case ctSound:
        return QStringLiteral("Cannot read sound element");
    case ctVideo:
        return QStringLiteral("Cannot read video element");
    case ctScript:
        return QStringLiteral("Cannot read script component");
    case ctBinary:
        return QStringLiteral("Cannot read program component");
    case ctRTF:
        return QStringLiteral("Cannot read RTF component");
    case ctHTM:
        return QStringLiteral("Cannot read HTML component");
    case ctOLE:
        return QStringLiteral("Cannot read OLE component");
    default:
        return QStringLiteral("Cannot read shape component");
    }
}

bool isEndLine(const QString &key)
{
    // Looks anywhere in the line, so text before the words does not hide the end of a block.
    return key.contains(QLatin1String("End Component"));
}

} // namespace

// Reads one block into component n. The result is true only if the component is complete; on
// failure n is free again, and the caller uses the same number for the next block. Single keys go
// to applyComponentKey, while texts, files and fonts are imported after the end line.
bool TComponentData::readComponentFromList(QStringList &List, int n, bool KeepSlot)
{
    // The line is removed even if it is wrong, which lets the caller's loop make progress over
    // stray lines.
    if (!PopListString(List).contains(QLatin1String("Begin Component #"))) {
        ErrorMsg(QStringLiteral("Wrong component initialization sequence"));
        return false;
    }
    QString key, value;
    PopListToken(List, key, value);
    // A block that ends right after its beginning is passed over without a message. In any other
    // case the first key has to be Type.
    if (key.startsWith(QLatin1String("End Component #")) || ReportWrongToken(key, QStringLiteral("Type")))
        return false;
    int type = ComponentTypeFromName(value);
    // An unknown type is reported and then read as a text component, so the text keys of the block
    // are not lost.
    if (type < 0) {
        ErrorMsg(QStringLiteral("Unknown element type: ") + value.trimmed().toUpper());
        type = ctText;
    }
    try {
        // Comes before the keys, because applyComponentKey asks the component for its type and
        // writes straight into its fields.
        AllocateComponent(n, TComponentType(type));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read component #") + num(n), &e);
        return false;
    }
    // Holding places for values that belong together, such as file, position and length. They can
    // be used only when the whole block has been read.
    TTextImportRecord text;
    TFontImport font;
    TMemberFiles files;
    try {
        while (!List.isEmpty()) {
            PopListToken(List, key, value);
            if (isEndLine(key))
                break;
            applyComponentKey(n, key, value, text, font, files);
        }
    } catch (const std::exception &e) {
        // Text and HTML components show the cause of the failure as well; the others give just the
        // general message.
        if (type == ctText || type == ctHTM)
            ErrorMsgExc(readerFailure(type), &e);
        else
            ErrorMsg(readerFailure(type));
        // Frees the half-filled component, so that the next block can take number n.
        DisposeComponent(n);
        // The rest of the failed block is passed over, so that the next block
        // is read from its beginning.
        while (!List.isEmpty() && !List.first().contains(QLatin1String("Begin Component #"))) {
            PopListToken(List, key, value);
            if (isEndLine(key))
                break;
        }
        return false;
    }
    try {
        // Registers the file and stores the resulting position in the field. Without the registry
        // the field stays as it was allocated.
        const auto integrate = [&](TRegistryType rtype, TComponentField f) {
            if (TRegistry *r = registry(rtype))
                putField(n, f, r->IntegrateFile(files.Name, files.File, KeepSlot));
        };
        switch (type) {
        case ctText:
        case ctRTF:
        case ctHTM:
            putField(n, F::TextItem, importComponentText(text, KeepSlot));
            break;
        case ctImage:
            integrate(rtImage, F::ImageItem);
            break;
        case ctSound:
            // A sound component may consist of a caption alone, so an empty file name is not
            // passed to the registry here.
            if (!files.File.isEmpty())
                integrate(rtSound, F::SoundItem);
            break;
        case ctVideo:
            integrate(rtVideo, F::VideoItem);
            break;
        case ctScript:
            integrate(rtScript, F::ScriptItem);
            break;
        case ctBinary:
            integrate(rtBinary, F::ScriptItem);
            break;
        case ctOLE:
            integrate(rtOLE, F::OLEItem);
            break;
        default:
            break;
        }
        // The types that have font keys; RTF is not among them. The same four types are listed in
        // applyComponentKey and must be kept in step.
        if (type == ctText || type == ctSpell || type == ctSound || type == ctHTM)
            putField(n, F::FontItem, importComponentFont(font));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read component #") + num(n), &e);
        // The block has already been read to its end here, so no lines need to be skipped as after
        // a failed key.
        DisposeComponent(n);
        return false;
    }
    return true;
}

// Applies one key to component n, with regard to its type: the same key can mean different things,
// as "Text" does for a text and for a sound. A key that does not suit the type falls through and
// changes nothing. Bad values are handled in two ways: Cors, DisplayAt, PlayAt and TestElement
// report them and go on, while number() throws and the caller drops the component.
void TComponentData::applyComponentKey(int n, const QString &key, const QString &value, TTextImportRecord &text,
                                       TFontImport &font, TMemberFiles &files)
{
    const int type = GetType(n);
    const bool shape = type == ctEllipse || type == ctRect || type == ctRRect;
    const bool program = type == ctScript || type == ctBinary;
    const bool textKeys = type == ctText || type == ctRTF || type == ctHTM;
    const bool fontKeys = type == ctText || type == ctSpell || type == ctSound || type == ctHTM;
    const auto is = [&key](const char *k) { return key == QLatin1String(k); };
    // Keeps the low eight bits: 257 is stored as 1 and -1 as 255.
    const auto lowByte = [&](TComponentField f) { putField(n, f, number(value) & 0xFF); };
    // A text member of that text (spell answers and sound captions).
    const auto captionMember = [&] {
        // Spell answers and sound captions are registered at once from the key's value and not
        // gathered in the text record. The file and position keys do not apply to these types. An
        // empty text gives 0 and adds no member.
        TRegistry *texts = registry(rtText);
        const QString t = marksToBreaks(value);
        putField(n, F::TextItem, texts && !t.isEmpty() ? texts->AddMember(t) : 0);
    };
    if (is("Cors")) {
        QString v = value.trimmed();
        // Cuts off the first and last character and splits the rest: "(10,20,300,200)" gives four
        // parts. The next line checks that the two characters really were brackets.
        const QStringList parts = v.mid(1, v.size() - 2).split(u',');
        bool ok = v.startsWith(u'(') && v.endsWith(u')') && parts.size() == 4;
        int c[4] = {10, 10, 300, 200};
        for (int i = 0; ok && i < 4; ++i) {
            // Stops at the first part that is no number or does not fit in 16 bits, so 40000 is
            // refused.
            c[i] = parts[i].trimmed().toInt(&ok);
            ok = ok && c[i] >= INT16_MIN && c[i] <= INT16_MAX;
        }
        if (!ok) {
            ErrorMsg(QStringLiteral("Cannot read coordinates"));
            // All four are set again, because parts before the bad one were already stored:
            // "(5,6,x,8)" would otherwise leave 5 and 6 mixed with the defaults.
            c[0] = 10, c[1] = 10, c[2] = 300, c[3] = 200;
        }
        putField(n, F::X, c[0]);
        putField(n, F::Y, c[1]);
        putField(n, F::W, c[2]);
        putField(n, F::H, c[3]);
    } else if (is("DisplayAt") || (is("PlayAt") && type == ctSound)) {
        // Both masks are stored as one byte. After an unreadable value the field keeps what it had
        // from the allocation.
        bool ok = false;
        const int mask = value.trimmed().toInt(&ok);
        if (!ok)
            ErrorMsg(QStringLiteral("Cannot read Display At parameters"));
        else if (is("DisplayAt"))
            putField(n, F::DisplayAt, mask & 0xFF);
        else
            putField(n, F::PlayAt, mask & 0xFF);
    } else if (is("Hyperlink") && !program) {
        putField(n, F::Hyperlink, ExtractHyperlink(value));
    } else if (is("TestElement") && (type == ctText || type == ctImage || type == ctRTF || type == ctHTM || type == ctOLE)) {
        bool ok = false;
        const int mct = value.trimmed().toInt(&ok);
        if (!ok)
            ErrorMsg(QStringLiteral("Cannot read test element"));
        else
            putField(n, F::MCT, mct & 0xFF);
    } else if (textKeys && (is("Text") || is("TextFile") || is("TextPos") || is("TextLen") || is("RTFName")
                            || is("RTFFile") || is("RTFPos") || is("RTFLen") || is("HTMName") || is("HTMFile"))) {
        // Only gathered here; importComponentText decides at the end of the block which of them
        // count.
        if (is("Text")) {
            text.HasText = true;
            text.Text = value;
        } else if (is("TextFile")) {
            text.TextFile = value;
        } else if (is("TextPos")) {
            text.TextPos = number(value);
        } else if (is("TextLen")) {
            text.TextLen = number(value);
        } else if (is("RTFName")) {
            text.RTFName = value;
        } else if (is("RTFFile")) {
            text.RTFFile = value;
        } else if (is("RTFPos")) {
            text.RTFPos = number(value);
        } else if (is("RTFLen")) {
            text.RTFLen = number(value);
        } else if (is("HTMName")) {
            text.HTMName = value;
        } else {
            text.HTMFile = value;
        }
    } else if (is("Text") && (type == ctSpell || type == ctSound)) {
        captionMember();
    } else if (fontKeys && (is("FontMember") || is("FontName") || is("FontSize") || is("FontColor")
                            || is("FontStyle") || is("FontCharset"))) {
        if (is("FontMember")) {
            font.Member = marksToBreaks(value);
        } else if (is("FontName")) {
            font.Record.Name = value.left(FontRecordNameLength);
        } else if (is("FontSize")) {
            // An empty size keeps the default, whereas a size that is no number makes the whole
            // component fail.
            if (!value.trimmed().isEmpty())
                font.Record.Size = int16_t(number(value));
        } else if (is("FontColor")) {
            // For text and HTML components only the part before the first blank is the colour. An
            // empty value keeps the default.
            QString colour = value.trimmed();
            if (type == ctText || type == ctHTM)
                colour = colour.section(u' ', 0, 0);
            if (!colour.isEmpty())
                font.Record.Color = StringToColor(colour);
        } else if (is("FontStyle")) {
            // Begins with no style, so the key replaces the default style as a whole. The letters
            // may come in any order and case.
            TFontStyles style;
            const QString upper = value.toUpper();
            const char letters[] = {'B', 'I', 'U', 'S'};
            for (int s = fsBold; s <= fsStrikeOut; ++s)
                if (upper.contains(QLatin1Char(letters[s])))
                    style.Include(TFontStyle(s));
            font.Record.Style = style;
        } else if (!value.trimmed().isEmpty()) {
            font.Record.Charset = uint8_t(number(value));
        }
    } else if (is("Center") && (type == ctText || type == ctSound)) {
        lowByte(F::Alignment);
    } else if (is("Color") && type != ctImage && type != ctVideo && !program && type != ctHTM && type != ctOLE) {
        putField(n, F::Color, number(value));
    } else if (is("ClickPlay") && (type == ctText || type == ctImage || shape || type == ctRTF || type == ctOLE)) {
        lowByte(F::ClickPlay);
    } else if (is("Transparent") && (type == ctText || type == ctImage || type == ctSound)) {
        putField(n, F::Transparent, flag(value));
    } else if (is("CaseSensitive") && type == ctSpell) {
        putField(n, F::CaseSensitive, flag(value));
    } else if (is("Stretch") && type == ctImage) {
        lowByte(F::Stretch);
    } else if (is("Zoom") && type == ctImage) {
        QString v = value.trimmed();
        // Stricter than Cors: a malformed value throws, and the component is dropped instead of
        // getting defaults. Each number keeps only its low byte.
        const QStringList parts = v.mid(1, v.size() - 2).split(u',');
        if (!v.startsWith(u'[') || !v.endsWith(u']') || parts.size() != 4)
            throw EConvertError(QStringLiteral("Invalid zoom: ") + value);
        SetTrim(n, number(parts[0]) & 0xFF, number(parts[1]) & 0xFF, number(parts[2]) & 0xFF,
                number(parts[3]) & 0xFF);
    } else if ((is("StartPosition") || is("EndPosition")) && (type == ctSound || type == ctVideo)) {
        putField(n, is("StartPosition") ? F::StartPos : F::EndPos, number(value));
    } else if (is("Panel") && (type == ctSound || type == ctVideo)) {
        lowByte(F::PlayerPanel);
    } else if (is("Continuous") && (type == ctSound || type == ctVideo)) {
        putField(n, F::Continuous, flag(value));
    } else if (is("Style") && shape) {
        lowByte(F::BrushStyle);
    } else if (is("PlayButtonText") && program) {
        // Cut to the longest text a button may have, before it is stored.
        SetPlayButtonText(n, value.left(MaxButtonText));
    } else if (is("StopButtonText") && type == ctScript) {
        SetStopButtonText(n, value.left(MaxButtonText));
    } else if (is("ReadOnly") && type == ctHTM) {
        lowByte(F::ReadOnly);
    } else if (is("FullHTML") && type == ctHTM) {
        lowByte(F::FullHTML);
    } else if ((is("ImageName") && type == ctImage) || (is("SoundName") && type == ctSound)
               || (is("VideoName") && type == ctVideo) || (is("ScriptName") && type == ctScript)
               || (is("ProgramName") && type == ctBinary) || (is("OLEName") && type == ctOLE)) {
        files.Name = value;
    } else if ((is("ImageFile") && type == ctImage) || (is("SoundFile") && type == ctSound)
               || (is("VideoFile") && type == ctVideo) || (is("ScriptFile") && type == ctScript)
               || (is("ProgramFile") && type == ctBinary) || (is("OLEFile") && type == ctOLE)) {
        // A member's file is a regular file (a folder, device or link names
        // none).
        if (QFileInfo::exists(value) && !regularFile(value))
            ErrorMsg(QStringLiteral("Not a regular file: ") + value);
        else
            files.File = value;
    }
    // Other keys (an HTML component's Style among them) are not read.
}

// Turns the gathered text keys into a position in the text registry, 0 meaning no text. The forms
// are tried in the order plain, RTF, HTML, and a later one that is present replaces the earlier
// result.
int TComponentData::importComponentText(const TTextImportRecord &text, bool KeepSlot)
{
    TRegistry *texts = registry(rtText);
    if (!texts)
        return 0;
    int result = 0;
    if (text.HasText) {
        const QString t = marksToBreaks(text.Text);
        // Only a text registry's own file is read for the whole text.
        if (!regularFile(text.TextFile, "rtx")) {
            // No usable .rtx file: the value of "Text=" itself is the text, with its marks turned
            // back into line breaks.
            result = t.isEmpty() ? 0 : texts->AddMember(t);
        } else {
            int found = 0;
            // A member with the same text is reused instead of being imported twice. The length
            // has to agree too, because the value may be the shortened form of a longer text.
            if (texts->FindPosition(t, found) && texts->GetTextLen(found) == text.TextLen)
                result = found;
            else if (TImportSources::Allows(text.TextFile))
                result = texts->ImportTextFromFile(text.TextFile, text.TextPos, text.TextLen, 0);
            else
                ErrorMsg(QStringLiteral("File outside the source collection: ") + text.TextFile);
        }
    }
    if (!text.RTFName.isEmpty()) {
        try {
            const QString name = marksToBreaks(text.RTFName);
            if (!regularFile(text.RTFFile, "rtf")) {
                ErrorMsg(QStringLiteral("File not found: ") + text.RTFFile);
                result = 0;
            } else {
                int found = 0;
                bool taken = false;
                // Looks for the RTF text among the registered ones first, so that importing the
                // same element again does not add a copy. A reused text needs no access to the
                // file, which is why the folder check comes only before the import.
                if (texts->FindPosition(name, found)) {
                    QString oneLine = name;
                    TrimLineBreaks(oneLine, QStringLiteral(" "));
                    for (int p : {found, found + 1}) {
                        // found + 1 can lie behind the last member, so the range is tested before
                        // the position is asked for.
                        if (p > texts->GetLastPosition() || texts->IsDeleted(p))
                            continue;
                        int at = p;
                        // Name and RTF length must both agree. The name is compared with its line
                        // breaks replaced by blanks, against the registry's short name.
                        if (texts->GetShortName(at) == oneLine && texts->GetSlotData(p) == text.RTFLen) {
                            result = p;
                            taken = true;
                            break;
                        }
                    }
                }
                // Not registered yet: the text is taken from the .rtf file by its slot and length,
                // provided the current source allows that file.
                if (!taken) {
                    TTextRegistry *rich = dynamic_cast<TTextRegistry *>(texts);
                    if (!TImportSources::Allows(text.RTFFile))
                        ErrorMsg(QStringLiteral("File outside the source collection: ") + text.RTFFile);
                    else if (rich)
                        result = rich->ImportFromRTFFile(name, text.RTFFile, text.RTFPos, text.RTFLen);
                }
            }
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot integrate file RTF file"), &e);
        }
    }
    if (!text.HTMName.isEmpty()) {
        QString name = text.HTMName, file = text.HTMFile;
        // An HTML name takes precedence over whatever the plain and RTF keys gave.
        result = texts->IntegrateFile(name, file, KeepSlot);
    }
    return result;
}

// Finds or adds the font of a block and returns its position, or 0 for no font. A known member
// name is reused only if its font is the same; a new name is added with the record from the text.
int TComponentData::importComponentFont(const TFontImport &font)
{
    if (font.Member.isEmpty())
        return 0;
    try {
        TFontRegistry *fonts = FDb ? FDb->FontRegistryExt() : nullptr;
        if (!fonts)
            return 0;
        int position = 0;
        if (fonts->FindPosition(font.Member, position)) {
            int at = position;
            // The same name with the same font: nothing needs to be added.
            if (!FontRecordsDiffer(fonts->GetFontRecord(at), font.Record))
                return position;
            // The name is taken by a different font, which must not be changed because other
            // components may use it. The font gets a name derived from its record instead, and a
            // member that already has that name is used as it is.
            QString name = FontRecordName(font.Record);
            int named = 0;
            if (fonts->FindPosition(name, named))
                return named;
            fonts->MakeUnique(name);
            const int added = fonts->AddFontRecord(font.Record, QString(), false);
            // 0 means that nothing was added, so there is no member to rename and the component
            // stays without a font.
            if (added != 0)
                fonts->RenameMember(added, name, false);
            return added;
        }
        // Applies only to a member name that is not registered: without a real font name no new
        // member is made.
        if (font.Record.Name.isEmpty() || font.Record.Name.toUpper() == QLatin1String("DEFAULT"))
            return 0;
        const int added = fonts->AddFontRecord(font.Record, QString(), false);
        if (added != 0)
            fonts->RenameMember(added, font.Member, false);
        return added;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot import font from a text file"), &e);
        // A font that cannot be imported does not cost the component, which is kept without one.
        return 0;
    }
}
