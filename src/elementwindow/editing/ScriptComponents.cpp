// Components that run something: script buttons (one line of the script per
// tick of the window's script timer, one script at a time), binary buttons
// that start a program or open a file after the registry's safety question,
// and OLE components, which have no containers on this platform.
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindHosts.h"

#include "components/images/Image.h"
#include "components/images/ImageGeometry.h"
#include "components/scripts/ScriptEditor.h"
#include "components/scripts/ScriptInterpreter.h"
#include "core/Messages.h"
#include "core/dialogs/InputDialogs.h"
#include "core/WindowMessages.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/EventHold.h"
#include "platform/media/MediaDevice.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/PaintBox.h"
#include "registries/FontRegistry.h"
#include "registries/Registry.h"
#include "registries/media/ImageRegistry.h"
#include "registries/filespace/Filespace.h"
#include "registries/media/MediaRegistries.h"

#include <algorithm>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// The position of the member of exactly that name (0: none).
int namedMember(TRegistry &registry, const QString &name)
{
    // A miss gives 0, and callers such as SetFontFromRegistry and DisplayImage test for exactly
    // that. The index is turned into a position only after a hit, because it means nothing when
    // FindIndex fails.
    int index = 0;
    return registry.FindIndex(name, index) ? registry.GetPosition(index) : 0;
}

TImageRegistry *imageRegistry()
{
    // A failed cast gives the same null as a missing collection, so one pointer test in the
    // callers covers both.
    TDatabase *db = Database();
    return db ? dynamic_cast<TImageRegistry *>(db->ImageRegistry) : nullptr;
}

// What scripts ask of the shown element, carried out by the element window
// that runs the script (nothing once the window is gone).
class TElWindScriptHost : public TScriptHost {
public:
    // QPointer clears itself when the window is destroyed, which is why the methods test it before
    // each use. PlayScript and RunSlotScript set it to the window that starts the script.
    QPointer<TElWind> Window;

    int ComponentNo() override { return Window ? Window->ComponentNo() : 0; }
    TComponentType GetType(int compNo) override { return Window ? Window->GetType(compNo) : ctNone; }
    int GetComponentFromName(const QString &name) override
    {
        return Window ? Window->GetComponentFromName(name) : 0;
    }
    int CurrentComponent() override { return Window ? Window->TheCurrentComponent : 0; }
    void StartScriptTimer(int ms) override
    {
        // Each call asks for one more tick: the window's ScriptTimerTimer stops the timer whenever
        // it fires, so a script goes on only if it asks again.
        if (Window) {
            Window->Form()->ScriptTimer->setInterval(ms);
            Window->Form()->ScriptTimer->start();
        }
    }
    void SetScriptButtonState(int compNo, int state) override
    {
        if (Window)
            Window->SetScriptButtonState(compNo, state);
    }
    void StopPlayers() override
    {
        if (Window)
            Window->StopPlayers();
    }
    void StopScripts() override
    {
        // The window's own StopScripts ends the interpreter and the window's timer together. Once
        // the window is gone there is no timer left to stop, so only the interpreter is told.
        if (Window)
            Window->StopScripts();
        else if (Scripts().ScriptRunning)
            Scripts().StopScript();
    }
    // STATUS: the status bar window follows the word, and so does the user's
    // choice that the layouts keep.
    void SetStatusBar(bool show) override
    {
        // An open status bar window is changed through its own method. Without one there is
        // nothing to show or hide, and only the remembered choice is set.
        if (auto *bar = qobject_cast<TStatBar *>(StartupWindows().StatBar.data()))
            bar->SetStatusBarVisible(show);
        else
            StatusBarShown = show;
        if (Window) {
            Window->Form()->showNormal();
            Window->BringToFront();
        }
    }
    void HideComponent(int compNo) override
    {
        if (Window)
            Window->HideComponent(compNo);
    }
    void ShowComponent(int compNo) override
    {
        if (Window)
            if (QWidget *o = Window->Object(compNo)) {
                // Showing alone leaves the component at its old depth among its siblings, so it is
                // raised too, or an overlapping component could still cover it.
                o->show();
                o->raise();
            }
    }
    int ElementCount() override
    {
        TDatabase *db = Database();
        return db ? db->ItemInfoSize() : 0;
    }
    void Post(int number, qintptr wParam, qintptr lParam, bool toMain) override
    {
        // A message for the main window needs a QObject to receive it, hence the cast from the
        // service interface; if the cast fails, the message is dropped and does not go to the
        // element window instead.
        if (!toMain) {
            if (Window)
                Window->post(number, wParam, lParam);
        } else if (auto *main = dynamic_cast<QObject *>(&Services().MainWindow())) {
            PostWindowMessage(main, number, wParam, lParam);
        }
    }
    void ToggleComponent(int compNo) override
    {
        if (QWidget *o = Window ? Window->Object(compNo) : nullptr) {
            // isHidden looks at the component's own setting, while isVisible also needs its
            // parents to be visible. The toggle therefore works in a window that is itself not on
            // screen, and raising is skipped there.
            o->setVisible(o->isHidden());
            if (o->isVisible())
                o->raise();
        }
    }
    void MoveComponent(int compNo, int x, int y) override
    {
        if (!Window || Window->InvalidComponentNo(compNo, QStringLiteral("Move component")))
            return;
        // The widget is fetched only after the change of state, so the geometry goes to whatever
        // object the component has by then. A stored size below zero is taken as zero: a width of
        // -1 becomes 0.
        Window->SetState(compNo, stDisplay);
        // The component keeps its own width and height at the new place.
        if (QWidget *o = Window->Object(compNo))
            o->setGeometry(x, y, std::max(Window->ComponentData->GetW(compNo), 0),
                           std::max(Window->ComponentData->GetH(compNo), 0));
    }
    void SetTextExtrinsic(int compNo, const QString &text) override
    {
        if (Window)
            Window->SetTextExtrinsic(compNo, text);
    }
    bool HasTranslationRegistry() override
    {
        TDatabase *db = Database();
        return db && db->TranslationRegistry;
    }
    void Translate(int compNo) override
    {
        if (Window)
            Window->Translate(compNo, true);
    }
    bool SetFontFromRegistry(int compNo, const QString &member) override
    {
        TDatabase *db = Database();
        TFontRegistry *fonts = db ? db->FontRegistryExt() : nullptr;
        int position = fonts ? namedMember(*fonts, member) : 0;
        // Both a missing window and an unknown member make the result false, and then no font is
        // read or set.
        if (!Window || position == 0)
            return false;
        TFont font;
        fonts->GetFont(position, font);
        Window->SetFontExtrinsic(compNo, font);
        return true;
    }
    bool DisplayImage(int compNo, const QString &member) override
    {
        TImageRegistry *images = imageRegistry();
        int position = images ? namedMember(*images, member) : 0;
        if (position == 0)
            return false;
        if (auto *image = Window ? qobject_cast<TImage *>(Window->Object(compNo)) : nullptr)
            images->SetImage(image, position, false);
        // The result says only that the member exists. It is also true when the component has no
        // TImage to receive the picture.
        return true;
    }
    int FindImageMember(const QString &member) override
    {
        TImageRegistry *images = imageRegistry();
        return images ? namedMember(*images, member) : 0;
    }
    int ImageFormat(int position) override
    {
        TImageRegistry *images = imageRegistry();
        return images ? images->GetFormat(position) : 0;
    }
    QString ImageFile(int position) override
    {
        TImageRegistry *images = imageRegistry();
        // FileFromPosition reports a status through this variable; the script gets only the file
        // name, which is empty without an image registry.
        TFileStatus status = fsNone;
        return images ? images->FileFromPosition(position, faFirst, status) : QString();
    }
    QSize FrameTargetSize(int compNo) override
    {
        // An invalid size, -1 by -1 in Qt, stands for no target at all and so differs from a
        // target that is merely empty. Component 0 means the window's background, as in
        // PaintFrame.
        if (!Window)
            return {};
        if (compNo == 0)
            return Window->Form()->PaintBox1->size();
        QWidget *o = Window->Object(compNo);
        return o ? o->size() : QSize();
    }
    void PaintFrame(int compNo, const QImage &picture, const QRect &where) override
    {
        if (!Window)
            return;
        // On the background the picture keeps its own size and only the top left corner of the
        // rectangle counts; on an image component the width and height of the rectangle are passed
        // on for stretching.
        if (compNo == 0) {
            // The background keeps the picture until it is drawn anew.
            TPaintBox *box = Window->Form()->PaintBox1;
            QPainter painter(&box->Canvas());
            painter.drawImage(where.topLeft(), picture);
            // The painter lets go of the canvas before the box is asked to repaint.
            painter.end();
            box->update();
        } else if (auto *image = qobject_cast<TImage *>(Window->Object(compNo))) {
            StretchCanvasToImage(picture, image, where.x(), where.y(), where.width(), where.height());
        }
    }
    bool PlayerOpen(int compNo) override { return Window && Window->IsPlayerOpened(compNo); }
    int64_t PlayerPosition(int compNo) override
    {
        // A closed player gives 0, the same as one at its start; PlayerOpen tells the two apart.
        TMediaDevice *player = Window && Window->IsPlayerOpened(compNo) ? Window->ThePlayer(compNo) : nullptr;
        return player ? player->Position() : 0;
    }
    QString SlotFile(int slot, const QString &ext) override
    {
        TDatabase *db = Database();
        if (!db || !db->Filespace)
            return QString();
        // The primary file comes first and the secondary is the fallback. A name counts only if
        // the file is really on the disk: with the primary missing and the secondary present, the
        // secondary is returned.
        for (TFileAccessMode how : {faPrimaryNOP, faSecondary}) {
            const QString file = db->Filespace->GetFileSpaceFile(slot, ext, how);
            if (!file.isEmpty() && QFileInfo::exists(file))
                return file;
        }
        return QString();
    }
    void SetHitTest(int compNo, std::span<const QPoint> points) override
    {
        if (Window)
            Window->SetHitTest(compNo, points);
    }
    void SetDragMatch(TDragMatchMode mode, std::span<const int32_t> labels, std::span<const int32_t> images,
                      std::span<const QPoint> corners) override
    {
        if (Window)
            Window->SetDragMatch(mode, labels, images, corners);
    }
    void SetTransparentDrags(bool transparent) override
    {
        if (Window)
            Window->TransparentDrags = transparent;
    }
    void WaitForGrade(int compNo) override
    {
        // The clamp has to come before the narrowing to eight bits, or 256 would wrap to 0. A
        // negative number becomes 0, which ContinueScriptAfterGrade reads as not waiting.
        if (Window)
            Window->WaitGradeComp = uint8_t(std::clamp(compNo, 0, MaxComponents));
    }
};

TElWindScriptHost &windowScriptHost()
{
    // One host serves all element windows, so its Window is the one that started a script last.
    static TElWindScriptHost host;
    return host;
}

} // namespace

TScriptHost &ElementWindowScriptHost()
{
    return windowScriptHost();
}

void TElWind::SetScriptButtonState(int CompNo, int State)
{
    if (!validComponent(CompNo))
        return;
    auto *b = qobject_cast<QToolButton *>(Object(CompNo));
    if (!b)
        return;
    // Any state other than 0 counts as running: it selects the stop text and sets the Running
    // property to true.
    b->setText(State == 0 ? ComponentData->GetPlayButtonText(CompNo) : ComponentData->GetStopButtonText(CompNo));
    b->setProperty("Running", State != 0);
}

void TElWind::PlayScript(int CompNo)
{
    // Errors end here in a message, because an exception must not travel on into Qt's event
    // handling.
    try {
        if (!validComponent(CompNo) || ComponentData->GetScriptItem(CompNo) <= 0)
            return;
        TDatabase *db = Database();
        if (!db || !db->ScriptRegistry)
            return;
        // The interpreter is shared, so the old script has to end before another is loaded. Window
        // is changed only afterwards, so that anything asked of the host while stopping still
        // reaches the earlier window.
        StopScripts();
        StopPlayers();
        windowScriptHost().Window = this;
        // The button changes before the script runs; setting it after RunScript could overwrite a
        // state the script had set meanwhile. A failed load puts it back.
        SetScriptButtonState(CompNo, 1);
        const int slot = db->ScriptRegistry->SlotFromPosition(ComponentData->GetScriptItem(CompNo));
        if (Scripts().LoadScript(slot, CompNo))
            Scripts().RunScript();
        else
            SetScriptButtonState(CompNo, 0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error launching the script"), e);
    }
}

void TElWind::RunSlotScript(int Slot)
{
    windowScriptHost().Window = this;
    // Component 0 means that no button stands behind this script, so a failed load is told by a
    // message and not by resetting a button as in PlayScript.
    if (Scripts().LoadScript(Slot, 0))
        Scripts().RunScript();
    else
        InfoMsg(QStringLiteral("Cannot load script"));
}

void TElWind::StopScripts()
{
    try {
        if (Scripts().ScriptRunning)
            Scripts().StopScript();
        // The timer is stopped even when no script is running, so that a tick still pending cannot
        // reach the interpreter later.
        FForm->ScriptTimer->stop();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error terminating scripts"), e);
    }
}

void TElWind::PlayButtonClick(int CompNo)
{
    if (!validComponent(CompNo))
        return;
    switch (ComponentData->GetType(CompNo)) {
    case ctScript:
        // ScriptRunning belongs to the interpreter and not to one button. A click on script button
        // 2 while the script of button 1 runs therefore only stops that script; a second click
        // starts the other.
        if (Scripts().ScriptRunning)
            StopScripts();
        else
            PlayScript(CompNo);
        break;
    case ctBinary:
        ExecuteBinary(CompNo);
        break;
    default:
        break;
    }
}

void TElWind::ScriptTimerTimer()
{
    // Stopping comes first because the interpreter may start the timer again for its next line;
    // stopping afterwards would cancel that request and leave the script hanging.
    FForm->ScriptTimer->stop();
    Scripts().ScriptTimerTimer();
}

void TElWind::ScriptPlayEnded()
{
    Scripts().MediaNotify();
}

void TElWind::ContinueScriptAfterGrade()
{
    if (WaitGradeComp == 0)
        return;
    // The mark is cleared before the next line is scheduled, so a second call for the same wait
    // returns above and does not schedule another line.
    WaitGradeComp = 0;
    Scripts().ScheduleNextScriptLine();
}

void TElWind::EditScript(int CompNo)
{
    if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctScript)
        return;
    TDatabase *db = Database();
    auto *scripts = db ? dynamic_cast<TScriptRegistry *>(db->ScriptRegistry) : nullptr;
    if (!scripts)
        return;
    int member = ComponentData->GetScriptItem(CompNo);
    // A component without a script first gets a new registry member, whose number comes back in
    // member. If that fails, the component stays as it was.
    if (member <= 0) {
        if (!AddNewSlot(rtScript, member))
            return;
        if (ComponentData->SetScriptItem(CompNo, member))
            SetModified(ModifyFlags(modSource));
    }
    TScriptEditor editor(scripts, member, CompNo, FForm);
    ShowModal(&editor);
    // The editor may end on a different member than it was opened with. The link follows it,
    // whatever way the dialog was closed, and the element is marked modified only when
    // SetScriptItem reports a change.
    if (editor.ScriptItem > 0 && ComponentData->SetScriptItem(CompNo, editor.ScriptItem))
        SetModified(ModifyFlags(modSource));
}

void TElWind::SetPlayButtonText(int CompNo, const QString &Text)
{
    if (!validComponent(CompNo))
        return;
    ComponentData->SetPlayButtonText(CompNo, Text);
    SetModified(ModifyFlags(modSource));
    // State 0 makes the new play text visible on the button at once.
    SetScriptButtonState(CompNo, 0);
}

void TElWind::SetStopButtonText(int CompNo, const QString &Text)
{
    if (!validComponent(CompNo))
        return;
    ComponentData->SetStopButtonText(CompNo, Text);
    SetModified(ModifyFlags(modSource));
    SetScriptButtonState(CompNo, 1);
}

void TElWind::MIPlayButtonTextClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    QString text = ComponentData->GetPlayButtonText(c);
    if (InputTextDefault(QStringLiteral("Programmed component"), QStringLiteral("Play button text"), text))
        SetPlayButtonText(c, text);
}

void TElWind::MIStopButtonTextClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    QString text = ComponentData->GetStopButtonText(c);
    if (InputTextDefault(QStringLiteral("Programmed component"), QStringLiteral("Stop button text"), text))
        SetStopButtonText(c, text);
}

void TElWind::ExecuteBinary(int CompNo)
{
    if (!validComponent(CompNo))
        return;
    int member = ComponentData->GetProgramItem(CompNo);
    TDatabase *db = Database();
    auto *binaries = db ? dynamic_cast<TBinaryRegistry *>(db->BinaryRegistry) : nullptr;
    if (member > 0 && binaries)
        binaries->ExecuteBinaryFile(member);
}

void TElWind::ActivateOLE(int CompNo)
{
    // Activation goes out as a message and not as a direct call, and only for an OLE component
    // that has an object and is being edited.
    if (validComponent(CompNo) && ComponentData->GetType(CompNo) == ctOLE && ComponentData->GetOLEItem(CompNo) > 0
        && ComponentData->GetState(CompNo) == stEdit)
        post(WM_QV_ACTIVATEOLE, CompNo);
}

void TElWind::MIInsertOLEClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c) || ComponentData->GetType(c) != ctOLE)
        return;
    if (ComponentData->GetState(c) != stEdit)
        SetState(c, stEdit);
    // No OLE servers here: the insert-object dialog cannot run.
    ErrorMsg(QStringLiteral("OLE Error in Quorvalen"));
}

void TElWind::MIOLEPropertiesClick()
{
    InfoMsg(QStringLiteral("No object associated"));
}
