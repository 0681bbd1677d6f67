// The HTML components' host: the element window and the template window (an
// element window of its own) with their component states, current component,
// clicks, pasted pictures and component menu; the main window's commands that
// the components' keys run; the registry windows' shortcuts; and the windows
// whose clicks wait while a document loads.
#include "elementwindow/ElWindHosts.h"

#include "components/web/WebHost.h"
#include "contents/Contents.h"
#include "contents/browser/Browser.h"
#include "core/Services.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/widgets/StringGrid.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QMouseEvent>
#include <QPushButton>

namespace {

// The object keeps no window pointer. The windows are looked up again on each call, so they may be
// created or destroyed between calls. Methods that are given a window find its logic through
// logic(), which tells the element window from the template window, and a window that is neither
// gives false, 0 or no action.
class TElWindWebHost : public TWebHostServices {
public:
    QWidget *TemplateWindow() const override
    {
        TRegistryForm *templates = RegistryWindowOf(rtTemplate);
        return templates ? templates->TemplateWindow : nullptr;
    }

    int ComponentCount() const override
    {
        TElWind *w = ElWind();
        return w ? w->ComponentNo() : 0;
    }

    bool ComponentEdited(QWidget *window, int compNo) const override
    {
        TElWind *w = logic(window);
        // Component numbers start at 1. With three components, 1 to 3 go on to GetState, while 0
        // and 4 are answered here with false.
        if (!w || compNo < 1 || compNo > w->ComponentNo())
            return false;
        // A component being dragged counts as edited too, not just one open for typing.
        const TDisplayState state = w->ComponentData->GetState(compNo);
        return state == stEdit || state == stDrag;
    }

    bool ComponentVisible(QWidget *window, int compNo) const override
    {
        TElWind *w = logic(window);
        QWidget *object = w ? w->Object(compNo) : nullptr;
        return object && object->isVisible();
    }

    void ClearMustReloadComponents() override
    {
        if (TElWind *w = ElWind())
            w->MustReloadComponents = false;
    }

    // Everything that happens on the tree of a knowledge-tree window, and
    // the release of the left button on the element browser's grid (its
    // header included).
    bool KeepsMouseWhileLoading(QWidget *target, const QEvent *event) const override
    {
        // The event may arrive at an inner widget, such as a viewport or a header, so the walk
        // climbs from the target through its parents. The nearest knowledge tree or browser
        // decides, and the walk goes no further, even when the answer for a browser is false.
        for (QWidget *w = target; w; w = w->parentWidget()) {
            if (qobject_cast<TContentsTree *>(w))
                return true;
            if (auto *browser = qobject_cast<TBrowser *>(w)) {
                QWidget *grid = browser->StringGrid1;
                // isAncestorOf does not count the widget itself, hence the separate comparison
                // with the grid. The event type is tested before the cast because only a mouse
                // event may be read as QMouseEvent.
                return grid && (target == grid || grid->isAncestorOf(target))
                       && event->type() == QEvent::MouseButtonRelease
                       && static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton;
            }
        }
        return false;
    }

    void RepaintElementWindow() override
    {
        if (TElWind *w = ElWind())
            w->Form()->update();
    }

    QString SelectedText() const override { return Services().ElementWindow().GetSelectedText(0); }

    int DisplayedElement(QWidget *window) const override
    {
        // The window that owns the element window's dialogs is answered through the service. Other
        // windows go through logic(), which also finds the template window, and a null or foreign
        // window gives 0.
        TElementWindowServices &elements = Services().ElementWindow();
        if (window && elements.Exists() && window == elements.DialogOwner())
            return elements.TheElement();
        TElWind *w = logic(window);
        return w ? w->TheElement() : 0;
    }

    // The service interface is not itself a QObject type, so this casts across to the object
    // behind it. The result is null when the installed main-window services are not a QObject.
    QObject *MainWindow() const override { return dynamic_cast<QObject *>(&Services().MainWindow()); }

    QPushButton *LearnButton() const override
    {
        TElWind *w = ElWind();
        return w ? w->Form()->Learn : nullptr;
    }

    bool IsRegistryWindow(QWidget *window) const override { return qobject_cast<TRegistryForm *>(window); }

    void EnableRegistryShortcuts(QWidget *window, bool enable) override
    {
        if (auto *form = qobject_cast<TRegistryForm *>(window))
            form->EnableRegistryShortcuts(enable);
    }

    // Both window pointers are fetched first and may be null. A command whose window is absent is
    // dropped silently, so a key pressed while a window is closed does nothing. The two layout
    // commands at the end use neither pointer.
    void RunCommand(TWebCommand command) override
    {
        TElWind *w = ElWind();
        TQVMain *main = StartupWindows().QVMain.data();
        switch (command) {
        case TWebCommand::LearnOutstanding:
            if (w)
                w->BeginLearning(lmStandard);
            break;
        case TWebCommand::SaveEditors:
            if (w)
                w->SaveEditors();
            break;
        case TWebCommand::LinkFont:
            if (w)
                w->MILinkFontClick();
            break;
        case TWebCommand::IgnoreStyle:
            if (w)
                w->SetTextStyle(QStringLiteral("Ignore"));
            break;
        case TWebCommand::AddArticle:
            if (main)
                main->MIAddArticleClick();
            break;
        case TWebCommand::ElementParameters:
            if (main)
                main->ElementOperation(QStringLiteral("EditElementParameters"), false);
            break;
        case TWebCommand::Plan:
            if (main)
                main->MIPlanClick();
            break;
        case TWebCommand::FindElements:
            if (main)
                main->MIFindElementsClick();
            break;
        case TWebCommand::FindTexts:
            if (main)
                main->MIFindSubstringClick();
            break;
        case TWebCommand::WarriorLayout:
            if (main)
                main->WarriorLayout(false);
            break;
        case TWebCommand::DefaultLayout:
            ApplyDefaultLayout();
            break;
        case TWebCommand::NewLayout:
            AskNewLayout(true);
            break;
        }
    }

    void MakeCurrent(QWidget *window, int compNo) override
    {
        if (TElWind *w = logic(window))
            w->MakeCurrent(compNo);
    }

    void SetDragState(QWidget *window, int compNo) override
    {
        // The pointer is tested before ComponentNo() is called on it, and the number must lie
        // within 1 to ComponentNo() before the state is set.
        if (TElWind *w = logic(window); w && compNo >= 1 && compNo <= w->ComponentNo())
            w->SetState(compNo, stDrag);
    }

    // A click in a displayed HTML text is a click on its component.
    void ElementMouseDown(QWidget *window, QWidget *component, bool ctrl, int x, int y) override
    {
        // The click is passed on as a left click, with Ctrl as the one modifier that gets through.
        if (TElWind *w = logic(window))
            w->FormMouseDown(component, int(Qt::LeftButton), ctrl ? int(Qt::ControlModifier) : 0, x, y);
    }

    void PasteImage(QWidget *window, int compNo) override
    {
        if (TElWind *w = logic(window))
            w->PasteImage(compNo);
    }

    void LockReadPointOnSearch() override
    {
        if (TElWind *w = ElWind())
            w->LockReadPointOnSearch = true;
    }

    void PopupComponentMenu(QWidget *window, int compNo, const QPoint &globalPos) override
    {
        if (TElWind *w = logic(window))
            w->PopupComponentMenu(compNo, globalPos);
    }

    void ShowStatusText(const QString &text) override { Services().MainWindow().ShowStatusText(text); }

private:
    // The element window or the template window whose form window is; none
    // for another window.
    TElWind *logic(QWidget *window) const
    {
        // This test must come first. Without a template window TemplateWindow() is null, so a null
        // window would compare equal to it below and be used as a form.
        if (!window)
            return nullptr;
        TElWind *w = ElWind();
        if (w && window == w->Form())
            return w;
        // The cast relies on the comparison before it: a widget is treated as a TElWindForm only
        // once it is known to be the template window.
        if (window == TemplateWindow())
            return &static_cast<TElWindForm *>(window)->Logic();
        return nullptr;
    }
};

} // namespace

TWebHostServices &ElementWindowWebHost()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and is the same object at each call.
    static TElWindWebHost host;
    return host;
}
