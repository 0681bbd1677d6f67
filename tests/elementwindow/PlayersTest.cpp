// Sound and video components: extracts kept against the media's length,
// continuous play, autoplay by display state, play on click, and the
// display-at set of sounds.
#include "components/VideoLinks.h"
#include "support/ServiceDoubles.h"
#include "components/media/PlayerPage.h"
#include "components/editors/DisplayAtDialog.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "elementwindow/ElWindFixture.h"
#include "elementwindow/editing/TextRules.h"
#include "registries/Registry.h"
#include "support/FakeMediaDevice.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedAnswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

// The main window's part: it opens a component's device, and counts how often
// its own player was closed.
class TPlayerMain : public TNullMainWindow {
public:
    int MainPlayerClosed = 0;
    void OpenPlayer(TMediaDevice *player, bool closeIfOpen) override
    {
        // The order of the two checks matters: an open device is closed here and then opened
        // afresh below. Without closeIfOpen an open device is left as it is.
        if (closeIfOpen && player->IsOpen())
            player->Close();
        if (!player->IsOpen())
            player->Open();
    }
    void CloseMediaPlayer() override { ++MainPlayerClosed; }
};

} // namespace

// Shows elements whose players are fake devices, so a test can finish a sound at will and count
// the calls made. MediaElement builds the element, Device reaches the fake behind a component and
// Plays counts its starts.
class Players : public ElWindFixture {
protected:
    void SetUp() override
    {
        ElWindFixture::SetUp();
        FOldMain = Services().SetMainWindow(&Main);
        Form->show();
    }
    void TearDown() override
    {
        // The window is torn down while Main is still installed, so calls it makes on closing its
        // players still find the double.
        ElWindFixture::TearDown();
        Services().SetMainWindow(FOldMain);
    }

    // A sound (or video) member whose file exists.
    int Member(TRegistry *registry, const QString &name)
    {
        // Videos get a .wav file as well; the fake devices stand in for real playback.
        const QString file = Files.filePath(name + QStringLiteral(".wav"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(WaveHeader(0, 8000, 1, 8));
        f.close();
        const int posit = registry->ImportFile(file, name);
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns nothing
        // and this one returns the position.
        EXPECT_GT(posit, 0);
        return posit;
    }
    // One player to build. A PlayTime of 0 names no state to play in, and an End of 0 leaves the
    // extract open to the end of the media.
    struct TMedia {
        TComponentType Type = ctSound;
        TShowTime ShowTime = ShownAlways;
        TShowTime PlayTime = 0;
        int Start = 0, End = 0;
    };
    // An element of these players (each with its own member) after the other
    // components, with AutoPlay as given.
    int MediaElement(const QList<TMedia> &media, const QList<TComp> &others = {}, bool autoPlay = true)
    {
        // Works in two steps: the other components are stored first, then the element is loaded
        // again and the players are appended. Numbering goes on from the others, so after two
        // texts the first player is component 3.
        const int e = AddTopic();
        GiveComponents(e, others);
        auto d = NewComponentData(Db.get());
        d->Load(e);
        d->SetAutoPlay(autoPlay);
        int n = int(others.size());
        for (const TMedia &m : media) {
            ++n;
            d->CreateNewComponent(n, m.Type);
            // Players are stacked 60 apart: component 3 gets 10 + 60 * 2 = 130 as its top.
            d->SetCors(n, 400, 10 + 60 * (n - 1), 300, 50);
            d->SetShowTime(n, m.ShowTime);
            // PlayTime is passed on for sounds alone; a video's value in TMedia has no effect.
            if (m.Type == ctSound) {
                d->SetSoundItem(n, Member(Db->SoundRegistry, QStringLiteral("sound %1").arg(n)));
                d->SetPlayTime(n, m.PlayTime);
            } else {
                d->SetVideoItem(n, Member(Db->VideoRegistry, QStringLiteral("video %1").arg(n)));
            }
            d->SetPlayerPositions(n, m.Start, m.End);
        }
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        return e;
    }
    // The cast relies on the fixture's fake devices being in use. A null player stays null.
    TFakeMediaDevice *Device(int CompNo) { return static_cast<TFakeMediaDevice *>(W().ThePlayer(CompNo)); }
    // Gives -1 when the component has no player, so a missing device cannot be mistaken for one
    // that never played.
    int Plays(int CompNo) { return Device(CompNo) ? int(Device(CompNo)->Calls.count(QStringLiteral("Play"))) : -1; }

    TFakeMediaDevices Devices;
    TPlayerMain Main;
    QTemporaryDir Files;
    TMainWindowServices *FOldMain = nullptr;
};

TEST_F(Players, TheExtractEndIsKeptWithinTheMedia)
{
    struct Case {
        int StoredEnd, Expected;
    };
    // An open end becomes the length; an end beyond a shorter file is cut.
    for (const Case c : {Case{0, 1000}, Case{5000, 1000}, Case{700, 700}}) {
        const int e = MediaElement({{ctSound, ShownAlways, 0, 100, c.StoredEnd}});
        W().NewElement(e);
        // Cleared after the element is shown, so that a change seen later comes from Play.
        W().ModifyStatus = 0;
        W().Play(1);
        int start = -1, end = -1;
        W().GetPlayerPositions(1, start, end);
        EXPECT_EQ(start, 100);
        EXPECT_EQ(end, c.Expected) << c.StoredEnd;
        EXPECT_EQ(Device(1)->EndPos(), c.Expected);
        EXPECT_EQ(Device(1)->Mode(), mpPlaying);
        // Correcting the stored end marks the element as modified: 0 and 5000 both become 1000 and
        // count as changes, while 700 fits and leaves the status at zero.
        EXPECT_EQ(W().ModifyStatus != 0, c.StoredEnd != c.Expected);
        EXPECT_GE(Main.MainPlayerClosed, 1) << "one sound of the program plays at a time";
        W().StopPlayers();
        EXPECT_EQ(Device(1)->Mode(), mpStopped);
    }
}

TEST_F(Players, AContinuousSoundPlaysAgainUntilStopped)
{
    W().NewElement(MediaElement({{ctSound}}));
    W().TheCurrentComponent = 1;
    // Turns the flag on from its initial off; the next line confirms it before the playing is
    // tested.
    W().MIContinuousPlayClick();
    EXPECT_TRUE(W().ComponentData->GetContinuous(1));
    W().PlayRewind(1);
    // Makes the fake device reach its end. The count of 2 is the start by PlayRewind and the
    // repeat that follows the end.
    Device(1)->FinishPlaying();
    EXPECT_EQ(Plays(1), 2);
    EXPECT_EQ(Device(1)->Mode(), mpPlaying);
    // Stopping ends the repetition but leaves the component's flag, which the following Play reads
    // again.
    W().StopPlayer(1);
    W().Play(1);
    Device(1)->FinishPlaying();
    EXPECT_EQ(Device(1)->Mode(), mpPlaying) << "Play takes up the component's flag again";
    W().PausePlayer(1);
    Device(1)->FinishPlaying();
    EXPECT_EQ(Device(1)->Mode(), mpStopped) << "a paused player's end is not heard";
}

TEST_F(Players, AQuestionSoundPlaysOnceWhenShown)
{
    const TShowTime question = 1 << stQuestion;
    const int e = MediaElement({{ctSound, question, question}});
    W().NewElementState(e, stQuestion);
    // The timer's handler is called directly, so the test does not wait. Showing the element and
    // this tick together must give exactly one start.
    W().AutoplayTimerTimer();
    EXPECT_EQ(Plays(1), 1);
}

TEST_F(Players, AutoplayPicksTheFirstPlayableShownInItsState)
{
    const TShowTime question = 1 << stQuestion;
    struct Case {
        bool AutoPlay, Repeat;
        // Expected starts of component 3; the other two must stay at 0 in all cases.
        int Played;
    };
    // Video 2 is hidden at the question, video 3 shown; the silent sound is
    // shown but does not play at the question.
    for (const Case c : {Case{true, false, 1}, Case{false, false, 0}, Case{false, true, 1}}) {
        // Component 1 passes over because its play time is empty, component 2 because it appears
        // at grading, which leaves component 3.
        const int e = MediaElement({{ctSound, question, 0}, {ctVideo, 1 << stGrading}, {ctVideo, question}}, {},
                                   c.AutoPlay);
        W().NewElementState(e, stQuestion);
        W().AutoplayTimerTimer();
        // The repeat command plays even when the element's AutoPlay is off, as the third case
        // shows.
        if (c.Repeat)
            W().MIRepleatAutoPlayClick();
        EXPECT_EQ(Plays(1), 0);
        EXPECT_EQ(Plays(2), 0);
        EXPECT_EQ(Plays(3), c.Played) << c.AutoPlay << c.Repeat;
    }
}

TEST_F(Players, PlayOnClickNamesAPlayableComponentOrNone)
{
    W().NewElement(MediaElement({{ctSound}}, {{ctText, QStringLiteral("a")}, {ctText, QStringLiteral("b")}}));
    W().TheCurrentComponent = 1;
    TMessageRecorder messages;
    // Builds a function that types the answer into the input box. The answer is captured by value
    // because the dialog opens after this lambda has returned.
    auto type = [](const QString &answer) {
        return [answer](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(answer); };
    };
    // Out of range is asked again.
    messages.Answer(type(QStringLiteral("9")), QStringLiteral("OK")).Answer(type(QStringLiteral("3")), QStringLiteral("OK"));
    // A single click uses up both answers: there are three components, so 9 is refused and the
    // number is asked for again, and 3, the sound, is taken.
    W().MIClickPlayClick();
    EXPECT_EQ(W().ComponentData->GetClickPlay(1), 3);
    messages.Answer(type(QStringLiteral("2")), QStringLiteral("OK"));
    W().MIClickPlayClick();
    // 2 is within range but names a text. It is refused with a message, and the earlier choice of
    // 3 stays.
    EXPECT_EQ(messages.Last(), QStringLiteral("Component 2 cannot be played"));
    EXPECT_EQ(W().ComponentData->GetClickPlay(1), 3);
    // 0 stands for no component and removes the choice.
    messages.Answer(type(QStringLiteral("0")), QStringLiteral("OK"));
    W().MIClickPlayClick();
    EXPECT_EQ(W().ComponentData->GetClickPlay(1), 0);
}

TEST_F(Players, ASoundsDisplayAtBecomesTheCollectionsDefault)
{
    W().NewElement(MediaElement({{ctSound, ShownAlways}}));
    W().TheCurrentComponent = 1;
    // Cleared before the dialog, so that the last check of the test speaks of this command alone.
    W().ModifyStatus = 0;
    ScriptedAnswerer answers;
    answers.Then(
        [](QDialog *d) {
            for (const char *box : {"AtBrowsing", "QuestionBox"})
                d->findChild<QCheckBox *>(QLatin1String(box))->setChecked(false);
        },
        QStringLiteral("OK"));
    W().MIDisplayAtClick();
    // Unticking AtBrowsing removes the stDisplay bit and unticking QuestionBox the stQuestion bit;
    // the other states of ShownAlways remain.
    const TShowTime expected = ShownAlways & ~((1 << stDisplay) | (1 << stQuestion));
    EXPECT_EQ(W().ComponentData->GetShowTime(1), expected);
    EXPECT_EQ(Db->DefaultSoundDisplayAt, expected);
    // The element must not be left marked as modified, although its display set has changed.
    EXPECT_EQ(W().ModifyStatus, 0);
}

TEST_F(Players, ThePlayerVersionIsOfferedForVideoCodesAndGivenToEveryCode)
{
    QString old, newer;
    // The first code has version 0 and an extract from 5 to 9, the second has version 3 already
    // and no extract. Together they show what a change of version must alter and what it must
    // keep.
    FormatYouTubeCode(QStringLiteral("abc"), 0, old, 5, 9, 0);
    FormatYouTubeCode(QStringLiteral("xyz"), 3, newer, 0, 0, 0);
    QMenu *files = Form->findChild<QMenu *>(QStringLiteral("MIFileMenu"));
    ASSERT_NE(files, nullptr);
    QAction *item = Form->findChild<QAction *>(QStringLiteral("MIYTPlayerVersion"));
    ASSERT_NE(item, nullptr);
    // Without a video code the item is hidden.
    ShowComponents({{ctHTM, QStringLiteral("plain page")}});
    // Emitted by hand, as the item's visibility is worked out when the File menu is about to open.
    emit files->aboutToShow();
    EXPECT_FALSE(item->isVisible());

    ShowComponents({{ctText, QStringLiteral("note")}, {ctHTM, QStringLiteral("Talk ") + old}, {ctHTM, newer}});
    emit files->aboutToShow();
    EXPECT_TRUE(item->isVisible());
    TMessageRecorder messages;
    messages.Answer([](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText("3"); },
                    QStringLiteral("OK"));
    // One answer serves the whole element: the version typed once must reach the codes in
    // components 2 and 3.
    item->trigger();
    struct Case {
        int comp;
        const char *before, *id;
        int start, stop;
    };
    // Text before the code, the video's id and the extract must survive the change. The page
    // starts with Talk and a space; the parser returns the part before the code without that
    // space.
    for (const Case &c : {Case{2, "Talk", "abc", 5, 9}, Case{3, "", "xyz", 0, 0}}) {
        SCOPED_TRACE(c.comp);
        QString before, id;
        int start = 0, stop = 0, resume = 0, version = 0;
        ASSERT_TRUE(ParseYouTubeCode(W().ComponentData->GetText(c.comp), before, id, start, stop, resume, version));
        EXPECT_EQ(version, 3);
        EXPECT_EQ(before, QLatin1String(c.before));
        EXPECT_EQ(id, QLatin1String(c.id));
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(stop, c.stop);
    }
    // Compares the whole text, so even a rewrite that means the same would fail.
    EXPECT_EQ(W().ComponentData->GetText(3), newer) << "a code of that version is left as it was";
}

TEST_F(Players, ASoundsControlsShowWhetherAClickHasSomethingToPlay)
{
    // The second sound has no member; the text plays the first on a click.
    W().NewElement(MediaElement({{ctSound}}, {{ctText, QStringLiteral("a")}, {ctSound}}));
    // A click on text 1 is to play component 3, the sound that has a member.
    W().SetClickPlay(1, 3);
    struct Case {
        int comp;
        Qt::CursorShape shape;
    };
    // The pointing hand belongs to sound 3, which can play, and the forbidden sign to sound 2,
    // which has nothing to play.
    for (const Case &c : {Case{3, Qt::PointingHandCursor}, Case{2, Qt::ForbiddenCursor}}) {
        SCOPED_TRACE(c.comp);
        TPlayerForm *player = W().PlayerForm(c.comp);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->cursor().shape(), c.shape);
        W().SetState(c.comp, stEdit);
        // Qt sets this attribute when a widget is given a cursor and clears it when the cursor is
        // unset, so false means that the player takes its parent's cursor.
        EXPECT_FALSE(player->testAttribute(Qt::WA_SetCursor)) << "no own cursor while edited";
    }
    // The text has a special cursor as long as its click plays something; setting the choice to 0
    // must bring back the arrow.
    EXPECT_EQ(W().Object(1)->cursor().shape(), CustomCursorShape(32));
    W().SetClickPlay(1, 0);
    EXPECT_EQ(W().Object(1)->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Players, AVideoAddressPastedFromTheClipboardMakesTheShownElementAVideoElement)
{
    ShowComponents({{ctText, QStringLiteral("old text")}});
    // Blanks and a line end surround the address, as copied text often has them; the paste must
    // still find the id.
    QApplication::clipboard()->setText(QStringLiteral("  https://www.youtube.com/watch?v=dQw4w9WgXcQ \r\n"));
    // Takes no arguments: its input is the clipboard and its target the element shown in the
    // window.
    PasteYouTubeFromClipboard();
    TComponentData &data = *W().ComponentData;
    // Fatal, because components 1 and 2 are both read below.
    ASSERT_GE(data.DComponentNo(), 2);
    QString before, id;
    // Start and stop begin at -1, so the zeros expected below must have been written by the
    // parser.
    int start = -1, stop = -1, resume = -1, version = 0;
    ASSERT_TRUE(ParseYouTubeCode(data.GetText(1), before, id, start, stop, resume, version));
    EXPECT_EQ(id, "dQw4w9WgXcQ");
    EXPECT_EQ(version, 3);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(stop, 0);
    EXPECT_TRUE(data.GetReadOnly(1));
    // Component 2 holds the references: a link back to the video's page and a comment announcing
    // the later download.
    const QString link = data.GetComponentHTMLText(2);
    EXPECT_TRUE(link.contains(QStringLiteral("#Link: <a href=\""))) << link.toStdString();
    EXPECT_TRUE(link.contains(QStringLiteral("?v=dQw4w9WgXcQ\">"))) << link.toStdString();
    EXPECT_TRUE(link.contains(QStringLiteral("#Comment: References will be downloaded in a separate thread")));
    // After the paste the window is back in its display state.
    EXPECT_EQ(W().ElementState, stDisplay);
}

