// The pages of HTML and e-mail texts in the file space.
#include "registries/text/TextRegistry.h"

#include "core/files/Files.h"
#include "core/text/HtmlReplace.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/rtf/RtfFilter.h"
#include "core/text/StoredPages.h"
#include "database/ImagePaths.h"
#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "registries/filespace/Filespace.h"

#include <QFile>

void TTextRegistry::SaveHTMToPosition(const QString &Source, int &Posit, int &TheTextSlot)
{
    TWaitCursor wait;
    try {
        TFilespace *space = FileSpace();
        if (!space)
            throw EFOpenError(QStringLiteral("The collection has no file space"));
        bool shut = false;
        OpenRegistryFiles(shut);
        TRegistryMemberRecord record = ReadMemberRecord(Posit);
        const uint8_t oldFormat = record.Format;
        record.Format = 2;
        if (oldFormat != 2) {
            // An RTF member's slot is an offset into the RTF store and names
            // no file; an e-mail member may have left a page at its slot.
            if (oldFormat == 4 && record.Slot != 0) {
                const QString page = space->GetFileSpaceFile(record.Slot, QStringLiteral("htm"), faPrimaryNOP);
                if (!page.isEmpty() && QFile::exists(page))
                    DeleteFileSafe(page);
            }
            record.Slot = 0;
            record.SlotData = 0;
        }
        if (record.Slot == 0)
            record.Slot = space->AllocateFileSpaceSlot(true, true);
        WriteMemberRecord(Posit, record);

        TFileStatus status = fsNone;
        const QString path = FileFromPosition(Posit, faPrimaryCreate, status, true);
        QString html = Source;
        if (!path.isEmpty() && CleanAndWriteHTMFile(html, path, TheTextSlot, record.Slot)) {
            TheTextSlot = SlotFromPosition(Posit);
        } else {
            // Not a page: the member becomes the plain text it holds.
            if (!path.isEmpty() && QFile::exists(path))
                DeleteFileSafe(path);
            record = ReadMemberRecord(Posit);
            const int32_t slot = record.Slot;
            record.Slot = 0;
            record.Format = 3;
            WriteMemberRecord(Posit, record);
            if (slot != 0)
                space->AddToEmptySlots(slot);
            // The text as it was cleaned: a page peeled down to its words is
            // those words, not its markup shown as text.
            if (!html.isEmpty())
                RenameMember(Posit, html, false);
            else
                Posit = 0;
            TheTextSlot = 0;
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot save HTML file"), &e);
    }
}

QString TTextRegistry::HTMLFromPosition(int Posit)
{
    TFileStatus status = fsNone;
    const QString path = FileFromPosition(Posit, faFirst, status);
    if (status != fsExists || !UpperCaseAscii(path).contains(QStringLiteral(".HTM")))
        return QString();
    return ReadStoredPage(path);
}

void TTextRegistry::FilterNewHTMLFile(int Posit)
{
    TFileStatus status = fsNone;
    const QString path = DirectFileFromPosition(Posit, faFirst, status);
    // Advertising, scripts and frames go; the web import's own choice of
    // letters is left as the user set it.
    if (status == fsExists)
        FilterTextFile(path, 2, QStringLiteral("GSI"));
}

void TTextRegistry::ReplaceHTMTexts(int Posit, const QString &OldStr, const QString &NewStr, unsigned Options)
{
    try {
        TFileStatus status = fsNone;
        const QString path = FileFromPosition(Posit, faFirst, status);
        if (status == fsExists)
            ReplaceTextsInHTMLFile(path, OldStr, NewStr, Options);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error at HTML replacement\r\n") + MemberStr(Posit), &e);
    }
}
