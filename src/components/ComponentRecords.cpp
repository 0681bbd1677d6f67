// The layout of component records: their sizes, and the one table of the
// fields of each type with their offsets. Every access to a record's field
// goes through ComponentFieldOffset and FieldWidth.
#include "components/ComponentData.h"

#include "components/ComponentRecords.h"

#include <array>

namespace {

using F = TComponentField;

// Offset counts bytes from the start of the record. The field's width is not kept here but comes
// from FieldWidth, so neighbouring offsets must leave room for it.
struct TFieldAt {
    F Field;
    uint8_t Offset;
};

// Every record begins with the same head.
constexpr TFieldAt Head[] = {{F::X, 0}, {F::Y, 2}, {F::W, 4}, {F::H, 6}, {F::DisplayAt, 8}};

// Bytes not listed in these tables, such as 13 to 16 here, belong to the record but cannot be
// reached through a field.
constexpr TFieldAt TextFields[] = {{F::Hyperlink, 9}, {F::TextItem, 17}, {F::Alignment, 21}, {F::Color, 22},
                                   {F::FontItem, 26}, {F::ClickPlay, 31}, {F::MCT, 32},      {F::Transparent, 33}};
// The same field may lie elsewhere in another type: Color is at 23 here and at 22 in a text
// record, so an offset is valid only together with its type.
constexpr TFieldAt SpellFields[] = {
    {F::Hyperlink, 9}, {F::TextItem, 17}, {F::Color, 23}, {F::FontItem, 27}, {F::CaseSensitive, 32}};
constexpr TFieldAt ImageFields[] = {{F::Hyperlink, 9}, {F::TrimX0, 13},   {F::TrimY0, 14},    {F::TrimW0, 15},
                                    {F::TrimH0, 16},   {F::ImageItem, 17}, {F::Stretch, 21},   {F::ClickPlay, 22},
                                    {F::MCT, 23},      {F::Transparent, 24}};
constexpr TFieldAt SoundFields[] = {{F::Hyperlink, 9},     {F::SoundItem, 17}, {F::TextItem, 21},   {F::FontItem, 25},
                                    {F::Alignment, 29},    {F::CreationMark, 30}, {F::Color, 31},   {F::StartPos, 35},
                                    {F::EndPos, 39},       {F::Continuous, 43}, {F::Transparent, 45}, {F::PlayAt, 46},
                                    {F::PlayerPanel, 47}};
constexpr TFieldAt VideoFields[] = {{F::Hyperlink, 9},    {F::Continuous, 13}, {F::FullScreen, 14}, {F::VideoItem, 17},
                                    {F::CreationMark, 21}, {F::StartPos, 22},  {F::EndPos, 26},     {F::PlayerPanel, 30}};
constexpr TFieldAt ShapeFields[] = {{F::Hyperlink, 9}, {F::ClickPlay, 16}, {F::Color, 17}, {F::BrushStyle, 22}};
// The play text has the 21 bytes from 17 to 37 before the stop text begins, so ButtonTextBytes
// must not exceed 21.
constexpr TFieldAt ScriptFields[] = {
    {F::ScriptItem, 9}, {F::Color, 13}, {F::PlayButtonText, 17}, {F::StopButtonText, 38}};
// A binary program's record has a script's layout; only scripts use the stop
// text.
constexpr TFieldAt BinaryFields[] = {{F::ScriptItem, 9}, {F::Color, 13}, {F::PlayButtonText, 17}};
constexpr TFieldAt RTFFields[] = {{F::Hyperlink, 9}, {F::TextItem, 17}, {F::Color, 21},
                                  {F::ReadOnly, 25},  {F::ClickPlay, 26}, {F::MCT, 27}};
constexpr TFieldAt HTMLFields[] = {{F::Hyperlink, 9}, {F::ReadOnly, 13}, {F::FullHTML, 14}, {F::FontItem, 15},
                                   {F::TextItem, 17},  {F::MCT, 23},      {F::StyleItem, 24}};
constexpr TFieldAt OLEFields[] = {{F::Hyperlink, 9}, {F::OLEItem, 17}, {F::ClickPlay, 26}, {F::MCT, 27}};

// A Size of 0 marks a type without a record. The common head fields are not part of Fields; they
// are added when the offset table is built.
struct TTypeLayout {
    uint16_t Size;
    const TFieldAt *Fields;
    int FieldCount;
};

// The field count is deduced from the array, so it cannot drift from the table when a field is
// added.
template <size_t N>
constexpr TTypeLayout layout(uint16_t size, const TFieldAt (&fields)[N])
{
    return {size, fields, int(N)};
}

// Indexed by the type value, so the rows must keep the order of the types. The sizes are also
// compared with stored records: enlarging one leaves older records readable, with defaults at the
// end, but reducing one makes the loader stop at records already stored.
constexpr TTypeLayout Layouts[ctNone + 1] = {
    layout(34, TextFields),   // ctText
    layout(34, SpellFields),  // ctSpell
    layout(25, ImageFields),  // ctImage
    layout(48, SoundFields),  // ctSound
    layout(31, VideoFields),  // ctVideo
    layout(27, ShapeFields),  // ctEllipse
    layout(27, ShapeFields),  // ctRect
    layout(27, ShapeFields),  // ctRRect
    {0, nullptr, 0},          // ctUnused1
    {0, nullptr, 0},          // ctUnused2
    layout(63, ScriptFields), // ctScript
    layout(63, BinaryFields), // ctBinary
    layout(29, RTFFields),    // ctRTF
    layout(28, HTMLFields),   // ctHTM
    layout(29, OLEFields),    // ctOLE
    {0, nullptr, 0},          // ctNone
};

constexpr int FieldCount = int(F::Count);

// The offsets by type and field, -1 where a type has no such field.
constexpr auto Offsets = [] {
    // A fresh table holds zeros, and 0 is the real offset of X. Each cell must therefore become -1
    // before the known fields are entered.
    std::array<std::array<int8_t, FieldCount>, ctNone + 1> table{};
    for (auto &row : table)
        for (auto &offset : row)
            offset = -1;
    for (int type = 0; type <= ctNone; ++type) {
        const TTypeLayout &l = Layouts[type];
        // Types without a record keep -1 even for the head fields, so not even X can be addressed
        // in them.
        if (l.Size == 0)
            continue;
        for (const TFieldAt &f : Head)
            table[type][int(f.Field)] = int8_t(f.Offset);
        // The table holds signed bytes, so an offset above 127 would not fit; the longest record
        // here has 63 bytes.
        for (int i = 0; i < l.FieldCount; ++i)
            table[type][int(l.Fields[i].Field)] = int8_t(l.Fields[i].Offset);
    }
    return table;
}();

} // namespace

// Fields not listed take one byte. A new wider field has to be added here, or reading and writing
// would handle only its first byte.
int FieldWidth(TComponentField field)
{
    switch (field) {
    case F::X:
    case F::Y:
    case F::W:
    case F::H:
    case F::FontItem:
        return 2;
    case F::Hyperlink:
    case F::TextItem:
    case F::Color:
    case F::ImageItem:
    case F::SoundItem:
    case F::StartPos:
    case F::EndPos:
    case F::VideoItem:
    case F::ScriptItem:
    case F::StyleItem:
    case F::OLEItem:
        return 4;
    case F::PlayButtonText:
    case F::StopButtonText:
        return ButtonTextBytes;
    default:
        return 1;
    }
}

// Returns 0 for a number outside the types as well as for a type without a record, so a number
// read from storage can be passed unchecked.
uint16_t ComponentRecordSize(int type)
{
    return type >= 0 && type <= ctNone ? Layouts[type].Size : 0;
}

// The result -1 means that there is nothing to access; callers must test for it before adding it
// to a record's address.
int ComponentFieldOffset(int type, TComponentField field)
{
    if (type < 0 || type > ctNone || field >= F::Count)
        return -1;
    return Offsets[type][int(field)];
}

// Count stands for no main member, as with the shapes. ComponentFieldOffset answers -1 for it, so
// the result can be passed straight on.
TComponentField MainMemberField(int type)
{
    switch (type) {
    case ctText:
    case ctSpell:
    case ctRTF:
    case ctHTM:
        return F::TextItem;
    case ctImage:
        return F::ImageItem;
    case ctSound:
        return F::SoundItem;
    case ctVideo:
        return F::VideoItem;
    case ctOLE:
        return F::OLEItem;
    case ctScript:
    case ctBinary:
        return F::ScriptItem;
    default:
        return F::Count;
    }
}

// Pairs each field that refers to a registry member with the registry it belongs to. The type is
// needed for this, as ScriptItem refers to a script in one type and to a binary in another.
QList<TMemberUse> MemberUses(int type)
{
    switch (type) {
    case ctText:
    case ctSpell:
        return {{F::TextItem, rtText}, {F::FontItem, rtFont}};
    case ctImage:
        return {{F::ImageItem, rtImage}};
    case ctSound:
        return {{F::TextItem, rtText}, {F::FontItem, rtFont}, {F::SoundItem, rtSound}};
    case ctVideo:
        return {{F::VideoItem, rtVideo}};
    case ctScript:
        return {{F::ScriptItem, rtScript}};
    case ctBinary:
        return {{F::ScriptItem, rtBinary}};
    case ctRTF:
        return {{F::TextItem, rtText}};
    case ctHTM:
        return {{F::TextItem, rtText}, {F::StyleItem, rtStyle}, {F::FontItem, rtFont}};
    case ctOLE:
        return {{F::OLEItem, rtOLE}};
    default:
        return {};
    }
}

// Coordinates are signed and font items unsigned, although both take two bytes: the bytes FB FF
// read as -5 for X and as 65531 for FontItem. The width alone would therefore not be enough here.
int32_t ReadFieldValue(const char *at, TComponentField field)
{
    switch (field) {
    case F::X:
    case F::Y:
    case F::W:
    case F::H:
        return GetLE<int16_t>(at);
    case F::FontItem:
        return GetLE<uint16_t>(at);
    default:
        return FieldWidth(field) == 4 ? GetLE<int32_t>(at) : int32_t(uint8_t(*at));
    }
}

// Writing needs only the width, because signed and unsigned values have the same low bytes. Excess
// bits are dropped without notice, so 300 in a one-byte field becomes 44; limits have to be
// applied before the call, as SetCors does for coordinates.
void WriteFieldValue(char *at, TComponentField field, int32_t value)
{
    switch (FieldWidth(field)) {
    case 2:
        PutLE<uint16_t>(at, uint16_t(value));
        break;
    case 4:
        PutLE<int32_t>(at, value);
        break;
    default:
        *at = char(uint8_t(value));
        break;
    }
}
