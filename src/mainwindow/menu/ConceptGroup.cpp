// The current concept group and the current tasklist: new elements go into
// the one and new tasks onto the other. Other windows fill their combo boxes
// with them here, change them and replace a choice being removed.
#include "mainwindow/menu/ConceptGroup.h"

#include "contents/BranchOperations.h"
#include "contents/Contents.h"
#include "core/Messages.h"
#include "core/dialogs/ComboBoxes.h"
#include "core/Services.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/menu/ElementTarget.h"
#include "mainwindow/startup/StartupWindows.h"
#include "database/seams/PlanningServices.h"
#include "registries/CallerType.h"
#include "registries/Concept.h"
#include "registries/RegistryCombo.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QComboBox>
#include <QVariant>
#include <functional>

void FillConceptCombo(TDatabase &Db, QComboBox *Combo, int &SelectedConcept)
{
    if (!Combo)
        return;
    // Setting the texts applies nothing.
    TComboGuardScope guard;
    try {
        Combo->clear();
        // Tag starts at 0, so a failure further on does not leave the position of an earlier
        // choice in the box.
        Combo->setProperty("Tag", 0);
        TConceptRegistry *registry = Db.ConceptRegistryExt();
        // Caught at the end of this function: the user gets the message and the box stays empty.
        if (!registry)
            throw std::runtime_error("no concept registry");
        // When the current group is the one selected, it is reset first and read again from the
        // registry in the loop. If its position turns out to be deleted or out of range, the reset
        // record remains instead of outdated data.
        if (SelectedConcept == CurrentConceptNo)
            registry->InitConcept(CurrentConcept, false);
        TRegistryFilesScope files(registry);
        bool matched = false;
        const int last = registry->GetLastPosition();
        for (int p = 1; p <= last; ++p) {
            if (registry->IsDeleted(p))
                continue;
            // Positions are handed over as copies, here and for the name, so p stays intact even
            // if a call changes its argument.
            int position = p;
            TConcept record = registry->GetConcept(position);
            if (!Db.VerifyConcept(record, false))
                registry->WriteConcept(p, record);
            int named = p;
            const QString name = registry->GetName(named);
            // Deleted positions leave gaps, so a line's index is not its position. With positions
            // 1 and 3 in use and 2 deleted, the lines have the indexes 0 and 1 but the data 1 and
            // 3. Read the data to find the group.
            Combo->addItem(name, p);
            if (p == SelectedConcept) {
                Combo->setCurrentIndex(Combo->count() - 1);
                Combo->setEditText(name);
                Combo->setProperty("Tag", p);
                matched = true;
            }
            if (p == CurrentConceptNo)
                CurrentConcept = record;
        }
        if (!matched) {
            const QString text = SelectedConcept != 0
                                     ? QStringLiteral("#deleted concept# (Pos=%1)").arg(SelectedConcept)
                                     : QStringLiteral("None");
            // QComboBox can make the first line added to it current by itself. Without this an
            // unlisted group would look like a choice of the first one.
            Combo->setCurrentIndex(-1);
            // A box without an edit field ignores setEditText, but it shows its placeholder while
            // no line is current.
            if (Combo->isEditable())
                Combo->setEditText(text);
            else
                Combo->setPlaceholderText(text);
            Combo->setProperty("Tag", 0);
            // SelectedConcept belongs to the caller. It is cleared last because the text above
            // still needs the old position.
            SelectedConcept = 0;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting category combo"), &e);
    }
}

void FillTaskCombo(TDatabase &Db, QComboBox *ComboBox)
{
    // As in FillConceptCombo, the guard keeps the filling from counting as a choice made by the
    // user.
    TComboGuardScope guard;
    FillRegistryCombo(ComboBox, Db.TasklistRegistry, CurrentTasklistNo);
}

void TQVMain::SetConceptCombo(QComboBox *Combo, int &SelectedConcept)
{
    if (FDatabase)
        FillConceptCombo(*FDatabase, Combo, SelectedConcept);
}

void TQVMain::SelectDefaultConcept(int Posit)
{
    TConceptRegistry *registry = FDatabase ? FDatabase->ConceptRegistryExt() : nullptr;
    if (!registry)
        return;
    int position = Posit;
    TConcept record = registry->GetConcept(position);
    // The record is checked, and stored if it had to be repaired, before it becomes the current
    // one. CurrentConcept and the registry therefore start out equal.
    if (!FDatabase->VerifyConcept(record, false))
        registry->WriteConcept(Posit, record);
    CurrentConceptNo = Posit;
    CurrentConcept = record;
    TElementTarget &target = ElementTarget();
    // The element window moves to the last element of the group's branch. A result of 0 or less
    // means there is none, and the shown element stays.
    if (const int last = FDatabase->GetLastBranchElement(record.Hook); last > 0)
        target.NewElement(last);
    Services().ElementWindow().DisplayCurrentConcept(CurrentConceptNo);
}

void TQVMain::VerifyCurrentConcept()
{
    try {
        TConceptRegistry *registry = FDatabase ? FDatabase->ConceptRegistryExt() : nullptr;
        if (!registry)
            return;
        // The check works on CurrentConcept itself, so a repair reaches the copy in memory as well
        // as the registry.
        if (!FDatabase->VerifyConcept(CurrentConcept, false))
            registry->WriteConcept(CurrentConceptNo, CurrentConcept);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot verify current concept"), &e);
    }
}

namespace {

// Another member of the registry than From becomes current (the first one
// not deleted); with no member left, the message.
void replaceRemoved(TRegistry *registry, int From, const QString &noneLeft, const QString &failure,
                    const std::function<void(int)> &select)
{
    try {
        if (!registry)
            return;
        if (registry->RegistrySize[0] < 1) {
            ErrorMsg(noneLeft);
            return;
        }
        const int last = registry->GetLastPosition();
        // The lowest usable position wins. With From 1 and position 2 deleted, 3 is chosen; with
        // From 3, it is 1. An exception thrown by select is reported here with the caller's
        // failure text.
        for (int p = 1; p <= last; ++p)
            if (p != From && !registry->IsDeleted(p)) {
                select(p);
                return;
            }
    } catch (const std::exception &e) {
        ErrorMsgExc(failure, &e);
    }
}

} // namespace

void TQVMain::ChangeConcept(int From)
{
    // Without a collection object the registry is null and replaceRemoved returns without a
    // message.
    replaceRemoved(FDatabase ? FDatabase->ConceptRegistry : nullptr, From,
                   QStringLiteral("Cannot change concept! Only one concept available"),
                   QStringLiteral("Error changing category"), [this](int p) { SelectDefaultConcept(p); });
}

void TQVMain::ChangeTasklist(int From)
{
    replaceRemoved(FDatabase ? FDatabase->TasklistRegistry : nullptr, From,
                   QStringLiteral("Cannot change tasklist! Only one tasklist available"),
                   QStringLiteral("Error changing tasklist"), [this](int p) { SelectNewTasklist(p); });
}

void TQVMain::SetTaskCombo(QComboBox *ComboBox)
{
    if (FDatabase)
        FillTaskCombo(*FDatabase, ComboBox);
}

void TQVMain::SelectNewTasklist(int Posit)
{
    if (FDatabase && FDatabase->Opened())
        FDatabase->AssignCurrentTasklist(Posit);
}

void TQVMain::MICreateConceptClick()
{
    // The cast gives null when there is no contents window, and the command then does nothing. The
    // last argument tells a concept group (false) from a tasklist (true, in the method below).
    if (auto *contents = qobject_cast<TContents *>(StartupWindows().Contents.data()))
        CreateConceptBranch(*contents, contents->CurrentElementNo(), false);
}

void TQVMain::MICreateTasklistClick()
{
    if (auto *contents = qobject_cast<TContents *>(StartupWindows().Contents.data()))
        CreateConceptBranch(*contents, contents->CurrentElementNo(), true);
}

void TQVMain::TasklistButtonClick()
{
    // The registry window must be open before it can be looked up. The link then carries the
    // purpose, a choice of the default tasklist, together with the present one.
    if (!OpenReg(rtTasklist))
        return;
    if (TRegistryForm *form = RegistryWindowOf(rtTasklist))
        form->OpenRegistryLink(lsDefaultTasklist, this, 0, 0, CurrentTasklistNo);
}
