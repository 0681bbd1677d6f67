// Sound and video components: their player forms, playing, pausing, stopping
// and closing, the stored extract of each, continuous play, playing another
// component on a click, the display-at and play-at sets, and what plays by
// itself when an element is shown.
#include "elementwindow/ElWind.h"

#include "components/VideoLinks.h"
#include "components/editors/DisplayAtDialog.h"
#include "core/Fonts.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowMessages.h"
#include "core/dialogs/InputDialogs.h"
#include "platform/EventHold.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"
#include "registries/media/MediaRegistries.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

bool isPlayer(TComponentType type) { return type == ctSound || type == ctVideo; }

// Wider than isPlayer: scripts and binaries can be started by Play but have no player form, so
// they cannot be paused, stopped or given an extract.
bool isPlayable(TComponentType type)
{
    return type == ctSound || type == ctVideo || type == ctScript || type == ctBinary;
}

// The set is a bit mask indexed by the state's ordinal: a set of 5 (binary 101) holds states 0 and
// 2 but not 1.
bool hasState(TShowTime set, TDisplayState state) { return (set >> state) & 1; }

} // namespace

// The window's handlers for its player forms.
class TElWindPlayerHost : public TPlayerHost {
public:
    explicit TElWindPlayerHost(TElWind &window) : W(window) {}
    void PlayPlayer(int compNo, bool rewindToStart) override { W.PlayPlayer(compNo, rewindToStart); }
    void PausePlayer(int compNo) override { W.PausePlayer(compNo); }
    void StopPlayer(int compNo) override { W.StopPlayer(compNo); }
    void StopPlayers() override { W.StopPlayers(); }
    void ExtractPlay(int compNo) override { W.ExtractPlay(compNo); }
    bool PreparePlayer(int compNo, bool rewindToStart) override { return W.PreparePlayer(compNo, rewindToStart); }
    void SetExtraction(int compNo, bool changePosition) override { W.SetExtraction(compNo, changePosition); }
    void GetPlayerPositions(int compNo, int &startPos, int &endPos) override
    {
        W.GetPlayerPositions(compNo, startPos, endPos);
    }
    void SetPlayerPositions(int compNo, int startPos, int endPos) override
    {
        W.SetPlayerPositions(compNo, startPos, endPos);
    }
    // Reads ComponentData directly, so the number is checked here first; an invalid one gets
    // plUndefined.
    TPlayerPanel GetPlayerPanel(int compNo) override
    {
        return valid(compNo) ? W.ComponentData->GetPlayerPanel(compNo) : plUndefined;
    }
    TComponentType GetType(int compNo) override { return valid(compNo) ? W.ComponentData->GetType(compNo) : ctNone; }
    bool GetFullScreen(int compNo) override { return valid(compNo) && W.ComponentData->GetFullScreen(compNo); }
    void SetFullScreen(int compNo, bool fullScreen) override { W.SetFullScreen(compNo, fullScreen); }
    void MakeCurrent(int compNo) override { W.MakeCurrent(compNo); }
    void RestoreObjectCors(int compNo) override
    {
        if (valid(compNo))
            W.RestoreObjectCors(compNo);
    }
    int TheElement() override { return W.TheElement(); }
    QString TempFolder() override
    {
        TDatabase *db = OpenCollection();
        return db ? db->GetTempPath() : QString();
    }

private:
    // Component numbers run from 1 to ComponentNo(), and ComponentData may be null. The handlers
    // that read ComponentData themselves must pass this check first.
    bool valid(int compNo) const { return W.ComponentData && compNo >= 1 && compNo <= W.ComponentNo(); }
    TElWind &W;
};

// The host is created on the first request and owned by the window. It keeps a reference to the
// window, so it must not be used after the window is gone.
TPlayerHost *TElWind::PlayerHost()
{
    if (!FPlayerHost)
        FPlayerHost = std::make_unique<TElWindPlayerHost>(*this);
    return FPlayerHost.get();
}

// Returns null for an invalid number, for a component that is neither sound nor video, and for an
// object that is not a player form. Callers rely on this null check instead of testing the type
// themselves.
TPlayerForm *TElWind::PlayerForm(int CompNo) const
{
    if (!validComponent(CompNo) || !isPlayer(ComponentData->GetType(CompNo)))
        return nullptr;
    return qobject_cast<TPlayerForm *>(Object(CompNo));
}

// Null without a message means the component is no player at all; a sound or video component that
// lacks its form is reported as an error.
TMediaDevice *TElWind::ThePlayer(int CompNo)
{
    if (!validComponent(CompNo) || !isPlayer(ComponentData->GetType(CompNo)))
        return nullptr;
    TPlayerForm *form = PlayerForm(CompNo);
    if (!form)
        ErrorMsg(QStringLiteral("Cannot get player #") + QString::number(CompNo));
    return form ? form->MediaPlayer1 : nullptr;
}

bool TElWind::IsPlayerOpened(int CompNo)
{
    TPlayerForm *form = PlayerForm(CompNo);
    return form && form->MediaPlayer1->IsOpen();
}

// A closed player is not busy, and neither is a paused or stopped one. Asking about a component
// that is not a player is reported as an error and answered with false.
bool TElWind::IsBusy(int CompNo)
{
    if (!validComponent(CompNo) || !isPlayer(ComponentData->GetType(CompNo))) {
        ErrorMsg(QStringLiteral("IsBusy called on non-player device"));
        return false;
    }
    if (!IsPlayerOpened(CompNo))
        return false;
    const TMPModes mode = PlayerForm(CompNo)->MediaPlayer1->Mode();
    return mode == mpPlaying || mode == mpRecording || mode == mpSeeking;
}

// ---- Playing ----

void TElWind::Play(int CompNo)
{
    if (!validComponent(CompNo))
        return;
    switch (ComponentData->GetType(CompNo)) {
    case ctSound:
    case ctVideo:
        PlayPlayer(CompNo, false);
        break;
    case ctScript:
        PlayScript(CompNo);
        break;
    case ctBinary:
        ExecuteBinary(CompNo);
        break;
    default:
        break;
    }
}

void TElWind::PlayRewind(int CompNo)
{
    try {
        // Only sound and video have a position to rewind; scripts and binaries go through the
        // ordinary Play.
        if (validComponent(CompNo) && isPlayer(ComponentData->GetType(CompNo)))
            PlayPlayer(CompNo, true);
        else
            Play(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot rewind the playable component"), e);
    }
}

// Starts only after PreparePlayer has opened the device and set its extract. Without RewindToStart
// play goes on from the device's present position, which is how a paused player resumes.
void TElWind::PlayPlayer(int CompNo, bool RewindToStart)
{
    if (!PreparePlayer(CompNo, RewindToStart)) {
        // Nothing plays: a script waiting for the end of this play goes on.
        ScriptPlayEnded();
        return;
    }
    TPlayerForm *form = PlayerForm(CompNo);
    // Done only once preparation has succeeded, so a failed start leaves the main window's media
    // player alone.
    Services().MainWindow().CloseMediaPlayer();
    // PausePlayer put the component in this set. Unless it is taken out, MediaPlayer1Notify would
    // go on ignoring the end of play, and neither repeat nor a waiting script would follow.
    FMutedPlayers.remove(CompNo);
    if (RewindToStart)
        form->Rewind();
    form->Play();
    // One flag serves the whole window, so it takes the setting of the player started last.
    ContinuousPlaying = form->Continuous;
    form->SetPlayerButtons(form->MediaPlayer1->Mode());
}

// Returns true only with an open device whose extract has been set. Every failure, exceptions
// included, ends as false, so PlayPlayer has a single case to handle.
bool TElWind::PreparePlayer(int CompNo, bool RewindToStart)
{
    try {
        TPlayerForm *form = PlayerForm(CompNo);
        if (!form)
            return false;
        // Opening waits for the file to load, and what runs meanwhile may
        // free the player with its form.
        const QPointer<TMediaDevice> device(form->MediaPlayer1);
        if (!device->IsOpen())
            Services().MainWindow().OpenPlayer(device, false);
        // The guarded pointer turns null if the device was destroyed during opening, so it must be
        // tested before IsOpen. A file that did not open also ends here.
        if (!device || !device->IsOpen())
            return false;
        // Without a rewind the limits are renewed but the position stays, so a paused clip is not
        // thrown back to its start.
        SetExtraction(CompNo, RewindToStart);
        if (ComponentData->GetType(CompNo) == ctVideo)
            form->SetFullScreen(ComponentData->GetFullScreen(CompNo));
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error preparing player #") + QString::number(CompNo), e);
        return false;
    }
}

// Copies the stored extract to the open device and its slider, correcting the stored end on the
// way. A closed device is left alone, since its length is needed here.
void TElWind::SetExtraction(int CompNo, bool ChangePosition)
{
    try {
        TPlayerForm *form = PlayerForm(CompNo);
        if (!form || !form->MediaPlayer1->IsOpen())
            return;
        TMediaDevice *device = form->MediaPlayer1;
        int start = 0, end = 0;
        GetPlayerPositions(CompNo, start, end);
        const int length = int(device->Length());
        // A length not yet known leaves the stored end as it is.
        if (length > 0 && (end == 0 || end > length)) {
            // With a length of 60000, a stored end of 0 or 75000 becomes 60000, while 40000 stays.
            // The corrected value is also stored, so the first opening of a clip can mark the
            // element modified.
            end = length;
            SetPlayerPositions(CompNo, start, end);
        }
        device->SetStartPos(start);
        // The end can still be 0 here only when the length is unknown; the device then keeps its
        // own end.
        if (end != 0)
            device->SetEndPos(end);
        form->SetUpSlider();
        // Moved last, when the new limits are already in force.
        if (ChangePosition)
            device->SetPosition(start);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set player extraction"), e);
    }
}

// Marks the source only, unlike the panel, full screen and continuous settings, which mark the
// template as well.
void TElWind::SetPlayerPositions(int CompNo, int Start, int End)
{
    if (!validComponent(CompNo))
        return;
    ComponentData->SetPlayerPositions(CompNo, Start, End);
    SetModified(modSource);
}

void TElWind::GetPlayerPositions(int CompNo, int &Start, int &End)
{
    // Both outputs are cleared first, so an invalid component number yields 0 and 0 rather than
    // leftover values.
    Start = End = 0;
    if (validComponent(CompNo))
        ComponentData->GetPlayerPositions(CompNo, Start, End);
}

// ---- Pausing, stopping, closing ----

void TElWind::PausePlayer(int CompNo)
{
    TPlayerForm *form = PlayerForm(CompNo);
    if (!form || !form->MediaPlayer1->IsOpen())
        return;
    // Entered before the pause, so that a notification raised by it already finds the component
    // muted and is not taken for the end of play.
    FMutedPlayers.insert(CompNo);
    form->MediaPlayer1->Pause();
    form->SetPlayerButtons(mpPaused);
    form->ShowPlaying(false);
}

void TElWind::StopPlayer(int CompNo)
{
    TPlayerForm *form = PlayerForm(CompNo);
    if (!form || !form->MediaPlayer1->IsOpen())
        return;
    // Cleared before Stop; otherwise a successful notification from the stop would make
    // MediaPlayer1Notify start the clip again. The flag is the window's, so continuous play ends
    // for whichever player had set it.
    ContinuousPlaying = false;
    form->MediaPlayer1->Stop();
    form->SetPlayerButtons(mpStopped);
    form->ShowPlaying(false);
}

void TElWind::StopPlayersExcept(int CompNo)
{
    try {
        for (int i = 1; i <= ComponentNo(); ++i)
            if (i != CompNo && isPlayer(ComponentData->GetType(i)))
                StopPlayer(i);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing player devices"), e);
    }
}

// Components count from 1, so excepting number 0 spares none.
void TElWind::StopPlayers() { StopPlayersExcept(0); }

// Closing changes neither the muted set nor ContinuousPlaying; StopPlayer and PausePlayer do that.
void TElWind::ClosePlayer(int CompNo)
{
    if (TPlayerForm *form = PlayerForm(CompNo); form && form->MediaPlayer1->IsOpen())
        form->MediaPlayer1->Close();
}

void TElWind::ClosePlayers()
{
    for (int i = 1; i <= ComponentNo(); ++i)
        ClosePlayer(i);
}

// Closes the window's other open players that hold the same media file as Player, which itself
// stays open. Player must not be null, as both the comparison and the error message read it.
void TElWind::CloseSameFilePlayers(TMediaDevice *Player)
{
    if (!Player)
        return;
    try {
        for (int i = 1; i <= ComponentNo(); ++i)
            if (TPlayerForm *form = PlayerForm(i);
                form && form->MediaPlayer1 != Player && form->MediaPlayer1->IsOpen()
                && SameMediaFile(*form->MediaPlayer1, *Player))
                form->MediaPlayer1->Close();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing same-file players for: ") + Player->FileName(), e);
    }
}

void TElWind::OpenPlayers()
{
    try {
        for (int i = 1; i <= ComponentNo(); ++i) {
            TPlayerForm *form = PlayerForm(i);
            if (!form || form->MediaPlayer1->IsOpen())
                continue;
            // Sound and video items live in separate registries. Item 0 means that no registry
            // member is assigned, so there is no file to open.
            const bool member = ComponentData->GetType(i) == ctSound ? ComponentData->GetSoundItem(i) != 0
                                                                      : ComponentData->GetVideoItem(i) != 0;
            if (member)
                Services().MainWindow().OpenPlayer(form->MediaPlayer1, false);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error opening player devices"), e);
    }
}

// Every player form is told, not only the one whose state changed.
void TElWind::NotifyPlayers()
{
    for (int i = 1; i <= ComponentNo(); ++i)
        if (TPlayerForm *form = PlayerForm(i))
            PostWindowMessage(form, WM_QV_SETPLAYERBUTTONS);
}

// Decides what follows when a device reports. An extract test or continuous play starts the clip
// again; in other cases a script waiting for the end of the play goes on. The buttons are
// refreshed before any of this, even for a failed or muted report.
void TElWind::MediaPlayer1Notify(TPlayerForm *Player, TMPNotifyValues Value)
{
    if (!Player)
        return;
    NotifyPlayers();
    const int CompNo = Player->ParentCompNo();
    // A paused player must not restart or release a waiting script, so its reports stop here until
    // PlayPlayer clears the mark.
    if (Value != nvSuccessful || FMutedPlayers.contains(CompNo))
        return;
    const TMPModes mode = Player->MediaPlayer1->Mode();
    if (mode == mpStopped || mode == mpPlaying || mode == mpSeeking) {
        // Tested before continuous play, so an extract test wins when both flags are set.
        if (TestingExtract) {
            Player->SetTestExtraction(true);
            Player->Play();
            return;
        }
        if (ContinuousPlaying) {
            // Passing true moves the position back to the start of the extract; without it the
            // repeat would begin where the last play ended.
            SetExtraction(CompNo, true);
            Player->Play();
            return;
        }
    }
    // Also reached in modes other than stopped, playing and seeking, where nothing is repeated
    // even if a repeat flag is set.
    ScriptPlayEnded();
}

// ---- Player settings ----

void TElWind::SetPlayerPanel(int CompNo, TPlayerPanel Panel)
{
    try {
        if (!validComponent(CompNo) || !isPlayer(ComponentData->GetType(CompNo)))
            return;
        // The stored setting comes first and does not depend on the form; a component without one
        // still keeps the new panel.
        ComponentData->SetPlayerPanel(CompNo, Panel);
        if (TPlayerForm *form = PlayerForm(CompNo))
            form->DisplayPanel(Panel);
        SetModified(modTemplate | modSource);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting player panel"), e);
    }
}

void TElWind::SetFullScreen(int CompNo, bool FullScreen)
{
    if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctVideo)
        return;
    ComponentData->SetFullScreen(CompNo, FullScreen);
    SetModified(modTemplate | modSource);
    if (TPlayerForm *form = PlayerForm(CompNo)) {
        // PlayerSetUp is held false while the form switches, then gets its former value back
        // rather than true, so a form that was not yet set up stays marked that way.
        const bool setUp = form->PlayerSetUp;
        form->PlayerSetUp = false;
        form->SetFullScreen(FullScreen);
        form->PlayerSetUp = setUp;
        form->FullScreenBtn->setChecked(FullScreen);
    }
}

// Value is stored without a range or type check; MIClickPlayClick makes both checks before
// calling.
void TElWind::SetClickPlay(int CompNo, int Value)
{
    if (!validComponent(CompNo))
        return;
    ComponentData->SetClickPlay(CompNo, Value);
    SetModified(modTemplate | modSource);
    SetComponentCursor(CompNo);
}

// ---- Display-at and play-at ----

namespace {

// Stores a display-at (or a sound's play-at) set and shows the component by
// it at once; only the play-at set marks the element modified.
void storeStateSet(TElWind &W, int CompNo, TShowTime Set, bool PlayAt)
{
    try {
        if (!W.ComponentData || CompNo < 1 || CompNo > W.ComponentNo())
            return;
        if (PlayAt)
            W.ComponentData->SetPlayTime(CompNo, Set);
        else
            W.ComponentData->SetShowTime(CompNo, Set);
        // Setting the state to its present value looks redundant, but it applies the set just
        // stored. It must therefore follow the store.
        W.SetState(CompNo, W.ComponentData->GetState(CompNo));
        if (PlayAt)
            W.SetModified(modTemplate | modSource);
    } catch (const std::exception &e) {
        QString s;
        W.ComponentStr(CompNo, s);
        ErrorMsgExc(QString::fromLatin1(PlayAt ? "Cannot set Play At status for " : "Cannot set Display At status for ")
                        + s,
                    e);
    }
}

} // namespace

void TElWind::SetShowTime(int CompNo, TShowTime ShowTime) { storeStateSet(*this, CompNo, ShowTime, false); }

void TElWind::ChangeShowTime(int CompNo)
{
    if (!validComponent(CompNo))
        return;
    const TShowTime set = EditDisplayAt(ComponentData->GetShowTime(CompNo), QStringLiteral("Display at"));
    // For a sound, the chosen set also becomes the collection's default display-at for sounds.
    if (ComponentData->GetType(CompNo) == ctSound)
        if (TDatabase *db = Database())
            db->DefaultSoundDisplayAt = set;
    SetShowTime(CompNo, set);
}

void TElWind::SetPlayTime(int CompNo, TShowTime PlayTime) { storeStateSet(*this, CompNo, PlayTime, true); }

void TElWind::ChangePlayTime(int CompNo)
{
    if (!validComponent(CompNo))
        return;
    // Only sounds have a play-at set, so other types are reported before the dialog opens.
    if (ComponentData->GetType(CompNo) != ctSound) {
        ErrorMsg(QStringLiteral("ChangePlayTime called on non-sound component"));
        return;
    }
    SetPlayTime(CompNo, EditDisplayAt(ComponentData->GetPlayTime(CompNo), QStringLiteral("Play at")));
}

// ---- Autoplay ----

void TElWind::SetAutoPlay(bool AutoPlay)
{
    if (!ComponentData)
        return;
    ComponentData->SetAutoPlay(AutoPlay);
    SetModified(modTemplate | modSource);
}

void TElWind::AutoplayTimerTimer()
{
    // Stopped first, so that one showing of the element leads to one attempt and the timer cannot
    // fire again while something starts.
    FForm->AutoplayTimer->stop();
    PlayFirstPlayable(false);
}

// Force overrides only the element's autoplay setting; it does not override the check for a sound
// that has already played.
void TElWind::PlayFirstPlayable(bool Force)
{
    if (!ComponentData || (!Force && !ComponentData->GetAutoPlay()))
        return;
    // A sound that plays in its state has played as it was shown.
    for (int i = 1; i <= ComponentNo(); ++i)
        if (ComponentData->GetType(i) == ctSound
            && hasState(ComponentData->GetPlayTime(i), ComponentData->GetState(i)))
            return;
    PlayAutoplay();
}

// Starts at most one component, in three passes: a sound both displayed and set to play in its
// state, then a displayed video, script or binary, then the first script of the element. Within a
// pass the lowest number wins.
void TElWind::PlayAutoplay()
{
    if (!ComponentData)
        return;
    const int n = ComponentNo();
    // Coming from PlayFirstPlayable this pass finds nothing, because that method returns when a
    // sound has its play-at state; it matters for a direct call.
    for (int i = 1; i <= n; ++i) {
        const TDisplayState state = ComponentData->GetState(i);
        if (ComponentData->GetType(i) == ctSound && hasState(ComponentData->GetShowTime(i), state)
            && hasState(ComponentData->GetPlayTime(i), state)) {
            Play(i);
            return;
        }
    }
    for (int i = 1; i <= n; ++i) {
        const TComponentType type = ComponentData->GetType(i);
        if (type != ctSound && isPlayable(type) && hasState(ComponentData->GetShowTime(i), ComponentData->GetState(i))) {
            Play(i);
            return;
        }
    }
    // A displayed script was already taken by the second pass, so this one serves scripts not
    // shown in their present state.
    for (int i = 1; i <= n; ++i)
        if (ComponentData->GetType(i) == ctScript) {
            Play(i);
            return;
        }
}

// ---- Menu commands ----

void TElWind::MIAutoPlayClick()
{
    if (ComponentData)
        SetAutoPlay(!ComponentData->GetAutoPlay());
}

void TElWind::MIDisplayAtClick()
{
    if (ValidCurrentComponent())
        ChangeShowTime(TheCurrentComponent);
}

void TElWind::MIPlayAtClick()
{
    if (ValidCurrentComponent())
        ChangePlayTime(TheCurrentComponent);
}

void TElWind::MISoundMenuClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    const TPlayerPanel panel = ComponentData->GetPlayerPanel(c);
    const std::pair<const char *, TPlayerPanel> items[] = {
        {"MINoPanel", plNone}, {"MIButtonsPanel", plExtract}, {"MISliderPanel", plSlider}, {"MIRecorderPanel", plRecorder}};
    // Comparing each entry with the current panel also clears the old tick. A panel value outside
    // the table leaves all four unticked.
    for (const auto &[name, p] : items)
        if (QAction *a = FForm->ComponentMenu->findChild<QAction *>(QLatin1String(name)))
            a->setChecked(p == panel);
    TPlayerForm *form = PlayerForm(c);
    // The form's live value is preferred; the stored one serves components without a form.
    if (QAction *a = FForm->ComponentMenu->findChild<QAction *>(QStringLiteral("MIContinuousPlay")))
        a->setChecked(form ? form->Continuous : ComponentData->GetContinuous(c));
    if (QAction *a = FForm->ComponentMenu->findChild<QAction *>(QStringLiteral("MIFullScreen"))) {
        const bool video = ComponentData->GetType(c) == ctVideo;
        a->setVisible(video);
        a->setChecked(video && ComponentData->GetFullScreen(c));
    }
}

void TElWind::MIContinuousPlayClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c) || !isPlayer(ComponentData->GetType(c)))
        return;
    const bool on = !ComponentData->GetContinuous(c);
    if (QAction *a = FForm->ComponentMenu->findChild<QAction *>(QStringLiteral("MIContinuousPlay")))
        a->setChecked(on);
    ComponentData->SetContinuous(c, on);
    if (TPlayerForm *form = PlayerForm(c)) {
        form->Continuous = on;
        // The window's flag follows only if this very player is playing. Changing it otherwise
        // would alter the repeat of another component.
        if (form->MediaPlayer1->Mode() == mpPlaying)
            ContinuousPlaying = on;
    }
    SetModified(modTemplate | modSource);
}

void TElWind::MIFullScreenClick()
{
    const int c = TheCurrentComponent;
    if (validComponent(c) && ComponentData->GetType(c) == ctVideo)
        SetFullScreen(c, !ComponentData->GetFullScreen(c));
}

void TElWind::MIFramesClick()
{
    if (!PlayerForm(TheCurrentComponent))
        return;
    QString answer = QString::number(ExtractStep);
    while (InputTextDefault(QStringLiteral("Video frames per step"), QStringLiteral("New value"), answer)) {
        bool ok = false;
        const int n = answer.trimmed().toInt(&ok);
        // The upper limit is 50, or the present step if that is larger: with a step of 80, 80 is
        // still accepted and 81 is asked again. Only a valid number or a cancelled dialog ends the
        // loop.
        if (ok && n >= 1 && n <= std::max(50, ExtractStep)) {
            ExtractStep = n;
            return;
        }
    }
}

void TElWind::MIClickPlayClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    QString answer = QString::number(ComponentData->GetClickPlay(c));
    int n = 0;
    for (;;) {
        if (!InputTextDefault(QStringLiteral("Play On Click"), QStringLiteral("Input the component to play:"), answer))
            return;
        bool ok = false;
        n = answer.trimmed().toInt(&ok);
        // Text that is no number, or a number out of range, brings the question back; with 5
        // components, 0 to 5 pass and 6 is asked again.
        if (ok && n >= 0 && n <= ComponentNo())
            break;
    }
    // Zero names no component and is stored without a type check. A valid number of an unplayable
    // component, such as an HTML one, ends the command with a message and leaves the old setting.
    if (n != 0 && !isPlayable(ComponentData->GetType(n))) {
        InfoMsg(QStringLiteral("Component ") + QString::number(n) + QStringLiteral(" cannot be played"));
        return;
    }
    SetClickPlay(c, n);
}

// ---- Loading ----

void TElWind::LoadSoundObject(int CompNo)
{
    try {
        TPlayerForm *form = PlayerForm(CompNo);
        TDatabase *db = Database();
        if (!form || !db)
            return;
        form->Continuous = ComponentData->GetContinuous(CompNo);
        // If the registry is of another class, only the sound file is skipped; the text, font,
        // colour and panel below are still loaded.
        if (auto *sounds = dynamic_cast<TSoundRegistry *>(db->SoundRegistry)) {
            int item = ComponentData->GetSoundItem(CompNo);
            sounds->SetSound(form->MediaPlayer1, item);
        }
        form->Memo1->setPlainText(ComponentData->GetText(CompNo));
        form->Memo1->setFont(FontToQFont(GetComponentFont(CompNo)));
        AlignMemo(form->Memo1, ComponentData->GetAlignment(CompNo));
        ApplyComponentColor(CompNo);
        form->DisplayPanel(ComponentData->GetPlayerPanel(CompNo));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error loading sound object at component #") + QString::number(CompNo), e);
    }
}

// Loads less than LoadSoundObject: only the continuous setting and the file, with no text, font,
// colour or panel.
void TElWind::LoadVideoObject(int CompNo)
{
    try {
        TPlayerForm *form = PlayerForm(CompNo);
        TDatabase *db = Database();
        if (!form || !db)
            return;
        form->Continuous = ComponentData->GetContinuous(CompNo);
        if (auto *videos = dynamic_cast<TVideoRegistry *>(db->VideoRegistry)) {
            int item = ComponentData->GetVideoItem(CompNo);
            videos->SetVideo(form->MediaPlayer1, item);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading from video component buffer"), e);
    }
}

// ---- Video codes ----

int TElWind::FirstYouTubeComponent()
{
    for (int i = 1; i <= ComponentNo(); ++i)
        if (ComponentData->GetType(i) == ctHTM && IsYouTubeCode(ComponentData->GetText(i)))
            return i;
    // Zero can stand for "none" because component numbers start at 1.
    return 0;
}

void TElWind::FilesPopup()
{
    const bool video = FirstYouTubeComponent() != 0;
    for (const char *name : {"MIYTPlayerVersion", "N_YTPlayerVersion"})
        if (QAction *a = FForm->findChild<QAction *>(QLatin1String(name)))
            a->setVisible(video);
}

void TElWind::MIYTPlayerVersionClick()
{
    const int first = FirstYouTubeComponent();
    if (first == 0)
        return;
    QString before, id;
    int start = 0, stop = 0, resume = 0, version = 0;
    // The first video's version is offered as the starting value in the dialog; the other parsed
    // fields are read anew for each component in the loop.
    ParseYouTubeCode(ComponentData->GetText(first), before, id, start, stop, resume, version);
    if (!InputInteger(QStringLiteral("Provide YouTube player version (e.g 2 or 3)\r\nUse 0 to indicate the default player"),
                      version, TMaxLimit(10), TMinLimit(0)))
        return;
    // Starting at the first match loses nothing, as no earlier component holds a video code.
    for (int i = first; i <= ComponentNo(); ++i) {
        int old = 0;
        // The parsed version goes into "old" so that the chosen one survives the loop. With 3
        // chosen, a code with version 0 is rewritten and one already at 3 is skipped.
        if (ComponentData->GetType(i) != ctHTM
            || !ParseYouTubeCode(ComponentData->GetText(i), before, id, start, stop, resume, old) || old == version)
            continue;
        QString code;
        FormatYouTubeCode(id, version, code, start, stop, resume);
        // Text found before the code is put back with one blank between them; start, stop and
        // resume go into the new code as they were parsed.
        SetPlainText(i, before.isEmpty() ? code : before + QStringLiteral(" ") + code);
    }
    // Called once after all codes are written, not for each component.
    RefreshElement();
}
