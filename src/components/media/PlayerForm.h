#pragma once
// The player of one sound or video component: its device, the video panel or
// the sound's text, and one sub-panel below (extract marks, the learner's
// recorder, or a slider). Playing, pausing and stopping go through the
// element window (TPlayerHost), which owns the component data and the device's
// life; the form keeps its buttons, bars and marks in step with the device.
#include "components/ComponentData.h"
#include "platform/media/MediaDevice.h"

#include <QWidget>

class QEvent;
class QMenu;
class QPlainTextEdit;
class QSlider;
class QTimer;
class QToolButton;
class TPaintBox;

// What the player asks of the element window. Every operation does the least
// until the element window takes it over.
class TPlayerHost {
public:
    virtual ~TPlayerHost() = default;
    virtual void PlayPlayer(int compNo, bool rewindToStart) {}
    virtual void PausePlayer(int compNo) {}
    virtual void StopPlayer(int compNo) {}
    virtual void StopPlayers() {}
    // Opens the file when needed, applies the stored extract and full-screen
    // flag; false when the player cannot be used.
    virtual bool PreparePlayer(int compNo, bool rewindToStart) { return false; }
    virtual void SetExtraction(int compNo, bool changePosition) {}
    virtual void GetPlayerPositions(int compNo, int &startPos, int &endPos) { startPos = endPos = 0; }
    virtual void SetPlayerPositions(int compNo, int startPos, int endPos) {}
    virtual TPlayerPanel GetPlayerPanel(int compNo) { return plUndefined; }
    virtual TComponentType GetType(int compNo) { return ctNone; }
    virtual bool GetFullScreen(int compNo) { return false; }
    virtual void SetFullScreen(int compNo, bool fullScreen) {}
    virtual void ExtractPlay(int compNo) {}
    virtual void MakeCurrent(int compNo) {}
    virtual void RestoreObjectCors(int compNo) {}
    // The displayed element and the collection's temp folder (for the
    // learner's recording).
    virtual int TheElement() { return 0; }
    virtual QString TempFolder() { return QString(); }
    // The main window's device for the learner's voice.
    virtual TMediaDevice *UserSound();
};

class TPlayerForm : public QWidget {
    Q_OBJECT
public:
    TPlayerForm(int compNo, TPlayerHost *host, QWidget *parent = nullptr);
    ~TPlayerForm() override;

    // The controls.
    TMediaDevice *MediaPlayer1;
    QWidget *VideoPanel;
    QPlainTextEdit *Memo1;
    TPaintBox *PaintBar;
    QSlider *ExtractBar;
    QWidget *ExtractPanel;
    QToolButton *PlayPause, *StartBtn, *GoToStart, *StartUp, *StartDown, *EndBtn, *GoToEnd, *EndUp, *EndDown,
        *MenuBtn, *Extract, *Test, *Reset, *FullScreenBtn;
    QMenu *ExtractorMenu;
    QWidget *RecorderPanel;
    QToolButton *OPlay, *UPlay, *URecord, *UCancel;
    QWidget *SliderPanel;
    QToolButton *SliderPlay, *SliderPause, *SliderStop;
    QSlider *SliderBar;
    QTimer *PlayerTimer;

    // Fields.
    bool TimedTrackBarUpdate = false;
    bool Continuous = false;
    bool PlayerSetUp = false;
    int ExStart = 0, ExEnd = 0;

    int ParentCompNo() const { return FCompNo; }
    TPlayerHost *Host() const { return FHost; }
    // A video player loses the memo and the recorder; a sound player the video
    // panel and the full-screen button.
    void SetKind(TComponentType type);

    void DisplayPanel(TPlayerPanel panel);
    void ArrangeRecorder(bool show);
    void SetPlayerButtons(TMPModes mode);
    void Play();
    void Rewind();
    void SetTestExtraction(bool rewindToStart);
    void SetUpSlider();
    void SetPosition(int value, bool refresh);
    void UpdateStartEnd();
    void SetFullScreen(bool fullScreen);

    // Handlers.
    void CMSetUpPlayer();
    void CMSetPlayerButtons();
    void PlayPauseClick();
    void PausePlayback();
    void ResumePlayback();
    // The play/pause button's picture: playing or paused.
    void ShowPlaying(bool playing);
    void StartBtnClick();
    void EndBtnClick();
    void ResetStart1Click();
    void ResetEnd1Click();
    void ResetClick();
    void StepMark(bool end, bool up);
    void GoToMark(bool end);
    void TestClick();
    void Frameback1Click();
    void Frameforward1Click();
    void BarChange(int value);
    void PlayerTimerTimer();
    void PaintBarPaint();
    void PaintBarMouseDown(int x, bool shift);
    void SliderPlayClick();
    void SliderPauseClick();
    void SliderStopClick();
    void URecordClick(bool down);
    void StopRecording();
    void UPlayClick();
    void OPlayClick();
    void UCancelClick();
    QString UserSoundFile() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The mouse filter of the controls (a child of the form).
    QObject *FMouse = nullptr;
    QToolButton *button(QWidget *parent, const char *name, const QString &caption, const QString &hint);
    bool deviceOpen() const { return MediaPlayer1 && MediaPlayer1->IsOpen(); }

    int FCompNo;
    TPlayerHost *FHost;
    TPlayerHost FNoHost;
    bool FRemovedVideo = false, FRemovedSound = false;
};

// While set, the bars' change events do not seek (the program moves them).
extern bool SettingPosition;
// Set by Test: the element window replays the extract after each end.
extern bool TestingExtract;
// The element window replays a continuous component.
extern bool ContinuousPlaying;
// The step of the mark buttons (device units).
extern int ExtractStep;
