// The component directory, the creation values and the field accessors.
#include "components/ComponentData.h"

#include "components/ComponentRecords.h"
#include "core/Messages.h"
#include "database/CollectionSettings.h"
#include "platform/AnsiCodec.h"
#include "platform/Exceptions.h"

#include <cstring>
#include <stdexcept>

using F = TComponentField;

namespace {

// Keeps the components of one element as a fixed directory of slots, each with a type, some
// run-time flags and a raw byte record whose layout depends on the type. Accessors turn a type and
// a field into a byte offset, so a field the type lacks reads as a neutral value and ignores
// writes. Slots are numbered from 1 and are expected to be filled without gaps up to FCount, since
// adding, searching and reordering count on it. A slot must be allocated before its defaults or
// fields can be stored. FModified gathers changes to the stored data, and the last part lets
// another maker supply the component sets.
QString number(int n) { return QString::number(n); }

} // namespace

// ---- Types and tables ----

bool IsTextComponent(TComponentType type)
{
    return type == ctText || type == ctRTF || type == ctHTM;
}

// Takes a plain int, so a number that matches no known type gives an empty string instead of a
// wrong name. The three drawn shapes share one name.
QString ComponentTypeName(int type)
{
    switch (type) {
    case ctText: return QStringLiteral("Text");
    case ctSpell: return QStringLiteral("Spell");
    case ctImage: return QStringLiteral("Image");
    case ctSound: return QStringLiteral("Sound");
    case ctVideo: return QStringLiteral("Video");
    case ctEllipse:
    case ctRect:
    case ctRRect: return QStringLiteral("Shape");
    case ctScript: return QStringLiteral("Script");
    case ctBinary: return QStringLiteral("Binary");
    case ctRTF: return QStringLiteral("RTF");
    case ctHTM: return QStringLiteral("HTML");
    case ctOLE: return QStringLiteral("OLE");
    default: return QString();
    }
}

// Codes are 0 for left, 1 for centre and 2 for right. Any other stored code falls back to left, so
// converting an unknown code such as 7 and back gives 0.
TAlignment ConvertAlignment(int code)
{
    return code == 1 ? taCenter : code == 2 ? taRightJustify : taLeftJustify;
}

uint8_t ConvertAlignmentBack(TAlignment alignment)
{
    return alignment == taCenter ? 1 : alignment == taRightJustify ? 2 : 0;
}

// ---- Element parameters ----

void TElementParameters::SetDefaults()
{
    // Zeroing comes first because it wipes the whole block, the read point included. The setters
    // after it then write only the values whose default is not zero.
    Bytes.fill(0);
    SetElementColor(-1);
    SetAutoPlay(true);
    SetScaleable(true);
}

// The length takes the two bytes at offsets 28 and 29, low byte first: 300 is stored as 44, 1. The
// offset is part of the stored layout, so moving it would misread blocks already saved.
void TElementParameters::SetReadPointLength(uint16_t length)
{
    PutLE<uint16_t>(reinterpret_cast<char *>(Bytes.data()) + 28, length);
}

// The offset counts bytes, not 32-bit items, and is not checked here: the caller must leave room
// for four bytes from it.
int32_t TElementParameters::i32(int at) const
{
    return GetLE<int32_t>(reinterpret_cast<const char *>(Bytes.data()) + at);
}

void TElementParameters::setI32(int at, int32_t value)
{
    PutLE<int32_t>(reinterpret_cast<char *>(Bytes.data()) + at, value);
}

// ---- Construction and directory ----

TComponentData::TComponentData(TDatabase *db) : FDb(db) {}

void TComponentData::SetParentElement(int element)
{
    // A set moved to another element no longer counts as registered. Setting the same number again
    // keeps the flag.
    if (element != FParentElement)
        FRegistered = false;
    FParentElement = element;
}

// The one place where a component number is range-checked and turned into an array index. The
// check is against the capacity, not FCount, so an empty slot past the last component can be read
// and gives an empty record.
const TComponentDataRecord &TComponentData::Directory(int n) const
{
    if (n < 1 || n > MaxComponents)
        throw ERangeError(QStringLiteral("Component number out of range: ") + number(n));
    return FDirectory[size_t(n - 1)];
}

TComponentDataRecord &TComponentData::slot(int n)
{
    // Reuses the range check of the const version. Dropping const is valid because this method is
    // itself called on a non-const object.
    return const_cast<TComponentDataRecord &>(Directory(n));
}

// Returns the record size, or 0 when nothing was allocated. Errors are reported here and not
// passed on, so callers test for 0 instead of catching. The new record is all zeros; defaults or
// data are up to the caller.
uint16_t TComponentData::AllocateComponent(int n, TComponentType type)
{
    try {
        TComponentDataRecord &s = slot(n);
        if (!s.Record.isEmpty())
            throw ERangeError(QStringLiteral("Slot in use: ") + number(n));
        const uint16_t size = ComponentRecordSize(type);
        // A type without a record is refused before the slot is touched, so the count and the
        // modified flag stay as they were.
        if (size == 0)
            return 0;
        s = TComponentDataRecord();
        s.TheType = type;
        s.Record = QByteArray(size, '\0');
        s.Size = size;
        // The number at creation is kept inside the entry, so it travels along when ApplyOrder
        // moves the component to another slot.
        s.SourceCompNo = uint8_t(n);
        ++FCount;
        FModified = true;
        return size;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error allocating component"), &e);
        return 0;
    }
}

bool TComponentData::CreateNewComponent(int n, TComponentType type)
{
    // A full directory is an ordinary refusal and gives no message, unlike a bad or occupied slot,
    // which AllocateComponent reports.
    if (FCount >= MaxComponents)
        return false;
    try {
        if (AllocateComponent(n, type) == 0)
            return false;
        SetDefaults(n);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error allocating new component"), &e);
        return false;
    }
}

// Appends at the slot after the last one and returns its number, or 0 on failure. The bytes given
// become the record as they are, with no defaults written. If disposal left a gap below, this slot
// may still be occupied and the call then fails with a message.
int TComponentData::AddComponent(TComponentType type, const QByteArray &Data)
{
    const int n = FCount + 1;
    const uint16_t size = AllocateComponent(n, type);
    if (size == 0)
        return 0;
    // The record keeps the size its type demands. Longer data is cut, and shorter data leaves
    // zeros in the rest of the record.
    std::memcpy(slot(n).Record.data(), Data.constData(), std::min<qsizetype>(size, Data.size()));
    return n;
}

// Writes only the values that differ from the zeros of a fresh record or are worth stating. It
// uses putField, which does not mark a change, because AllocateComponent has already done so.
void TComponentData::SetDefaults(int n)
{
    const TComponentType type = Directory(n).TheType;
    // Written for every type without a check, since putField does nothing where the record has no
    // such field.
    putField(n, F::DisplayAt, ShownAlways);
    const int alignment = SettingsInForce.TextAlign;
    switch (type) {
    case ctText:
        putField(n, F::Color, -1);
        putField(n, F::Transparent, 0);
        putField(n, F::Alignment, alignment);
        break;
    case ctSpell:
    case ctRTF:
        putField(n, F::Color, -1);
        break;
    case ctImage:
        putField(n, F::Stretch, stProportional);
        break;
    case ctSound:
        // The mask has one bit per display state: shifting 1 by a state's number gives that
        // state's bit, and joining three of them makes the sound play in three states.
        putField(n, F::PlayAt, 1 << stDisplay | 1 << stGrading | 1 << stNextRepetition);
        putField(n, F::Color, -1);
        putField(n, F::PlayerPanel, plSlider);
        putField(n, F::Alignment, alignment);
        putField(n, F::Continuous, 0);
        putField(n, F::CreationMark, 1);
        break;
    case ctVideo:
        putField(n, F::PlayerPanel, plSlider);
        putField(n, F::FullScreen, 1);
        putField(n, F::Continuous, 0);
        putField(n, F::CreationMark, 1);
        break;
    case ctEllipse:
    case ctRect:
    case ctRRect:
        putField(n, F::Color, clBtnShadow);
        putField(n, F::BrushStyle, bsSolid);
        break;
    case ctScript:
        setButtonText(n, F::PlayButtonText, QStringLiteral("Play"));
        setButtonText(n, F::StopButtonText, QStringLiteral("Stop"));
        break;
    case ctBinary:
        setButtonText(n, F::PlayButtonText, QStringLiteral("Run"));
        break;
    case ctHTM:
        putField(n, F::ReadOnly, 0);
        putField(n, F::FullHTML, 1);
        putField(n, F::FontItem, 0);
        putField(n, F::StyleItem, 0);
        break;
    default:
        break;
    }
}

void TComponentData::clearSlot(int n)
{
    slot(n) = TComponentDataRecord();
}

// Empties one slot and lowers the count, but does not shift the slots above it. Removing a
// component from the middle therefore leaves a gap, which ApplyOrder cannot close because it only
// looks at slots up to FCount.
void TComponentData::DisposeComponent(int n)
{
    try {
        TComponentDataRecord &s = slot(n);
        // An empty slot must not lower the count, or FCount would fall below the number of filled
        // slots.
        if (s.Record.isEmpty()) {
            FatalError(QStringLiteral("Error disposing of component #") + number(n) + QStringLiteral(" buffer memory"));
            return;
        }
        --FCount;
        clearSlot(n);
        FModified = true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot dispose component #") + number(n) + QStringLiteral(" of element #")
                        + number(FParentElement),
                    &e);
    }
}

// Each entry names the old number of the component that is to stand at that place. With order 3,
// 1, 2 the old third component becomes the first, the old first the second and the old second the
// third.
void TComponentData::ApplyOrder(const QVector<int> &order)
{
    if (order.size() != FCount)
        throw std::range_error("Wrong component order");
    // The new arrangement is built aside. A slot may be overwritten before it is read if done in
    // place, and a bad order found halfway would leave the directory half moved. As it is, an
    // exception leaves it untouched.
    std::array<TComponentDataRecord, MaxComponents> moved;
    QVector<bool> used(FCount + 1, false);
    for (int i = 1; i <= FCount; ++i) {
        const int from = order[i - 1];
        // With the right length, in-range numbers and no repeats, the order is a full permutation,
        // so no component can be lost or doubled.
        if (from < 1 || from > FCount || used[from])
            throw std::range_error("Wrong component order");
        used[from] = true;
        moved[i - 1] = slot(from);
    }
    for (int i = 1; i <= FCount; ++i)
        slot(i) = moved[i - 1];
    FModified = true;
}

void TComponentData::disposeComponents()
{
    try {
        // Goes from the last to the first so that FCount equals the highest filled slot after each
        // step. The loop reads FCount once at the start, so its falling during the loop does no
        // harm.
        for (int n = FCount; n >= 1; --n)
            DisposeComponent(n);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error disposing component data memory"), &e);
    }
    // Clears the whole directory whatever the loop managed, so that no record stays behind past a
    // count of zero and blocks a later allocation.
    for (int n = 1; n <= MaxComponents; ++n)
        clearSlot(n);
    FCount = 0;
}

void TComponentData::DisposeData()
{
    disposeComponents();
    ElementParameters.SetDefaults();
    FRegistered = false;
    // Must come after the disposal, which sets the flag for every component it removes. An emptied
    // set has nothing to save.
    FModified = false;
}

int TComponentData::CountTypeComponents(TComponentType type) const
{
    int count = 0;
    for (int n = 1; n <= FCount; ++n)
        count += Directory(n).TheType == type;
    return count;
}

// Searches from start to the end and then wraps round to the beginning. With five components and
// start 3 the order is 3, 4, 5, 1, 2. A start below 1 searches all from the first, a start past
// the end leaves it to the second loop, and 0 means none was found.
int TComponentData::FindFirstTypedCompNo(int start, TComponentType type) const
{
    for (int n = std::max(start, 1); n <= FCount; ++n)
        if (Directory(n).TheType == type)
            return n;
    for (int n = 1; n < start && n <= FCount; ++n)
        if (Directory(n).TheType == type)
            return n;
    return 0;
}

QString TComponentData::ComponentStr(int n) const
{
    // Numbers outside the filled range get a shorter text without a type, so this can be used in
    // error messages about a bad number without throwing again.
    if (n >= 1 && n <= FCount)
        return ComponentTypeName(Directory(n).TheType) + QStringLiteral(" component #") + number(n);
    return QStringLiteral("Component #") + number(n);
}

// ---- Element parameters ----

void TComponentData::SetElementColor(TColor color)
{
    ElementParameters.SetElementColor(color);
    FModified = true;
}

void TComponentData::SetAutoPlay(bool AutoPlay)
{
    ElementParameters.SetAutoPlay(AutoPlay);
    FModified = true;
}

void TComponentData::ClearReadPoint()
{
    ElementParameters.SetReadPointComponent(0);
    ElementParameters.SetReadPointStart(0);
    ElementParameters.SetReadPointLength(0);
    FModified = true;
}

void TComponentData::SetDefaultElementParameters()
{
    // Leaves the modified flag alone, unlike the setters above; a caller who wants the defaults
    // saved must see to that.
    ElementParameters.SetDefaults();
}

// ---- Display state and masks ----

void TComponentData::SetState(int n, TDisplayState state)
{
    // The state, like the two flags below, lives in the directory entry and not in the record, so
    // changing it does not mark the set as modified.
    slot(n).TheState = state;
}

void TComponentData::SetObjectLoaded(int n, bool loaded)
{
    slot(n).ObjectLoaded = loaded;
}

void TComponentData::SetExtrinsic(int n, bool extrinsic)
{
    slot(n).Extrinsic = extrinsic;
}

TShowTime TComponentData::GetShowTime(int n) const
{
    // A type without the field gives an empty mask, which means shown in no state.
    return TShowTime(field(n, F::DisplayAt, 0));
}

void TComponentData::SetShowTime(int n, TShowTime ShowTime) { setField(n, F::DisplayAt, ShowTime); }

TShowTime TComponentData::GetPlayTime(int n) const
{
    return TShowTime(field(n, F::PlayAt, 0));
}

void TComponentData::SetPlayTime(int n, TShowTime PlayTime) { setField(n, F::PlayAt, PlayTime); }

void TComponentData::MakeQuestion(int n)
{
    // Turns on the three top bits and keeps the rest: 0x01 becomes 0xE1.
    SetShowTime(n, GetShowTime(n) | 0xE0);
}

void TComponentData::MakeAnswer(int n)
{
    // Keeps the five low bits, clears bit 5 and sets bits 6 and 7, so 0xE1 becomes 0xC1. Clearing
    // is needed because a former question would otherwise keep its question bit.
    SetShowTime(n, (GetShowTime(n) & 0x1F) | 0xC0);
}

bool TComponentData::IsQuestion(int n) const
{
    // The shift binds tighter than the bitwise and, so this moves the question bit to the lowest
    // place and tests it alone.
    return GetShowTime(n) >> stQuestion & 1;
}

bool TComponentData::IsAnswer(int n) const
{
    const TShowTime mask = GetShowTime(n);
    // Being visible at grading is not enough, as a question is visible then too; the question bit
    // must also be off.
    return (mask >> stGrading & 1) && !(mask >> stQuestion & 1);
}

bool TComponentData::ShouldShow(int n) const
{
    try {
        const int state = Directory(n).TheState;
        // States above the last one with a mask bit are never shown, and the comparison runs first
        // so that they are not used as a shift. For mask 0xC0 and state 6 the shift leaves 3,
        // whose lowest bit is set, so the component shows.
        return state <= stNextRepetition && (GetShowTime(n) >> state & 1);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine component #") + number(n) + QStringLiteral(" visibility status"),
                    &e);
        return false;
    }
}

// ---- Fields ----

int32_t TComponentData::field(int n, TComponentField f, int32_t neutral) const
{
    const TComponentDataRecord &s = Directory(n);
    const int at = ComponentFieldOffset(s.TheType, f);
    // A negative offset means the type has no such field. The second test keeps the read inside
    // the record, which also covers an empty slot, so both cases give the caller's neutral value.
    if (at < 0 || at + FieldWidth(f) > s.Record.size())
        return neutral;
    return ReadFieldValue(s.Record.constData() + at, f);
}

// Writes without touching FModified, so that defaults and groups of fields can be set and marked
// once. The result is false when there was no room for the field.
bool TComponentData::putField(int n, TComponentField f, int32_t value)
{
    TComponentDataRecord &s = slot(n);
    const int at = ComponentFieldOffset(s.TheType, f);
    if (at < 0 || at + FieldWidth(f) > s.Record.size())
        return false;
    WriteFieldValue(s.Record.data() + at, f, value);
    return true;
}

// Marks the set as modified on every call, even if the value is the same or the type lacks the
// field. Use changeField where an unchanged value should not count as a change.
void TComponentData::setField(int n, TComponentField f, int32_t value)
{
    putField(n, f, value);
    FModified = true;
}

// Returns true only if the stored value became different, and only then marks the set as modified.
bool TComponentData::changeField(int n, TComponentField f, int32_t value)
{
    const TComponentDataRecord &s = Directory(n);
    const int at = ComponentFieldOffset(s.TheType, f);
    if (at < 0 || at + FieldWidth(f) > s.Record.size())
        return false;
    // Compare the stored form: a value wider than its field counts as what
    // the field would hold.
    char stored[4] = {};
    WriteFieldValue(stored, f, value);
    if (ReadFieldValue(stored, f) == ReadFieldValue(s.Record.constData() + at, f))
        return false;
    putField(n, f, value);
    FModified = true;
    return true;
}

QString TComponentData::buttonText(int n, TComponentField f) const
{
    const TComponentDataRecord &s = Directory(n);
    const int at = ComponentFieldOffset(s.TheType, f);
    if (at < 0 || at + ButtonTextBytes > s.Record.size())
        return QString();
    // The text is stored as a length byte followed by its characters. The length comes from the
    // record and could be up to 255, so it is capped to stay within the field.
    const int length = std::min<int>(uint8_t(s.Record[at]), MaxButtonText);
    return AnsiToString(s.Record.mid(at + 1, length));
}

void TComponentData::setButtonText(int n, TComponentField f, const QString &text)
{
    TComponentDataRecord &s = slot(n);
    const int at = ComponentFieldOffset(s.TheType, f);
    if (at < 0 || at + ButtonTextBytes > s.Record.size())
        return;
    // Cut twice on purpose: first by characters, then by bytes, because a character may take more
    // than one byte in an ANSI code page.
    const QByteArray bytes = StringToAnsi(text.left(MaxButtonText)).left(MaxButtonText);
    // The field is cleared first so that no tail of a longer old text remains. \"Play\" is stored
    // as 4, the four letters and zeros up to the end.
    std::memset(s.Record.data() + at, 0, ButtonTextBytes);
    s.Record[at] = char(uint8_t(bytes.size()));
    std::memcpy(s.Record.data() + at + 1, bytes.constData(), size_t(bytes.size()));
}

TComponentType TComponentData::GetType(int n) const
{
    try {
        return Directory(n).TheType;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error testing component type"), &e);
        // After the message a bad number passes for a text component, so the caller always gets a
        // usable type.
        return ctText;
    }
}

// The pointer belongs to the slot's record and may go stale once that record is written, moved or
// cleared, so it should not be kept. An empty slot gives null.
const char *TComponentData::GetPointer(int n) const
{
    const TComponentDataRecord &s = Directory(n);
    return s.Record.isEmpty() ? nullptr : s.Record.constData();
}

TColor TComponentData::GetColor(int n) const { return field(n, F::Color, -1); }

void TComponentData::SetColor(int n, TColor color) { setField(n, F::Color, color); }

// The neutral value is 1 here, so a type that has no such field counts as transparent.
bool TComponentData::GetTransparent(int n) const { return field(n, F::Transparent, 1) != 0; }

void TComponentData::SetTransparent(int n, bool transparent) { setField(n, F::Transparent, transparent); }

TAlignment TComponentData::GetAlignment(int n) const
{
    return ConvertAlignment(field(n, F::Alignment, 0));
}

void TComponentData::SetAlignment(int n, TAlignment alignment)
{
    setField(n, F::Alignment, ConvertAlignmentBack(alignment));
}

int TComponentData::GetFontItem(int n) const { return field(n, F::FontItem, 0); }

bool TComponentData::SetFontItem(int n, int Posit) { return changeField(n, F::FontItem, Posit); }

int TComponentData::GetHyperlink(int n) const { return field(n, F::Hyperlink, 0); }

// Drops the result of changeField, which still leaves the set unmarked when the link is the same.
void TComponentData::SetHyperlink(int n, int ElementNo) { changeField(n, F::Hyperlink, ElementNo); }

int TComponentData::GetClickPlay(int n) const { return field(n, F::ClickPlay, 0); }

void TComponentData::SetClickPlay(int n, int value) { setField(n, F::ClickPlay, value); }

TMCT TComponentData::GetMCT(int n) const { return TMCT(field(n, F::MCT, mctNone)); }

void TComponentData::SetMCT(int n, TMCT MCT) { setField(n, F::MCT, MCT); }

TStretch TComponentData::GetStretch(int n) const { return TStretch(field(n, F::Stretch, stNormal)); }

void TComponentData::SetStretch(int n, TStretch stretch) { changeField(n, F::Stretch, stretch); }

void TComponentData::GetTrim(int n, int &X0, int &Y0, int &W0, int &H0) const
{
    X0 = field(n, F::TrimX0, 0);
    Y0 = field(n, F::TrimY0, 0);
    W0 = field(n, F::TrimW0, 0);
    H0 = field(n, F::TrimH0, 0);
}

void TComponentData::SetTrim(int n, int X0, int Y0, int W0, int H0)
{
    putField(n, F::TrimX0, X0);
    putField(n, F::TrimY0, Y0);
    putField(n, F::TrimW0, W0);
    putField(n, F::TrimH0, H0);
    FModified = true;
}

bool TComponentData::GetCaseSensitive(int n) const { return field(n, F::CaseSensitive, 0) != 0; }

void TComponentData::SetCaseSensitive(int n, bool caseSensitive)
{
    changeField(n, F::CaseSensitive, caseSensitive);
}

void TComponentData::GetPlayerPositions(int n, int &StartPos, int &EndPos) const
{
    // Types without positions leave the caller's variables as they were, so these must be set
    // before the call.
    if (ComponentFieldOffset(Directory(n).TheType, F::StartPos) < 0)
        return;
    // The caller's own value serves as the neutral one, so it also survives a record too short to
    // hold the field.
    StartPos = field(n, F::StartPos, StartPos);
    EndPos = field(n, F::EndPos, EndPos);
}

void TComponentData::SetPlayerPositions(int n, int StartPos, int EndPos)
{
    putField(n, F::StartPos, StartPos);
    putField(n, F::EndPos, EndPos);
    FModified = true;
}

bool TComponentData::GetContinuous(int n) const { return field(n, F::Continuous, 0) != 0; }

void TComponentData::SetContinuous(int n, bool continuous) { changeField(n, F::Continuous, continuous); }

TPlayerPanel TComponentData::GetPlayerPanel(int n) const
{
    return TPlayerPanel(field(n, F::PlayerPanel, plUndefined));
}

void TComponentData::SetPlayerPanel(int n, TPlayerPanel panel) { changeField(n, F::PlayerPanel, panel); }

bool TComponentData::GetFullScreen(int n) const { return field(n, F::FullScreen, 0) != 0; }

void TComponentData::SetFullScreen(int n, bool fullScreen) { setField(n, F::FullScreen, fullScreen); }

bool TComponentData::GetReadOnly(int n) const { return field(n, F::ReadOnly, 0) != 0; }

void TComponentData::SetReadOnly(int n, bool readOnly) { setField(n, F::ReadOnly, readOnly); }

// Counts as full HTML when the field is missing, in line with the value SetDefaults gives a new
// HTML component.
bool TComponentData::GetFullHTML(int n) const { return field(n, F::FullHTML, 1) != 0; }

void TComponentData::SetFullHTML(int n, bool fullHTML)
{
    try {
        putField(n, F::FullHTML, fullHTML);
        FModified = true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting full HTML attribute for component #") + number(n), &e);
    }
}

int TComponentData::GetStyleItem(int n) const { return field(n, F::StyleItem, 0); }

bool TComponentData::SetStyleItem(int n, int Posit) { return changeField(n, F::StyleItem, Posit); }

TBrushStyle TComponentData::GetBrush(int n) const { return TBrushStyle(field(n, F::BrushStyle, bsSolid)); }

void TComponentData::SetBrush(int n, TBrushStyle style) { setField(n, F::BrushStyle, style); }

QString TComponentData::GetPlayButtonText(int n) const { return buttonText(n, F::PlayButtonText); }

QString TComponentData::GetStopButtonText(int n) const { return buttonText(n, F::StopButtonText); }

void TComponentData::SetPlayButtonText(int n, const QString &text)
{
    setButtonText(n, F::PlayButtonText, text);
    FModified = true;
}

void TComponentData::SetStopButtonText(int n, const QString &text)
{
    setButtonText(n, F::StopButtonText, text);
    FModified = true;
}

int TComponentData::GetImageItem(int n) const { return field(n, F::ImageItem, 0); }
int TComponentData::GetSoundItem(int n) const { return field(n, F::SoundItem, 0); }
int TComponentData::GetVideoItem(int n) const { return field(n, F::VideoItem, 0); }
int TComponentData::GetOLEItem(int n) const { return field(n, F::OLEItem, 0); }

int TComponentData::GetScriptItem(int n) const { return field(n, F::ScriptItem, 0); }
// Programs and scripts read the same field; the two names only tell the caller's purpose.
int TComponentData::GetProgramItem(int n) const { return field(n, F::ScriptItem, 0); }

int TComponentData::GetSoundTextItem(int n) const
{
    try {
        // Other types may have a text item of their own, so the type is tested first and only a
        // sound component gives a number other than 0.
        return Directory(n).TheType == ctSound ? field(n, F::TextItem, 0) : 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get sound component text item"), &e);
        return 0;
    }
}

int TComponentData::GetTextItem(int n) const
{
    try {
        return field(n, F::TextItem, 0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get text item for ") + ComponentStr(n), &e);
        return 0;
    }
}

int TComponentData::GetComponentItem(int n) const
{
    try {
        // Each type names the field that holds its main member, and F::Count stands for a type
        // that has none. Such a type gives 0, the same as a field that was never filled.
        const TComponentField main = MainMemberField(Directory(n).TheType);
        return main == F::Count ? 0 : field(n, main, 0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get component member's registry position"), &e);
        return 0;
    }
}

// ---- The maker of component sets ----

bool TemplateOperationRunning = false;

namespace {
TComponentDataMaker &installedMaker()
{
    // Being local to the function, the maker is built on first use, so code that runs during the
    // start-up of other files can already install one.
    static TComponentDataMaker installed;
    return installed;
}
} // namespace

QString PredefinedTemplateName(int Template)
{
    // The position in the list is the template's number, from 0 for no name to 16, so 7 gives
    // \"Multiple Choice\". New names belong at the end, since inserting one would shift the
    // numbers after it.
    static const char *const names[] = {"",
                                        "RTF Item",
                                        "Classic",
                                        "Item Picture",
                                        "Occlusion",
                                        "RTF Article",
                                        "Task",
                                        "Multiple Choice",
                                        "Sound item",
                                        "Spelling",
                                        "Pronunciation",
                                        "Article",
                                        "Article Picture",
                                        "Item",
                                        "YouTube",
                                        "Sound",
                                        "Video"};
    if (Template < 0 || Template >= int(std::size(names)))
        return QString();
    return QString::fromLatin1(names[Template]);
}

// Hands back the maker that was in force, so that a caller can put it back later. The moved-from
// one is replaced at once and is never called in between.
TComponentDataMaker SetComponentDataMaker(TComponentDataMaker maker)
{
    TComponentDataMaker previous = std::move(installedMaker());
    installedMaker() = std::move(maker);
    return previous;
}

std::unique_ptr<TComponentData> NewComponentData(TDatabase *owner)
{
    if (installedMaker())
        return installedMaker()(owner);
    // Without an installed maker, or after an empty one was set, a plain set is made. The caller
    // owns the result in either case.
    return std::make_unique<TComponentData>(owner);
}
