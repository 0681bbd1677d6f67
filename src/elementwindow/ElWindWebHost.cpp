#include "elementwindow/ElWindWebHost.h"

#include "core/Services.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "registries/window/RegistryForm.h"

#include <QPushButton>

TElWind *TElWindWebHost::Own(QWidget *window) const
{
    return window == FWindow.Form() ? &FWindow : nullptr;
}

int TElWindWebHost::ComponentCount() const
{
    return FWindow.ComponentNo();
}

bool TElWindWebHost::ComponentEdited(QWidget *window, int compNo) const
{
    TElWind *w = Own(window);
    if (!w || compNo < 1 || compNo > w->ComponentNo())
        return false;
    const TDisplayState state = w->ComponentData->GetState(compNo);
    return state == stEdit || state == stDrag;
}

bool TElWindWebHost::ComponentVisible(QWidget *window, int compNo) const
{
    TElWind *w = Own(window);
    QWidget *object = w ? w->Object(compNo) : nullptr;
    return object && object->isVisible();
}

void TElWindWebHost::ClearMustReloadComponents()
{
    FWindow.MustReloadComponents = false;
}

void TElWindWebHost::RepaintElementWindow()
{
    FWindow.Form()->update();
}

QPushButton *TElWindWebHost::LearnButton() const
{
    return FWindow.Form()->Learn;
}

void TElWindWebHost::RunCommand(TWebCommand command)
{
    switch (command) {
    case TWebCommand::LearnOutstanding:
        FWindow.BeginLearning(lmStandard);
        break;
    case TWebCommand::SaveEditors:
        FWindow.SaveEditors();
        break;
    default:
        // The main window's and the editing commands come with their own
        // windows.
        break;
    }
}

void TElWindWebHost::MakeCurrent(QWidget *window, int compNo)
{
    if (TElWind *w = Own(window))
        w->MakeCurrent(compNo);
}

void TElWindWebHost::SetDragState(QWidget *window, int compNo)
{
    if (TElWind *w = Own(window); w && compNo >= 1 && compNo <= w->ComponentNo())
        w->SetState(compNo, stDrag);
}

void TElWindWebHost::ElementMouseDown(QWidget *window, QWidget *component, bool ctrl, int x, int y)
{
    if (TElWind *w = Own(window))
        w->FormMouseDown(component, int(Qt::LeftButton), ctrl ? int(Qt::ControlModifier) : 0, x, y);
}

void TElWindWebHost::LockReadPointOnSearch()
{
    FWindow.LockReadPointOnSearch = true;
}

void TElWindWebHost::ShowStatusText(const QString &text)
{
    Services().MainWindow().ShowStatusText(text);
}

bool TElWindWebHost::IsRegistryWindow(QWidget *window) const { return qobject_cast<TRegistryForm *>(window); }

void TElWindWebHost::EnableRegistryShortcuts(QWidget *window, bool enable)
{
    if (auto *form = qobject_cast<TRegistryForm *>(window))
        form->EnableRegistryShortcuts(enable);
}
