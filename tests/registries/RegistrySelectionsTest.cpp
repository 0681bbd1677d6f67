// Whole-registry work: selections into subsets, the text export, names taken
// from a name file, and the storage statistics.
#include "registries/FilespaceFixture.h"


namespace {

// Runs operations over a collection's registries and checks what they leave on disk, in statistics
// structures and in the recorded messages. The selection tests add members with chosen names,
// slots and formats, call a selection with a subset number, and read that subset's file back as a
// list of positions. Their members are mostly added out of name order, so a result in order of
// position would fail. The statistics tests write slot files of known sizes and compare sums. The
// last ones use a registry subclass that hooks into the walk over the members.
class RegistrySelections : public FilespaceFixture {
protected:
    // The positions of a subset file.
    QList<int32_t> Subset(TRegistry &registry, int no) const
    {
        // A subset file is a bare run of 32-bit little-endian positions with no header or count,
        // so its length alone tells how many there are.
        const QByteArray bytes = FileBytes(registry.GetSubsetFileName(no));
        QList<int32_t> list;
        // The bound takes whole numbers only: a file of 10 bytes gives two positions and its last
        // two bytes are ignored.
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            list << GetLE<int32_t>(bytes.constData() + i);
        return list;
    }
    // The reverse of Subset: {9, 5} becomes the eight bytes 09 00 00 00 05 00 00 00.
    static QByteArray Numbers(std::initializer_list<int32_t> numbers)
    {
        QByteArray bytes;
        for (int32_t n : numbers) {
            char b[4];
            PutLE<int32_t>(b, n);
            bytes.append(b, 4);
        }
        return bytes;
    }
};

TEST_F(RegistrySelections, MembersOfAFormatInNameOrder)
{
    TRegistry &texts = *Db->TextRegistry;
    // Zebra is added before ant and so has the lower position; the expected list {ant, zebra}
    // therefore holds only if the selection follows names.
    const int zebra = Member(texts, "zebra", 0, 2);
    Member(texts, "mouse", 0, 3);
    const int ant = Member(texts, "ant", 0, 2);
    texts.SelectFormat(1, 2);
    EXPECT_EQ(Subset(texts, 1), (QList<int32_t>{ant, zebra}));
    // No member of the format: the subset file goes.
    texts.SelectFormat(1, 4);
    // The file written by the first selection must not survive an empty one, or its old members
    // would pass for the new result.
    EXPECT_FALSE(Exists(texts.GetSubsetFileName(1)));
    // Subset 0 is never the target.
    const QByteArray order = FileBytes(texts.GetSubsetFileName(0));
    // The file of subset 0 holds the name order itself, so the refusal has to leave its bytes
    // exactly as they were.
    texts.SelectFormat(0, 2);
    EXPECT_EQ(FileBytes(texts.GetSubsetFileName(0)), order);
    EXPECT_TRUE(Messages.Last().contains("Cannot select members into subset #0"));
    CheckInvariants();
}

TEST_F(RegistrySelections, MembersBySizeOfFileOrName)
{
    TRegistry &texts = *Db->TextRegistry;
    Allocate(20);
    // With slot 0 the name itself is measured. This one has 10 characters and the next 11, which
    // shows that the upper limit of 10 is inclusive.
    const int shortText = Member(texts, "ten chars!", 0, 3);
    Member(texts, "eleven char", 0, 3);
    // A page is measured by its file: 9 bytes here, although its name is far longer than 10. The
    // next page has 20 bytes behind a name of 10 characters and is left out.
    const int smallPage = Member(texts, "a page with a long plain text", 12, 2);
    Write(SlotFile(12, "htm"), "<p>hi</p>");
    Member(texts, "a big page", 13, 2);
    Write(SlotFile(13, "htm"), "<p>more than ten</p>");
    // A file of 0 bytes sits on the lower limit and is selected too.
    const int emptyPage = Member(texts, "empty page", 14, 2);
    Write(SlotFile(14, "htm"), "");
    // The arguments are the smallest size, the largest size and the target subset.
    texts.SelectSizeRange(0, 10, 2);
    // The root's title "test" is short too.
    EXPECT_EQ(Subset(texts, 2), (QList<int32_t>{smallPage, emptyPage, shortText, 1}));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(RegistrySelections, UntranslatedTextsAndMembersUsedByAnElementSubset)
{
    TRegistry &texts = *Db->TextRegistry;
    Db->SystemTranslation = "spanish";
    Db->CreateTranslationRegistry();
    // The reference below is taken from this pointer, so a missing registry has to end the test
    // here.
    ASSERT_NE(Db->TranslationRegistry, nullptr);
    TRegistry &translations = *Db->TranslationRegistry;
    // The root's title is text 1; translations keep the positions of their
    // texts.
    const int cat = texts.AddMember("cat");
    const int dog = texts.AddMember("dog");
    const int owl = texts.AddMember("owl");
    const int yak = texts.AddMember("yak");
    // Pins the numbering 1 title, 2 cat, 3 dog, 4 owl, 5 yak. The translations below are matched
    // by position alone, so a shift would pair them with the wrong texts.
    ASSERT_EQ(yak, 5);
    // These fill positions 1 to 4, which leaves position 5, yak, past the end of the translation
    // registry.
    for (const char *translation : {"prueba", "gato", "?", "x"})
        translations.AddMember(translation);
    texts.SelectUntranslated(3);
    // Dog's translation is "?" and yak has none.
    EXPECT_EQ(Subset(texts, 3), (QList<int32_t>{dog, yak}));
    // The selection also leaves its result beside the registry under .UNT, byte for byte the same
    // as the subset.
    EXPECT_EQ(FileBytes(texts.GetRegistryFileName() + ".UNT"), FileBytes(texts.GetSubsetFileName(3)));

    // Members with a user among elements 5 and 9; the users are elements of
    // the collection.
    for (int element = 2; element <= 9; ++element)
        ASSERT_EQ(Db->AddNewElement(-1, 1, dmOnNode, etTopic), element);
    // Dog has one user inside the subset and one outside, and a single match is enough. Yak's user
    // 7 lies between 5 and 9 without being listed, so a test by range instead of by membership
    // would select it wrongly.
    for (auto [position, element] : {std::pair{cat, 4}, {dog, 5}, {dog, 6}, {owl, 9}, {yak, 7}}) {
        int p = position;
        texts.AddPositionUser(p, element);
    }
    // The elements are given in descending order. Element 9 uses owl and 5 uses dog, yet the
    // result is dog, owl: the order comes from the texts' names, not from this file.
    const QString subsetFile = Write(OutsideFolder() + "/elements.sub", Numbers({9, 5}));
    texts.MatchToSubset(subsetFile, 4);
    EXPECT_EQ(Subset(texts, 4), (QList<int32_t>{dog, owl}));
    CheckInvariants();
}

TEST_F(RegistrySelections, TheTextExportOfASubsetAndOfWordsWithTranscriptions)
{
    TRegistry &texts = *Db->TextRegistry;
    const int b = texts.AddMember("Beta");
    const int a = texts.AddMember("Alpha é Ω");
    texts.AddMember("Gamma");
    // New texts get format 3, so this subset holds the texts just added; the export below numbers
    // its entries in the subset's order, Alpha before Beta.
    texts.SelectFormat(2, 3);
    // The export takes the registry's current subset, not a subset argument, so the subset must be
    // set first and set back to 0 afterwards.
    texts.SetSubset(2);
    const QString file = OutsideFolder() + "/texts.txt";
    texts.SaveTextToFile(file, false, emAll);
    const QByteArray bytes = Read(file);
    const QString text = QString::fromUtf8(bytes);
    EXPECT_TRUE(text.startsWith("\r\nWarning! Exporting only the selected subset #2 of the registry\r\n\r\n"
                                "***** #1 Text (Pos=" + QString::number(a) + ")\r\nAlpha é Ω\r\n*********************\r\n\r\n"
                                "***** #2 Text (Pos=" + QString::number(b) + ")\r\nBeta\r\n*********************\r\n\r\n"))
        << text.toStdString();
    EXPECT_TRUE(bytes.contains("Alpha \xC3\xA9 \xCE\xA9\r\n")) << "UTF-8, every letter kept";
    texts.SetSubset(0);

    // Words with their transcriptions; untranslated ones only start with a
    // letter and get "?".
    TRegistry &lexicon = *Db->LexiconRegistry;
    // Only "word" may appear in the untranslated export, where it is #1. In the full export "3rd"
    // comes first, since digits sort before letters.
    const int word = lexicon.AddMember("word");
    const int number = lexicon.AddMember("3rd");
    lexicon.SaveTextToFile(file, true, emUntranslated);
    EXPECT_EQ(QString::fromUtf8(Read(file)), "***** #1 Text (Pos=" + QString::number(word) + ")\r\nword\r\n***** #1 Transcr (Pos="
                                             + QString::number(word) + ")\r\n?\r\n*********************\r\n\r\n");
    lexicon.SaveTextToFile(file, true, emAll);
    EXPECT_TRUE(QString::fromUtf8(Read(file)).startsWith("***** #1 Text (Pos=" + QString::number(number) + ")\r\n3rd\r\n"));
    // Other registries write no transcriptions.
    texts.SaveTextToFile(file, true, emAll);
    // The file held the lexicon's export a moment ago, so an empty result also shows that the old
    // contents are cut off.
    EXPECT_EQ(Read(file), QByteArray());
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(RegistrySelections, ANameTakenFromAnotherRegistrysNameFile)
{
    TRegistry &fonts = *Db->FontRegistry;
    const int arial = fonts.AddMember("Arial, 12");
    fonts.AddMember("Courier");
    const TRegistryMemberRecord r = fonts.ReadRecordAt(arial);
    TRegistry &texts = *Db->TextRegistry;
    // TextPtr and TextLen locate the entry inside the name file. TextLen counts the name and 6
    // bytes around it, here 9 + 6 = 15, but only the name itself arrives.
    const int position = texts.ImportTextFromFile(fonts.GetRegistryFileName() + ".rtx", r.TextPtr, r.TextLen, 0);
    int at = position;
    EXPECT_EQ(texts.GetName(at), "Arial, 12");
    // A failed import returns 0, which is no member's position.
    EXPECT_EQ(texts.ImportTextFromFile(OutsideFolder() + "/none.rtx", 1, 10, 0), 0);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot import from text file: " + OutsideFolder() + "/none.rtx"));
}

// ---- Storage statistics ----

TEST_F(RegistrySelections, StatisticsCountFilesByFormatAndStorage)
{
    QTemporaryDir secondary;
    const QString S = secondary.path();
    Space().SecondarySpace = S;
    Allocate(30);
    TRegistry &images = *Db->ImageRegistry;
    Member(images, "jpeg", 11, 2);
    Write(SlotFile(11, "jpg"), QByteArray(100, 'j'));
    Member(images, "linked", 12, 5);
    // A linked member's slot file holds just the path of the real file. The length of that small
    // file counts as primary storage and the 300 bytes it points to as linked storage.
    const QByteArray link = (Outside("pic.png", QByteArray(300, 'p')) + "\r\n").toUtf8();
    Write(SlotFile(12, "lnk"), link);
    Member(images, "far", 13, 1);
    Write(SlotFile(13, "gif", S), QByteArray(50, 'g'));
    // This member has a file in both storages, with different sizes, so that 7 and 8 show which
    // sum each one went into.
    Member(images, "both", 14, 1);
    Write(SlotFile(14, "gif"), QByteArray(7, 'g'));
    Write(SlotFile(14, "gif", S), QByteArray(8, 'g'));
    const int gone = Member(images, "gone", 15, 2);
    Write(SlotFile(15, "jpg"), QByteArray(1000, 'x'));
    // The slot file of the deleted member stays on disk; its 1000 bytes would stand out in any sum
    // that wrongly included them.
    images.DeleteMember(gone, false);

    TRegistrySizeStats stats;
    ASSERT_TRUE(images.ComputeRegistrySize(stats));
    EXPECT_EQ(stats.FormatCount[2], 1);
    EXPECT_EQ(stats.FormatCount[5], 1);
    EXPECT_EQ(stats.FormatCount[1], 2);
    // Counts are indexed by format, but sizes are shifted by one: element 0 is the total and
    // format f lies at f + 1. Format 1 is thus found at index 2, with "far" and "both" giving 3 +
    // 4.
    EXPECT_EQ(stats.TextSize[0], 4 + 6 + 3 + 4);
    EXPECT_EQ(stats.TextSize[2], 3 + 4);
    EXPECT_EQ(stats.PrimaryFileCount[2], 1);
    EXPECT_EQ(stats.PrimaryFileCount[5], 1);
    EXPECT_EQ(stats.PrimaryFileCount[1], 1);
    EXPECT_EQ(stats.PrimaryFileSize[0], 100 + link.size() + 7);
    EXPECT_EQ(stats.PrimaryFileSize[6], link.size());
    EXPECT_EQ(stats.LinkedFileCount[5], 1);
    EXPECT_EQ(stats.LinkedFileSize[0], 300);
    EXPECT_EQ(stats.LinkedFileSize[6], 300);
    EXPECT_EQ(stats.SecondaryFileCount[1], 2);
    // Format 1 is the only one with files there: 50 + 8 = 58, so the total and the format's own
    // sum agree.
    EXPECT_EQ(stats.SecondaryFileSize[0], 58);
    EXPECT_EQ(stats.SecondaryFileSize[2], 58);
    EXPECT_EQ(images.GetSecondaryStorageSize(), 58);

    // Texts: the RTF store counts as one file and an RTF text by its length;
    // a page with its parts folder.
    TRegistry &texts = *Db->TextRegistry;
    // The 70 is slot data, the length of this text within the shared store, and is what the
    // statistics add for it.
    const int rtf = texts.AddMemberSlotData("rich", 1, 70);
    texts.SetFormat(rtf, 1);
    Member(texts, "page", 16, 2);
    Write(SlotFile(16, "htm"), QByteArray(30, 'h'));
    Write(Elements() + "/1/16_files/a.gif", QByteArray(20, 'a'));
    ASSERT_TRUE(texts.ComputeRegistrySize(stats));
    EXPECT_EQ(stats.PrimaryFileCount[1], 1);
    EXPECT_EQ(stats.PrimaryFileCount[2], 1);
    EXPECT_EQ(stats.PrimaryFileSize[2], 70);
    EXPECT_EQ(stats.PrimaryFileSize[3], 50);
    // 70 for the rich text and 30 + 20 for the page with its folder. The stats object still held
    // the image sums, so an exact 120 shows that each run starts from zero.
    EXPECT_EQ(stats.PrimaryFileSize[0], 120);
    EXPECT_EQ(stats.PrimaryHTMDirSize, 20);

    // Sounds count as format 0, binaries as 1 with the safe mark 44, else 0.
    Member(*Db->SoundRegistry, "sound", 17, 7);
    Member(*Db->BinaryRegistry, "safe", 18, 44);
    Member(*Db->BinaryRegistry, "unsafe", 19, 88);
    ASSERT_TRUE(Db->SoundRegistry->ComputeRegistrySize(stats));
    EXPECT_EQ(stats.FormatCount[0], 1);
    ASSERT_TRUE(Db->BinaryRegistry->ComputeRegistrySize(stats));
    EXPECT_EQ(stats.FormatCount[1], 1);
    EXPECT_EQ(stats.FormatCount[0], 1);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(RegistrySelections, SecondaryStorageSizesPassTwoGibibytes)
{
    QTemporaryDir secondary;
    Space().SecondarySpace = secondary.path();
    Allocate(20);
    Member(*Db->VideoRegistry, "film", 11, 0);
    QFile film(Write(SlotFile(11, "mp4", secondary.path()), ""));
    ASSERT_TRUE(film.open(QIODevice::ReadWrite));
    // 3221225472 bytes, above the 2147483647 that a signed 32-bit number can hold. The cast comes
    // before the shift because 3 << 30 would already overflow an int.
    const int64_t size = int64_t(3) << 30;
    ASSERT_TRUE(film.resize(size));
    film.close();
    EXPECT_EQ(Db->VideoRegistry->GetSecondaryStorageSize(), size);
    EXPECT_EQ(Db->GetSecondaryStorageSize(), size);
    // Without a separate secondary storage nothing lies there.
    Space().SecondarySpace = CollectionFolder();
    EXPECT_EQ(Db->VideoRegistry->GetSecondaryStorageSize(), 0);
}

// A registry that records the progress points of its statistics, and breaks
// the walk off at breakAt.
class TProgressRecordingRegistry : public TRegistry {
public:
    // The separate name keeps this registry's files apart from those of the collection's own font
    // registry.
    explicit TProgressRecordingRegistry(TDatabase *owner) : TRegistry(rtFont, QStringLiteral("fonts2"), owner) {}
    QList<int> Points;
    // Positions start at 1, so 0 matches no progress point and the walk runs to its end.
    int BreakAt = 0;

protected:
    bool SizeProgress(TProgressBox &box, int position, const TRegistrySizeStats &stats) override
    {
        // Recorded before the decision, so the point at which the walk breaks off is in the list
        // as well.
        Points << position;
        // False ends the walk. At BreakAt the base class is not asked at all.
        return position != BreakAt && TRegistry::SizeProgress(box, position, stats);
    }
};

TEST_F(RegistrySelections, StatisticsShowProgressEveryFiftyPositions)
{
    TProgressRecordingRegistry registry(Db.get());
    // Padding makes each name four characters long, m001 to m120, which gives the text total of
    // 120 * 4 = 480.
    for (int i = 1; i <= 120; ++i)
        Member(registry, QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0')), 0, 0);
    TRegistrySizeStats stats;
    EXPECT_TRUE(registry.ComputeRegistrySize(stats));
    // The end at 120 is no multiple of 50 and gets no progress point of its own.
    EXPECT_EQ(registry.Points, (QList<int>{50, 100}));
    EXPECT_EQ(stats.FormatCount[0], 120);
    EXPECT_EQ(stats.TextSize[0], 120 * 4);
    // A break ends the walk where it is.
    registry.Points.clear();
    registry.BreakAt = 50;
    EXPECT_FALSE(registry.ComputeRegistrySize(stats));
    EXPECT_EQ(registry.Points, QList<int>{50});
    // Member 50 is counted before its progress point is reported, and the sums gathered so far
    // stay in the structure after a break.
    EXPECT_EQ(stats.FormatCount[0], 50);
}

} // namespace
