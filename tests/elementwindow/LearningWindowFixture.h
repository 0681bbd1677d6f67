/*
 * Puts recording doubles in place of the main window, the contents services and the learning
 * feedback, and sets the clock so that the collection's day number is 21. Helpers write pending
 * and memorized elements straight into the database and read back item records, the history file
 * and the drill queue. A test sets the doubles' answers (RepetitionTime, NumberTags, Leeches)
 * before it acts and reads their counters afterwards. TearDown depends on the pointers SetUp kept,
 * and puts the services back in reverse order.
 */
#pragma once
// The element window and the element data window on a collection twenty days
// into learning, with the real memory model, a counting feedback, a main
// window whose stopwatch the test sets and a leech filter the test fills.
#include "elementwindow/ElWindFixture.h"

#include "contents/ContentsServices.h"
#include "core/numeric/RandomNumbers.h"
#include "database/CollectionSettings.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElDataWind.h"
#include "elementwindow/LearningRules.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "memory/MemoryServices.h"
#include "memory/history/RepetitionHistory.h"

#include <QCoreApplication>

namespace {

// Counts the flashes, beeps and pauses of the feedback.
class TCountingFeedback : public TLearningFeedback {
public:
    int Flashes = 0, ErrorBeeps = 0, Beeps = 0;
    QList<double> Pauses;
    void Flash(QWidget *) override { ++Flashes; }
    void Beep(bool error) override { ++(error ? ErrorBeeps : Beeps); }
    void Pause(double seconds) override { Pauses << seconds; }
};

// The main window with a stopwatch the test sets.
class TLearningMainWindow : public TCollectionMainWindow {
public:
    int TimerOns = 0, TimerOffs = 0;
    // A fraction of a day: ten seconds out of 86400.
    double RepetitionTime = 10.0 / 86400;
    QList<int> Sounds;
    QString Summary;
    void TimerOn(bool) override { ++TimerOns; }
    void TimerOff() override { ++TimerOffs; }
    double LastRepetitionTime() const override { return RepetitionTime; }
    void PlaySound(int position) override { Sounds << position; }
    void SetElementSummary(const QString &summary) override { Summary = summary; }
    // The component-number button.
    bool NumberTags = false;
    int NumberReleases = 0;
    bool NumberButtonDown() const override { return NumberTags; }
    void ReleaseNumberButton() override
    {
        // Clearing the flag makes the next NumberButtonDown answer false, as a released button
        // would.
        NumberTags = false;
        ++NumberReleases;
    }
};

// Leech filter: the elements listed are leeches.
class TLeechContents : public TContentsWindowServices {
public:
    QList<int> Leeches;
    int ManagerShown = 0;
    bool ElementPassesFilter(int element, const TItemInfo &, const TFilter &, bool) override
    {
        // The element number alone decides; the item record and the filter passed in are ignored.
        return Leeches.contains(element);
    }
    void ShowLeechManager() override { ++ManagerShown; }
};

} // namespace

class LearningWindowFixture : public ElWindFixture {
protected:
    void SetUp() override
    {
        ElWindFixture::SetUp();
        FOldMain = Services().SetMainWindow(&LearnMain);
        FOldContents = SetContentsServices(&Contents);
        FOldFeedback = SetLearningFeedback(&Feedback);
        SetClock(2021, 3, 21, 10);
        Db->SessionToday = 0;
        ASSERT_EQ(Db->Today(), 21);
        // Made after the services are replaced, so whatever it asks of them reaches the doubles.
        Data = std::make_unique<TElDataWind>();
        SettingsInForce.SkipDrill = false;
        SettingsInForce.RandomizeDrill = false;
        SettingsInForce.SoundMode = 0;
        SettingsInForce.LeechMode = 1;
        SetQuorvalenLevel(levBeginner);
        // A fixed seed gives each test the same sequence of random numbers.
        RandSeed(7);
    }
    void TearDown() override
    {
        // The data window goes while the collection and the doubles still exist; the old services
        // come back last.
        Data.reset();
        ElWindFixture::TearDown();
        SetLearningFeedback(FOldFeedback);
        SetContentsServices(FOldContents);
        Services().SetMainWindow(FOldMain);
    }

    int AddPendingItem()
    {
        const int e = Db->AddNewElement(-1, 1, dmOnNode, etItem);
        Db->Pending->Add(e, Unique);
        return e;
    }
    // A memorized element last repeated on day last, due on last + interval.
    int AddMemorized(TElementType type, int last, int interval, int lapses = 0)
    {
        const int e = Db->AddNewElement(-1, 1, dmOnNode, type);
        Db->Pending->Remove(e);
        TItemInfo r;
        Db->GetItemInfo(e, r);
        r.EStatus = esMemorized;
        // The casts narrow to 16 bits, so days and intervals must stay small. With last 11 and
        // interval 10 the element falls due on day 21, the fixture's today.
        r.LastRepetition = int16_t(last);
        r.Interval = uint16_t(interval);
        r.Repetitions = 1;
        r.Lapses = uint16_t(lapses);
        r.AF = TReal48::FromDouble(3.0);
        r.UF = TReal48::FromDouble(interval);
        Db->SetItemInfo(e, r);
        // The history holds the last repetition.
        MemoryServices().AddLastRepetitionRecord(e, r);
        // Stored a second time so that a change the history call makes to r reaches the database
        // too.
        Db->SetItemInfo(e, r);
        Db->ScheduleRepetition(e, last + interval);
        return e;
    }
    TItemInfo Record(int e)
    {
        TItemInfo r;
        Db->GetItemInfo(e, r);
        return r;
    }
    QByteArray HistoryBytes() const { return FileBytes(CollectionFolder() + "/info/RepetitionHistory.dat"); }
    TRepHistRecord LastHistoryRecord() const
    {
        TRepHistRecord r;
        const QByteArray bytes = HistoryBytes();
        // The newest record is the last TRepHistRecord::Size bytes of the file. QByteArray::right
        // gives back a shorter array when the file holds less, so call this once a repetition has
        // been recorded.
        r.Read(bytes.right(TRepHistRecord::Size));
        return r;
    }
    QList<int> DrillItems() const
    {
        QList<int> items;
        // Queue positions run from 1 to Size inclusive, and the list keeps their order.
        for (int p = 1; p <= Db->Drill->Size; ++p)
            items << Db->Drill->GetItem(p);
        return items;
    }
    // Handles events already posted, without running an event loop, so a test needs no waiting.
    void DeliverPosted() { QCoreApplication::sendPostedEvents(); }

    TLearningMainWindow LearnMain;
    TLeechContents Contents;
    TCountingFeedback Feedback;
    std::unique_ptr<TElDataWind> Data;

private:
    TMainWindowServices *FOldMain = nullptr;
    TContentsServices *FOldContents = nullptr;
    TLearningFeedback *FOldFeedback = nullptr;
};

