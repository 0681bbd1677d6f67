// Registry, translation and transcription texts read back into the
// collection's registries.
#include "database/CollectionFixture.h"
#include "exchange/text/RegistryTextImport.h"
#include "registries/Registry.h"
#include "registries/lexicon/TwinRegistries.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Gives each test a new collection of its own and builds the text files to import in memory.
class RegistryTexts : public CollectionFixture {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use Db without
    // checking it.
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    static std::unique_ptr<QBuffer> Text(const QStringList &lines)
    {
        // The data has to be set before the buffer is opened, since QBuffer ignores setData while
        // it is open.
        auto b = std::make_unique<QBuffer>();
        b->setData((lines.join("\r\n") + "\r\n").toUtf8());
        b->open(QIODevice::ReadOnly);
        return b;
    }
    QString Name(TRegistry &r, int position) { return r.GetName(position); }
};

TEST(TranslationMerging, AlternativesAreKeptOnceAtTheirLastPlace)
{
    // Old alternatives that the new text lacks come first, then the new text in its own order: "a
    // / b" with "a" leaves "b" in front and gives "b / a". White space and line ends around an
    // alternative are dropped, and an empty old text adds no separator.
    struct TCase {
        QString Old, New, Merged;
    } cases[] = {{"a / b", "b / c", "a / b / c"},
                 {"a", "a", "a"},
                 {"a / b", "a", "b / a"},
                 {" x \r\n", "y", "x / y"},
                 {"", "y", "y"}};
    for (const TCase &c : cases) {
        // The string goes in as the new translation and comes out as the merged one.
        QString merged = c.New;
        MergeTranslations("text", c.Old, merged);
        EXPECT_EQ(merged, c.Merged) << c.Old.toStdString() << " + " << c.New.toStdString();
    }
}

TEST(RegistryTextHeaders, PositionsAndBlockWords)
{
    // A record header needs five asterisks and a number after "Pos="; four asterisks or "x" are
    // refused.
    int position = 0;
    EXPECT_TRUE(IsRegistryRecordHeader("***** #3 Text (Pos=42)", position));
    EXPECT_EQ(position, 42);
    EXPECT_FALSE(IsRegistryRecordHeader("***** #3 Text (Pos=x)", position));
    EXPECT_FALSE(IsRegistryRecordHeader("**** #3 Text (Pos=4)", position));
    // The word before the bracket must be the one asked for, which tells a translation block from
    // the text block of the same record.
    EXPECT_TRUE(IsTextBlockHeader("***** #3 Transl (Pos=4)", "Transl"));
    EXPECT_FALSE(IsTextBlockHeader("***** #3 Text (Pos=4)", "Transl"));
}

TEST_F(RegistryTexts, EditedTextsReplaceTheMembersByPosition)
{
    TRegistry &texts = *Db->TextRegistry;
    const int a = texts.AddMember("Alpha text");
    const int b = texts.AddMember("Beta text");
    const int c = texts.AddMember("Gamma text");
    // The deleted member keeps its position, so the file can still name it; its record must not
    // bring it back.
    texts.DeleteMember(c, false);
    auto file = Text({"***** #1 Text (Pos=" + QString::number(a) + ")", "Alpha text", "*********************", "",
                      "***** #2 Text (Pos=" + QString::number(b) + ")", "Beta", "second line",
                      "*********************", "", "***** #3 Text (Pos=" + QString::number(c) + ")", "Gamma",
                      "*********************"});
    const TRegistryTextCounts counts = ImportRegistryTexts(&texts, *file);
    // The records of a and b count as imported, but only b as replaced, since a already reads the
    // same. The deleted c counts in neither.
    EXPECT_EQ(counts.Imported, 2);
    EXPECT_EQ(counts.Replaced, 1);
    EXPECT_EQ(Name(texts, a), "Alpha text");
    EXPECT_EQ(Name(texts, b), "Beta\r\nsecond line");
    EXPECT_TRUE(texts.IsDeleted(c));
}

TEST_F(RegistryTexts, TranslationsAreImportedMergedPaddedOrLeftAlone)
{
    Db->SystemTranslation = "spanish";
    Db->CreateTranslationRegistry();
    ASSERT_NE(Db->TranslationRegistry, nullptr);
    TRegistry &texts = *Db->TextRegistry;
    TRegistry &translations = *Db->TranslationRegistry;
    const int house = texts.AddMember("house");
    // The fillers move tree well behind house, so the translation registry has to be lengthened
    // before "Baum" can stand at the position of its text.
    for (int i = 0; i < 30; ++i)
        texts.AddMember(QString("filler %1").arg(i));
    const int tree = texts.AddMember("tree");
    ASSERT_GT(tree, house);
    translations.FillEmpty(house);
    translations.RenameMember(house, "a / b", false);
    // The records are matched by their text, not by Pos: tree is listed as 2 and 3 but stands
    // behind the fillers. The spaces after "tree" do not prevent the match.
    auto file = Text({"***** #1 Text (Pos=1)", "house", "***** #1 Transl (Pos=1)", "b / c", "**********",
                      "***** #2 Text (Pos=2)", "tree  ", "***** #2 Transl (Pos=2)", " Baum ", "**********",
                      "***** #3 Text (Pos=3)", "tree", "***** #3 Transl (Pos=3)", "???", "**********",
                      "***** #4 Text (Pos=4)", "no such text", "***** #4 Transl (Pos=4)", "x", "**********"});
    const TRegistryTextCounts counts = ImportTranslationText(*file);
    EXPECT_EQ(counts.Merged, 1);
    EXPECT_EQ(counts.Imported, 1);
    EXPECT_EQ(counts.Untranslated, 1);
    EXPECT_EQ(counts.NotFound, 1);
    EXPECT_EQ(Name(translations, house), "a / b / c");
    EXPECT_EQ(Name(translations, tree), "Baum");
    // Padded up to the text registry's size (smaller than tree + 500).
    EXPECT_EQ(translations.GetLastPosition(), texts.GetLastPosition());
}

TEST_F(RegistryTexts, TranscriptionsOfNewWordsAddTheWord)
{
    // The collection frees its phonetic registries.
    Db->PhoneticRegistry = new TTwinRegistries("Phonetics");
    TTwinRegistries &phonetic = *Db->PhoneticRegistry;
    phonetic.AddItem("dog", "dOg");
    auto file = Text({"***** #1 Text (Pos=1)", "dog", "***** #1 Transcr (Pos=1)", "dAg", "**********",
                      "***** #2 Text (Pos=2)", "cat", "***** #2 Transcr (Pos=2)", "kat", "**********",
                      "***** #3 Text (Pos=3)", "owl", "***** #3 Transcr (Pos=3)", "???", "**********"});
    const TRegistryTextCounts counts = ImportTranscriptionText(*file);
    EXPECT_EQ(counts.Merged, 1);
    // A word missing from the registry counts as imported here, whereas the translation import
    // above counts an unknown text as not found.
    EXPECT_EQ(counts.Imported, 1);
    EXPECT_EQ(counts.Untranslated, 1);
    EXPECT_EQ(phonetic.GetWordTranscription("dog"), "dOg / dAg");
    EXPECT_EQ(phonetic.GetWordTranscription("cat"), "kat");
    int index = 0;
    // Without a transcription the word itself is not added either.
    EXPECT_FALSE(phonetic.Twin1->FindIndex("owl", index));
}

} // namespace
