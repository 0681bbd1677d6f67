// The asking windows' parts of link requests, reached through the caller of
// a request: the element window, the knowledge tree, the browsers, the task
// manager, the tasklist editor, the concept editor, the text import dialog
// and the main window. A request whose caller is gone does nothing.
#include "registries/window/RegistryLinks.h"

#include "contents/BranchOperations.h"
#include "contents/Contents.h"
#include "contents/browser/Browser.h"
#include "contents/concepts/ConceptEditor.h"
#include "core/Services.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "exchange/text/QAImportDialog.h"
#include "planning/TaskManager.h"
#include "planning/TasklistEditor.h"

namespace {

// Windows arrive as plain QObject pointers, so the window methods cast to the type they need. The
// cast gives null both for a caller that is gone and for a window of another kind, and the method
// then does nothing or returns 0 or false. The object holds no state of its own.
class TWindowLinkCallers : public TRegistryLinkCallers {
public:
    int ShownElement(QObject *caller) override
    {
        // The result is 0 when the caller is no element window, so code comparing it with a
        // remembered element number sees a difference.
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
    void NewBackgroundLink(QObject *caller, int oldLink, int posit) override
    {
        if (auto *w = dynamic_cast<TElWind *>(caller))
            w->NewBackgroundLink(oldLink, posit);
    }
    void InsertHTMLImage(QObject *caller, int compNo, int posit) override
    {
        if (auto *w = dynamic_cast<TElWind *>(caller))
            w->InsertHTMLImage(compNo, posit);
    }
    void MoveElementToConceptGroup(QObject *caller, int posit) override
    {
        if (auto *tree = qobject_cast<TContents *>(caller))
            tree->MoveElementToConceptGroup(posit);
    }
    // The browser moves to a branch of the knowledge tree, not to a concept member, so the member
    // position is first turned into that concept's Hook. Without an open database, a concept
    // registry or a positive hook, the browser stays as it is.
    void TransferBrowserToCategory(QObject *caller, int posit) override
    {
        auto *browser = qobject_cast<TBrowser *>(caller);
        TDatabase *db = Database();
        TConceptRegistry *concepts = db ? db->ConceptRegistryExt() : nullptr;
        if (!browser || !concepts)
            return;
        // The lookup works on a local copy, so posit itself stays untouched.
        int p = posit;
        if (const int hook = concepts->GetConcept(p).Hook; hook > 0)
            browser->TransferBrowserToBranch(hook);
    }
    void SelectNewTasklist(int posit) override { Services().Collection().AssignCurrentTasklist(posit); }
    void SelectDefaultConcept(int posit) override { Services().MainWindow().SelectDefaultConcept(posit); }
    void ChangeTasklist(int from) override { Services().MainWindow().ChangeTasklist(from); }
    void ChangeConcept(int from) override { Services().MainWindow().ChangeConcept(from); }
    void TransferTasklist(QObject *caller, int posit) override
    {
        if (auto *m = qobject_cast<TTaskManager *>(caller))
            m->TransferTasklist(posit);
    }
    void ChangeCategory(QObject *caller, int posit) override
    {
        // The editor's ChangeCategory also takes a request kind. This path stands for one kind
        // only, so the kind is fixed here instead of being passed in.
        if (auto *e = qobject_cast<TTasklistEditor *>(caller))
            e->ChangeCategory(posit, lsTasklistCategory);
    }
    void SetImportTemplate(QObject *caller, int posit, const QString &shortName, int templateNo) override
    {
        // The dialog takes the template number before the short name, the reverse of this
        // interface's order.
        if (auto *d = dynamic_cast<TImportTXTDlg *>(caller))
            d->SetImportTemplate(posit, templateNo, shortName);
    }

    // The result tells only whether the caller was a concept editor, not what the editor did with
    // the template.
    bool ChangeTemplate(QObject *caller, int posit, TCallerType kind) override
    {
        auto *e = qobject_cast<TConceptEditor *>(caller);
        if (!e)
            return false;
        e->ChangeTemplate(posit, kind);
        return true;
    }

    QObject *ElementWindow() override { return ElWind(); }
    void SetReferenceNo(QObject *window, int posit) override
    {
        auto *w = dynamic_cast<TElWind *>(window);
        TDatabase *db = OpenCollection();
        // A reference is stored for an element number, so a window showing no element (0 or less)
        // is left alone.
        if (!w || !db || w->TheElement() <= 0)
            return;
        // The database is written first and the window refreshed after it, so that the refresh can
        // pick up the new reference.
        db->SetReferenceNo(w->TheElement(), posit);
        w->RefreshElement();
    }
    bool AppendElementExt(QObject *window) override
    {
        auto *w = dynamic_cast<TElWind *>(window);
        // AppendElement answers with a number; anything not above 0 counts as refused.
        return w && w->AppendElement(etTopic, false) > 0;
    }
    int GetComponentToInsert(QObject *window, TComponentType type, bool confirm, double fraction,
                             const QString &name) override
    {
        auto *w = dynamic_cast<TElWind *>(window);
        if (!w)
            return 0;
        // The window's method takes a proposed name and a new-component flag as variables. Both
        // are locals here and are dropped afterwards: the asker learns only the component number.
        QString proposed = name;
        bool isNew = false;
        return w->GetComponentToInsert(0, type, confirm, fraction, proposed, isNew);
    }
    void BringToFront(QObject *window) override
    {
        if (auto *w = dynamic_cast<TElWind *>(window))
            w->BringToFront();
    }
    void BeginNeuralLearning(QObject *window) override
    {
        if (auto *w = dynamic_cast<TElWind *>(window))
            w->BeginLearning(lmNeural);
    }
    int SaveAsTemplate(QObject *window) override
    {
        auto *w = dynamic_cast<TElWind *>(window);
        return w ? w->SaveAsTemplate(false) : 0;
    }
    int CreateConceptBranch(bool isTasklist) override
    {
        TContents *tree = MainContentsWindow();
        // The leading :: selects the free function; inside the class the bare name would find this
        // method instead.
        return tree ? ::CreateConceptBranch(*tree, 1, isTasklist) : 0;
    }
};

} // namespace

TRegistryLinkCallers &WindowLinkCallers()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static TWindowLinkCallers callers;
    return callers;
}
