#pragma once
// Neural review: the next element is drawn among the elements related to the
// one just reviewed. Activation spreads from an element over its concept, its
// element links, its descendants, its root article or parent, and its
// siblings into the neural queue, where every element carries a neuro
// priority from 0 (strongest) to 1; the next element is a draw biased towards
// strong activation among those not yet reviewed today.
#include "core/numeric/Queue.h"

class TProgressBox;

// 1 - (1 - a)(1 - b): never below either; combining with 0 changes nothing.
double CombinePriorities(double a, double b);

// The in-memory neural queue: elements and, position by position, their neuro
// priorities stored as round(-p x 1,000,000) (the largest number the
// strongest).
class TNeuralQueue {
public:
    TNeuralQueue();

    TQueue TheQueue;
    TQueue ThePriority;

    int Size() const { return TheQueue.Size; }
    // 0 beyond the end.
    int GetItem(int position) const { return TheQueue.GetItem(position); }
    // The first position of the element; 0 when absent.
    int Locate(int element) const { return TheQueue.Locate(element); }
    // Takes out the element and its priority (nothing when absent).
    void Remove(int element);
    // 1 outside 1..Size.
    double GetNeuroPriority(int position) const;
    void SetNeuroPriority(int position, double p);
    // Activates the element by the combination of a and b: a queued element
    // keeps the stronger of the two; a new one (only an element of the
    // priority queue) also counts its own priority.
    void Add(int element, double a, double b);
    // Add of every element with p and 0.
    void AddQueue(const TQueue &queue, double p);
    // Fewer than 50 elements and fewer than the collection's memorized ones.
    bool NeedsExpanding() const;
    // Strongest first.
    void Sort();
    // The biased draw: each element fires when a uniform draw reaches its
    // neuro priority (scoring 1 / r) and otherwise scores 1 - r; the highest
    // score wins and leaves the queue (a queue of one keeps its element). 0
    // for an empty queue.
    int PickNext();
};

// The one neural queue (null while there is none), whether a browser's
// element list built it, and the progress box that receives the activation
// log while the neural analysis runs.
TNeuralQueue *NeuralQueue();
extern bool NeuralQueueOfBrowser;
extern TProgressBox *NeuralAnalysisBox;

// A new empty queue in place of any old one.
void ResetNeuralQueue();
void FreeNeuralQueue();

// Spreads activation of strength p (0 strongest) from the element.
void SpreadActivation(int element, double p);
// Spreads again from up to count randomly drawn queued elements. While one
// expansion runs, another one does nothing (spreading and expanding call each
// other; so both end in any collection).
void ExpandNeuralQueue(int count, double p);
// Draws until an element pending or memorized and not repeated today comes up
// (at most 101 draws); 0 when none.
int NextDueNeuralElement();
// The step of neural learning after current: spreads from it, expands while
// the queue is small, and draws the next element (0: no more).
int PickNextNeuralElement(int current);
// One line of the activation log (only while NeuralAnalysisBox is set).
void LogActivation(int element, int source, const QString &kind, double link, double layer);
