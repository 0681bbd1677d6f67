// Component scripts: the interpreter over a recording element window.
#include "components/scripts/ScriptInterpreter.h"
#include "core/Shell.h"
#include "core/WindowMessages.h"
#include "core/text/ListText.h"
#include "support/MessageRecorder.h"
#include "support/NullHosts.h"
#include "support/ServiceDoubles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Runs scripts through the interpreter with a recording host in place of an element window, and
// compares what the host was asked to do. The host writes its calls as short strings into Calls
// and the requested delays into Timers, while error boxes are caught by Messages. Run loads lines
// for component 3, starts them and fires the timer by hand, so no test waits for real time. The
// interpreter outlives a single run and the recordings pile up, so tests clear them between cases.
class TRecordingScriptHost : public TNullScriptHost {
public:
    // Component 1 is the first entry: texts are 1, 5 and 6, images 2 and 4, the sound is 3. The
    // expected messages depend on this, as TEXTOUT 2 fails on an image and HITTEST 1 on a text.
    QList<TComponentType> Types = {ctText, ctImage, ctSound, ctImage, ctText, ctText};
    QStringList Calls;
    // Delays in milliseconds, in the order they were asked for. The last one tells Steps whether a
    // plain step (1) or a real wait is pending.
    QList<int> Timers;
    // The highest element a jump may name: TOPIC 51 is refused, ELEMENT 12 goes through.
    int Elements = 50;
    // What each player reports as its position; a test raises it to let WAITFRAME go on.
    int64_t Position = 0;

    int ComponentNo() override { return int(Types.size()); }
    // Component n sits at index n - 1. Numbers outside 1 to 6, such as 0 or 7, give ctNone instead
    // of reading outside the list.
    TComponentType GetType(int n) override { return n >= 1 && n <= Types.size() ? Types[n - 1] : ctNone; }
    // Only the exact spelling "Picture" is known, as component 2; 0 stands for a name not found.
    int GetComponentFromName(const QString &name) override { return name == QLatin1String("Picture") ? 2 : 0; }
    int CurrentComponent() override { return 5; }
    int ElementCount() override { return Elements; }
    void Post(int number, qintptr w, qintptr l, bool toMain) override
    {
        // The first word tells the target apart, so "post" in an expected string also checks that
        // toMain was false.
        Calls << QStringLiteral("%1 %2 %3 %4").arg(toMain ? "main" : "post").arg(number).arg(w).arg(l);
    }
    void StartScriptTimer(int ms) override { Timers << ms; }
    // State 0 is what the tests look for when a script is over: "button 3 0" closes the list of a
    // finished run.
    void SetScriptButtonState(int n, int state) override { Calls << QStringLiteral("button %1 %2").arg(n).arg(state); }
    void StopPlayers() override { Calls << QStringLiteral("stop players"); }
    void HideComponent(int n) override
    {
        // Component 6 stands for a host call that fails. It throws before anything is recorded, so
        // a failed hide leaves no entry in Calls.
        if (n == 6)
            throw std::runtime_error("no object");
        Calls << QStringLiteral("hide %1").arg(n);
    }
    void ShowComponent(int n) override { Calls << QStringLiteral("show %1").arg(n); }
    void MoveComponent(int n, int x, int y) override { Calls << QStringLiteral("move %1 %2 %3").arg(n).arg(x).arg(y); }
    void SetTextExtrinsic(int n, const QString &text) override { Calls << QStringLiteral("text %1 ").arg(n) + text; }
    void SetStatusBar(bool show) override { Calls << (show ? QStringLiteral("status on") : QStringLiteral("status off")); }
    bool PlayerOpen(int) override { return true; }
    int64_t PlayerPosition(int) override { return Position; }
    // The exercises as lists: "hittest 2 [(10,10),...]", "dragmatch 1 [5,6] [4] [(0,0,10,10),...]".
    void SetHitTest(int n, std::span<const QPoint> points) override
    {
        Calls << QStringLiteral("hittest %1 ").arg(n) + PointListToText(points, int(points.size()));
    }
    // In the expected strings mode 0 with empty lists clears the exercise, 1 matches labels with
    // rectangles and 2 matches labels with images.
    void SetDragMatch(TDragMatchMode mode, std::span<const int32_t> labels, std::span<const int32_t> images,
                      std::span<const QPoint> corners) override
    {
        // An empty list is written as "[]" here, without IntListToText, so a cleared exercise
        // reads "dragmatch 0 [] [] []".
        const auto list = [](std::span<const int32_t> v) { return v.empty() ? QStringLiteral("[]") : IntListToText(v, int(v.size())); };
        Calls << QStringLiteral("dragmatch %1 ").arg(int(mode)) + list(labels) + u' ' + list(images) + u' '
                     + RectListToText(corners, int(corners.size()));
    }
    void SetTransparentDrags(bool transparent) override
    {
        Calls << (transparent ? QStringLiteral("transparent") : QStringLiteral("opaque"));
    }
    void WaitForGrade(int n) override { Calls << QStringLiteral("wait grade %1").arg(n); }
};

class Scripts_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous host is kept for TearDown. Host is a member of the fixture and dies with
        // it, so its address must not stay installed.
        FOld = SetScriptHost(&Host);
        // Starts from a blank interpreter, so that no lines or waiting state of an earlier test
        // are left.
        Scripts() = TScriptInterpreter();
    }
    void TearDown() override
    {
        // Some tests end with a script still waiting, as after UPLAY or HIDE 6; it is dropped
        // before the old host comes back.
        Scripts() = TScriptInterpreter();
        SetScriptHost(FOld);
    }
    // Runs the lines from the play button of component 3 as far as they go
    // without waiting (each scheduled step taken at once).
    void Run(const QStringList &lines)
    {
        Scripts().LoadLines(lines, 3);
        Scripts().RunScript();
        Steps();
    }
    // Takes the 1 ms steps while they come (at most 100).
    void Steps()
    {
        // Ends when the script is over, when no timer was asked for, or when the last delay is not
        // 1. WAIT 2000 thus stays pending with 2000 in Timers. The limit of 100 ends a WAITFRAME
        // whose position is not reached, which would otherwise ask for another step without end.
        for (int i = 0; i < 100 && Scripts().ScriptRunning && !Host.Timers.isEmpty() && Host.Timers.last() == 1; ++i) {
            // Cleared before the step, so that Timers afterwards holds just what this step asked
            // for. The old 1 would otherwise keep the loop going after a step that schedules
            // nothing.
            Host.Timers.clear();
            Scripts().ScriptTimerTimer();
        }
    }

    TServiceDoubles Doubles;
    TRecordingScriptHost Host;
    TMessageRecorder Messages;

private:
    TScriptHost *FOld = nullptr;
};

TEST_F(Scripts_, TokensCommentsAndCaseOfTheCommandWord)
{
    Run({QStringLiteral("; a comment"), QString(), QStringLiteral("   hide 1"),
         QStringLiteral("TextOut 1 'It`s here' ; the quote holds blanks"), QStringLiteral("Show Picture")});
    // The comment and the empty line cause no call, the command word is taken in any case, and the
    // back quote inside the quoted text comes out as an apostrophe. The name Picture becomes 2.
    EXPECT_EQ(Host.Calls, QStringList({"hide 1", "text 1 It's here", "show 2", "button 3 0"}));
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_FALSE(Scripts().ScriptRunning);
    EXPECT_EQ(Scripts().ScriptLine, 1);
}

TEST_F(Scripts_, ArgumentErrorsAreReportedAndFallBack)
{
    // Each row holds a line, the first error it reports and a call that must still be made; ""
    // means that no call is checked. A bad or zero component falls back to 1, while 9 falls back
    // to the last one, 6. In the MOVE row abc becomes 1 and 2000 becomes 10. TOPIC reports its
    // error under the name ELEMENT.
    const struct {
        const char *line;
        const char *message;
        const char *call;
    } cases[] = {
        {"HIDE 3 4", "Too many parameters in HIDE", "hide 3"},
        {"HIDE Nobody", "Wrong HIDE parameter: \"Nobody\"", "hide 1"},
        {"HIDE 0", "Wrong component in HIDE: 0", "hide 1"},
        {"HIDE 9", "Component index out of range in HIDE: 9", ""}, // the last component throws
        {"MOVE 1 abc 2000", "Wrong MOVE parameter: \"abc\"", "move 1 1 10"},
        {"ELEMENT x", "Wrong ELEMENT parameter: \"x\"", ""},
        {"TOPIC 51", "Too high ELEMENT parameter: \"51\"", ""},
        {"TEXTOUT 2 hello", "Cannot use TEXTOUT on a non-text component", ""},
        {"LEVEL expert", "Wrong LEVEL parameter: EXPERT", ""},
        {"FOO bar", "Unknown command FOO", ""},
        {"MODE READ", "Unknown command MODE", ""},
        {"URL file:///etc/passwd", "Wrong URL parameter: file:///etc/passwd", ""},
        {"PLAY 1", "Component cannot be played: 1", ""},
    };
    for (const auto &c : cases) {
        Host.Calls.clear();
        Messages.Texts.clear();
        Run({QString::fromLatin1(c.line)});
        // At least one, not exactly one: a row can report twice, as HIDE 9 does when its fallback
        // to component 6 throws. Only the first message is compared, and reading it needs a list
        // that is not empty.
        ASSERT_GE(Messages.Shown(), 1) << c.line;
        EXPECT_TRUE(Messages.Texts[0].contains(QStringLiteral("Error: ") + QString::fromLatin1(c.message)))
            << c.line << ": " << Messages.Texts[0].toStdString();
        if (*c.call)
            EXPECT_TRUE(Host.Calls.contains(QString::fromLatin1(c.call))) << c.line;
    }
    // HIDE 3 with a comment after it reports nothing.
    Messages.Texts.clear();
    Run({QStringLiteral("HIDE 3 ;gone")});
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Scripts_, TheErrorBoxShowsFiveLinesAndCancelStops)
{
    Messages.Answer(QStringLiteral("Ok"));
    Run({QStringLiteral("FOO"), QStringLiteral("HIDE 1")});
    ASSERT_EQ(Messages.Shown(), 1);
    // The box names the component that Run passed, 3, and counts script lines from 1.
    EXPECT_EQ(Messages.Texts[0], QStringLiteral("Script error!\nCommand: FOO\nError: Unknown command FOO\n"
                                                "Script component: #3\nScript line: #1"));
    EXPECT_TRUE(Host.Calls.contains(QStringLiteral("hide 1"))); // OK goes on

    Host.Calls.clear();
    Messages.Answer(QStringLiteral("Cancel"));
    Run({QStringLiteral("FOO"), QStringLiteral("HIDE 1")});
    // Cancel ends the whole script, not just the faulty line, so the valid line after it is not
    // run.
    EXPECT_FALSE(Host.Calls.contains(QStringLiteral("hide 1")));
    EXPECT_FALSE(Scripts().ScriptRunning);
}

TEST_F(Scripts_, WaitsAndTheirFallBacks)
{
    // Text that is no number waits 500 ms, while a number out of range, too low or too high, waits
    // 1000 ms.
    const struct {
        const char *line;
        int ms;
        const char *message;
    } cases[] = {{"WAIT 2000", 2000, ""},
                 {"WAIT abc", 500, "Wrong WAIT parameter: \"abc\""},
                 {"WAIT 0", 1000, "WAIT parameter out of range: \"0\""},
                 {"WAIT 70000", 1000, "WAIT parameter out of range: \"70000\""}};
    for (const auto &c : cases) {
        Messages.Texts.clear();
        Host.Timers.clear();
        Host.Calls.clear();
        Run({QString::fromLatin1(c.line)});
        // Steps does not fire a delay other than 1, so the list still holds the wait itself.
        EXPECT_EQ(Host.Timers, QList<int>({c.ms})) << c.line;
        // Both sides must agree: no box for a row without a message, at least one for the others.
        EXPECT_EQ(Messages.Shown() == 0, *c.message == 0) << c.line;
        // The button shows the stop state until the wait is over.
        EXPECT_TRUE(Scripts().ScriptRunning);
        EXPECT_FALSE(Host.Calls.contains(QStringLiteral("button 3 0")));
        // Fires the pending wait by hand; the script has no further line, so this ends it and
        // resets the button.
        Scripts().ScriptTimerTimer();
        EXPECT_FALSE(Scripts().ScriptRunning) << c.line;
        EXPECT_TRUE(Host.Calls.contains(QStringLiteral("button 3 0")));
    }
}

TEST_F(Scripts_, GotoFindsLabelsAndKeepsLinesInRange)
{
    Run({QStringLiteral("GOTO Start"), QStringLiteral("HIDE 1"), QStringLiteral("LABEL Start"),
         QStringLiteral("HIDE 2")});
    // HIDE 1 is jumped over, and the LABEL line itself makes no call.
    EXPECT_EQ(Host.Calls, QStringList({"hide 2", "button 3 0"}));

    // The line run next after the jump (one line run at a time).
    const struct {
        const char *line;
        const char *message;
        // ScriptLine after the jump, in a script of five lines: 0 goes to the first line, 99 to
        // the last, and an unknown label to the line after the GOTO, 2.
        int next;
    } cases[] = {
        {"GOTO 0", "Wrong GOTO line: 0", 1},
        {"GOTO 99", "Wrong GOTO line: 99", 5},
        {"GOTO 4", "", 4},
        {"GOTO Nowhere", "Wrong GOTO label: Nowhere", 2},
    };
    for (const auto &c : cases) {
        Messages.Texts.clear();
        Scripts().LoadLines({QString::fromLatin1(c.line), QStringLiteral("HIDE 2"), QStringLiteral("HIDE 3"),
                             QStringLiteral("HIDE 4"), QStringLiteral("HIDE 5")},
                            3);
        // RunScript alone takes just the first line. Run would go on through the steps to the end,
        // where ScriptLine no longer shows the target of the jump.
        Scripts().RunScript();
        EXPECT_EQ(Scripts().ScriptLine, c.next) << c.line;
        if (*c.message) {
            ASSERT_EQ(Messages.Shown(), 1) << c.line;
            EXPECT_TRUE(Messages.Texts[0].contains(QStringLiteral("Error: ") + QString::fromLatin1(c.message)))
                << c.line;
        } else {
            EXPECT_EQ(Messages.Shown(), 0) << c.line;
        }
    }
    // A label of 21 characters is never found.
    Messages.Texts.clear();
    // The name is looked up by its first 20 characters, A to T, which the message shows; the LABEL
    // line carries 21, so the two do not match.
    Run({QStringLiteral("GOTO ABCDEFGHIJKLMNOPQRSTU"), QStringLiteral("LABEL ABCDEFGHIJKLMNOPQRSTU")});
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Texts[0].contains(QStringLiteral("Error: Wrong GOTO label: ABCDEFGHIJKLMNOPQRST")));
}

TEST_F(Scripts_, PlayWaitsForTheEndStartGoesOn)
{
    // Index 1 is component 2, an image by default, which PLAY would refuse.
    Host.Types[1] = ctSound;
    Run({QStringLiteral("PLAY 2"), QStringLiteral("HIDE 1")});
    EXPECT_TRUE(Host.Calls.contains(QStringLiteral("post %1 2 0").arg(WM_QV_PLAYCOMPONENT)));
    EXPECT_FALSE(Host.Calls.contains(QStringLiteral("hide 1")));
    EXPECT_TRUE(Scripts().ScriptPlayWait);
    // Reports the end of the media, which releases the wait; Steps then takes whatever step this
    // scheduled.
    Scripts().MediaNotify();
    Steps();
    EXPECT_TRUE(Host.Calls.contains(QStringLiteral("hide 1")));

    Host.Calls.clear();
    Run({QStringLiteral("START 2"), QStringLiteral("HIDE 1")});
    EXPECT_TRUE(Host.Calls.contains(QStringLiteral("hide 1")));
    EXPECT_FALSE(Scripts().ScriptPlayWait);

    // WAITGRADE waits for the grade of the script's component; UPLAY stays
    // until stopped.
    Host.Calls.clear();
    Run({QStringLiteral("WAITGRADE"), QStringLiteral("HIDE 1")});
    // Without an argument the component is the one Run passed, 3. The list is compared whole, so
    // neither HIDE 1 nor the button reset has happened yet.
    EXPECT_EQ(Host.Calls, QStringList({"wait grade 3"}));
    EXPECT_TRUE(Scripts().ScriptRunning);
    // No timer is pending: the script waits for an event, not for a delay.
    EXPECT_TRUE(Host.Timers.isEmpty());

    Host.Calls.clear();
    Run({QStringLiteral("UPLAY 3"), QStringLiteral("HIDE 1")});
    EXPECT_TRUE(Scripts().ScriptRunning);
    EXPECT_TRUE(Host.Timers.isEmpty());
    EXPECT_FALSE(Host.Calls.contains(QStringLiteral("hide 1")));

    // WAITFRAME repeats its line until the position is reached.
    Host.Calls.clear();
    // Below the 100 asked for, so Run uses up its 100 steps on the same line and ScriptLine stays
    // at 1.
    Host.Position = 10;
    Run({QStringLiteral("WAITFRAME 3 100"), QStringLiteral("HIDE 1")});
    EXPECT_TRUE(Scripts().ScriptRunning);
    EXPECT_EQ(Scripts().ScriptLine, 1);
    // Exactly the position asked for is enough. The step still pending from Run repeats the line
    // once more and goes on to HIDE.
    Host.Position = 100;
    Steps();
    EXPECT_TRUE(Host.Calls.contains(QStringLiteral("hide 1")));
}

TEST_F(Scripts_, ElementLeavesTheScriptAndPostsTheJump)
{
    Run({QStringLiteral("ELEMENT 12"), QStringLiteral("HIDE 1")});
    // The script ends first and the jump is posted after that, with the element number as the last
    // value. The exact list also shows that HIDE 1 was not run.
    EXPECT_EQ(Host.Calls, QStringList({"button 3 0", QStringLiteral("post %1 0 12").arg(WM_QV_GOTOELEMENT)}));
    EXPECT_FALSE(Scripts().ScriptRunning);
}

TEST_F(Scripts_, AnEscapedFailureStopsAdvancing)
{
    Run({QStringLiteral("HIDE 6"), QStringLiteral("HIDE 1")});
    ASSERT_EQ(Messages.Shown(), 1);
    // An exception from the host is reported as "Cannot execute" with the line, unlike the
    // argument errors, which begin with "Script error!".
    EXPECT_TRUE(Messages.Texts[0].startsWith(QStringLiteral("Cannot execute: HIDE 6")));
    // The script still counts as running but takes no further step, whereas after an argument
    // error answered with OK the next line runs.
    EXPECT_TRUE(Scripts().ScriptRunning);
    EXPECT_FALSE(Host.Calls.contains(QStringLiteral("hide 1")));
}

TEST_F(Scripts_, StatusShowsTheBarOnlyForUpperCaseOn)
{
    Run({QStringLiteral("STATUS ON"), QStringLiteral("STATUS on"), QStringLiteral("status OFF")});
    // The command word may be in any case but its argument may not: "on" hides the bar just as OFF
    // does. The first three calls are compared, leaving out the closing button reset.
    EXPECT_EQ(Host.Calls.mid(0, 3), QStringList({"status on", "status off", "status off"}));
}

TEST_F(Scripts_, HitTestsAndDragMatchesAreSetOnTheElement)
{
    // The line, the message it reports ("" none), the exercise it sets ("" none).
    const struct {
        // Fractions round to the nearest even number on a tie, so (1.5,2.5) becomes (2,2). A wrong
        // component in HITTEST leaves the exercise alone, while too many points clear it. A
        // DRAGMATCH error clears it in each of the rows here; "1<>2" means one rectangle for two
        // labels.
        const char *line;
        const char *message;
        const char *call;
    } cases[] = {
        {"HITTEST 2 [(10,10),(100,10),(100,100),(10,100)]", "", "hittest 2 [(10,10),(100,10),(100,100),(10,100)]"},
        {"HITTEST Picture [(1.5,2.5),(7,8)]", "", "hittest 2 [(2,2),(7,8)]"},
        {"HITTEST 1 [(1,1)]", "Component 1 cannot be subject to hit test", ""},
        {"HITTEST 2 [(1,1),(2,1),(3,1),(4,1),(5,1),(6,1)]", "Too many points in HITTEST: 6", "hittest 0 []"},
        {"DRAGMATCH 4 [5, 6] [(0,0,10,10)]", "Label-vs-Rectangle number mismatch: 1<>2", "dragmatch 0 [] [] []"},
        {"DRAGMATCH 4 [5, 6] [(0,0,10,10),(30,30,20,20)]", "", "dragmatch 1 [5,6] [4] [(0,0,10,10),(30,30,20,20)]"},
        {"DRAGMATCH 3 [5] [(0,0,10,10)]", "Component 3 cannot be subject to drag-and-match test",
         "dragmatch 0 [] [] []"},
        {"DRAGMATCH [5,6] [2,4]", "", "dragmatch 2 [5,6] [2,4] []"},
        {"DRAGMATCH [1,2,3,4,5,6,7,8,9,10,11] [2,2,2,2,2,2,2,2,2,2,2]", "Too many entries in DRAGMATCH: 11",
         "dragmatch 0 [] [] []"},
        {"DRAGTEXTMODE opaque", "", "opaque"},
        {"DRAGTEXTMODE Transparent", "", "transparent"},
        {"DRAGTEXTMODE dim", "Wrong argument: DIM", ""},
    };
    for (const auto &c : cases) {
        Host.Calls.clear();
        Messages.Texts.clear();
        Run({QString::fromLatin1(c.line)});
        if (*c.message) {
            ASSERT_EQ(Messages.Shown(), 1) << c.line;
            EXPECT_TRUE(Messages.Texts[0].contains(QStringLiteral("Error: ") + QString::fromLatin1(c.message)))
                << c.line << ": " << Messages.Texts[0].toStdString();
        } else {
            EXPECT_EQ(Messages.Shown(), 0) << c.line << ": " << Messages.Last().toStdString();
        }
        QStringList expected;
        if (*c.call)
            expected << QString::fromLatin1(c.call);
        expected << QStringLiteral("button 3 0");
        // The whole list is compared, so an extra call fails as well as a missing one. The script
        // goes on after an error, so each row closes with the button reset.
        EXPECT_EQ(Host.Calls, expected) << c.line;
    }
}

TEST_F(Scripts_, ScriptsLoadFromTheirSlot)
{
    class TSlotHost : public TRecordingScriptHost {
    public:
        QString File;
        // Only slot 7 with the extension "scr" has a file; other requests get an empty path, which
        // is how a missing script looks.
        QString SlotFile(int slot, const QString &ext) override { return slot == 7 && ext == QLatin1String("scr") ? File : QString(); }
    } host;
    SetScriptHost(&host);
    QTemporaryDir dir;
    host.File = dir.filePath(QStringLiteral("7.scr"));
    QFile f(host.File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("HIDE 1\r\nHIDE 2\r\n");
    // Closing writes the buffered text out before the interpreter opens the file.
    f.close();
    EXPECT_FALSE(Scripts().LoadScript(8, 0)); // missing: no message
    EXPECT_EQ(Messages.Shown(), 0);
    ASSERT_TRUE(Scripts().LoadScript(7, 0));
    // The line ends are stripped, and the final "\r\n" does not add an empty third line.
    EXPECT_EQ(Scripts().ScriptLines, QStringList({"HIDE 1", "HIDE 2"}));
    EXPECT_EQ(Scripts().ScriptControl, 0);
    // The local host is destroyed on leaving the test, before TearDown resets the interpreter, so
    // the fixture's host has to be back by then.
    SetScriptHost(&Host);
}

} // namespace

namespace {

TEST_F(Scripts_, MailGoesToTheMailProgramAndAddressesToTheDesktop)
{
    Run({QStringLiteral("MAILTO ann@example.com 'Hi there' 'See & go' Ann"),
         QStringLiteral("MAILTO bob@example.com")});
    ASSERT_EQ(Doubles.Exchange.SimpleMails.size(), 2);
    // Quotes keep blanks and the & inside one argument. The four arguments are passed on in the
    // order they were written, and those left out arrive as empty strings.
    EXPECT_EQ(Doubles.Exchange.SimpleMails[0], QStringList({"ann@example.com", "Hi there", "See & go", "Ann"}));
    EXPECT_EQ(Doubles.Exchange.SimpleMails[1], QStringList({"bob@example.com", "", "", ""}));
    EXPECT_EQ(Messages.Shown(), 0);

    // Has to exist before the run, since it collects the addresses that the script opens.
    TUrlRecorder urls;
    Run({QStringLiteral("URL https://example.com/a?b=1"), QStringLiteral("URL javascript:alert(1)")});
    // Two addresses are given but one is opened: the javascript one is refused and reported, and
    // does not reach the desktop.
    ASSERT_EQ(urls.Urls.size(), 1);
    EXPECT_EQ(urls.Urls[0], QUrl(QStringLiteral("https://example.com/a?b=1")));
    EXPECT_TRUE(Messages.Last().contains(QStringLiteral("Error: Wrong URL parameter: javascript:alert(1)")));
}

} // namespace
