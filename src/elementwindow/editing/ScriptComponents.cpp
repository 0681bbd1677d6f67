// Components that run something: script buttons (one line of the script per
// tick of the window's script timer, one script at a time), binary buttons
// that start a program or open a file after the registry's safety question,
// and OLE components, which have no containers on this platform.
#include "elementwindow/ElWind.h"

#include "components/scripts/ScriptEditor.h"
#include "components/scripts/ScriptInterpreter.h"
#include "core/Messages.h"
#include "core/dialogs/InputDialogs.h"
#include "core/WindowMessages.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"
#include "platform/widgets/ModalPresenter.h"
#include "registries/Registry.h"
#include "registries/filespace/Filespace.h"
#include "registries/media/MediaRegistries.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// What scripts ask of the shown element, carried out by the element window
// (nothing once the window is gone).
class TElWindScriptHost : public TScriptHost {
public:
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
    void HideComponent(int compNo) override
    {
        if (Window)
            Window->HideComponent(compNo);
    }
    void ShowComponent(int compNo) override
    {
        if (Window)
            if (QWidget *o = Window->Object(compNo)) {
                o->show();
                o->raise();
            }
    }
    QString SlotFile(int slot, const QString &ext) override
    {
        TDatabase *db = Database();
        if (!db || !db->Filespace)
            return QString();
        for (TFileAccessMode how : {faPrimaryNOP, faSecondary}) {
            const QString file = db->Filespace->GetFileSpaceFile(slot, ext, how);
            if (!file.isEmpty() && QFileInfo::exists(file))
                return file;
        }
        return QString();
    }
};

TElWindScriptHost &windowScriptHost()
{
    static TElWindScriptHost host;
    return host;
}

} // namespace

void TElWind::SetScriptButtonState(int CompNo, int State)
{
    if (!validComponent(CompNo))
        return;
    auto *b = qobject_cast<QToolButton *>(Object(CompNo));
    if (!b)
        return;
    b->setText(State == 0 ? ComponentData->GetPlayButtonText(CompNo) : ComponentData->GetStopButtonText(CompNo));
    b->setProperty("Running", State != 0);
}

void TElWind::PlayScript(int CompNo)
{
    try {
        if (!validComponent(CompNo) || ComponentData->GetScriptItem(CompNo) <= 0)
            return;
        TDatabase *db = Database();
        if (!db || !db->ScriptRegistry)
            return;
        StopScripts();
        StopPlayers();
        windowScriptHost().Window = this;
        SetScriptHost(&windowScriptHost());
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

void TElWind::StopScripts()
{
    try {
        if (Scripts().ScriptRunning)
            Scripts().StopScript();
        FForm->ScriptTimer->stop();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error terminating scripts"), e);
    }
}

void TElWind::ToggleScript(int CompNo)
{
    if (Scripts().RunningScriptComponent() == CompNo && CompNo != 0)
        StopScripts();
    else
        PlayScript(CompNo);
}

void TElWind::PlayButtonClick(int CompNo)
{
    if (!validComponent(CompNo))
        return;
    switch (ComponentData->GetType(CompNo)) {
    case ctScript:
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
    FForm->ScriptTimer->stop();
    Scripts().ScriptTimerTimer();
}

void TElWind::ContinueScriptAfterGrade()
{
    if (!WaitGradeComp)
        return;
    WaitGradeComp = false;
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
    if (member <= 0) {
        if (!AddNewSlot(rtScript, member))
            return;
        if (ComponentData->SetScriptItem(CompNo, member))
            SetModified(ModifyFlags(modSource));
    }
    TScriptEditor editor(scripts, member, CompNo, FForm);
    ShowModal(&editor);
    if (editor.ScriptItem > 0 && ComponentData->SetScriptItem(CompNo, editor.ScriptItem))
        SetModified(ModifyFlags(modSource));
}

void TElWind::SetPlayButtonText(int CompNo, const QString &Text)
{
    if (!validComponent(CompNo))
        return;
    ComponentData->SetPlayButtonText(CompNo, Text);
    SetModified(ModifyFlags(modSource));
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
