#pragma once
// Link requests to a registry window: another window puts the registry window
// into link mode with a request of some kind, and accepting a member hands the
// member back by that kind. The window keeps the pending request; what each
// kind does with the chosen member is here, and the asking windows' own parts
// come through TRegistryLinkCallers.
#include "core/ServiceTypes.h"
#include "registries/CallerType.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

class TDatabase;

// A pending request (LinkStatus 0) or none (1). The caller is held guarded:
// a window closed meanwhile reads as null.
struct TRegistryLinkRecord {
    uint8_t LinkStatus = 1;
    TCallerType CallerType = lsTemplateApply;
    QPointer<QObject> Caller;
    int CallerElementNo = 0;
    uint8_t CallerCompNo = 0;
    int OldLink = 0;
};

// What the asking windows do with an accepted member. The windows' own parts
// implement every operation (WindowLinkCallers); tests install recording
// doubles (SetRegistryLinkCallers).
class TRegistryLinkCallers {
public:
    virtual ~TRegistryLinkCallers() = default;
    // ---- The element window that asked ----
    // The element it shows now, and going back to an element.
    virtual int ShownElement(QObject *caller) = 0;
    virtual void GoToElement(QObject *caller, int element) = 0;
    // Applies template posit (mode 0 apply, 1 merge, 2 add).
    virtual void NewTemplate(QObject *caller, int posit, int mode) = 0;
    // Links component compNo to member posit of the registry type.
    virtual void NewRegistryLink(QObject *caller, int compNo, TRegistryType type, int posit) = 0;
    // Applies member posit to the selected components.
    virtual void NewSelectionLink(QObject *caller, TRegistryType type, int posit) = 0;
    // Replaces the background image link oldLink by posit.
    virtual void NewBackgroundLink(QObject *caller, int oldLink, int posit) = 0;
    // Inserts a link text, or an image member, into HTML component compNo.
    virtual void InsertLink(QObject *caller, int compNo, const QString &link) = 0;
    virtual void InsertHTMLImage(QObject *caller, int compNo, int posit) = 0;
    // ---- Other windows ----
    // The knowledge tree moves its selection under the hook of concept group
    // posit.
    virtual void MoveElementToConceptGroup(QObject *caller, int posit) = 0;
    // A browser moves its elements to category posit.
    virtual void TransferBrowserToCategory(QObject *caller, int posit) = 0;
    // The main window's current tasklist and default concept.
    virtual void SelectNewTasklist(int posit) = 0;
    virtual void SelectDefaultConcept(int posit) = 0;
    // The main window makes another tasklist, or default concept, current
    // (before the one at from is deleted).
    virtual void ChangeTasklist(int from) = 0;
    virtual void ChangeConcept(int from) = 0;
    // The task manager moves the current tasklist's tasks to tasklist posit.
    virtual void TransferTasklist(QObject *caller, int posit) = 0;
    // The tasklist editor takes category posit.
    virtual void ChangeCategory(QObject *caller, int posit) = 0;
    // The concept editor takes template posit for the kind (a concept
    // template request); false when the caller is no concept editor.
    virtual bool ChangeTemplate(QObject *caller, int posit, TCallerType kind) = 0;
    // The text import dialog takes template posit as import template
    // templateNo.
    virtual void SetImportTemplate(QObject *caller, int posit, const QString &shortName, int templateNo) = 0;

    // ---- The element window, for the registry window's own commands ----
    // The program's element window (null when there is none).
    virtual QObject *ElementWindow() = 0;
    // Its element gets reference posit.
    virtual void SetReferenceNo(QObject *window, int posit) = 0;
    // Appends a new topic as the current leaf's sibling; false when refused.
    virtual bool AppendElementExt(QObject *window) = 0;
    // The component (chosen or created) that takes a member of the type; 0
    // for none.
    virtual int GetComponentToInsert(QObject *window, TComponentType type, bool confirm, double fraction,
                                     const QString &name) = 0;
    virtual void BringToFront(QObject *window) = 0;
    // Begins learning in neural mode.
    virtual void BeginNeuralLearning(QObject *window) = 0;
    // Saves the element as a template; its position, 0 when none.
    virtual int SaveAsTemplate(QObject *window) = 0;
    // The knowledge tree creates a concept group (or tasklist) branch; the new
    // member's position, 0 when none.
    virtual int CreateConceptBranch(bool isTasklist) = 0;
};

TRegistryLinkCallers &RegistryLinkCallers();
// The windows' own parts (the callers used when none are installed).
TRegistryLinkCallers &WindowLinkCallers();
// Installs callers (null: the windows' own again).
void SetRegistryLinkCallers(TRegistryLinkCallers *callers);

// The link texts that the collection's hyperlink handler recognises:
// "QuorvalenRegistryMember=(p,text)" and "QuorvalenSlotFile=(slot)".
QString RegistryMemberLinkText(int posit);
QString SlotFileLinkText(int slot);

// The message number that a kind posts to its caller with the member as
// LParam (0 for kinds that post nothing).
int RegistryLinkMessage(TCallerType kind);

// Hands member posit of the registry of type to the request's caller by the
// request's kind. Throws on failure; the caller of this reports it.
void PerformRegistryLink(const TRegistryLinkRecord &request, int posit, TRegistryType type, TDatabase &db,
                         TRegistryLinkCallers &callers);
