#pragma once
// Values the whole process reads, set once at start-up before any window exists
// (InitializeProcessValues), and the small window-level helpers many windows
// share. Nothing here depends on a window class: the main window hands in its
// font and itself through the setters below.
#include "platform/DateTime.h"

#include <QChar>
#include <QFont>
#include <QString>
#include <Qt>
#include <cstdint>

class QWidget;
class QLabel;

// Day 0 of the program's day numbers: 1 January 1980.
extern TDateTime BaseDate;
// Text metrics of the main window's font: 10 and 16 pixels until it measures it.
extern int AverageCharWidth;
extern int LineHeight;
// The primary screen in pixels, read at start-up.
extern int ScreenWidth;
extern int ScreenHeight;
// On while the element window holds the wait cursor; only it changes the value.
extern bool HourglassLock;
// The importing flag: on while an import of elements or registry texts runs;
// the registries then neither ask for member names nor warn about large text
// files.
extern bool ImportingText;

// Marks used in lists.
inline constexpr QChar GlyphRightArrow{char16_t(0x2192)};
inline constexpr QChar GlyphCheckMark{char16_t(0x2713)};
inline constexpr QChar GlyphFrown{char16_t(0x2639)};
inline constexpr QChar GlyphCrossMark{char16_t(0x02DF)};

// Floating-point control words: exceptions on (invalid operation, division by
// zero, overflow) and all masked. Traps stay off on this platform; the words are
// kept as the state the program asked for.
inline constexpr uint16_t FPUControlWordChecksOn = 0x1332;
inline constexpr uint16_t FPUControlWordChecksOff = 0x133F;

// Sets the values above in order: special characters, base date, default font
// metrics, screen size, hourglass lock.
void InitializeProcessValues();

// The application's title: at first the program file's name without its
// extension; start-up makes it "Quorvalen 18", and while a collection is open
// it is the collection's caption. It is the program's own value: windows keep
// the captions they are given (the title is not appended to them).
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);

// The main window's font: MainFormTextWidth and FitFontSize measure with it.
// Setting it also measures AverageCharWidth and LineHeight (text height plus
// external leading).
void SetMainFormFont(const QFont &font);
QFont MainFormFont();
// The application's main window; null until set.
void SetMainForm(QWidget *window);
QWidget *MainForm();

// The wait cursor, unless HourglassLock already shows it.
void SetWaitCursor();
// The wait cursor while HourglassLock is on or a busy command runs, else the
// normal cursor.
void RestoreCursor();
// A command that shows the wait cursor from its start to its end, whatever
// the waits inside it restore (they may be nested).
void EnterBusyCommand();
void LeaveBusyCommand();
// The wait cursor for the life of the scope.
class TWaitCursor {
public:
    TWaitCursor() { SetWaitCursor(); }
    ~TWaitCursor() { RestoreCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// When the clipboard holds WAV audio, writes its bytes to fileName and returns
// true; otherwise false. Write failures are raised to the caller.
bool SaveClipboardWave(const QString &fileName);
// The clipboard holds wave audio (that SaveClipboardWave writes).
bool ClipboardHoldsWave();

// Waits round(seconds x 1000) milliseconds while pending events keep running.
void WaitSeconds(double seconds);


// Width of text in the main window's font, in pixels.
int MainFormTextWidth(const QString &text);
// The largest point size, from the main window's font size down to 8, at which
// text is narrower than width and lower than height - 2; 7 when even 8 is too
// large; 0 on failure.
int FitFontSize(const QString &text, int width, int height);
// The widget's font size becomes FitFontSize of its text, width and height.
void FitLabelFont(QLabel *label);
void FitPanelFont(QWidget *panel);

// Keeps the requested floating-point check state (the control word).
void SetFPUChecks(bool on);
bool FPUChecksOn();
uint16_t FPUControlWord();
