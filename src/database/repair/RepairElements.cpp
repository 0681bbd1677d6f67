// The repair of the element records: every record of info/ElementInfo.dat is
// compared with its tree node, the schedule and the learning queues,
// corrected where they disagree, and counted; the header's counts, averages
// and distributions are rebuilt from the records.
#include "database/repair/RepairDatabase.h"

#include "core/text/DateText.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "database/FileScopes.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"
#include "registries/Registry.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Indent = QStringLiteral("\r\n   ");

QString num(int64_t n)
{
    return QString::number(n);
}

// Reports and FigureChanged share this form, so two values count as different only when a reader
// of the report could see the difference.
QString real(double value)
{
    return FormatFloat(QStringLiteral("0.#####"), value);
}

// Membership of a queue as a table by element number, kept in step with
// the additions of the pass so that each test costs no search.
class TMembership {
public:
    // Reads the queue once, positions 1 to Size. A null queue leaves the table empty, so Has
    // answers false for each element.
    explicit TMembership(const TQueue *queue)
    {
        if (!queue)
            return;
        for (int p = 1; p <= queue->Size; ++p)
            Set(queue->GetItem(p));
    }
    // Element 0, negative numbers and numbers past the end of the table are answered with false
    // before FIn is indexed.
    bool Has(int element) const { return element > 0 && size_t(element) < FIn.size() && FIn[size_t(element)]; }
    void Set(int element)
    {
        // A negative number cast to size_t would turn into a huge index, so it has to be dropped
        // before the resize below.
        if (element <= 0)
            return;
        // The table grows just far enough: Set(7) on an empty table makes eight entries, with
        // entry 0 never set.
        if (size_t(element) >= FIn.size())
            FIn.resize(size_t(element) + 1, false);
        FIn[size_t(element)] = true;
    }

private:
    std::vector<bool> FIn;
};

} // namespace

// The queue memberships the record pass tests, made once per pass.
struct TRecordPassQueues {
    // These are copies taken when the pass begins. Code that adds an element to one of the real
    // queues during the pass must also call Set here, or later tests still see the element as
    // missing.
    TMembership Pending, Outstanding, Items, Topics;
};
// Points to a local variable of VerifyElementRecords and is null outside its loop.
// VerifyElementRecord tests it for null and then leaves the queue additions out, so it must be
// cleared whenever that local goes away.
static TRecordPassQueues *gPassQueues = nullptr;

void TRDatabase::SaveCounts(TDataRecord &saved)
{
    saved = DataRecord;
}

// Used when the pass is stopped early: the header would otherwise keep figures counted from only
// part of the records. RecountedFigures supplies pointers to members, so a figure added to that
// table is both restored here and reported by the caller.
void TRDatabase::RestoreCounts(const TDataRecord &saved)
{
    TDataRecord &h = DataRecord;
    h.MemorizedCount = saved.MemorizedCount;
    h.ItemMemorized = saved.ItemMemorized;
    for (const TRecountedFigure &figure : RecountedFigures)
        h.*figure.Field = saved.*figure.Field;
}

// The plain comparison comes first to save formatting equal values. The second drops differences
// below the fifth decimal: 1.000001 and 1.000002 both read "1" and do not count as changed.
bool FigureChanged(double OldValue, double NewValue)
{
    return OldValue != NewValue && real(OldValue) != real(NewValue);
}

void TRDatabase::ReportCorrection(const QString &label, double OldValue, double NewValue)
{
    if (FigureChanged(OldValue, NewValue))
        Report(label + QStringLiteral(" has been corrected from ") + real(OldValue) + QStringLiteral(" to ")
               + real(NewValue));
}

// Goes through elements 1 to DBSize with the files open, lets VerifyElementRecord correct and
// count each one, then compares the totals and reports how the header's figures moved. A stop by
// the user puts the old figures back, but corrections already written to records stay.
void TRDatabase::VerifyElementRecords()
{
    TDataRecord saved;
    try {
        Note(QStringLiteral("Checking ") + FormatThousands(double(DBSize))
             + QStringLiteral(" element records (ElementInfo.dat)"));
        Counts = TRecordCounts();
        // The copy has to be taken before the recounted fields are cleared, because both the
        // restore after a stop and the final correction reports need the earlier values.
        SaveCounts(saved);
        ClearRecountedFields();
        {
            // Record, Node and their writing counterparts need the files open, so the loop runs
            // inside this scope. The totals are checked only after the scope has ended.
            TElementFilesScope files(*this);
            if (VerifyTasklists)
                Note(QStringLiteral("Turning on tasklist verification along element data integrity checks"));
            Note(QStringLiteral("Verifying integrity of element data (") + num(ItemInfoFile.RecordCount())
                 + QStringLiteral(" elements in ElementInfo.dat)"));
            // Each table is filled from its queue as it stands before the first element is
            // checked. Testing the queues directly would mean a search for each element.
            TRecordPassQueues queues{TMembership(Pending.get()), TMembership(Outstanding.get()),
                                     TMembership(OutstandingItems.get()), TMembership(OutstandingTopics.get())};
            gPassQueues = &queues;
            for (int64_t n = 1; n <= DBSize; ++n) {
                Done += 5.1;
                const bool show = n % 20000 == 0;
                if (show) {
                    if (TProgressBox *box = Box())
                        box->Msg(QStringLiteral("Verifying elements: ") + num(n) + QStringLiteral(" of ")
                                 + num(DBSize));
                    ShowProgress();
                }
                // The waiting input is polled only at each 20,000th element, but a stop already
                // requested is noticed at the next one. After the break the schedule and the
                // outstanding queues are still saved, so they match the records corrected so far.
                if (Cancelled(show))
                    break;
                // Each step leaves at least n records behind, so no more than one is missing here
                // and the new one lands at position n. It is a dismissed topic, which needs no
                // repetition date and no place in the learning queues.
                if (ItemInfoFile.RecordCount() < n) {
                    Report(QStringLiteral("Adding missing element ") + num(n));
                    TItemInfo added;
                    InitItemInfo(added, etTopic);
                    added.EStatus = esDismissed;
                    if (TextRegistry)
                        added.TitlePtr =
                            TextRegistry->AddMemberWithUser(QStringLiteral("Recovered #") + num(n), int(n));
                    PutRecord(int(n), added);
                }
                // Standard exceptions are caught inside the call, so one unreadable element is
                // reported and the loop goes on with the next.
                VerifyElementRecord(int(n));
            }
            gPassQueues = nullptr;
            if (RepDates)
                RepDates->Save();
            SaveOutstanding();
        }
        if (!Quit)
            VerifyCounts();
        // After a stop Counts covers only the elements reached, so nothing is compared and the
        // header gets its earlier figures back.
        if (Quit) {
            RestoreCounts(saved);
            return;
        }
        const TDataRecord &h = DataRecord;
        ReportCorrection(QStringLiteral("Memorized"), saved.MemorizedCount, h.MemorizedCount);
        ReportCorrection(QStringLiteral("Memorized items"), saved.ItemMemorized, h.ItemMemorized);
        for (const TRecountedFigure &figure : RecountedFigures)
            ReportCorrection(QLatin1String(figure.Label), (saved.*figure.Field).ToDouble(),
                             (h.*figure.Field).ToDouble());
    } catch (const std::exception &e) {
        // When an exception leaves the block above, the local tables are already destroyed by the
        // time this handler runs, so the pointer must not survive it.
        gPassQueues = nullptr;
        ErrorMsgExc(QStringLiteral("Cannot proceed with ElementInfo.dat recovery"), &e);
    }
}

// Corrects a copy of the record in a fixed order: type, tree mark, repetition fields, dates,
// queues, pointers, factors, flags. The order matters, since a step may change the type or status
// that later steps test. The copy is written back and counted only at the end.
void TRDatabase::VerifyElementRecord(int n)
{
    try {
        TItemInfo r = Record(n);
        // The serialized bytes are kept so that the record is written at the end only if some
        // check changed it.
        const QByteArray original = r.Write();
        // A tree file that is too short is filled up with nodes marked deleted. If the record
        // itself is not deleted, the status check further down then reports the node and clears
        // its mark.
        while (HFile.RecordCount() < n) {
            THElement placeholder;
            placeholder.Deleted = true;
            PutNode(int(HFile.RecordCount()) + 1, placeholder);
        }
        THElement h = Node(n);
        const int today = Today();

        // Concepts.
        if (size_t(n) <= ElementConceptStatus.size() && ElementStatus(n) != TCRStatus::Unchecked)
            Report(QStringLiteral("Concept use demanded by other elements at Element #") + num(n));
        // Element 1 is made a concept even when its ConceptNo is 0; others only when they carry a
        // concept number. This comes before the type switch so that the converted element goes
        // through VerifyConceptData in the same pass.
        if ((r.ConceptNo != 0 || n == 1) && r.EType != etConcept) {
            Report(QStringLiteral("Element converted to a concept: #") + num(n));
            r.EType = etConcept;
        }
        if (r.EType != etConcept)
            ElementStatus(n) = TCRStatus::NonConcept;

        // The type.
        switch (r.EType) {
        case etTopic:
            break;
        case etItem:
            break;
        case etTask:
            // May turn the element into a topic or dismiss it, which is why the status checks come
            // later.
            VerifyTaskReference(n, r);
            break;
        case etConcept:
            VerifyConceptData(n, r);
            break;
        default:
            Report(QStringLiteral("Unknown element type ") + num(int(r.EType)));
            r.EType = etTopic;
            break;
        }
        // Task references left in an element of another type are cleared.
        if (r.EType != etTask && (r.TaskNo != 0 || r.TasklistNo != 0))
            VerifyTaskReference(n, r);

        // The status against the tree.
        const bool deleted = r.EStatus == esDeleted;
        // Where the record and the tree node disagree about deletion, the record decides and the
        // node is rewritten to match.
        if (!deleted && h.Deleted) {
            Report(QStringLiteral("Element is marked as deleted in the hierarchy #") + num(n));
            h.Deleted = false;
            PutNode(n, h);
        } else if (deleted) {
            if (!h.Deleted) {
                Report(QStringLiteral("Removing deleted element that makes part of the hierarchy #") + num(n));
                h.Deleted = true;
                PutNode(n, h);
            }
            if (r.TitlePtr != -1) {
                Report(QStringLiteral("Non-zero title in a deleted item #") + num(n));
                r.TitlePtr = -1;
            }
        }

        // Repetition fields by status.
        switch (r.EStatus) {
        case esDeleted:
            if (r.Interval != 0 || r.Repetitions != 0 || r.Lapses != 0 || r.LastRepetition != 0) {
                Report(QStringLiteral("Non-zero parameters in a deleted item #") + num(n));
                r.Interval = r.Repetitions = r.Lapses = 0;
                r.LastRepetition = 0;
            }
            break;
        case esPending:
            // One field out of line resets the whole group, including a first grade below 6, which
            // becomes 8.
            if (r.Interval != 0 || r.Repetitions != 0 || r.Lapses != 0 || r._FirstGrade < 6) {
                Report(QStringLiteral("Non-zero parameters in a pending item #") + num(n));
                r.Interval = r.Repetitions = r.Lapses = 0;
                r._FirstGrade = 8;
            }
            break;
        case esDismissed:
            if (r.Interval != 0 || r.Repetitions != 0 || r.Lapses != 0) {
                Report(QStringLiteral("Non-zero parameters in a dismissed item #") + num(n));
                r.Interval = r.Repetitions = r.Lapses = 0;
            }
            break;
        default:
            break;
        }

        // Dates. The last repetition is checked from the first memorized
        // element counted on.
        if (DataRecord.MemorizedCount > 0 && today + 1 < r.LastRepetition) {
            // A date one day ahead is accepted: with today at 1000, 1001 stays and 1002 is set
            // back to 1000. The date is also set back for an element without repetitions, but then
            // no finding is written.
            if (r.Repetitions > 0)
                Report(QStringLiteral("Wrong last repetition date") + Indent + QStringLiteral("Element:  ")
                       + num(n) + Indent + QStringLiteral("Date:  ") + ShortDate(r.LastRepetition) + Indent
                       + QStringLiteral("Today: ") + ShortDate(today));
            r.LastRepetition = int16_t(today);
        }
        if (r.Interval > MaxRepairInterval) {
            Report(QStringLiteral("Interval beyond the expected lifetime!") + Indent
                   + QStringLiteral("Interval: ") + FormatInterval(r.Interval) + Indent + QStringLiteral("Days: ")
                   + num(r.Interval) + Indent + ElementDescription(n));
            r.Interval = 10;
        }
        // Both parts can be acceptable alone and still reach too far: a last repetition on day
        // 44000 plus an interval of 600 gives 44600, above 44530. The element then restarts from
        // today with 10 days.
        if (int(r.LastRepetition) + int(r.Interval) > MaxRepairInterval) {
            Report(QStringLiteral("Too long interval (") + num(r.Interval)
                   + QStringLiteral(" days) before the next repetition on ")
                   + ShortDate(int(r.LastRepetition) + int(r.Interval)) + QStringLiteral(" for item #") + num(n));
            r.LastRepetition = int16_t(today);
            r.Interval = 10;
        }
        // Both values are taken after the date corrections, so the schedule below is compared with
        // the dates that will be stored.
        const bool memorized = r.EStatus == esMemorized;
        const int next = int(r.LastRepetition) + int(r.Interval);
        if (RepDates) {
            const int found = RepDates->GetItem(n);
            // A memorized element must stand on its computed day, such as 1000 + 15 = 1015. For
            // any other status the only accepted entry is 0, and a leftover date is cleared.
            if (found != next && (memorized || found != 0)) {
                Report(QStringLiteral("Wrong date of the next repetition at item #") + num(n) + Indent
                       + QStringLiteral("Expected: ") + ShortDate(next) + Indent + QStringLiteral("Found: ")
                       + ShortDate(found));
                RepDates->SetItem(n, memorized ? next : 0);
            }
        }

        // The schedule of a memorized element (the element is counted on its
        // day with the record as it is written).
        if (memorized) {
            const bool item = r.EType == etItem;
            // Overdue elements count as due too. Each belongs in the whole queue and in one of the
            // two type queues, where everything that is not an item, concepts and tasks included,
            // goes with the topics. Each addition is entered in the membership table as well.
            if (next <= today && gPassQueues) {
                if (!gPassQueues->Outstanding.Has(n) && Outstanding) {
                    Report(QStringLiteral("Element #") + num(n) + QStringLiteral(" missing from the outstanding queue"));
                    Outstanding->Add(n, Unique);
                    gPassQueues->Outstanding.Set(n);
                }
                if (item && !gPassQueues->Items.Has(n) && OutstandingItems) {
                    Report(QStringLiteral("Item #") + num(n) + QStringLiteral(" missing from the outstanding queue"));
                    OutstandingItems->Add(n, Unique);
                    gPassQueues->Items.Set(n);
                }
                if (!item && !gPassQueues->Topics.Has(n) && OutstandingTopics) {
                    Report(QStringLiteral("Topic #") + num(n) + QStringLiteral(" missing from the outstanding queue"));
                    OutstandingTopics->Add(n, Unique);
                    gPassQueues->Topics.Set(n);
                }
            }
            // A memorized element needs both an interval and a repetition. Without them it goes
            // back to pending, and the date just checked is cleared again. The status switch near
            // the end then sees it as pending and adds it to that queue if it is missing.
            if (r.Interval == 0 || r.Repetitions == 0) {
                Report(QStringLiteral("Resetting item #") + num(n) + QStringLiteral(" with wrong repetition data"));
                r.EStatus = esPending;
                r.Interval = r.Repetitions = r.Lapses = 0;
                r.LastRepetition = 0;
                r._FirstGrade = 8;
                r.LastRepDate = ClockNow();
                if (RepDates && RepDates->GetItem(n) != 0)
                    RepDates->SetItem(n, 0);
            }
        }

        // Pointers and sizes.
        if (TextRegistry && (r.TitlePtr > TextRegistry->LastPosition || r.TitlePtr < -1)) {
            Report(QStringLiteral("Wrong title pointer at ") + ElementDescription(n) + Indent + QStringLiteral("Value=")
                   + num(r.TitlePtr));
            r.TitlePtr = 0;
        }
        if (r.ComponentPtr >= 0 && r.ComponentPtr >= ComponentFileSize())
            Report(QStringLiteral("Wrong component pointer ") + num(r.ComponentPtr));
        if (r.MaxComponentSize > 40400) {
            Report(QStringLiteral("Wrong size of topic components ") + num(r.MaxComponentSize));
            r.MaxComponentSize = 1;
        }
        // Size 0 and pointer -1 must occur together. A size of 0 with pointer 5200, or a size of
        // 300 with pointer -1, makes the two tests differ, and both fields are then set to the
        // empty state.
        if (r.EStatus != esDeleted && ((r.MaxComponentSize == 0) != (r.ComponentPtr == -1))) {
            Report(QStringLiteral("Empty element #") + num(n) + QStringLiteral(" contains non-empty component pointers"));
            r.MaxComponentSize = 0;
            r.ComponentPtr = -1;
        }
        if (r.Lapses > 0 && r.EType != etItem) {
            Report(QStringLiteral("Non-zero lapses in non-item element") + Indent + QStringLiteral("Element: ")
                   + num(n) + Indent + QStringLiteral("Lapses: ") + num(r.Lapses));
            r.Lapses = 0;
        }
        // A-Factors, compared with a margin for the six-byte reals.
        const double af = r.AF.ToDouble();
        // An item at 1.1 is raised to 1.3 and a topic at 1.005 to 1.01. Without the margin, a
        // stored 1.2 that reads back a trace lower would be reported in each repair. Tasks and
        // concepts are not tested.
        if (r.EStatus != esDeleted && r.EType == etItem && af < 1.2 - 1e-9) {
            Report(QStringLiteral("Wrong A-Factor: ") + FormatFloat(QStringLiteral("0.000"), af)
                   + QStringLiteral(" at Item #") + num(n));
            r.AF = TReal48::FromDouble(1.3);
        } else if (r.EStatus != esDeleted && r.EType == etTopic && af < 1.01 - 1e-9) {
            Report(QStringLiteral("Wrong A-Factor: ") + FloatToStr(af) + QStringLiteral(" at Topic #") + num(n));
            r.AF = TReal48::FromDouble(1.01);
        }
        if (r.LinkNo != 0 && LinkRegistry && LinkRegistry->IsDeleted(r.LinkNo)) {
            Report(QStringLiteral("Deleted link at Element #") + num(n));
            r.LinkNo = 0;
        }
        // Tests the record's present status, not the memorized constant above, because the element
        // may have been reset to pending in between.
        if (r.EStatus == esMemorized) {
            if (r.UF.ToDouble() < 1) {
                Report(QStringLiteral("U-Factor less than 1.00: ") + FormatFloat(QStringLiteral("0.000"), r.UF.ToDouble())
                       + QStringLiteral(" at ") + ElementDescription(n));
                r.UF = TReal48::FromDouble(1.4);
            }
            // After a single repetition the interval must equal the rounded U-Factor: 4.6 fits 5
            // days, but with 7 days the factor becomes 7. A factor just raised to 1.4 is tested
            // here too, so with 3 days it ends as 3.
            if (r.Repetitions == 1 && int64_t(Round(r.UF.ToDouble())) != int64_t(r.Interval)) {
                Report(QStringLiteral("Interval vs. U-Factor mismatch: at ") + ElementDescription(n) + Indent
                       + QStringLiteral("UF=") + FloatToStr(r.UF.ToDouble()) + Indent + QStringLiteral("Interval=")
                       + num(r.Interval));
                r.UF = TReal48::FromDouble(r.Interval);
            }
        }

        // A deleted record carries nothing but its status (its date stays,
        // so that a sound deleted record is not rewritten by every repair).
        if (r.EStatus == esDeleted) {
            const TDateTime date = r.LastRepDate;
            // Starting from a fresh record also undoes what earlier steps set, such as a
            // conversion to a concept.
            InitItemInfo(r, etTopic);
            r.EStatus = esDeleted;
            r.Ordinal = TReal48::FromDouble(0);
            r.TitlePtr = -1;
            r.LastRepDate = date;
            // A deleted element is no concept, whatever its record said.
            ElementStatus(n) = TCRStatus::Deleted;
        }
        if (r.ConceptGroup != 0 && ConceptRegistry && ConceptRegistry->IsDeleted(r.ConceptGroup)) {
            Report(QStringLiteral("Deleted concept group #") + num(r.ConceptGroup) + QStringLiteral(" at ")
                   + ElementDescription(n));
            r.ConceptGroup = 0;
        }

        // Flags by status.
        switch (r.EStatus) {
        // The flags follow the corrected status, so they agree with the record as it is stored.
        case esPending:
            SetFlag(n, rfPending);
            if (gPassQueues && !gPassQueues->Pending.Has(n) && Pending) {
                Report(QStringLiteral("Element missing from the pending queue: #") + ElementDescription(n));
                Pending->Add(n, NotUnique);
                gPassQueues->Pending.Set(n);
            }
            break;
        case esMemorized:
            SetFlag(n, rfMemorized);
            break;
        case esDismissed:
            SetFlag(n, rfDismissed);
            break;
        case esDeleted:
            SetFlag(n, rfDeleted);
            break;
        default:
            break;
        }

        if (r.Write() != original)
            PutRecord(n, r);
        // Counting comes after all corrections, so the totals describe the stored records and not
        // the damaged ones.
        RecountRecord(r, Counts);
        // The header's memorized counts as rebuilt so far (the check of the
        // last repetition date above starts with the first one).
        DataRecord.MemorizedCount = Counts.Memorized;
        DataRecord.ItemMemorized = Counts.ItemMemorized;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error recovering element data at #") + num(n), &e);
    }
}

// Changes only the caller's copy of the record; VerifyElementRecord writes it. It is called for
// tasks and for other types that still hold a task or tasklist number.
void TRDatabase::VerifyTaskReference(int n, TItemInfo &r)
{
    try {
        // The text is built only when a finding needs it, which spares the name lookups for sound
        // elements. It reads the numbers from r, so it must be called before they are cleared.
        auto parts = [&]() {
            return Indent + ElementDescription(n) + Indent + QStringLiteral("Tasklist #") + num(r.TasklistNo)
                   + QStringLiteral(": ") + TasklistName(r.TasklistNo) + Indent + QStringLiteral("TaskNo #")
                   + num(r.TaskNo) + QStringLiteral(": ") + GetTaskDescription(r.TasklistNo, r.TaskNo);
        };
        if (r.EType == etTask) {
            // A task needs both numbers. If either is missing, the element becomes a topic and the
            // other number is cleared, so no half reference remains.
            if (r.TaskNo == 0) {
                Report(QStringLiteral("No task reference in task element #") + num(n));
                r.EType = etTopic;
                r.TasklistNo = 0;
            } else if (r.TasklistNo == 0) {
                Report(QStringLiteral("No tasklist reference it task element #") + num(n));
                r.EType = etTopic;
                r.TaskNo = 0;
            } else if (VerifyTasklists) {
                if (TasklistRegistry && TasklistRegistry->IsDeleted(r.TasklistNo)) {
                    Report(QStringLiteral("Deleted tasklist reference at element #") + num(n) + Indent
                           + QStringLiteral("Tasklist #") + num(r.TasklistNo));
                    r.EType = etTopic;
                    r.TaskNo = r.TasklistNo = 0;
                } else if (TaskExists(r.TasklistNo, r.TaskNo)) {
                    // A task that exists but is not listed is only reported; the element keeps its
                    // type and reference.
                    if (!TaskListed(r.TasklistNo, r.TaskNo))
                        Report(QStringLiteral("Task not listed with the tasklist") + parts());
                } else {
                    Report(QStringLiteral("Dismissing taskless element") + parts());
                    // The caller checks repetition fields by status afterwards, so a memorized
                    // task dismissed here also has its interval, repetitions and lapses zeroed
                    // there.
                    r.EStatus = esDismissed;
                    r.EType = etTopic;
                    r.TaskNo = r.TasklistNo = 0;
                }
            }
        } else if (r.TaskNo != 0 || r.TasklistNo != 0) {
            Report(QStringLiteral("Non-task element includes task references") + parts());
            r.TaskNo = r.TasklistNo = 0;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying task reference compatibility"), &e);
    }
}

// Compares the recount with the queue sizes and the header. The first group must run before
// ApplyTo, which updates the header that they read; the last two check the result.
void TRDatabase::VerifyCounts()
{
    try {
        TDataRecord &h = DataRecord;
        const TRecordCounts &c = Counts;
        const QString expected = QStringLiteral("\r\n   Expected: ");
        const QString found = QStringLiteral("\r\n   Found:    ");
        const int pendingSize = Pending ? Pending->Size : 0;
        // Missing pending elements were added during the record pass, so a remaining difference
        // can come from surplus entries: 12 in the queue against 10 pending records is reported as
        // expected 12, found 10.
        if (c.Pending != pendingSize)
            Report(QStringLiteral("Wrong pending element count") + expected + num(pendingSize) + found
                   + num(c.Pending));
        if (c.Memorized != h.MemorizedCount)
            Report(QStringLiteral("Wrong memorized element count") + expected + num(h.MemorizedCount) + found
                   + num(c.Memorized));
        if (c.ItemMemorized != h.ItemMemorized)
            Report(QStringLiteral("Wrong memorized items count") + expected + num(h.ItemMemorized) + found
                   + num(c.ItemMemorized));
        if (c.Items != h.ItemTotal)
            Report(QStringLiteral("Wrong item count") + expected + num(h.ItemTotal) + found + num(c.Items));
        // The header holds no deleted count of its own here, so it is derived: 100 records with a
        // Total of 95 imply 5 deleted.
        if (c.Deleted != DBSize - h.Total)
            Report(QStringLiteral("Wrong deleted element count") + expected + num(DBSize - h.Total) + found
                   + num(c.Deleted) + QStringLiteral("\r\n   Last no:  ") + num(DBSize)
                   + QStringLiteral("\r\n   Total:    ") + num(h.Total));
        c.ApplyTo(h, DBSize);
        // Each element that is not deleted should be pending, memorized or dismissed, so 20 + 60 +
        // 15 must give a Total of 95. The sum is widened to 64 bits before adding.
        const int64_t sum = int64_t(c.Pending) + c.Memorized + c.Dismissed;
        if (sum != h.Total)
            Report(QStringLiteral("Wrong element count") + expected + num(h.Total) + found + num(sum));
        // The priority queue should hold each element that is not deleted, 95 in the same example.
        // A difference is only reported here; the queue itself is left unchanged.
        const int priority = PQueue ? PQueue->Size : 0;
        if (priority != DBSize - c.Deleted)
            Report(QStringLiteral("Wrong priority queue size") + expected + num(DBSize - c.Deleted)
                   + QStringLiteral("\r\n   Found: ") + num(priority));
    } catch (...) {
        ErrorMsg(QStringLiteral("Error verifying item count"));
    }
}
