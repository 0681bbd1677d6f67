// The font registry: the 59-byte records of font.dat, the conversions between
// fonts and records, and the members of an open collection's font registry.
#include "registries/FontRegistry.h"

#include "database/CollectionFixture.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/widgets/ModalPresenter.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <gtest/gtest.h>

namespace {

// Builds the expected record by hand rather than through FontToFontRecord, so a mistake in that
// conversion can't hide in both sides of a comparison. The size goes in as given, sign included.
TFontRecord record(const QString &name, int16_t size, TColor color, TFontStyles style = {}, uint8_t charset = 0)
{
    TFontRecord r;
    r.Name = name;
    r.Size = size;
    r.Color = color;
    r.Style = style;
    r.Charset = charset;
    return r;
}

// The size is an int here, wider than the record's int16_t, so that a test can pass a height such
// as -60000 that no record can hold.
TFont font(const QString &name, int size, TColor color, TFontStyles style = {}, int charset = 0)
{
    TFont f;
    f.Name = name;
    f.Size = size;
    f.Color = color;
    f.Style = style;
    f.Charset = charset;
    return f;
}

} // namespace

// Pins the layout of a record: length byte at 0, name at 1 to 50, style at 51, colour at 52 to 55,
// size at 56 and 57, charset at 58, which adds up to 1 + 50 + 1 + 4 + 2 + 1 = 59 bytes. Moving a
// field would make existing font files unreadable.
TEST(FontRecords, AreStoredFieldByField)
{
    const QByteArray bytes = FontRecordBytes(record(QStringLiteral("Arial"), 12, clRed, {fsBold, fsUnderline}, 238));
    ASSERT_EQ(bytes.size(), FontRecordSize);
    // The literal is split because "\x05Arial" would take the A as a third hex digit and start
    // with the single character 0x5A.
    EXPECT_EQ(bytes.left(6), QByteArray("\x05" "Arial"));
    // "Arial" uses 5 of the 50 name bytes; the other 45 have to be zero, not leftovers from
    // memory.
    EXPECT_EQ(bytes.mid(6, 45), QByteArray(45, '\0'));
    // Two styles set two bits of one byte, here bits 0 and 2.
    EXPECT_EQ(uint8_t(bytes[51]), 0x05);
    EXPECT_EQ(GetLE<int32_t>(bytes.constData() + 52), 0x0000FF);
    EXPECT_EQ(GetLE<int16_t>(bytes.constData() + 56), 12);
    EXPECT_EQ(uint8_t(bytes[58]), 238);
    EXPECT_EQ(FontRecordFromBytes(bytes), record(QStringLiteral("Arial"), 12, clRed, {fsBold, fsUnderline}, 238));

    // Names are 8-bit text of at most 50 characters; a damaged length byte
    // reads no further than the name field.
    TFontRecord accented = record(QStringLiteral("Caf\u00e9 ") + QString(60, u'x'), -12, clWindowText);
    // The name has 5 + 60 = 65 characters, so 15 of them don't fit the field and are cut.
    const QByteArray stored = FontRecordBytes(accented);
    EXPECT_EQ(uint8_t(stored[0]), 50);
    // The accented letter is the fourth character and so sits at offset 4, after the length byte.
    // It takes one byte; in UTF-8 it would take two and shift the rest of the name.
    EXPECT_EQ(uint8_t(stored[4]), 0xE9);
    EXPECT_EQ(FontRecordFromBytes(stored).Name, accented.Name.left(50));
    QByteArray damaged = stored;
    // A length of 200 is more than the whole 59-byte record, so a reader that believed it would
    // run past the end of the array.
    damaged[0] = char(200);
    EXPECT_EQ(FontRecordFromBytes(damaged).Name, accented.Name.left(50));
}

// A font's size passes through a pixel height on its way into a record and back, with rounding at
// both ends. The cases show that usual sizes survive the round trip unchanged.
TEST(FontRecords, SizesGoThroughTheScreenHeight)
{
    struct Case {
        int fontSize;   // points, or a negative pixel height
        int16_t stored; // Round(Height / -1.33)
        int readBack;   // the font's size from the record
    };
    // The heights follow from 96 pixels per inch: 9 points are 9 * 96 / 72 = 12 pixels, and 12 /
    // 1.33 = 9.02 is stored as 9. The divisor 1.33 is only near 96 / 72, so large sizes drift
    // furthest: 96 / 1.33 = 72.18, which still rounds to 72.
    const Case cases[] = {
        {10, 10, 10},  // height -13: 9.77 stored as 10; 10 gives -13.3, height -13
        {12, 12, 12},  // height -16
        {9, 9, 9},     // height -12
        {-13, 10, 10}, // a pixel height as it is
        {72, 72, 72},  // height -96
    };
    for (const Case &c : cases) {
        TFontRecord r;
        FontToFontRecord(font(QStringLiteral("Arial"), c.fontSize, clBlack), r);
        EXPECT_EQ(r.Size, c.stored) << c.fontSize;
        TFont back;
        FontRecordToFont(back, r);
        EXPECT_EQ(back.Size, c.readBack) << c.fontSize;
    }
    TFontRecord r;
    // 60000 / 1.33 is about 45113, above the 32767 that the 16-bit size can hold. The conversion
    // has to throw instead of storing a wrapped number.
    EXPECT_THROW(FontToFontRecord(font(QStringLiteral("Arial"), -60000, clBlack), r), ERangeError);
}

TEST(FontRecords, NamesAndDifferences)
{
    // The name shows the size without its sign, so -12 and 12 read alike, and a known colour by
    // its word without the cl prefix.
    EXPECT_EQ(FontRecordName(record(QStringLiteral("Arial"), -12, clRed)), QStringLiteral("Arial, 12, Red"));
    EXPECT_EQ(FontRecordName(record(QStringLiteral("Arial"), 10, clNavy)), QStringLiteral("Arial, 10, Navy"));
    // A colour without a name is printed as hex digits after a leading 0. Red is the low byte of a
    // colour, so 0x12, 0x34, 0x56 come out in reverse order as 563412.
    EXPECT_EQ(FontRecordName(record(QStringLiteral("Times"), 14, RGBColor(0x12, 0x34, 0x56))),
              QStringLiteral("Times, 14, 0563412"));

    const TFontRecord base = record(QStringLiteral("Arial"), 12, clRed, {fsBold}, 0);
    EXPECT_FALSE(FontRecordsDiffer(base, base));
    // Each call changes a new copy of base, so one change can't hide behind an earlier one and a
    // true result is due to that field alone.
    const auto changed = [&base](const std::function<void(TFontRecord &)> &change) {
        TFontRecord r = base;
        change(r);
        return FontRecordsDiffer(base, r);
    };
    // Names are compared with regard to case: "arial" is another font than "Arial".
    EXPECT_TRUE(changed([](TFontRecord &r) { r.Name = QStringLiteral("arial"); }));
    EXPECT_TRUE(changed([](TFontRecord &r) { r.Style = TFontStyles{fsItalic}; }));
    EXPECT_TRUE(changed([](TFontRecord &r) { r.Color = clBlue; }));
    EXPECT_TRUE(changed([](TFontRecord &r) { r.Size = 13; }));
    EXPECT_TRUE(changed([](TFontRecord &r) { r.Charset = 1; }));
    // Only the stored 50 characters count.
    TFontRecord a = base, b = base;
    a.Name = QString(50, u'n') + QStringLiteral("A");
    b.Name = QString(50, u'n') + QStringLiteral("B");
    EXPECT_FALSE(FontRecordsDiffer(a, b));

    TFontRecord def;
    DefaultFontRecord(def);
    EXPECT_EQ(def, record(QStringLiteral("System"), 10, 0));

    // Toggling removes a style that is set and adds one that isn't: bold goes, strike-out comes,
    // and nothing else is left.
    TFont f = font(QStringLiteral("Arial"), 10, clBlack, {fsBold});
    ToggleFontStyle(f, fsBold);
    ToggleFontStyle(f, fsStrikeOut);
    EXPECT_EQ(f.Style, (TFontStyles{fsStrikeOut}));
}

namespace {

class FontRegistry : public CollectionFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use Fonts
        // without checking it for null.
        ASSERT_TRUE(CreateCollection());
        Fonts = Db->FontRegistryExt();
        ASSERT_NE(Fonts, nullptr);
        // The question font differs in face and charset from the members' fonts below, so a test
        // can tell when a read fell back to it.
        Db->QuestionFont = font(QStringLiteral("Question Sans"), 12, clNavy, {fsItalic}, 1);
    }
    QString FontFile() const { return CollectionFolder() + QStringLiteral("/registry/font.dat"); }
    // The handler set by AnswerFontDialog captures this fixture and must not stay installed once
    // the fixture is gone.
    void TearDown() override { SetModalHandler(FRecorder); }
    // Answers font dialogs with the face, size and style of f (or cancels
    // them); other boxes go to the message recorder.
    void AnswerFontDialog(const TFont &f, int *shown = nullptr, bool cancel = false)
    {
        // The font is captured by value, since callers pass temporaries that are gone when the
        // dialog opens. The counter is captured as a pointer, so the caller's int has to live as
        // long as the handler.
        const TModalHandler previous = SetModalHandler([this, f, shown, cancel](QDialog *d) {
            auto *dialog = qobject_cast<QFontDialog *>(d);
            if (!dialog)
                return FRecorder(d);
            if (shown)
                ++*shown;
            // The font is set even when the dialog is then rejected, so a caller that ignored the
            // result would pick up the wrong font.
            dialog->setCurrentFont(FontToQFont(f));
            return int(cancel ? QDialog::Rejected : QDialog::Accepted);
        });
        // Only the first call saves the previous handler. On a second call the previous one is the
        // font handler of the first, and keeping that would lose the message recorder.
        if (!FRecorder)
            FRecorder = previous;
    }
    TFontRegistry *Fonts = nullptr;

private:
    // The handler reads this through the fixture when a box appears, so it may be filled in after
    // the handler is installed.
    TModalHandler FRecorder;
};

} // namespace

TEST_F(FontRegistry, MembersKeepTheirFontsInRecordsOfTheFontFile)
{
    bool shut = false;
    // The flag comes back true for the caller that really opened the files, and that caller has to
    // close them. A nested call gets false, and closing with false leaves the font file open.
    Fonts->OpenRegistryFiles(shut);
    ASSERT_TRUE(shut);
    EXPECT_TRUE(Fonts->FontFileOpened);
    EXPECT_EQ(FileBytes(FontFile()).size(), 0);
    // Inner brackets leave the font file alone.
    bool inner = false;
    Fonts->OpenRegistryFiles(inner);
    Fonts->CloseRegistryFiles(inner);
    EXPECT_TRUE(Fonts->FontFileOpened);
    Fonts->CloseRegistryFiles(shut);
    EXPECT_FALSE(Fonts->FontFileOpened);

    // The same font twice: two members of distinct names, two records.
    Messages.Answer(QStringLiteral("OK")).Answer(QStringLiteral("OK"));
    const TFont red = font(QStringLiteral("Arial"), 12, clRed);
    const int first = Fonts->AddFont(red);
    const int second = Fonts->AddFont(red);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    // The position is copied because the readers take it by reference and may set it to 0, as
    // GetFontRecord does for a position out of range.
    int at = first;
    EXPECT_EQ(Fonts->GetName(at), QStringLiteral("Arial, 12, Red"));
    at = second;
    EXPECT_TRUE(Fonts->GetName(at).startsWith(QStringLiteral("Arial, 12, Red")));
    EXPECT_NE(Fonts->GetName(at), QStringLiteral("Arial, 12, Red"));
    // Slots count records from 1: slot 1 starts at byte 0 and slot 2 at (2 - 1) * 59 = 59, which
    // is where the file is cut below.
    EXPECT_EQ(Fonts->SlotFromPosition(first), 1);
    EXPECT_EQ(Fonts->SlotFromPosition(second), 2);
    EXPECT_EQ(Fonts->GetSlotData(second), 0);
    const QByteArray file = FileBytes(FontFile());
    ASSERT_EQ(file.size(), 2 * FontRecordSize);
    EXPECT_EQ(file.mid(FontRecordSize), FontRecordBytes(record(QStringLiteral("Arial"), 12, clRed)));

    TFont read;
    at = second;
    Fonts->GetFont(at, read);
    EXPECT_EQ(at, second);
    EXPECT_EQ(read, red);

    // Deleting a member leaves its record.
    EXPECT_TRUE(Fonts->DeleteMember(first, false));
    EXPECT_EQ(FileBytes(FontFile()), file);
    CheckInvariants();
}

TEST_F(FontRegistry, OnePartOfAFontChangesOnlyItsBytes)
{
    const int member = Fonts->AddFontRecord(record(QStringLiteral("Arial"), 10, clBlack, {fsBold}, 0), {}, false);
    ASSERT_NE(member, 0);
    const QByteArray before = FileBytes(FontFile());
    // The written font differs from the stored record in every field, so any field written besides
    // the colour shows up as a changed byte.
    Fonts->WriteFontExt(member, font(QStringLiteral("Courier"), 30, clRed, {fsItalic}, 2), sfColor);
    const QByteArray after = FileBytes(FontFile());
    ASSERT_EQ(after.size(), FontRecordSize);
    for (int i = 0; i < FontRecordSize; ++i)
        if (i < 52 || i > 55)
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
    EXPECT_EQ(GetLE<int32_t>(after.constData() + 52), clRed);

    Fonts->WriteFontExt(member, font(QStringLiteral("Courier"), 30, clRed, {fsItalic}, 2), sfName);
    int at = member;
    // The record is now a mixture: face and colour from the two partial writes, size 10, bold and
    // charset 0 from the record first added.
    EXPECT_EQ(Fonts->GetFontRecord(at), record(QStringLiteral("Courier"), 10, clRed, {fsBold}, 0));
    Fonts->WriteFont(member, font(QStringLiteral("Times"), 9, clGreen, {fsUnderline}, 1));
    EXPECT_EQ(Fonts->GetFontRecord(at), record(QStringLiteral("Times"), 9, clGreen, {fsUnderline}, 1));
    // Three writes later the file still holds one record, so writing replaces it in place and
    // doesn't append.
    EXPECT_EQ(FileBytes(FontFile()).size(), FontRecordSize);
}

TEST_F(FontRegistry, AMemberWithoutARecordReadsAsTheQuestionFont)
{
    const int bare = Fonts->AddMember(QStringLiteral("No record"));
    ASSERT_NE(bare, 0);
    // Made the default item on purpose: reading a member without a record must also reset
    // DefaultFontItem, while the caller's position stays as it was.
    Db->DefaultFontItem = bare;
    int at = bare;
    TFont read;
    Fonts->GetFont(at, read);
    EXPECT_EQ(read, Db->QuestionFont);
    EXPECT_EQ(at, bare);
    EXPECT_EQ(Db->DefaultFontItem, 0);

    // Position 0 reads nothing; a position beyond the registry is reported
    // and becomes 0.
    at = 0;
    // Cleared so that the question font found below can't be left over from the read before.
    read = TFont();
    Fonts->GetFont(at, read);
    EXPECT_EQ(read, Db->QuestionFont);
    const int shown = Messages.Shown();
    at = Fonts->LastPosition + 5;
    TFontRecord expected;
    Fonts->InitializeFontRecord(expected);
    EXPECT_EQ(Fonts->GetFontRecord(at), expected);
    EXPECT_EQ(at, 0);
    EXPECT_GT(Messages.Shown(), shown);

    // Writing a part of a font to such a member gives it a record, whose
    // other fields come from the written font.
    Fonts->WriteFontExt(bare, font(QStringLiteral("Arial"), 12, clRed, {fsBold}, 0), sfSize);
    // The file had no record until now, so the new one gets slot 1. Although only sfSize was asked
    // for, the face, colour and style come from the written font too, as there was nothing to
    // keep.
    EXPECT_EQ(Fonts->SlotFromPosition(bare), 1);
    at = bare;
    EXPECT_EQ(Fonts->GetFontRecord(at), record(QStringLiteral("Arial"), 12, clRed, {fsBold}, 0));
    CheckInvariants();
}

TEST_F(FontRegistry, TheFontDialogAddsAndEditsMembers)
{
    // A face that the font database offers in bold.
    QString family;
    // Takes the first family with a style named exactly "Bold". With a face that lacks it, the
    // dialog might not give back the bold style checked below.
    for (const QString &f : QFontDatabase::families())
        if (family.isEmpty() && QFontDatabase::styles(f).contains(QStringLiteral("Bold")))
            family = f;
    ASSERT_FALSE(family.isEmpty());
    int shown = 0;
    AnswerFontDialog(font(family, 20, clBlack, {fsBold}), &shown);
    // Maroon appears in no answer of the dialog, so finding it in the new record proves that the
    // colour came from this initial font.
    const TFont initial = font(QStringLiteral("Sans"), 10, clMaroon);
    Messages.Answer(QStringLiteral("OK"));
    const int member = Fonts->AddFontSelect(&initial);
    EXPECT_EQ(shown, 1);
    ASSERT_NE(member, 0);
    int at = member;
    // The dialog gives face, size and style; the colour stays.
    const TFontRecord added = Fonts->GetFontRecord(at);
    EXPECT_EQ(added.Size, 20);
    EXPECT_EQ(added.Style, TFontStyles{fsBold});
    EXPECT_EQ(added.Color, clMaroon);

    AnswerFontDialog(font(family, 8, clBlack, {fsBold}));
    Fonts->EditFontExt(member, sfSize);
    EXPECT_EQ(Fonts->GetFontRecord(at).Size, 8);
    EXPECT_EQ(Fonts->GetFontRecord(at).Style, TFontStyles{fsBold});

    // Without a member the dialog's font becomes the question font.
    AnswerFontDialog(font(QStringLiteral("Serif"), 16, clBlack));
    // Position 0 stands for no member, so the answer goes to the collection and no record is
    // written.
    Fonts->EditFont(0);
    EXPECT_EQ(Db->QuestionFont.Size, 16);

    AnswerFontDialog(font(QStringLiteral("Serif"), 16, clBlack), nullptr, true);
    EXPECT_EQ(Fonts->AddFontSelect(nullptr), 0);
    // One record is left from the member added first; neither the question font nor the cancelled
    // dialog has added another.
    EXPECT_EQ(FileBytes(FontFile()).size(), FontRecordSize);
}
