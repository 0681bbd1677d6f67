// The component data in the component store: the payload's bytes, where a
// save puts them, and every check made while reading a stored record.
#include "components/ComponentData.h"
#include "database/CollectionFixture.h"
#include "database/elements/ComponentStore.h"
#include "platform/ByteOrder.h"
#include "registries/Registry.h"
#include "support/ComponentBytes.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Checks the stored form of an element's components against bytes built by hand. The helpers
// payload and textRecord build a record, Store puts it into the component store and points element
// E at it, and Frame reads back what a save wrote. That lets a test give TComponentData::Load a
// record that Save would not write, or compare a saved one byte by byte. A payload is a head of 7
// bytes and a parameter block of 43, then 3 bytes and the record for each component, which is
// where the 50 and the 3 in the expected sizes come from.
QByteArray bytesOf(const TElementParameters &p)
{
    return QByteArray(reinterpret_cast<const char *>(p.Bytes.data()), ElementParametersSize);
}

// A stored text record of size bytes, shown always, with a colour.
QByteArray textRecord(int size, TColor color = 0x00112233)
{
    QByteArray r(size, '\0');
    r[8] = char(0xFF);
    // The colour takes bytes 22 to 25, so a record needs at least 26 bytes to hold it. 0x00112233
    // is stored low byte first, as 33 22 11 00.
    if (size >= 26)
        PutLE<int32_t>(r.data() + 22, color);
    return r;
}

// A payload: head, parameter block and entries (type, stored size, bytes).
struct TEntry {
    // A plain number, so that a test can also write a type that no component has, such as 16.
    int Type;
    QByteArray Bytes;
    int StoredSize = -1;
};

// The count is passed apart from the entries, so a head can promise more components than can be
// read. One text record of 34 bytes gives 7 + 43 + 3 + 34 = 87 bytes.
QByteArray payload(int element, int count, const QByteArray &parameters, const QList<TEntry> &entries)
{
    TRecordWriter w;
    w.I32(element);
    // The count has one byte in the head, so 255 is the largest that can be written.
    w.U8(uint8_t(count));
    w.U16(uint16_t(parameters.size()));
    w.Bytes(parameters, parameters.size());
    for (const TEntry &e : entries) {
        w.U8(uint8_t(e.Type));
        w.U16(uint16_t(e.StoredSize >= 0 ? e.StoredSize : e.Bytes.size()));
        w.Bytes(e.Bytes, e.Bytes.size());
    }
    return w.Data();
}

class ComponentPayload : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        E = Db->AddNewElement(-1, 1, dmOnNode, etItem);
        ASSERT_GT(E, 0);
    }
    // Reads the element's record from the database at each call: a copy taken before a save keeps
    // the old pointer and slot size.
    TItemInfo Record(int element)
    {
        TItemInfo r;
        Db->GetItemInfo(element, r);
        return r;
    }
    // Appends the payload as a frame and points the element at it.
    int32_t Store(const QByteArray &bytes)
    {
        // The payload goes to the store directly, past TComponentData, so that damaged bytes
        // arrive there as they are.
        TComponentBuffer buffer(ComponentBufferCapacity, E);
        buffer.WriteToBuffer(bytes);
        uint16_t size = 0;
        const int32_t at = buffer.SaveBufferAs(QString(), -1, size);
        TItemInfo r = Record(E);
        r.ComponentPtr = at;
        // The slot size goes with the pointer: a later save compares its payload with it to tell
        // whether it can stay in place.
        r.MaxComponentSize = size;
        Db->SetItemInfo(E, r);
        return at;
    }
    // The payload of the frame at.
    QByteArray Frame(int32_t at)
    {
        TComponentBuffer buffer(ComponentBufferCapacity, 0);
        const uint16_t length = buffer.LoadBuffer(at);
        // The bytes are copied out because the buffer ends with this method.
        return QByteArray(buffer.Buffer(), length);
    }
    // The size of the whole store file: it grows when a frame is appended and stays when one is
    // rewritten in place.
    qint64 StoreSize() { return QFileInfo(ComponentFileName()).size(); }
    int E = 0;
};

TEST_F(ComponentPayload, AnElementWithoutComponentsIsStoredAsItsFiftyByteHead)
{
    TComponentData d(Db.get());
    d.SetParentElement(E);
    // Nothing was changed in the new data, and a save skips unmodified data, so the flag is set by
    // hand.
    d.SetModified(true);
    d.Save(E);
    const TItemInfo r = Record(E);
    ASSERT_GE(r.ComponentPtr, 0);
    // 7 bytes of head and 43 of parameters.
    EXPECT_EQ(r.MaxComponentSize, 50);
    // Bytes 0 to 3 hold the element's number, byte 4 the component count, which stays 0, and bytes
    // 5 and 6 the size of the parameter block.
    QByteArray expected(7, '\0');
    PutLE<int32_t>(expected.data(), E);
    PutLE<uint16_t>(expected.data() + 5, 43);
    EXPECT_EQ(Frame(r.ComponentPtr).toHex(), (expected + bytesOf(TElementParameters())).toHex());
    EXPECT_FALSE(d.Modified());

    // Unmodified data, and element 0, write nothing.
    const qint64 size = StoreSize();
    d.Save(E);
    // Set again so that the next save is turned down for its element number 0 and not for
    // unmodified data.
    d.SetModified(true);
    d.Save(0);
    EXPECT_EQ(Messages.Last(), QStringLiteral("ElementNo=0 at TComponentData.Save"));
    EXPECT_EQ(StoreSize(), size);
    // Another element's number is reported and saved all the same.
    const int other = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    // The refused save left the data modified, so this one does write.
    d.Save(other);
    EXPECT_EQ(Messages.Last(), QStringLiteral("ElementNo<>ParentElement in TComponentData.Save\r\nElementNo=%1\r\n"
                                              "ParentElement=%2")
                                   .arg(other)
                                   .arg(E));
    EXPECT_EQ(Record(other).MaxComponentSize, 50);
}

TEST_F(ComponentPayload, GrowthIsAppendedAndShrinkingStaysInPlace)
{
    TComponentData d(Db.get());
    d.SetParentElement(E);
    ASSERT_TRUE(d.CreateNewComponent(1, ctImage));
    d.Save(E);
    const TItemInfo first = Record(E);
    // The head and parameters, 3 bytes for the entry and an image record of 25: 78 bytes in all.
    EXPECT_EQ(first.MaxComponentSize, 50 + 3 + 25);
    const QByteArray firstFrame = Frame(first.ComponentPtr);

    ASSERT_TRUE(d.CreateNewComponent(2, ctSound));
    // Taken before the save: a payload that outgrows its slot has to start exactly where the store
    // ended.
    const qint64 end = StoreSize();
    d.Save(E);
    const TItemInfo grown = Record(E);
    EXPECT_EQ(grown.ComponentPtr, end);
    // The slot grows with the payload: 78 + 3 + 48 = 129 bytes.
    EXPECT_EQ(grown.MaxComponentSize, 50 + 3 + 25 + 3 + 48);
    // The old frame stays behind as it was.
    EXPECT_EQ(Frame(first.ComponentPtr), firstFrame);

    d.DeleteComponent(1);
    d.Save(E);
    const TItemInfo shrunk = Record(E);
    EXPECT_EQ(shrunk.ComponentPtr, grown.ComponentPtr);
    // MaxComponentSize is the room of the slot, not the length of the payload. It stays at 129
    // while the frame now holds 101 bytes, so the data can grow again up to 129 without moving.
    EXPECT_EQ(shrunk.MaxComponentSize, grown.MaxComponentSize);
    EXPECT_EQ(Frame(shrunk.ComponentPtr).size(), 50 + 3 + 48);
    // The grown frame added its 129 bytes and 4 more of its own to the store; the smaller save
    // added nothing.
    EXPECT_EQ(StoreSize(), end + 4 + grown.MaxComponentSize);
}

TEST_F(ComponentPayload, AFailedWriteLeavesTheDataToBeSavedAgain)
{
    TComponentData d(Db.get());
    d.SetParentElement(E);
    ASSERT_TRUE(d.CreateNewComponent(1, ctText));
    // A store in a folder that does not exist cannot be written.
    int32_t at = -1;
    uint16_t slotSize = 0;
    EXPECT_FALSE(d.SaveComponentData(E, Db->GetInfoPath() + QStringLiteral("/missing/compon.dat"), at, slotSize));
    EXPECT_FALSE(Messages.Texts.isEmpty());
    // The flag has to survive the failure, since the Save below would otherwise skip the data and
    // the component would be lost.
    EXPECT_TRUE(d.Modified());
    EXPECT_EQ(at, -1);
    d.Save(E);
    EXPECT_FALSE(d.Modified());
    EXPECT_GE(Record(E).ComponentPtr, 0);
}

TEST_F(ComponentPayload, EveryRecordByteAndParameterComesBackUnchanged)
{
    TComponentData d(Db.get());
    d.SetParentElement(E);
    const TComponentType types[] = {ctText, ctSpell, ctImage, ctSound, ctVideo, ctEllipse, ctRect,
                                    ctRRect, ctScript, ctBinary, ctRTF,  ctHTM,   ctOLE};
    for (TComponentType type : types) {
        const int n = d.DComponentNo() + 1;
        ASSERT_TRUE(d.CreateNewComponent(n, type));
        // The values differ from component to component and from field to field, so a field read
        // from the wrong place or the wrong record shows in the comparison. Component 3, for one,
        // gets hyperlink 1003, show time 21 and colour (3, 6, 9).
        d.SetHyperlink(n, 1000 + n);
        d.SetShowTime(n, TShowTime(n * 7));
        d.SetColor(n, RGBColor(n, 2 * n, 3 * n));
        // The first coordinate is negative, so its sign has to survive the way through the store.
        d.SetCors(n, -n, n, 2 * n, 3 * n);
    }
    d.SetElementColor(clBlue);
    d.ElementParameters.SetReadPointScrollTop(12345);
    d.Save(E);
    // A second object, so that what it holds can have come only from the store.
    TComponentData loaded(Db.get());
    ASSERT_TRUE(loaded.Load(E));
    EXPECT_EQ(StoredComponents(loaded), StoredComponents(d));
    EXPECT_EQ(bytesOf(loaded.ElementParameters), bytesOf(d.ElementParameters));
    EXPECT_EQ(loaded.ParentElement(), E);
    EXPECT_FALSE(loaded.Modified());
    // Loading an element's data leaves them registered, without a call of RegisterObjects.
    EXPECT_TRUE(loaded.Registered());
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Last().toStdString();

    // An element without a record loads nothing.
    const int bare = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    ASSERT_EQ(Record(bare).ComponentPtr, -1);
    // The object still holds the thirteen components loaded above. A load that finds no record
    // returns false but empties them and sets the parameters back to their defaults, so nothing of
    // E is left in the data of another element.
    EXPECT_FALSE(loaded.Load(bare));
    EXPECT_EQ(loaded.DComponentNo(), 0);
    EXPECT_EQ(bytesOf(loaded.ElementParameters), bytesOf(TElementParameters()));
}

TEST_F(ComponentPayload, StoredRecordsAreCheckedAsTheyAreRead)
{
    const QByteArray defaults = bytesOf(TElementParameters());
    // One more than the 100 components that a load keeps.
    QList<TEntry> oneHundredAndOne;
    for (int i = 0; i < 101; ++i)
        oneHundredAndOne.append({ctText, textRecord(34)});
    // 43 + 4 = 47 bytes. The surplus is not zero, so reading entries from it would show: 01 would
    // be taken for a type and 02 03 for a size of 770.
    const QByteArray longBlock = defaults + QByteArray("\x01\x02\x03\x04", 4);
    struct TCase {
        const char *Name;
        QByteArray Payload;
        QString Message; // empty: none
        int Count;
        // True where the loaded data differ from the stored bytes, because something was dropped,
        // cut or filled up; the next save then writes them in the present form.
        bool Modified;
        std::function<void(const TComponentData &)> Check;
    };
    const QString e = QString::number(E);
    const TCase cases[] = {
        {"a whole record", payload(E, 1, defaults, {{ctText, textRecord(34)}}), QString(), 1, false,
         [](const TComponentData &d) { EXPECT_EQ(d.GetColor(1), 0x00112233); }},
        {"101 components", payload(E, 101, defaults, oneHundredAndOne),
         QStringLiteral("Component number overflow: 101\r\n   Element=") + e, 100, true, nullptr},
        {"a parameter block of 23 bytes",
         payload(E, 1, defaults.left(23), {{ctText, textRecord(34)}}), QString(), 1, true,
         [](const TComponentData &d) {
             // A shorter block is accepted without a message: these fields read as false and 0,
             // and the data count as modified.
             EXPECT_FALSE(d.ElementParameters.Scaleable());
             EXPECT_EQ(d.ElementParameters.ReadPointComponent(), 0);
             EXPECT_EQ(d.ElementParameters.ReadPointScrollTop(), 0);
         }},
        // The surplus of a longer block is skipped: the entries are read from
        // their place.
        {"a parameter block of 47 bytes", payload(E, 1, longBlock, {{ctText, textRecord(34)}}),
         QStringLiteral("Element parameters size mismatch\r\n   Expected size=43\r\n   Loaded size=47"), 1, true,
         [](const TComponentData &d) {
             // The entry starts at 7 + 47 = 54, not at 50; its type and colour are right only if
             // the stored block size is used to find it.
             EXPECT_EQ(d.GetType(1), ctText);
             EXPECT_EQ(d.GetColor(1), 0x00112233);
         }},
        {"an older text record of 30 bytes", payload(E, 1, defaults, {{ctText, textRecord(30)}}), QString(), 1,
         true,
         [](const TComponentData &d) {
             // The record is lengthened from 30 to 34 bytes. The colour, in bytes 22 to 25, is
             // kept, and the fields asked for next read as false and mctNone.
             EXPECT_EQ(d.Directory(1).Record.size(), 34);
             EXPECT_EQ(d.GetColor(1), 0x00112233);
             EXPECT_FALSE(d.GetTransparent(1));
             EXPECT_EQ(d.GetMCT(1), mctNone);
         }},
        {"a type 9 ends the list", payload(E, 2, defaults, {{ctText, textRecord(34)}, {ctUnused2, QByteArray()}}),
         QStringLiteral("Wrong number of components in the buffer\r\n   Expected=2\r\n   Found=1\r\n   ")
             + Db->ElementDescription(E),
         1, true, nullptr},
        {"an unregistered type", payload(E, 2, defaults, {{ctText, textRecord(34)}, {16, textRecord(34)}}),
         QStringLiteral("Unregistered component type: 16 at element #") + e, 1, true, nullptr},
        {"a larger stored record", payload(E, 2, defaults, {{ctText, textRecord(40)}, {ctText, textRecord(34)}}),
         QStringLiteral("Component buffer size mismatch\r\n   Expected size=34\r\n   Loaded size=40\r\n   Element=")
             + e,
         0, true, nullptr},
    };
    // A bad entry ends the reading: what came before it is kept and what follows is not looked at.
    // That is why the larger record, standing first, leaves 0 components although a good one comes
    // after it.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The whole list of messages is compared below, so one left from the case before would
        // fail this one.
        Messages.Texts.clear();
        Store(c.Payload);
        TComponentData d(Db.get());
        // Even a damaged record counts as loaded; the damage shows in the message, the count and
        // the modified flag.
        EXPECT_TRUE(d.Load(E));
        EXPECT_EQ(d.DComponentNo(), c.Count);
        EXPECT_EQ(d.Modified(), c.Modified);
        if (c.Message.isEmpty())
            EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Last().toStdString();
        else
            EXPECT_EQ(Messages.Texts, QStringList{c.Message});
        // A case without a check of its own has an empty function here, and calling that would
        // throw.
        if (c.Check)
            c.Check(d);
    }
}

TEST_F(ComponentPayload, ARecordThatIsNotTheElementsIsNeitherLoadedNorOverwritten)
{
    const QString e = QString::number(E);
    // No frame at the pointer.
    const int32_t at = Store(payload(E, 1, bytesOf(TElementParameters()), {{ctText, textRecord(34)}}));
    TItemInfo r = Record(E);
    // Two bytes into the frame, where no frame begins.
    r.ComponentPtr = at + 2;
    Db->SetItemInfo(E, r);
    TComponentData d(Db.get());
    EXPECT_FALSE(d.Load(E));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Wrong component data pointer at element #") + e);
    EXPECT_TRUE(d.Modified());
    // The wrong pointer is also taken out of the database, so the next save cannot write to that
    // place.
    EXPECT_EQ(Record(E).ComponentPtr, -1);

    // Another element's frame.
    const QByteArray foreign = payload(99, 1, bytesOf(TElementParameters()), {{ctText, textRecord(34)}});
    // The frame itself is whole; only the element number in its head, 99, is not E.
    const int32_t foreignAt = Store(foreign);
    Messages.Texts.clear();
    EXPECT_FALSE(d.Load(E));
    EXPECT_EQ(Messages.Texts, QStringList{QStringLiteral("Element number mismatch in component data\r\n"
                                                         "   Value in compon.dat=99\r\n   Loading to=")
                                          + e});
    EXPECT_EQ(d.DComponentNo(), 0);
    EXPECT_EQ(Record(E).ComponentPtr, -1);
    // With the pointer gone, the save has to append a frame of its own; had it been kept, a
    // payload that fits could have been written over the other element's data.
    ASSERT_TRUE(d.CreateNewComponent(1, ctHTM));
    d.Save(E);
    EXPECT_NE(Record(E).ComponentPtr, foreignAt);
    EXPECT_EQ(Frame(foreignAt), foreign);
}

TEST_F(ComponentPayload, LoadingIntoDataThatHoldComponentsEmptiesThemFirst)
{
    const int32_t at = Store(payload(E, 1, bytesOf(TElementParameters()), {{ctRTF, QByteArray(29, '\0')}}));
    TComponentData d(Db.get());
    ASSERT_TRUE(d.CreateNewComponent(1, ctText));
    ASSERT_TRUE(d.CreateNewComponent(2, ctText));
    // A variable of its own, because the call takes the offset by reference; the last check shows
    // that it comes back unchanged.
    int32_t offset = at;
    // Data that are not empty are reported but do not stop the load: the two texts go, and the one
    // stored component takes their place.
    EXPECT_TRUE(d.LoadComponentData(E, QString(), offset));
    EXPECT_EQ(Messages.Texts, QStringList{QStringLiteral("DComponentNo<>0 in LoadComponentData")});
    ASSERT_EQ(d.DComponentNo(), 1);
    EXPECT_EQ(d.GetType(1), ctRTF);
    EXPECT_EQ(offset, at);
}

TEST_F(ComponentPayload, ATemplateIsStoredAtItsMembersSlot)
{
    int index = 0;
    // Sets index to the place for the new name, which AddNewMember needs.
    Db->TemplateRegistry->FindIndexExt(QStringLiteral("Two pictures"), index);
    const int member = Db->TemplateRegistry->AddNewMember(index, QStringLiteral("Two pictures"), 0);
    TComponentData t(Db.get());
    ASSERT_TRUE(t.CreateNewComponent(1, ctImage));
    ASSERT_TRUE(t.CreateNewComponent(2, ctImage));
    t.SaveAsTemplate(member);
    EXPECT_TRUE(Messages.Texts.isEmpty());
    int32_t slot = Db->TemplateRegistry->SlotFromPosition(member);
    // The member keeps the size of its slot: 50 + 2 * 28 = 106 bytes.
    EXPECT_EQ(Db->TemplateRegistry->GetSlotData(member), 50 + 2 * (3 + 25));
    QByteArray head(4, '\0');
    // A template belongs to no element, so its head starts with four zero bytes, followed by the
    // count of 2.
    EXPECT_EQ(Frame(slot).left(5), head + '\x02');
    TComponentData back(Db.get());
    ASSERT_TRUE(back.LoadComponentData(0, QString(), slot));
    EXPECT_EQ(StoredComponents(back), StoredComponents(t));
    // Without an element there is no user to enter in the registries, so the loaded template stays
    // unregistered.
    EXPECT_FALSE(back.Registered());

    // Data of an element are reported and stored all the same; unmodified
    // data are not stored.
    back.SetParentElement(E);
    // Loading left the data unmodified; without the flag this save would be skipped.
    back.SetModified(true);
    back.SaveAsTemplate(member);
    EXPECT_EQ(Messages.Last(), QStringLiteral("ParentElement<>0 in TComponentData.SaveAsTemplate\r\nParentElement=")
                                   + QString::number(E));
    const qint64 size = StoreSize();
    back.SaveAsTemplate(member);
    EXPECT_EQ(StoreSize(), size);
}

} // namespace
