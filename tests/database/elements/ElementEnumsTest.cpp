// The enumerations of element data with their values and names, the names of
// values and back, element descriptions, days, versions and A-Factors.
#include "database/elements/ElementEnums.h"

#include "database/CollectionFixture.h"
#include "core/text/StrUtils.h"
#include "registries/Registry.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// An enumerator's name as written and its value.
struct TValue {
    // Points at the literal that V makes from its argument, so it stays valid for the whole run
    // and nothing has to free it.
    const char *name;
    int value;
};
// #x keeps the enumerator as written, scope included, so a failure prints TCRStatus::Fixed in
// full. The explicit int cast also takes a scoped enumeration, which would not convert by itself.
#define V(x) TValue{#x, int(x)}

// Every value in the table is its place in the list.
void expectPlaces(const char *type, const std::vector<TValue> &values)
{
    // Checks the listed values alone: an enumerator missing from the end of a list goes unnoticed
    // here. The type name serves just the failure message.
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i].value, int(i)) << type << "::" << values[i].name;
}

} // namespace

// Each enumeration is stored as one byte; its values are their places from 0.
TEST(ElementEnums, ValuesAndNames)
{
    // Checked while compiling, so an enumeration that outgrows its byte stops the build before a
    // test can run.
    static_assert(sizeof(TElementType) == 1 && sizeof(TElementStatus) == 1 && sizeof(TDefaultDay) == 1
                  && sizeof(TImportMode) == 1 && sizeof(TLearningMode) == 1 && sizeof(TTransferMode) == 1
                  && sizeof(TWorkloadMode) == 1 && sizeof(TBrowserType) == 1 && sizeof(TBrowserSort) == 1
                  && sizeof(TSubsetOp) == 1 && sizeof(TCRStatus) == 1 && sizeof(TETypeSet) == 1);
    expectPlaces("TElementType", {V(etTopic), V(etItem), V(etTask), V(etTemplate), V(etConcept)});
    expectPlaces("TElementStatus", {V(esPending), V(esMemorized), V(esDismissed), V(esDeleted)});
    expectPlaces("TDefaultDay", {V(dayFirst), V(dayToday), V(dayLast)});
    expectPlaces("TImportMode", {V(imCurrentLeaf), V(imConceptLeaf), V(imNode), V(imChild), V(imTasklist),
                                 V(imConcept), V(imGlobalFolder)});
    expectPlaces("TLearningMode", {V(lmNone), V(lmStandard), V(lmForced), V(lmNeural), V(lmSubset),
                                   V(lmForceSubset), V(lmForceTopics), V(lmRandomTest), V(lmDesignerTest),
                                   V(lmPending), V(lmDrill)});
    expectPlaces("TTransferMode", {V(tmNode), V(tmSubset), V(tmBrowser)});
    expectPlaces("TWorkloadMode", {V(dmAll), V(dmItems), V(dmTopics), V(dmRetention), V(dmCases), V(dmNewItems)});
    expectPlaces("TCRStatus", {V(TCRStatus::Unchecked), V(TCRStatus::Deleted), V(TCRStatus::NonConcept),
                               V(TCRStatus::Correct), V(TCRStatus::Fixed), V(TCRStatus::Mismatch),
                               V(TCRStatus::Missing), V(TCRStatus::E2C1), V(TCRStatus::E1C2)});
    expectPlaces("TBrowserType",
                 {V(btGeneral),     V(btPending),   V(btDrill),     V(btNeural),     V(btLinkList),
                  V(btPriority),    V(btOutstanding), V(btTopic),   V(btItem),       V(btConcept),
                  V(btArticle),     V(btExtract),   V(btSources),   V(btDescendants), V(btAllTasks),
                  V(btTopicTasks),  V(btBranch),    V(btDismissed), V(btMemorized),  V(btFilter),
                  V(btLeeches),     V(btSemiLeeches), V(btSubset),  V(btQueue),      V(btRange),
                  V(btHistory),     V(btTasklist),  V(btTopPriority)});
    // The list above has 28 entries, so its last place is 27. The written number catches an entry
    // dropped from both the enumeration and the list, which the place check alone would accept.
    EXPECT_EQ(btTopPriority, 27);
    expectPlaces("TBrowserSort",
                 {V(stElNo),  V(stOrd),  V(stInterval), V(stStability), V(stRetrievability), V(stRep),
                  V(stLapses), V(stLastRep), V(stNextRep), V(stTitle), V(stDif), V(stPrior), V(stFI),
                  V(stPostpone), V(stType), V(stTree), V(stAF), V(stUF), V(stFirstRepetition), V(stTextsSize),
                  V(stPicsSize)});
    // Pins the end of the 21 sort columns in the same way, independent of the list.
    EXPECT_EQ(stPicsSize, 20);
    expectPlaces("TSubsetOp",
                 {V(noNone),           V(noDismiss),          V(noDone),
                  V(noReset),          V(noMakeConcept),      V(noMakeItem),
                  V(noMakeTopic),      V(noUndismiss),        V(noCommit),
                  V(noResetHistory),   V(noSpreadPriority),   V(noFitPriority),
                  V(noIncreasePriority), V(noDecreasePriority), V(noSetOrdinal),
                  V(noSetPositionOrdinal), V(noSetPendingOrdinal), V(noSetDifficultyOrdinal),
                  V(noSpreadOrdinals), V(noBlendOrdinals),    V(noModifyOrdinal),
                  V(noSetAF),          V(noModifyAF),         V(noApplyTemplate),
                  V(noImposeTemplate), V(noDetachTemplate),   V(noReplaceTemplate),
                  V(noAddTemplate),    V(noSetTitle),         V(noInsertPictures),
                  V(noSetReference),   V(noMergeReference),   V(noSetConceptGroup),
                  V(noAddToDrill),     V(noAddToOutstanding), V(noSetFI),
                  V(noTransfer),       V(noMercy),            V(noStatistics),
                  V(noExportDocument), V(noExportQA),         V(noExportTexts)});
    // Pins the last of 42 operations. The order inside the list matters too: the operations test
    // picks its summary text by the range from noDismiss to noSetFI.
    EXPECT_EQ(noExportTexts, 41);
}

TEST(ElementEnums, TypeSetHoldsOneBitPerType)
{
    // A type's value is its bit number: etItem is 1 and etConcept is 4, so the byte is 2 + 16 =
    // 18.
    TETypeSet set{etItem, etConcept};
    EXPECT_EQ(set.ToByte(), 0b10010);
    EXPECT_TRUE(set.Contains(etItem));
    EXPECT_FALSE(set.Contains(etTopic));
    // Adding etTopic sets bit 0 and removing etItem clears bit 1, while etConcept keeps bit 4: 1 +
    // 16 = 17.
    set.Include(etTopic);
    set.Exclude(etItem);
    EXPECT_EQ(set.ToByte(), 0b10001);
    // Five types fill bits 0 to 4. The three bits above them have no type and are dropped on
    // reading, so a byte of 0xFF comes back as 0x1F.
    EXPECT_EQ(TETypeSet::FromByte(0xFF).ToByte(), 0x1F);
    EXPECT_TRUE(TETypeSet().IsEmpty());
}

TEST(ElementEnums, NamesOfValues)
{
    const QStringList types = {"Topic", "Item", "Task", "Template", "Concept"};
    const QStringList statuses = {"Pending", "Memorized", "Dismissed", "Deleted"};
    // False is 1 and True is 2 here, with 0 for neither, so a plain bool passed as the number
    // would give the wrong name.
    const QStringList states = {"-", "False", "True"};
    for (int i = 0; i < types.size(); ++i)
        EXPECT_EQ(ElementTypeName(i), types[i]);
    for (int i = 0; i < statuses.size(); ++i)
        EXPECT_EQ(ElementStatusName(i), statuses[i]);
    for (int i = 0; i < states.size(); ++i)
        EXPECT_EQ(TriStateName(i), states[i]);

    // A value outside the list leaves the text as it was.
    QString name = "unchanged";
    // 5, 4 and 3 are the first values past the three lists, and -1 lies below the first. The calls
    // share one string, so a single check afterwards shows that none of them wrote to it.
    ElementTypeName(5, name);
    ElementStatusName(4, name);
    TriStateName(3, name);
    ElementTypeName(-1, name);
    EXPECT_EQ(name, "unchanged");
    // The same form with a value inside the list does replace the text, which shows that the
    // unchanged result above came from the range check.
    ElementStatusName(esDeleted, name);
    EXPECT_EQ(name, "Deleted");
}

TEST(ElementEnums, ValuesFromNames)
{
    TServiceDoubles doubles;
    // Has to exist before a name is read, because a wrong name is reported as a message and the
    // counts below start from none.
    TMessageRecorder messages;
    // Upper and lower case make no difference in these names.
    EXPECT_EQ(ElementTypeFromName("item"), etItem);
    EXPECT_EQ(ElementTypeFromName("TOPIC"), etTopic);
    EXPECT_EQ(ElementTypeFromName("Concept"), etConcept);
    EXPECT_EQ(ElementTypeFromName("task"), etTask);
    // Checked before the first wrong name, so a message shown for a valid one cannot hide behind
    // the expected report.
    EXPECT_EQ(messages.Shown(), 0);
    // Names do not all read back: ElementTypeName gives "Template" for value 3, yet that name is
    // refused here with a message and becomes a topic.
    EXPECT_EQ(ElementTypeFromName("template"), etTopic);
    EXPECT_EQ(messages.Last(), "Wrong element type: template");

    EXPECT_EQ(ElementStatusFromName("pending"), esPending);
    EXPECT_EQ(ElementStatusFromName("MEMORIZED"), esMemorized);
    EXPECT_EQ(ElementStatusFromName("Dismissed"), esDismissed);
    EXPECT_EQ(ElementStatusFromName("deleted"), esDeleted);
    // Still the one message from the wrong type name, so the four valid statuses added none.
    EXPECT_EQ(messages.Shown(), 1);
    // An unknown status falls back to dismissed, not to the first value as an unknown type does.
    EXPECT_EQ(ElementStatusFromName("learned"), esDismissed);
    EXPECT_EQ(messages.Last(), "Wrong element status: learned");
}

TEST(ElementEnums, MemberFormatNames)
{
    struct Case {
        TRegistryType type;
        // Has a meaning only together with the type: 1 is RTF for a text and GIF for an image.
        int format;
        const char *name;
    };
    // The cases cover the last format of a list and the first one past it, which gives "-". Sounds
    // and videos are named by kind, here even with format 9. Binaries take two numbers for one
    // name, 0 with 88 and 1 with 44. Types without formats differ: fonts, lexicons and OLE give
    // "none", the others "-".
    const Case cases[] = {
        {rtText, 0, "Text"},     {rtText, 1, "RTF"},      {rtText, 2, "HTML"},     {rtText, 3, "Text"},
        {rtText, 4, "E-mail"},   {rtText, 5, "-"},        {rtImage, 0, "BMP"},     {rtImage, 1, "GIF"},
        {rtImage, 2, "JPG"},     {rtImage, 3, "ICO"},     {rtImage, 4, "WMF"},     {rtImage, 5, "PNG"},
        {rtImage, 6, "TIFF"},    {rtImage, 7, "-"},       {rtSound, 9, "Sound"},   {rtVideo, 0, "Video"},
        {rtBinary, 0, "Unsafe"}, {rtBinary, 88, "Unsafe"}, {rtBinary, 1, "Safe"},  {rtBinary, 44, "Safe"},
        {rtBinary, 2, "-"},      {rtTemplate, 0, "Topic"}, {rtTemplate, 1, "Item"}, {rtTemplate, 2, "Task"},
        {rtTemplate, 3, "Template"}, {rtTemplate, 4, "-"}, {rtNone, 0, "-"},       {rtStyle, 0, "-"},
        {rtLink, 0, "-"},        {rtReference, 0, "-"},   {rtFont, 0, "none"},     {rtLexicon, 0, "none"},
        {rtConcept, 1, "-"},     {rtOLE, 0, "none"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemberFormatName(c.type, c.format), c.name) << int(c.type) << "/" << c.format;
}

TEST(ElementEnums, FormatsAndKindsFromExtensions)
{
    // Case is ignored and one leading dot is dropped, but not two: "..png" is unknown. An unknown
    // extension gives 0, the same number as BMP, so the result cannot tell the two apart and has
    // to be read together with the file kind.
    const std::vector<std::pair<const char *, int>> formats = {
        {"TXT", 3},  {".txt", 3}, {"rtf", 1},  {"HTM", 2},  {"html", 2}, {"EML", 4},  {"bmp", 0}, {"GIF", 1},
        {"jpg", 2},  {".jpeg", 2}, {"WMF", 4}, {"png", 5},  {"ico", 3},  {"TIF", 6},  {"tiff", 6}, {"doc", 0},
        {"..png", 0}};
    for (const auto &[ext, format] : formats)
        EXPECT_EQ(MemberFormatFromExt(ext), format) << ext;

    // Anything not recognized, the empty extension included, counts as a binary, so a caller gets
    // a usable kind for whatever file it is handed.
    const std::vector<std::pair<const char *, TRegistryType>> kinds = {
        {"TXT", rtText},   {"rtf", rtText},   {"HTM", rtText},   {"html", rtText},  {"EML", rtText},
        {"scr", rtText},   {"FLT", rtText},   {"ini", rtText},   {"BMP", rtImage},  {"gif", rtImage},
        {"JPG", rtImage},  {"jpeg", rtImage}, {"PNG", rtImage},  {"ico", rtImage},  {"TIF", rtImage},
        {"tiff", rtImage}, {"WMF", rtImage},  {"wav", rtSound},  {"MP3", rtSound},  {"m4a", rtSound},
        {"WMA", rtSound},  {"ra", rtSound},   {"M3U", rtSound},  {"mid", rtSound},  {"RMI", rtSound},
        {"avi", rtVideo},  {"MOV", rtVideo},  {"wmv", rtVideo},  {"MPG", rtVideo},  {"mpeg", rtVideo},
        {"MP4", rtVideo},  {"asf", rtVideo},  {"exe", rtBinary}, {"", rtBinary},    {"xyz", rtBinary}};
    for (const auto &[ext, kind] : kinds)
        EXPECT_EQ(FileKindFromExt(ext), kind) << ext;
}

TEST(ElementEnums, CollectionVersionNames)
{
    // Collects the name of each finished group, so that a later group with the same name is
    // caught.
    QSet<QString> groups;
    // Versions in one inner list share a name. Together the lists run from 0 to 22 without a gap,
    // so a new version needs an entry here and moves the first unknown number below.
    const std::vector<std::vector<int>> sameName = {{0, 1}, {2, 3, 4, 5, 6}, {7, 8}, {9}, {10}, {11, 12}, {13},
                                                    {14}, {15}, {16}, {17}, {18}, {19}, {20}, {21}, {22}};
    for (const auto &group : sameName) {
        const QString name = CollectionVersionName(group.front());
        // Equality inside a group and the lookup after it test both directions: versions that
        // belong together agree, and different groups never share a name.
        for (int version : group)
            EXPECT_EQ(CollectionVersionName(version), name) << version;
        EXPECT_FALSE(groups.contains(name)) << name.toStdString();
        groups.insert(name);
    }
    EXPECT_EQ(CollectionVersionName(0), "Veltrin 1.0");
    EXPECT_EQ(CollectionVersionName(6), "Veltrin 2.0");
    // 23 is the first number past the known ones, 255 the largest a byte can hold, and -1 lies
    // below the range.
    for (int version : {23, 255, -1})
        EXPECT_EQ(CollectionVersionName(version), "Unknown");
}

TEST(ElementEnums, AFactorFollowsTheType)
{
    struct Case {
        TElementType from, to;
        double af, expected;
    };
    // The converted rows fit one straight line that maps 1.05 to 2.0 for other types onto 1.3 to
    // 6.5 for items. From topic to item, 1.525 lies halfway, so 0.5 * 5.2 + 1.3 = 3.9; the way
    // back gives 1.525 again. Results are held to the ends: 1.0 becomes 1.3 and 6.9 becomes 2.0.
    // Without an item on either side, or from an item to a concept or template, the value stays.
    const Case cases[] = {
        {etItem, etTopic, 6.9, 2.0},      {etTopic, etItem, 1.0, 1.3},      {etTopic, etItem, 2.0, 6.5},
        {etTopic, etItem, 1.525, 3.9},    {etItem, etTask, 3.9, 1.525},     {etItem, etItem, 9.0, 9.0},
        {etTopic, etTask, 1.7, 1.7},      {etTask, etConcept, 1.2, 1.2},    {etItem, etConcept, 3.5, 3.5},
        {etItem, etTemplate, 3.5, 3.5},   {etTemplate, etItem, 1.2, 0.15 / 0.95 * 5.2 + 1.3}, {etConcept, etTopic, 3.0, 3.0},
    };
    // Compared with a tolerance, since values such as 1.525 and the quotient by 0.95 have no exact
    // binary form.
    for (const Case &c : cases)
        EXPECT_NEAR(ConvertAFactorForType(c.from, c.to, c.af), c.expected, 1e-9)
            << int(c.from) << "->" << int(c.to) << " " << c.af;
}

TEST(ElementEnums, LineBreaksAndOneLineTexts)
{
    struct Case {
        QString text, normalized;
    };
    // Breaks at both ends are dropped and a lone line feed between lines becomes CR LF. Carriage
    // returns without a line feed are no breaks: they vanish, so "a\r\rb" joins to "ab". A text of
    // nothing but breaks ends up empty.
    const Case cases[] = {
        {"\r\n\nline 1\nline 2\r\nline 3\r\r\n", "line 1\r\nline 2\r\nline 3"},
        {"a\r\rb", "ab"},
        {"\n\r", ""},
        {"plain", "plain"},
    };
    for (const Case &c : cases) {
        // The function changes its argument in place, so it works on a copy and the case stays as
        // written.
        QString text = c.text;
        NormalizeLineBreaks(text);
        EXPECT_EQ(text, c.normalized);
    }
    QString oneLine;
    // The last argument receives the one-line form of the first text whether or not the two match,
    // as the failing comparison below shows.
    EXPECT_TRUE(SameOneLineText("a\r\nb", "a\r\nb", oneLine));
    EXPECT_EQ(oneLine, OneLineText("a\r\nb"));
    EXPECT_FALSE(SameOneLineText("first", "second", oneLine));
    EXPECT_EQ(oneLine, "first");
}

// ---- Descriptions, days ----

namespace {

class ElementNames : public CollectionFixture {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // collection.
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    // Writes element records of these types with these title members (0:
    // none).
    void WriteElements(const QList<std::pair<TElementType, int>> &elements)
    {
        // The place in the list decides the element's number, counted from 1: the first pair
        // becomes element 1.
        QList<QByteArray> records;
        for (const auto &[type, title] : elements) {
            TItemInfo record;
            record.EType = type;
            record.TitlePtr = title;
            records << record.Write();
        }
        WriteElementRecords(records);
    }
};

} // namespace

TEST_F(ElementNames, ElementDescriptions)
{
    // The second argument is the element that will use the title. It has to agree with the place
    // the member gets in WriteElements below.
    const int plain = Db->TextRegistry->AddMemberWithUser("Gravity", 2);
    const int broken = Db->TextRegistry->AddMemberWithUser("First line\r\nsecond line\r\n\r\nthird", 3);
    WriteElements({{etConcept, 1}, {etItem, plain}, {etTopic, broken}, {etTask, 0}});
    struct Case {
        int element;
        QString description;
    };
    // Each line break becomes a bar, so the blank line gives two in a row. A live element without
    // a title keeps the colon and the space. Numbers outside the four records give just the
    // number, with no type and no colon.
    const Case cases[] = {
        {2, "Item #2: Gravity"},
        {3, "Topic #3: First line|second line||third"},
        {4, "Task #4: "},
        {0, "Element #0"},
        {5, "Element #5"},
        {-3, "Element #-3"},
    };
    for (const Case &c : cases) {
        // The method, the free function and the collection service must agree, since callers reach
        // the description by all three.
        EXPECT_EQ(Db->ElementDescription(c.element), c.description) << c.element;
        EXPECT_EQ(ElementDescription(c.element), c.description) << c.element;
        EXPECT_EQ(Services().Collection().ElementDescription(c.element), c.description) << c.element;
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    CheckInvariants();
}

TEST_F(ElementNames, LongDescriptionsAndLargeNumbers)
{
    const QString title = "<b>bold</b> " + QString(400, 'x');
    const int member = Db->TextRegistry->AddMemberWithUser(title, 1234);
    QList<std::pair<TElementType, int>> elements;
    // The 1,233 untitled items before it are there to bring the number into the thousands, where
    // the digit separator appears.
    for (int element = 1; element <= 1234; ++element)
        elements << std::pair{etItem, element == 1234 ? member : 0};
    WriteElements(elements);
    const QString description = Db->ElementDescription(1234);
    // The one-line form is made from the whole description with its prefix, not from the title
    // alone.
    EXPECT_EQ(description, OneLineText("Item #1,234: " + title));
    EXPECT_LE(description.size(), 540);
    EXPECT_EQ(Db->ElementDescription(1235), "Element #1,235");
    CheckInvariants();
}

TEST(ElementNamesWithoutACollection, DescriptionNamesTheNumber)
{
    TServiceDoubles doubles;
    TMessageRecorder messages;
    // Establishes that no collection object exists, so the free function below has to manage
    // without one.
    ASSERT_EQ(Database(), nullptr);
    EXPECT_EQ(ElementDescription(12345), "Element #12,345");
    // A collection object with nothing open names the number alone, silently.
    TDatabase db;
    EXPECT_EQ(ElementDescription(3), "Element #3");
    EXPECT_EQ(db.ElementDescription(1), "Element #1");
    EXPECT_EQ(messages.Shown(), 0) << messages.Texts.join("\n").toStdString();
}

TEST_F(ElementNames, DaysAsDates)
{
    // The collection was made on 1 March 2021: that is its day 1.
    EXPECT_EQ(DayNoToDateStr(1), "Mar 1, 2021");
    // Day 1 is the first day itself, so day 31 lies 30 days later.
    EXPECT_EQ(DayNoToDateStr(31), "Mar 31, 2021");
    EXPECT_EQ(Messages.Shown(), 0);
    // So far back that no date can be given: the text is a dash and the day is reported.
    EXPECT_EQ(DayNoToDateStr(-100000000), "-");
    EXPECT_EQ(Messages.Last(), "Wrong repetition day -100000000");

    // The limit is inclusive: the collection's current day is due, as is an earlier one, but the
    // next day is not.
    EXPECT_TRUE(IsDayDue(EncodeDate(2021, 3, 1)));
    EXPECT_TRUE(IsDayDue(EncodeDate(2021, 2, 1)));
    EXPECT_FALSE(IsDayDue(EncodeDate(2021, 3, 2)));
    CheckInvariants();
}
