// The text registry: the RTF store, plain texts, titles, translations and
// replacements.
#include "registries/text/TextRegistry.h"

#include "components/ComponentData.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/text/HtmlReplace.h"
#include "core/text/HtmlText.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/rtf/RichEdit.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/SafeWrite.h"

#include <QFile>
#include <QTextCursor>
#include <QTextEdit>
#include <limits>

namespace {

// Checked before the registry is made: an empty file name is reported, then
// refused by the registry itself.
const QString &checkedName(const QString &filename)
{
    if (filename.isEmpty())
        ErrorMsg(QStringLiteral("Filename is empty at TextRegistry.Create"));
    // The result refers to the caller's own string, which lives until the base constructor it is
    // passed to has returned.
    return filename;
}

} // namespace

// checkedName runs while the arguments of the base constructor are evaluated, so its message comes
// before the registry's own refusal.
TTextRegistry::TTextRegistry(TRegistryType RType, const QString &filename, TDatabase *owner)
    : TRegistry(RType, checkedName(filename), owner)
{
    // The registry's own creation of its files ran before this object was
    // complete; the store follows here.
    if (!QFile::exists(RTFStoreName()))
        CreateRTFStore();
}

// ---- Files ----

void TTextRegistry::CreateRegistryFiles()
{
    TRegistry::CreateRegistryFiles();
    CreateRTFStore();
}

QString TTextRegistry::RTFStoreName() const
{
    return ResolvePathCase(GetRegistryFileName() + QStringLiteral(".rtf"));
}

// Creating the file empties a store that already exists, which is why the constructor looks for
// one first. The folder is made beforehand because a file cannot be created in a missing folder,
// and the unnamed stream closes the new file at the end of its statement.
void TTextRegistry::CreateRTFStore()
{
    const QString path = GetRegistryFileName() + QStringLiteral(".rtf");
    try {
        ForceFolderPath(SplitDirectoryPath(path));
        TFileStream(ResolvePathCase(path), fmCreate);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create text.rtf file\r\n") + path, &e);
    }
}

// There is one such file per folder, and each save, extraction or import writes over it, so its
// content has to be used before the next of these calls. Without a database the folder is "temp"
// beside the registry files.
QString TTextRegistry::TempRTFFile() const
{
    const TDatabase *db = Owner();
    const QString folder =
        db ? db->GetTempPath() : SplitDirectoryPath(GetRegistryFileName()) + QStringLiteral("/temp");
    ForceFolderPath(folder);
    return folder + QStringLiteral("/temp.rtf");
}

// Pos counts from 1, so position 1 is read from file offset 0. Fewer than Len bytes come back when
// the store ends earlier. A store that cannot be opened throws, and RTFFromPosition passes that on
// to its caller.
QByteArray TTextRegistry::ReadRTFBytes(const QString &store, int Pos, int Len)
{
    QFile f(store);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open ") + store + QStringLiteral(": ") + f.errorString());
    if (!f.seek(int64_t(Pos) - 1))
        return QByteArray();
    return f.read(Len);
}

// ---- RTF texts ----

void TTextRegistry::IntegrateRTFFile(int Posit, const QString &FileName, bool Prompt)
{
    if (Posit == 0) {
        ErrorMsg(QStringLiteral("Posit=0 at IntegrateRTFFile"));
        return;
    }
    try {
        if (CheckPosition(Posit))
            return;
        TRegistryMemberRecord record = ReadRecordAt(Posit);
        if (Prompt) {
            if (record.Format == 2) {
                Services().ElementWindow().SetElementReload(false);
                int at = Posit;
                if (AskYesNo(QStringLiteral("Do you want to change formatting from HTML to RTF?\r\nText=")
                             + GetShortName(at))
                    != mrYes)
                    return;
                MakeSimpleText(Posit);
                // MakeSimpleText has rewritten the record on disk. With the old copy, the number
                // of the HTML page would be taken below for an offset in the RTF store.
                record = ReadRecordAt(Posit);
            } else if (record.Format == 1 && record.UserCount > 1) {
                Services().ElementWindow().SetElementReload(false);
            }
        }
        QFile source(FileName);
        if (!source.open(QIODevice::ReadOnly)) {
            ErrorMsg(QStringLiteral("File locked: ") + FileName
                     + QStringLiteral("\r\nCheck if it is not opened in your word processor"));
            return;
        }
        // The source is read completely and closed before the store is touched, so a locked file
        // leaves the store as it was.
        const QByteArray bytes = source.readAll();
        source.close();
        const QString store = RTFStoreName();
        const int64_t storeSize = GetFileSize(store);
        int64_t offset = record.Slot;
        // With a store of 5000 bytes and an old text of 300 bytes at 1201, a new text of 280 bytes
        // goes to 1201 and one of 350 bytes to 5001. The length is then recorded as 280, so a
        // later text of 300 bytes is appended. Slot 0 has to be tested separately, because a plain
        // text's slot data may be the position of a picture and not a length.
        if (record.Slot == 0 || record.SlotData < bytes.size())
            offset = storeSize + 1;
        // The sum is formed in 64 bits and is the 1-based position of the last byte, which may be
        // 2147483647 at most because slots have 32 bits.
        if (offset + bytes.size() - 1 > std::numeric_limits<int32_t>::max())
            throw ERangeError(QStringLiteral("The RTF store cannot grow beyond 2 GB: ") + store);
        {
            // An existing store is opened without being emptied, since the texts of the other
            // members lie in the same file.
            TFileStream out(store, QFile::exists(store) ? uint16_t(fmOpenReadWrite) : uint16_t(fmCreate));
            out.SetPosition(offset - 1);
            out.WriteBytes(bytes);
            out.Flush();
        }
        // The record follows only once the bytes are in the store.
        ChangeRecordAt(Posit, [offset, &bytes](TRegistryMemberRecord &r) {
            r.Slot = int32_t(offset);
            r.SlotData = int32_t(bytes.size());
            r.Format = 1;
        });
        if (bytes.size() < 100)
            InfoMsg(QStringLiteral("Warning! RTF file is only ") + QString::number(bytes.size())
                    + QStringLiteral(" bytes long!\r\n") + MemberStr(Posit));
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot integrate RTF file:\r\n") + FileName + QStringLiteral("\r\nPosit=")
                          + QString::number(Posit),
                      &e);
    }
}

// The document goes through the temporary file because IntegrateRTFFile takes a file name. That
// method reports its own failures, so the catch here is for making and writing the temporary file.
void TTextRegistry::SaveRTFToPosition(QTextEdit *RichEdit, int Posit)
{
    TWaitCursor wait;
    try {
        const QString file = TempRTFFile();
        RewriteFile(file, RichEditRTF(RichEdit));
        IntegrateRTFFile(Posit, file, true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save RTF file"), &e);
    }
}

// The member has to exist before its RTF can be stored. Since equal plain texts share one member,
// saving the same words with other formatting replaces the RTF of that shared member. The position
// is returned even when storing the RTF reported an error.
int TTextRegistry::SaveRTF(QTextEdit *RichEdit)
{
    const int position = AddMember(RichEditPlainText(RichEdit));
    if (position != 0)
        SaveRTFToPosition(RichEdit, position);
    return position;
}

// The edit is cleared first, so a member without RTF, or a store that cannot be read, leaves it
// empty and not showing the previous text.
void TTextRegistry::LoadRTFFromStore(QTextEdit *RichEdit, int Posit)
{
    try {
        RichEdit->clear();
        const QByteArray rtf = RTFFromPosition(Posit);
        if (!rtf.isEmpty()) {
            TWaitCursor wait;
            LoadRichEditRTF(RichEdit, rtf);
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error loading RTF file"), &e);
    }
}

QByteArray TTextRegistry::RTFFromPosition(int Posit)
{
    if (Posit <= 0 || Posit > LastPosition)
        return QByteArray();
    const TRegistryMemberRecord record = ReadRecordAt(Posit);
    // Slot has another meaning in other formats, such as the number of a page file, so it may be
    // used as an offset only when the format is 1.
    if (record.Format != 1 || record.Slot == 0 || record.TextPtr == 0)
        return QByteArray();
    return ReadRTFBytes(RTFStoreName(), record.Slot, record.SlotData);
}

void TTextRegistry::LoadRichEditFromPosition(QTextEdit *RichEdit, int Posit)
{
    if (Posit == 0)
        return;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        int at = Posit;
        if (GetFormat(at) == 1) {
            LoadRTFFromStore(RichEdit, at);
        } else {
            RichEdit->clear();
            QString text = GetName(at);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            RichEdit->setPlainText(text);
            const TDatabase *db = Owner();
            // The Tag property holds the number of the component shown and decides between the
            // answer font and the question font.
            const bool answer = Services().ElementWindow().IsAnswer(RichEdit->property("Tag").toInt());
            const TFont font = db ? (answer ? db->AnswerFont : db->QuestionFont) : TFont();
            QTextCharFormat format;
            format.setFont(FontToQFont(font));
            const QColor color = ColorToQColor(font.Color);
            if (color.isValid())
                format.setForeground(color);
            QTextCursor cursor(RichEdit->document());
            cursor.select(QTextCursor::Document);
            // Plain text carries no font of its own, so the collection's font and colour are laid
            // over the whole document.
            cursor.mergeCharFormat(format);
            cursor.clearSelection();
            RichEdit->setTextCursor(cursor);
            // Set as well so that text typed next continues in the same font, also when the
            // document is empty.
            RichEdit->setCurrentCharFormat(format);
        }
        // Comes last, because the formatting above marks the document as modified and a text
        // merely shown would look edited.
        RichEdit->document()->setModified(false);
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting RTF component text"), &e);
    }
}

// The names are taken by value because empty ones are filled in here. For Pos or Len below 1 the
// file is still rewritten, as an empty one, so that no text of an earlier extraction is left in
// it.
bool TTextRegistry::ExtractTempRTFFile(QString RTFFile, int Pos, int Len, QString TempFile)
{
    try {
        if (RTFFile.isEmpty()) {
            const TDatabase *db = Owner();
            RTFFile = db ? ResolvePathCase(db->DatabasePath() + QStringLiteral("/registry/text.rtf")) : RTFStoreName();
        }
        if (TempFile.isEmpty())
            TempFile = TempRTFFile();
        const QByteArray bytes = Pos > 0 && Len > 0 ? ReadRTFBytes(RTFFile, Pos, Len) : QByteArray();
        ForceFolderPath(SplitDirectoryPath(TempFile));
        RewriteFile(TempFile, bytes);
        return true;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error extracting RTF file\r\n") + RTFFile, &e);
        return false;
    }
}

// The text is extracted before the name is settled, because a long name is read back from the
// temporary file. IntegrateRTFFile then takes the same file without prompting, so an import does
// not stop for its question.
int TTextRegistry::ImportFromRTFFile(QString RTFName, const QString &RTFFile, int Pos, int Len)
{
    TWaitCursor wait;
    try {
        const QString temp = TempRTFFile();
        if (!ExtractTempRTFFile(RTFFile, Pos, Len, temp))
            return 0;
        // This replacement comes before the length test and adds one character each time: a name
        // of 2099 characters with one such mark reaches 2100 and is replaced by the RTF's plain
        // text.
        RTFName.replace(QChar(2), QStringLiteral("\r\n"));
        if (RTFName.size() >= 2100)
            RTFName = ReadRTFFileAsText(temp);
        if (RTFName.isEmpty())
            return 0;
        const int position = AddMember(RTFName);
        if (position != 0)
            IntegrateRTFFile(position, temp, false);
        return position;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot import from RTF file: ") + RTFFile, &e);
        return 0;
    }
}

// ---- Plain texts, titles, translations ----

void TTextRegistry::MakeSimpleText(int Posit)
{
    if (Posit == 0 || CheckPosition(Posit))
        return;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        TRegistryMemberRecord record = ReadMemberRecord(Posit);
        // Only this copy gets the lowered user count, which lets DeleteMemberFiles treat a text
        // with a single user as unused. The count in the stored record stays 1, since that user
        // keeps the text.
        TRegistryMemberRecord forDeletion = record;
        if (forDeletion.UserCount == 1)
            forDeletion.UserCount = 0;
        if (DeleteMemberFiles(Posit, forDeletion)) {
            // Read again so that anything the deletion changed in the record is not overwritten
            // with the earlier values.
            record = ReadMemberRecord(Posit);
            record.Format = 3;
            record.Slot = 0;
            record.SlotData = 0;
            WriteMemberRecord(Posit, record);
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error converting texts to plain format"), &e);
    }
}

// User counts move only when the member changes. If the old title is 5 and the new text is found
// at 9, the element is removed from 5 and added to 9; an unchanged text gives the same position
// and touches neither. With position 0 the old title is still released, but nothing is added.
int TTextRegistry::SetTitle(int TitlePtr, const QString &Title, int ElementNo)
{
    int position = 0;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        // The title is looked up under subset 0 whatever subset is current, and the current one is
        // put back afterwards.
        const TSubsetNo remembered = SubsetNo;
        SetSubset(0);
        QString name = Title;
        CleanRegistryText(name);
        // The member of that name, made when missing; in a bulk pass found
        // among the members waiting to join the name order, which a lookup
        // in the order would bring in first.
        position = AddMember(name);
        if (position != TitlePtr) {
            if (TitlePtr > 0)
                RemovePositionUser(TitlePtr, ElementNo);
            if (position > 0)
                AddPositionUser(position, ElementNo);
        }
        SetSubset(remembered);
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot store title in the text registry\r\nTitle=") + Title
                        + QStringLiteral("\r\nElement=") + QString::number(ElementNo),
                    &e);
    }
    return position;
}

// A translation is kept under the same position as its text: the translation of text 12 is member
// 12 of the translation registry. FillEmpty therefore comes before the member is renamed or
// deleted.
int TTextRegistry::ReplaceTranslation(int Posit, const QString &TheText, const QString &TheTranslation)
{
    TDatabase *db = Owner();
    TRegistry *translations = db ? db->TranslationRegistry : nullptr;
    if (!translations) {
        ErrorMsg(QStringLiteral("ReplaceTranslation called on TranslationRegistry=nil"));
        return Posit;
    }
    int position = 0;
    try {
        position = AddMember(TheText);
        if (position > 0) {
            translations->FillEmpty(position);
            if (!TheTranslation.isEmpty() && TheTranslation != QLatin1String("?"))
                translations->RenameMember(position, TheTranslation, false);
            else
                translations->DeleteMember(position, false);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot replace translation:\r\n") + TheText + QStringLiteral("\r\n")
                        + TheTranslation,
                    &e);
    }
    return position;
}

// ---- Replacing ----

int TTextRegistry::ReplaceMemberStrings(int position, QString nameText, const QString &oldText,
                                        const QString &newText, unsigned options)
{
    try {
        const int result = TRegistry::ReplaceMemberStrings(position, nameText, oldText, newText, options);
        // Result 1 means the name has changed. A text whose plain form does not contain the old
        // string keeps its stored RTF or page untouched; formats 0 and 3 consist of the name alone
        // and need nothing more.
        if (result == 1) {
            int at = position;
            switch (GetFormat(at)) {
            case 1: ReplaceInRTF(at, oldText, newText, options); break;
            case 2:
            case 4: ReplaceHTMTexts(at, oldText, newText, options); break;
            default: break;
            }
        }
        return result;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error on text registry replace"), &e);
        return 0;
    }
}

// The replacement runs in a text edit that is not shown, so the formatting around a match is kept.
// The RTF is saved only when something was replaced, because a save encodes the whole text anew.
void TTextRegistry::ReplaceInRTF(int Posit, const QString &OldStr, const QString &NewStr, unsigned Options)
{
    try {
        QTextEdit hidden;
        LoadRTFFromStore(&hidden, Posit);
        const QTextDocument::FindFlags flags =
            (Options & frMatchCase) ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
        if (ReplaceAllInRichEdit(&hidden, OldStr, NewStr, flags))
            SaveRTFToPosition(&hidden, Posit);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error on RTF replacement\r\n") + MemberStr(Posit), &e);
    }
}

// ---- HTML texts ----

int TTextRegistry::SaveHTML(const QString &Source)
{
    try {
        const QString name = HTMLToPlainText(Source);
        // The source decides how the text is stored, while the name is its plain form in both
        // cases.
        if (LooksLikeHTML(Source)) {
            int position = 0, slot = 0;
            SaveHTMLToBestPosition(Source, name, position, slot);
            return position;
        }
        if (Source.isEmpty())
            return 0;
        return AddMember(name);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save HTML in the registry"), &e);
        return 0;
    }
}

// The files stay open across both steps, finding the member and writing its page. Position 0, from
// an empty name, means that no page is written.
void TTextRegistry::SaveHTMLToBestPosition(const QString &Source, const QString &MemberName, int &TheTextPosit,
                                           int &TheTextSlot)
{
    bool shut = false;
    OpenRegistryFiles(shut);
    FindBestHTMLPosition(MemberName, TheTextPosit);
    if (TheTextPosit != 0)
        SaveHTMToPosition(Source, TheTextPosit, TheTextSlot);
    CloseRegistryFiles(shut);
}

void TTextRegistry::FindBestHTMLPosition(const QString &MemberName, int &TheTextPosit)
{
    TheTextPosit = 0;
    try {
        QString name = MemberName;
        CleanRegistryHTMLText(name);
        if (name.isEmpty())
            return;
        bool shut = false;
        OpenRegistryFiles(shut);
        const TSubsetNo remembered = SubsetNo;
        SetSubset(0);
        int index = 0;
        // When the name is missing, FindIndex leaves in index the place where it sorts, and
        // AddNewMember inserts it there. Both calls therefore have to run under the same subset.
        TheTextPosit = FindIndex(name, index) ? GetPosition(index) : AddNewMember(index, name, 0);
        SetSubset(remembered);
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error determining new HTML registry position"), &e);
        TheTextPosit = 0;
    }
}

// Found and imported are separate answers. When the picture's address is known but its image is
// deleted, the result is false, ImagePosit still names that image, and the thumbnail's address is
// not tried.
bool TTextRegistry::ImageAlreadyImported(const QString &ImageURL, const QString &ThumbURL, const QString &,
                                         int &ImagePosit)
{
    ImagePosit = 0;
    bool result = false;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        TDatabase *db = Owner();
        TRegistry *images = db ? db->ImageRegistry : nullptr;
        // Whether the address names an imported picture: none when no text
        // begins with it.
        const auto lookUp = [&](const QString &url, bool &found) {
            found = false;
            int position = 0;
            if (url.isEmpty())
                return;
            // The position alone is no proof of a match, so the member's name is compared with the
            // address before its slot data is used as an image position.
            FindPosition(url, position);
            if (position == 0)
                return;
            int at = position;
            if (!GetName(at).startsWith(url))
                return;
            found = true;
            ImagePosit = GetSlotData(position);
            result = ImagePosit != 0 && images && !images->IsDeleted(ImagePosit);
        };
        bool found = false;
        lookUp(ImageURL, found);
        if (!found)
            lookUp(ThumbURL, found);
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot check imported images"), &e);
    }
    return result;
}
