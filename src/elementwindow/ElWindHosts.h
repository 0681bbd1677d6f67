#pragma once
// The element window's answers to the components that it and the template
// window show: the HTML components' host and the scripts' host. The program
// installs both at start (InstallProgramServices); each finds the element
// window, the template window and the other windows it names when it is asked.
class TScriptHost;
class TWebHostServices;

TWebHostServices &ElementWindowWebHost();
TScriptHost &ElementWindowScriptHost();
