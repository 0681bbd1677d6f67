#pragma once
// The numbers of the program's own window messages. A window asks another (or
// itself) for work to be done after the current event with one of these: the
// message number n travels as the event type QEvent::User + n, carrying two
// parameters (TWindowMessage and PostWindowMessage, platform/EventHold.h). The
// numbers are offsets from the first user message, 1024 on the system the
// messages were first numbered for, so message 1049 is number 25.
//
// Where a message carries an element, LParam holds it, and a handler that runs
// after the user moved on to another element does nothing (or says so).

// ---- Handled by the element window ----
inline constexpr int WM_QV_PLAYCOMPONENT = 1;        // WParam the component
inline constexpr int WM_QV_STARTAUTOPLAY = 3;        // LParam the element
inline constexpr int WM_QV_GOTOELEMENT = 5;          // LParam the element
inline constexpr int WM_QV_REPETITIONFEEDBACK = 11;
inline constexpr int WM_QV_UNTRANSLATE = 15;
inline constexpr int WM_QV_RUNSCRIPT = 16;           // LParam the file-space slot
inline constexpr int WM_QV_OPENREGISTRYLINK = 18;    // WParam the registry type, LParam the member
inline constexpr int WM_QV_TRANSLITERATESTEP = 19;   // WParam the component
inline constexpr int WM_QV_CONTINUELEARNING = 22;
inline constexpr int WM_QV_DISMISSELEMENT = 23;
inline constexpr int WM_QV_CHILDREMOVED = 24;        // LParam the element
inline constexpr int WM_QV_ACTIVATEOLE = 26;         // WParam the component
inline constexpr int WM_QV_FORGET = 31;              // WParam 1: automatic
inline constexpr int WM_QV_EDITMODE = 32;
inline constexpr int WM_QV_DELETEELEMENT = 33;
inline constexpr int WM_QV_SELECTREADPOINT = 35;     // LParam the element
inline constexpr int WM_QV_POSTPONE = 36;            // WParam 1: automatic
inline constexpr int WM_QV_LEECHALERT = 38;
inline constexpr int WM_QV_OPENPLAN = 43;
inline constexpr int WM_QV_VIEWSOURCE = 44;
inline constexpr int WM_QV_FILTERHTML = 45;
inline constexpr int WM_QV_RESTOREFOCUS = 46;        // LParam the element
inline constexpr int WM_QV_CONTINUEREPETITIONS = 47;
inline constexpr int WM_QV_COMPONENTMODIFIED = 48;   // WParam 1: modified, LParam the element
inline constexpr int WM_QV_DONE = 49;                // LParam the element
inline constexpr int WM_QV_LOADRTFINTOHTML = 50;     // WParam the component, LParam the element
inline constexpr int WM_QV_OPENCOMPONENTFILE = 51;   // WParam the component
inline constexpr int WM_QV_FORCEREPETITION = 52;     // LParam the element
inline constexpr int WM_QV_HISTORYBACK = 53;         // LParam the element
inline constexpr int WM_QV_HISTORYFORWARD = 54;
inline constexpr int WM_QV_GOTOPARENT = 55;
inline constexpr int WM_QV_OPENSLOTFILE = 56;        // LParam the file-space slot
inline constexpr int WM_QV_MARKMAILFRAGMENT = 59;    // WParam the component, LParam the element
inline constexpr int WM_QV_NEXTCOMPONENT = 60;
inline constexpr int WM_QV_ESCAPE = 66;
inline constexpr int WM_QV_LATERTODAY = 67;
inline constexpr int WM_QV_PASTE = 69;               // WParam the component
inline constexpr int WM_QV_RELOADCOMPONENT = 70;     // WParam the component, LParam the element
inline constexpr int WM_QV_APPLYDEFAULTLAYOUT = 73;

// ---- Handled by the main window ----
inline constexpr int WM_QV_SETLEVEL = 12;            // WParam the user level
inline constexpr int WM_QV_SHOWQOD = 13;
inline constexpr int WM_QV_DATEWARNING = 14;
inline constexpr int WM_QV_IMPORTTRANSFER = 17;
inline constexpr int WM_QV_SHOWFIRSTELEMENT = 25;
inline constexpr int WM_QV_PARAMETERSCHANGED = 28;   // LParam the element
inline constexpr int WM_QV_OPENREGISTRYAT = 39;      // WParam the registry type, LParam the member
inline constexpr int WM_QV_FAVORITES = 63;
inline constexpr int WM_QV_RESTOREFROMTRAY = 64;
inline constexpr int WM_QV_MERCY = 65;

// ---- Handled by other windows ----
inline constexpr int WM_QV_RESIZEWORKLOAD = 4;       // the workload window, to itself
inline constexpr int WM_QV_CLOSECONTENTS = 20;       // the knowledge-tree window
inline constexpr int WM_QV_TEMPLATEOPERATION = 21;   // the knowledge-tree window, LParam the member
inline constexpr int WM_QV_SORTBROWSER = 27;         // an element browser, LParam the grid column
inline constexpr int WM_QV_SIMULATIONSTEP = 29;      // the learning simulation, to itself
inline constexpr int WM_QV_REFRESHBROWSER = 30;      // an element browser
inline constexpr int WM_QV_SETPLAYERBUTTONS = 41;    // every sound and video player
inline constexpr int WM_QV_UPDATEPLAN = 42;          // the plan window
inline constexpr int WM_QV_SETUPPLAYER = 57;         // a video player
inline constexpr int WM_QV_MERGEREFERENCES = 58;     // the knowledge-tree window, LParam the member
inline constexpr int WM_QV_MOVENODES = 61;           // the knowledge-tree window
inline constexpr int WM_QV_INSERTPICTURES = 62;      // the knowledge-tree window, LParam the member
inline constexpr int WM_QV_CLEARHINT = 68;           // the status bar
inline constexpr int WM_QV_SETREFERENCES = 71;       // the knowledge-tree window, LParam the member
inline constexpr int WM_QV_SETCONCEPTGROUP = 72;     // the knowledge-tree window, LParam the member
