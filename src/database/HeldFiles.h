#pragma once
// The typed files held in memory at one time (TTypedFile::Hold), written back
// together: a file whose held pages reach their budget asks for the
// checkpoint of the pass that holds it, which runs between two elements of
// the pass (never inside a record write) and writes back every held file in
// the order that keeps the files on disk agreeing with each other after a
// process that dies at any moment.
#include <functional>
#include <initializer_list>

class TTypedFile;

// Sets the checkpoint (empty: none); returns the one it replaces.
std::function<void()> SetHeldCheckpoint(std::function<void()> checkpoint);
// Asks for the checkpoint when a pass has set one (true), for the pass to run
// at its next boundary; false without one (the caller writes back itself).
bool RequestHeldCheckpoint();
// Whether the checkpoint has been asked for since it last ran.
bool HeldCheckpointDue();
// Runs the checkpoint when it has been asked for, then lets go of the pages
// of the files that passed their budget. Throws what the checkpoint throws
// (it is asked for again then).
void RunDueHeldCheckpoint();
// Runs the checkpoint now, whether asked for or not.
void RunHeldCheckpoint();
// Writes back every held file but those given, in the order in which they
// were first held. Throws EWriteError.
void WriteBackHeldFiles(std::initializer_list<const TTypedFile *> except);
