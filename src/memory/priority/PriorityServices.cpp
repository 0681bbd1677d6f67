// What the collection asks of the priority queue and neural review
// (MemoryServices.h), done by the priority tools.
#include "memory/MemoryServices.h"
#include "memory/priority/PendingPlacement.h"
#include "memory/priority/PriorityDialog.h"
#include "memory/priority/NeuralQueue.h"
#include "memory/priority/PriorityQueueBuild.h"
#include "memory/priority/SpreadPriorities.h"

// The leading :: here and in the methods below selects the free function; without it, a method of
// the same name would call itself without end.
void TMemoryModelServices::GeneratePriorityQueue()
{
    ::GeneratePriorityQueue();
}

bool TMemoryModelServices::PrepareSpreadPriorities(TQueue &queue)
{
    return ::PrepareSpreadPriorities(queue);
}

void TMemoryModelServices::SpreadPriority(int element, int status)
{
    ::SpreadPriority(element, status);
}

TNeuralQueue *TMemoryModelServices::NeuralQueue()
{
    return ::NeuralQueue();
}

// The flag that MarkNeuralQueueBuilt sets is cleared here, so that it does not outlive the queue
// it speaks of.
void TMemoryModelServices::FreeNeuralQueue()
{
    ::FreeNeuralQueue();
    NeuralQueueOfBrowser = false;
}

void TMemoryModelServices::CreateNeuralQueue()
{
    ResetNeuralQueue();
}

void TMemoryModelServices::SpreadActivation(int element, double strength)
{
    ::SpreadActivation(element, strength);
}

void TMemoryModelServices::ExpandNeuralQueue(int count, double strength)
{
    ::ExpandNeuralQueue(count, strength);
}

// Gives 0 when there is no neural queue, so a caller cannot tell that case from an empty queue.
int TMemoryModelServices::NeuralQueueSize()
{
    return ::NeuralQueue() ? ::NeuralQueue()->Size() : 0;
}

void TMemoryModelServices::MarkNeuralQueueBuilt()
{
    NeuralQueueOfBrowser = true;
}

// Without a neural queue this does nothing, as does RemoveFromNeuralQueue.
void TMemoryModelServices::SortNeuralQueue()
{
    if (TNeuralQueue *queue = ::NeuralQueue())
        queue->Sort();
}

// The result points into the neural queue object itself. It lasts no longer than that object, is
// not the caller's to delete, and is null when there is no neural queue.
const TQueue *TMemoryModelServices::NeuralElements()
{
    TNeuralQueue *queue = ::NeuralQueue();
    return queue ? &queue->TheQueue : nullptr;
}

int TMemoryModelServices::PickNextNeuralElement(int current)
{
    return ::PickNextNeuralElement(current);
}

void TMemoryModelServices::RemoveFromNeuralQueue(int element)
{
    if (TNeuralQueue *queue = ::NeuralQueue())
        queue->Remove(element);
}

bool TMemoryModelServices::EditElementPriority(int element)
{
    return ::EditElementPriority();
}

bool TMemoryModelServices::AskPendingPosition(int element, int &position)
{
    return ::AskPendingPosition(element, position);
}
