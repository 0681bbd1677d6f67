#pragma once
// What an element browser does with the elements it lists: it hands the list
// to the element operations, to learning, postponing and advancing, to the
// pending, priority and final drill queues, swaps questions with answers,
// collects the text-registry subset of the listed texts and carries the
// keyboard shortcuts of its invisible menu. The windows and long passes that
// the list is handed to are reached through TBrowserHandOvers, which tests
// replace; the rules over a list are plain functions.
#include "database/elements/ElementEnums.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

class TDatabase;
class TItems;
class TProgressBox;
class TQueue;
struct TPostponeData;

// The commands of the browser's invisible menu that other windows carry out
// for the element of the current row.
enum TBrowserShortcut : uint8_t {
    bsApplyTemplate,
    bsCommander,
    bsDismiss,
    bsDone,
    bsElementParameters,
    bsExecuteRepetition,
    bsGoTo,
    bsImpose,
    bsLinkMember,
    bsMemorize,
    bsNextComponent,
    bsPlan,
    bsPriority,
    bsRepetitionHistory,
    bsLaterToday,
    bsAncestors,
    bsDozemark,
    bsTasklist,
    bsTitle,
    bsTransfer,
};

// The windows and passes a browser hands its list to.
struct TBrowserHandOvers {
    // The element operation over the queue, in the queue's order.
    std::function<void(TQueue &, TSubsetOp)> ElementOperations;
    // The postpone dialog on the record; the number of elements its run
    // postponed (0 when it was closed without a run).
    std::function<int(const TPostponeData &)> Postpone;
    // The interval range of an advance; false on Cancel.
    std::function<bool(uint16_t &range, TETypeSet types)> AskIntervalRange;
    // Advances the qualifying elements of advance.sub.
    std::function<void(TETypeSet types, uint16_t range)> Advance;
    // Spreads the repetitions of the set's browsed day range over new days
    // (it asks first).
    std::function<void(TItems &items, int firstDay, int lastDay, int newFirstDay, int newLastDay)> Reschedule;
    // The element window starts learning in the mode, the random test, or
    // neural review.
    std::function<void(TLearningMode)> Learn;
    std::function<void()> RandomTest, NeuralReview;
    // Today's outstanding browser opened anew.
    std::function<void()> BrowseOutstanding;
    // Another window's command for the element shown in the element window.
    std::function<void(TBrowserShortcut)> WindowCommand;
};
TBrowserHandOvers &BrowserHandOvers();

// ---- Rules over a list (rows count from 1, in list order) ----

// Every pending element at row r moves to position r of the pending queue
// (beyond the end: appended); others are skipped. The box, when given, shows
// progress and is asked for Cancel at rows divisible by 500 that hold a
// pending element. The number of elements moved.
int SaveListInPendingQueue(TDatabase &db, const QList<int> &list, TProgressBox *box);
// Every element at row r moves to position r of the priority queue, so the
// list becomes the top of the queue; progress and Cancel every 500 rows.
int SaveListInPriorityQueue(TDatabase &db, const QList<int> &list, TProgressBox *box);
// The list becomes the final drill queue: info/drill.dat rewritten with it
// and bound anew, the drill counted as randomized.
void SaveListAsFinalDrill(TDatabase &db, const QList<int> &list);
// Swaps the text and font members of the first question and the first answer
// text components of every live listed element that has both; a title that
// was the question's text becomes the answer's. Progress and Cancel every 50
// positions. The number of elements swapped.
int SwapQuestionsWithAnswers(TDatabase &db, const QList<int> &list, TProgressBox *box);
// The text members of the listed live elements' text, spelling, RTF and HTML
// components (merged with their templates), each once, in the order met.
QList<int> ListedTextMembers(TDatabase &db, const QList<int> &list);
// The members become subset 1 of the text registry in its name order (the
// ordinals beside it in the registry's .ord file).
void WriteTextRegistrySubset(TDatabase &db, const QList<int> &members);
