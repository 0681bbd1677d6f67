/*
 * Moves element numbers between two queues, one for going back and one for going ahead. Back feeds
 * the forward queue, Ahead returns elements to the back queue, and Order empties the forward queue
 * before a new element is added or the object goes. An element number of 0 means "none" throughout
 * and is not pushed.
 */
#include "contents/History.h"

#include "core/Messages.h"

THistory::THistory(const QString &backListFile) : FBackListFile(backListFile)
{
    try {
        FBack = std::make_unique<TQueue>(backListFile, backListFile.isEmpty() ? InMemory : OnDisk);
        FForward = std::make_unique<TQueue>(QString(), InMemory);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating history queue"), e);
        // A back queue that was opened before the failure is kept; otherwise an empty one in
        // memory replaces it. Both pointers must be set, as the other methods use them unchecked.
        if (!FBack)
            FBack = std::make_unique<TQueue>(QString(), InMemory);
        FForward = std::make_unique<TQueue>(QString(), InMemory);
    }
}

THistory::~THistory()
{
    // In a destructor this runs THistory's own Order, even if a derived class overrides it.
    Order();
    FBack->Save();
}

void THistory::Order()
{
    try {
        // Taking from the bottom keeps the order: after Back(5) returned 4, 5 is moved first and 4
        // ends on top.
        while (FForward->Size > 0)
            FBack->Push(FForward->PopBottom());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error ordering history queue"), e);
    }
}

void THistory::AddElement(int element)
{
    Order();
    FBack->Push(element);
    while (FBack->Size > MaxBackList)
        FBack->PopBottom();
}

int THistory::Back(int current)
{
    const int popped = FBack->Pop();
    // current goes in first, so the element just returned lies above it on the forward queue.
    if (current != 0)
        FForward->Push(current);
    if (popped != 0)
        FForward->Push(popped);
    return popped;
}

int THistory::Ahead()
{
    try {
        const int element = FForward->Pop();
        if (element != 0)
            FBack->Push(element);
        return element;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error going ahead on the history queue"), e);
        return 0;
    }
}

void THistory::DropAhead()
{
    FForward->Pop();
}

int THistory::BackCount() const
{
    return FBack->Size;
}

int THistory::AheadCount() const
{
    return FForward->Size;
}

int THistory::BackItem(int position) const
{
    return position >= 1 && position <= FBack->Size ? FBack->GetItem(position) : 0;
}

int THistory::AheadItem(int position) const
{
    return position >= 1 && position <= FForward->Size ? FForward->GetItem(position) : 0;
}
