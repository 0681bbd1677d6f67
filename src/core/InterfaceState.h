#pragma once
// Process-wide switches and small operations that many windows share: the
// activation lock, the bulk-operation flag, the "Please wait" hint, the colour
// scales of grids and graphs, the wording of intervals, the children-limit
// warning of imports, the guess of an e-mail addressee and interface texts.
#include "core/Fonts.h"

#include <QString>

class QAction;

// ---- Process-wide values (their values at start) ----

// While set, the element window ignores its own activation and deactivation
// and does not start automatic playback (false).
extern bool ActivationLock;
// Set by bulk passes (imports and the like) around their loops: wait hints are
// not shown and per-element refreshes wait for the pass's end (false).
extern bool BulkMode;
// The user chose to go on past the children limit; imports clear it when they
// start (false).
extern bool ChildrenLimitAccepted;
// The e-mail address last typed for GuessEmailAddress (empty).
extern QString LastAddressee;
// The names edited by the main window's Owner and Author commands
// ("User of Quorvalen").
extern QString OwnerName;
extern QString AuthorName;
// Disables SetFormTopmost (true, never cleared).
extern bool TopmostDisabled;
// Consulted by windows before they take the stay-on-top style (false, never set).
extern bool StayOnTop;

// Metrics of the window frames, taken once at start, in pixels.
struct TSystemMetrics {
    int CaptionHeight = 0;
    int MenuHeight = 0;
    int BorderWidth = 0;
    int BorderHeight = 0;
    int FrameWidth = 0;
    int FrameHeight = 0;
    int HScrollHeight = 0;
    int VScrollWidth = 0;
};
extern TSystemMetrics SystemMetrics;

// Sets every value above to its value at start and measures the metrics
// (which stay 0 without an application).
void InitializeInterfaceState();

// ---- Activation lock ----

// Sets the lock to Value; Changed tells whether that changed it.
void SuppressHints(bool Value, bool &Changed);
// Clears the lock when Changed. A pair around a modal window or a change of
// windows leaves a lock held by an outer caller set.
void RestoreHints(bool Changed);

// ---- Wait hint ----

// ShowWaitHint unless BulkMode is set.
void ShowPleaseWait(const QString &Text);
// Nothing before the main window exists; otherwise "Please wait: " + Text on
// the status bar and as the application's hint. An empty Text clears the hint.
void ShowWaitHint(const QString &Text);
// The application's hint, as the last ShowWaitHint set it.
QString ApplicationHint();

// ---- Colour scales ----
// Colours are 0x00BBGGRR; channels are rounded with halves to even. An empty
// range (equal bounds) counts every value as lying at its low end. The named
// colours and RGBColor are those of core/Fonts.h.

// A shade of Base (red, green, yellow, navy, purple or blue; white for any
// other) that deepens as Value goes from Min to Max.
TColor ShadeOfColor(TColor Base, double Max, double Min, double Value);
// Each channel moves Percent per cent of the way to 255.
TColor LightenColor(TColor Color, double Percent);
// A heat scale over 0 to 100: dark red, red, yellow, green, cyan, blue, black;
// white far outside the scale.
TColor PercentToColor(double X);
// Red Round(255 X) (clamped to 0..255) against blue (RedBlue) or green.
TColor TwoColorScale(bool RedBlue, double X);
// From at Low, To at High, linear between and clamped outside.
TColor BlendColor(TColor From, TColor To, double High, double Low, double Value);
// C1 at Low, C2 at Mid, C3 at High.
TColor ThreePointColor(TColor C1, TColor C2, TColor C3, double High, double Mid, double Low, double Value);
// White at 0, blue at 0.5, red at 1.
TColor HeatColor(double X);

// ---- Texts ----

// "30 sec.", "05:30 min.", "45.5 min", "12 h", "1 day", "12.5 days",
// "200 days", "1yr 1mth 5 days", "over 200 years".
QString FormatInterval(double Days);
// A whole number with thousands separators: "1,234,567".
QString FormatIntThousands(double X);
// The customised interface text number Index, or its built-in text when the
// customised one is empty.
void GetIniDefault(int Index, QString &Text);
// US English number and date formats with "." as the decimal separator, and
// left-to-right layout whatever the locale. Called first thing at start.
void SetEnglishFormatSettings();

// ---- Others ----

// True when the user chose to stop an import of Count children that exceeds
// the collection's children limit; false (go on) within the limit, when the
// user accepts, and on failure.
bool ChildrenLimitExceeded(int Count);
// Fills an empty Addressee: from a Sender that holds "@", or, with no Sender,
// by asking (starting from the last addressee).
void GuessEmailAddress(QString &Addressee, const QString &Sender);
// Enables and shows the menu item, or disables and hides it.
void SetMenuItemShown(QAction *Item, bool Value);
// Hides the element window's balloon hint when there is one.
void HideBalloonHint();
