// Component records byte by byte: where every accessor reads and writes in
// each type, what types without the field give, the creation values, the
// directory and the display-at masks.
#include "components/ComponentData.h"
#include "database/CollectionSettings.h"
#include "platform/ByteOrder.h"
#include "support/MessageRecorder.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Every component type that has a record.
const TComponentType RecordTypes[] = {ctText,   ctSpell,  ctImage, ctSound, ctVideo, ctEllipse, ctRect,
                                      ctRRect,  ctScript, ctBinary, ctRTF,  ctHTM,   ctOLE};

// One accessor pair: the value the setter stores, its width in the record,
// the offset in each type that has the field, and what the getter gives for
// the other types.
struct TAccessor {
    // Shown by the trace line together with the type code, so a failure names its row and type.
    const char *Name;
    // Acts on component 1. It is handed Value, though a row may ignore it and pass a fixed
    // argument, as the alignment row does.
    std::function<void(TComponentData &, int64_t)> Set;
    std::function<int64_t(const TComponentData &)> Get;
    // Number of bytes the setter may change, compared lowest byte first.
    int Width;
    // Both the number expected in the record's bytes and the one the getter must give back. It has
    // to differ from the creation value, or a setter that does nothing would pass.
    int64_t Value;
    // What the getter gives for a type that is not a key of Offsets.
    int64_t Neutral;
    // Type code to the zero-based offset of the field, counted from the start of the record, whose
    // first eight bytes are the rectangle. A type left out is a claim too: its record must come
    // through the setter unchanged.
    std::map<int, int> Offsets;
};

// The scripts and binary programs are left out because their own item number sits at offset 9, as
// the ScriptItem and ProgramItem rows show.
const std::map<int, int> AllButScripts = {{ctText, 9},  {ctSpell, 9}, {ctImage, 9}, {ctSound, 9},
                                          {ctVideo, 9}, {ctEllipse, 9}, {ctRect, 9}, {ctRRect, 9},
                                          {ctRTF, 9},   {ctHTM, 9},   {ctOLE, 9}};

// Each row is run against all of RecordTypes, so a field added to a type needs its offset here, or
// the row fails for that type.
std::vector<TAccessor> Accessors()
{
    // The wide values have different bytes, so a wrong byte order or width shows: 0x01020304 must
    // lie in the record as 04 03 02 01. FullScreen and FullHTML store 0 because new components
    // have them switched on, and writing 1 would change nothing. ClickPlay stores 7 to show that
    // the whole byte is kept and not reduced to 0 or 1.
    return {
        {"Color", [](TComponentData &d, int64_t v) { d.SetColor(1, TColor(v)); },
         [](const TComponentData &d) { return d.GetColor(1); }, 4, 0x123456, -1,
         {{ctText, 22}, {ctSpell, 23}, {ctSound, 31}, {ctEllipse, 17}, {ctRect, 17}, {ctRRect, 17}, {ctScript, 13},
          {ctBinary, 13}, {ctRTF, 21}}},
        {"Transparent", [](TComponentData &d, int64_t v) { d.SetTransparent(1, v); },
         [](const TComponentData &d) { return d.GetTransparent(1); }, 1, 1, 1,
         {{ctText, 33}, {ctImage, 24}, {ctSound, 45}}},
        // The platform's right alignment is stored as 2.
        {"Alignment", [](TComponentData &d, int64_t) { d.SetAlignment(1, taRightJustify); },
         [](const TComponentData &d) { return d.GetAlignment(1) == taRightJustify ? 2 : 0; }, 1, 2, 0,
         {{ctText, 21}, {ctSound, 29}}},
        {"FontItem", [](TComponentData &d, int64_t v) { d.SetFontItem(1, int(v)); },
         [](const TComponentData &d) { return d.GetFontItem(1); }, 2, 0x1234, 0,
         {{ctText, 26}, {ctSpell, 27}, {ctSound, 25}, {ctHTM, 15}}},
        {"Hyperlink", [](TComponentData &d, int64_t v) { d.SetHyperlink(1, int(v)); },
         [](const TComponentData &d) { return d.GetHyperlink(1); }, 4, 0x01020304, 0, AllButScripts},
        {"ClickPlay", [](TComponentData &d, int64_t v) { d.SetClickPlay(1, v); },
         [](const TComponentData &d) { return d.GetClickPlay(1); }, 1, 7, 0,
         {{ctText, 31}, {ctImage, 22}, {ctEllipse, 16}, {ctRect, 16}, {ctRRect, 16}, {ctRTF, 26}, {ctOLE, 26}}},
        {"MCT", [](TComponentData &d, int64_t v) { d.SetMCT(1, TMCT(v)); },
         [](const TComponentData &d) { return d.GetMCT(1); }, 1, mctCorrect, mctNone,
         {{ctText, 32}, {ctImage, 23}, {ctHTM, 23}, {ctRTF, 27}, {ctOLE, 27}}},
        {"Stretch", [](TComponentData &d, int64_t v) { d.SetStretch(1, TStretch(v)); },
         [](const TComponentData &d) { return d.GetStretch(1); }, 1, stFill, stNormal, {{ctImage, 21}}},
        {"CaseSensitive", [](TComponentData &d, int64_t v) { d.SetCaseSensitive(1, v); },
         [](const TComponentData &d) { return d.GetCaseSensitive(1); }, 1, 1, 0, {{ctSpell, 32}}},
        {"Continuous", [](TComponentData &d, int64_t v) { d.SetContinuous(1, v); },
         [](const TComponentData &d) { return d.GetContinuous(1); }, 1, 1, 0, {{ctVideo, 13}, {ctSound, 43}}},
        {"PlayerPanel", [](TComponentData &d, int64_t v) { d.SetPlayerPanel(1, TPlayerPanel(v)); },
         [](const TComponentData &d) { return d.GetPlayerPanel(1); }, 1, plRecorder, plUndefined,
         {{ctVideo, 30}, {ctSound, 47}}},
        {"FullScreen", [](TComponentData &d, int64_t v) { d.SetFullScreen(1, v); },
         [](const TComponentData &d) { return d.GetFullScreen(1); }, 1, 0, 0, {{ctVideo, 14}}},
        {"ReadOnly", [](TComponentData &d, int64_t v) { d.SetReadOnly(1, v); },
         [](const TComponentData &d) { return d.GetReadOnly(1); }, 1, 1, 0, {{ctRTF, 25}, {ctHTM, 13}}},
        {"FullHTML", [](TComponentData &d, int64_t v) { d.SetFullHTML(1, v); },
         [](const TComponentData &d) { return d.GetFullHTML(1); }, 1, 0, 1, {{ctHTM, 14}}},
        {"StyleItem", [](TComponentData &d, int64_t v) { d.SetStyleItem(1, int(v)); },
         [](const TComponentData &d) { return d.GetStyleItem(1); }, 4, 0x0A0B0C0D, 0, {{ctHTM, 24}}},
        {"Brush", [](TComponentData &d, int64_t v) { d.SetBrush(1, TBrushStyle(v)); },
         [](const TComponentData &d) {
             // Reads the record directly, so the type has to be checked here: offset 22 means
             // something else in other types, such as the start of a text component's colour.
             const TComponentType t = d.GetType(1);
             // The range test relies on the three shape codes, ellipse to rounded rectangle,
             // following one another. The -1 for the others equals the row's Neutral.
             return t >= ctEllipse && t <= ctRRect ? d.GetPointer(1)[22] : -1;
         },
         1, bsDiagCross, -1,
         {{ctEllipse, 22}, {ctRect, 22}, {ctRRect, 22}}},
        {"PlayAt", [](TComponentData &d, int64_t v) { d.SetPlayTime(1, TShowTime(v)); },
         [](const TComponentData &d) { return d.GetPlayTime(1); }, 1, 0x21, 0, {{ctSound, 46}}},
        {"DisplayAt", [](TComponentData &d, int64_t v) { d.SetShowTime(1, TShowTime(v)); },
         [](const TComponentData &d) { return d.GetShowTime(1); }, 1, 0x5A, 0,
         {{ctText, 8}, {ctSpell, 8}, {ctImage, 8}, {ctSound, 8}, {ctVideo, 8}, {ctEllipse, 8}, {ctRect, 8},
          {ctRRect, 8}, {ctScript, 8}, {ctBinary, 8}, {ctRTF, 8}, {ctHTM, 8}, {ctOLE, 8}}},
        {"StartPos", [](TComponentData &d, int64_t v) { d.SetPlayerPositions(1, int(v), 0); },
         [](const TComponentData &d) {
             // The -7 is a marker no setter here writes. If it is still there afterwards, the call
             // left its output arguments alone, which is the rule for types without positions.
             int start = -7, end = -7;
             d.GetPlayerPositions(1, start, end);
             return start;
         },
         4, 0x00ABCDEF, -7, {{ctSound, 35}, {ctVideo, 22}}},
        {"EndPos", [](TComponentData &d, int64_t v) { d.SetPlayerPositions(1, 0, int(v)); },
         [](const TComponentData &d) {
             // The same marker for the end position, which lies four bytes after the start: 39
             // after 35 for sound, 26 after 22 for video. Each of the two rows sets the other
             // position to 0, its creation value, so that only its own four bytes change.
             int start = -7, end = -7;
             d.GetPlayerPositions(1, start, end);
             return end;
         },
         4, 0x00FEDCBA, -7, {{ctSound, 39}, {ctVideo, 26}}},
        // The members: the setters move usership (here without registries).
        {"TextItem", [](TComponentData &d, int64_t v) { d.SetTextItem(1, int(v)); },
         [](const TComponentData &d) { return d.GetTextItem(1); }, 4, 0x11223344, 0,
         {{ctText, 17}, {ctSpell, 17}, {ctRTF, 17}, {ctHTM, 17}, {ctSound, 21}}},
        {"ImageItem", [](TComponentData &d, int64_t v) { d.SetImageItem(1, int(v)); },
         [](const TComponentData &d) { return d.GetImageItem(1); }, 4, 0x0102, 0, {{ctImage, 17}}},
        {"SoundItem", [](TComponentData &d, int64_t v) { d.SetSoundItem(1, int(v)); },
         [](const TComponentData &d) { return d.GetSoundItem(1); }, 4, 0x0103, 0, {{ctSound, 17}}},
        {"VideoItem", [](TComponentData &d, int64_t v) { d.SetVideoItem(1, int(v)); },
         [](const TComponentData &d) { return d.GetVideoItem(1); }, 4, 0x0104, 0, {{ctVideo, 17}}},
        {"OLEItem", [](TComponentData &d, int64_t v) { d.SetOLEItem(1, int(v)); },
         [](const TComponentData &d) { return d.GetOLEItem(1); }, 4, 0x0105, 0, {{ctOLE, 17}}},
        {"ScriptItem", [](TComponentData &d, int64_t v) { d.SetScriptItem(1, int(v)); },
         [](const TComponentData &d) { return d.GetScriptItem(1); }, 4, 0x0106, 0, {{ctScript, 9}}},
        {"ProgramItem", [](TComponentData &d, int64_t v) { d.SetProgramItem(1, int(v)); },
         [](const TComponentData &d) { return d.GetProgramItem(1); }, 4, 0x0107, 0, {{ctBinary, 9}}},
    };
}

// The settings are one global object shared by all tests, so the fixture copies them when a test
// starts and puts them back when it ends. A test may then change them freely.
class ComponentRecords : public ::testing::Test {
protected:
    ComponentRecords() : FOldSettings(SettingsInForce) {}
    // Without this the centred default set by the creation test would reach the tests that run
    // after it.
    ~ComponentRecords() override { SettingsInForce = FOldSettings; }
    // Returns a copy, so a record taken before a setter runs stays as it was and can be compared
    // with the later one.
    static QByteArray Record(const TComponentData &d, int n) { return d.Directory(n).Record; }
    TMessageRecorder Messages;

private:
    // The settings as they were before the test body ran.
    TSettingsInForce FOldSettings;
};

// The expected record is the old one with only the field's bytes replaced. Comparing whole records
// therefore catches a setter that writes too wide or in the wrong place as well as one that writes
// a wrong value.
TEST_F(ComponentRecords, EveryAccessorWorksAtItsOffsetAndTheOtherTypesGiveItsNeutralValue)
{
    for (const TAccessor &a : Accessors()) {
        for (TComponentType type : RecordTypes) {
            SCOPED_TRACE(std::string(a.Name) + " of type " + std::to_string(type));
            // Fresh data for each pair of accessor and type, so that no value from an earlier row
            // is left in the record.
            TComponentData d(nullptr);
            ASSERT_TRUE(d.CreateNewComponent(1, type));
            const QByteArray before = Record(d, 1);
            a.Set(d, a.Value);
            // For a type without the field this copy stays untouched, which demands that the
            // setter changes no byte.
            QByteArray expected = before;
            const auto offset = a.Offsets.find(type);
            if (offset != a.Offsets.end()) {
                // Lowest byte first. Color 0x123456 in a text component, offset 22 and width 4,
                // gives 56 34 12 00 in bytes 22 to 25.
                for (int i = 0; i < a.Width; ++i)
                    expected[offset->second + i] = char(uint8_t(uint64_t(a.Value) >> (8 * i)));
                EXPECT_EQ(a.Get(d), a.Value);
            } else {
                EXPECT_EQ(a.Get(d), a.Neutral);
            }
            // Hex text makes the differing byte readable in the failure output.
            EXPECT_EQ(Record(d, 1).toHex(), expected.toHex());
        }
    }
}

// Each caption takes 21 bytes: one for the length and 20 for characters. In a script record the
// play caption fills bytes 17 to 37 and the stop caption bytes 38 to 58.
TEST_F(ComponentRecords, ButtonCaptionsAreShortStringsOfTwentyCharacters)
{
    TComponentData d(nullptr);
    ASSERT_TRUE(d.CreateNewComponent(1, ctScript));
    // These 25 characters are more than the field holds. The caption is cut after the twentieth,
    // and the cut must not spill into the stop caption that follows.
    d.SetPlayButtonText(1, QStringLiteral("Play the whole sonata now"));
    d.SetStopButtonText(1, QStringLiteral("Halt"));
    EXPECT_EQ(d.GetPlayButtonText(1), QStringLiteral("Play the whole sonat"));
    EXPECT_EQ(d.GetStopButtonText(1), QStringLiteral("Halt"));
    const QByteArray r = Record(d, 1);
    // The length byte is 0x14, that is 20, the length after cutting and not the 25 that were
    // given.
    EXPECT_EQ(r.mid(17, 21), QByteArray("\x14Play the whole sonat"));
    // The length has to be passed to the constructor in the general case of bytes with zeros; here
    // 5 bytes of length and text plus 16 zeros make up the full 21.
    EXPECT_EQ(r.mid(38, 21), QByteArray("\x04Halt", 5) + QByteArray(16, '\0'));
    // A binary program has no stop caption.
    ASSERT_TRUE(d.CreateNewComponent(2, ctBinary));
    EXPECT_EQ(d.GetPlayButtonText(2), QStringLiteral("Run"));
    EXPECT_TRUE(d.GetStopButtonText(2).isEmpty());
}

TEST_F(ComponentRecords, NewComponentsTakeTheirCreationValues)
{
    // Has to be set before the components are created, because the alignment is copied into the
    // record at that moment. Code 1 is centred.
    SettingsInForce.TextAlign = 1;
    TComponentData d(nullptr);
    for (TComponentType type : RecordTypes)
        ASSERT_TRUE(d.CreateNewComponent(d.DComponentNo() + 1, type));
    for (int n = 1; n <= d.DComponentNo(); ++n) {
        // All eight bits are set, so a new component is shown in each of the states 0 to 7.
        EXPECT_EQ(d.GetShowTime(n), 0xFF) << n;
        // The directory keeps the size beside the record, and the two must agree.
        EXPECT_EQ(d.Directory(n).Size, Record(d, n).size());
        EXPECT_EQ(d.GetState(n), stDisplay);
        // The source number starts as the component's own number. It parts from it only when an
        // earlier component is deleted.
        EXPECT_EQ(d.SourceCompNo(n), n);
    }
    // There is one component of each type, so a search from 1 finds the right one wherever it
    // stands in RecordTypes.
    const auto at = [&](TComponentType type) { return d.FindFirstTypedCompNo(1, type); };
    const int text = at(ctText), sound = at(ctSound), video = at(ctVideo);
    EXPECT_EQ(d.GetColor(text), -1);
    EXPECT_FALSE(d.GetTransparent(text));
    EXPECT_EQ(d.GetAlignment(text), taCenter); // the collection's default
    EXPECT_EQ(d.GetTextItem(text), 0);
    EXPECT_EQ(d.GetColor(at(ctSpell)), -1);
    EXPECT_EQ(d.GetStretch(at(ctImage)), stProportional);
    EXPECT_EQ(d.GetPlayTime(sound), 0xC4);
    EXPECT_EQ(d.GetColor(sound), -1);
    EXPECT_EQ(d.GetPlayerPanel(sound), plSlider);
    EXPECT_EQ(d.GetAlignment(sound), taCenter);
    // Byte 30 lies between the alignment at 29 and the colour at 31. The accessor table has no row
    // for it, so the record is read directly.
    EXPECT_EQ(Record(d, sound)[30], 1);
    EXPECT_TRUE(d.GetFullScreen(video));
    EXPECT_EQ(d.GetPlayerPanel(video), plSlider);
    // Likewise a byte without a row in the table, just before the start position at 22.
    EXPECT_EQ(Record(d, video)[21], 1);
    for (TComponentType shape : {ctEllipse, ctRect, ctRRect}) {
        EXPECT_EQ(d.GetColor(at(shape)), clBtnShadow);
        EXPECT_EQ(Record(d, at(shape))[22], bsSolid);
    }
    EXPECT_EQ(d.GetPlayButtonText(at(ctScript)), QStringLiteral("Play"));
    EXPECT_EQ(d.GetStopButtonText(at(ctScript)), QStringLiteral("Stop"));
    EXPECT_EQ(d.GetPlayButtonText(at(ctBinary)), QStringLiteral("Run"));
    EXPECT_EQ(d.GetColor(at(ctRTF)), -1);
    EXPECT_TRUE(d.GetFullHTML(at(ctHTM)));
    EXPECT_FALSE(d.GetReadOnly(at(ctHTM)));
    // An OLE record is the mask and zeros.
    EXPECT_EQ(Record(d, at(ctOLE)), QByteArray(8, '\0') + '\xFF' + QByteArray(20, '\0'));
}

// A refused creation must leave the data as they were: same count, no modified mark and no
// message. The caller learns of it from the return value alone.
TEST_F(ComponentRecords, AHundredComponentsAreTheLimit)
{
    TComponentData d(nullptr);
    for (int n = 1; n <= MaxComponents; ++n)
        ASSERT_TRUE(d.CreateNewComponent(n, ctText));
    // The hundred creations have marked the data, so the mark is cleared to see whether the
    // refused calls set it again.
    d.SetModified(false);
    EXPECT_FALSE(d.CreateNewComponent(101, ctImage));
    EXPECT_FALSE(d.AddComponentExt(ctImage, 0.5, ctAsIs));
    EXPECT_EQ(d.DComponentNo(), 100);
    EXPECT_FALSE(d.Modified());
    // The directory throws for a number past the last component, while GetPointer gives null and
    // GetType gives ctNone.
    EXPECT_THROW(d.Directory(101), std::exception);
    // Codes without a record allocate nothing.
    TComponentData e(nullptr);
    for (TComponentType unused : {ctUnused1, ctUnused2, ctNone})
        EXPECT_FALSE(e.CreateNewComponent(1, unused));
    EXPECT_EQ(e.DComponentNo(), 0);
    d.DisposeData();
    EXPECT_EQ(d.DComponentNo(), 0);
    EXPECT_EQ(d.GetPointer(1), nullptr);
    // A number without a component still gets a name, the general one, so this can be used in
    // messages about bad numbers.
    EXPECT_EQ(d.ComponentStr(0), QStringLiteral("Component #0"));
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Last().toStdString();
}

// Bit 5 (0x20) separates the two sides: a mask with bits 6 and 7 is an answer without bit 5 and a
// question with it.
TEST_F(ComponentRecords, MasksMakeQuestionsAndAnswers)
{
    TComponentData d(nullptr);
    ASSERT_TRUE(d.CreateNewComponent(1, ctText));
    d.MakeAnswer(1);
    // From the creation mask 0xFF only bit 5 is cleared: 0xFF less 0x20 is 0xDF.
    EXPECT_EQ(d.GetShowTime(1), 0xDF);
    EXPECT_TRUE(d.IsAnswer(1));
    EXPECT_FALSE(d.IsQuestion(1));
    d.SetShowTime(1, 0);
    d.MakeQuestion(1);
    // Starting from an empty mask shows which bits are added: 0x80, 0x40 and 0x20 make 0xE0.
    EXPECT_EQ(d.GetShowTime(1), 0xE0);
    EXPECT_FALSE(d.IsAnswer(1));
    EXPECT_TRUE(d.IsQuestion(1));
    d.SetShowTime(1, 0xC0);
    EXPECT_TRUE(d.IsAnswer(1));
    // Shown in a state when its bit is set; never in a state above 7.
    d.SetShowTime(1, 1 << stGrading);
    // Runs on to 8 and 9, for which a mask of one byte has no bit.
    for (int state = stEdit; state <= 9; ++state) {
        d.SetState(1, TDisplayState(state));
        EXPECT_EQ(d.ShouldShow(1), state == stGrading) << state;
    }
}

TEST_F(ComponentRecords, AlignmentCodesConvertBothWays)
{
    TComponentData d(nullptr);
    ASSERT_TRUE(d.CreateNewComponent(1, ctText));
    // A reference to the stored record, not a copy, so that codes no setter would write can be put
    // in and the getter sees them. It holds only while no component is added or deleted.
    QByteArray &record = const_cast<QByteArray &>(d.Directory(1).Record);
    for (const auto &[stored, alignment] :
         {std::pair{0, taLeftJustify}, {1, taCenter}, {2, taRightJustify}, {3, taLeftJustify}, {255, taLeftJustify}}) {
        // Byte 21 is the alignment of a text component. The unknown codes 3 and 255 must read as
        // left.
        record[21] = char(stored);
        EXPECT_EQ(d.GetAlignment(1), alignment) << stored;
    }
    for (const auto &[alignment, stored] : {std::pair{taLeftJustify, 0}, {taCenter, 1}, {taRightJustify, 2}}) {
        d.SetAlignment(1, alignment);
        EXPECT_EQ(record[21], stored);
    }
}

// The modified mark does not prove that a byte has changed: some setters compare first, others
// mark the data even for a type without the field.
TEST_F(ComponentRecords, ChangedOnlySettersLeaveEqualValuesAndOthersMarkAlways)
{
    TComponentData d(nullptr);
    ASSERT_TRUE(d.CreateNewComponent(1, ctImage));
    ASSERT_TRUE(d.CreateNewComponent(2, ctHTM));
    d.SetModified(false);
    d.SetStretch(1, stProportional); // as created
    // False means that nothing was changed, here because a new HTML component already has style
    // item 0.
    EXPECT_FALSE(d.SetStyleItem(2, 0));
    EXPECT_FALSE(d.SetImageItem(1, 0));
    d.SetHyperlink(2, 0);
    EXPECT_FALSE(d.Modified());
    // The colour of an HTML component: no byte changes, the data are marked.
    const QByteArray html = d.Directory(2).Record;
    d.SetColor(2, clRed);
    EXPECT_EQ(d.GetColor(2), -1);
    EXPECT_EQ(d.Directory(2).Record, html);
    EXPECT_TRUE(d.Modified());
}

TEST_F(ComponentRecords, TheDirectoryFindsTypesAndNamesComponents)
{
    TComponentData d(nullptr);
    for (TComponentType type : {ctText, ctImage, ctHTM, ctText, ctImage})
        ASSERT_TRUE(d.CreateNewComponent(d.DComponentNo() + 1, type));
    // The search includes its starting number and goes upwards first, so from 3 it finds the image
    // at 5 and not the one at 2.
    EXPECT_EQ(d.FindFirstTypedCompNo(3, ctImage), 5);
    EXPECT_EQ(d.FindFirstTypedCompNo(1, ctImage), 2);
    // Zero means that no component has the type; component numbers start at 1.
    EXPECT_EQ(d.FindFirstTypedCompNo(3, ctSound), 0);
    EXPECT_EQ(d.CountTypeComponents(ctText), 2);
    EXPECT_EQ(d.ComponentStr(3), QStringLiteral("HTML component #3"));
    // There are five components, so 6 gets the general name without a type.
    EXPECT_EQ(d.ComponentStr(6), QStringLiteral("Component #6"));
    // With the only image at 2, a search from 3 comes round to it.
    d.DeleteComponent(5);
    EXPECT_EQ(d.FindFirstTypedCompNo(3, ctImage), 2);
    // The position in the list is the type code. The three shapes share one name, and codes
    // without a name give an empty text.
    const char *const names[] = {"Text",   "Spell",  "Image", "Sound", "Video", "Shape", "Shape", "Shape",
                                 "",       "",       "Script", "Binary", "RTF", "HTML",  "OLE",   ""};
    for (int type = 0; type < 16; ++type)
        EXPECT_EQ(ComponentTypeName(type), QString::fromLatin1(names[type])) << type;
}

// State, loaded flag and extrinsic flag are kept in the directory and not in the record, so they
// have to move down together with it.
TEST_F(ComponentRecords, DeletingAComponentMovesTheLaterOnesWithTheirDirectoryFlags)
{
    TComponentData d(nullptr);
    for (TComponentType type : {ctText, ctImage, ctSound})
        ASSERT_TRUE(d.CreateNewComponent(d.DComponentNo() + 1, type));
    d.SetState(3, stGrading);
    d.SetObjectLoaded(3, true);
    d.SetExtrinsic(3, true);
    // Gives the record bytes that differ from a new sound component's, so that a record created
    // afresh would not pass for the moved one.
    d.SetPlayerPositions(3, 100, 200);
    const QByteArray sound = d.Directory(3).Record;
    d.SetModified(false);
    d.DeleteComponent(2);
    ASSERT_EQ(d.DComponentNo(), 2);
    EXPECT_EQ(d.GetType(2), ctSound);
    EXPECT_EQ(d.Directory(2).Record, sound);
    EXPECT_EQ(d.GetState(2), stGrading);
    EXPECT_TRUE(d.IsObjectLoaded(2));
    EXPECT_TRUE(d.IsExtrinsic(2));
    // The source number is not renumbered: the component now at 2 still says that it was 3.
    EXPECT_EQ(d.SourceCompNo(2), 3);
    EXPECT_EQ(d.GetPointer(3), nullptr);
    EXPECT_EQ(d.GetType(3), ctNone);
    EXPECT_TRUE(d.Modified());
    // Drops earlier messages, so that the one checked below can only come from the next call.
    Messages.Texts.clear();
    // Number 0 is reported and yields ctText, so the result alone cannot be told from that of a
    // real text component.
    EXPECT_EQ(d.GetType(0), ctText);
    EXPECT_EQ(Messages.Last().section(u'\r', 0, 0), QStringLiteral("Error testing component type"));
}

TEST_F(ComponentRecords, ElementParametersHaveTheirPlacesAndDefaults)
{
    TElementParameters p;
    // The block is 43 bytes. All are zero at first except the four bytes of -1 at the start and
    // the ones at 4 and 23.
    QByteArray expected(43, '\0');
    PutLE<int32_t>(expected.data(), -1);
    expected[4] = 1;
    expected[23] = 1;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(p.Bytes.data()), 43), expected);
    p.SetBackground(0x0A0B0C0D);
    p.SetBackgroundStyle(bsStretch);
    // The argument is a set of bits; this one is stored as 2 in byte 5.
    p.SetExtras(1 << exSkipSourceExtras);
    p.SetReadPointStart(0x01020304);
    // Only two bytes wide, at 28 and 29, between the four-byte start at 24 and the one-byte
    // component number at 30.
    p.SetReadPointLength(0x0506);
    p.SetReadPointComponent(7);
    p.SetReadPointScrollTop(0x08090A0B);
    PutLE<int32_t>(expected.data() + 6, 0x0A0B0C0D);
    expected[10] = bsStretch;
    expected[5] = 2;
    PutLE<int32_t>(expected.data() + 24, 0x01020304);
    PutLE<uint16_t>(expected.data() + 28, 0x0506);
    expected[30] = 7;
    PutLE<int32_t>(expected.data() + 35, 0x08090A0B);
    // Also shows that the setters leave the bytes between the fields alone, such as 31 to 34.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(p.Bytes.data()), 43).toHex(), expected.toHex());

    TComponentData d(nullptr);
    d.ElementParameters = p;
    // Clears component, start and length but keeps the scroll position.
    d.ClearReadPoint();
    EXPECT_EQ(d.ElementParameters.ReadPointComponent(), 0);
    EXPECT_EQ(d.ElementParameters.ReadPointStart(), 0);
    EXPECT_EQ(d.ElementParameters.ReadPointLength(), 0);
    EXPECT_EQ(d.ElementParameters.ReadPointScrollTop(), 0x08090A0B);
}

} // namespace
