/*
 * Turns an address the browser is about to follow into messages for the element window, and keeps
 * the old-to-new slot table of a collection import. ProcessInternalHyperlink decodes the address,
 * tests it for each link form in turn, checks the target against the current database and then
 * either posts a message or reports a refusal. RecordImportedSlot works apart from that: it fills
 * two queues that must exist beforehand, and asks HasInternalReferences which texts need
 * rewriting.
 */
#include "database/elements/InternalLinks.h"

#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "platform/EventHold.h"
#include "platform/Exceptions.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"
#include "registries/RegistryTypes.h"
#include "registries/filespace/SlotPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QObject>
#include <QWidget>

TQueue *ImportedSlotMap = nullptr;
TQueue *SlotsToRenumber = nullptr;

namespace {

// The text after the form's "(" (the form is known to be in url).
QString valueText(const QString &url, const QString &form)
{
    // Each form ends in "(", so searching from the start of the form finds its own bracket and not
    // an earlier one: "x(1)QuorvalenElementNo=(12)" gives "12)", and the caller cuts at the
    // closing bracket.
    QString s = url.mid(url.indexOf(form));
    return s.mid(s.indexOf(u'(') + 1);
}

void post(int message, qintptr wParam, qintptr lParam)
{
    // Without an owner window the message is dropped silently; the link still counts as handled.
    if (QObject *window = Services().ElementWindow().DialogOwner())
        PostWindowMessage(window, message, wParam, lParam);
}

void refuse(const QString &what)
{
    ErrorMsg(QStringLiteral("The internal link is not followed:") + QStringLiteral("\r\n") + what);
}

bool elementInCollection(TDatabase *db, int element)
{
    // Deleted elements keep their records and so pass this test. A size of 0, which is also the
    // answer when the file cannot be measured, rejects every number.
    return db && element >= 1 && element <= db->ItemInfoSize();
}

// True when the slot holds the file of a script member.
bool scriptSlot(TDatabase *db, int slot)
{
    TRegistry *scripts = db->ScriptRegistry;
    if (!scripts)
        return false;
    // Deleted members are passed over, so a slot is refused only on account of a live script.
    for (int p = 1; p <= scripts->GetLastPosition(); ++p)
        if (scripts->SlotFromPosition(p) == slot && !scripts->IsDeleted(p))
            return true;
    return false;
}

} // namespace

bool ProcessInternalHyperlink(const QString &URL)
{
    bool result = false;
    try {
        const QString url = QUrl::fromPercentEncoding(URL.toUtf8());
        TDatabase *db = Database();
        if (url.contains(ElementNoLink)) {
            // Set before the value is parsed, so that a malformed number or an exception still
            // returns true and the browser does not try to load the address.
            result = true;
            QString s = valueText(url, ElementNoLink);
            int element = 0;
            if (!TryStrToInt(NextToken(s, u')'), element))
                return result;
            if (elementInCollection(db, element))
                post(WM_QV_GOTOELEMENT, 0, element);
            else
                refuse(QStringLiteral("There is no element ") + QString::number(element));
        }
        if (url.contains(ElementTitleLink)) {
            result = true;
            QString s = valueText(url, ElementTitleLink);
            const QString title = NextToken(s, u')');
            int position = 0;
            // An unknown title, or one whose first user is not in the collection, ends without a
            // message, unlike the numbered forms.
            if (db && db->TextRegistry && db->TextRegistry->FindPosition(title, position)) {
                const int element = db->TextRegistry->GetFirstUser(position);
                if (elementInCollection(db, element))
                    post(WM_QV_GOTOELEMENT, 0, element);
            }
        }
        if (url.contains(RegistryMemberLink)) {
            result = true;
            // Both tokens come from the same s: "7,X)" gives position 7 up to the comma, then the
            // type name "X" up to the bracket.
            QString s = valueText(url, RegistryMemberLink);
            int position = 0;
            if (!TryStrToInt(NextToken(s, u','), position))
                return result;
            const QString typeName = NextToken(s, u')');
            const TRegistryType type = RegistryTypeFromName(typeName);
            // An unknown type name must not reach the lookup; the null registry then leads to the
            // first refusal below. Scripts are refused ahead of the range check, whatever their
            // number.
            TRegistry *registry = db && type != rtNone ? db->RegistryFromRType(type) : nullptr;
            if (!registry)
                refuse(QStringLiteral("There is no registry \"") + typeName + u'"');
            else if (type == rtScript)
                refuse(QStringLiteral("A link does not run script #") + QString::number(position));
            else if (position < 1 || position > registry->GetLastPosition() || registry->IsDeleted(position))
                refuse(QStringLiteral("There is no member #") + QString::number(position) + QStringLiteral(" in ")
                       + typeName);
            else
                post(WM_QV_OPENREGISTRYLINK, type, position);
        }
        if (url.contains(SlotFileLink)) {
            result = true;
            QString s = valueText(url, SlotFileLink);
            int slot = 0;
            if (!TryStrToInt(NextToken(s, u')'), slot))
                return result;
            // The script test closes the second way to a script, by the slot of its file instead
            // of its member number.
            if (!db || !db->Filespace || slot < 1 || slot > db->Filespace->AllocatedSlots)
                refuse(QStringLiteral("There is no file-space slot ") + QString::number(slot));
            else if (scriptSlot(db, slot))
                refuse(QStringLiteral("A link does not run the script in slot ") + QString::number(slot));
            else
                post(WM_QV_OPENSLOTFILE, 0, slot);
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error processing internal hyperlink"));
    }
    return result;
}

void RecordImportedSlot(TRegistryType RType, int Posit, const QString &FileName)
{
    if (!ImportedSlotMap || !SlotsToRenumber)
        return;
    try {
        double number = 0;
        // The base name is the old slot: "123.htm" gives 123. A name that is not a number is
        // skipped without a message.
        if (!TryStrToFloat(QFileInfo(FileName).completeBaseName(), number))
            return;
        const int64_t oldSlot = Round(number);
        TDatabase *db = Database();
        // A name beyond the largest slot is no slot file (and must not grow the
        // map to billions of entries).
        if (!db || oldSlot < 1 || oldSlot > MaxSlotWithPath)
            return;
        const int32_t newSlot = db->RegistryFromRType(RType)->SlotFromPosition(Posit);
        if (newSlot == 0)
            return;
        // The entry is made before the text is opened for scanning, so a file that cannot be read
        // is still mapped.
        ImportedSlotMap->SetItem(int(oldSlot), newSlot);
        // Only text members are scanned; the files of other registries are not opened here.
        if (RType == rtText && HasInternalReferences(FileName))
            SlotsToRenumber->Add(newSlot, Unique);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error renumbering slots and elements"), &e);
    }
}

bool HasInternalReferences(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(FileName));
    // Upper-casing the whole text once lets the search strings below, all in capitals, match any
    // spelling of the tags.
    const QByteArray text = file.readAll().toUpper();
    // Both pieces must occur somewhere in the file, not necessarily in the same attribute, so a
    // text may be listed that has no slot-relative image.
    if (text.contains("SRC=\"") && (text.contains("_FILES\\") || text.contains("_FILES/")))
        return true;
    return text.contains("<A HREF=\"QUORVALENSLOTFILE=(") || text.contains("<A HREF=\"QUORVALENELEMENTNO=(");
}
