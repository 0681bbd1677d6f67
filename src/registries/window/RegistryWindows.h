#pragma once
// The registry windows as a whole: at most one window per registry type, the
// set of types whose window is open, the active and the last shown window,
// the requested position of the next window, the cascade of open windows and
// the layout they share (kept in the collection settings' registry-window
// placement). Beside them, the rules the windows apply that need no window:
// placement, the caption, which commands a type offers and the scroll bar's
// scale.
#include "core/ServiceTypes.h"
#include "database/CollectionSettings.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QWidget;
class TRegistryForm;

struct TRegistryWindowTable {
    // The window of each registry type (null while closed).
    std::array<QPointer<TRegistryForm>, RegistryTypeCount> Windows;
    // The types whose window is open, one bit per type.
    uint32_t OpenTypes = 0;
    QPointer<TRegistryForm> Active;
    QPointer<TRegistryForm> LastShown;
    // The point at which the next window opens (0, 0 when none).
    int RequestedLeft = 0;
    int RequestedTop = 0;
    // The windows placed since the last one closed (0 to 255).
    int CascadeCount = 0;
};

// The process-wide table (cleared at program start and by tests).
TRegistryWindowTable &RegistryWindows();
void ClearRegistryWindows();
bool RegistryTypeOpen(int type);
void AddOpenRegistryType(int type);
void RemoveOpenRegistryType(int type);
// The window of the type; null when none is open.
TRegistryForm *RegistryWindowOf(int type);
// The concept and tasklist editors ask for a registry at a screen point;
// the request holds for the next OpenRegistryWindow only.
void RequestRegistryPosition(int left, int top);

// ---- Opening and closing ----

// Shows the window of the type on subset subsetNo: brings an open one forward
// and switches its subset, or creates one owned by owner, sets it up, shows it
// and brings it to the front. False, after "Cannot open registry", when it
// could not be shown.
bool OpenRegistryWindow(int type, int subsetNo, QWidget *owner);
// Opens the window of the type and positions its list on member position.
bool OpenRegistryWindowAt(int type, int position, QWidget *owner);
// Closes every open window in type order, then clears the active window; the
// first failure shows "Error closing registry windows" with its text and
// stops.
void CloseRegistryWindows();

// ---- Placement ----

struct TRegistryPlacementInput {
    TRegistryWindowPlacement Layout;
    // The element window's size (stands in for a stored size of 0).
    QSize ElementWindow;
    QSize Screen;
    int RequestedLeft = 0;
    int RequestedTop = 0;
    int CascadeCount = 0;
};
struct TRegistryPlacement {
    bool Maximized = false;
    QRect Bounds;
    // The requested position was used (and is cleared).
    bool UsedRequest = false;
};
// Where the next window goes: maximized as stored; at the requested position
// limited to 60 % of the screen; else the stored position moved 30 right and
// 60 down per window already cascaded.
TRegistryPlacement PlaceRegistryWindow(const TRegistryPlacementInput &in);

// ---- Captions and commands by type ----

// "Text Registry (12 members)", "Text Registry Subset 2 (5 members)",
// "Translation registry (41.67%) (12 members)", "Phonetic Transcription for
// English (3 members)"; no " members" in the simplified interface.
// translationCount and textCount are the subset-0 sizes of the translation
// and the text registry; phonetics the collection's phonetics setting.
QString RegistryCaption(TRegistryType type, int subset, int count, bool simplified, int translationCount = 0,
                        int textCount = 0, const QString &phonetics = QString());

// Which controls a window of a type offers.
struct TRegistryCommands {
    bool Add = true;
    bool ImportBtn = false;
    bool MIImportFile = false;
    bool SaveBtn = false; // and MIExportFile
    bool MIAddPredefined = false; // visible
    bool Browse = true; // the Browse button: Browse current
    // BrowseBtn, Browse all: no element uses the words of the lexicon or the
    // transcriptions.
    bool BrowseBtn = true;
    bool SwitchRegistry = false;
    bool ViewButton = true;
    bool ModeBtn = false; // enabled, and pressed at start
    bool MIInternalize = true; // and MISortPriority
    bool MISelectUntranslated = false;
    bool MediaPlayer = false; // and MIPlay, visible and enabled
    bool MenuBtn = true;
    bool FontButton = false;
    bool Accept = false;
    // Tool bar, facts panel and buttons: interface level above 1.
    bool Panels = true;
    // The context menu pops up by itself outside the simplified interface.
    bool AutoPopup = true;
};
TRegistryCommands RegistryCommandsFor(TRegistryType type, bool simplified, int interfaceLevel,
                                      bool hasTranslationRegistry, bool linkPending);

// ---- The scroll bar over a subset ----

struct TRegistryScrollBar {
    int Step = 1;     // members per unit (a power of two)
    int Maximum = 1;  // the minimum is 1
    int Position = 0;
    int LargeChange = 1;
};
// For a subset of subsetSize members with the page starting at index
// topIndex and rows rows on the page: the range stays at or below 30000.
TRegistryScrollBar RegistryScrollBar(int subsetSize, int topIndex, int rows);
