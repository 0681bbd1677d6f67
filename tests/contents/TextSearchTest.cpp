// The text search engine: chunked scans of registry text files, registry and
// element searches, multi-term runs and their sift, the not-found messages,
// search definitions and the walk for the next element holding a text.
#include "components/ComponentData.h"
#include "contents/search/TextSearch.h"
#include "database/CollectionFixture.h"
#include "database/learning/SubsetFiles.h"
#include "platform/IniFile.h"
#include "platform/WordCase.h"
#include "registries/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>
#include <random>

namespace {

// Registry text file bytes: each text, then 0x00, the position (LE), 0x01.
QByteArray RtxBytes(const QList<std::pair<QByteArray, int32_t>> &texts)
{
    QByteArray bytes;
    for (const auto &[text, position] : texts) {
        bytes += text;
        bytes += char(0);
        // The length is given because a small position holds zero bytes: 7 is stored as 07 00 00
        // 00. With its trailer of six bytes, "ab" at position 9 takes eight bytes in all.
        char le[4];
        qToLittleEndian(position, le);
        bytes += QByteArray(le, 4);
        bytes += char(1);
    }
    return bytes;
}

QList<int32_t> Scan(const QByteArray &rtx, const QByteArray &pattern, bool caseSensitive, qint64 chunk)
{
    // The bytes are written to a temporary file and closed before the scan, so that it reads them
    // all from disk. Hits are gathered in the order of the callback calls, which lets a test
    // compare order and repeats as well as the set.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.rtx"));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rtx);
    f.close();
    QList<int32_t> hits;
    EXPECT_TRUE(ScanRegistryTextFile(file, pattern, caseSensitive, chunk, [&](int32_t p) { hits << p; }));
    return hits;
}

} // namespace

TEST(TextScan, FindsEachMemberTextOnceByCaseRule)
{
    // "abc and abc" holds the pattern twice but must be reported once. "ab" is followed by its
    // trailer, so a match may not be pieced together across the end of a text.
    const QByteArray rtx = RtxBytes({{"xABCx", 7},
                                     {"abc and abc", 8},
                                     {"ab", 9},
                                     {"caf\xc3\xa9 au lait", 10},
                                     {"CAF\xc3\x89", 11},
                                     {"Abc", 0x6162}});
    struct Case {
        QByteArray pattern;
        bool caseSensitive;
        QList<int32_t> hits;
    } cases[] = {
        {SearchPattern(QStringLiteral("abc"), false), false, {7, 8, 0x6162}},
        {SearchPattern(QStringLiteral("abc"), true), true, {8}},
        {SearchPattern(QStringLiteral("café"), false), false, {10, 11}},
        {SearchPattern(QStringLiteral("café"), true), true, {10}},
        {"ABCX", false, {7}},
        {"abc and abcd", true, {}},
    };
    // The same hits are wanted for every chunk size. 18 bytes is even less than "café au lait"
    // with its trailer, 13 + 6 = 19, so a text can run past the end of a chunk.
    for (const Case &c : cases)
        for (qint64 chunk : {qint64(18), qint64(23), qint64(40), SearchChunkSize})
            EXPECT_EQ(Scan(rtx, c.pattern, c.caseSensitive, chunk), c.hits) << c.pattern.constData() << " " << chunk;
}

// Letters beyond ASCII match their case forms with the case off, whatever
// bytes their UTF-8 takes ("ẞ" three, its key "ß" two; the Kelvin sign three,
// "K" one), and in every chunk size.
TEST(TextScan, LettersOfEveryScriptMatchTheirCaseFormsWithTheCaseOff)
{
    // "ubermass" is there to be missed: "ß" is not taken for "ss", nor "u" for "ü".
    const QByteArray rtx = RtxBytes({{"Ein Übermaß", 1},
                                     {"EIN ÜBERMAẞ!", 2},
                                     {"ubermass", 3},
                                     {"Σωκράτης", 4},
                                     {"МОСКВА", 5},
                                     {"5 \u212a", 6}, // the Kelvin sign
                                     {"😀 k", 7}});
    // A match can differ in length from the pattern. "5 k" is three bytes but finds five in the
    // file, as the Kelvin sign takes three, so the scan cannot step through the file by the length
    // of the pattern.
    struct Case {
        QString text;
        bool caseSensitive;
        QList<int32_t> hits;
    } cases[] = {
        {QStringLiteral("übermaß"), false, {1, 2}},
        {QStringLiteral("ÜBERMAẞ"), false, {1, 2}},
        {QStringLiteral("Übermaß"), true, {1}},
        {QStringLiteral("σωκράτης"), false, {4}},
        {QStringLiteral("σωκράτης"), true, {}},
        {QStringLiteral("москва"), false, {5}},
        {QStringLiteral("5 k"), false, {6}},
        {QStringLiteral("😀 K"), false, {7}},
        {QStringLiteral("😀 K"), true, {}},
    };
    for (const Case &c : cases)
        for (qint64 chunk : {qint64(20), qint64(27), qint64(41), SearchChunkSize})
            EXPECT_EQ(Scan(rtx, SearchPattern(c.text, c.caseSensitive), c.caseSensitive, chunk), c.hits)
                << c.text.toStdString() << " " << chunk;
}

// The position bytes of a trailer are no text: a pattern found there is no
// hit, neither of that text nor of the next.
TEST(TextScan, APatternInATrailersPositionIsNoHit)
{
    // In little-endian order 0x44434241 is stored as the letters ABCD, and 0x00434200 as 00 42 43
    // 00, which puts "BC" between zero bytes. Only the text "BCD" at position 8 really holds "BC".
    // Finding "hello" shows that the scan is back in step after the misleading trailer.
    const QByteArray rtx = RtxBytes({{"xyz", 0x44434241}, {"hello", 7}, {"BCD", 8}, {"q", 0x00434200}, {"last", 9}});
    for (bool caseSensitive : {true, false})
        for (qint64 chunk : {qint64(16), qint64(19), qint64(23), SearchChunkSize}) {
            EXPECT_EQ(Scan(rtx, "BC", caseSensitive, chunk), QList<int32_t>({8})) << chunk;
            EXPECT_EQ(Scan(rtx, "ABCD", caseSensitive, chunk), QList<int32_t>()) << chunk;
            EXPECT_EQ(Scan(rtx, "HELLO", false, chunk), QList<int32_t>({7})) << chunk;
        }
}

TEST(TextScan, MatchesStraddlingChunksAreFoundInEveryChunkSize)
{
    // The seed is fixed and std::mt19937 gives the same numbers everywhere, so a failure can be
    // repeated.
    std::mt19937 random(7);
    QList<std::pair<QByteArray, int32_t>> texts;
    QList<int32_t> expected;
    for (int32_t p = 1; p <= 60; ++p) {
        QByteArray text;
        // One to six words of at most seven bytes make a text of up to 42 bytes, or 48 with the
        // trailer, which is where the chunk sizes below begin.
        const int words = 1 + int(random() % 6);
        for (int w = 0; w < words; ++w)
            text += (random() % 4 == 0 ? "needle " : "hay ");
        texts.append({text, p});
        // The expected hits come from a plain search of each text before it is packed, independent
        // of chunks.
        if (text.contains("needle"))
            expected << p;
    }
    const QByteArray rtx = RtxBytes(texts);
    // Every chunk holds at least the longest text with its trailer.
    for (qint64 chunk = 48; chunk <= 160; chunk += 7)
        EXPECT_EQ(Scan(rtx, "NEEDLE", false, chunk), expected) << chunk;
}

TEST(TextScan, LongTextsAreSearchedByTheirFirst255Bytes)
{
    // The pattern is cut within the run of 280 letters, so "tail" plays no part. A text of exactly
    // 255 letters is therefore a hit although it lacks the tail, while 254 letters are one too
    // few. The chunk of 300 holds the longest text with its trailer, 284 + 6 = 290.
    const QString text = QString(280, u'q') + QStringLiteral("tail");
    const QByteArray pattern = SearchPattern(text, false);
    EXPECT_EQ(pattern, QByteArray(255, 'Q'));
    EXPECT_EQ(Scan(RtxBytes({{QByteArray(255, 'q'), 1}, {text.toUtf8(), 2}, {QByteArray(254, 'q'), 3}}), pattern,
                   false, 300),
              (QList<int32_t>{1, 2}));
}

namespace {

// Gives each search test a collection of its own and freshly initialised options. Tests build
// elements with Element, fill the global SearchOptions, run a search, and read the result back
// from the subset file it wrote. Since the checks go through the files, they cover what a browser
// would open and not only the hit count.
class TextSearch : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        InitSearch();
    }
    // SearchOptions is global and outlives the fixture, so terms left in it would reach the next
    // test.
    void TearDown() override { SearchOptions = TSearchOptions(); }

    // A topic under the root whose one text component holds text.
    int Element(const QString &text, const QString &title = QStringLiteral("Topic"))
    {
        // The topic is created first because both the title and the component data are filed under
        // its number. The title is kept apart from the texts, which lets a test place a term in
        // only one of the two.
        const int e = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
        Db->SetTitle(e, title);
        TComponentData data(Db.get());
        data.SetParentElement(e);
        EXPECT_TRUE(data.CreateNewComponent(1, ctText));
        data.SetTextItem(1, Db->TextRegistry->AddMember(text));
        data.Save(e);
        return e;
    }
    QList<int> Searched() const
    {
        // The order of the file is kept, as several tests expect a particular order of hits.
        QList<int> list;
        for (int32_t e : ReadSubsetFile(GetSearchSubsetFileName(0)))
            list << e;
        return list;
    }
    static QList<int> Ints(const QString &path)
    {
        // Reads any subset file, of members as well as of elements, into the list type that the
        // tests compare with.
        QList<int> list;
        for (int32_t v : ReadSubsetFile(path))
            list << v;
        return list;
    }
    void Terms(const QStringList &must, const QStringList &may, const QStringList &mustNot)
    {
        // Terms are added to what the lists already hold, so a test that runs several cases must
        // call InitSearch between them.
        for (const QString &t : must)
            SearchOptions.MustFind.Add(t);
        for (const QString &t : may)
            SearchOptions.MayFind.Add(t);
        for (const QString &t : mustNot)
            SearchOptions.MustNotFind.Add(t);
    }
};

} // namespace

TEST_F(TextSearch, RegistryModesListHitsInSubsetOrderAndDropTheOrdinals)
{
    TRegistry *r = Db->TextRegistry;
    // The members are added out of alphabetical order, so that the order of the result differs
    // from the order of their numbers.
    const int zeta = r->AddMember(QStringLiteral("zeta apple"));
    r->AddMember(QStringLiteral("beta pear"));
    const int alpha = r->AddMember(QStringLiteral("alpha APPLE"));
    const int gamma = r->AddMember(QStringLiteral("gamma apple pie apple"));
    SearchOptions.Mode = SearchAllRegistryTexts;
    SearchOptions.SearchStr = QStringLiteral("apple");
    ASSERT_TRUE(RunSearch());
    // Three members are hit, though "gamma apple pie apple" holds the word twice. The subset lists
    // them by text, so alpha and gamma come before zeta, which was added first.
    EXPECT_EQ(SearchHitCount, 3);
    EXPECT_EQ(Ints(r->GetSubsetFileName(1)), (QList<int>{alpha, gamma, zeta}));
    // The ordinals file only serves the run and must be gone afterwards.
    EXPECT_FALSE(QFile::exists(r->GetRegistryFileName() + QStringLiteral(".ord")));

    // Subset 1 searched, results in subset 2; then subset 2 (gamma alone),
    // where "APPLE" with the case on is alpha's and alpha is outside.
    SearchOptions.RegSubset = 1;
    SearchOptions.SearchStr = QStringLiteral("PIE");
    ASSERT_TRUE(RunSearch());
    EXPECT_EQ(Ints(r->GetSubsetFileName(2)), (QList<int>{gamma}));
    SearchOptions.RegSubset = 2;
    SearchOptions.CaseSensitive = true;
    SearchOptions.SearchStr = QStringLiteral("APPLE");
    RunSearch();
    EXPECT_EQ(SearchHitCount, 0);
}

// Shows that an element search turns member hits into the elements using them and writes those to
// the element subset.
TEST_F(TextSearch, ElementModesWriteTheUsersOfTheHits)
{
    const int a = Element(QStringLiteral("The quick brown fox"));
    Element(QStringLiteral("A lazy dog"));
    const int c = Element(QStringLiteral("Foxes and FOX"));
    SearchOptions.SearchStr = QStringLiteral("fox");
    RunSearch();
    EXPECT_EQ(Searched(), (QList<int>{a, c}));
    // An element search leaves the registry's own subset number at 0.
    EXPECT_EQ(Db->TextRegistry->SubsetNo, 0);

    // "Foxes" alone would not pass as a whole word, but c also holds a separate "FOX", so both
    // elements stay.
    SearchOptions.MatchWords = true;
    RunSearch();
    EXPECT_EQ(SearchHitCount, 2);
    // "foxe" occurs inside "Foxes", so the plain scan would hit and only the whole-word check
    // turns it down.
    SearchOptions.SearchStr = QStringLiteral("foxe");
    RunSearch();
    EXPECT_EQ(SearchHitCount, 0);
    EXPECT_EQ(Searched(), QList<int>()) << "no earlier result stands in";
}

TEST_F(TextSearch, MultiTermRunsSiftByTextsAndTitle)
{
    // The titles matter here: ab is called "Greek" and ag "delta", words that appear in none of
    // the texts.
    const int ab = Element(QStringLiteral("alpha beta"), QStringLiteral("Greek"));
    const int ag = Element(QStringLiteral("alpha gamma"), QStringLiteral("delta"));
    const int b = Element(QStringLiteral("beta only"));
    const int g = Element(QStringLiteral("gamma ray"));
    struct Case {
        QStringList must, may, mustNot;
        bool caseSensitive;
        QList<int> found;
    } cases[] = {
        {{"ALPHA", "BETA"}, {}, {}, false, {ab}},
        {{}, {"ALPHA"}, {"Delta"}, false, {ab}},
        {{}, {"ALPHA"}, {"delta"}, true, {}},
        {{}, {"alpha"}, {"DELTA"}, true, {ab}},
        {{}, {"BETA", "GAMMA"}, {}, false, {ab, b, ag, g}},
        {{}, {"BETA", "GAMMA"}, {"RAY"}, false, {ab, b, ag}},
        {{"ALPHA", "GREEK"}, {}, {}, false, {ab}},
        {{"ALPHA"}, {"BETA"}, {}, false, {ab, ag}},
        {{"ALPHA"}, {}, {"DELTA"}, false, {ab}},
        {{"GAMMA"}, {}, {"ray"}, false, {ag}},
    };
    for (const Case &c : cases) {
        // Clears the term lists and the result of the previous case from the options, as Terms
        // only adds to them.
        InitSearch();
        SearchOptions.CaseSensitive = c.caseSensitive;
        Terms(c.must, c.may, c.mustNot);
        RunSearch();
        EXPECT_EQ(Searched(), c.found) << c.must.join(u',').toStdString() << "|" << c.may.join(u',').toStdString();
    }
    // A run over several terms leaves no second subset file behind.
    EXPECT_FALSE(QFile::exists(GetSearchSubsetFileName(1)));
}

// The scan, whole words, the sift and the walk compare letters of every
// script by their case forms when the case is off.
TEST_F(TextSearch, EveryPassComparesLettersBeyondAsciiInAnyCase)
{
    // Three elements spread the words over scripts and places: both holds the German and the Greek
    // word in its text, german has one form in capitals with an ending and one bare, and greek has
    // a Russian title.
    const int both = Element(QStringLiteral("Ein Übermaß an Σωκράτης."), QStringLiteral("Zweierlei"));
    const int german = Element(QStringLiteral("ÜBERMAẞEN übermaß"));
    const int greek = Element(QStringLiteral("ΣΩΚΡΆΤΗΣ"), QStringLiteral("Москва"));
    struct Case {
        QString text;
        QStringList must, mustNot;
        bool caseSensitive, matchWords;
        QList<int> found;
    } cases[] = {
        {QStringLiteral("übermaß"), {}, {}, false, false, {both, german}},
        {QStringLiteral("übermaß"), {}, {}, true, false, {german}},
        {QStringLiteral("übermaß"), {}, {}, false, true, {both, german}},
        {QStringLiteral("übermaße"), {}, {}, false, true, {}},
        {QStringLiteral("σωκράτης"), {}, {}, false, false, {both, greek}},
        {QStringLiteral("σωκράτης"), {}, {}, true, false, {}},
        {QString(), {QStringLiteral("σωκράτης"), QStringLiteral("moskva")}, {}, false, false, {}},
        {QString(), {QStringLiteral("σωκράτης"), QStringLiteral("москва")}, {}, false, false, {greek}},
        {QString(), {QStringLiteral("σωκράτης"), QStringLiteral("Übermaß")}, {}, false, false, {both}},
        {QStringLiteral("σωκράτης"), {}, {QStringLiteral("ÜBERMAẞ")}, false, false, {greek}},
        {QStringLiteral("Σωκράτης"), {}, {QStringLiteral("ÜBERMAẞ")}, true, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.text + u'|' + c.must.join(u',') + u'|' + c.mustNot.join(u',')).toStdString());
        InitSearch();
        SearchOptions.SearchStr = c.text;
        SearchOptions.CaseSensitive = c.caseSensitive;
        SearchOptions.MatchWords = c.matchWords;
        // The terms as the find dialog collects them.
        for (const QString &t : c.must)
            SearchOptions.MustFind.Add(c.caseSensitive ? t : CaseKeys(t));
        for (const QString &t : c.mustNot)
            SearchOptions.MustNotFind.Add(c.caseSensitive ? t : CaseKeys(t));
        RunSearch();
        EXPECT_EQ(Searched(), c.found);
    }
    EXPECT_TRUE(ElementContainsText(german, QStringLiteral("übermaßen")));
    EXPECT_FALSE(ElementContainsText(german, QStringLiteral("uebermass")));
    // The walk starts after the shown element. The element both also holds the name but is not
    // shown again; german is passed over and greek is the next that fits.
    SearchOptions.SearchStr = QStringLiteral("ΣΩΚΡΆΤΗΣ");
    Doubles.ElementWindow.Element = both;
    EXPECT_TRUE(FindNextElementWithText());
    EXPECT_EQ(Doubles.ElementWindow.ShownElements.last(), greek);
}

TEST_F(TextSearch, NothingFoundSaysSoByTheKindOfRun)
{
    Element(QStringLiteral("something"));
    // A search for a single string and a run with terms word their failure differently, although
    // SearchStr is the same in both.
    SearchOptions.SearchStr = QStringLiteral("zzz");
    FindNext();
    EXPECT_EQ(Messages.Last(), QStringLiteral("\"zzz\" not found"));
    Terms({}, {"QQQ", "XXX"}, {});
    FindNext();
    EXPECT_EQ(Messages.Last(), QStringLiteral("No elements containing text \"zzz\" found"));
    // An empty result must open no browser.
    EXPECT_TRUE(Main.SubsetBrowsers.isEmpty());

    InitSearch();
    SearchOptions.SearchStr = QStringLiteral("some");
    FindNext();
    // The match inside "something" opens one browser on the subset file the search wrote, and the
    // caption gives the number of users and the text.
    EXPECT_EQ(Main.SubsetBrowsers, QStringList{GetSearchSubsetFileName(0)});
    EXPECT_EQ(Main.BrowserCaptions.last(), QStringLiteral("1 users of \"some\""));
}

TEST_F(TextSearch, DefinitionsAreSavedSortedAndDeletedAfterAsking)
{
    const QString ini = CollectionFolder() + QStringLiteral("/search.ini");
    SearchOptions.SearchStr = QStringLiteral("needle");
    Terms({"A", "B"}, {"C"}, {"D"});
    SearchOptions.CaseSensitive = true;
    SaveSearchDefinition(QStringLiteral("Zoo"));
    // The options are emptied before the second save, so loading "Zoo" later has to bring
    // everything back from the file.
    InitSearch();
    SaveSearchDefinition(QStringLiteral("Last search"));
    QStringList names;
    ReadSearchDefinitionNames(names);
    // "Zoo" was saved first but is listed last, so names come back sorted and not in order of
    // saving.
    EXPECT_EQ(names, (QStringList{"Last search", "Zoo"}));
    {
        // A separate reader on the file proves that the definition is on disk. Each term has a key
        // of its own, numbered from 1 within its kind.
        const TIniFile file(ini);
        EXPECT_EQ(file.ReadString("Zoo", "Must find 2", QString()), QStringLiteral("B"));
        EXPECT_EQ(file.ReadString("Zoo", "Must not find 1", QString()), QStringLiteral("D"));
    }

    LoadSearchDefinition(QStringLiteral("Zoo"));
    EXPECT_EQ(SearchOptions.SearchStr, QStringLiteral("needle"));
    EXPECT_EQ(SearchOptions.MustFind, (QStringList{"A", "B"}));
    EXPECT_EQ(SearchOptions.MayFind, QStringList{"C"});
    EXPECT_TRUE(SearchOptions.CaseSensitive);
    // Loading also sets the text to be highlighted, so that it agrees with the restored search.
    EXPECT_EQ(HighlightText, QStringLiteral("needle"));

    // The answer No only checks the question here; the second call with Yes does the deleting.
    Messages.Answer(QStringLiteral("No"));
    DeleteSearchDefinition(QStringLiteral("Zoo"));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Delete \"Zoo\"?"));
    Messages.Answer(QStringLiteral("Yes"));
    DeleteSearchDefinition(QStringLiteral("Zoo"));
    // The names list is used again without clearing, so reading has to replace its contents and
    // not add to them.
    ReadSearchDefinitionNames(names);
    EXPECT_EQ(names, QStringList{"Last search"});
    EXPECT_FALSE(TIniFile(ini).SectionExists(QStringLiteral("Zoo")));
}

TEST_F(TextSearch, FindNextElementWithTextWrapsAtTheRoot)
{
    // Only the first element holds the word, and the walk starts at the last, so it has to pass
    // the end and come round by the root to reach it.
    const int first = Element(QStringLiteral("the word here"));
    const int middle = Element(QStringLiteral("nothing"));
    const int last = Element(QStringLiteral("nothing either"));
    SearchOptions.SearchStr = QStringLiteral("WORD");
    Doubles.ElementWindow.Element = last;
    EXPECT_TRUE(FindNextElementWithText());
    EXPECT_EQ(Doubles.ElementWindow.ShownElements.last(), first);

    // The shown element is the only one holding the text.
    Doubles.ElementWindow.Element = first;
    // Emptied so that the check below speaks for this call only: coming back to the shown element
    // counts as found, but it is not shown a second time.
    Doubles.ElementWindow.ShownElements.clear();
    EXPECT_TRUE(FindNextElementWithText());
    EXPECT_TRUE(Doubles.ElementWindow.ShownElements.isEmpty());
    SearchOptions.SearchStr = QStringLiteral("absent");
    // Starting in the middle, the walk must go all the way round once and then stop with false, or
    // it would never end.
    Doubles.ElementWindow.Element = middle;
    EXPECT_FALSE(FindNextElementWithText());
}

TEST_F(TextSearch, ACancelledScanIsReportedAsNotDoneAndKeepsItsHits)
{
    // Over 200,000 bytes of texts: the scan shows a progress box that Esc stops.
    TRegistry *r = Db->TextRegistry;
    // Each text has 11 + 1000 bytes, so 300 of them make 303,300. That is over the size at which
    // the progress box appears and so gives Esc a point where it can be noticed.
    const QString filler(1000, u'x');
    const int total = 300;
    for (int i = 0; i < total; ++i)
        r->AddMember(QStringLiteral("%1 apple ").arg(i, 4, 10, QLatin1Char('0')) + filler);
    QWidget target;
    // The run without Esc comes first and shows that the same search finds all 300 when nothing
    // stops it.
    for (const bool escape : {false, true}) {
        SearchOptions.Mode = SearchAllRegistryTexts;
        // Searches the whole registry again in the second pass, and not the subset of hits that
        // the first one left.
        SearchOptions.RegSubset = 0;
        SearchOptions.SearchStr = QStringLiteral("apple");
        // The key is posted before the search starts and waits in the queue until the scan lets
        // events through. The queue takes ownership of the event, which is why it is made with
        // new, and target has to live until the event is delivered.
        if (escape)
            QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier,
                                                               QStringLiteral("\x1b")));
        EXPECT_EQ(RunSearch(), !escape);
        if (escape) {
            // A stopped run returns false but still writes the hits made so far, so the file and
            // the count must agree. As fewer than 300 are left in subset 1, the full list of the
            // first pass has been replaced.
            EXPECT_LT(SearchHitCount, total);
            EXPECT_EQ(Ints(r->GetSubsetFileName(1)).size(), SearchHitCount);
        } else {
            EXPECT_EQ(SearchHitCount, total);
        }
    }
}
