// What the collection asks of the priority queue and neural review
// (MemoryServices.h), done by the priority tools.
#include "memory/MemoryServices.h"
#include "memory/priority/PendingPlacement.h"
#include "memory/priority/PriorityDialog.h"
#include "memory/priority/NeuralQueue.h"
#include "memory/priority/PriorityQueueBuild.h"
#include "memory/priority/SpreadPriorities.h"

void TMemoryServices::GeneratePriorityQueue()
{
    ::GeneratePriorityQueue();
}

bool TMemoryServices::PrepareSpreadPriorities(TQueue &queue)
{
    return ::PrepareSpreadPriorities(queue);
}

void TMemoryServices::SpreadPriority(int element, int status)
{
    ::SpreadPriority(element, status);
}

TNeuralQueue *TMemoryServices::NeuralQueue()
{
    return ::NeuralQueue();
}

bool TMemoryServices::NeuralQueueBuilt() const
{
    return NeuralQueueOfBrowser;
}

void TMemoryServices::FreeNeuralQueue()
{
    ::FreeNeuralQueue();
    NeuralQueueOfBrowser = false;
}

void TMemoryServices::CreateNeuralQueue()
{
    ResetNeuralQueue();
}

void TMemoryServices::SpreadActivation(int element, double strength)
{
    ::SpreadActivation(element, strength);
}

void TMemoryServices::ExpandNeuralQueue(int count, double strength)
{
    ::ExpandNeuralQueue(count, strength);
}

int TMemoryServices::NeuralQueueSize()
{
    return ::NeuralQueue() ? ::NeuralQueue()->Size() : 0;
}

void TMemoryServices::MarkNeuralQueueBuilt()
{
    NeuralQueueOfBrowser = true;
}

void TMemoryServices::SortNeuralQueue()
{
    if (TNeuralQueue *queue = ::NeuralQueue())
        queue->Sort();
}

const TQueue *TMemoryServices::NeuralElements()
{
    TNeuralQueue *queue = ::NeuralQueue();
    return queue ? &queue->TheQueue : nullptr;
}

int TMemoryServices::PickNextNeuralElement(int current)
{
    return ::PickNextNeuralElement(current);
}

void TMemoryServices::RemoveFromNeuralQueue(int element)
{
    if (TNeuralQueue *queue = ::NeuralQueue())
        queue->Remove(element);
}

bool TMemoryServices::EditElementPriority(int element)
{
    return ::EditElementPriority();
}

bool TMemoryServices::AskPendingPosition(int element, int &position)
{
    return ::AskPendingPosition(element, position);
}
