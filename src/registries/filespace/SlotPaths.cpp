/*
 * Turns slot numbers into folder paths and sizes folder trees. SlotLevels does the arithmetic on
 * the two tables; SlotToPath joins its folder numbers, and SlotToRelativePath uses just its depth
 * to climb out. The last two functions don't use the tables and take the folder size as a
 * parameter.
 */
#include "registries/filespace/SlotPaths.h"

#include "core/Messages.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <cmath>

namespace {

// C(k): the slots below one folder of level depth - k; S(d): the slots up to depth d.
constexpr std::array<int, MaxSlotLevels + 1> kFolderSlots = {10, 300, 9000, 270000, 8100000};
// Running sums of kFolderSlots. The last one equals MaxSlotWithPath, which keeps the depth search
// in SlotLevels inside the array, so the three must change together.
constexpr std::array<int, MaxSlotLevels + 1> kSlotsUpTo = {10, 310, 9310, 279310, 8379310};

} // namespace

int SlotLevels(int N, std::array<int, MaxSlotLevels> &Folders)
{
    Folders.fill(0);
    try {
        if (N > MaxSlotWithPath)
            throw ERangeError(QStringLiteral("Slot beyond the file space: ") + QString::number(N));
        int depth = 0;
        while (kSlotsUpTo[depth] < N)
            ++depth;
        // The rank of N within its depth, from 1. Slot 9310 has depth 2 and r = 9310 - 310 = 9000:
        // the first folder is 8999 / 300 + 1 = 30, which leaves r = 300, and the second is 299 /
        // 10 + 1 = 30.
        int r = N - (depth == 0 ? 0 : kSlotsUpTo[depth - 1]);
        for (int k = 1; k <= depth; ++k) {
            const int size = kFolderSlots[depth - k];
            Folders[k - 1] = (r - 1) / size + 1;
            r -= size * (Folders[k - 1] - 1);
        }
        return depth;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error generating filespace levels for slot #") + QString::number(N), &e);
        Folders.fill(0);
        return 0;
    }
}

QString SlotToPath(int N)
{
    std::array<int, MaxSlotLevels> folders{};
    const int depth = SlotLevels(N, folders);
    QString path;
    for (int k = 0; k < depth; ++k)
        path += QString::number(folders[k]) + u'/';
    return path + QString::number(N);
}

QString SlotToRelativePath(int FromSlot, int ToSlot)
{
    std::array<int, MaxSlotLevels> folders{};
    return QStringLiteral("../").repeated(SlotLevels(FromSlot, folders)) + SlotToPath(ToSlot);
}

int SlotFolderLevels(int Count, int PerFolder)
{
    int levels = 1;
    // With PerFolder 1 the power stays at 1, so the cap of 31 is what ends the loop.
    while (levels < 31 && Round(std::pow(double(PerFolder), levels)) < Count)
        ++levels;
    return levels;
}

int SlotFoldersPerFolder(int Count, int Levels, int PerFolder)
{
    if (Levels <= 1)
        return 0;
    int i = 0;
    try {
        if (PerFolder < 1)
            throw ERangeError(QStringLiteral("No children per folder"));
        i = int(Round(std::pow(double(Count) / PerFolder, 1.0 / (Levels - 1))));
        // The rounded root can be too low: 1000 elements in 2 levels of 30 start at i = 33, but 30
        // * 33 = 990, so i becomes 34.
        while (double(PerFolder) * std::pow(double(i), Levels - 1) < Count)
            ++i;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing the number of folders per folder"), &e);
    }
    return i;
}
