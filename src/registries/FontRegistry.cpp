/*
 * Converts fonts to fixed-size records and back, and keeps the records in a file beside the
 * registry's own files. The Slot of a member's record links the two: reading goes from position to
 * slot to font record, while adding writes the font record first and then a member that holds its
 * number. Methods that touch the font file work between OpenRegistryFiles and CloseRegistryFiles,
 * handing the shut flag from one to the other, so nested calls reuse the open files. Writes of a
 * record, whole or in part, end in WriteRecordPart. FontDialogFont is shared by the dialog methods
 * and carries the last font from one to the next.
 */
#include "registries/FontRegistry.h"

#include "core/files/Files.h"
#include "core/Messages.h"
#include "database/Database.h"
#include "database/TypedFile.h"
#include "platform/AnsiCodec.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/Rounding.h"

#include <QFile>
#include <limits>

namespace {

// The name as the record stores it: at most 50 bytes of the ANSI code page.
QByteArray storedName(const QString &name)
{
    // The cut counts bytes after the conversion, not characters of the QString, because the
    // record's name field is measured in bytes.
    return StringToAnsi(name).left(FontRecordNameLength);
}

} // namespace

// ---- Records ----

QByteArray FontRecordBytes(const TFontRecord &record)
{
    const QByteArray name = storedName(record.Name);
    TRecordWriter w(FontRecordSize);
    // The length fits in one byte because storedName stops at 50.
    w.U8(uint8_t(name.size()));
    // All 50 bytes are written whatever the length, so the style lands at byte 51 and the record
    // comes to 1 + 50 + 1 + 4 + 2 + 1 = 59 bytes.
    for (int i = 0; i < FontRecordNameLength; ++i)
        w.U8(i < name.size() ? uint8_t(name[i]) : 0);
    w.U8(record.Style.ToByte());
    w.I32(record.Color);
    w.I16(record.Size);
    w.U8(record.Charset);
    return w.Data();
}

TFontRecord FontRecordFromBytes(const QByteArray &bytes)
{
    TRecordReader r(bytes);
    TFontRecord record;
    const int length = std::min<int>(r.U8(), FontRecordNameLength);
    // The whole 50-byte field is taken from the reader before the cut to length; reading only
    // length bytes would leave the style and the fields after it misaligned.
    record.Name = AnsiToString(r.Bytes(FontRecordNameLength).left(length));
    record.Style = TFontStyles::FromByte(r.U8());
    record.Color = r.I32();
    record.Size = r.I16();
    record.Charset = r.U8();
    return record;
}

void FontToFontRecord(const TFont &Font, TFontRecord &FontRecord)
{
    // The trip through the code page gives the name that a later read of the record will return,
    // with unsupported characters already replaced.
    FontRecord.Name = AnsiToString(storedName(Font.Name));
    FontRecord.Style = Font.Style;
    FontRecord.Color = Font.Color;
    // A positive Size is in points and is converted to a height; zero or a negative Size is used
    // as the height itself. 10 points give height -13, and -13 / -1.33 = 9.77 rounds to Size 10.
    const int height = Font.Size > 0 ? PointsToFontHeight(Font.Size) : Font.Size;
    // The result stays in 64 bits until the range test, since narrowing first would wrap and hide
    // an overflow.
    const int64_t size = Round(height / -1.33);
    if (size < std::numeric_limits<int16_t>::min() || size > std::numeric_limits<int16_t>::max())
        throw ERangeError(QStringLiteral("Font size out of range: ") + QString::number(Font.Size));
    FontRecord.Size = int16_t(size);
    FontRecord.Charset = uint8_t(Font.Charset);
}

void FontRecordToFont(TFont &Font, const TFontRecord &FontRecord)
{
    Font.Name = FontRecord.Name;
    Font.Style = FontRecord.Style;
    Font.Color = FontRecord.Color;
    const int height = int(Round(FontRecord.Size * -1.33));
    Font.Size = height < 0 ? FontHeightToPoints(height) : -height;
    Font.Charset = FontRecord.Charset;
}

QString FontRecordName(const TFontRecord &FontRecord)
{
    // Size is widened to int before abs, so that -32768 also has a positive form.
    return FontRecord.Name + QStringLiteral(", ") + QString::number(std::abs(int(FontRecord.Size)))
           + QStringLiteral(", ") + ColorToString(FontRecord.Color).mid(2);
}

bool FontRecordsDiffer(const TFontRecord &A, const TFontRecord &B)
{
    // Names are compared as they would be stored, so two names that differ only after byte 50
    // count as equal.
    return storedName(A.Name) != storedName(B.Name) || !(A.Style == B.Style) || A.Color != B.Color
           || A.Size != B.Size || A.Charset != B.Charset;
}

void DefaultFontRecord(TFontRecord &FontRecord)
{
    FontRecord = TFontRecord();
    FontRecord.Name = QStringLiteral("System");
    FontRecord.Size = 10;
}

void ToggleFontStyle(TFont &Font, TFontStyle Style)
{
    if (Font.Style.Contains(Style))
        Font.Style.Exclude(Style);
    else
        Font.Style.Include(Style);
}

void ApplyFontRecordPart(TFontRecord &Base, const TFontRecord &NewRecord, TSetFontMode Mode)
{
    switch (Mode) {
    case sfAll: Base = NewRecord; break;
    case sfSize: Base.Size = NewRecord.Size; break;
    case sfStyle: Base.Style = NewRecord.Style; break;
    case sfColor: Base.Color = NewRecord.Color; break;
    // The name is cut here as in FontToFontRecord; sfAll copies it uncut and leaves the cut to
    // FontRecordBytes.
    case sfName: Base.Name = AnsiToString(storedName(NewRecord.Name)); break;
    case sfCharset: Base.Charset = NewRecord.Charset; break;
    }
}

// ---- The registry and its font file ----

TFontRegistry::TFontRegistry(TDatabase *owner, const QString &filename) : TRegistry(rtFont, filename, owner)
{
    // While the base constructor runs, virtual calls reach TRegistry's own bracket methods, so the
    // font file is not touched before this object exists.
    FontFileOpened = false;
}

// Defined here, where TTypedFile is a complete type, as unique_ptr needs. FFontFile is destroyed
// before the base destructor runs, so the font file is closed by the time that one deletes the
// files of an empty registry.
TFontRegistry::~TFontRegistry() = default;

QString TFontRegistry::FontFileName() const
{
    return ResolvePathCase(SplitDirectoryPath(GetRegistryFileName()) + QStringLiteral("/font.dat"));
}

void TFontRegistry::CreateFontFile()
{
    const QString path = FontFileName();
    try {
        // The test matters: fmCreate would empty an existing file. The temporary stream closes the
        // new file at once.
        if (!QFile::exists(path))
            TFileStream(path, fmCreate);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot create font file\r\n") + path, &e);
    }
}

void TFontRegistry::OpenFontFile()
{
    if (FontFileOpened)
        return;
    CreateFontFile();
    try {
        FFontFile = std::make_unique<TTypedFile>(FontRecordSize);
        FFontFile->Open(FontFileName());
        FontFileOpened = true;
    } catch (const std::exception &e) {
        // With the pointer null and the flag still false, the next outermost bracket tries again,
        // and reads and writes in this one fail on their FFontFile test.
        FFontFile.reset();
        RegistryError(QStringLiteral("Cannot open \\registry\\font.dat"), &e);
    }
}

void TFontRegistry::CloseFontFile()
{
    if (!FontFileOpened)
        return;
    try {
        FFontFile.reset();
        FontFileOpened = false;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot close \\registry\\font.dat"), &e);
    }
}

void TFontRegistry::OpenRegistryFiles(bool &shut)
{
    // The base method sets shut, which is true only for the outermost bracket, so it has to run
    // before the test.
    TRegistry::OpenRegistryFiles(shut);
    if (shut)
        OpenFontFile();
}

void TFontRegistry::CloseRegistryFiles(bool shut)
{
    TRegistry::CloseRegistryFiles(shut);
    if (shut)
        CloseFontFile();
}

void TFontRegistry::InitializeFontRecord(TFontRecord &FontRecord)
{
    const TDatabase *db = Owner();
    FontToFontRecord(db ? db->QuestionFont : TFont(), FontRecord);
}

TFontRecord TFontRegistry::GetFontRecord(int &Posit)
{
    TFontRecord record;
    try {
        // Filled in first, so every early or failed return below hands back the question font.
        InitializeFontRecord(record);
        if (CheckPosition(Posit)) {
            Posit = 0;
            return record;
        }
        bool shut = false;
        OpenRegistryFiles(shut);
        try {
            // SlotFromPosition opens a bracket of its own; inside this one it finds the files open
            // and leaves them so.
            const int32_t slot = SlotFromPosition(Posit);
            if (slot == 0) {
                TDatabase *db = Owner();
                if (db && db->DefaultFontItem == Posit)
                    db->DefaultFontItem = 0;
            } else {
                // OpenFontFile reports a failure without passing it on, so the pointer has to be
                // tested before use.
                if (!FFontFile)
                    throw EReadError(QStringLiteral("Font file not open"));
                // Slots count from 1 and file records from 0: slot 3 is record 2, at byte 118.
                record = FontRecordFromBytes(FFontFile->ReadRecord(int64_t(slot) - 1));
            }
        } catch (...) {
            // The bracket is closed before the error goes on to the outer handler; otherwise the
            // files would stay open, since only this call holds the true shut.
            CloseRegistryFiles(shut);
            throw;
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot get registry font"), &e);
    }
    return record;
}

void TFontRegistry::GetFont(int &Posit, TFont &AFont)
{
    try {
        const TDatabase *db = Owner();
        AFont = db ? db->QuestionFont : TFont();
        if (Posit == 0)
            return;
        // Posit goes on by reference, so a position that names no member comes back to the caller
        // as 0.
        FontRecordToFont(AFont, GetFontRecord(Posit));
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot retrieve font from the font registry"), &e);
    }
}

int TFontRegistry::AddFontRecord(const TFontRecord &FontRecord, QString ProposedName, bool query)
{
    try {
        if (ProposedName.isEmpty())
            ProposedName = FontRecordName(FontRecord);
        // The name is settled before the bracket opens, so the files are not held open by this
        // call while the user is asked.
        if (!GetUniqueName(ProposedName, query))
            return 0;
        bool shut = false;
        OpenRegistryFiles(shut);
        int position = 0;
        try {
            // The record is written before the member that refers to it. If adding the member
            // fails, an unused record remains, but no member points at a missing one.
            const int slot = WriteFontRecord(-1, FontRecord);
            position = AddMemberSlotData(ProposedName, slot, 0);
        } catch (...) {
            CloseRegistryFiles(shut);
            throw;
        }
        CloseRegistryFiles(shut);
        return position;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot add font: ") + ProposedName, &e);
        return 0;
    }
}

int TFontRegistry::AddFont(const TFont &TheFont)
{
    try {
        TFontRecord record;
        FontToFontRecord(TheFont, record);
        return AddFontRecord(record, QString(), true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding font ") + TheFont.Name, &e);
        return 0;
    }
}

int TFontRegistry::AddFontSelect(const TFont *InitialFont)
{
    // Without InitialFont the dialog starts from the font left by its last use.
    if (InitialFont)
        FontDialogFont = *InitialFont;
    return ChooseFont(FontDialogFont) ? AddFont(FontDialogFont) : 0;
}

int TFontRegistry::WriteFontRecord(int Slot, const TFontRecord &FontRecord)
{
    return WriteRecordPart(Slot, FontRecord, sfAll);
}

int TFontRegistry::WriteFontRecordExt(int Slot, const TFontRecord &NewFontRecord, TSetFontMode SetFontMode)
{
    try {
        return WriteRecordPart(Slot, NewFontRecord, SetFontMode);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error writing font record slot"), &e);
        return 0;
    }
}

int TFontRegistry::WriteRecordPart(int Slot, const TFontRecord &NewFontRecord, TSetFontMode SetFontMode)
{
    bool shut = false;
    OpenRegistryFiles(shut);
    try {
        if (!FFontFile)
            throw EWriteError(QStringLiteral("Font file not open"));
        // Appending takes the number after the last: with 4 records Slot becomes 5, written at
        // index 4.
        if (Slot == -1)
            Slot = int(FFontFile->RecordCount()) + 1;
        if (Slot < 1)
            throw EWriteError(QStringLiteral("Invalid font record #") + QString::number(Slot));
        // A record not written yet starts as the new one, whatever the mode.
        TFontRecord base = NewFontRecord;
        // For a partial write the stored record is read first, so the fields outside the mode keep
        // their values.
        if (SetFontMode != sfAll && Slot <= FFontFile->RecordCount())
            base = FontRecordFromBytes(FFontFile->ReadRecord(int64_t(Slot) - 1));
        ApplyFontRecordPart(base, NewFontRecord, SetFontMode);
        FFontFile->WriteRecord(int64_t(Slot) - 1, FontRecordBytes(base));
    } catch (...) {
        CloseRegistryFiles(shut);
        throw;
    }
    CloseRegistryFiles(shut);
    return Slot;
}

void TFontRegistry::WriteFontExt(int Posit, const TFont &AFont, TSetFontMode SetFontMode)
{
    try {
        const int32_t slot = SlotFromPosition(Posit);
        TFontRecord record;
        FontToFontRecord(AFont, record);
        if (slot != 0) {
            WriteFontRecordExt(slot, record, SetFontMode);
        } else {
            // The member has no record, so one is appended and its number stored in the member. A
            // 0 means the write failed and was reported, and the member's slot is then left alone.
            const int written = WriteFontRecordExt(-1, record, SetFontMode);
            if (written != 0)
                SetSlot(Posit, written);
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error writing font record"), &e);
    }
}

void TFontRegistry::EditFontExt(int Posit, TSetFontMode SetFontMode)
{
    // GetFont may set Posit to 0, so the number asked for is kept for the error message.
    const int asked = Posit;
    try {
        GetFont(Posit, FontDialogFont);
        if (!ChooseFont(FontDialogFont))
            return;
        // Tested after GetFont, which has turned a position that names no member into 0.
        if (Posit != 0)
            WriteFontExt(Posit, FontDialogFont, SetFontMode);
        else if (TDatabase *db = Owner())
            db->QuestionFont = FontDialogFont;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot edit font #") + QString::number(asked), &e);
    }
}
