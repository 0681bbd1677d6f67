// The asking windows' parts of link requests, reached through the caller of
// a request: the element window, the task manager, the tasklist editor and
// the main window. What a window does not offer yet does nothing here.
#include "registries/window/RegistryLinks.h"

#include "core/Services.h"
#include "elementwindow/ElWind.h"
#include "planning/TaskManager.h"
#include "planning/TasklistEditor.h"

namespace {

class TWindowLinkCallers : public TRegistryLinkCallers {
public:
    int ShownElement(QObject *caller) override
    {
        auto *w = dynamic_cast<TElWind *>(caller);
        return w ? w->TheElement() : 0;
    }
    void GoToElement(QObject *caller, int element) override
    {
        if (auto *w = dynamic_cast<TElWind *>(caller))
            w->NewElement(element);
    }
    void NewTemplate(QObject *caller, int posit, int mode) override
    {
        if (auto *w = dynamic_cast<TElWind *>(caller))
            w->NewTemplate(posit, mode);
    }
    void InsertLink(QObject *caller, int compNo, const QString &link) override
    {
        if (auto *w = dynamic_cast<TElWind *>(caller))
            w->InsertLink(compNo, link);
    }
    void NewRegistryLink(QObject *caller, int compNo, TRegistryType type, int posit) override
    {
        if (auto *w = dynamic_cast<TElWind *>(caller))
            w->NewRegistryLink(compNo, type, posit);
    }
    void NewSelectionLink(QObject *caller, TRegistryType type, int posit) override
    {
        if (auto *w = dynamic_cast<TElWind *>(caller))
            w->NewSelectionLink(type, posit);
    }
    void InsertHTMLImage(QObject *caller, int compNo, int posit) override
    {
        if (auto *w = dynamic_cast<TElWind *>(caller))
            w->InsertHTMLImage(compNo, posit);
    }
    void SelectNewTasklist(int posit) override { Services().Collection().AssignCurrentTasklist(posit); }
    void SelectDefaultConcept(int posit) override { Services().MainWindow().SelectDefaultConcept(posit); }
    void TransferTasklist(QObject *caller, int posit) override
    {
        if (auto *m = qobject_cast<TTaskManager *>(caller))
            m->TransferTasklist(posit);
    }
    void ChangeCategory(QObject *caller, int posit) override
    {
        if (auto *e = qobject_cast<TTasklistEditor *>(caller))
            e->ChangeCategory(posit, lsTasklistCategory);
    }
};

} // namespace

TRegistryLinkCallers &WindowLinkCallers()
{
    static TWindowLinkCallers callers;
    return callers;
}
