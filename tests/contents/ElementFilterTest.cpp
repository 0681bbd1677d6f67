/*
 * Checks how element filters judge repetition data, how they are kept in an ini file, and how the
 * filter dialog edits them. A filter travels from its defaults or an ini section into the dialog's
 * controls, and on OK back into a global filter and into the ini file. The tests share the globals
 * GeneralFilter and LeechFilter, which the fixture resets for each test and puts back afterwards.
 * Expected values sit mostly at limits, where a bound, a fallback or a rounding decides the
 * outcome.
 */
#include "contents/ElementFilter.h"
#include "contents/ElementFilterDialog.h"
#include "database/CollectionFixture.h"
#include "database/elements/ItemInfo.h"
#include "platform/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ElementFilters : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        // Both filters are globals, so their values are kept here for TearDown; a test that
        // presses OK in the dialog would otherwise change what later tests see.
        FOldGeneral = GeneralFilter;
        FOldLeech = LeechFilter;
        GeneralFilter = DefaultGeneralFilter();
        LeechFilter = DefaultLeechFilter();
    }
    void TearDown() override
    {
        GeneralFilter = FOldGeneral;
        LeechFilter = FOldLeech;
    }
    // A memorized item that differs between cases only in lapses and interval. Both factors are
    // exactly 2, which the bound tests below rely on.
    static TItemInfo Item(int lapses, int interval)
    {
        TItemInfo r;
        r.EType = etItem;
        r.EStatus = esMemorized;
        r.Lapses = uint16_t(lapses);
        r.Interval = uint16_t(interval);
        r.AF = TReal48::FromDouble(2);
        r.UF = TReal48::FromDouble(2);
        return r;
    }
    // Opens the ini file anew on each call, so it sees what was really written out. The marker
    // tells a missing key from one that is stored empty.
    static QString Key(const QString &section, const QString &key)
    {
        return TMemIniFile(FilterFileName()).ReadString(section, key, QStringLiteral("<absent>"));
    }

private:
    TFilter FOldGeneral, FOldLeech;
};

TEST_F(ElementFilters, TheDefaultLeechFilterTellsLeechesFromSemiLeeches)
{
    struct Case {
        int lapses, interval;
        bool leech, semi;
    };
    // The leech test turns at 5 lapses and an interval of 60: 5/60 passes, while 5/61 and 4/40 do
    // not. The semi-leech test also takes those two, but refuses 3 lapses as too few. It is not
    // simply the wider of the two: 100 lapses pass as a leech and fail as a semi-leech.
    for (const Case &c : {Case{4, 40, false, true}, Case{5, 61, false, true}, Case{3, 10, false, false},
                          Case{100, 10, true, false}, Case{5, 60, true, true}, Case{5, 0, true, true}}) {
        const TItemInfo r = Item(c.lapses, c.interval);
        EXPECT_EQ(ElementPassesFilter(2, r, LeechFilter, false), c.leech) << c.lapses << "/" << c.interval;
        EXPECT_EQ(ElementPassesFilter(2, r, LeechFilter, true), c.semi) << c.lapses << "/" << c.interval;
    }
}

TEST_F(ElementFilters, TypeAndStatusOutsideTheSetsNeverPassWhateverTheRanges)
{
    TFilter f = DefaultGeneralFilter();
    // The default general filter limits the interval, and an item with interval 0 would fail on
    // that alone. With it off, type and status are the only reasons left for a refusal.
    f.UseInt = false;
    TItemInfo r = Item(0, 0);
    EXPECT_TRUE(ElementPassesFilter(2, r, f, false));
    for (TElementStatus status : {esPending, esDismissed}) {
        r.EStatus = status;
        EXPECT_FALSE(ElementPassesFilter(2, r, f, false)) << int(status);
    }
    r = Item(0, 0);
    r.EType = etTask;
    EXPECT_FALSE(ElementPassesFilter(2, r, f, false));
}

TEST_F(ElementFilters, BoundsAreInclusiveWithTheAFactorToleranceOnly)
{
    TFilter f = DefaultGeneralFilter();
    f.UseInt = false;
    struct Case {
        const char *what;
        std::function<void(TFilter &, TItemInfo &)> set;
        bool passes;
    };
    // The item's factors are 2, so a minimum of 2.00005 is missed by 0.00005. The A-factor accepts
    // that and refuses 0.0002, whereas the U-factor already fails at 0.00005 yet passes when it
    // equals its maximum.
    const Case cases[] = {
        {"AF just below min within tolerance", [](TFilter &f, TItemInfo &r) { f.UseAF = true; f.AFMin = 2.00005; }, true},
        {"AF below min beyond tolerance", [](TFilter &f, TItemInfo &r) { f.UseAF = true; f.AFMin = 2.0002; }, false},
        {"AF just above max", [](TFilter &f, TItemInfo &r) { f.UseAF = true; f.AFMax = 1.99995; }, true},
        {"UF just below min", [](TFilter &f, TItemInfo &r) { f.UseUF = true; f.UFMin = 2.00005; }, false},
        {"UF at max", [](TFilter &f, TItemInfo &r) { f.UseUF = true; f.UFMax = 2; }, true},
        {"next repetition is last + interval",
         [](TFilter &f, TItemInfo &r) {
             f.UseNextRep = true;
             r.LastRepetition = 100;
             r.Interval = 20;
             // Minimum and maximum are both 120, so only the exact sum 100 + 20 passes.
             f.NextRepMin = 120;
             f.NextRepMax = 120;
         },
         true},
        {"forgetting index 0 takes the collection's default",
         [](TFilter &f, TItemInfo &r) {
             f.UseFI = true;
             r.FI = 0;
             // The range is narrowed to the collection's default alone. An item whose own value is
             // 0 can pass only if that default is looked up in its place.
             f.FIMin = f.FIMax = Database()->GetFI(0);
         },
         true},
        {"postpones above the maximum",
         [](TFilter &f, TItemInfo &r) {
             f.UsePost = true;
             r.RecentPostpones = 251;
         },
         false},
    };
    for (const Case &c : cases) {
        // Each case works on its own copies, so a range switched on in one case does not reach the
        // next.
        TFilter filter = f;
        TItemInfo r = Item(0, 0);
        c.set(filter, r);
        EXPECT_EQ(ElementPassesFilter(2, r, filter, false), c.passes) << c.what;
    }
    // With potential the next repetition is the last one + 1.
    TFilter next = f;
    next.UseNextRep = true;
    next.NextRepMin = next.NextRepMax = 101;
    // The last repetition is 100 and the interval 50, so the item is due at 150, outside a range
    // of just 101. With the potential flag set the interval is left out and 100 + 1 fits.
    TItemInfo r = Item(0, 50);
    r.LastRepetition = 100;
    EXPECT_FALSE(ElementPassesFilter(2, r, next, false));
    EXPECT_TRUE(ElementPassesFilter(2, r, next, true));
}

TEST_F(ElementFilters, FilterIniRoundTripsInThousandthsAndKeepsAbsentKeys)
{
    // The filter written and the one read into start from different defaults, so equality at the
    // end means that the values really came from the file.
    TFilter f = DefaultLeechFilter();
    f.AFMin = 1.234;
    f.UFMax = 7.5;
    f.PriorityMax = 33.25;
    f.OrdMax = 12345.6;
    f.Types = 0b101;
    f.UseOrd = true;
    ASSERT_TRUE(WriteFilter(f, QStringLiteral("Mine")));
    EXPECT_EQ(Key("Mine", "AFMin"), "1234");
    EXPECT_EQ(Key("Mine", "UFMax"), "7500");
    EXPECT_EQ(Key("Mine", "OrdMax"), "12346");
    EXPECT_EQ(Key("Mine", "Types"), "5");
    EXPECT_EQ(Key("Mine", "UseOrd"), "1");
    EXPECT_EQ(Key("Mine", "UseRep"), "0");
    TFilter back = DefaultGeneralFilter();
    ASSERT_TRUE(ReadFilter(back, QStringLiteral("Mine")));
    // The ordinal is stored as a whole number, 12345.6 becoming 12346, so the expected filter has
    // to be adjusted. The other fractions survive as thousandths: 1.234 is stored as 1234.
    f.OrdMax = 12346;
    EXPECT_EQ(back, f);

    {
        TMemIniFile ini(FilterFileName());
        ini.WriteString(QStringLiteral("Part"), QStringLiteral("LapMin"), QStringLiteral("7"));
        // 300 is more than the field accepts and makes the read fail at this key. A failed read is
        // not rolled back: what came earlier stays changed and what comes later is not reached.
        ini.WriteString(QStringLiteral("Part"), QStringLiteral("FIMax"), QStringLiteral("300"));
        ini.WriteString(QStringLiteral("Part"), QStringLiteral("UseUF"), QStringLiteral("1"));
        ini.UpdateFile();
    }
    TFilter part = DefaultGeneralFilter();
    EXPECT_FALSE(ReadFilter(part, QStringLiteral("Part")));
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Cannot read filter from \"Part\"")));
    EXPECT_EQ(part.LapMin, 7);                                  // read before the bad key
    EXPECT_EQ(part.FIMax, DefaultGeneralFilter().FIMax);        // the bad key itself
    EXPECT_EQ(part.UseUF, DefaultGeneralFilter().UseUF);        // after it
    EXPECT_EQ(part.IntMin, DefaultGeneralFilter().IntMin);      // absent

    TFilter untouched = DefaultLeechFilter();
    // A missing section is no error. It behaves like a section with all its keys absent and leaves
    // the filter as it was.
    EXPECT_TRUE(ReadFilter(untouched, QStringLiteral("No such section")));
    EXPECT_EQ(untouched, DefaultLeechFilter());
}

TEST_F(ElementFilters, TheDialogReadsFallbacksAndClampsAndStoresUnderItsNames)
{
    TElementFilter dialog(ftGeneral);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Element filter"));
    EXPECT_EQ(dialog.FilterCombo->currentText(), QStringLiteral("Last used"));
    // The default general filter: only the interval range is on.
    EXPECT_TRUE(dialog.Ranges[TElementFilter::rInt].Box->isChecked());
    EXPECT_EQ(dialog.Ranges[TElementFilter::rInt].Min->text(), "100");
    EXPECT_FALSE(dialog.Ranges[TElementFilter::rPriority].Min->isEnabled());
    // A range that is switched off shows empty, disabled fields, not the bounds the filter holds.
    EXPECT_TRUE(dialog.Ranges[TElementFilter::rPriority].Min->text().isEmpty());

    struct Case {
        TElementFilter::TRangeId range;
        const char *min, *max;
        std::function<bool(const TFilter &)> check;
    };
    // Three things can happen to a typed bound. Empty or unreadable text falls back to a default
    // for that side, as "x" gives 3; a number out of range is clamped, as 150 gives 100; and a
    // comma is read as the decimal sign, so "0,5" is 0.5 and then clamped to 1. The repetition
    // dates treat 0 as no entry, so a maximum of 0 gives 50000.
    const Case cases[] = {
        {TElementFilter::rInt, "5", "", [](const TFilter &f) { return f.IntMin == 5 && f.IntMax == 10000; }},
        {TElementFilter::rPriority, "-3", "150",
         [](const TFilter &f) { return f.PriorityMin == 0 && f.PriorityMax == 100; }},
        {TElementFilter::rFI, "x", "300", [](const TFilter &f) { return f.FIMin == 3 && f.FIMax == 255; }},
        {TElementFilter::rPost, "", "999", [](const TFilter &f) { return f.PostMin == 0 && f.PostMax == 255; }},
        {TElementFilter::rAF, "0,5", "1,75", [](const TFilter &f) { return f.AFMin == 1 && f.AFMax == 1.75; }},
        {TElementFilter::rUF, "", "9000", [](const TFilter &f) { return f.UFMin == 1 && f.UFMax == 5000; }},
        {TElementFilter::rNextRep, "-", "0",
         [this](const TFilter &f) { return f.NextRepMin == Db->Today() && f.NextRepMax == 50000; }},
        {TElementFilter::rLastRep, "0", "",
         [this](const TFilter &f) { return f.LastRepMin == 1 && f.LastRepMax == Db->Today(); }},
    };
    for (const Case &c : cases) {
        auto &r = dialog.Ranges[c.range];
        r.Box->click();
        // The interval box starts checked, so the first click switches it off and a second is
        // needed. Either way the range ends switched on before its texts are set.
        if (!r.Box->isChecked())
            r.Box->click();
        r.Min->setText(QString::fromLatin1(c.min));
        r.Max->setText(QString::fromLatin1(c.max));
        dialog.ReadFilterControls();
        EXPECT_TRUE(c.check(dialog.DFilter)) << c.range;
    }

    dialog.FilterCombo->setEditText(QStringLiteral("Mine"));
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(GeneralFilter, dialog.DFilter);
    // The 300 typed for the forgetting index in the loop above is still in effect and arrives as
    // 255. OK writes it twice, under the chosen name and as the last filter.
    EXPECT_EQ(Key("Mine", "FIMax"), "255");
    EXPECT_EQ(Key("Last filter", "FIMax"), "255");
}

TEST_F(ElementFilters, OKWithoutAStatusOrATypeWarnsChecksAllAndStaysOpen)
{
    // Member pointers let one table name the boxes to clear and to check again, although each case
    // creates its own dialog.
    struct Case {
        QList<QCheckBox *TElementFilter::*> cleared;
        QString warning;
        QList<QCheckBox *TElementFilter::*> checkedAfter;
    };
    const Case cases[] = {
        {{&TElementFilter::PendingBox, &TElementFilter::MemorizedBox, &TElementFilter::DismissedBox},
         QStringLiteral("You did not check Status\r\nQuorvalen will ignore the Status field"),
         {&TElementFilter::PendingBox, &TElementFilter::MemorizedBox, &TElementFilter::DismissedBox}},
        {{&TElementFilter::ItemBox, &TElementFilter::TopicBox, &TElementFilter::TaskBox},
         QStringLiteral("You did not check Type\r\nQuorvalen will ignore the Type field"),
         {&TElementFilter::ItemBox, &TElementFilter::TopicBox, &TElementFilter::TaskBox}},
    };
    for (const Case &c : cases) {
        TElementFilter dialog(ftGeneral);
        for (auto box : c.cleared)
            (dialog.*box)->setChecked(false);
        dialog.OKBtn->click();
        EXPECT_EQ(Messages.Last(), c.warning);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        for (auto box : c.checkedAfter)
            EXPECT_TRUE((dialog.*box)->isChecked());
        // The refused OK must not have written anything, so even the section for the last filter
        // is still missing.
        EXPECT_EQ(Key("Last filter", "Types"), "<absent>");
    }
}

TEST_F(ElementFilters, TheLeechCatcherStoresTheLeechAndTheLastFilter)
{
    TElementFilter dialog(ftLeech);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Leech Catcher"));
    for (QCheckBox *b : {dialog.ItemBox, dialog.TopicBox, dialog.TaskBox, dialog.MemorizedBox, dialog.PendingBox,
                         dialog.DismissedBox}) {
        // Type and status are fixed in this mode: the boxes show a memorized item and cannot be
        // changed.
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->isChecked(), b == dialog.ItemBox || b == dialog.MemorizedBox);
    }
    dialog.Ranges[TElementFilter::rLap].Min->setText(QStringLiteral("8"));
    dialog.OKBtn->click();
    EXPECT_EQ(LeechFilter.LapMin, 8);
    // Only the leech global takes the new definition; the general one keeps its defaults although
    // the last filter in the file has changed.
    EXPECT_EQ(GeneralFilter, DefaultGeneralFilter());
    EXPECT_EQ(Key("Leech", "LapMin"), "8");
    EXPECT_EQ(Key("Last filter", "LapMin"), "8");
    // The general dialog then shows the leech definition.
    TElementFilter general(ftGeneral);
    // The general dialog therefore starts from the stored last filter and not from GeneralFilter,
    // whose minimum of lapses was left alone.
    EXPECT_EQ(general.DFilter.LapMin, 8);
    EXPECT_TRUE(general.Ranges[TElementFilter::rLap].Box->isChecked());
}

TEST_F(ElementFilters, SavedFiltersAreListedChosenAndDeleted)
{
    TFilter saved = DefaultGeneralFilter();
    saved.RepMin = 4;
    saved.UseRep = true;
    ASSERT_TRUE(WriteFilter(saved, QStringLiteral("Four")));
    TElementFilter dialog(ftGeneral);
    EXPECT_GE(dialog.FilterCombo->findText(QStringLiteral("Four")), 0);
    // Choosing a name loads that section into the controls, so the 4 shown below comes from the
    // file and not from the defaults.
    dialog.FilterComboSelect(QStringLiteral("Four"));
    EXPECT_EQ(dialog.Ranges[TElementFilter::rRep].Min->text(), "4");
    // Deletes the filter currently chosen: its section leaves the file, its name leaves the list,
    // and the combo falls back to the last filter.
    dialog.DeleteFilterClick();
    EXPECT_EQ(dialog.FilterCombo->currentText(), QStringLiteral("Last filter"));
    EXPECT_LT(dialog.FilterCombo->findText(QStringLiteral("Four")), 0);
    EXPECT_EQ(Key("Four", "RepMin"), "<absent>");
}

} // namespace
