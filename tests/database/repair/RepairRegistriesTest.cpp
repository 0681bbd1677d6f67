// The registry rebuild of the repair: positions kept, duplicates renamed,
// redirections kept as disposable ones, users registered afresh from the
// element records, the component store rewritten, image references checked,
// a cancel that changes nothing, and the lexicon rebuilt from the texts.
#include "database/repair/CollectionRepair.h"
#include "database/RepairFixture.h"

#include "components/ComponentData.h"
#include "support/ComponentBytes.h"
#include "core/numeric/Queue.h"
#include "database/elements/ComponentStore.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "registries/ConceptRegistry.h"
#include "registries/Registry.h"
#include "registries/text/TextRegistry.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The result of the name search is ignored and only the index it fills in is used, so a name that
// is already present is added again. The tests make their duplicates this way. With the default
// user 0 the new member starts with a user count of 0.
int add(TRegistry &registry, const QString &name, int user = 0)
{
    int index = 0;
    registry.FindIndexExt(name, index);
    return registry.AddNewMember(index, name, user);
}

QString nameAt(TRegistry &registry, int position)
{
    return registry.GetName(position);
}

// A component record payload of the element with that many text components
// that show no member yet, every second one an answer, on an element colour
// of its own.
QByteArray payload(int element, int components)
{
    // The header takes 4 + 1 + 2 + 43 = 50 bytes and each component 1 + 2 + 34 = 37, so two
    // components give 124 bytes and none gives 50. The lengths written before the blocks must
    // match the blocks that follow.
    TElementParameters parameters;
    parameters.SetElementColor(0x070707);
    TRecordWriter w;
    w.I32(element);
    w.U8(uint8_t(components));
    w.U16(43);
    w.Bytes(QByteArray(reinterpret_cast<const char *>(parameters.Bytes.data()), 43), 43);
    for (int c = 0; c < components; ++c) {
        QByteArray record(34, '\0');
        // Components count from 0 here: the first gets 0xFF, the second 0xDF, which differs in a
        // single bit.
        record[8] = char(c % 2 ? 0xDF : 0xFF);
        w.U8(ctText);
        w.U16(34);
        w.Bytes(record, 34);
    }
    return w.Data();
}

// Appends the payload to the collection's component store: its offset and size.
int32_t store(const QByteArray &bytes, uint16_t &size)
{
    // Records land in the file in the order of the calls, and the tests rely on this to put a
    // record that nobody uses in front of the ones they check.
    TComponentBuffer buffer(ComponentBufferCapacity, 0);
    buffer.WriteToBuffer(bytes);
    size = 0;
    return buffer.SaveBufferAs(ComponentFileName(), -1, size);
}

// Each test fills the registries and the component store through Db, writes element records that
// agree or disagree with them, and runs the repair. Reopen then gives a fresh Db, so registry
// pointers taken before it must be fetched again. Elements are numbered by their place in the list
// given to WriteRecords, starting at 1.
class RepairRegistries : public RepairFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        // These switches are globals that outlive a test, so their values are kept here for
        // TearDown to put back.
        RecoverRegistriesSaved = ::RecoverRegistries;
        CheckFilespaceSaved = ::CheckFilespace;
        TranslationSaved = ::RebuildTranslation;
        ::CheckFilespace = false;
    }
    // Restores the switches even when a test stopped at a failed assertion, so that a
    // RebuildTranslation left on does not reach the next test.
    void TearDown() override
    {
        ::RecoverRegistries = RecoverRegistriesSaved;
        ::CheckFilespace = CheckFilespaceSaved;
        ::RebuildTranslation = TranslationSaved;
    }
    QStringList RecoveryFiles() const
    {
        // Recovery registries carry an "R" before their capitalised name.
        QStringList found;
        // Folders are listed too, since a recovery registry can have one, such as RImage_users.
        // The length is checked before the second character is read.
        for (const QString &name :
             QDir(CollectionFolder() + "/registry").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            if (name.size() > 1 && name[0] == 'R' && name[1].isUpper())
                found << name;
        return found;
    }
    // The four files are joined in a fixed order, so two results can be compared as a whole.
    QByteArray RegistryBytes(const QString &name) const
    {
        QByteArray all;
        for (const char *ext : {".mem", ".rtx", ".lst", ".ptr"})
            all += FileBytes(CollectionFolder() + "/registry/" + name + ext);
        return all;
    }
    // The named registries' files, the component store and the element
    // records: what a rebuild that stops must leave as it found.
    QByteArray CollectionBytes(std::initializer_list<const char *> registries) const
    {
        // An empty list leaves just the component store and the element records, for tests where
        // the registries themselves may change.
        QByteArray all;
        for (const char *name : registries)
            all += RegistryBytes(name);
        return all + FileBytes(CollectionFolder() + "/info/compon.dat")
               + FileBytes(CollectionFolder() + "/info/ElementInfo.dat");
    }
    TItemInfo Record(int element)
    {
        TItemInfo r;
        Db->GetItemInfo(element, r);
        return r;
    }
    // Pending topics, element n titled by the n-th text position (0: none).
    void WriteTitledTopics(std::initializer_list<int> titles)
    {
        QList<TItemInfo> records;
        for (int title : titles) {
            TItemInfo r = Element(etTopic, esPending);
            r.TitlePtr = title;
            records << r;
        }
        WriteRecords(records);
    }
    bool RecoverRegistriesSaved = false, CheckFilespaceSaved = false, TranslationSaved = false;
};

} // namespace

// Covers every kind of position in one registry: a plain member, a deleted one, a redirected one,
// two duplicates and one with wrong users. Elements refer to texts by position, so no member may
// move, whatever happens to its name or users.
TEST_F(RepairRegistries, PositionsAreKeptAndUsersComeFromTheElementRecords)
{
    TRegistry &text = *Db->TextRegistry;
    ASSERT_EQ(text.GetLastPosition(), 1); // the root's title
    EXPECT_EQ(add(text, "Alpha", 2), 2);
    EXPECT_EQ(text.AddDeletedMember(), 3);
    // A deleted record that keeps a slot is never given to a new member.
    text.SetSlot(3, 99);
    EXPECT_EQ(add(text, "Beta"), 4);
    // Position 4 now leads to Alpha at 2. The rebuild must keep that link although no element uses
    // position 4.
    text.SetRedirect(4, 2, redActive);
    EXPECT_EQ(add(text, "Alpha", 3), 5);
    EXPECT_EQ(add(text, "Alpha", 4), 6);
    // Gamma lists element 5 twice, but element 6 is the one that uses it.
    EXPECT_EQ(add(text, "Gamma", 5), 7);
    int gamma = 7;
    // With the user given to add, element 5 is now listed twice, which is the reported count of 2
    // below.
    text.AddPositionUser(gamma, 5);
    // Element 3 uses text 5, element 4 text 6, element 5 none and element 6 text 7. The user lists
    // must come out of this, not out of the users registered above.
    WriteTitledTopics({1, 2, 5, 6, 0, 7});

    OpenRepair().RecoverRegistries();
    EXPECT_FALSE(Repair->Quit);
    const QString report = ReportText();
    // Both duplicates are reported against position 2, the first member with the name, which keeps
    // it unchanged.
    EXPECT_TRUE(report.contains("Duplicate member name: \"Alpha\"\r\n   Members #5 and #2")) << qPrintable(report);
    EXPECT_TRUE(report.contains("Duplicate member name: \"Alpha\"\r\n   Members #6 and #2"));
    EXPECT_TRUE(report.contains("Wrong reference count for Text #7: Gamma\r\n   Count: reported=2 found=1"))
        << qPrintable(report);
    EXPECT_TRUE(report.contains("Missing reference to Topic #6"));
    ASSERT_TRUE(Reopen());

    TRegistry &rebuilt = *Db->TextRegistry;
    EXPECT_EQ(rebuilt.GetLastPosition(), 7);
    EXPECT_EQ(nameAt(rebuilt, 1), "test");
    EXPECT_EQ(nameAt(rebuilt, 2), "Alpha");
    EXPECT_TRUE(rebuilt.IsDeleted(3));
    EXPECT_TRUE(rebuilt.IsDeleted(4));
    // Goes in as the position asked about and comes back as the position it leads to.
    int target = 4;
    EXPECT_EQ(rebuilt.IsRedirected(target), redDisposable);
    EXPECT_EQ(target, 2);
    // The first duplicate takes the suffix "#duplicate". For the second that name is already
    // taken, so it gets a further "#dupl.".
    EXPECT_EQ(nameAt(rebuilt, 5), "Alpha#duplicate");
    EXPECT_EQ(nameAt(rebuilt, 6), "Alpha#duplicate#dupl.");
    EXPECT_EQ(nameAt(rebuilt, 7), "Gamma");
    // The list for position p is at index p - 1. Positions 3 and 4 are deleted and have no users;
    // position 7 has element 6 in place of the two entries for 5.
    const QList<QList<int32_t>> expected = {{1}, {2}, {}, {}, {3}, {4}, {6}};
    for (int p = 1; p <= 7; ++p)
        EXPECT_EQ(MemberUsers(rebuilt, p), expected[p - 1]) << p;
    EXPECT_TRUE(RecoveryFiles().isEmpty()) << qPrintable(RecoveryFiles().join(", "));
    CheckInvariants();
}

// The store of RTF texts grows when a text is replaced. The rebuild must copy just the current
// text of each member and keep its position and format.
TEST_F(RepairRegistries, RTFTextsMoveIntoAStoreOfTheTextsInUse)
{
    TTextRegistry &text = *Db->TextRegistryExt();
    const auto rtf = [](const QByteArray &words) {
        return "{\\rtf1\\ansi " + words + " " + QByteArray(120, 'x') + "\\par}";
    };
    // The same temporary file is reused, truncated each time. It has to be closed before
    // IntegrateRTFFile reads it, or the last bytes might still be in the buffer.
    const auto integrate = [&](int position, const QByteArray &bytes) {
        const QString file = Db->GetTempPath() + "/in.rtf";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        text.IntegrateRTFFile(position, file, false);
    };
    const int a = add(text, "Alpha"), b = add(text, "Beta");
    integrate(a, rtf("Alpha"));
    integrate(b, rtf("Beta"));
    // A longer text for Alpha leaves its first bytes unused in the store.
    const QByteArray alpha = rtf("Alpha, longer");
    integrate(a, alpha);
    // The frame around the words takes 138 bytes, so the texts have 143, 142 and 151 bytes and the
    // store holds 436. This confirms that there is something to leave out.
    ASSERT_EQ(QFileInfo(text.RTFStoreName()).size(), rtf("Alpha").size() + rtf("Beta").size() + alpha.size());
    WriteTitledTopics({1, a, b});

    OpenRepair().RecoverRegistries();
    EXPECT_FALSE(Repair->Quit);
    ASSERT_TRUE(Reopen());
    TTextRegistry &rebuilt = *Db->TextRegistryExt();
    EXPECT_EQ(rebuilt.RTFFromPosition(a), alpha);
    EXPECT_EQ(rebuilt.RTFFromPosition(b), rtf("Beta"));
    EXPECT_EQ(rebuilt.ReadRecordAt(a).Format, 1);
    // Without the 143 bytes of the first Alpha text, 151 + 142 = 293 remain.
    EXPECT_EQ(QFileInfo(rebuilt.RTFStoreName()).size(), alpha.size() + rtf("Beta").size());
    EXPECT_TRUE(RecoveryFiles().isEmpty()) << qPrintable(RecoveryFiles().join(", "));
    CheckInvariants();
}

TEST_F(RepairRegistries, ACancelChangesNoRegistryFileAndLeavesNoRecoveryFiles)
{
    TRegistry &text = *Db->TextRegistry;
    bool opened = false;
    // The files stay open over all 300 additions. The flag filled in here has to be handed to
    // CloseRegistryFiles, so the two calls belong together.
    text.OpenRegistryFiles(opened);
    for (int i = 0; i < 300; ++i)
        add(text, QStringLiteral("text %1").arg(i));
    text.CloseRegistryFiles(opened);
    uint16_t size = 0;
    // No element uses this record, so a rebuild that went through would leave it out and change
    // the store. The size it returns is overwritten by the next call.
    store(payload(9, 1), size);
    const int32_t at = store(payload(2, 1), size);
    TItemInfo root = Element(etTopic);
    root.TitlePtr = 1;
    TItemInfo withComponents = Element(etItem);
    withComponents.ComponentPtr = at;
    withComponents.MaxComponentSize = size;
    WriteRecords({root, withComponents});
    // The database is closed before the files are read, so the bytes compared are those on disk.
    Db->CloseDatabase();
    const QByteArray before = CollectionBytes({"text", "template", "concept"});

    TRDatabase &r = OpenRepair();
    // Set after the repair is opened and before it runs, so the rebuild meets the cancel while it
    // works through the texts.
    Box->Quit = true;
    r.RecoverRegistries();
    EXPECT_TRUE(r.Quit);
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(CollectionBytes({"text", "template", "concept"}), before);
    // The new component store is built under this name; a cancelled rebuild must remove it as well
    // as the recovery registries.
    EXPECT_FALSE(QFile::exists(CollectionFolder() + "/info/newcomp.dat"));
    EXPECT_TRUE(RecoveryFiles().isEmpty()) << qPrintable(RecoveryFiles().join(", "));
}

// The store is copied record by record, and every pointer to it, in element records and template
// slots alike, must follow the move. Elements whose record holds no components are found on the
// way.
TEST_F(RepairRegistries, TheComponentStoreIsWrittenAfreshAndEmptyElementsFound)
{
    // A stale record first, so that every record moves.
    uint16_t size = 0;
    store(payload(9, 1), size);
    uint16_t ownSize = 0, emptySize = 0, templateSize = 0;
    const QByteArray own = payload(2, 2), empty = payload(3, 0), templ = payload(0, 1);
    const int32_t ownAt = store(own, ownSize);
    const int32_t emptyAt = store(empty, emptySize);
    const int32_t templateAt = store(templ, templateSize);
    TRegistry &templates = *Db->TemplateRegistry;
    const int t = add(templates, "Plain");
    // A template keeps the offset of its record in the slot and the size in the slot data, as an
    // element does in ComponentPtr and MaxComponentSize.
    templates.SetSlot(t, templateAt);
    templates.SetSlotData(t, templateSize);

    TItemInfo withComponents = Element(etItem);
    withComponents.ComponentPtr = ownAt;
    withComponents.MaxComponentSize = ownSize;
    withComponents.Template = t;
    TItemInfo emptyOne = Element(etItem);
    emptyOne.ComponentPtr = emptyAt;
    emptyOne.MaxComponentSize = emptySize;
    TItemInfo none = Element(etTopic, esDismissed);
    // The pointer has no valid record behind it, and the rebuild must replace it with -1, the
    // value for an element without components.
    none.ComponentPtr = 5;
    WriteRecords({Element(etTopic), withComponents, emptyOne, none});

    TRDatabase &r = OpenRepair();
    r.RecoverRegistries();
    // The root has no components either; empty elements without a comment go
    // to the top of the priority queue, the later one first.
    EXPECT_EQ(r.Empties, 2);
    EXPECT_EQ(r.PQueue->GetItem(1), 3);
    const QString report = ReportText();
    EXPECT_TRUE(report.contains("Empty element:\r\n   Item #3")) << qPrintable(report);
    ASSERT_TRUE(Reopen());

    // Elements first, in number order, then the templates (the built-in ones,
    // then this one).
    const QByteArray rebuilt = FileBytes(CollectionFolder() + "/info/compon.dat");
    EXPECT_EQ(Record(2).ComponentPtr, 0);
    EXPECT_EQ(Record(2).MaxComponentSize, own.size());
    // Four bytes stand before each record and are not part of its size. The record of element 2
    // has 124 bytes, so that of element 3 starts at 4 + 124 = 128.
    EXPECT_EQ(Record(3).ComponentPtr, 4 + own.size());
    EXPECT_EQ(Record(4).ComponentPtr, -1);
    TComponentBuffer buffer(ComponentBufferCapacity, 2);
    int32_t at = Record(2).ComponentPtr;
    ASSERT_EQ(buffer.LoadBufferFromFile(CollectionFolder() + "/info/compon.dat", at), own.size());
    EXPECT_EQ(QByteArray(buffer.Buffer(), own.size()), own);
    at = Db->TemplateRegistry->SlotFromPosition(t);
    // The two element records end at 8 + 124 + 50 = 182. The offset must be greater, not equal,
    // because the built-in templates come in between.
    EXPECT_GT(at, 8 + own.size() + empty.size());
    EXPECT_EQ(Db->TemplateRegistry->GetSlotData(t), templ.size());
    EXPECT_EQ(buffer.LoadBufferFromFile(CollectionFolder() + "/info/compon.dat", at), templ.size());
    EXPECT_EQ(QByteArray(buffer.Buffer(), templ.size()), templ);
    // The template's record is the last one, so the file ends right behind it. Any stale bytes
    // left over would make the file longer.
    EXPECT_EQ(rebuilt.size(), at + 4 + templ.size());
    // The user comes from the Template field of element 2; the template was added without one.
    EXPECT_EQ(MemberUsers(*Db->TemplateRegistry, t), QList<int32_t>({2}));
    EXPECT_FALSE(QFile::exists(CollectionFolder() + "/info/oldcomp.dat"));
    CheckInvariants();
}

// A reference with format 1 names an image in its slot data, and that image must name the
// reference in its own. One reference here points to an image that does not exist, another to an
// image that points elsewhere.
TEST_F(RepairRegistries, ReferencesAndImageReferencesAreChecked)
{
    TRegistry &references = *Db->ReferenceRegistry;
    TRegistry &images = *Db->ImageRegistry;
    const int image = add(images, "photo");
    // The image claims to belong to reference 9, while reference 2 is the one that will point to
    // it.
    images.SetSlotData(image, 9);
    const int lostImage = add(references, "lost image");
    references.SetFormat(lostImage, 1);
    references.SetSlotData(lostImage, 5);
    const int foreign = add(references, "foreign image");
    references.SetFormat(foreign, 1);
    references.SetSlotData(foreign, image);
    const int unused = add(references, "unused");
    const int deleted = references.AddDeletedMember();
    TItemInfo cited = Element(etTopic), wrong = Element(etTopic);
    cited.ReferenceNo = lostImage;
    // Element 3 cites a deleted reference, so the repair must set its number to 0.
    wrong.ReferenceNo = deleted;
    WriteRecords({Element(etTopic), cited, wrong});

    OpenRepair().RecoverRegistries();
    const QString report = ReportText();
    EXPECT_TRUE(report.contains("Resetting a deleted reference at Topic #3")) << qPrintable(report);
    EXPECT_TRUE(report.contains("Deleted image #5 pointer at reference #1"));
    EXPECT_TRUE(report.contains("Referenced image #1 does not point back to reference #2"));
    EXPECT_TRUE(report.contains(QStringLiteral("Unused reference at position #%1").arg(unused)));
    ASSERT_TRUE(Reopen());
    // Only the pointer to the image is cleared. The reference itself stays and keeps element 2 as
    // its user.
    EXPECT_EQ(Db->ReferenceRegistry->GetSlotData(lostImage), 0);
    EXPECT_EQ(MemberUsers(*Db->ReferenceRegistry, lostImage), QList<int32_t>({2}));
    EXPECT_EQ(Record(3).ReferenceNo, 0);
    CheckInvariants();
}

// With the root's title "test", the three texts contain four different words: test, red, fox and
// the. "fox" occurs in two texts but must become a single member.
TEST_F(RepairRegistries, TheLexiconIsBuiltFromAllTexts)
{
    TRegistry &text = *Db->TextRegistry;
    const int first = add(text, "red fox");
    const int second = add(text, "the fox");
    WriteRecords({Element(etTopic)});
    TRDatabase &r = OpenRepair();
    r.RebuildLexicon();
    const QString report = ReportText();
    EXPECT_TRUE(report.contains("Building new lexicon: 3 texts"));
    EXPECT_TRUE(report.contains("Warning!\r\n   Changed registry size\r\n   Registry:      Lexicon\r\n"
                                "   Size reported:    0\r\n   Size found:  4"))
        << qPrintable(report);
    ASSERT_TRUE(Reopen());
    TRegistry &lexicon = *Db->LexiconRegistry;
    int fox = 0;
    ASSERT_TRUE(lexicon.FindPosition("fox", fox));
    // The users of a word are positions in the text registry, not element numbers. Neither text is
    // used by an element, yet both count.
    EXPECT_EQ(MemberUsers(lexicon, fox), QList<int32_t>({first, second}));
    int red = 0, the = 0, name = 0;
    EXPECT_TRUE(lexicon.FindPosition("red", red));
    EXPECT_TRUE(lexicon.FindPosition("the", the));
    EXPECT_TRUE(lexicon.FindPosition("test", name));
    EXPECT_EQ(lexicon.RegistrySize[0], 4);
}

TEST_F(RepairRegistries, RecoveryFilesAreDeletedByTheirExactNames)
{
    WriteRecords({Element(etTopic)});
    const QString registry = CollectionFolder() + "/registry/";
    // The first two names are recovery files. The last two merely begin like one and must survive,
    // so matching by prefix would be wrong.
    for (const char *name : {"RText.mem", "RConcept.dat", "RTextNotes.txt", "RText.mem.keep"}) {
        QFile f(registry + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The inner folder makes RImage_users non-empty, so it has to be removed with its contents.
    QDir().mkpath(registry + "RImage_users/inner");
    OpenRepair().DeleteRecoveryRegistryFiles();
    EXPECT_FALSE(QFile::exists(registry + "RText.mem"));
    EXPECT_FALSE(QFile::exists(registry + "RConcept.dat"));
    EXPECT_FALSE(QDir(registry + "RImage_users").exists());
    EXPECT_TRUE(QFile::exists(registry + "RTextNotes.txt"));
    EXPECT_TRUE(QFile::exists(registry + "RText.mem.keep"));
}

// New pointers are of use only with the new store. If the store cannot be put in place, element
// records and template slots must keep the old offsets, or they would point to the wrong bytes.
TEST_F(RepairRegistries, AStoreThatCannotBeInstalledLeavesRecordsAndTemplatesOnTheOldOne)
{
    uint16_t size = 0, templateSize = 0;
    // With this unused record in front, the offsets in a new store would differ from the old ones,
    // so the checks below can tell the two apart.
    store(payload(9, 1), size);
    const int32_t at = store(payload(2, 1), size);
    const int32_t templateAt = store(payload(0, 1), templateSize);
    const int t = add(*Db->TemplateRegistry, "Plain");
    Db->TemplateRegistry->SetSlot(t, templateAt);
    Db->TemplateRegistry->SetSlotData(t, templateSize);
    TItemInfo withComponents = Element(etItem);
    withComponents.ComponentPtr = at;
    withComponents.MaxComponentSize = size;
    WriteRecords({Element(etTopic), withComponents});
    const QByteArray storeBefore = FileBytes(CollectionFolder() + "/info/compon.dat");
    // The place where the old store would be kept aside is taken.
    ASSERT_TRUE(QDir().mkpath(CollectionFolder() + "/info/oldcomp.dat/taken"));

    TRDatabase &r = OpenRepair();
    r.RecoverRegistries();
    // The failure shows in the same flag as a cancel by the user; the report tells the reason.
    EXPECT_TRUE(r.Quit);
    EXPECT_TRUE(ReportText().contains("Cannot replace compon.dat")) << qPrintable(ReportText());
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(FileBytes(CollectionFolder() + "/info/compon.dat"), storeBefore);
    EXPECT_EQ(Record(2).ComponentPtr, at);
    EXPECT_EQ(Record(2).MaxComponentSize, size);
    EXPECT_EQ(Db->TemplateRegistry->SlotFromPosition(t), templateAt);
    EXPECT_FALSE(QFile::exists(CollectionFolder() + "/info/newcomp.dat"));
}

TEST_F(RepairRegistries, TheTranslationIsRebuiltWithoutItsLostMembersAndGapsAreNoted)
{
    // The language is set before the registry is created, and the assertion after it confirms that
    // there is a registry to fill.
    Db->SystemTranslation = "spanish";
    Db->CreateTranslationRegistry();
    ASSERT_NE(Db->TranslationRegistry, nullptr);
    TRegistry &translation = *Db->TranslationRegistry;
    add(translation, "prueba");
    // The second translation is only a question mark. It counts as missing, and its member comes
    // back deleted.
    add(translation, "?");
    add(*Db->TextRegistry, "second");
    add(*Db->TextRegistry, "third");
    TItemInfo root = Element(etTopic);
    root.TitlePtr = 1;
    WriteRecords({root});
    ::RebuildTranslation = true;
    TRDatabase &r = OpenRepair();
    ASSERT_NE(r.TranslationRegistry, nullptr);
    r.RecoverRegistries();
    const QString report = ReportText();
    EXPECT_TRUE(report.contains("Warning! Missing translation for Text #2")) << qPrintable(report);
    // Text 3 lies beyond the last translation, so it is missing for another reason than text 2:
    // there is no member at its position at all.
    EXPECT_TRUE(report.contains("Warning! Missing translation for Text #3"));
    EXPECT_FALSE(report.contains("Warning! Missing translation for Text #1"));
    EXPECT_TRUE(report.contains("Warning! 2 translations are missing"));
    ASSERT_TRUE(Reopen());
    TRegistry &rebuilt = *Db->TranslationRegistry;
    // The gap at text 3 is reported but not filled, so the registry keeps its two positions.
    EXPECT_EQ(rebuilt.GetLastPosition(), 2);
    EXPECT_EQ(nameAt(rebuilt, 1), "prueba");
    EXPECT_TRUE(rebuilt.IsDeleted(2));
    // These files lie in a folder of their own, which RecoveryFiles does not search. The filter
    // ignores case, so no file name may start with either form of the letter.
    EXPECT_TRUE(QDir(CollectionFolder() + "/translat").entryList({"R*"}, QDir::Files).isEmpty());
}

// The element of a concept is held twice, in the concept record and in the slot data of the
// registry. When both are zero, the repair takes the root of the concept and must write it to both
// places.
TEST_F(RepairRegistries, AConceptWithoutElementTakesItsRoot)
{
    auto *concepts = dynamic_cast<TConceptRegistry *>(Db->ConceptRegistry);
    ASSERT_NE(concepts, nullptr);
    const int p = add(*concepts, "Music");
    TConcept record;
    concepts->InitConcept(record, true);
    record.TheElement = 0;
    record.Root = 2;
    concepts->WriteConcept(p, record);
    // Makes sure that the record written with element 0 left the slot data at zero, the state the
    // repair is meant to find.
    ASSERT_EQ(concepts->GetSlotData(p), 0);
    TItemInfo root = Element(etTopic), music = Element(etConcept);
    root.TitlePtr = 1;
    music.ConceptNo = p;
    WriteRecords({root, music});

    OpenRepair().RecoverRegistries();
    const QString report = ReportText();
    EXPECT_TRUE(report.contains(QStringLiteral("Data slot is zero at Concept #%1: Music").arg(p))) << qPrintable(report);
    EXPECT_TRUE(report.contains("Using concept root as the concept element\r\n   Concept #2"));
    ASSERT_TRUE(Reopen());
    auto *rebuilt = dynamic_cast<TConceptRegistry *>(Db->ConceptRegistry);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetSlotData(p), 2);
    int at = p;
    EXPECT_EQ(rebuilt->GetConcept(at).TheElement, 2);
    // Element 2 is also registered as a user, through its ConceptNo.
    EXPECT_TRUE(MemberUsers(*rebuilt, p).contains(2));
}

namespace {

// A collection whose element 2 shows an image and an HTML text, and whose
// template "Picture" shows another image and text, with none of these uses
// registered: the usership the registries lost.
class RepairComponentUses : public RepairRegistries {
protected:
    // The base class creates the collection first. The element records are written before the
    // components, because element 2 must exist when its components are saved. The closing
    // assertions prove that no use was registered on the way, as every test here starts from
    // counts of 0.
    void SetUp() override
    {
        RepairRegistries::SetUp();
        HiddenFormattingSaved = RemoveHiddenFormatting;
        TItemInfo root = Element(etTopic);
        root.TitlePtr = 1;
        TItemInfo item = Element(etItem);
        WriteRecords({root, item});
        ElementImage = add(*Db->ImageRegistry, "landscape");
        TemplateImage = add(*Db->ImageRegistry, "frame");
        // The records are built whole, so that no use is registered.
        const auto record = [](TComponentType type, int32_t member) {
            QByteArray bytes(ComponentRecordSize(type), '\0');
            // Image and HTML records both hold the member's position as a little-endian number at
            // byte 17; the remaining bytes stay zero.
            PutLE<int32_t>(bytes.data() + 17, member);
            return bytes;
        };
        ElementText = add(*Db->TextRegistry, "<p>Question</p>");
        TemplateText = add(*Db->TextRegistry, "<p>Caption</p>");
        TComponentData own(Db.get());
        own.SetParentElement(2);
        ASSERT_EQ(own.AddComponent(ctImage, record(ctImage, ElementImage)), 1);
        ASSERT_EQ(own.AddComponent(ctHTM, record(ctHTM, ElementText)), 2);
        own.Save(2);
        // Kept for comparison with the components read back after the repair.
        OwnComponents = StoredComponents(own);

        TComponentData templ(Db.get());
        ASSERT_EQ(templ.AddComponent(ctImage, record(ctImage, TemplateImage)), 1);
        ASSERT_EQ(templ.AddComponent(ctHTM, record(ctHTM, TemplateText)), 2);
        uint16_t size = 0;
        int32_t at = -1;
        // Element 0 stands for a template here. The offset and size come back in the last two
        // arguments and must go into the template's slot and slot data by hand.
        ASSERT_TRUE(templ.SaveComponentData(0, QString(), at, size));
        TemplateComponents = StoredComponents(templ);
        Template = add(*Db->TemplateRegistry, "Picture");
        Db->TemplateRegistry->SetSlot(Template, at);
        Db->TemplateRegistry->SetSlotData(Template, size);
        for (int p : {ElementImage, TemplateImage})
            ASSERT_EQ(Db->ImageRegistry->GetUserCount(p), 0);
        for (int p : {ElementText, TemplateText})
            ASSERT_EQ(Db->TextRegistry->GetUserCount(p), 0);
    }
    // The formatting switch and the repair's tables outlive the fixture, so both are reset before
    // the base class finishes.
    void TearDown() override
    {
        RemoveHiddenFormatting = HiddenFormattingSaved;
        ClearRepairTables();
        RepairRegistries::TearDown();
    }
    int ElementImage = 0, TemplateImage = 0, ElementText = 0, TemplateText = 0, Template = 0;
    QList<TStoredComponent> OwnComponents, TemplateComponents;
    bool HiddenFormattingSaved = false;
};

} // namespace

// The element record names neither the image nor the text, so the rebuild can learn of these uses
// only by loading the components of element 2.
TEST_F(RepairComponentUses, AnElementBecomesAUserOfWhatItsComponentsShowAgain)
{
    TRDatabase &r = OpenRepair();
    r.RecoverRegistries();
    EXPECT_FALSE(r.Quit);
    const QString report = ReportText();
    EXPECT_TRUE(report.contains(QStringLiteral("Wrong reference count for Image #%1: landscape\r\n"
                                               "   Count: reported=0 found=1")
                                    .arg(ElementImage)))
        << qPrintable(report);
    ASSERT_TRUE(Reopen());
    // The list holds exactly one entry, so the element is registered once for each member it
    // shows.
    EXPECT_EQ(MemberUsers(*Db->ImageRegistry, ElementImage), QList<int32_t>({2}));
    EXPECT_EQ(MemberUsers(*Db->TextRegistry, ElementText), QList<int32_t>({2}));
    // The components themselves come back unchanged from the new store.
    TComponentData data(Db.get());
    ASSERT_TRUE(data.Load(2));
    EXPECT_EQ(StoredComponents(data), OwnComponents);
    CheckInvariants();
}

// A member shown by a template alone must not look unused. The use raises the count, but there is
// no element number to list, so count and list differ.
TEST_F(RepairComponentUses, ATemplateCountsAsAUseOfWhatItsComponentsShowAgain)
{
    OpenRepair().RecoverRegistries();
    EXPECT_FALSE(Repair->Quit);
    ASSERT_TRUE(Reopen());
    // A template's use names no element.
    EXPECT_EQ(Db->ImageRegistry->GetUserCount(TemplateImage), 1);
    EXPECT_EQ(Db->TextRegistry->GetUserCount(TemplateText), 1);
    EXPECT_TRUE(MemberUsers(*Db->ImageRegistry, TemplateImage).isEmpty());
    // The use by element 2 is counted on its own and is not affected by the template.
    EXPECT_EQ(Db->ImageRegistry->GetUserCount(ElementImage), 1);
    // The template's record moved into the new store whole.
    TComponentData data(Db.get());
    // Read again after Reopen, because the slot now holds the offset in the new store.
    int32_t at = Db->TemplateRegistry->SlotFromPosition(Template);
    ASSERT_TRUE(data.LoadComponentData(0, QString(), at));
    EXPECT_EQ(StoredComponents(data), TemplateComponents);
}

// A cancel must leave even the wrong counts as they were: the lost uses stay lost until a rebuild
// runs to its end.
TEST_F(RepairComponentUses, ACancelLeavesRecordsStoreAndRegistriesAsTheyWere)
{
    // Enough texts for the rebuild to look at Cancel.
    bool opened = false;
    Db->TextRegistry->OpenRegistryFiles(opened);
    for (int i = 0; i < 300; ++i)
        add(*Db->TextRegistry, QStringLiteral("text %1").arg(i));
    Db->TextRegistry->CloseRegistryFiles(opened);
    Db->CloseDatabase();
    const QByteArray before = CollectionBytes({"text", "image", "template"});

    TRDatabase &r = OpenRepair();
    Box->Quit = true;
    r.RecoverRegistries();
    EXPECT_TRUE(r.Quit);
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(CollectionBytes({"text", "image", "template"}), before);
    EXPECT_FALSE(QFile::exists(CollectionFolder() + "/info/newcomp.dat"));
    // A finished rebuild would give 1 here.
    EXPECT_EQ(Db->ImageRegistry->GetUserCount(ElementImage), 0);
}

// Formatting can be removed from texts that no element shows formatted. The rebuild marks such
// texts, and the marks are what this test reads.
TEST_F(RepairComponentUses, TextsShownFormattedKeepTheirFormatting)
{
    // Both texts are HTML; only the element's is shown by an HTML component
    // of an element (the template's is shown by no element).
    for (int p : {ElementText, TemplateText})
        Db->TextRegistry->SetFormat(p, 2);
    RemoveHiddenFormatting = true;
    OpenRepair().RecoverRegistries();
    EXPECT_FALSE(Repair->Quit);
    // Checked before the marks are indexed. Positions start at 1 and the marks at 0, hence the
    // subtraction below.
    ASSERT_GE(FormattingMarks.size(), size_t(std::max(ElementText, TemplateText)));
    // False keeps the formatting. The component of element 2 shows this text as HTML; the
    // template's use does not protect the other one.
    EXPECT_FALSE(FormattingMarks[ElementText - 1]);
    EXPECT_TRUE(FormattingMarks[TemplateText - 1]);
}

TEST_F(RepairComponentUses, AnElementLeftOutOfTheNewStoreKeepsTheOldOneInPlace)
{
    // The element's registration fails; the template's record still goes
    // to the new store.
    struct TFailingData : TComponentData {
        using TComponentData::TComponentData;
        // Fails for element 2 only. Other owners, the template among them, register as usual, so
        // the rebuild has a partly filled new store when it comes to install it.
        void RegisterObjects() override
        {
            if (ParentElement() == 2)
                throw EReadError(QStringLiteral("unreadable"));
            TComponentData::RegisterObjects();
        }
    };
    Db->CloseDatabase();
    // Without names this covers just the component store and the element records.
    const QByteArray before = CollectionBytes({});
    // The repair gets its component objects from this maker, so the failing type has to be in
    // place while it runs. The previous maker is put back right after, before any check can end
    // the test.
    const TComponentDataMaker previous =
        SetComponentDataMaker([](TDatabase *owner) { return std::make_unique<TFailingData>(owner); });

    TRDatabase &r = OpenRepair();
    r.RecoverRegistries();
    SetComponentDataMaker(previous);
    // A store without the record of element 2 would lose its components, so the rebuild stops here
    // and does not install it.
    EXPECT_TRUE(r.Quit);
    EXPECT_TRUE(ReportText().contains("Cannot register components for Item #2")) << qPrintable(ReportText());
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(CollectionBytes({}), before);
    TComponentData data(Db.get());
    ASSERT_TRUE(data.Load(2));
    EXPECT_EQ(StoredComponents(data), OwnComponents);
}

// Unlike the failed element above, an unreadable template does not stop the rebuild. The template
// stays without a record and the new store is installed.
TEST_F(RepairComponentUses, ATemplateWhoseRecordCannotBeReadKeepsNoPointer)
{
    // The slot points into the middle of the element's record.
    Db->TemplateRegistry->SetSlot(Template, 3);
    OpenRepair().RecoverRegistries();
    EXPECT_FALSE(Repair->Quit);
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(Db->TemplateRegistry->SlotFromPosition(Template), -1);
    // What the template showed can no longer be read, so its image gets no use from it, while the
    // uses of element 2 are registered as usual.
    EXPECT_EQ(Db->ImageRegistry->GetUserCount(TemplateImage), 0);
    EXPECT_EQ(MemberUsers(*Db->ImageRegistry, ElementImage), QList<int32_t>({2}));
}
