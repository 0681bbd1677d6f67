// The component data in the component store: one frame's payload written and
// read, with the checks made while reading.
#include "components/ComponentData.h"

#include "core/Messages.h"
#include "database/elements/ComponentStore.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

namespace {

// Element number, component count and parameter size.
constexpr int PayloadHeadSize = 7;
// Type and record size before each record.
constexpr int EntryHeadSize = 3;

QString number(int n) { return QString::number(n); }

} // namespace

// Writes one frame: the seven-byte head, the element parameter block, then for each component a
// type byte, a two-byte size and the record bytes. LoadComponentData reads the same order back, so
// the two must change together. At receives the new position only after a successful save; on
// failure the method reports, returns false and leaves At as it was.
bool TComponentData::SaveComponentData(int ElementNo, const QString &Filename, int32_t &At, uint16_t &MaxPrevSize)
{
    try {
        TComponentBuffer buffer(ComponentBufferCapacity, ElementNo);
        QByteArray head(PayloadHeadSize, '\0');
        PutLE<int32_t>(head.data(), ElementNo);
        // The count has a single byte in the head, so a number above 255 could not be read back.
        head[4] = char(uint8_t(FCount));
        PutLE<uint16_t>(head.data() + 5, ElementParametersSize);
        buffer.WriteToBuffer(head);
        buffer.WriteToBuffer(ElementParameters.Bytes.data(), ElementParametersSize);
        for (int n = 1; n <= FCount; ++n) {
            // Size is what the loader uses to step to the next entry, so it has to equal the
            // length of Record.
            const TComponentDataRecord &s = Directory(n);
            QByteArray entry(EntryHeadSize, '\0');
            entry[0] = char(s.TheType);
            PutLE<uint16_t>(entry.data() + 1, s.Size);
            buffer.WriteToBuffer(entry + s.Record);
        }
        // A payload larger than the slot must not be written in place, as it would run into
        // whatever follows. With a slot of 120 bytes, a payload of 120 keeps its position, while
        // one of 121 is passed on with -1, which stands for no position.
        const int32_t at = MaxPrevSize < buffer.Size() ? -1 : At;
        const int32_t stored = buffer.SaveBufferAs(Filename, at, MaxPrevSize);
        // The throw ends in the handler below, so FModified stays set and the caller gets false.
        if (!buffer.Saved())
            throw EWriteError(QStringLiteral("The component record was not written"));
        At = stored;
        // A save that failed leaves the data modified, so that the next save
        // tries again instead of dropping the change.
        FModified = false;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save data to component buffer"), &e);
        return false;
    }
}

// Stores the data under a positive element number and then updates that element's item record with
// the new position and slot size. Number 0 is refused here because it marks template data, which
// SaveAsTemplate writes. Unmodified data, or data without a database, are skipped silently.
void TComponentData::Save(int ElementNo)
{
    if (ElementNo <= 0) {
        ErrorMsg(QStringLiteral("ElementNo=") + number(ElementNo) + QStringLiteral(" at TComponentData.Save"));
        return;
    }
    if (!FModified || !FDb)
        return;
    try {
        // A mismatch is only reported; the save goes on under the ElementNo passed in.
        if (ElementNo != FParentElement)
            ErrorMsg(QStringLiteral("ElementNo<>ParentElement in TComponentData.Save\r\nElementNo=") + number(ElementNo)
                     + QStringLiteral("\r\nParentElement=") + number(FParentElement));
        TRecordsScope records(*FDb);
        TItemInfo record;
        FDb->GetItemInfo(ElementNo, record);
        int32_t at = record.ComponentPtr;
        uint16_t slotSize = record.MaxComponentSize;
        // On failure the item record is not written back, so it keeps pointing at the frame it had
        // before. The error has already been reported by then.
        if (!SaveComponentData(ElementNo, QString(), at, slotSize))
            return;
        record.ComponentPtr = at;
        record.MaxComponentSize = slotSize;
        FDb->SetItemInfo(ElementNo, record);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot save component data"));
    }
}

// Old data are disposed of first, so a false result never leaves the previous element's components
// behind. False covers an unusable number, a deleted element, an element with nothing stored and a
// rejected pointer; damaged frames whose pointer holds still give true, with what could be read.
bool TComponentData::Load(int ElementNo)
{
    DisposeData();
    SetParentElement(ElementNo);
    if (!FDb || ElementNo < 1 || ElementNo > FDb->ItemInfoSize())
        return false;
    TRecordsScope records(*FDb);
    TItemInfo record;
    FDb->GetItemInfo(ElementNo, record);
    if (record.EStatus == esDeleted)
        return false;
    // A copy is passed so that the original pointer remains for the comparison after a failed
    // load.
    int32_t at = record.ComponentPtr;
    if (LoadComponentData(ElementNo, QString(), at))
        return true;
    // Only a pointer that was valid before and was reset to -1 by the load needs repair. An
    // element that never had component data already has a negative pointer, and its item record is
    // left alone.
    if (record.ComponentPtr >= 0 && at == -1) {
        // What the pointer reaches is not this element's record: the next
        // save goes to a place of its own rather than over it.
        record.ComponentPtr = -1;
        // With a slot size of 0 the next payload, at least seven bytes long, cannot fit, so
        // SaveComponentData asks for a new position.
        record.MaxComponentSize = 0;
        FDb->SetItemInfo(ElementNo, record);
    }
    return false;
}

// Reads a frame from the component store, or from Filename when one is given. At is set to -1 when
// the position turns out not to hold this element's data, and Load acts on that value.
bool TComponentData::LoadComponentData(int ElementNo, const QString &Filename, int32_t &At)
{
    FModified = false;
    // Components are appended at FCount + 1 further down, so leftovers would be mixed with the
    // loaded ones and upset the count check.
    if (FCount != 0) {
        ErrorMsg(QStringLiteral("DComponentNo<>0 in LoadComponentData"));
        DisposeData();
    }
    FParentElement = ElementNo;
    FRegistered = false;
    // The defaults must be in place before reading, because a shorter stored block overwrites only
    // the front of them.
    ElementParameters.SetDefaults();
    if (At < 0)
        return false;
    // Set by the checks: the next save rewrites the record.
    bool marked = false;
    // The element's own stored data count the element among their users.
    const auto loaded = [&] {
        // The flag is taken from the checks at the very end, replacing any value it got while the
        // components were being created.
        FModified = marked;
        FRegistered = ElementNo != 0 && Filename.isEmpty();
        return true;
    };
    try {
        TComponentBuffer buffer(ComponentBufferCapacity, ElementNo);
        const uint16_t length = Filename.isEmpty() ? buffer.LoadBuffer(At) : buffer.LoadBufferFromFile(Filename, At);
        if (At == -1) {
            ErrorMsg(QStringLiteral("Wrong component data pointer at element #") + number(ElementNo));
            FModified = true;
            return false;
        }
        // An empty frame is a valid result: no components and default parameters.
        if (length == 0)
            return loaded();
        // What of the frame is left to read.
        int left = length;
        // Claims bytes before they are read, so a damaged size cannot lead past the frame. A frame
        // of 100 bytes has 93 left after the head; a claim of 94 is then refused and leaves the
        // remainder unchanged.
        const auto take = [&](int count) {
            if (count > left)
                return false;
            left -= count;
            return true;
        };
        if (!take(PayloadHeadSize))
            throw EReadError(QStringLiteral("Component record too short: ") + number(length));
        const QByteArray head = buffer.ReadFromBuffer(PayloadHeadSize);
        const int32_t stored = GetLE<int32_t>(head.constData());
        // Zero matches anything in both directions: template data stored under 0 may be loaded
        // into an element, and loading into 0 accepts a frame of any element. Stored 12 loaded
        // into 15 is rejected.
        if (stored != ElementNo && stored != 0 && ElementNo != 0) {
            ErrorMsg(QStringLiteral("Element number mismatch in component data\r\n   Value in compon.dat=")
                     + number(stored) + QStringLiteral("\r\n   Loading to=") + number(ElementNo));
            // The record belongs to another element: taking it as this one's
            // would make the next save overwrite the other's components.
            FModified = true;
            At = -1;
            return false;
        }
        // The conversion to unsigned keeps counts from 128 upwards from turning negative.
        int count = uint8_t(head[4]);
        if (count > MaxComponents) {
            ErrorMsg(QStringLiteral("Component number overflow: ") + number(count) + QStringLiteral("\r\n   Element=")
                     + number(ElementNo));
            count = MaxComponents;
            marked = true;
        }
        const int paramSize = GetLE<uint16_t>(head.constData() + 5);
        int surplus = 0;
        int readSize = paramSize;
        if (paramSize > ElementParametersSize) {
            ErrorMsg(QStringLiteral("Element parameters size mismatch\r\n   Expected size=") + number(ElementParametersSize)
                     + QStringLiteral("\r\n   Loaded size=") + number(paramSize));
            marked = true;
            readSize = ElementParametersSize;
            surplus = paramSize - ElementParametersSize;
        } else if (paramSize < ElementParametersSize) {
            // Older records hold pixel coordinates; the next save writes the
            // whole block.
            ElementParameters.SetScaleable(false);
            marked = true;
        }
        // The whole stored block is claimed at once, although it may be read in two steps. If the
        // expected size were 100 and the stored one 120, 100 bytes would be read and 20 skipped.
        if (!take(paramSize))
            throw EReadError(QStringLiteral("Element parameters beyond the record: ") + number(paramSize));
        buffer.ReadFromBuffer(ElementParameters.Bytes.data(), uint16_t(readSize));
        // The entries begin after the whole stored block.
        buffer.ReadFromBuffer(uint16_t(surplus));
        for (int i = 1; i <= count; ++i) {
            // Leaving the loop early is not silent: the comparison of FCount with count after it
            // reports the shortfall.
            if (!take(EntryHeadSize))
                break;
            const QByteArray entry = buffer.ReadFromBuffer(EntryHeadSize);
            const int type = uint8_t(entry[0]);
            if (type == ctUnused1 || type == ctUnused2)
                break;
            if (type > ctNone) {
                ErrorMsg(QStringLiteral("Unregistered component type: ") + number(type) + QStringLiteral(" at element #")
                         + number(ElementNo));
                marked = true;
                return loaded();
            }
            const int size = GetLE<uint16_t>(entry.constData() + 1);
            const int expected = ComponentRecordSize(type);
            // A shorter record comes from an earlier layout and is accepted. A longer one cannot
            // be placed in the current layout, so loading stops there and keeps the components
            // read so far.
            if (size != expected) {
                marked = true;
                if (expected < size) {
                    ErrorMsg(QStringLiteral("Component buffer size mismatch\r\n   Expected size=") + number(expected)
                             + QStringLiteral("\r\n   Loaded size=") + number(size) + QStringLiteral("\r\n   Element=")
                             + number(ElementNo));
                    return loaded();
                }
            }
            if (!take(size))
                break;
            const QByteArray bytes = buffer.ReadFromBuffer(uint16_t(size));
            const int n = FCount + 1;
            // The entry's bytes are already consumed, so skipping a refused component leaves the
            // reader at the next entry, which tries the same number again.
            if (AllocateComponent(n, TComponentType(type)) == 0)
                continue;
            SetDefaults(n);
            // A shorter, older record keeps the creation values beyond it.
            slot(n).Record.replace(0, size, bytes);
        }
        if (FCount != count) {
            marked = true;
            ErrorMsg(QStringLiteral("Wrong number of components in the buffer\r\n   Expected=") + number(count)
                     + QStringLiteral("\r\n   Found=") + number(FCount) + QStringLiteral("\r\n   ")
                     + (FDb ? FDb->ElementDescription(ElementNo) : QStringLiteral("Element #") + number(ElementNo)));
        }
        return loaded();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot load component data for element #") + number(ElementNo), &e);
        // Components read before the failure are kept and the load counts as done, unless the
        // pointer has been given up.
        return At >= 0 && loaded();
    }
}

// Stores the data under element number 0 in the template registry's slot at Posit. The position
// and slot size go back to the registry only after a successful save.
void TComponentData::SaveAsTemplate(int Posit)
{
    if (!FModified)
        return;
    try {
        TRegistry *templates = FDb ? FDb->TemplateRegistry : nullptr;
        if (!templates)
            throw EReadError(QStringLiteral("No template registry"));
        if (FParentElement != 0)
            ErrorMsg(QStringLiteral("ParentElement<>0 in TComponentData.SaveAsTemplate\r\nParentElement=")
                     + number(FParentElement));
        int32_t at = templates->SlotFromPosition(Posit);
        // The slot data must fit the 16-bit size: a negative value becomes 0, which forces a new
        // position, and 70000 becomes 65535.
        uint16_t slotSize = uint16_t(std::clamp<int32_t>(templates->GetSlotData(Posit), 0, UINT16_MAX));
        if (!SaveComponentData(0, QString(), at, slotSize))
            return;
        templates->SetSlot(Posit, at);
        templates->SetSlotData(Posit, slotSize);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save template component data"), &e);
    }
}
