#pragma once
// The font registry: the named fonts of a collection. A font member's slot is
// the number (from 1) of its record in the font file registry/font.dat
// (registries/FontRecord.h); slot 0 means no record, and such a member reads
// as the collection's question font. Records are appended or overwritten in
// place and never removed: deleting a member leaves its record alone.
//
// The font file is open exactly while the registry's own files are: the
// outermost OpenRegistryFiles bracket opens and closes it too.
#include "registries/FontRecord.h"
#include "registries/Registry.h"

#include <memory>

class TFontRegistry : public TRegistry {
public:
    explicit TFontRegistry(TDatabase *owner = nullptr, const QString &filename = QStringLiteral("font"));
    ~TFontRegistry() override;

    bool FontFileOpened = false;
    // The path of the font file: "font.dat" in the registry's folder (found
    // without regard to letter case).
    QString FontFileName() const;
    // Creates the font file empty when it is missing.
    void CreateFontFile();

    void OpenRegistryFiles(bool &shut) override;
    void CloseRegistryFiles(bool shut) override;

    // The record of the collection's question font.
    void InitializeFontRecord(TFontRecord &FontRecord);
    // The record of member Posit. A position that names no member reads as
    // the question font and becomes 0; so does a member without a record,
    // which also stops being the collection's default font member.
    TFontRecord GetFontRecord(int &Posit);
    // The question font with member Posit's record applied (Posit 0: the
    // question font alone).
    void GetFont(int &Posit, TFont &AFont);
    // A new member for the record, named ProposedName (FontRecordName of the
    // record when empty), cleaned and made unique (with query the user may
    // change it first; cancelling adds nothing). Its position, or 0.
    int AddFontRecord(const TFontRecord &FontRecord, QString ProposedName, bool query);
    // AddFontRecord of the font's record, the name asked from the user.
    int AddFont(const TFont &TheFont);
    // The font dialog (starting from InitialFont when given); the chosen font
    // added by AddFont; 0 when cancelled.
    int AddFontSelect(const TFont *InitialFont);
    // Writes the whole record at record number Slot (-1: appended); the
    // record number. Throws on failure.
    int WriteFontRecord(int Slot, const TFontRecord &FontRecord);
    // Writes the part of the record that the mode names into record Slot
    // (-1: appended; the other fields of a new record come from NewFontRecord);
    // the record number, 0 after a reported failure.
    int WriteFontRecordExt(int Slot, const TFontRecord &NewFontRecord, TSetFontMode SetFontMode);
    // Stores that part of the font in member Posit; a member without a record
    // gets a new one.
    void WriteFontExt(int Posit, const TFont &AFont, TSetFontMode SetFontMode);
    void WriteFont(int Posit, const TFont &AFont) { WriteFontExt(Posit, AFont, sfAll); }
    // Edits member Posit in the font dialog; with Posit 0 (or one that names
    // no member) the dialog's font becomes the collection's question font.
    void EditFontExt(int Posit, TSetFontMode SetFontMode);
    void EditFont(int Posit) { EditFontExt(Posit, sfAll); }

private:
    void OpenFontFile();
    void CloseFontFile();
    // Writes the part of the record into record Slot (-1: appended); the
    // record number. Throws on failure.
    int WriteRecordPart(int Slot, const TFontRecord &NewFontRecord, TSetFontMode SetFontMode);
    std::unique_ptr<TTypedFile> FFontFile;
};
