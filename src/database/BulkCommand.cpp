/*
 * Nested scopes each raise and restore their own flag but share the outermost one, reached through
 * FRunning, which records new elements and announces them once in its destructor.
 */
#include "database/BulkCommand.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "database/seams/ContentsServices.h"

#include <utility>

TBulkCommandScope *TBulkCommandScope::FRunning = nullptr;

TBulkCommandScope::TBulkCommandScope(bool &flag) : FFlag(flag), FOld(std::exchange(flag, true))
{
    if (!FRunning) {
        FRunning = this;
        FOutermost = true;
    }
}

TBulkCommandScope::~TBulkCommandScope()
{
    FFlag = FOld;
    if (!FOutermost)
        return;
    // Cleared before the notices, so an ElementAdded call they cause records nothing.
    FRunning = nullptr;
    TellMadeElements();
}

void TBulkCommandScope::ElementAdded(int element, int parent)
{
    if (!FRunning || element <= 0)
        return;
    TBulkCommandScope &command = *FRunning;
    if (const auto at = command.FParents.constFind(parent); at != command.FParents.cend()) {
        // A later child overwrites its parent's slot: children 7 then 9 under parent 3 leave only
        // 9.
        command.FMade[*at] = element;
    } else {
        command.FParents.insert(parent, command.FMade.size());
        command.FMade.push_back(element);
    }
    command.FLast = element;
}

void TBulkCommandScope::TellMadeElements()
{
    if (FLast == 0)
        return;
    // A notice that fails is told; the elements stand made all the same.
    try {
        // FLast is skipped because NewParameters below handles it.
        for (const int element : FMade)
            if (element != FLast)
                ContentsServices().AddMissingNode(element);
        Services().MainWindow().NewParameters(FLast);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating element parameters"), &e);
    }
}
