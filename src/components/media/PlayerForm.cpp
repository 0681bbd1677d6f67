/*
 * Shows one sound or video component with its playback, extract and recording controls. Button
 * clicks go to MediaPlayer1, the form's own device, or through FHost, which keeps positions and
 * starts or stops players. After a show, a posted message runs CMSetUpPlayer, which chooses the
 * visible panels. Position flows both ways: PlayerTimer copies it from the device to the bars, and
 * BarChange sends the user's moves back, so two flags tell these apart. The learner's recording
 * uses a separate device from FHost->UserSound.
 */
#include "components/media/PlayerForm.h"

#include "components/media/PlayerRules.h"
#include "core/Messages.h"
#include "core/WindowMessages.h"
#include "core/text/DateText.h"
#include "platform/EventHold.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/ProgramCursors.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Raised while code moves the bars, so that BarChange does not take the resulting valueChanged for
// a user's move. The flag is global and thus shared by the player forms; code that raises it must
// lower it again before returning.
bool SettingPosition = false;
bool TestingExtract = false;
bool ContinuousPlaying = false;
// The distance StepMark moves a mark, in the device's time unit: frames for video, else
// milliseconds.
int ExtractStep = 1;

TMediaDevice *TPlayerHost::UserSound()
{
    // One device serves the whole program. It is made on the first call, which must therefore come
    // after the application object exists.
    static TMediaDevice *device = NewMediaDevice(qApp);
    return device;
}

namespace {

// Lets the form see presses on its controls (to make the component current)
// and the rewind bar's mouse.
class TPlayerMouse : public QObject {
public:
    // As a child of the form, the filter would be deleted late, with the other children;
    // ~TPlayerForm deletes it earlier.
    TPlayerMouse(TPlayerForm *form) : QObject(form), FForm(form) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FForm->PaintBar) {
            if (event->type() == QEvent::MouseButtonPress) {
                auto *mouse = static_cast<QMouseEvent *>(event);
                if (mouse->button() == Qt::LeftButton)
                    FForm->PaintBarMouseDown(int(mouse->position().x()), mouse->modifiers() & Qt::ShiftModifier);
            } else if (event->type() == QEvent::MouseButtonDblClick && FForm->MediaPlayer1->IsOpen()) {
                // A double click arrives after its first press, so PaintBarMouseDown has already
                // set the position from which Play starts.
                FForm->MediaPlayer1->Play();
                FForm->ShowPlaying(true);
            }
        } else if (event->type() == QEvent::MouseButtonPress
                   && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            if (FForm->Host())
                FForm->Host()->MakeCurrent(FForm->ParentCompNo());
        }
        // False lets the control handle the event as well.
        return false;
    }

private:
    TPlayerForm *FForm;
};

} // namespace

QToolButton *TPlayerForm::button(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

// Builds the controls in code and links them to their handlers. A null host is replaced by
// FNoHost, so the other methods can use FHost without a check. SetKind later hides the parts that
// do not fit the component's type.
TPlayerForm::TPlayerForm(int compNo, TPlayerHost *host, QWidget *parent)
    : QWidget(parent), FCompNo(compNo), FHost(host ? host : &FNoHost)
{
    setObjectName(QStringLiteral("PlayerForm"));
    MediaPlayer1 = NewMediaDevice(this);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    // The device reports changes through Notify; the slider buttons are then set from its current
    // mode.
    connect(MediaPlayer1, &TMediaDevice::Notify, this, [this] { CMSetPlayerButtons(); });

    VideoPanel = new QWidget(this);
    VideoPanel->setObjectName(QStringLiteral("VideoPanel"));
    VideoPanel->setStyleSheet(QStringLiteral("background: black"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setToolTip(QStringLiteral("Sound text"));
    Memo1->setReadOnly(true);

    PaintBar = new TPaintBox(this);
    PaintBar->setObjectName(QStringLiteral("PaintBar"));
    PaintBar->setToolTip(QStringLiteral("Rewind bar"));
    PaintBar->setFixedHeight(19);
    PaintBar->OnPaint = [this](QImage &) { PaintBarPaint(); };
    ExtractBar = new QSlider(Qt::Horizontal, this);
    ExtractBar->setObjectName(QStringLiteral("ExtractBar"));
    ExtractBar->setToolTip(QStringLiteral("Playback position"));
    ExtractBar->setPageStep(1);

    ExtractPanel = new QWidget(this);
    ExtractPanel->setObjectName(QStringLiteral("ExtractPanel"));
    auto *ex = new QHBoxLayout(ExtractPanel);
    ex->setContentsMargins(0, 0, 0, 0);
    ex->setSpacing(0);
    PlayPause = button(ExtractPanel, "PlayPause", QStringLiteral("0.00"),
                       QStringLiteral("Pause or restart the playback (the number shows the playback position in "
                                      "seconds)"));
    StartBtn = button(ExtractPanel, "StartBtn", QStringLiteral("Start"), QStringLiteral("Start"));
    GoToStart = button(ExtractPanel, "GoToStart", QStringLiteral("|<"), QString());
    StartUp = button(ExtractPanel, "StartUp", QStringLiteral("+"), QString());
    StartDown = button(ExtractPanel, "StartDown", QStringLiteral("-"), QString());
    EndBtn = button(ExtractPanel, "EndBtn", QStringLiteral("End"), QStringLiteral("End"));
    GoToEnd = button(ExtractPanel, "GoToEnd", QStringLiteral(">|"), QString());
    EndUp = button(ExtractPanel, "EndUp", QStringLiteral("+"), QString());
    EndDown = button(ExtractPanel, "EndDown", QStringLiteral("-"), QString());
    MenuBtn = button(ExtractPanel, "MenuBtn", QStringLiteral("..."), QStringLiteral("Open the extractor menu"));
    Extract = button(ExtractPanel, "Extract", QStringLiteral("Extract"),
                     QStringLiteral("Create a new element that would always play only a portion of the file from "
                                    "Start to End"));
    Test = button(ExtractPanel, "Test", QStringLiteral("Test"),
                  QStringLiteral("Test the playback of the section marked by Start and End"));
    Reset = button(ExtractPanel, "Reset", QStringLiteral("Reset"),
                   QStringLiteral("Reset the selection (i.e. set Start and End to enclose the entire file)"));
    FullScreenBtn = button(ExtractPanel, "FullScreenBtn", QStringLiteral("[ ]"),
                           QStringLiteral("Play the video in the whole area of the component (maximize)"));
    FullScreenBtn->setCheckable(true);
    for (QToolButton *b : {PlayPause, StartBtn, GoToStart, StartUp, StartDown, EndBtn, GoToEnd, EndUp, EndDown,
                           MenuBtn, Extract, Test, Reset, FullScreenBtn})
        ex->addWidget(b);
    ex->addStretch();
    ExtractorMenu = new QMenu(this);
    ExtractorMenu->setObjectName(QStringLiteral("ExtractorMenu"));
    ExtractorMenu->addAction(QStringLiteral("Reset Start"), this, &TPlayerForm::ResetStart1Click);
    ExtractorMenu->addAction(QStringLiteral("Reset End"), this, &TPlayerForm::ResetEnd1Click);
    ExtractorMenu->addAction(QStringLiteral("Frame back"), QKeySequence(Qt::Key_Left), this,
                             &TPlayerForm::Frameback1Click);
    ExtractorMenu->addAction(QStringLiteral("Frame forward"), QKeySequence(Qt::Key_Right), this,
                             &TPlayerForm::Frameforward1Click);

    RecorderPanel = new QWidget(this);
    RecorderPanel->setObjectName(QStringLiteral("RecorderPanel"));
    RecorderPanel->setToolTip(QStringLiteral("Sound recorder"));
    OPlay = button(RecorderPanel, "OPlay", QStringLiteral("Play"),
                   QStringLiteral("Play the original sound associated with the sound component"));
    UPlay = button(RecorderPanel, "UPlay", QStringLiteral("Mine"),
                   QStringLiteral("Play the sound recorded by the user (for comparison with the original sound)"));
    URecord = button(RecorderPanel, "URecord", QStringLiteral("Rec"),
                     QStringLiteral("Record sound for comparison with the original recording"));
    URecord->setCheckable(true);
    UCancel = button(RecorderPanel, "UCancel", QStringLiteral("Del"), QStringLiteral("Delete recorded file (if any)"));

    SliderPanel = new QWidget(this);
    SliderPanel->setObjectName(QStringLiteral("SliderPanel"));
    auto *sl = new QHBoxLayout(SliderPanel);
    sl->setContentsMargins(0, 0, 0, 0);
    SliderPlay = button(SliderPanel, "SliderPlay", QStringLiteral("Play"), QStringLiteral("Play the sound or video"));
    SliderPause = button(SliderPanel, "SliderPause", QStringLiteral("Pause"),
                         QStringLiteral("Pause playing sound or video"));
    SliderStop = button(SliderPanel, "SliderStop", QStringLiteral("Stop"),
                        QStringLiteral("Stop playing and rewind to the beginning"));
    SliderBar = new QSlider(Qt::Horizontal, SliderPanel);
    SliderBar->setObjectName(QStringLiteral("SliderBar"));
    SliderBar->setToolTip(QStringLiteral("Playback position"));
    for (QWidget *w : std::initializer_list<QWidget *>{SliderPlay, SliderPause, SliderStop, SliderBar})
        sl->addWidget(w);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(VideoPanel, 1);
    layout->addWidget(Memo1, 1);
    layout->addWidget(PaintBar);
    layout->addWidget(ExtractBar);
    layout->addWidget(ExtractPanel);
    layout->addWidget(SliderPanel);
    layout->addWidget(RecorderPanel);
    // The panels start hidden; DisplayPanel shows those that the component's panel setting asks
    // for.
    for (QWidget *w : std::initializer_list<QWidget *>{PaintBar, ExtractBar, ExtractPanel, RecorderPanel, SliderPanel})
        w->hide();
    MediaPlayer1->SetDisplay(VideoPanel);

    PlayerTimer = new QTimer(this);
    PlayerTimer->setObjectName(QStringLiteral("PlayerTimer"));
    // The bars and the position caption follow playback about three times a second.
    PlayerTimer->setInterval(300);
    connect(PlayerTimer, &QTimer::timeout, this, &TPlayerForm::PlayerTimerTimer);

    connect(PlayPause, &QToolButton::clicked, this, &TPlayerForm::PlayPauseClick);
    connect(StartBtn, &QToolButton::clicked, this, &TPlayerForm::StartBtnClick);
    connect(EndBtn, &QToolButton::clicked, this, &TPlayerForm::EndBtnClick);
    connect(GoToStart, &QToolButton::clicked, this, [this] { GoToMark(false); });
    connect(GoToEnd, &QToolButton::clicked, this, [this] { GoToMark(true); });
    connect(StartUp, &QToolButton::clicked, this, [this] { StepMark(false, true); });
    connect(StartDown, &QToolButton::clicked, this, [this] { StepMark(false, false); });
    connect(EndUp, &QToolButton::clicked, this, [this] { StepMark(true, true); });
    connect(EndDown, &QToolButton::clicked, this, [this] { StepMark(true, false); });
    connect(MenuBtn, &QToolButton::clicked, this, [this] { ExtractorMenu->popup(QCursor::pos()); });
    connect(Extract, &QToolButton::clicked, this, [this] { FHost->ExtractPlay(FCompNo); });
    connect(Test, &QToolButton::clicked, this, &TPlayerForm::TestClick);
    connect(Reset, &QToolButton::clicked, this, &TPlayerForm::ResetClick);
    connect(FullScreenBtn, &QToolButton::clicked, this,
            [this](bool on) { FHost->SetFullScreen(FCompNo, on); });
    connect(ExtractBar, &QSlider::valueChanged, this, &TPlayerForm::BarChange);
    connect(SliderBar, &QSlider::valueChanged, this, &TPlayerForm::BarChange);
    connect(SliderPlay, &QToolButton::clicked, this, &TPlayerForm::SliderPlayClick);
    connect(SliderPause, &QToolButton::clicked, this, &TPlayerForm::SliderPauseClick);
    connect(SliderStop, &QToolButton::clicked, this, &TPlayerForm::SliderStopClick);
    connect(URecord, &QToolButton::clicked, this, &TPlayerForm::URecordClick);
    connect(UPlay, &QToolButton::clicked, this, &TPlayerForm::UPlayClick);
    connect(OPlay, &QToolButton::clicked, this, &TPlayerForm::OPlayClick);
    connect(UCancel, &QToolButton::clicked, this, &TPlayerForm::UCancelClick);
    auto *mouse = new TPlayerMouse(this);
    FMouse = mouse;
    PaintBar->installEventFilter(mouse);
    // These get the filter for right presses. The buttons below use their pressed signal for the
    // left button instead, and both ways make the component current.
    for (QWidget *w : std::initializer_list<QWidget *>{RecorderPanel, SliderPanel, ExtractBar})
        w->installEventFilter(mouse);
    for (QToolButton *b : {OPlay, UPlay, URecord, UCancel, SliderPlay, SliderPause, SliderStop})
        connect(b, &QToolButton::pressed, this, [this] { FHost->MakeCurrent(FCompNo); });
}

TPlayerForm::~TPlayerForm()
{
    // The controls hide as the form goes: their mouse filter, which reads the
    // form, goes first.
    delete FMouse;
}

void TPlayerForm::SetKind(TComponentType type)
{
    // The flags are kept because later calls would show the hidden parts again: DisplayPanel,
    // ArrangeRecorder and Play test them first. A type other than ctVideo and ctSound loses
    // nothing and counts in milliseconds.
    FRemovedSound = type == ctVideo;
    FRemovedVideo = type == ctSound;
    MediaPlayer1->SetTimeFormat(type == ctVideo ? tfFrames : tfMilliseconds);
    if (FRemovedSound) {
        Memo1->hide();
        RecorderPanel->hide();
    }
    if (FRemovedVideo) {
        VideoPanel->hide();
        FullScreenBtn->hide();
    }
}

// ---- Set-up ----

void TPlayerForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FHost->RestoreObjectCors(FCompNo);
    TestingExtract = false;
    // The marks start empty; SetUpSlider fills them from the positions the host keeps.
    ExStart = ExEnd = 0;
    // Posted and not called directly, so that the set-up runs from event() after this show has
    // been handled.
    PostWindowMessage(this, WM_QV_SETUPPLAYER);
}

bool TPlayerForm::event(QEvent *event)
{
    // Posted window messages arrive as events whose type is QEvent::User plus the message number.
    // Returning true ends their handling here; other events must go on to QWidget.
    if (event->type() == QEvent::Type(QEvent::User + WM_QV_SETUPPLAYER)) {
        CMSetUpPlayer();
        return true;
    }
    if (event->type() == QEvent::Type(QEvent::User + WM_QV_SETPLAYERBUTTONS)) {
        CMSetPlayerButtons();
        return true;
    }
    return QWidget::event(event);
}

void TPlayerForm::CMSetUpPlayer()
{
    // The set-up succeeds once. If PreparePlayer fails, PlayerSetUp stays false and the next show
    // tries again.
    if (PlayerSetUp)
        return;
    QFont f = ExtractPanel->font();
    // A font set in pixels reports a point size of -1; the lower limit of 5 covers this too.
    f.setPointSize(std::max(5, QApplication::font().pointSize() - 3));
    ExtractPanel->setFont(f);
    if (!FHost->PreparePlayer(FCompNo, false))
        return;
    // The panels come first, because UpdateStartEnd does nothing while ExtractPanel is hidden.
    DisplayPanel(FHost->GetPlayerPanel(FCompNo));
    if (FHost->GetType(FCompNo) == ctVideo)
        FHost->SetFullScreen(FCompNo, FHost->GetFullScreen(FCompNo));
    UpdateStartEnd();
    PlayerSetUp = true;
}

void TPlayerForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The recorder buttons have no layout and are placed from the form's size, so a resize must
    // place them again. isVisibleTo gives the panel's own state even if the form is hidden.
    ArrangeRecorder(RecorderPanel->isVisibleTo(this));
}

// ---- Panels and buttons ----

void TPlayerForm::DisplayPanel(TPlayerPanel panel)
{
    const TPanelParts parts = PanelParts(panel);
    if (!FRemovedSound) {
        Memo1->show();
        ArrangeRecorder(parts.Recorder);
    }
    SliderPanel->setVisible(parts.Slider);
    ExtractPanel->setVisible(parts.Extract);
    ExtractBar->setVisible(parts.Extract);
    PaintBar->setVisible(parts.Extract);
    if (parts.Timer)
        PlayerTimer->start();
    else
        PlayerTimer->stop();
    // Comes after the panels are set, since SetPlayerButtons acts just on a visible SliderPanel.
    SetPlayerButtons(MediaPlayer1->Mode());
}

void TPlayerForm::ArrangeRecorder(bool show)
{
    if (FRemovedSound)
        return;
    OPlay->hide();
    UCancel->hide();
    if (!show) {
        RecorderPanel->hide();
        return;
    }
    const TRecorderLayout l = ArrangeRecorderButtons(width(), height(), RecorderPanel->width());
    // The order must match that of the Buttons and Shown arrays that ArrangeRecorderButtons
    // returns.
    QToolButton *buttons[4] = {OPlay, UPlay, URecord, UCancel};
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setGeometry(l.Buttons[i]);
        buttons[i]->setVisible(l.Shown[i]);
    }
    RecorderPanel->setFixedHeight(l.PanelHeight);
    RecorderPanel->show();
}

void TPlayerForm::SetPlayerButtons(TMPModes mode)
{
    if (SliderPanel->isVisibleTo(this)) {
        const TSliderButtons b = SliderButtonsFor(mode);
        SliderPlay->setEnabled(b.Play);
        SliderPause->setEnabled(b.Pause);
        SliderStop->setEnabled(b.Stop);
    }
}

void TPlayerForm::CMSetPlayerButtons()
{
    SetPlayerButtons(MediaPlayer1->Mode());
}

// ---- Playing ----

void TPlayerForm::Play()
{
    if (!FRemovedVideo)
        VideoPanel->show();
    PlayFromPosition(*MediaPlayer1);
    ShowPlaying(true);
}

void TPlayerForm::Rewind()
{
    // Goes to the start of the section being played, which need not be 0 for an extract.
    MediaPlayer1->SetPosition(MediaPlayer1->StartPos());
}

void TPlayerForm::PausePlayback()
{
    // The host pauses the player; stopping the timer keeps the bars still until ResumePlayback
    // starts it again.
    FHost->PausePlayer(FCompNo);
    PlayerTimer->stop();
    ShowPlaying(false);
}

void TPlayerForm::ResumePlayback()
{
    FHost->PlayPlayer(FCompNo, false);
    PlayerTimer->start();
    ShowPlaying(true);
}

void TPlayerForm::ShowPlaying(bool playing)
{
    PlayPause->setProperty("playing", playing);
    // The icon shows the current state, not what a click would do.
    PlayPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
}

void TPlayerForm::PlayPauseClick()
{
    if (!deviceOpen())
        return;
    if (MediaPlayer1->Mode() == mpPlaying)
        PausePlayback();
    else
        ResumePlayback();
}

void TPlayerForm::SetPosition(int value, bool refresh)
{
    // Makes BarChange ignore the two bar moves below; otherwise it could call SetPosition again
    // from inside itself.
    SettingPosition = true;
    // The mode is read before the position is set, because the move may end playback; a device
    // that was playing is then started again. With a paused device the position changes and
    // nothing plays.
    const TMPModes mode = MediaPlayer1->Mode();
    ExtractBar->setValue(value);
    SliderBar->setValue(value);
    MediaPlayer1->SetPosition(value);
    UpdateStartEnd();
    if (refresh && !FRemovedVideo)
        VideoPanel->update();
    if (mode == mpPlaying)
        MediaPlayer1->Play();
    SettingPosition = false;
}

void TPlayerForm::BarChange(int value)
{
    // Leaves out moves made by the timer, SetPosition or SetUpSlider. The comparison below avoids
    // a needless jump when the device already stands at the bar's value.
    if (TimedTrackBarUpdate || SettingPosition || !deviceOpen())
        return;
    if (value != MediaPlayer1->Position())
        SetPosition(value, false);
}

void TPlayerForm::PlayerTimerTimer()
{
    if (!deviceOpen())
        return;
    // Without this flag, a tick could send the position just read back to the device and disturb
    // playback.
    TimedTrackBarUpdate = true;
    const int position = int(MediaPlayer1->Position());
    if (SliderPanel->isVisibleTo(this))
        SliderBar->setValue(position);
    if (ExtractPanel->isVisibleTo(this))
        ExtractBar->setValue(position);
    UpdateStartEnd();
    TimedTrackBarUpdate = false;
}

void TPlayerForm::UpdateStartEnd()
{
    if (!ExtractPanel->isVisibleTo(this))
        return;
    StartBtn->setText(QStringLiteral("Start: ") + FormatMilliseconds(ExStart));
    EndBtn->setText(QStringLiteral("End: ") + FormatMilliseconds(ExEnd));
    PlayPause->setText(FormatMilliseconds(MediaPlayer1->Position()));
}

// ---- Extract marks ----

void TPlayerForm::SetTestExtraction(bool rewindToStart)
{
    // NormalizeExtract corrects the marks in place, so it must run before the device and the host
    // get them. Callers may therefore store a raw position in ExStart or ExEnd first and leave the
    // checking to this method.
    NormalizeExtract(ExStart, ExEnd, int(MediaPlayer1->Length()));
    MediaPlayer1->SetStartPos(ExStart);
    MediaPlayer1->SetEndPos(ExEnd);
    if (rewindToStart)
        SetPosition(ExStart, false);
    FHost->SetPlayerPositions(FCompNo, ExStart, ExEnd);
    UpdateStartEnd();
}

void TPlayerForm::StartBtnClick()
{
    if (!deviceOpen())
        return;
    ExStart = int(MediaPlayer1->Position());
    SetTestExtraction(false);
}

void TPlayerForm::EndBtnClick()
{
    if (!deviceOpen())
        return;
    ExEnd = int(MediaPlayer1->Position());
    SetTestExtraction(false);
}

void TPlayerForm::ResetStart1Click()
{
    if (!deviceOpen())
        return;
    ExStart = 0;
    SetTestExtraction(false);
}

void TPlayerForm::ResetEnd1Click()
{
    if (!deviceOpen())
        return;
    ExEnd = int(MediaPlayer1->Length());
    SetTestExtraction(false);
}

void TPlayerForm::ResetClick()
{
    ExStart = 0;
    ExEnd = int(MediaPlayer1->Length());
    // Stored in the host first, because SetUpSlider reads the marks back from there and then sets
    // the ranges of both bars.
    FHost->SetPlayerPositions(FCompNo, ExStart, ExEnd);
    SetUpSlider();
}

void TPlayerForm::StepMark(bool end, bool up)
{
    if (!deviceOpen())
        return;
    int &mark = end ? ExEnd : ExStart;
    // The reference lets one line serve both marks, held between 0 and the length. With
    // ExtractStep at 100 and a length of 5000, an end at 4950 goes up to 5000 and a start at 30
    // goes down to 0.
    mark = up ? std::min<int>(mark + ExtractStep, int(MediaPlayer1->Length())) : std::max(mark - ExtractStep, 0);
    SetPosition(mark, true);
    SetTestExtraction(false);
}

void TPlayerForm::GoToMark(bool end)
{
    if (!deviceOpen())
        return;
    // Pausing first matters: SetPosition restarts a device that it finds playing, and playback
    // would run on past the mark.
    PausePlayback();
    SetPosition(end ? ExEnd : ExStart, true);
}

void TPlayerForm::TestClick()
{
    TestingExtract = true;
    // Stopped first so that SetPosition, called through SetTestExtraction, does not find the
    // device playing and start it. ResumePlayback then starts it through the host, with the timer
    // and icon set as well.
    MediaPlayer1->Stop();
    SetTestExtraction(true);
    ResumePlayback();
}

void TPlayerForm::Frameforward1Click()
{
    if (!deviceOpen())
        return;
    SetPosition(int(FrameForward(MediaPlayer1->Position(), MediaPlayer1->Length())), true);
    // The focus goes to the bar so that the arrow keys go on moving the position.
    if (ExtractBar->isVisible())
        ExtractBar->setFocus();
}

void TPlayerForm::Frameback1Click()
{
    if (!deviceOpen())
        return;
    SetPosition(int(FrameBack(MediaPlayer1->Position())), false);
    if (ExtractBar->isVisible())
        ExtractBar->setFocus();
}

void TPlayerForm::SetUpSlider()
{
    int start = 0, end = 0;
    FHost->GetPlayerPositions(FCompNo, start, end);
    const int length = int(MediaPlayer1->Length());
    ExStart = start;
    // An end of 0 stands for no end mark and becomes the length.
    ExEnd = end == 0 ? length : end;
    SettingPosition = true;
    // SliderBar spans just the section between the marks, ExtractBar the whole file. A new range
    // can change a bar's value, hence the flag around these calls. With a length of 9000 the ticks
    // of ExtractBar are 1000 apart; a length below 9 would give 0 and is raised to 1.
    SliderBar->setRange(ExStart, ExEnd);
    SliderBar->setTickInterval(std::max(1, (ExEnd - ExStart) / 9));
    ExtractBar->setRange(0, length);
    ExtractBar->setTickInterval(std::max(1, length / 9));
    SettingPosition = false;
    UpdateStartEnd();
}

// ---- Rewind bar ----

void TPlayerForm::PaintBarPaint()
{
    QImage &canvas = PaintBar->Canvas();
    QPainter p(&canvas);
    const int w = canvas.width(), h = canvas.height();
    p.fillRect(canvas.rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    // These lines cross the full height; the second set below covers just the bottom 10 pixels.
    for (int x : RewindBarLines(w, 101))
        p.drawLine(x, 0, x, h);
    for (int x : RewindBarLines(w, 501))
        p.drawLine(x, h - 10, x, h);
}

void TPlayerForm::PaintBarMouseDown(int x, bool shift)
{
    if (!deviceOpen())
        return;
    // Read before the jump, since setting the position may end playback. A click during playback
    // plays on from the new place; with Shift held, Play is not called.
    const bool playing = MediaPlayer1->Mode() == mpPlaying;
    const int64_t position = RewindBarPosition(x, PaintBar->width(), MediaPlayer1->Length());
    MediaPlayer1->SetPosition(position);
    if (playing && !shift)
        MediaPlayer1->Play();
    // While playing, the timer moves the bar; otherwise the bar, icon and video are updated here.
    if (MediaPlayer1->Mode() != mpPlaying) {
        ShowPlaying(false);
        SettingPosition = true;
        ExtractBar->setValue(int(position));
        SettingPosition = false;
        if (!FRemovedVideo)
            VideoPanel->update();
    }
}

// ---- Full screen ----

void TPlayerForm::SetFullScreen(bool fullScreen)
{
    if (!deviceOpen() || PlayerSetUp || FRemovedVideo)
        return;
    if (!fullScreen) {
        VideoPanel->show();
        MediaPlayer1->SetDisplay(VideoPanel);
        MediaPlayer1->SetDisplayRect(QRect());
        return;
    }
    const QSize video = MediaPlayer1->VideoSize();
    // Without a known video size no proportions can be worked out, so the video stays in its panel
    // without a computed rectangle.
    if (video.width() <= 0 || video.height() <= 0) {
        QApplication::beep();
        MediaPlayer1->SetDisplay(VideoPanel);
        VideoPanel->show();
        return;
    }
    VideoPanel->show();
    const int pw = VideoPanel->width(), ph = VideoPanel->height();
    const double w = video.width(), h = video.height();
    QSize size;
    // A video wider in shape than the panel takes the full width, else the full height. 1920 x
    // 1080 in 800 x 600 gives 1.78 against 1.33, so 800 x 450; 640 x 480 in 800 x 400 gives 533 x
    // 400.
    if (w / h > double(pw) / std::max(1, ph))
        size = QSize(pw, int(std::nearbyint(h * pw / w)));
    else
        size = QSize(int(std::nearbyint(w * ph / h)), ph);
    MediaPlayer1->SetDisplay(VideoPanel);
    MediaPlayer1->SetDisplayRect(QRect(QPoint(1, 1), size));
}

// ---- Slider buttons ----

void TPlayerForm::SliderPlayClick()
{
    // The learner's recording is closed first, so that it does not sound over the component's own
    // media.
    if (FHost->UserSound()->IsOpen())
        FHost->UserSound()->Close();
    FHost->PlayPlayer(FCompNo, false);
}

void TPlayerForm::SliderPauseClick()
{
    if (FHost->UserSound()->IsOpen())
        FHost->UserSound()->Close();
    FHost->PausePlayer(FCompNo);
}

void TPlayerForm::SliderStopClick()
{
    FHost->PlayPlayer(FCompNo, true);
    FHost->StopPlayer(FCompNo);
}

// ---- The learner's recording ----

QString TPlayerForm::UserSoundFile() const
{
    QString folder = FHost->TempFolder();
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // Makes sure that a recording can be written, also after UCancelClick has removed the empty
    // folder.
    QDir().mkpath(folder);
    // The name depends on the element, so recording, playing and deleting meet the same file while
    // the element stays the same.
    return UserSoundFileName(folder, FHost->TheElement());
}

void TPlayerForm::URecordClick(bool down)
{
    TMediaDevice *user = FHost->UserSound();
    try {
        // The button is checkable: down tells whether the click pressed it in or released it.
        if (!down) {
            StopRecording();
            return;
        }
        if (user->IsOpen())
            user->Close();
        const QString file = UserSoundFile();
        user->SetFileName(file);
        // The steps that can fail here release the button again, so that it does not stay pressed
        // without a recording. setChecked does not send clicked, so this method is not entered
        // again.
        if (!CreateWaveFile(file)) {
            URecord->setChecked(false);
            ErrorMsg(QStringLiteral("Cannot create sound file: ") + file);
            return;
        }
        if (!user->StartRecording(file)) {
            URecord->setChecked(false);
            ErrorMsg(user->ErrorText().isEmpty() ? QStringLiteral("The sound input cannot be opened")
                                                 : user->ErrorText());
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error recording user sound"), &e);
    }
}

void TPlayerForm::StopRecording()
{
    try {
        // Stopping ends the recording in its file; the device lets it go.
        TMediaDevice *user = FHost->UserSound();
        if (user->Mode() == mpRecording)
            user->Stop();
        user->SetFileName(UserSoundFile());
        // Closing lets the file go, so that it can be played or deleted next.
        user->Close();
        // UPlayClick, OPlayClick and UCancelClick also end a running recording through this
        // method, and then no click has released the button.
        URecord->setChecked(false);
        UPlay->setCursor(CustomCursorShape(SoundCursor));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error recording user sound"), &e);
    }
}

void TPlayerForm::UPlayClick()
{
    if (URecord->isChecked())
        StopRecording();
    const QString file = UserSoundFile();
    if (!QFileInfo(file).isFile())
        return;
    FHost->StopPlayers();
    TMediaDevice *user = FHost->UserSound();
    if (user->IsOpen())
        user->Close();
    user->SetFileName(file);
    if (user->Open())
        user->Play();
}

void TPlayerForm::OPlayClick()
{
    // The recording ends before the original starts, so that the original does not get into it.
    if (URecord->isChecked())
        StopRecording();
    if (FHost->UserSound()->IsOpen())
        FHost->UserSound()->Close();
    FHost->PlayPlayer(FCompNo, true);
}

void TPlayerForm::UCancelClick()
{
    if (URecord->isChecked())
        StopRecording();
    if (FHost->UserSound()->IsOpen())
        FHost->UserSound()->Close();
    const QString file = UserSoundFile();
    // remove also returns false for a file that does not exist; the second test limits the message
    // to a real failure.
    if (!QFile::remove(file) && QFileInfo::exists(file))
        ErrorMsg(QStringLiteral("Cannot delete recorded file:\r\n") + file);
    const QDir folder = QFileInfo(file).absoluteDir();
    // The folder goes when nothing else is left in it; UserSoundFile creates it again on its next
    // call.
    if (folder.isEmpty())
        QDir().rmdir(folder.absolutePath());
}
