#pragma once
// The services that the subsystems give each other for the whole run,
// installed once at start-up before anything uses them: the import and export
// code, the media helpers, the memory model, the planning, the statistics, the
// sleep log, the contents subsystem, and the element window's hosts of the HTML
// components and of the scripts. The element window, the main window and the
// collection object install their own services while they exist.
void InstallProgramServices();
