#pragma once
// The services that the subsystems give each other for the whole run,
// installed once at start-up before anything uses them: the import and export
// code, the media helpers, the memory model, the planning, the statistics, the
// sleep log and the contents subsystem. The element window, the main window
// and the collection object install their own while they exist.
void InstallProgramServices();
