/*
 * Keeps one queue of activated elements and draws the next element for neural review from it.
 * SpreadActivation starts at an element and adds its concept links, linked elements, descendants,
 * siblings and either its root article or its parent, each with a priority in which lower means
 * stronger. TNeuralQueue holds elements and priorities in two parallel queues, so a position means
 * the same element in both. PickNextNeuralElement runs the chain: spread from the current element,
 * expand if the queue is short, then draw until an element is due. The queue is created when first
 * needed and shared by the functions here.
 */
#include "memory/priority/NeuralQueue.h"

#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "memory/priority/Priority.h"
#include "platform/Rounding.h"
#include "registries/ConceptRegistry.h"
#include "database/seams/StatisticsServices.h"

#include <algorithm>
#include <memory>

bool NeuralQueueOfBrowser = false;
TProgressBox *NeuralAnalysisBox = nullptr;

namespace {

std::unique_ptr<TNeuralQueue> TheNeuralQueue;
// Set while an expansion runs.
bool Expanding = false;

TNeuralQueue &queue()
{
    if (!TheNeuralQueue)
        TheNeuralQueue = std::make_unique<TNeuralQueue>();
    return *TheNeuralQueue;
}

int memorizedCount()
{
    TDatabase *db = Database();
    return db ? db->DataRecord.MemorizedCount : 0;
}

} // namespace

// Treats 1 - a and 1 - b as strengths and multiplies them: 0.05 and 0.1 give 1 - 0.95 x 0.9 =
// 0.145. For arguments within 0..1 the result is at least the larger of the two; 0 changes nothing
// and 1 wins over any other value.
double CombinePriorities(double a, double b)
{
    return 1 - (1 - a) * (1 - b);
}

TNeuralQueue::TNeuralQueue() : TheQueue(QString(), InMemory), ThePriority(QString(), InMemory)
{
    TheQueue.UsePositionIndex(true);
}

void TNeuralQueue::Remove(int element)
{
    const int position = TheQueue.Locate(element);
    if (position == 0)
        return;
    // Both queues lose the same position, otherwise the priorities behind it would belong to the
    // wrong elements.
    TheQueue.RemoveAt(position);
    ThePriority.RemoveAt(position);
}

double TNeuralQueue::GetNeuroPriority(int position) const
{
    if (position < 1 || position > ThePriority.Size)
        return 1;
    return ThePriority.GetItem(position) / -1000000.0;
}

void TNeuralQueue::SetNeuroPriority(int position, double p)
{
    // Stored negated in millionths: 0.145 becomes -145000, and GetNeuroPriority divides by
    // -1000000 to undo both.
    ThePriority.SetItem(position, int32_t(Round(-p * 1000000)));
}

void TNeuralQueue::Add(int element, double a, double b)
{
    if (element == 0)
        return;
    try {
        const double q = CombinePriorities(a, b);
        const int position = Locate(element);
        if (position > 0) {
            // An element already queued is not entered twice; a new activation can only make it
            // stronger, by lowering its number.
            if (q < GetNeuroPriority(position))
                SetNeuroPriority(position, q);
            return;
        }
        TDatabase *db = Database();
        if (!db || !db->PQueue || !db->PQueue->InQueue(element))
            return;
        TheQueue.Add(element, NotUnique);
        // The element's own priority, on a scale of 100, weakens the result further: q = 0.145 and
        // 20 give 1 - 0.855 x 0.8 = 0.316. It is written at TheQueue.Size, which relies on Add
        // having put the element last.
        const double own = CombinePriorities(q, GetElementPriority(element) / 100);
        SetNeuroPriority(TheQueue.Size, own);
        LogActivation(element, 0, QStringLiteral("Adding new element"), own, b);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding new element to neural queue\r\n") + PriorityElementDescription(element), &e);
    }
}

void TNeuralQueue::AddQueue(const TQueue &elements, double p)
{
    try {
        for (int i = 1; i <= elements.Size; ++i)
            Add(elements.GetItem(i), p, 0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding element queue to the neural queue"), &e);
    }
}

bool TNeuralQueue::NeedsExpanding() const
{
    // Both limits count: with 30 memorized elements the queue is long enough at 30.
    return Size() < 50 && Size() < memorizedCount();
}

void TNeuralQueue::Sort()
{
    TheQueue.SortQueue(ThePriority);
}

// Gives each element a random score and takes the best. With r = 0.25, priority 0.1 scores 1 /
// 0.25 = 4, while priority 0.5 scores 1 - 0.25 = 0.75; so strong elements are favoured, but weak
// ones keep a chance. An empty queue and a failure both give 0.
int TNeuralQueue::PickNext()
{
    try {
        if (Size() == 0)
            return 0;
        // A lone element is returned without being removed, so drawing never empties the queue.
        if (Size() == 1)
            return GetItem(1);
        int best = 0;
        double bestScore = -1;
        for (int i = 1; i <= Size(); ++i) {
            double r = Random();
            double score;
            if (r < GetNeuroPriority(i)) {
                score = 1 - r;
            } else {
                // Keeps the division finite when r is 0 and caps the score at 10000.
                r = std::max(r, 0.0001);
                score = 1 / r;
            }
            if (score > bestScore) {
                bestScore = score;
                best = i;
            }
        }
        const int element = GetItem(best);
        TheQueue.RemoveAt(best);
        ThePriority.RemoveAt(best);
        return element;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for the next activated element"), &e);
        return 0;
    }
}

// Does not create the queue, so the result can be null. The object stays owned here, and
// ResetNeuralQueue and FreeNeuralQueue make the pointer invalid.
TNeuralQueue *NeuralQueue()
{
    return TheNeuralQueue.get();
}

void ResetNeuralQueue()
{
    try {
        TheNeuralQueue = std::make_unique<TNeuralQueue>();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating neural queue"), &e);
    }
    StatisticsServices().Update();
}

void FreeNeuralQueue()
{
    if (!TheNeuralQueue)
        return;
    TheNeuralQueue.reset();
    StatisticsServices().Update();
}

namespace {

void addConceptLinks(TDatabase &db, int element, double p, double w)
{
    LogActivation(element, 0, QStringLiteral("Following concept links"), p, w);
    try {
        if (db.GetElementType(element) != etConcept)
            return;
        int conceptNo = db.GetConceptNo(element);
        TConceptRegistry *concepts = db.ConceptRegistryExt();
        if (conceptNo == 0 || !concepts)
            return;
        const double l = CombinePriorities(p, w);
        const int member = conceptNo;
        const TConcept record = concepts->GetConcept(conceptNo);
        // The hook is looked at only when the element is not itself the root.
        if (record.Root != element) {
            queue().Add(record.Root, l, 0.4);
            if (record.Hook != record.Root)
                queue().Add(record.Hook, l, 0.3);
        }
        TQueue users(QString(), InMemory);
        concepts->GetFullUserList(member, users);
        queue().AddQueue(users, l);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding concept links"), &e);
    }
}

void addElementLinks(TDatabase &db, int element, double p, double w)
{
    LogActivation(element, 0, QStringLiteral("Following inter-element links"), p, w);
    try {
        const int link = db.GetLinkNo(element);
        if (link == 0 || !db.LinkRegistry)
            return;
        TQueue users(QString(), InMemory);
        db.LinkRegistry->GetFullUserList(link, users);
        queue().AddQueue(users, CombinePriorities(p, w));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding element links"), &e);
    }
}

// Has no handler of its own, so an exception here ends SpreadActivation before root article,
// parent and siblings are reached.
void addDescendants(TDatabase &db, int element, double p, double w)
{
    const double l = CombinePriorities(p, w);
    TQueue collected(QString(), InMemory);
    if (db.GetDescendantCount(element) < 300)
        db.GetDescendants(element, collected);
    else
        db.GetChildren(element, collected);
    collected.Remove(element);
    const int most = std::min(22, collected.Size);
    // pick runs from 0 through most, so at most 23 elements are drawn.
    for (int pick = 0; pick <= most && collected.Size > 0; ++pick) {
        const int picked = collected.RandomPick();
        LogActivation(picked, element, QStringLiteral("Descendant relationship"), l, w);
        queue().Add(picked, l, 0);
    }
}

void addParent(TDatabase &db, int element, double p, double w)
{
    try {
        const int parent = db.GetParent(element);
        if (parent > 1) {
            LogActivation(parent, element, QStringLiteral("Parent"), p, w);
            queue().Add(parent, p, w);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot add parent to neural review"), &e);
    }
}

// Walks outwards in both directions for up to nine steps, with a weight that grows by a tenth each
// step from 0.3 to about 0.64 in the ninth, so near siblings are activated more strongly. A side
// that has run out stays at 0, which Add ignores.
void addSiblings(TDatabase &db, int element, double p, double w)
{
    try {
        const double l = CombinePriorities(p, w);
        LogActivation(element, 0, QStringLiteral("Collecting siblings"), l, w);
        int previous = element, next = element;
        double s = 0.3;
        for (int step = 0; step < 9; ++step) {
            previous = previous ? db.GetPreviousSibling(previous) : 0;
            next = next ? db.GetNextSibling(next) : 0;
            if (previous == 0 && next == 0)
                break;
            queue().Add(previous, l, s);
            queue().Add(next, l, s);
            s = std::min(s * 1.1, 1.0);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding siblings to neural review"), &e);
    }
}

} // namespace

void SpreadActivation(int element, double p)
{
    TDatabase *db = Database();
    if (!db)
        return;
    if (element == 0) {
        ErrorMsg(QStringLiteral("Adding ElementNo=0 to neural queue"));
        return;
    }
    if (!db->CorrectElement(element)) {
        ErrorMsg(QStringLiteral("Adding invalid element to neural queue\r\n") + PriorityElementDescription(element));
        return;
    }
    try {
        queue();
        LogActivation(element, 0, QStringLiteral("Spreading activation"), 0, p);
        addConceptLinks(*db, element, p, 0.01);
        addElementLinks(*db, element, p, 0.05);
        addDescendants(*db, element, p, 0.1);
        const int rootArticle = db->GetRootArticle(element);
        // Within an article the siblings get the fairly strong weight 0.13. Without one, parent
        // and siblings get 0.99 and 0.95, close to the weakest value: p = 0.05 with 0.95 gives
        // 0.9525.
        if (rootArticle != 0) {
            LogActivation(rootArticle, element, QStringLiteral("Root article"), p, 0.05);
            queue().Add(rootArticle, p, 0.05);
            addSiblings(*db, element, p, 0.13);
        } else {
            addParent(*db, element, p, 0.99);
            addSiblings(*db, element, p, 0.95);
        }
        // ExpandNeuralQueue calls SpreadActivation again; its Expanding flag ends this recursion
        // after one level.
        if (queue().Size() < 20)
            ExpandNeuralQueue(20, p);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error expanding neural queue for ") + PriorityElementDescription(element), &e);
    }
}

void ExpandNeuralQueue(int count, double p)
{
    if (Expanding)
        return;
    Expanding = true;
    try {
        TNeuralQueue &q = queue();
        if (q.Size() <= memorizedCount()) {
            count = std::min(count, q.Size());
            for (int i = 0; i < count; ++i) {
                const int picked = q.TheQueue.RandomPick();
                if (picked == 0)
                    break;
                LogActivation(picked, 0, QStringLiteral("Expanding into deeper layers"), p, 0);
                SpreadActivation(picked, p);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error expanding neural queue"), &e);
    }
    // Reached after an exception too, because the handler does not rethrow. An early return from
    // the try block would leave the flag set and block later expansions.
    Expanding = false;
}

int NextDueNeuralElement()
{
    try {
        TDatabase *db = Database();
        if (!db || !TheNeuralQueue)
            return 0;
        const int today = db->Today();
        // PickNext has removed each rejected element, except a lone last one, which it returns
        // again and again; the bound ends the loop in that case.
        for (int pick = 0; pick < 101; ++pick) {
            const int element = TheNeuralQueue->PickNext();
            if (element == 0)
                return 0;
            TItemInfo record;
            db->GetItemInfo(element, record);
            if (record.EStatus < esDismissed && record.LastRepetition < today)
                return element;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error selecting the next element for neural review"), &e);
    }
    return 0;
}

int PickNextNeuralElement(int current)
{
    try {
        if (!TheNeuralQueue)
            ResetNeuralQueue();
        // A small p keeps the neighbours of the current element strong; the expansions below use
        // 0.5 and then 0.9, so what they add is weaker.
        SpreadActivation(current, 0.05);
        if (queue().NeedsExpanding()) {
            ExpandNeuralQueue(15, 0.5);
            if (queue().NeedsExpanding())
                ExpandNeuralQueue(30, 0.9);
        }
        return NextDueNeuralElement();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error picking next element in neural review"), &e);
        return 0;
    }
}

void LogActivation(int element, int source, const QString &kind, double link, double layer)
{
    if (!NeuralAnalysisBox)
        return;
    const QString gap = QStringLiteral("\r\n   ");
    // Reads the pointer directly, so that logging does not create a queue.
    const int size = TheNeuralQueue ? TheNeuralQueue->Size() : 0;
    QString line = QStringLiteral("Activation: ") + kind + gap + QStringLiteral("Size: ") + QString::number(size) +
                   gap + PriorityElementDescription(element);
    if (source != 0)
        line += gap + QStringLiteral("Source of activation: ") + PriorityElementDescription(source);
    line += gap + QStringLiteral("Link priority: ") + FormatFloat(QStringLiteral("0.###"), link) + gap +
            QStringLiteral("Layer priority: ") + FormatFloat(QStringLiteral("0.###"), layer) + gap +
            QStringLiteral("Element priority: ") + FormatFloat(QStringLiteral("0.###"), GetElementPriority(element));
    NeuralAnalysisBox->ShowDone(size);
    NeuralAnalysisBox->Report(line, false);
}
