// The text search engine: chunked scans of a registry's text file, the
// result subsets, multi-term runs and their sift, search definitions and
// Find next.
#include "contents/search/TextSearch.h"

#include "contents/browser/Browser.h"
#include "registries/window/RegistryFormLogic.h"
#include "core/files/IntWriter.h"

#include "components/ComponentData.h"
#include "database/seams/ContentsServices.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/DateText.h"
#include "core/text/Letters.h"
#include "database/Database.h"
#include "database/learning/SubsetFiles.h"
#include "database/seams/PlanningServices.h"
#include "platform/IniFile.h"
#include "platform/WordCase.h"
#include "registries/Registry.h"
#include "registries/RegistryTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QtEndian>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The modes whose result is a list of elements in the searched file, not a list of registry texts.
// Their texts are scanned first and then turned into the elements that use them.
bool ElementMode(TSearchMode mode)
{
    return mode == FindAllElements || mode == SearchBrowser || mode == SearchContentBranch;
}

QString SearchIniName()
{
    TDatabase *db = Database();
    // Cuts the extension only when the last dot stands after the last slash. "/my.data/deck.x"
    // gives "/my.data/deck/search.ini", while "/my.data/deck" keeps its dot and gives the same.
    QString path = db->KNOFileName();
    const int dot = path.lastIndexOf(u'.');
    if (dot > path.lastIndexOf(u'/'))
        path.truncate(dot);
    return path + QStringLiteral("/search.ini");
}

// Writes the whole list anew with numbers running from 1 without a gap, because
// ReadSearchDefinitionNames stops at the first number that is missing.
void WriteDefinitionNames(TCustomIniFile &ini, QStringList names)
{
    names.removeDuplicates();
    names.sort();
    ini.EraseSection(QStringLiteral("Search definitions"));
    for (int i = 0; i < names.size(); ++i)
        ini.WriteString(QStringLiteral("Search definitions"), QStringLiteral("Def %1").arg(i + 1), names[i]);
}

// The order must match the indexes of TermList. The words are key names in search.ini, so changing
// one would make the terms already saved under it unreadable.
const char *const TermKeys[] = {"Must find", "May find", "Must not find"};

// 0 is must-find, 1 is may-find and any other number must-not-find. The reference leads straight
// into SearchOptions, so adding to it changes the current search.
TTermList &TermList(int n)
{
    return n == 0 ? SearchOptions.MustFind : n == 1 ? SearchOptions.MayFind : SearchOptions.MustNotFind;
}

} // namespace

QByteArray SearchPattern(const QString &text, bool caseSensitive)
{
    // The limit counts bytes, not letters: 200 two-byte letters make 400 bytes, of which 255 are
    // kept. A longer text is therefore looked for by its beginning only.
    return (caseSensitive ? text : CaseKeys(text)).toUtf8().left(255);
}

// Calls onHit with the position of each text that holds the pattern, in file order. Returns false
// only when poll asks to stop, true at the end of the file; a file that cannot be opened or read
// raises an exception. An empty pattern gives no hits and the file is not opened.
bool ScanRegistryTextFile(const QString &fileName, const QByteArray &pattern, bool caseSensitive,
                          qint64 chunkSize, const std::function<void(int32_t)> &onHit,
                          const std::function<bool(qint64)> &poll)
{
    const qint64 m = pattern.size();
    if (m == 0)
        return true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error(("Cannot open " + fileName).toStdString());
    const qint64 fileSize = file.size();
    // The file is read through a window that stays in the processor's cache;
    // the window widens up to the chunk size only for a text whose end lies
    // beyond it, so a chunk bounds how far a match may stand from its
    // trailer. The text's bytes of a match may be three times the bytes of
    // their case keys (a three-byte letter with a one-byte key): a window
    // always holds that and a trailer twice, so that it can move on through
    // a text longer than a chunk and keep the last of them.
    constexpr qint64 ReadWindow = 256 * 1024;
    // The smallest window that can hold a match and its trailer: a pattern of 5 bytes needs 3 * 5
    // + 6 = 21. The reach is at least twice that, here 42, even when the caller passes a smaller
    // chunk size.
    const qint64 least = 3 * m + 6;
    const qint64 reach = std::max(chunkSize, 2 * least);
    std::vector<char> buffer(size_t(std::min(reach, std::max(ReadWindow, least))));
    qint64 base = 0, len = 0;
    bool atEnd = false;
    // Moves to file offset from (never backwards) and fills the buffer,
    // keeping the bytes already read from there on.
    const auto load = [&](qint64 from) {
        qint64 kept = 0;
        if (from >= base && from < base + len) {
            // Example: with base 0 and 100 bytes loaded, moving to 80 keeps 20 bytes, shifts them
            // to the front and reads on from offset 100. The two areas may overlap, which is why
            // memmove is used. When from equals base, as after widening, nothing is shifted and
            // only the added room is filled.
            kept = base + len - from;
            if (from > base)
                std::memmove(buffer.data(), buffer.data() + (from - base), size_t(kept));
        }
        base = from;
        const qint64 readAt = base + kept;
        if (!file.seek(readAt))
            throw std::runtime_error(("Cannot read " + fileName).toStdString());
        const qint64 got = file.read(buffer.data() + kept, qint64(buffer.size()) - kept);
        if (got < 0)
            throw std::runtime_error(("Cannot read " + fileName).toStdString());
        len = kept + got;
        // The end is judged by the offset reached, not by a short read, as a read may return fewer
        // bytes than asked for.
        atEnd = base + len >= fileSize;
    };
    // Whether a member text holds the pattern: its bytes as they are, or,
    // unless caseSensitive, the UTF-8 of their case keys.
    std::string keys;
    // The case keys are made from the text's own bytes, and the pattern must already be in the
    // same form, as SearchPattern makes it for the same switch. The keys string is shared by all
    // calls so that its memory is reused.
    const auto holds = [&](const char *text, qint64 n) {
        if (!caseSensitive) {
            keys.clear();
            AppendCaseKeysUtf8(text, n, keys);
            text = keys.data();
            n = qint64(keys.size());
        }
        return n >= m && memmem(text, size_t(n), pattern.constData(), size_t(m)) != nullptr;
    };
    load(0);
    // The texts are walked from trailer to trailer: a text runs from the end
    // of the trailer before it (or from a zero byte that starts no trailer)
    // to its own trailer: a zero, the position in four bytes and the marker
    // 1. So nothing is searched in a trailer's position bytes.
    qint64 s = 0;
    for (;;) {
        // Fetched again on each round, since widening the buffer can move it in memory.
        const char *buf = buffer.data();
        const void *zero = std::memchr(buf + s, 0, size_t(len - s));
        const qint64 z = zero ? static_cast<const char *>(zero) - buf : len;
        // A trailer reaches from z to z + 5, so it can be judged only when all six bytes are
        // loaded. Without a zero z equals len and the test holds as well.
        if (z + 5 >= len) {
            // The text's end is not in the buffer: reload from its start, or
            // widen the buffer when the text already starts it; a text
            // longer than a chunk is searched in its last part only.
            if (atEnd)
                return true;
            // The text starts later in the buffer, so moving it to the front makes room for its
            // end. This is also where a scan with few hits reports its progress and can be
            // stopped.
            if (s > 0) {
                if (poll && !poll(base + s))
                    return false;
                load(base + s);
            } else if (qint64(buffer.size()) < reach) {
                buffer.resize(size_t(std::min(reach, qint64(buffer.size()) * 2)));
                load(base);
            } else {
                // Keeps only the last bytes that may still belong to a match at the text's end. As
                // they are at most half of the reach, each such step makes room for new bytes and
                // the scan moves on.
                load(base + len - least);
            }
            s = 0;
            continue;
        }
        if (uint8_t(buf[z + 5]) != 0x01) {
            // Goes on only one byte after the zero, because a real trailer may begin within the
            // next five.
            s = z + 1;
            continue;
        }
        const bool hit = holds(buf + s, z - s);
        // Example: "cat" followed by 0, the bytes 7 0 0 0 and 1 has z at 3, the position 7 in
        // bytes 4 to 7 and the marker at 8, so the next text starts at 9. Setting s before onHit
        // lets poll report the offset behind this text.
        s = z + 6;
        if (hit) {
            onHit(qFromLittleEndian<int32_t>(buf + z + 1));
            if (poll && !poll(base + s))
                return false;
        }
    }
}

// Number 0 is the final result that the browser opens; higher numbers are the temporary results of
// single may-find terms. SearchAlternatives creates the tmp folder before it uses them.
QString GetSearchSubsetFileName(int n)
{
    const QString folder = Database()->GetSubsetPath();
    return n == 0 ? folder + QStringLiteral("/searched.sub")
                  : folder + QStringLiteral("/tmp/mayfind%1.sub").arg(n);
}

// Puts the search back to a caseless one over all elements. The replace string, the highlight
// texts and SearchHitCount are not touched.
void InitSearch()
{
    TSearchOptions &o = SearchOptions;
    o.SearchStr.clear();
    o.SearchStrInternal.clear();
    o.MustFind.clear();
    o.MayFind.clear();
    o.MustNotFind.clear();
    o.RegSubset = 0;
    o.RegType = rtText;
    o.RegForm = nullptr;
    o.Mode = FindAllElements;
    o.CaseSensitive = false;
    o.MatchWords = false;
    o.DetailsEnabled = true;
}

namespace {

// The hits of a scan in the registry's current subset, written to the
// result subset file and the ordinal file.
void FinishRegistrySearch(TRegistry *registry, const QString &targetFile)
{
    try {
        TWaitCursor wait;
        // The result goes into the subset after the searched one, so a search in subset 1 fills
        // subset 2 and leaves its source intact. SearchRegistryTexts, RunSearchReplace and
        // ShowSearchResults use the same sum.
        const TSubsetNo result = TSubsetNo(SearchOptions.RegSubset + 1);
        const QString folder = QFileInfo(targetFile).absolutePath();
        if (!targetFile.isEmpty())
            QDir().mkpath(folder);
        if (SearchOptions.Mode == SearchRegistryChoose || SearchOptions.Mode == SearchAllRegistryTexts) {
            const QString ordinals = registry->GetRegistryFileName() + QStringLiteral(".ord");
            // The hits were written in file order. They are sorted by the ordinals before
            // ReloadMembers reads the file; the other way round, memory would hold the unsorted
            // list. The ordinal file has then served its purpose.
            SortSubsetFile(registry->GetSubsetFileName(result), ordinals);
            registry->ReloadMembers(result);
            QFile::remove(ordinals);
        } else if (ElementMode(SearchOptions.Mode)) {
            // The subset is loaded before the elements that use its texts are written to
            // targetFile. Afterwards the whole registry is made current again.
            registry->ReloadMembers(result);
            registry->GenerateElementSubset(targetFile, QuotedText(QString::fromUtf8(SearchOptions.SearchStrInternal)));
            registry->SetSubset(0);
        } else {
            registry->ReloadMembers(result);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying search results"), &e);
    }
}

} // namespace

// Scans one registry for one text, leaves the hits in the result subset and the count in
// SearchHitCount, and lets FinishRegistrySearch prepare them for the mode. False means that the
// user stopped the scan; errors are reported here and do not change the return value, so a caller
// cannot tell them from an empty result.
bool SearchRegistryTexts(const QString &text, const QString &targetFile)
{
    TSearchOptions &o = SearchOptions;
    // The pattern follows the case switch at this moment, so CaseSensitive has to be set before
    // the call.
    o.SearchStrInternal = SearchPattern(text, o.CaseSensitive);
    if (o.RegType == rtNone) {
        ErrorMsg(QStringLiteral("Search does not specify the registry type"));
        o.RegType = rtText;
    }
    TDatabase *db = Database();
    TRegistry *registry = db->RegistryFromRType(o.RegType);
    if (!registry)
        return true;
    const QByteArray pattern = o.SearchStrInternal;
    const QString patternText = QString::fromUtf8(pattern);
    const TSubsetNo result = TSubsetNo(o.RegSubset + 1);
    const QString rtx = registry->GetRegistryFileName() + QStringLiteral(".rtx");
    std::unique_ptr<TIntWriter> subset, ordinals;
    std::unique_ptr<TProgressBox> box;
    // Carries what OpenRegistryFiles says about the files' state to the matching
    // CloseRegistryFiles at the end.
    bool shut = false;
    bool completed = true;
    try {
        registry->OpenRegistryFiles(shut);
        registry->SetSubset(o.RegSubset);
        // The old members of the result subset are dropped before its file is overwritten.
        registry->FreeMembers(result);
        subset = std::make_unique<TIntWriter>(registry->GetSubsetFileName(result));
        ordinals = std::make_unique<TIntWriter>(registry->GetRegistryFileName() + QStringLiteral(".ord"));
        // Only a text file above 200000 bytes gets a progress box. Without one poll always says go
        // on, so a short scan cannot be interrupted.
        if (QFileInfo(rtx).size() > 200000) {
            box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
            box->Show(QStringLiteral("Searching for ") + QuotedText(text), QFileInfo(rtx).size());
            box->MsgExtra(QStringLiteral("Found:"), QStringLiteral("0"));
            box->Msg(QStringLiteral("Loading text registry: ") + FormatByteSize(double(SearchChunkSize)));
        }
    } catch (const std::exception &e) {
        // A failed setup is reported but the scan still runs, which is why subset, ordinals and
        // box are tested for null each time they are used.
        ErrorMsgExc(QStringLiteral("Error setting up registry search for text ") + QuotedText(patternText), &e);
    }
    // Counts a single scan. After several may-find terms it holds the hits of the last one only,
    // so FoundNothing does not rely on it for sifted element searches.
    SearchHitCount = 0;
    try {
        TWaitCursor wait;
        if (box)
            box->Msg(QStringLiteral("Searching for: ") + text);
        const int last = registry->LastPosition;
        const auto hit = [&](int32_t position) {
            // The index is looked up in the subset set above. A text of the file that has none
            // there, such as one outside the searched subset, is no hit.
            const int index = registry->GetIndex(position);
            if (index <= 0)
                return;
            // The scan finds the pattern anywhere in a text, even inside a word, so whole words
            // need a second look at the name. In a caseless search the name is turned into case
            // keys first because the pattern already consists of them.
            if (o.MatchWords) {
                int p = position;
                QString nameText = registry->GetName(p);
                if (!o.CaseSensitive)
                    nameText = CaseKeys(nameText);
                if (!FindWholeWord(patternText, nameText))
                    return;
            }
            ++SearchHitCount;
            if (box)
                box->MsgExtra(QStringLiteral("Found:"), QString::number(SearchHitCount));
            if (subset)
                subset->Write(position);
            // Written side by side with the subset, one ordinal for each hit, so that the two
            // files can be sorted together. The numbers run against the index: with last at 100,
            // index 1 gives 100 and index 40 gives 61.
            if (ordinals)
                ordinals->Write(last + 1 - index);
        };
        const auto poll = [&](qint64 consumed) {
            if (!box)
                return true;
            box->ShowDone(double(consumed));
            return !box->Break();
        };
        completed = ScanRegistryTextFile(rtx, pattern, o.CaseSensitive, SearchChunkSize, hit, poll);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching registry for text ") + QuotedText(patternText) +
                        QStringLiteral("\r\nRegistry type=") + RegistryTypeName(o.RegType),
                    &e);
    }
    // Both files must be closed before FinishRegistrySearch sorts and reloads them.
    try {
        if (subset)
            subset->Close();
        if (ordinals)
            ordinals->Close();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing search files"), &e);
    }
    box.reset();
    // Without hits targetFile is not written, so a caller that reads it must remove an older one
    // first. After a stop by the user the hits found so far are still finished and shown.
    if (SearchHitCount > 0)
        FinishRegistrySearch(registry, targetFile);
    registry->CloseRegistryFiles(shut);
    return completed;
}

// One may-find term is enough, since the may-find list is searched as a union of its own, while a
// single must-find term can be served by one plain scan.
bool IsMultiTermSearch()
{
    return SearchOptions.MustFind.size() >= 2 || !SearchOptions.MayFind.isEmpty();
}

// Must-not terms alone also call for a sift: a registry scan finds texts that hold a term and
// cannot tell what else the element contains.
bool IsSiftedSearch()
{
    return IsMultiTermSearch() || !SearchOptions.MustNotFind.isEmpty();
}

// May-find terms are not tested, as the candidates come from their scans. Terms match anywhere in
// the text, whatever MatchWords says. If the test itself fails, the element is kept.
bool TermsQualify(QString text)
{
    try {
        // Terms that must not be found are kept out in any case.
        const bool caseless = !SearchOptions.CaseSensitive;
        // The case keys are worked out only when a caseless search or a must-not term needs them.
        const QString keys = caseless || !SearchOptions.MustNotFind.isEmpty() ? CaseKeys(text) : QString();
        const QString &searched = caseless ? keys : text;
        // The terms are compared as they stand, so in a caseless search they must already consist
        // of case keys.
        for (const QString &term : SearchOptions.MustFind)
            if (!searched.contains(term))
                return false;
        // Both sides are turned into case keys here, so excluding "Cat" also rejects a text with
        // "CAT" in a case-sensitive search.
        for (const QString &term : SearchOptions.MustNotFind)
            if (keys.contains(CaseKeys(term)))
                return false;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error testing the qualified name: ") + text, &e);
        return true;
    }
}

// The texts are joined into one before the test because the terms belong to the element as a
// whole: one must-find term may stand in a component and another in the title. Testing each text
// alone would reject such an element. If the data cannot be loaded, the title alone decides.
bool ElementQualifies(int element)
{
    TDatabase *db = Database();
    QString text;
    TComponentData data(db);
    if (data.Load(element)) {
        for (int n = 1; n <= data.DComponentNo(); ++n) {
            const TComponentType type = data.GetType(n);
            if (type != ctText && type != ctSpell && type != ctRTF && type != ctHTM)
                continue;
            int p = data.GetTextItem(n);
            if (p > 0)
                text += u' ' + db->TextRegistry->GetName(p);
        }
    }
    text += u' ' + db->GetTitle(element);
    return TermsQualify(text);
}

// Ignores the case switch of the search options. An invalid element, or one whose data does not
// load, counts as not containing the text, so a walk over the tree simply goes on.
bool ElementContainsText(int element, const QString &text)
{
    TDatabase *db = Database();
    if (element < 1 || !db->CorrectElement(element))
        return false;
    TComponentData data(db);
    if (!data.Load(element))
        return false;
    QStringList lines;
    data.ComponentsToTXT(lines, true, false, true);
    return ContainsTextAnyCase(lines.join(u'\n'), text);
}

namespace {

// Scans the first must-find term, or every may-find term united.
bool SearchAlternatives()
{
    try {
        const QString searched = GetSearchSubsetFileName(0);
        QDir().mkpath(QFileInfo(searched).absolutePath() + QStringLiteral("/tmp"));
        // A term without hits writes nothing: no earlier result may stand in.
        QFile::remove(searched);
        // One scan is enough here: an element in the result must hold every must-find term, so
        // those with the first one include all candidates, and the sift tests the rest. May-find
        // terms are not searched in this case.
        if (!SearchOptions.MustFind.isEmpty())
            return SearchRegistryTexts(SearchOptions.MustFind.first(), searched);
        QStringList written;
        const int terms = std::min<int>(int(SearchOptions.MayFind.size()), 255);
        bool completed = true;
        // Term 0 writes to the final file itself, the others to temporary ones. With three terms,
        // mayfind1.sub and mayfind2.sub are then added to searched.sub one after the other. A stop
        // ends the loop, but the hits of the interrupted term are still added.
        for (int n = 0; n < terms && completed; ++n) {
            const QString file = GetSearchSubsetFileName(n);
            QFile::remove(file);
            completed = SearchRegistryTexts(SearchOptions.MayFind[n], file);
            if (n > 0)
                written << file;
        }
        for (const QString &file : written) {
            // A term without hits leaves no file, so the name passed here may have none behind it.
            AddTwoSubsets(searched, file, searched);
            QFile::remove(file);
        }
        return completed;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error locating search alternatives"), &e);
        return false;
    }
}

// Reads the candidates from the searched file, keeps those that pass ElementQualifies and writes
// them back to the same file, so it must run after the scans.
void SiftSearchResults()
{
    const TSearchOptions &o = SearchOptions;
    // With may-find terms only, the union is already the result.
    if (o.MustFind.isEmpty() && o.MustNotFind.isEmpty())
        return;
    // A single must-find term has been settled by its scan.
    if (o.MayFind.isEmpty() && o.MustNotFind.isEmpty() && o.MustFind.size() == 1)
        return;
    const QString searched = GetSearchSubsetFileName(0);
    const std::vector<int32_t> elements = ReadSubsetFile(searched);
    std::unique_ptr<TProgressBox> box;
    if (elements.size() > 50) {
        box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
        box->Show(QStringLiteral("Sifting the results"), int64_t(elements.size()));
    }
    std::vector<int32_t> kept;
    QSet<int32_t> taken;
    for (size_t i = 0; i < elements.size(); ++i) {
        const int32_t e = elements[i];
        if (box && i % 25 == 0) {
            box->ShowDone(double(i));
            box->Msg(QStringLiteral("Sift: ") + Database()->ElementDescription(e));
            box->MsgExtra(QStringLiteral("Found:"), QString::number(kept.size()));
            // After a stop only the elements accepted so far are kept; the untested ones are
            // dropped from the result.
            if (box->Break())
                break;
        }
        // An element that is listed twice is kept once, at its first place, and is not tested
        // again once accepted.
        if (!taken.contains(e) && ElementQualifies(e)) {
            taken.insert(e);
            kept.push_back(e);
        }
    }
    WriteSubsetFile(searched, kept);
}

} // namespace

// Chooses between the term lists and the plain search text. False means that no database is open
// or the user stopped; an error is reported and does not by itself make the result false.
bool RunSearch()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return false;
    bool completed = true;
    try {
        // The second part catches one must-find term together with must-not terms. If only
        // must-not terms are given, SearchStr supplies the candidates in the branch below and the
        // sift then removes those that hold an excluded term.
        if (IsMultiTermSearch() || (IsSiftedSearch() && !SearchOptions.MustFind.isEmpty())) {
            completed = SearchAlternatives();
            SiftSearchResults();
        } else if (!SearchOptions.SearchStr.isEmpty()) {
            // A search without hits writes nothing: no earlier result may
            // stand in.
            const QString searched = GetSearchSubsetFileName(0);
            // Only the element modes write this file, so in the other modes the last element
            // result is left in place.
            if (ElementMode(SearchOptions.Mode))
                QFile::remove(searched);
            completed = SearchRegistryTexts(SearchOptions.SearchStr, searched);
            if (IsSiftedSearch())
                SiftSearchResults();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for strings"), &e);
    }
    return completed;
}

// ---- Search definitions ----

void ReadSearchDefinitionNames(QStringList &list)
{
    // Reads "Def 1", "Def 2" and so on up to the first missing or empty entry. A name that occurs
    // twice is listed once, and without any entry the list comes back empty.
    list.clear();
    const TIniFile ini(SearchIniName());
    for (int n = 1;; ++n) {
        const QString name =
            ini.ReadString(QStringLiteral("Search definitions"), QStringLiteral("Def %1").arg(n), QString());
        if (name.isEmpty())
            break;
        if (!list.contains(name))
            list << name;
    }
}

// Only the text, the terms and the two switches are read; mode and registry type stay as they are.
// A name that is not in the file gives an empty text, no terms and both switches off.
void LoadSearchDefinition(const QString &name)
{
    try {
        const TIniFile ini(SearchIniName());
        SearchOptions.SearchStr = ini.ReadString(name, QStringLiteral("Search string"), QString());
        for (int list = 0; list < 3; ++list)
            for (int n = 1;; ++n) {
                const QString term = ini.ReadString(name, QStringLiteral("%1 %2").arg(QLatin1String(TermKeys[list])).arg(n),
                                                    QString());
                if (term.isEmpty())
                    break;
                // Terms are added to what the lists already hold, so the caller has to clear them
                // first, or two definitions would mix.
                TermList(list).Add(term);
            }
        SearchOptions.CaseSensitive = ini.ReadBool(name, QStringLiteral("Case sensitive"), false);
        SearchOptions.MatchWords = ini.ReadBool(name, QStringLiteral("Match words"), false);
        HighlightText = SearchOptions.SearchStr;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading search parameters file"), &e);
    }
}

void SaveSearchDefinition(const QString &name)
{
    try {
        QStringList names;
        ReadSearchDefinitionNames(names);
        // The name may already be in the list when a definition is saved again;
        // WriteDefinitionNames drops the duplicate.
        names << name;
        TMemIniFile ini(SearchIniName());
        WriteDefinitionNames(ini, names);
        // Without this, terms of the former version would survive: if five may-find terms are
        // replaced by two, "May find 3" to "May find 5" would still be loaded.
        ini.EraseSection(name);
        ini.WriteString(name, QStringLiteral("Search string"),
                        QString::fromUtf8(SearchOptions.SearchStr.toUtf8().left(255)));
        for (int list = 0; list < 3; ++list) {
            const TTermList &terms = TermList(list);
            // The lists count from 0 and the keys from 1, where LoadSearchDefinition begins to
            // read.
            for (int n = 0; n < terms.size(); ++n)
                ini.WriteString(name, QStringLiteral("%1 %2").arg(QLatin1String(TermKeys[list])).arg(n + 1), terms[n]);
        }
        ini.WriteBool(name, QStringLiteral("Case sensitive"), SearchOptions.CaseSensitive);
        ini.WriteBool(name, QStringLiteral("Match words"), SearchOptions.MatchWords);
        // The changes are gathered in memory and go to the file in this one step, so an error
        // before it leaves the saved definitions as they were.
        ini.UpdateFile();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error writing search parameters file"), &e);
    }
}

void DeleteSearchDefinition(const QString &name)
{
    try {
        QStringList names;
        ReadSearchDefinitionNames(names);
        // An unknown name is ignored before the user is asked anything.
        if (!names.contains(name))
            return;
        if (AskYesNoCancel(QStringLiteral("Delete ") + QuotedText(name) + u'?') != mrYes)
            return;
        names.removeAll(name);
        TMemIniFile ini(SearchIniName());
        // The remaining names are numbered again. If the second of three goes, the third becomes
        // "Def 2"; a gap there would hide it from ReadSearchDefinitionNames.
        WriteDefinitionNames(ini, names);
        ini.EraseSection(name);
        ini.UpdateFile();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error writing search parameters file"), &e);
    }
}

// ---- Walking the tree ----

bool FindNextElementWithText()
{
    TDatabase *db = Database();
    const QString text = SearchOptions.SearchStr;
    if (!db || !db->Opened() || text.isEmpty())
        return false;
    // Without a shown element the walk starts from element 1.
    const int start = std::max(1, Services().ElementWindow().TheElement());
    const int total = db->GetHierarchySize();
    std::unique_ptr<TProgressBox> box;
    box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
    box->Show(QStringLiteral("Searching"), total);
    bool shut = false;
    db->TextRegistry->OpenRegistryFiles(shut);
    // Closes the registry files on each of the ways out below, whether the text is found, missing
    // or the user stops.
    const auto close = qScopeGuard([&] { db->TextRegistry->CloseRegistryFiles(shut); });
    int element = start;
    // Goes once round the tree. With elements 1 to 4 and start 3 it tries 4, wraps to 1, tries 2
    // and ends on meeting 3. The step limit ends the loop even if the walk never comes back to the
    // start.
    for (int step = 1; step <= total + 1; ++step) {
        element = db->GetNextElement(element);
        if (element == 0)
            element = 1;
        if (element == start)
            break;
        if (step % 100 == 0) {
            box->ShowDone(step);
            // A stop gives the same result as a text that was not found.
            if (box->Break())
                return false;
        }
        if (ElementContainsText(element, text)) {
            box.reset();
            Services().ElementWindow().NewElement(element);
            return true;
        }
    }
    box.reset();
    // The starting element is tested last, so a repeated find moves on while other elements match.
    // As it is already on display, it is refreshed rather than opened again.
    if (ElementContainsText(start, text)) {
        Services().ElementWindow().RefreshElement();
        return true;
    }
    return false;
}

// ---- Find next ----

void SetSearchMode(TSearchMode mode)
{
    SearchOptions.Mode = mode;
    // These modes look for elements or texts through the text registry, whatever registry was
    // searched before. The other modes keep the type that is set.
    if (ElementMode(mode) || mode == SearchAllRegistryTexts)
        SearchOptions.RegType = rtText;
}

namespace {

bool FoundNothing()
{
    // The sift can reject every candidate although the scan had hits, so here the result file
    // decides and not the hit count.
    if (ElementMode(SearchOptions.Mode) && IsSiftedSearch())
        return ReadSubsetFile(GetSearchSubsetFileName(0)).empty();
    return SearchHitCount == 0;
}

void NotFound()
{
    InfoMsg(IsSiftedSearch()
                ? QStringLiteral("No elements containing text ") + QuotedText(SearchOptions.SearchStr) + QStringLiteral(" found")
                : QuotedText(SearchOptions.SearchStr) + QStringLiteral(" not found"));
}

// Registry modes open a subset in the registry window and element modes open the searched file in
// a browser. Other modes, apart from SearchForTasks, show nothing here.
void ShowSearchResults()
{
    // The search is over: the wait hints of its passes go.
    if (!ApplicationHint().isEmpty())
        ShowWaitHint(QString());
    const TSearchMode mode = SearchOptions.Mode;
    TMainWindowServices &main = Services().MainWindow();
    if (mode == SearchRegistryChoose || mode == SearchAllRegistryTexts) {
        if (FoundNothing()) {
            NotFound();
            // The result subset is empty, so the subset that was searched is opened instead.
            main.OpenRegSubset(SearchOptions.RegType, SearchOptions.RegSubset);
        } else {
            main.OpenRegSubset(SearchOptions.RegType, SearchOptions.RegSubset + 1);
        }
        return;
    }
    if (!ElementMode(mode) && mode != SearchForTasks)
        return;
    try {
        if (FoundNothing()) {
            NotFound();
            return;
        }
        TElementWindowServices &window = Services().ElementWindow();
        // Remembered before the browser opens, because opening it may bring up another element.
        // The highlight is set only if the same element is still shown.
        const int shown = window.TheElement();
        const QString file = GetSearchSubsetFileName(0);
        main.OpenSubsetBrowser(file);
        // The caption counts the elements in the file. SearchHitCount would be the wrong number,
        // as it counts texts, and one text can be used by several elements.
        main.SetSubsetBrowserCaption(QString::number(ReadSubsetFile(file).size()) + QStringLiteral(" users of ") +
                                     QuotedText(SearchOptions.SearchStr));
        if (shown > 0 && window.TheElement() == shown)
            window.HighlightSearch();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying search results"), &e);
    }
}

// RunSearch, then only the elements that also stand in limitFile.
void RunSearchWithin(const QString &limitFile)
{
    // The search covers the whole collection and is cut down afterwards, the result replacing
    // searched.sub. limitFile must therefore be a different file. A search stopped by the user is
    // cut down in the same way.
    RunSearch();
    const QString searched = GetSearchSubsetFileName(0);
    IntersectSubsets(limitFile, searched, searched);
}

} // namespace

void SearchString(const QString &text)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    const QString file = db->GetSubsetPath() + QStringLiteral("/searched.sub");
    const int found = ContentsServices().SearchRegistryTexts(text, file);
    // Only 0 is reported as not found; a negative number leads to neither a message nor a browser.
    if (found == 0)
        InfoMsg(QStringLiteral("String not found: ") + text);
    else if (found > 0)
        Services().MainWindow().OpenSubsetBrowser(file);
}

// Repeats the search that SearchOptions describes. Cases that end in break leave a result for
// ShowSearchResults; those that return have shown theirs in their own window, or had none to
// search.
void FindNext()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    switch (SearchOptions.Mode) {
    case SearchAllRegistryTexts:
    case FindAllElements:
        RunSearch();
        break;
    case SearchBrowser:
        // This file has to hold the browser's elements before the search starts, since nothing
        // here writes it.
        RunSearchWithin(db->GetSubsetPath() + QStringLiteral("/searched_browser.sub"));
        break;
    case SearchContentBranch:
        // The branch is saved first, as the argument is worked out before the search begins.
        RunSearchWithin(ContentsServices().SaveCurrentBranch());
        break;
    case SearchRegistryChoose:
    case SearchFirstRegistryText: {
        // The registry window that started the search searches its own way.
        TRegistryFormLogic *registry = RegistryFormLogicOf(SearchOptions.RegForm.data());
        // The registry window may have been closed since the search was set up; then nothing is
        // done.
        if (!registry)
            return;
        if (SearchOptions.Mode == SearchFirstRegistryText) {
            registry->FindText();
            return;
        }
        registry->SearchRegistry();
        break;
    }
    case SearchBrowserTitle:
    case SearchBrowserTitles:
        // If the browser is no longer there, the call ends without a message.
        if (TBrowser *browser = SearchedBrowser()) {
            if (SearchOptions.Mode == SearchBrowserTitle)
                browser->FindText(SearchOptions.SearchStr);
            else
                browser->FindAllTexts(SearchOptions.SearchStr);
        }
        return;
    case SearchForATask:
        PlanningServices().SearchForTask(SearchOptions.SearchStr, SearchOptions.CaseSensitive,
                                         SearchOptions.MatchWords);
        return;
    case SearchForTasks:
        // Cleared first, because FoundNothing judges this mode by the count and would otherwise
        // see that of an earlier search.
        SearchHitCount = 0;
        PlanningServices().SearchAllTasks(SearchOptions.SearchStr, SearchOptions.CaseSensitive,
                                          SearchOptions.MatchWords);
        break;
    default:
        ContentsServices().FindNextInWindow(SearchOptions.Mode);
        return;
    }
    ShowSearchResults();
}
