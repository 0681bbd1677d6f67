// The analysis window over an open collection: its settings, navigation
// between pages and tabs, the rows of the older algorithm's curves, the
// cut-offs, export and import of a use series, the view mode, rotation and
// the double click on the matrix page.
#include "core/Shell.h"
#include "core/numeric/Queue.h"
#include "database/CollectionFixture.h"
#include "platform/IniFile.h"
#include "platform/widgets/PaintBox.h"
#include "statistics/StatisticsServices.h"
#include "statistics/analysis/AnalysisDlg.h"
#include "memory/model/MemoryMatrices.h"
#include "statistics/analysis/Distributions.h"
#include "statistics/analysis/MatrixTables.h"
#include "statistics/analysis/UseSeries.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QtEndian>
#include <vector>

namespace {

// Every test has a fresh collection and at most one analysis window. The launcher and the file
// chooser are replaced for the test, so exports and imports run to their end without starting a
// program or waiting for a dialog.
class AnalysisWindow : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        // A fixed session day keeps the length of the graphs and exports independent of the day
        // the tests run.
        Db->SessionToday = 46;
        FOldLauncher = SetShellLauncher(&Launcher);
        FOldChooser = TAnalysisDlg::ChooseImportFile;
    }
    void TearDown() override
    {
        // The window goes first, while the replaced launcher is still in place. Without an open
        // window the pointer is null and the delete does nothing.
        delete AnalysisDlg();
        TAnalysisDlg::ChooseImportFile = FOldChooser;
        SetShellLauncher(FOldLauncher);
        // The divisor and the series name are shared by all graphs and outlive the window, so both
        // are put back by hand.
        DataDivisor() = 1;
        UseSeriesName().clear();
    }
    // Returns a reference, so it can only use EXPECT: the ASSERT macros need a function that
    // returns void.
    TAnalysisDlg &Open()
    {
        ShowAnalysis();
        EXPECT_NE(AnalysisDlg(), nullptr);
        return *AnalysisDlg();
    }
    // The window must be gone when the call returns, since tests read the saved settings straight
    // afterwards. A failed ASSERT leaves only this helper and not the test that called it.
    void CloseWindow()
    {
        StatisticsServices().CloseAnalysis();
        ASSERT_EQ(AnalysisDlg(), nullptr);
    }
    int Setting(const char *key) const
    {
        // The fallback -99 is no valid tab, so a key that was never written cannot pass for a
        // saved 0.
        return Db->INIFile->ReadInteger(QStringLiteral("Defaults"), QString::fromLatin1(key), -99);
    }
    QString Stats(const QString &file) const { return CollectionFolder() + QStringLiteral("/stats/") + file; }
    // Writes a series where the window looks for it. The first value is day 1.
    void WriteSeries(const QString &name, const std::vector<int> &values)
    {
        TQueue q(QString(), InMemory);
        for (size_t i = 0; i < values.size(); ++i)
            q.SetItem(int(i) + 1, values[i]);
        q.SaveToFile(Stats(name + QStringLiteral(".dat")));
    }
    static void Key(QWidget *w, int key, Qt::KeyboardModifiers mods)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        // The event is handled before sendEvent returns, so the result can be checked on the next
        // line. Only the press is sent, without a release.
        QApplication::sendEvent(w, &press);
    }

    TRecordingLauncher Launcher;

private:
    TShellLauncher *FOldLauncher = nullptr;
    std::function<QString(const QString &, const QString &)> FOldChooser;
};

// The order is page, use category, use tab, distribution tab, graphs tab and matrix tab.
void ExpectSettings(const TAnalysisSettings &s, const std::array<int, 6> &expected)
{
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array<int, 6>{s.Page, s.UsePage, s.UseSubpage, s.DistributionsPage, s.GraphsPage, s.Matrix}),
              expected);
}

TEST_F(AnalysisWindow, SettingsStartAtTheirDefaultsAndLiveInTheCollection)
{
    TAnalysisDlg &w = Open();
    ExpectSettings(w.CurrentSettings(), {1, 0, 0, 0, 3, 1});
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Analysis of ") + Db->DatabaseName + QStringLiteral(" (")));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(") [") + Db->DatabasePath() + u']'));
    w.GoToPage(apDistributions);
    w.DistrTabs->setCurrentIndex(2);
    // The category comes before the tab: changing it refills the second row, which would lose a
    // tab chosen earlier.
    w.CatSet->setCurrentIndex(6);
    w.UseSet->setCurrentIndex(4);
    // Closing is what writes the settings, so they are read only after this.
    CloseWindow();
    EXPECT_EQ(Setting("Analysis page"), 5);
    EXPECT_EQ(Setting("Use page"), 6);
    EXPECT_EQ(Setting("Use subpage"), 4);
    EXPECT_EQ(Setting("Distributions page"), 2);

    // The four changed settings come back, while the graphs and matrix tabs keep their defaults 3
    // and 1.
    ExpectSettings(Open().CurrentSettings(), {5, 6, 4, 2, 3, 1});
    EXPECT_EQ(AnalysisDlg()->UseSet->count(), 10); // filled for the saved category
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(AnalysisWindow, ABadSettingIsReportedAndTheRestKeepTheFormsValues)
{
    Db->INIFile->WriteInteger(QStringLiteral("Defaults"), QStringLiteral("Analysis page"), 4);
    // Category 42 does not exist. The page is read before it and is applied. Reading stops here,
    // so the valid matrix setting 2 is never reached.
    Db->INIFile->WriteInteger(QStringLiteral("Defaults"), QStringLiteral("Use page"), 42);
    Db->INIFile->WriteInteger(QStringLiteral("Defaults"), QStringLiteral("Matrix"), 2);
    TAnalysisDlg &w = Open();
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Error in INI file")));
    // After the error the remaining rows stand at the form's 0 and not at the defaults 3 and 1 of
    // a new collection.
    ExpectSettings(w.CurrentSettings(), {4, 0, 0, 0, 0, 0});
}

TEST_F(AnalysisWindow, TabCommandsWrapAndPagesWithoutASecondRowIgnoreIt)
{
    TAnalysisDlg &w = Open();
    w.GoToPage(apUse);
    // Starts on the last category, so the next command has to wrap to the first.
    w.CatSet->setCurrentIndex(8);
    w.MINextClick();
    EXPECT_EQ(w.CatSet->currentIndex(), 0);
    EXPECT_EQ(w.UseSet->tabText(0), QStringLiteral("Use time")); // the click handler ran
    // Going back from tab 0 wraps to the last tab, 4, and loads its series as a click would.
    w.MIPreviousSecondaryClick();
    EXPECT_EQ(w.UseSet->currentIndex(), 4);
    EXPECT_EQ(UseSeriesName(), QStringLiteral("topicreps"));

    w.GoToPage(apDistributions);
    // The same wrap on a page where the tabs are the first row: from 0 back to 4.
    w.MIPreviousClick();
    EXPECT_EQ(w.DistrTabs->currentIndex(), 4);
    EXPECT_EQ(w.Graph.XLabel, QStringLiteral("Memory lapses"));

    // The keys, caught before the focus moves.
    w.GoToPage(apGraphs);
    // The focus is on a button, where Tab would normally move it on. The window has to take the
    // keys before that happens.
    w.OK->setFocus();
    const int graphsTab = w.GraphTabset->currentIndex();
    // Shift+Tab steps back in the second row. The graphs page has none, so its only row must not
    // move instead.
    Key(w.OK, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.GraphTabset->currentIndex(), graphsTab);
    Key(w.OK, Qt::Key_Tab, Qt::ControlModifier);
    // Ctrl+Tab steps through the first row, and the remainder allows for a start on the last of
    // the five tabs.
    EXPECT_EQ(w.GraphTabset->currentIndex(), (graphsTab + 1) % 5);
    Key(w.OK, Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(w.Notebook->currentIndex(), int(apUse));
    // The use page still stands on tab 4 from the steps above, so a plain Tab wraps to 0.
    Key(w.OK, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(w.UseSet->currentIndex(), 0);
}

TEST_F(AnalysisWindow, TheFirstRepetitionSwapsInTheLapsesRow)
{
    TAnalysisDlg &w = Open();
    w.GoToPage(apForgettingUF);
    // Visibility is asked relative to the window, so the answer does not depend on the window
    // itself being on screen.
    EXPECT_TRUE(w.LapsesTabSet->isVisibleTo(&w));
    EXPECT_FALSE(w.AFTabSet->isVisibleTo(&w));
    w.RepTabSet->setCurrentIndex(4);
    // The tabs count from 0 and the repetitions from 1: tab 4 is repetition 5.
    EXPECT_EQ(w.CurveRep, 5);
    EXPECT_TRUE(w.AFTabSet->isVisibleTo(&w));
    EXPECT_FALSE(w.LapsesTabSet->isVisibleTo(&w));
    EXPECT_EQ(w.SecondaryRow(), w.AFTabSet);
    w.AFTabSet->setCurrentIndex(20);
    // Tab 20 gives 21, the value that stands for the normalized curves and not for an A-Factor
    // category.
    EXPECT_EQ(w.CurveAF, 21);
    EXPECT_EQ(w.Graph.XLabel, QStringLiteral("Time (normalized)"));

    w.RepTabSet->setCurrentIndex(0);
    EXPECT_TRUE(w.LapsesTabSet->isVisibleTo(&w));
    EXPECT_FALSE(w.AFTabSet->isVisibleTo(&w));
    EXPECT_EQ(w.SecondaryRow(), w.LapsesTabSet);
    // The lapses row does not simply add 1 everywhere: tab 3 gives 4, but tab 11 jumps to 21, the
    // normalized curves.
    w.LapsesTabSet->setCurrentIndex(11);
    EXPECT_EQ(w.CurveAF, 21);
    w.LapsesTabSet->setCurrentIndex(3);
    EXPECT_EQ(w.CurveAF, 4);
    EXPECT_EQ(w.Graph.XLabel, QStringLiteral("Time (t) [days]"));
}

TEST_F(AnalysisWindow, ExportIsOfferedOnTheUsePageTheFirstCurveAndSIncOnly)
{
    TAnalysisDlg &w = Open();
    struct Case {
        int page;
        QTabBar *row;
        int tab;
        bool enabled;
    };
    const Case cases[] = {
        {apUse, w.CatSet, 2, true},          {apForgetting, w.StabTab, 0, true},
        {apForgetting, w.StabTab, 3, false}, {apForgettingUF, w.RepTabSet, 0, false},
        {apDistributions, w.DistrTabs, 0, false}, {apMatrices, w.MatrixTabs, 4, true},
        {apMatrices, w.MatrixTabs, 3, false},
    };
    for (const Case &c : cases) {
        w.GoToPage(c.page);
        c.row->setCurrentIndex(c.tab);
        // Called by hand because a tab row sends no signal when it already stands on the wanted
        // tab, as it does for several of these cases.
        w.GraphChange();
        EXPECT_EQ(w.MIExport->isEnabled(), c.enabled) << c.page << '/' << c.tab;
        // Smoothing belongs to the use page and the view choice to the distributions, whichever
        // tab is open.
        EXPECT_EQ(w.Smooth->isEnabled(), c.page == apUse);
        EXPECT_EQ(w.ViewCombo->isVisibleTo(&w), c.page == apDistributions);
    }
    w.GoToPage(apForgetting);
    w.StabTab->setCurrentIndex(0);
    // The first curve is not split by difficulty, so its row is hidden there and returns with a
    // stability category.
    EXPECT_FALSE(w.DiffTab->isVisibleTo(&w));
    w.StabTab->setCurrentIndex(5);
    EXPECT_TRUE(w.DiffTab->isVisibleTo(&w));
}

TEST_F(AnalysisWindow, ViewModeCyclesWithItsGlyphs)
{
    TAnalysisDlg &w = Open();
    w.GoToPage(apDistributions);
    EXPECT_EQ(w.ViewMode->property("ImageIndex").toInt(), 112);
    // The view starts without a choice in the combo box. The first click therefore goes to mode 0
    // and not to mode 1.
    EXPECT_EQ(w.ViewCombo->currentIndex(), -1);
    // Two different counts tell the modes apart: 5 + 2 = 7 together, then 5 and 2 alone. The
    // fourth click is back at 7.
    Db->DataRecord.IntervalDistribution[0] = 5;
    Db->DataRecord.TopicIntervalDistribution[0] = 2;
    const struct {
        int mode, glyph;
        double y;
    } steps[] = {{0, 112, 7}, {1, 34, 5}, {2, 86, 2}, {0, 112, 7}};
    for (const auto &s : steps) {
        w.ViewModeClick();
        EXPECT_EQ(AnalysisViewMode(), s.mode);
        EXPECT_EQ(w.ViewMode->property("ImageIndex").toInt(), s.glyph);
        EXPECT_EQ(w.Graph.Y[1], s.y);
    }
}

TEST_F(AnalysisWindow, RotateTransposesTheSurface)
{
    TAnalysisDlg &w = Open();
    w.GoToPage(apCurves3D);
    EXPECT_TRUE(w.Rotate->isEnabled());
    // This is a copy, so the values survive the rotation they are compared with.
    const auto before = w.Graph3D.Arr;
    // If both cells were equal, a rotation that did nothing would pass the checks below.
    ASSERT_NE(before[3][7], before[7][3]);
    w.RotateClick();
    EXPECT_EQ(w.Graph3D.Arr[3][7], before[7][3]);
    EXPECT_EQ(w.Graph3D.Arr[7][3], before[3][7]);
    // The labels change places with the data, so the repetitions are now named on the X axis.
    EXPECT_EQ(w.Graph3D.XLabel, QStringLiteral("Repetition [1..20]"));
    EXPECT_EQ(w.Graph3D.ZLabel, QStringLiteral("Time (UF=[1..20])"));
}

TEST_F(AnalysisWindow, RefreshRecomputesAnOpenWindowOnly)
{
    // With no window open a refresh must not create one.
    StatisticsServices().RefreshAnalysis(); // no window: nothing
    EXPECT_EQ(AnalysisDlg(), nullptr);
    TAnalysisDlg &w = Open();
    w.GoToPage(apDistributions);
    Db->DataRecord.RepetitionsDistribution[0] = 9;
    // Choosing another tab draws the graph, so the 9 set just before is picked up.
    w.DistrTabs->setCurrentIndex(3);
    EXPECT_EQ(w.Graph.Y[1], 9);
    // Changing the record alone does not redraw anything. Only the refresh brings the 4 into the
    // graph.
    Db->DataRecord.RepetitionsDistribution[0] = 4;
    StatisticsServices().RefreshAnalysis();
    EXPECT_EQ(w.Graph.Y[1], 4);
}

TEST(AnalysisRules, CutOffsAndTheMatrixDoubleClick)
{
    // A cut takes 5 % but at least one point: 5 % of 20 is 1, yet the new first point is 2.
    EXPECT_EQ(CutOffLeftFrom(20), 2);
    EXPECT_EQ(CutOffLeftFrom(30), 2); // 1.5 rounds to even
    EXPECT_EQ(CutOffLeftFrom(100), 5);
    // The right side follows the same rule: 95 % of 10 is 9.5, which would round up to 10 and cut
    // nothing, so the result is held at 9.
    EXPECT_EQ(CutOffRightTo(10), 9);
    EXPECT_EQ(CutOffRightTo(100), 95);

    TGraph g;
    g.YMax = 1;
    g.YCalibrations = 7;
    EXPECT_FALSE(CutOffTop(g)); // rounding never lowers it: eleven steps, no re-scale
    EXPECT_EQ(g.YMax, 1);
    EXPECT_EQ(g.YCalibrations, 7);
    g.YMax = 100;
    // Steps are repeated until the calibrated top really falls. The test gives only a range for
    // the result because the rounding decides where it ends.
    EXPECT_TRUE(CutOffTop(g));
    EXPECT_LT(g.YMax, 100); // the first 5 % step leaves the calibrated top at 100
    EXPECT_GE(g.YMax, 90);
    EXPECT_NE(g.YCalibrations, 7);

    struct Case {
        int tab, x, y;
        std::optional<std::array<int, 3>> target;
    };
    // On the 441 pixel image, 45, 65 is column 2, row 3. The primary tab is the column less 1. The
    // secondary tab is the row itself for tabs 0 and 1, where row 0 leads to the first curve, but
    // the row less 1 for tab 6, where row 0 leads nowhere.
    const Case cases[] = {
        {0, 45, 65, std::array{1, 1, 3}},  {4, 45, 5, std::array{1, 1, 0}},
        {1, 45, 65, std::array{1, 1, 3}},  {1, 385, 5, std::array{1, 19, 0}},
        {1, 405, 5, std::nullopt}, // the metric table's extra column
        {6, 45, 65, std::array{2, 1, 2}},  {0, 5, 65, std::nullopt},
        {6, 45, 5, std::nullopt},          {8, 5, 65, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto t = MatrixDoubleClickTarget(c.tab, c.tab == 1 ? 440 : 441, 441, c.x, c.y);
        // Stops the test if only one side has a target, so the next lines never read an empty one.
        ASSERT_EQ(t.has_value(), c.target.has_value()) << c.tab << ' ' << c.x << ' ' << c.y;
        if (t) {
            EXPECT_EQ((std::array{t->Page, t->Primary, t->Secondary}), *c.target) << c.tab;
        }
    }
}

TEST_F(AnalysisWindow, ADoubleClickOnTheMatrixOpensTheCellsCurve)
{
    TAnalysisDlg &w = Open();
    w.GoToPage(apMatrices);
    // A fixed size makes the mouse position below fall into a known cell.
    w.RecallPaint->setFixedSize(441, 441);
    QApplication::processEvents();
    ASSERT_EQ(w.RecallPaint->width(), 441);
    w.MatrixTabs->setCurrentIndex(7);
    // The handler reads the last mouse position from these fields. The point is column 3, row 5,
    // which opens A-Factor 3 at repetition 5, or tabs 2 and 4.
    w.MouseX = 65;
    w.MouseY = 105;
    w.RecallPaintDblClick();
    EXPECT_EQ(w.Notebook->currentIndex(), int(apForgettingUF));
    EXPECT_EQ(w.AFTabSet->currentIndex(), 2);
    EXPECT_EQ(w.RepTabSet->currentIndex(), 4);
    EXPECT_EQ(w.CurveRep, 5);
    EXPECT_EQ(w.CurveAF, 3);

    // The first double click left the matrix page, so it has to be opened again.
    w.GoToPage(apMatrices);
    w.MouseX = 5; // the caption column: nothing
    w.RecallPaintDblClick();
    EXPECT_EQ(w.Notebook->currentIndex(), int(apMatrices));
}

TEST_F(AnalysisWindow, AUseSeriesExportsAndImportsBack)
{
    // The values are stored in hundredths: 1234 is exported as 12.34. Day 1 is zero and is
    // skipped, so the file starts on March 2, while the zero of day 3 stays.
    WriteSeries(QStringLiteral("reptime"), {0, 1234, 0, 567, 89});
    TAnalysisDlg &w = Open();
    w.GoToPage(apUse);
    w.UseSet->setCurrentIndex(1);
    ASSERT_EQ(UseSeriesName(), QStringLiteral("reptime"));
    EXPECT_EQ(w.Graph.FirstPoint, 2);
    // Kept as the bytes that the export must leave alone and the import must bring back.
    const QByteArray stored = FileBytes(Stats(QStringLiteral("reptime.dat")));

    w.MIExportClick();
    const QByteArray csv = FileBytes(Stats(QStringLiteral("reptime.csv")));
    EXPECT_TRUE(csv.startsWith("Mar 02  2021,12.34,\r\nMar 03  2021,0,\r\nMar 04  2021,5.67,\r\n"));
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_EQ(Launcher.Opened[0].toLocalFile(), Stats(QStringLiteral("reptime.csv")));

    // Another graph's divisor, a line before the first day, then Yes.
    QFile extra(Stats(QStringLiteral("reptime.csv")));
    ASSERT_TRUE(extra.open(QIODevice::Append));
    extra.write("Jan 01  1990,5,\r\n");
    extra.close();
    // The import must find the divisor 100 by the name of the series. With the 1 left here, 12.34
    // would come back as 12 and not as 1234.
    DataDivisor() = 1;
    QStringList asked;
    // Stands in for the file dialog: it notes the suggested file and accepts it.
    TAnalysisDlg::ChooseImportFile = [&](const QString &folder, const QString &name) {
        asked << folder + name;
        return folder + name;
    };
    // The answer is laid ready first, because the question is asked and answered inside the click.
    Messages.Answer(QStringLiteral("Yes"));
    w.Import1Click();
    EXPECT_EQ(asked, QStringList{Stats(QStringLiteral("reptime.csv"))});
    EXPECT_EQ(Messages.Last(), QStringLiteral("Write data to ") + Stats(QStringLiteral("reptime.dat")) + u'?');
    // Reads the file as plain 32-bit numbers, lowest byte first. Zeros at the end are dropped,
    // since the import may store the empty days after the last value and the original did not.
    const auto values = [](const QByteArray &bytes) {
        std::vector<int> v;
        for (int i = 0; i + 4 <= bytes.size(); i += 4)
            v.push_back(qFromLittleEndian<int32_t>(bytes.constData() + i));
        while (!v.empty() && v.back() == 0)
            v.pop_back();
        return v;
    };
    // Equal values also show that the line of 1990 was skipped and took no day of the series.
    EXPECT_EQ(values(FileBytes(Stats(QStringLiteral("reptime.dat")))), values(stored));
    EXPECT_EQ(values(stored), (std::vector<int>{0, 1234, 0, 567, 89}));
    // The import keeps exactly one backup of the file it replaces.
    EXPECT_EQ(QDir(CollectionFolder() + QStringLiteral("/stats")).entryList({QStringLiteral("reptime.bak*")}).size(), 1);

    // No and Cancel write nothing.
    WriteSeries(QStringLiteral("reptime"), {7});
    for (const char *answer : {"No", "Cancel"}) {
        Messages.Answer(QString::fromLatin1(answer));
        w.Import1Click();
        EXPECT_EQ(FileBytes(Stats(QStringLiteral("reptime.dat"))).size(), 4) << answer;
    }
}

TEST_F(AnalysisWindow, CutOffsActOnTheShownGraphOnly)
{
    // Days rise from 10 to 69 with no zero, so the graph starts at point 1 and any change of its
    // ends comes from the cut.
    std::vector<int> days(60);
    for (int i = 0; i < 60; ++i)
        days[size_t(i)] = 10 + i;
    WriteSeries(QStringLiteral("time"), days);
    TAnalysisDlg &w = Open();
    w.resize(1000, 650);
    w.GoToPage(apUse);
    w.UseSet->setCurrentIndex(0);
    ASSERT_EQ(w.Graph.FirstPoint, 1);
    // The last point is read and not assumed. The cut on the left must leave it alone, and the cut
    // on the right is measured against it.
    const int last = w.Graph.LastPoint;
    w.Cutoffleft1->trigger();
    EXPECT_GT(w.Graph.FirstPoint, 1);
    EXPECT_EQ(w.Graph.LastPoint, last);
    w.Cutoffright1->trigger();
    EXPECT_LT(w.Graph.LastPoint, last);

    // A page without a series keeps its points: the last series never returns.
    w.GoToPage(apDistributions);
    // The use series was the last one loaded. The cut must work on the distribution now shown,
    // with its 13 points and its own label.
    w.Cutoffleft1->trigger();
    EXPECT_EQ(w.Graph.XLabel, QStringLiteral("Interval"));
    EXPECT_EQ(w.Graph.Count, 13);
}

TEST_F(AnalysisWindow, SmoothingNeverReachesTheSeriesFile)
{
    // Values that jump between 100 and 900 make sure that smoothing changes the first shown point,
    // day 2.
    WriteSeries(QStringLiteral("reptime"), {0, 100, 900, 100, 900, 100, 900});
    TAnalysisDlg &w = Open();
    w.GoToPage(apUse);
    w.UseSet->setCurrentIndex(1);
    const QByteArray stored = FileBytes(Stats(QStringLiteral("reptime.dat")));
    const double before = w.Graph.Y[2];
    w.Smooth->click();
    EXPECT_NE(w.Graph.Y[2], before);
    // The comparison waits until the window is closed, so a write made on closing would be found
    // as well.
    CloseWindow();
    EXPECT_EQ(FileBytes(Stats(QStringLiteral("reptime.dat"))), stored);
}

TEST_F(AnalysisWindow, EveryBuiltPageDrawsItsGraph)
{
    // These two give the use page and the distributions page something to draw in the new
    // collection.
    WriteSeries(QStringLiteral("time"), {0, 20, 35, 0, 50, 45, 60, 30, 25, 70});
    Db->DataRecord.IntervalDistribution = {3, 8, 12, 20, 9, 4, 1};
    TAnalysisDlg &w = Open();
    w.resize(1000, 650);
    QApplication::processEvents();
    const struct {
        int page;
        TPaintBox *box;
        const char *name;
    } pages[] = {{apUse, w.UsePaintBox, "use"},
                 {apForgetting, w.Curve17PaintBox, "forgetting"},
                 {apForgettingUF, w.CurvePaintBox, "forgetting_uf"},
                 {apDistributions, w.DistrPaintBox, "distributions"},
                 {apCurves3D, w.Curve3DPaintBox, "curves_3d"},
                 {apStabilization, w.StabilizationPaintBox, "stabilization"},
                 {apGraphs, w.GraphPaintBox, "graphs"},
                 {apGraphs3D, w.PaintBox3D, "graphs_3d"},
                 {apSIncDecay, w.SIncDecayPaintBox, "sinc_decay"},
                 {apOFDecay, w.OFDecayPaintBox, "of_decay"},
                 {apMatrices, w.RecallPaint, "matrices"}};
    for (const auto &p : pages) {
        // Sets the page on the notebook itself, so drawing has to follow from the page change
        // alone.
        w.Notebook->setCurrentIndex(p.page);
        // Painting waits in the event queue. Without this the canvas could be empty or show an
        // older state.
        QApplication::processEvents();
        const QImage &image = p.box->Canvas();
        ASSERT_FALSE(image.isNull()) << p.name;
        // Every third pixel in both directions is enough here. A blank box would show a single
        // colour, while axes, text and data together give more than three.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 3) << p.name;
        KeepScreenshot(&w, QStringLiteral("analysis_") + QLatin1String(p.name));
    }
}

TEST_F(AnalysisWindow, MatrixTablesExportTheSIncFileAndFillThe3DCasesTab)
{
    TMemoryModel &m = MemoryModel();
    // Fills only cells with equal difficulty and stability. Recall is 18 of 20, or 90 %,
    // everywhere, and the case counts grow with the category, so the case tables have different
    // numbers.
    for (int d = 1; d <= 20; ++d)
        for (int r = 4; r <= 20; r += 4) {
            m.RecallCount(d, d, r) = 20 * d;
            m.Recall(d, d, r) = 18 * d;
            m.SIncCount(d, d, r) = 5 * d;
            // Rises with retrievability from 1.8 at category 4 to 5 at category 20.
            m.SInc(d, d, r) = 1 + r / 5.0;
        }
    TAnalysisDlg &w = Open();
    w.resize(1100, 700);
    w.Notebook->setCurrentIndex(apMatrices);
    for (int tab = mtRecall; tab <= mtRFCases; ++tab) {
        w.MatrixTabs->setCurrentIndex(tab);
        QApplication::processEvents();
        EXPECT_EQ(w.MIExport->isEnabled(), tab == mtSInc) << tab;
        const QImage &image = w.RecallPaint->Canvas();
        // The metric table has one column more than the others, so its cells are narrower and must
        // be measured with 22.
        const int cw = MatrixCellSize(image.width(), image.height(), tab == mtMetric ? 22 : 21).width();
        // The point lies just right of the corner cell and close to the top edge, inside the first
        // column header.
        EXPECT_EQ(image.pixel(cw + 1, 3), qRgb(0, 0, 255)) << tab; // a column header
        KeepScreenshot(&w, QStringLiteral("analysis_matrix_%1").arg(tab));
    }
    w.MatrixTabs->setCurrentIndex(mtSInc);
    // Triggering a disabled action does nothing, so the SInc tab has to be chosen first.
    w.MIExport->trigger();
    QFile file(Stats(QStringLiteral("SInc90matrix.csv")));
    // Opened without text mode, so the line break is checked as it stands in the file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readLine().startsWith("SInc at R=0.9 computed with Algorithm QV-17\r\n"));
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_EQ(Launcher.Opened[0].toLocalFile(), file.fileName());

    w.Notebook->setCurrentIndex(apGraphs3D);
    // The third tab draws a table of cases in place of a surface. The same blue header pixel,
    // measured with 21 columns, shows that the table is there.
    w.ThreeDTabSet->setCurrentIndex(2);
    QApplication::processEvents();
    const QImage &cases = w.PaintBox3D->Canvas();
    const int cw = MatrixCellSize(cases.width(), cases.height(), 21).width();
    EXPECT_EQ(cases.pixel(cw + 1, 3), qRgb(0, 0, 255));
    KeepScreenshot(&w, QStringLiteral("analysis_graphs_3d_cases"));
}

} // namespace
