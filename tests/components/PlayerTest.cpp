// The media player panel: its rules and its form over a fake device.
#include "components/media/PlayerForm.h"
#include "components/media/PlayerRules.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/ProgramCursors.h"
#include "support/FakeMediaDevice.h"
#include "support/MessageRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Checks the media player in two layers. The rules are tested first, as functions that work on
// numbers or on a fake device: fitting marks, laying out buttons, choosing the stretch to play and
// making the wave header. The form is then driven through its click methods with a fake device for
// the media, and a host that notes the calls it gets and lends a second fake device for the
// learner's recording. Marks travel from the form to both host and device, and recordings go into
// the host's temp folder, so the tests look at all of these.
TEST(PlayerRules, ExtractMarksAreMadeToFitTheMedia)
{
    const struct {
        int start, end, length, wantStart, wantEnd;
    } cases[] = {
        {500, 500, 1000, 499, 501}, // equal marks one unit apart on each side
        {0, 0, 1000, 0, 1000},      // an end of 0 is the length; start 0 stays
        {0, 1000, 1000, 0, 1000},
        {700, 300, 1000, 300, 700}, // swapped
        {200, 0, 1000, 0, 200},     // end 0 before start: swapped first
        {1000, 1000, 1000, 999, 1000},
        {-5, 2000, 1000, 0, 1000},  // kept within the media
    };
    // The rows fix the order of the rules. Marks 0 and 0 become 0 and 1000, so an end of 0 is
    // replaced before equal marks are widened. Marks 1000 and 1000 are widened to 999 and 1001 and
    // then cut to the length.
    for (const auto &c : cases) {
        int s = c.start, e = c.end;
        NormalizeExtract(s, e, c.length);
        EXPECT_EQ(std::pair(s, e), std::pair(c.wantStart, c.wantEnd)) << c.start << " " << c.end;
    }
}

TEST(PlayerRules, TheRecorderRowFitsTheWidth)
{
    const struct {
        int width, shown, buttonWidth, margin;
        bool original;
    } cases[] = {{100, 3, 33, 0, false}, {104, 3, 34, 1, false}, {105, 4, 26, 0, true}, {60, 2, 30, 0, false}};
    for (const auto &c : cases) {
        // The buttons share the width evenly and the rest is split between the sides: three of 34
        // take 102 of 104 and leave a margin of 1. Four buttons first appear at 105, with 26 each,
        // and at 60 only two are left.
        const TRecorderLayout l = ArrangeRecorderButtons(c.width, 60, 40);
        // Starting from the full width lets the minimum find the left edge of the first shown
        // button.
        int shown = 0, left = c.width;
        for (int i = 0; i < 4; ++i)
            if (l.Shown[i]) {
                ++shown;
                left = std::min(left, l.Buttons[i].left());
                EXPECT_EQ(l.Buttons[i].width(), c.buttonWidth) << c.width;
            }
        EXPECT_EQ(shown, c.shown) << c.width;
        EXPECT_EQ(left, c.margin) << c.width;
        // The first button is the one given up first: it is present only where all four fit, while
        // the second and third are shown at each width here.
        EXPECT_EQ(l.Shown[0], c.original) << c.width;
        EXPECT_TRUE(l.Shown[1] && l.Shown[2]) << c.width;
        EXPECT_EQ(l.PanelHeight, 27);
    }
    // Too narrow for two buttons: half the recorder panel each; a low form
    // gets low buttons.
    const TRecorderLayout narrow = ArrangeRecorderButtons(40, 20, 30);
    // Two buttons of 15 take 30 of the 40, so the row starts at (40 - 30) / 2 = 5.
    EXPECT_EQ(narrow.Buttons[1], QRect(5, 0, 15, 18));
    EXPECT_EQ(narrow.Buttons[2], QRect(20, 0, 15, 18));
}

using Stretch = std::pair<int64_t, int64_t>;

// A fake device that notes the stretch each Play was given.
class TStretchDevice : public TFakeMediaDevice {
public:
    QList<std::pair<int64_t, int64_t>> Stretches;
    void Play() override
    {
        // The stretch has to be noted at the moment of the call, because PlayFromPosition may set
        // the marks for playing and put them back before the test can look.
        Stretches << std::pair(StartPos(), EndPos());
        TFakeMediaDevice::Play();
    }
};

TEST(PlayerRules, PlayingAtTheEndAndPastTheEndMark)
{
    TStretchDevice device;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.wav"));
    // An empty file is enough here; the fake device, not the file, supplies the length of 1000.
    QFile(file).open(QIODevice::WriteOnly);
    device.SetFileName(file);
    ASSERT_TRUE(device.Open());

    // At the very end the device rewinds first.
    device.SetPosition(1000);
    PlayFromPosition(device);
    EXPECT_EQ(device.Mode(), mpPlaying);
    // Starting at 1000 would leave nothing to play, so the stretch runs from 0 over the whole
    // length.
    EXPECT_EQ(device.Stretches.last(), Stretch(0, 1000));

    // Past the end mark: played to the media's end from the position, then
    // both marks are put back.
    device.Stop();
    device.SetStartPos(100);
    device.SetEndPos(400);
    device.SetPosition(600);
    PlayFromPosition(device);
    EXPECT_EQ(device.Stretches.last(), Stretch(600, 1000));
    // The end mark was moved to 1000 for playing. If it were not put back, the learner's extract
    // would be lost and the next part would play too far.
    EXPECT_EQ(device.StartPos(), 100);
    EXPECT_EQ(device.EndPos(), 400);

    // Within the marks: from the position to the end mark.
    device.Stop();
    device.SetPosition(200);
    PlayFromPosition(device);
    EXPECT_EQ(device.Stretches.last(), Stretch(200, 400));
    // Playing already: nothing more happens.
    PlayFromPosition(device);
    // There were four calls but only three stretches, so the call made while playing did not reach
    // the device.
    EXPECT_EQ(device.Stretches.size(), 3);
}

TEST(PlayerRules, ButtonsStepsAndTheRewindBar)
{
    for (TMPModes mode : {mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen}) {
        const TSliderButtons b = SliderButtonsFor(mode);
        // Seeking counts as moving, like playing. In the other modes listed, recording and paused
        // among them, Play is offered and Pause and Stop are not.
        const bool moving = mode == mpPlaying || mode == mpSeeking;
        EXPECT_EQ(b.Play, !moving) << int(mode);
        EXPECT_EQ(b.Pause, moving) << int(mode);
        EXPECT_EQ(b.Stop, moving) << int(mode);
    }
    // Steps stop at the ends: forward from 1000 stays at 1000 and back from 0 stays at 0.
    EXPECT_EQ(FrameForward(1000, 1000), 1000);
    EXPECT_EQ(FrameForward(10, 1000), 11);
    EXPECT_EQ(FrameBack(0), 0);
    EXPECT_EQ(FrameBack(10), 9);
    // The position is x * length / width: 50 * 1000 / 200 = 250.
    EXPECT_EQ(RewindBarPosition(50, 200, 1000), 250);
    EXPECT_EQ(RewindBarPosition(1, 400, 1250), 3); // 3.125
    EXPECT_EQ(RewindBarPosition(1, 8, 20), 2);     // 2.5 to the even 2
    // The 101 lines have 100 gaps between them, so line i lies at i * 2.5, rounded to the even
    // neighbour at a half. The first gap ends at 2 and the last line falls exactly on 250.
    const std::vector<int> lines = RewindBarLines(250, 101);
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[1], 2); // 2.5 to even
    EXPECT_EQ(lines[3], 8); // 7.5 to even
    EXPECT_EQ(lines.back(), 250);
}

TEST(PlayerRules, TheLearnersRecordingFile)
{
    // The name keeps the last five digits of the element's number, 123456 becoming 23456. A
    // shorter number is used as it is, without zeros in front.
    EXPECT_EQ(UserSoundFileName(QStringLiteral("/c/temp"), 123456), QStringLiteral("/c/temp/23456.wav"));
    EXPECT_EQ(UserSoundFileName(QStringLiteral("/c/temp"), 42), QStringLiteral("/c/temp/42.wav"));
    const QByteArray h = WaveHeader(1000, 22050, 1, 16);
    ASSERT_EQ(h.size(), 44);
    EXPECT_EQ(h.left(4), QByteArray("RIFF"));
    // The RIFF size leaves out the first 8 bytes of the file: 44 + 1000 - 8 = 1036.
    EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 4), 1036u);
    EXPECT_EQ(h.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(qFromLittleEndian<quint16>(h.constData() + 22), 1);
    // Bytes per second are 22050 samples * 1 channel * 2 bytes = 44100, and one sample over all
    // channels takes the 2 bytes checked next.
    EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 28), 44100u);
    EXPECT_EQ(qFromLittleEndian<quint16>(h.constData() + 32), 2);
    EXPECT_EQ(h.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 40), 1000u);
}

// ---- The form ----

class TRecordingPlayerHost : public TPlayerHost {
public:
    // The calls are kept in order, so a test can count them or look at the last one. Storing or
    // reading marks is not noted here but seen in the two fields below.
    QStringList Calls;
    TPlayerPanel Panel = plExtract;
    int StoredStart = 0, StoredEnd = 0;
    QString Temp;
    // The learner's recording has a device of its own, apart from the one the form makes for the
    // media.
    TFakeMediaDevice User;
    bool PreparePlayer(int compNo, bool) override
    {
        Calls << QStringLiteral("Prepare");
        return true;
    }
    TPlayerPanel GetPlayerPanel(int) override { return Panel; }
    TComponentType GetType(int) override { return ctSound; }
    void PlayPlayer(int, bool rewind) override { Calls << (rewind ? QStringLiteral("Play rewound") : QStringLiteral("Play")); }
    void PausePlayer(int) override { Calls << QStringLiteral("Pause"); }
    void StopPlayer(int) override { Calls << QStringLiteral("Stop"); }
    void SetPlayerPositions(int, int s, int e) override { StoredStart = s, StoredEnd = e; }
    void GetPlayerPositions(int, int &s, int &e) override { s = StoredStart, e = StoredEnd; }
    // Its last five digits give the recording's name, 23456.wav, which the tests below expect.
    int TheElement() override { return 123456; }
    QString TempFolder() override { return Temp; }
    // The host keeps ownership; the form gets a plain pointer that is valid as long as the host
    // lives.
    TMediaDevice *UserSound() override { return &User; }
};

class PlayerForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named but not created, so tests can see the form make it.
        Host.Temp = FTemp.filePath(QStringLiteral("temp"));
        const QString media = FTemp.filePath(QStringLiteral("sound.wav"));
        QFile(media).open(QIODevice::WriteOnly);
        // The form is made here and not as a plain member, because the list of fake devices must
        // be in place first: it notes the device made for the form.
        Form = std::make_unique<TPlayerForm>(3, &Host);
        Form->SetKind(ctSound);
        Form->resize(300, 120);
        Device()->SetFileName(media);
        Device()->Open();
    }
    // The first device made belongs to the form, so this may be called only after the form exists.
    TFakeMediaDevice *Device() { return Devices.Made.first(); }
    void Show()
    {
        Form->show();
        // The form posts its set-up to itself when shown. Sending posted events by hand runs it at
        // once, as no event loop is running in the test.
        QCoreApplication::sendPostedEvents(Form.get());
    }

    TFakeMediaDevices Devices;
    TRecordingPlayerHost Host;
    TMessageRecorder Messages;
    // Members are destroyed in reverse order, so the form goes before the host it points to and
    // before the list of devices. Moving it above them would turn that round.
    std::unique_ptr<TPlayerForm> Form;
    QString FTempPath() const { return FTemp.path(); }

private:
    QTemporaryDir FTemp;
};

TEST_F(PlayerForm, ShowingSetsUpTheSubPanelOfTheComponent)
{
    const struct {
        TPlayerPanel panel;
        bool extract, recorder, slider, timer;
    } cases[] = {{plExtract, true, false, false, true},
                 {plRecorder, false, true, false, false},
                 {plSlider, false, false, true, true},
                 {plNone, false, false, false, false},
                 {plUndefined, false, false, false, false}};
    for (const auto &c : cases) {
        Form->DisplayPanel(c.panel);
        // isVisibleTo tells whether the panel would be seen if the form were shown. The form is
        // still hidden here, so isVisible would be false for each panel.
        EXPECT_EQ(Form->ExtractPanel->isVisibleTo(Form.get()), c.extract) << int(c.panel);
        EXPECT_EQ(Form->PaintBar->isVisibleTo(Form.get()), c.extract) << int(c.panel);
        EXPECT_EQ(Form->ExtractBar->isVisibleTo(Form.get()), c.extract) << int(c.panel);
        EXPECT_EQ(Form->RecorderPanel->isVisibleTo(Form.get()), c.recorder) << int(c.panel);
        EXPECT_EQ(Form->SliderPanel->isVisibleTo(Form.get()), c.slider) << int(c.panel);
        // The timer runs for the two panels that follow the position, extract and slider, and must
        // stop again when another panel is chosen.
        EXPECT_EQ(Form->PlayerTimer->isActive(), c.timer) << int(c.panel);
    }
    // Showing posts the set-up, which runs once.
    Host.Panel = plSlider;
    Show();
    EXPECT_TRUE(Form->PlayerSetUp);
    EXPECT_EQ(Host.Calls.count(QStringLiteral("Prepare")), 1);
    EXPECT_TRUE(Form->SliderPanel->isVisibleTo(Form.get()));
    // Called a second time, the set-up must do nothing: the host is not asked to prepare the
    // player again.
    Form->CMSetUpPlayer();
    EXPECT_EQ(Host.Calls.count(QStringLiteral("Prepare")), 1);

    // The slider's buttons follow the device.
    Device()->Play();
    // The event makes the form read the device's mode again. Qt takes ownership of a posted event
    // and deletes it, so it has to be made with new.
    QCoreApplication::postEvent(Form.get(), new QEvent(QEvent::Type(QEvent::User + 41)));
    QCoreApplication::sendPostedEvents(Form.get());
    EXPECT_FALSE(Form->SliderPlay->isEnabled());
    EXPECT_TRUE(Form->SliderStop->isEnabled());
}

TEST_F(PlayerForm, MarksAreNormalisedAndStored)
{
    Form->DisplayPanel(plExtract);
    Device()->SetPosition(300);
    Form->EndBtnClick();
    // No start was set, so the start stays at 0 and the end takes the device's position.
    EXPECT_EQ(std::pair(Host.StoredStart, Host.StoredEnd), std::pair(0, 300));
    Form->StartBtnClick(); // the same position: widened by one on each side
    EXPECT_EQ(std::pair(Host.StoredStart, Host.StoredEnd), std::pair(299, 301));
    EXPECT_EQ(Device()->StartPos(), 299);
    EXPECT_EQ(Device()->EndPos(), 301);
    // The mark 299 is shown in seconds, rounded to two decimals.
    EXPECT_EQ(Form->StartBtn->text(), QStringLiteral("Start: 0.30"));
    Form->ResetEnd1Click();
    EXPECT_EQ(Host.StoredEnd, 1000);
    // A step of 500 would pass both limits: 1000 + 500 is cut back to the length, and a start of
    // 299 - 500 is raised to 0.
    ExtractStep = 500;
    Form->StepMark(true, true); // limited to the length
    EXPECT_EQ(Form->ExEnd, 1000);
    Form->StepMark(false, false); // limited to 0
    EXPECT_EQ(Form->ExStart, 0);
    // The step is shared by the whole program, so it is put back for the tests that run later.
    ExtractStep = 1;
    Form->ResetClick();
    EXPECT_EQ(std::pair(Host.StoredStart, Host.StoredEnd), std::pair(0, 1000));
    // The reset also gives the slider the media's full length as its range.
    EXPECT_EQ(Form->SliderBar->maximum(), 1000);
}

TEST_F(PlayerForm, FrameStepsAndTheRewindBarMoveTheDevice)
{
    Form->DisplayPanel(plExtract);
    // The form is not shown in this test, so the posted set-up does not run and the slider is
    // prepared directly.
    Form->SetUpSlider();
    Device()->SetPosition(1000);
    Form->Frameforward1Click();
    EXPECT_EQ(Device()->Position(), 1000);
    Device()->SetPosition(0);
    Form->Frameback1Click();
    EXPECT_EQ(Device()->Position(), 0);
    Form->Frameforward1Click();
    EXPECT_EQ(Device()->Position(), 1);
    // A frame step moves the bar as well as the device, so the two do not drift apart.
    EXPECT_EQ(Form->ExtractBar->value(), 1);

    // With 200 pixels for a length of 1000, each pixel is worth 5: a press at 50 goes to 250 and
    // one at 100 to 500.
    Form->PaintBar->resize(200, 19);
    Form->PaintBarMouseDown(50, false);
    EXPECT_EQ(Device()->Position(), 250);
    // A press moves the position of a stopped device without starting it.
    EXPECT_EQ(Device()->Mode(), mpStopped);
    EXPECT_EQ(Form->ExtractBar->value(), 250);
    // While playing, the press plays on from there unless Shift is held.
    Device()->Play();
    Form->PaintBarMouseDown(100, false);
    EXPECT_EQ(Device()->Position(), 500);
    EXPECT_EQ(Device()->Mode(), mpPlaying);
}

TEST_F(PlayerForm, CancelDeletesTheRecording)
{
    Form->DisplayPanel(plRecorder);
    QDir().mkpath(Host.Temp);
    const QString file = Host.Temp + QStringLiteral("/23456.wav");
    EXPECT_EQ(Form->UserSoundFile(), file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is closed so that the form can open and delete it on platforms that lock open
    // files.
    f.close();
    Form->UPlayClick();
    EXPECT_TRUE(Host.User.IsOpen());
    // Cancelling has to let go of the device as well as delete the file, since a recording still
    // held open may not be deletable everywhere.
    Form->UCancelClick();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(Host.User.IsOpen());
    EXPECT_FALSE(QDir(Host.Temp).exists()); // the emptied temp folder goes
    EXPECT_EQ(Messages.Shown(), 0);
    Form->OPlayClick();
    // The original is played through the host, from its beginning, and not on the learner's
    // device.
    EXPECT_EQ(Host.Calls.last(), QStringLiteral("Play rewound"));
}

TEST_F(PlayerForm, RecordingMakesTheWaveFileAndStopsWithTheButton)
{
    Form->DisplayPanel(plRecorder);
    const QString file = Host.Temp + QStringLiteral("/23456.wav");
    // click() presses the button as a user would: it changes the checked state and then signals
    // the click, and the form acts on that state.
    Form->URecord->click(); // down
    EXPECT_EQ(Host.User.RecordedTo, file);
    EXPECT_EQ(Host.User.Mode(), mpRecording);
    // 44 bytes are the wave header alone, without sound data. The temp folder did not exist
    // before, so the form has made it too.
    EXPECT_EQ(QFileInfo(file).size(), 44); // the empty wave file made first
    Form->UPlayClick(); // another recorder button stops the recording
    EXPECT_FALSE(Form->URecord->isChecked());
    EXPECT_NE(Host.User.Mode(), mpRecording);

    // Stopping lets the sound device go and gives the play button the sound
    // cursor: a click there plays the recording.
    const qsizetype stop = Host.User.Calls.indexOf(QStringLiteral("Stop"), Host.User.Calls.indexOf("Record"));
    // The index must be valid here: -1 + 1 would make the next check look at the first call
    // instead.
    ASSERT_GE(stop, 0) << Host.User.Calls.join(' ').toStdString();
    // value() gives an empty string when no call follows, so a missing Close fails the check
    // instead of reading past the list.
    EXPECT_EQ(Host.User.Calls.value(stop + 1), QStringLiteral("Close")) << Host.User.Calls.join(' ').toStdString();
    // A widget without a cursor of its own reports its parent's, so the attribute is checked to
    // show that the cursor was set on this button.
    EXPECT_TRUE(Form->UPlay->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(Form->UPlay->cursor().shape(), CustomCursorShape(SoundCursor));
    // If the sound cursor were the plain arrow, the comparison above would prove nothing.
    EXPECT_NE(CustomCursorShape(SoundCursor), Qt::ArrowCursor);
    Form->URecord->click(); // down again
    ASSERT_EQ(Host.User.Mode(), mpRecording);
    Form->URecord->click(); // and up
    EXPECT_NE(Host.User.Mode(), mpRecording);
    EXPECT_FALSE(Host.User.IsOpen());
    EXPECT_EQ(Host.User.Calls.last(), QStringLiteral("Close"));

    // A device that cannot record says why; a file that cannot be made is
    // named.
    Host.User.FailWith = QStringLiteral("No sound input device");
    Form->URecord->click();
    EXPECT_EQ(Messages.Last(), QStringLiteral("No sound input device"));
    // The button must come up again after a failure, or it would show a recording that is not
    // running.
    EXPECT_FALSE(Form->URecord->isChecked());
    QFile blocker(FTempPath() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // No folder can be made where a plain file already stands, so creating the wave file fails on
    // each platform.
    Host.Temp = blocker.fileName(); // a file where the folder should be
    Form->URecord->click();
    // The device is still set to fail, yet the message is about the file: the file is made before
    // the device is asked to record.
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot create sound file: ") + Host.Temp + QStringLiteral("/23456.wav"));
}

} // namespace
