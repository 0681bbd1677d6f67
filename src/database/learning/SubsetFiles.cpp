/*
 * Loads lists of element numbers from files, combines or sorts them in memory and saves the
 * outcome. Sources come in through ReadSubsetFile as plain vectors, and results leave through a
 * TQueue filled by fillQueue. Each operation has read its sources in full before it saves, so the
 * result may go to the path of a source. The reading and writing helpers let exceptions pass to
 * the caller, while the operations catch and report them.
 */
#include "database/learning/SubsetFiles.h"

#include "core/numeric/RandomNumbers.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <unordered_set>

std::vector<int32_t> ReadSubsetFile(const QString &FileName)
{
    const QString path = ResolvePathCase(FileName);
    if (!QFile::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(path));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got without signalling a failure, so a read error shows only
    // here.
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read file \"%1\"").arg(path));
    // The division drops an incomplete number at the end: 10 bytes give 2 elements.
    std::vector<int32_t> elements(size_t(bytes.size() / 4));
    for (size_t i = 0; i < elements.size(); ++i)
        elements[i] = GetLE<int32_t>(bytes.constData() + 4 * i);
    return elements;
}

namespace {

// The queue holding Elements, ready to be saved or sorted.
void fillQueue(TQueue &queue, const std::vector<int32_t> &elements)
{
    queue.Resize(int(elements.size()));
    // The copy below writes straight into the array, so its size must be confirmed first or the
    // copy could run past the end.
    if (queue.Size != int(elements.size()))
        throw ERangeError(QStringLiteral("Cannot hold %1 elements in memory").arg(elements.size()));
    std::copy(elements.begin(), elements.end(), queue.Items.ArrayData.begin());
    // The numbers bypass the queue's own methods, so the array has to be marked as changed by
    // hand.
    queue.Items.modified = true;
}

} // namespace

void ReadSubsetIntoQueue(const QString &FileName, TQueue &Queue)
{
    const std::vector<int32_t> elements = ReadSubsetFile(FileName);
    // Cleared only after the file was read, so a failed read leaves the queue as it was.
    Queue.Clear(false);
    fillQueue(Queue, elements);
}

void WriteSubsetFile(const QString &FileName, const std::vector<int32_t> &Elements)
{
    TQueue queue(QString(), InMemory);
    fillQueue(queue, Elements);
    queue.SaveToFile(FileName);
}

void SortSubsetFile(const QString &SubsetFile, const QString &OrdinalFile)
{
    try {
        const std::vector<int32_t> subset = ReadSubsetFile(SubsetFile);
        std::vector<int32_t> ordinals = ReadSubsetFile(OrdinalFile);
        if (ordinals.size() != subset.size())
            ErrorMsg(QStringLiteral("Ordinal and Subset filesize mismatch in SortSubsetFile"));
        // A mismatch is reported but the sort goes on. For four elements with ordinals 7 and 9,
        // the keys become 7, 9, 0, 0: the second element comes first, then the first. Surplus
        // ordinals are dropped.
        ordinals.resize(subset.size(), 0);
        if (subset.empty())
            return;
        TQueue items(QString(), InMemory);
        TQueue keys(QString(), InMemory);
        fillQueue(items, subset);
        fillQueue(keys, ordinals);
        items.SortQueue(keys);
        items.SaveToFile(SubsetFile);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot sort subset"), &e);
    }
}

void AddTwoSubsets(const QString &A, const QString &B, const QString &Result)
{
    try {
        std::vector<int32_t> result = ReadSubsetFile(A);
        // Only additions from B are tested, so repeats within A survive: 1, 1, 2 with 2, 3, 3
        // gives 1, 1, 2, 3.
        std::unordered_set<int32_t> present(result.begin(), result.end());
        for (const int32_t element : ReadSubsetFile(B))
            if (present.insert(element).second)
                result.push_back(element);
        WriteSubsetFile(Result, result);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot add two subsets"), &e);
    }
}

void IntersectSubsets(const QString &A, const QString &B, const QString &Result)
{
    try {
        std::unordered_set<int32_t> inA;
        {
            // The inner block frees this vector before B is read; only the set is still needed.
            const std::vector<int32_t> a = ReadSubsetFile(A);
            inA.insert(a.begin(), a.end());
        }
        std::vector<int32_t> result;
        // Erasing a match stops its repeats from matching again: with 1, 2, 3 in A, the list 3, 1,
        // 3 in B gives 3, 1.
        for (const int32_t element : ReadSubsetFile(B))
            if (inA.erase(element) != 0) // each once
                result.push_back(element);
        WriteSubsetFile(Result, result);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot add subsets"), &e);
    }
}

void SubtractSubsets(const QString &A, const QString &B, const QString &Result)
{
    try {
        // The first occurrence of each element of B goes, one after the
        // other: a number that B holds k times loses its first k places.
        TQueue result(QString(), InMemory);
        TQueue removed(QString(), InMemory);
        fillQueue(result, ReadSubsetFile(A));
        fillQueue(removed, ReadSubsetFile(B));
        // From 5, 6, 5, 7, removing a single 5 leaves 6, 5, 7.
        result.SubtractQueue(removed);
        result.SaveToFile(Result);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot substract subsets"), &e);
    }
}

void IntersperseSubsets(const QString &A, const QString &B, const QString &Result, double Ratio)
{
    try {
        const std::vector<int32_t> a = ReadSubsetFile(A);
        const std::vector<int32_t> b = ReadSubsetFile(B);
        std::vector<int32_t> result;
        result.reserve(a.size() + b.size());
        std::unordered_set<int32_t> present;
        // Skips a number already placed, including repeats within one list. The skipped number
        // still uses up its turn in the loop below.
        const auto append = [&](int32_t element) {
            if (present.insert(element).second)
                result.push_back(element);
        };
        // The chance that the next number comes from B. A Ratio of 3 gives 0.25, so about three
        // draws in four take from A.
        const double bShare = 1.0 / (Ratio + 1);
        size_t pa = 0;
        size_t pb = 0;
        while (pa < a.size() && pb < b.size()) {
            if (Random() > bShare)
                append(a[pa++]);
            else
                append(b[pb++]);
        }
        // The loop above ends when one list runs out, so at most one of these two loops has
        // anything left to add.
        while (pa < a.size())
            append(a[pa++]);
        while (pb < b.size())
            append(b[pb++]);
        WriteSubsetFile(Result, result);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot intersperse a subset"), &e);
    }
}
