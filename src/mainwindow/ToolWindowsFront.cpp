// Bringing forward the first open tool window, in the order that follows the
// core's dialogs (BringDialogToFront): the priority dialog, the web import
// dialog with its concept box, the element parameters, the commander ... and
// last the registry window.
#include "mainwindow/QVMain.h"

#include "components/editors/SpellCheck.h"
#include "contents/LeechManager.h"
#include "contents/TargetChooser.h"
#include "contents/concepts/ConceptSelectBox.h"
#include "contents/search/FindDlg.h"
#include "contents/search/ReplaceDlg.h"
#include "core/WindowPlacement.h"
#include "core/files/FileBrowser.h"
#include "elementwindow/ElParamDlg.h"
#include "exchange/text/QAImportDialog.h"
#include "exchange/web/WebImportDialog.h"
#include "mainwindow/dialogs/CommanderDlg.h"
#include "mainwindow/dialogs/ThemeTestDlg.h"
#include "mainwindow/options/Options.h"
#include "mainwindow/startup/AboutBox.h"
#include "mainwindow/startup/StartupWindows.h"
#include "memory/priority/PriorityDialog.h"
#include "memory/scheduling/SortDialogs.h"
#include "planning/PlanWindow.h"
#include "planning/TaskManager.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "sleep/window/SleepForm.h"
#include "statistics/analysis/AnalysisDlg.h"
#include "statistics/analysis/RotateForm.h"
#include "statistics/workload/Workload.h"

#include <QApplication>

namespace {

// A window counts while it is shown (a minimised one too); a window kept
// hidden between its uses is not open.
QWidget *shown(QWidget *w)
{
    return w && w->window()->isVisible() ? w->window() : nullptr;
}

// The shown window of a kind that the program keeps no reference to (the
// modal dialogs live while they are open).
template <class T>
QWidget *shownOfKind()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (dynamic_cast<T *>(w) && w->isVisible())
            return w;
    return nullptr;
}

// The registry window to bring forward: the active one, else the last shown
// one, else any shown one.
QWidget *shownRegistryWindow()
{
    TRegistryWindowTable &table = RegistryWindows();
    for (TRegistryForm *w : {table.Active.data(), table.LastShown.data()})
        if (QWidget *open = shown(w))
            return open;
    for (const QPointer<TRegistryForm> &w : table.Windows)
        if (QWidget *open = shown(w.data()))
            return open;
    return nullptr;
}

} // namespace

bool TQVMain::BringToolWindowToFront()
{
    if (QWidget *priority = shownOfKind<TPriorityDlg>()) {
        ForceForegroundWindow(priority);
        return true;
    }
    if (QWidget *web = shown(WebDlg())) {
        ForceForegroundWindow(web);
        if (TConceptSelectBox *box = ConceptSelectBox(); box && box->isVisible()) {
            ForceForegroundWindow(box);
            if (box->isEnabled())
                box->setFocus();
        }
        return true;
    }
    const std::initializer_list<QWidget *(*)()> tools = {
        [] { return shown(ElParamDlg()); },
        [] { return shown(StartupWindows().CommanderDlg.data()); },
        &shownOfKind<TSpellDlg>,
        &shownOfKind<TThemeTestDlg>,
        [] { return shown(ReplaceDialog()); },
        [] { return shown(FindDialog()); },
        &shownOfKind<TRepSortDlg>,
        &shownOfKind<TImportTXTDlg>,
        [] { return shown(OptionsWindow()); },
        &shownOfKind<TTargetDlg>,
        &shownOfKind<TSleepForm>,
        [] { return shown(PlanDlg.data()); },
        [] { return shown(TaskManager.data()); },
        &shownOfKind<TAboutBox>,
        [] { return shown(AnalysisDlg()); },
        [] { return shown(RotateForm()); },
        [] { return shown(FileBrowser); },
        &shownOfKind<TLeechManagerDlg>,
        [] { return shown(WorkloadWindow()); },
    };
    for (QWidget *(*find)() : tools)
        if (QWidget *w = find()) {
            ForceForegroundWindow(w);
            return true;
        }
    if (QWidget *registry = shownRegistryWindow()) {
        ForceForegroundWindow(registry);
        return true;
    }
    return false;
}
