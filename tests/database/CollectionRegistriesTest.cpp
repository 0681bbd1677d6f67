// The collection's set of registries: made at open, found by type code,
// freed at close; the optional translation and phonetic registries; the
// registry seam of the core; the default fonts.
#include "database/CollectionFixture.h"
#include "registries/lexicon/TwinRegistries.h"

#include "platform/IniFile.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Creates an empty file, or empties one that exists. The folders are made first because
// QFile::open does not create them. A failed ASSERT_TRUE returns from this helper only: the test
// is marked as failed, but the caller runs on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Each test starts with a new collection already open, so the registry pointers of Db can be read
// from the first line of the body. When the creation fails, the fatal assertion in SetUp keeps the
// body from running at all.
class CollectionRegistries : public CollectionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    // Reopens the collection with its language settings.
    bool ReopenWithLanguage(const QString &translation, const QString &phonetics)
    {
        // The collection is closed before its settings file is changed, because closing writes
        // that file itself and would overwrite an earlier edit. The inner block ends the life of
        // ini before Open reads the file.
        Db->CloseDatabase();
        {
            TIniFile ini(CollectionFolder() + "/collection.ini");
            ini.WriteString("Language", "System Translation", translation);
            ini.WriteString("Language", "Phonetic Transcription", phonetics);
        }
        return Open(CollectionFile());
    }
    QString PhoneticFolder() const { return Doubles.ProgramDir() + "/phonetic"; }
    // The full report for a type code without a registry, with the code as a decimal number; type
    // 12 gives a text that starts with "Registry not initialized for RType=12". Tests compare the
    // whole text, line breaks included.
    QString RegistryNotInitialized(int type) const
    {
        return QString("Registry not initialized for RType=%1\r\nClose Quorvalen!\r\nUsing text registry").arg(type);
    }
};

} // namespace

TEST_F(CollectionRegistries, EveryTypeCodeFindsItsRegistry)
{
    // The file name is listed apart from the type since the two can differ: rtBinary is kept in
    // "Program" and rtOLE in "Ole".
    struct Case {
        int type;
        TRegistry *registry;
        const char *file;
    };
    // The table copies the pointers as they are now, so it holds good only while this collection
    // stays open.
    const QList<Case> cases = {
        {rtText, Db->TextRegistry, "Text"},          {rtFont, Db->FontRegistry, "Font"},
        {rtLexicon, Db->LexiconRegistry, "Lexicon"}, {rtImage, Db->ImageRegistry, "Image"},
        {rtSound, Db->SoundRegistry, "Sound"},       {rtVideo, Db->VideoRegistry, "Video"},
        {rtScript, Db->ScriptRegistry, "Script"},    {rtStyle, Db->StyleRegistry, "Style"},
        {rtBinary, Db->BinaryRegistry, "Program"},   {rtTemplate, Db->TemplateRegistry, "Template"},
        {rtComment, Db->CommentRegistry, "Comment"}, {rtOLE, Db->OLERegistry, "Ole"},
        {rtConcept, Db->ConceptRegistry, "Concept"}, {rtLink, Db->LinkRegistry, "Link"},
        {rtTasklist, Db->TasklistRegistry, "Tasklist"}, {rtReference, Db->ReferenceRegistry, "Reference"},
    };
    // Equal pointers collapse into one entry of the set. Its size can match the number of cases
    // only when no two types share a registry.
    QSet<TRegistry *> distinct;
    for (const Case &c : cases) {
        // Fatal on purpose: the lines below read through the pointer.
        ASSERT_NE(c.registry, nullptr) << c.type;
        EXPECT_EQ(Db->RegistryFromRType(c.type), c.registry) << c.type;
        EXPECT_EQ(c.registry->TheType, c.type);
        EXPECT_EQ(c.registry->RegistryName, c.file);
        EXPECT_EQ(c.registry->GetRegistryFileName(), CollectionFolder() + "/registry/" + c.file);
        distinct.insert(c.registry);
    }
    EXPECT_EQ(distinct.size(), cases.size());
    EXPECT_EQ(Messages.Shown(), 0);
    // A new collection has no translation and no phonetic registry, as both settings default to
    // none. That is also why their type codes are among the unanswered ones further down.
    EXPECT_EQ(Db->TranslationRegistry, nullptr);
    EXPECT_EQ(Db->PhoneticRegistry, nullptr);
    // The collection's first tasklist is the current one.
    EXPECT_NE(Db->Tasklist, nullptr);
    EXPECT_EQ(Db->CurrentTasklistName(), QStringLiteral("Tasks"));

    // Codes without a registry report and give the text registry.
    for (int type : {int(rtNone), int(rtTranslation), int(rtPhonetic1), int(rtPhonetic2), 20, -1}) {
        // The lookup has to come before the look at Messages, because the lookup is what produces
        // the report. The numbers 20 and -1 take the same path as the known codes without a
        // registry: a message, and the text registry instead of a null pointer.
        EXPECT_EQ(Db->RegistryFromRType(type), Db->TextRegistry) << type;
        EXPECT_EQ(Messages.Last(), RegistryNotInitialized(type));
    }
    CheckInvariants();
}

// A component type leads to the registry that keeps the files of such components. The mapping is
// not one to one: the four text kinds share the text registry.
TEST_F(CollectionRegistries, ComponentTypesFindTheRegistryOfTheirFiles)
{
    EXPECT_EQ(Db->RegistryFromCType(ctImage), Db->ImageRegistry);
    EXPECT_EQ(Db->RegistryFromCType(ctSound), Db->SoundRegistry);
    EXPECT_EQ(Db->RegistryFromCType(ctVideo), Db->VideoRegistry);
    EXPECT_EQ(Db->RegistryFromCType(ctScript), Db->ScriptRegistry);
    EXPECT_EQ(Db->RegistryFromCType(ctBinary), Db->BinaryRegistry);
    EXPECT_EQ(Db->RegistryFromCType(ctOLE), Db->OLERegistry);
    for (TComponentType text : {ctText, ctSpell, ctRTF, ctHTM})
        EXPECT_EQ(Db->RegistryFromCType(text), Db->TextRegistry);
    // Checked before the shape is looked up, since that lookup does report. At this point the ten
    // lookups above must all have been silent.
    EXPECT_EQ(Messages.Shown(), 0);
    // A shape keeps no files: the missing registry of type 0 is reported.
    EXPECT_EQ(Db->RegistryFromCType(ctEllipse), Db->TextRegistry);
    EXPECT_EQ(Messages.Last(), RegistryNotInitialized(0));
    CheckInvariants();
}

// Db outlives its collection and can open another one, so closing has to clear the pointers as
// well as free the registries. A pointer left behind would look like an open registry to code that
// tests it for null.
TEST_F(CollectionRegistries, ClosingFreesEveryRegistry)
{
    Db->CloseDatabase();
    for (TRegistry *registry :
         {Db->TextRegistry, Db->CommentRegistry, Db->FontRegistry, Db->ReferenceRegistry, Db->LexiconRegistry,
          Db->OLERegistry, Db->ImageRegistry, Db->SoundRegistry, Db->VideoRegistry, Db->StyleRegistry,
          Db->ScriptRegistry, Db->BinaryRegistry, Db->TemplateRegistry, Db->ConceptRegistry, Db->LinkRegistry,
          Db->TasklistRegistry, Db->TranslationRegistry})
        EXPECT_EQ(registry, nullptr);
    // The phonetic registry holds a pair, Twin1 and Twin2, and is therefore compared apart from
    // the list of single registries.
    EXPECT_EQ(Db->PhoneticRegistry, nullptr);
    CheckInvariants();
}

TEST_F(CollectionRegistries, MembersSurviveClosingAndOpening)
{
    // The users are elements of the collection.
    const int first = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    const int second = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    // Fixes the numbers that serve as users below. The parent is element 1, so the first two new
    // elements must be 2 and 3.
    ASSERT_EQ(std::pair(first, second), std::pair(2, 3));
    const int title = Db->TextRegistry->AddMemberWithUser("A title", 2);
    const int image = Db->ImageRegistry->AddMemberWithUser("cat", 3);
    Db->ImageRegistry->SetFormat(image, 5);
    Db->CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile()));
    // GetName gets a variable of its own, so title stays usable as the member's number for
    // IsRegistered, whatever the call does to its argument.
    int position = title;
    EXPECT_EQ(Db->TextRegistry->GetName(position), "A title");
    EXPECT_TRUE(Db->TextRegistry->IsRegistered(title, 2, false));
    position = image;
    EXPECT_EQ(Db->ImageRegistry->GetName(position), "cat");
    EXPECT_EQ(Db->ImageRegistry->GetFormat(position), 5);
    EXPECT_EQ(Db->ImageRegistry->GetFirstUser(image), 3);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

// ---- Translation ----

TEST_F(CollectionRegistries, TranslationRegistryFromTheSettings)
{
    ASSERT_TRUE(ReopenWithLanguage("Spanish", "NONE"));
    ASSERT_NE(Db->TranslationRegistry, nullptr);
    // While the registry is open its type code is answered directly, without the fallback to the
    // text registry and its message.
    EXPECT_EQ(Db->RegistryFromRType(rtTranslation), Db->TranslationRegistry);
    EXPECT_EQ(Db->TranslationRegistry->TheType, rtTranslation);
    // Translation registries lie in the "translat" folder of the collection, under the name from
    // the settings. Phonetic ones lie under the program's folder instead.
    EXPECT_EQ(Db->TranslationRegistry->GetRegistryFileName(), CollectionFolder() + "/translat/Spanish");
    EXPECT_TRUE(QFileInfo(CollectionFolder() + "/translat/Spanish.ptr").isFile());
    // A translation registry that holds nothing leaves no files behind.
    Db->CloseDatabase();
    EXPECT_FALSE(QFileInfo::exists(CollectionFolder() + "/translat/Spanish.ptr"));

    for (const QString &none : QStringList{"none", "NONE", "None", ""}) {
        // The word for no registry is recognised in any letter case, and an empty name counts the
        // same. In the first round the collection is already closed, so the helper's own
        // CloseDatabase must also work on a closed collection.
        ASSERT_TRUE(ReopenWithLanguage(none, none));
        EXPECT_EQ(Db->TranslationRegistry, nullptr) << none.toStdString();
        EXPECT_EQ(Db->PhoneticRegistry, nullptr) << none.toStdString();
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    CheckInvariants();
}

TEST_F(CollectionRegistries, ADeletedTextTakesItsTranslationAlong)
{
    ASSERT_TRUE(ReopenWithLanguage("Spanish", "NONE"));
    TRegistry &texts = *Db->TextRegistry;
    TRegistry &translation = *Db->TranslationRegistry;
    const int cat = texts.AddMemberWithUser("cat", 1);
    const int dog = texts.AddMemberWithUser("dog", 1);
    // A translation is stored under the member number of its text: naming member cat here gives
    // the translation of text cat. That shared number is what lets a deletion in the text registry
    // find its counterpart.
    translation.RenameMember(cat, "gato", false);
    translation.RenameMember(dog, "perro", false);
    texts.DeleteMember(cat, false);
    EXPECT_TRUE(translation.IsDeleted(cat));
    int position = dog;
    // Deleting cat must leave its neighbour alone, so the translation of dog is still there.
    EXPECT_EQ(translation.GetName(position), "perro");
    // A text that loses its last user goes too, and with it its translation.
    position = dog;
    // User 1 is the only user dog was given. Taking it away leaves the member without users, which
    // deletes it in both registries with no call of DeleteMember.
    texts.RemovePositionUser(position, 1);
    EXPECT_TRUE(texts.IsDeleted(dog));
    EXPECT_TRUE(translation.IsDeleted(dog));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
}

TEST_F(CollectionRegistries, AMembersFirstUserIsShownAndListedByTheCollection)
{
    const int e = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    const int image = Db->ImageRegistry->AddMemberWithUser("cat", e);
    int at = image;
    // Element 1 becomes the second user of the image; e was there first and stays the one to be
    // shown.
    Db->ImageRegistry->AddPositionUser(at, 1);
    Db->ImageRegistry->GoToElementByPosit(image);
    EXPECT_EQ(Doubles.ElementWindow.ShownElements, QList<int>({e}));
    // A first user that is no element shows nothing.
    const int orphan = Db->ImageRegistry->AddMemberWithUser("dog", 999);
    // The list of shown elements still holds the single entry from before, which proves that user
    // 999 led to no call of the window.
    Db->ImageRegistry->GoToElementByPosit(orphan);
    EXPECT_EQ(Doubles.ElementWindow.ShownElements, QList<int>({e}));
    QList<TUserLine> lines;
    Db->ImageRegistry->CollectUsers(image, lines);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].Text, Db->ElementDescription(e));
    // The lines follow the order in which the users were added: e first, then 1.
    EXPECT_EQ(lines[1].User, 1);
    // The lexicon names its users by their texts.
    const int text = Db->TextRegistry->AddMemberWithUser("black cat", e);
    // The user of a word is the number of a text member, not of an element.
    const int word = Db->LexiconRegistry->AddMemberWithUser("cat", text);
    // The list from the image is passed in again and comes back with one line, so CollectUsers
    // replaces its content and does not append to it.
    Db->LexiconRegistry->CollectUsers(word, lines);
    ASSERT_EQ(lines.size(), 1);
    // Both places marked %1 take the same number. For text member 3 the line reads "#3: Text #3:
    // black cat".
    EXPECT_EQ(lines[0].Text, QString("#%1: Text #%1: black cat").arg(text));
}

// Names from the settings become file names: only a plain name is taken;
// anything else is reported once and counts as "None", and no file appears
// outside its folder.
TEST_F(CollectionRegistries, RegistryNamesThatAreNoPlainFileNamesCountAsNone)
{
    const QStringList bad = {"../escape", "a/b", "..", "x\\y", "*", "sp?nish", QString("tab\there"),
                             QString("nul") + QChar(1)};
    for (const QString &name : bad) {
        // Messages gathers over all rounds, so the count is taken first and only the texts after
        // it belong to this name.
        const int shown = Messages.Shown();
        ASSERT_TRUE(ReopenWithLanguage(name, name)) << name.toStdString();
        EXPECT_EQ(Db->TranslationRegistry, nullptr) << name.toStdString();
        EXPECT_EQ(Db->PhoneticRegistry, nullptr) << name.toStdString();
        // The setting in memory is changed to "None" as well, so the refused name is not carried
        // on.
        EXPECT_EQ(Db->SystemTranslation, "None");
        EXPECT_EQ(Db->Phonetics, "None");
        const QStringList reports = Messages.Texts.mid(shown);
        // One report for each of the two settings, translation before phonetics. The check is
        // fatal because the lines below index the list.
        ASSERT_EQ(reports.size(), 2) << reports.join("\n").toStdString();
        EXPECT_EQ(reports[0], "Invalid translation registry name: \"" + name
                                  + "\"\r\nA registry name cannot hold folders, \"..\", wildcards or control "
                                    "characters\r\nUsing None");
        EXPECT_TRUE(reports[1].startsWith("Invalid phonetic registry name: \"" + name + "\""));
    }
    // These are the places where a followed "../escape" would land. From the "translat" folder one
    // step up is the collection folder; from the phonetic folder it is the program folder, where
    // the first file of a pair gets the digit 1.
    EXPECT_FALSE(QFileInfo::exists(CollectionFolder() + "/escape.ptr"));
    EXPECT_FALSE(QFileInfo::exists(CollectionFolder() + "/translat"));
    EXPECT_FALSE(QFileInfo::exists(Doubles.ProgramDir() + "/escape1.ptr"));
    CheckInvariants();
}

// ---- Phonetic pair ----

TEST_F(CollectionRegistries, PhoneticPairNeedsBothFiles)
{
    // With the first file alone the pair counts as absent, so the lookup below falls back to the
    // text registry and reports code 12.
    touch(PhoneticFolder() + "/English1.rtx");
    ASSERT_TRUE(ReopenWithLanguage("None", "English"));
    EXPECT_EQ(Db->PhoneticRegistry, nullptr);
    EXPECT_EQ(Db->RegistryFromRType(rtPhonetic1), Db->TextRegistry);
    EXPECT_EQ(Messages.Last(), RegistryNotInitialized(12));

    touch(PhoneticFolder() + "/English2.rtx");
    ASSERT_TRUE(ReopenWithLanguage("None", "English"));
    ASSERT_NE(Db->PhoneticRegistry, nullptr);
    TRegistry *words = Db->RegistryFromRType(rtPhonetic1);
    TRegistry *sounds = Db->RegistryFromRType(rtPhonetic2);
    // The pair owns its two registries through smart pointers. RegistryFromRType hands out plain
    // pointers to them, which become invalid when the collection closes.
    EXPECT_EQ(words, Db->PhoneticRegistry->Twin1.get());
    EXPECT_EQ(sounds, Db->PhoneticRegistry->Twin2.get());
    EXPECT_EQ(words->GetRegistryFileName(), PhoneticFolder() + "/English1");
    EXPECT_EQ(sounds->GetRegistryFileName(), PhoneticFolder() + "/English2");
    CheckInvariants();
}

TEST_F(CollectionRegistries, OlderPhoneticFilesAreRenamedAndOpened)
{
    touch(PhoneticFolder() + "/German1.reg");
    touch(PhoneticFolder() + "/German2.reg");
    // The setting says "german" and the files say "German", so the pair has to be found without
    // regard to case. The renamed files keep the spelling they had on disk.
    ASSERT_TRUE(ReopenWithLanguage("None", "german"));
    ASSERT_NE(Db->PhoneticRegistry, nullptr);
    EXPECT_TRUE(QFileInfo(PhoneticFolder() + "/German1.rtx").isFile());
    EXPECT_TRUE(QFileInfo(PhoneticFolder() + "/German2.rtx").isFile());
    EXPECT_FALSE(QFileInfo::exists(PhoneticFolder() + "/German1.reg"));
    EXPECT_FALSE(QFileInfo::exists(PhoneticFolder() + "/German2.reg"));
    CheckInvariants();
}

TEST_F(CollectionRegistries, PhoneticPairUsesSevenCharactersOfItsName)
{
    // The files carry the full ten letters, which lets the pair open. The registry names take the
    // first seven and add the digit: "Portuguese" becomes "Portugu1" and "Portugu2".
    touch(PhoneticFolder() + "/Portuguese1.rtx");
    touch(PhoneticFolder() + "/Portuguese2.rtx");
    ASSERT_TRUE(ReopenWithLanguage("None", "Portuguese"));
    ASSERT_NE(Db->PhoneticRegistry, nullptr);
    EXPECT_EQ(Db->PhoneticRegistry->Twin1->RegistryName, "Portugu1");
    EXPECT_EQ(Db->PhoneticRegistry->Twin2->RegistryName, "Portugu2");
    CheckInvariants();
}

// ---- The core's registry seam ----

TEST_F(CollectionRegistries, CoreSeesTheFileSpaceOfTheOpenCollection)
{
    // This reference is used across a close and a reopening, so the object that answers must stay
    // the same as long as Db lives.
    TRegistryServices &registries = Services().Registries();
    EXPECT_EQ(registries.PrimarySpace(), CollectionFolder());
    // Without a secondary location in the settings, the collection folder serves as both spaces.
    EXPECT_EQ(registries.SecondarySpace(), CollectionFolder());
    EXPECT_EQ(registries.RegistryTypeName(rtOLE), "OLE");
    EXPECT_EQ(registries.RegistryTypeName(rtPhonetic2), "phonetic transcription");
    // The two directions are not inverse. The type is displayed as "OLE", but only the lower-case
    // "ole" is read back; the displayed form gives rtNone.
    EXPECT_EQ(registries.RegistryTypeFromName("ole"), rtOLE);
    EXPECT_EQ(registries.RegistryTypeFromName("OLE"), rtNone);

    const QString secondary = CollectionsFolder() + "/storage";
    QDir().mkpath(secondary + "/elements");
    Db->CloseDatabase();
    // With no collection open there is no space to name, and the answer is an empty text.
    EXPECT_EQ(registries.PrimarySpace(), "");
    {
        TIniFile ini(CollectionFolder() + "/collection.ini");
        ini.WriteString("Storage", "Secondary", secondary);
    }
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Services().Registries().SecondarySpace(), secondary);

    // Only the process-wide collection object answers; its end restores what
    // was there before.
    {
        // A database made with false does not take over the registry services, so the address is
        // unchanged while it exists.
        TDatabase import(false);
        EXPECT_EQ(&Services().Registries(), &registries);
    }
    Db->CloseDatabase();
    // The end of Db gives the services back to the fixture's own object. The reference taken at
    // the start is not used after this.
    Db.reset();
    EXPECT_EQ(&Services().Registries(), &Doubles.Registries);
}

// ---- Fonts ----

TEST_F(CollectionRegistries, DefaultAndTranslationFonts)
{
    TFont font;
    font.Name = "Serif";
    font.Size = 14;
    // The last argument picks the font: false sets the one for questions, true the one for
    // answers. The answer font must therefore still differ after this call.
    Db->ModifyDefaultFont(font, false);
    EXPECT_EQ(Db->QuestionFont, font);
    EXPECT_NE(Db->AnswerFont, font);
    font.Size = 16;
    Db->ModifyDefaultFont(font, true);
    EXPECT_EQ(Db->AnswerFont, font);

    TFont shown = font;
    Db->TranslationFontName.clear();
    // Without a translation font name the font passed in stays as it was.
    Db->SetTranslationFont(shown);
    EXPECT_EQ(shown, font);
    Db->TranslationFontName = "Noto Sans";
    Db->TranslationFontCharset = 238;
    // With a name set, only name and charset are replaced; the size of 16 comes from the font
    // passed in.
    Db->SetTranslationFont(shown);
    EXPECT_EQ(shown.Name, "Noto Sans");
    EXPECT_EQ(shown.Charset, 238);
    EXPECT_EQ(shown.Size, 16);
    CheckInvariants();
}
