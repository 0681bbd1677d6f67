#pragma once
// The history of visited elements: a back list of the elements left, most
// recent first, each once and at most 1,000, kept in info/history.sub (a flat
// array of little-endian 32-bit element numbers) and saved on every change;
// and a forward list in memory of the elements stepped over by Back, the next
// one to go forward to first. Order folds the forward list back, so that the
// back list alone holds every visited element once.
#include "core/numeric/Queue.h"

#include <QString>
#include <memory>

class THistory {
public:
    // The most elements the back list keeps.
    static constexpr int MaxBackList = 1000;

    // Loads the back list from the file (its folder is made when missing). An
    // empty file name keeps both lists in memory.
    explicit THistory(const QString &backListFile);
    // Folds the forward list back and saves the back list.
    virtual ~THistory();
    THistory(const THistory &) = delete;
    THistory &operator=(const THistory &) = delete;

    const QString &BackListFile() const { return FBackListFile; }
    // Moves the forward list back onto the back list, its last element first.
    virtual void Order();
    // Adds the element left to the back list (after Order); the oldest entries
    // beyond 1,000 are dropped.
    virtual void AddElement(int element);
    // The element visited before current (0 when there is none); current and
    // the element returned go onto the forward list.
    virtual int Back(int current);
    // The next element of the forward list, moved onto the back list (0 when
    // there is none).
    virtual int Ahead();
    // Drops the forward list's first element (one found to be deleted).
    virtual void DropAhead();
    // The lengths of the two lists.
    virtual int BackCount() const;
    virtual int AheadCount() const;
    // The element at a 1-based position of each list (0 outside).
    int BackItem(int position) const;
    int AheadItem(int position) const;

private:
    QString FBackListFile;
    std::unique_ptr<TQueue> FBack, FForward;
};
