#pragma once
// The typed files held in memory at one time (TTypedFile::Hold), written back
// together: a file whose held pages reach their budget first runs the
// checkpoint of the pass that holds it, which writes back the files its
// records point into, so that the files on disk agree with each other after
// a process that dies at any moment.
#include <functional>
#include <initializer_list>

class TTypedFile;

// Sets the checkpoint (empty: none); returns the one it replaces.
std::function<void()> SetHeldCheckpoint(std::function<void()> checkpoint);
// Writes back every held file but those given, in the order in which they
// were first held. Throws EWriteError.
void WriteBackHeldFiles(std::initializer_list<const TTypedFile *> except);
