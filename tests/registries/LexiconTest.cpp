// The lexicon (words of texts with the texts as users), the phonetic pair
// (words and their transcriptions) and the translation registry.
#include "core/numeric/Queue.h"
#include "database/CollectionSettings.h"
#include "registries/lexicon/Lexicon.h"
#include "registries/lexicon/TranslationRegistry.h"
#include "registries/lexicon/TwinRegistries.h"
#include "registries/RegistryFixture.h"
#include "registries/text/TextRegistry.h"

#include "database/RepairFixture.h"

namespace {

// A user appears once per entry, so a text that uses a word three times is listed three times.
QList<int32_t> Users(TRegistry &registry, int position)
{
    return MemberUsers(registry, position);
}

// Gives 0 for a missing name and discards whatever position a failed search has left in the
// variable.
int Position(TRegistry &registry, const QString &name)
{
    int position = 0;
    return registry.FindPosition(name, position) && position != 0 ? position : 0;
}

class Lexicon : public RegistryFixture {
protected:
    // The lexicon is filled only while this setting is on. It is shared by the whole program, so
    // the destructor puts the earlier value back for the tests that follow.
    Lexicon() { SettingsInForce.CompileLexicon = true; }
    ~Lexicon() override { SettingsInForce.CompileLexicon = FWasOn; }
    TMessageRecorder Messages;
    TLexiconRegistry Words;

private:
    // Member initialisers run before the constructor's body, so this holds the setting as it was
    // before the body switches it on.
    bool FWasOn = SettingsInForce.CompileLexicon;
};

} // namespace

TEST(LexiconWords, GetWordCutsAtSeparatorsHyphensAndApostrophes)
{
    const struct {
        QString phrase;
        QStringList words;
    } cases[] = {
        {QStringLiteral("x-ray\u2019s"), {"x", "ray", "s"}},
        {QStringLiteral("  Cat, cat\u2013and CAT. "), {"Cat", "cat", "and", "CAT"}},
        {QStringLiteral("under_score [x]"), {"under_score", "[x]"}},
        {QStringLiteral(" .,;- "), {}},
    };
    for (const auto &c : cases) {
        QString phrase = c.phrase;
        QStringList words;
        // GetWord cuts the word it returns off the front of the phrase, so repeated calls walk
        // through the text until an empty word ends the loop. Underscores and square brackets
        // count as parts of a word, while an en dash separates words. A phrase of separators alone
        // gives no word but is used up as well.
        for (QString w = GetWord(phrase); !w.isEmpty(); w = GetWord(phrase))
            words << w;
        EXPECT_EQ(words, c.words) << c.phrase.toStdString();
        EXPECT_TRUE(phrase.isEmpty());
    }
}

TEST_F(Lexicon, WordsAreLowerCasedWithOneUserEntryPerOccurrenceAndRemovedAgain)
{
    Words.AddToLexicon(QStringLiteral("Cat cat and CAT"), 7);
    Words.AddToLexicon(QStringLiteral("a cat"), 9);
    const int cat = Position(Words, "cat"), conj = Position(Words, "and");
    ASSERT_NE(cat, 0);
    ASSERT_NE(conj, 0);
    EXPECT_EQ(Position(Words, "Cat"), 0); // only the lower-cased form is a member
    // The six words of the two texts make three members, since Cat, cat, CAT and the second text's
    // cat share one.
    EXPECT_EQ(Words.GetLastPosition(), 3);  // cat, and, a
    EXPECT_EQ(Users(Words, cat), (QList<int32_t>{7, 7, 7, 9}));
    EXPECT_EQ(Users(Words, conj), QList<int32_t>{7});

    // Removal takes text 7 off every word once per word; unknown words are
    // skipped.
    Words.RemoveFromLexicon(QStringLiteral("Cat and CAT zebra"), 7);
    // Text 7 had three entries for cat; the removed phrase contains the word twice, so one is
    // left. The word "and" had a single entry and goes with it, as a word without users is no
    // longer a member.
    EXPECT_EQ(Users(Words, cat), (QList<int32_t>{7, 9}));
    EXPECT_EQ(Position(Words, "and"), 0);
    EXPECT_EQ(Position(Words, "zebra"), 0);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Lexicon, NothingChangesWhileNoLexiconIsCompiled)
{
    SettingsInForce.CompileLexicon = false;
    TTextRegistry texts(rtText, "text");
    const int text = texts.AddMember("Dog bites man");
    Words.AddToLexicon(QStringLiteral("Dog bites man"), text);
    EXPECT_EQ(Words.GetLastPosition(), 0);
    // With the setting off a text counts as registered although none of its words is in the
    // lexicon; otherwise each text would be reported as faulty.
    EXPECT_TRUE(Words.IsTextRegistered(texts, text));
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Lexicon, ATextIsRegisteredOnlyWhenEveryWordHasItAsUser)
{
    TTextRegistry texts(rtText, "text");
    const int text = texts.AddMember("Dog bites man");
    Words.AddToLexicon(QStringLiteral("Dog bites man"), text);
    EXPECT_TRUE(Words.IsTextRegistered(texts, text));
    EXPECT_EQ(Messages.Shown(), 0);

    // The words dog and man still have the text as user. One missing word is enough to fail the
    // check, and it gives one message that names the word.
    Words.RemoveFromLexicon(QStringLiteral("bites"), text);
    EXPECT_FALSE(Words.IsTextRegistered(texts, text));
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Unregistered user of Lexicon registry member:")) << Messages.Last().toStdString();
    EXPECT_TRUE(Messages.Last().contains("bites"));
}

TEST_F(Lexicon, TheTextRegistryFeedsItsLexicon)
{
    TTextRegistry texts(rtText, "text");
    // This link is what makes AddMember and DeleteMember pass a text's words on to the lexicon;
    // the test itself never calls AddToLexicon.
    texts.LexiconRegistry = &Words;
    const int text = texts.AddMember("Red fox");
    EXPECT_EQ(Users(Words, Position(Words, "fox")), QList<int32_t>{text});
    texts.DeleteMember(text, false);
    EXPECT_EQ(Position(Words, "fox"), 0);
    EXPECT_EQ(Position(Words, "red"), 0);
}

// ---- The phonetic pair ----

class PhoneticPair : public RegistryFixture {
protected:
    // The single letters are there for spelling out abbreviations: n, a, t and o are what NATO
    // needs.
    PhoneticPair()
    {
        for (const auto &[word, sound] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"dog", "dOg"}, {"hot", "hOt"}, {"a", "ej"}, {"n", "en"}, {"o", "ou"}, {"t", "ti"}})
            Pair.AddItem(word, sound);
    }
    TMessageRecorder Messages;
    TTwinRegistries Pair{"Phonetics"};
};

TEST_F(PhoneticPair, ThePairsNameIsCutToSevenCharacters)
{
    // "Phonetics" loses its last two letters, and the digit of the twin follows: 7 + 1 = 8
    // characters.
    EXPECT_EQ(Pair.Twin1->GetRegistryFileName(), Doubles.ProgramDir() + "/phonetic/Phoneti1");
    EXPECT_EQ(Pair.Twin2->GetRegistryFileName(), Doubles.ProgramDir() + "/phonetic/Phoneti2");
    EXPECT_EQ(Pair.Twin1->Twin, Pair.Twin2.get());
    EXPECT_EQ(Pair.Twin2->Parent, &Pair);
}

TEST_F(PhoneticPair, WordTranscriptions)
{
    // A word with a hyphen is looked up part by part, and a possessive s adds a z. An unknown word
    // gives a question mark per letter, five for zebra, but 31 characters give just one. An
    // unknown word in capitals is spelled from its letters: n, a, t, o become en, ej, ti, ou, in
    // quotes.
    const struct {
        QString word, transcription;
    } cases[] = {
        {"dog", "dOg"},
        {"Dog", "dOg"},          // just after dog in the name order
        {"dog's", "dOgz"},
        {"dog'", "dOg"},
        {"hot-dog", "hOt-dOg"},
        {QString(31, u'x'), "?"},
        {"zebra", "?????"},
        {"NATO", "\"en ej ti ou\""},
        {"0abc", "?"},           // sorts first
    };
    for (const auto &c : cases)
        EXPECT_EQ(Pair.GetWordTranscription(c.word), c.transcription) << c.word.toStdString();
    EXPECT_EQ(Pair.GetTranscription(" Hot dog, NATO! "), "hOt dOg \"en ej ti ou\"");
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(PhoneticPair, MembersPointAtTheirPartnersAndANewTranscriptionReplacesTheOld)
{
    const int dog = Position(*Pair.Twin1, "dog");
    const int sound = Position(*Pair.Twin2, "dOg");
    // In these registries the slot is not a file number but the position of the partner in the
    // other twin.
    EXPECT_EQ(Pair.Twin1->SlotFromPosition(dog), sound);
    EXPECT_EQ(Pair.Twin2->SlotFromPosition(sound), dog);
    EXPECT_EQ(Pair.WordFromPosition(sound), "dog");

    // A shared transcription, then a word moved to a new one.
    const int hound = Pair.AddItem("hound", "dOg");
    QList<QPair<QString, int>> partners;
    Pair.CollectUsers(2, sound, partners);
    EXPECT_EQ(partners, (QList<QPair<QString, int>>{{"dog", dog}, {"hound", hound}}));

    EXPECT_EQ(Pair.AddItem("dog", "dAg"), dog);
    const int newSound = Position(*Pair.Twin2, "dAg");
    EXPECT_EQ(Pair.TranscriptionFromPosition(dog), "dAg");
    EXPECT_EQ(Users(*Pair.Twin1, dog), QList<int32_t>{newSound});
    // Moving dog to its new transcription takes it off the old one. The slot of the old
    // transcription pointed at dog, so it has to turn to hound, the word that remains; otherwise
    // it would lead to a word that is pronounced differently.
    EXPECT_EQ(Users(*Pair.Twin2, sound), QList<int32_t>{hound});
    EXPECT_EQ(Pair.Twin2->SlotFromPosition(sound), hound);

    // The word puppy is not in the pair yet, so replacing must also be able to add.
    Pair.ReplaceMember("puppy", "pApi");
    EXPECT_EQ(Pair.GetWordTranscription("puppy"), "pApi");
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(PhoneticPair, DeletingAWordTakesItOffItsTranscription)
{
    // A second word for the same transcription, so that the transcription still has a user once
    // hound is deleted.
    const int hound = Pair.AddItem("hound", "dOg");
    const int sound = Position(*Pair.Twin2, "dOg");
    Pair.Twin1->DeleteTwinMember(hound, false);
    EXPECT_TRUE(Pair.Twin1->IsDeleted(hound));
    EXPECT_EQ(Users(*Pair.Twin2, sound), QList<int32_t>{Position(*Pair.Twin1, "dog")});
}

// ---- Translations ----

class Translations : public CollectionFixture {};

TEST_F(Translations, TheUsersOfATranslationAreThoseOfItsText)
{
    ASSERT_TRUE(CreateCollection());
    // The users are elements of the collection.
    for (int element = 2; element <= 8; ++element)
        ASSERT_EQ(Db->AddNewElement(-1, 1, dmOnNode, etTopic), element);
    const int text = Db->TextRegistry->AddMemberWithUser("hello", 5);
    // The same text again adds user 8 to the member that already has user 5 and makes no second
    // member.
    Db->TextRegistry->AddMemberWithUser("hello", 8);
    TTranslationRegistry translations("trans", Db.get());
    // A translation has the same position as its text, so the registry is first filled up to that
    // position and the member then renamed. No user is added to the translations: the list below
    // comes from the text registry.
    translations.FillEmpty(text);
    translations.RenameMember(text, "hallo", false);
    EXPECT_EQ(Users(translations, text), (QList<int32_t>{5, 8}));
    CheckInvariants();
}
