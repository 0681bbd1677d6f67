#include "core/numeric/HeapSort.h"

#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "platform/Rounding.h"

#include <climits>
#include <cmath>

std::function<int32_t(int Posit)> HeapSortGetKey;
std::function<int32_t(int Posit)> HeapSortGetItem;
std::function<void(int32_t Item, int32_t Key, int Posit)> HeapSortPut;

namespace {

bool gSorting = false;

// One run of the sort, over the procedures installed when it began.
class THeapSorter {
public:
    THeapSorter() : FGetKey(HeapSortGetKey), FGetItem(HeapSortGetItem), FPut(HeapSortPut) {}

    void Sort(int n)
    {
        // The largest power of two not above n, taken from the logarithm; it is
        // never below n div 2, the last position with children.
        const int exponent = int(Trunc(std::log(double(n)) / std::log(2.0)));
        const int64_t top = std::min<int64_t>(Round(std::pow(2.0, exponent)), n);
        for (int64_t q = top; q >= 1; --q)
            Sift(q, n);
        for (int m = n; m >= 2; --m) {
            Swap(1, m);
            Sift(1, m - 1);
        }
    }

private:
    void Swap(int64_t a, int64_t b)
    {
        const int32_t itemA = FGetItem(int(a));
        const int32_t keyA = FGetKey(int(a));
        const int32_t keyB = FGetKey(int(b));
        const int32_t itemB = FGetItem(int(b));
        FPut(itemB, keyB, int(a));
        FPut(itemA, keyA, int(b));
    }

    // A child beyond the heap counts as the largest key.
    int32_t ChildKey(int64_t c, int64_t m) { return c <= m ? FGetKey(int(c)) : INT32_MAX; }

    // The smaller child rises while it is smaller than its parent; on equal
    // children the left one rises. The result has the smallest key on top.
    void Sift(int64_t q, int64_t m)
    {
        for (;;) {
            const int32_t k = FGetKey(int(q));
            const int32_t right = ChildKey(2 * q + 1, m);
            const int32_t left = ChildKey(2 * q, m);
            int64_t child;
            if (right < k && right < left)
                child = 2 * q + 1;
            else if (left < k)
                child = 2 * q;
            else
                return;
            Swap(q, child);
            q = child;
        }
    }

    std::function<int32_t(int)> FGetKey;
    std::function<int32_t(int)> FGetItem;
    std::function<void(int32_t, int32_t, int)> FPut;
};

} // namespace

bool HeapSortRunning()
{
    return gSorting;
}

void HeapSort(int N)
{
    if (gSorting) {
        ErrorMsg(QStringLiteral("Cannot start a sort while another sort runs"));
        return;
    }
    gSorting = true;
    SetWaitCursor();
    ShowPleaseWait(QStringLiteral("Sorting"));
    try {
        if (N <= 0)
            InfoMsg(QStringLiteral("Nothing to sort"));
        else
            THeapSorter().Sort(N);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error sorting"), &e);
    }
    ShowPleaseWait(QString());
    RestoreCursor();
    gSorting = false;
}
