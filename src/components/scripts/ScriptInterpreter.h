#pragma once
// Component scripts: the small command language of script components. One
// interpreter runs in the process, one script at a time, one line per step;
// the element window steps it from its one-shot script timer and carries out
// what the commands ask of the shown element (TScriptHost).
//
// A line is cut into blank-delimited tokens (a token in single quotes may hold
// blanks); the first token is the command word (any case); a first token that
// begins with ";" makes a comment. Argument errors go to the script error box
// (OK goes on, Cancel stops the script) and never to the error log.
#include "components/ComponentData.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <span>

enum TDragMatchMode : uint8_t { dragNone, dragSingle, dragMultiple };

// The exercises that scripts set up on the shown element, which the element
// window keeps and grades: a hit test (the next press on an image component
// graded by a polygon of up to 5 points) and drag-and-match (labels dropped
// into rectangles of one image, or each on its own image), at most 10 labels.
inline constexpr int MaxHitPoints = 5;
inline constexpr int MaxDragEntries = 10;

// What scripts ask of the element window. The element window answers; the
// program installs its answers at start (ScriptHost() stops the program when
// none were installed).
class TScriptHost {
public:
    virtual ~TScriptHost() = default;
    // The number of components of the shown element.
    virtual int ComponentNo() = 0;
    virtual TComponentType GetType(int compNo) = 0;
    // The first component whose registered name is name (0: none).
    virtual int GetComponentFromName(const QString &name) = 0;
    virtual int CurrentComponent() = 0;
    // The number of element records of the collection.
    virtual int ElementCount() = 0;
    // A message posted to the element window (toMain: to the main window).
    virtual void Post(int number, qintptr wParam, qintptr lParam, bool toMain) = 0;
    // (Re)starts the one-shot script timer.
    virtual void StartScriptTimer(int ms) = 0;
    virtual void SetScriptButtonState(int compNo, int state) = 0;
    virtual void StopPlayers() = 0;
    // Stops the running script (Esc, Cancel in the error box, ...).
    virtual void StopScripts() = 0;
    virtual void HideComponent(int compNo) = 0;
    // Visible and in front; nothing without a shown object.
    virtual void ShowComponent(int compNo) = 0;
    virtual void ToggleComponent(int compNo) = 0;
    // The display state, then the object at (x, y) with its size.
    virtual void MoveComponent(int compNo, int x, int y) = 0;
    virtual void SetTextExtrinsic(int compNo, const QString &text) = 0;
    // The font member applied to the component; false when no member has
    // that name.
    virtual bool SetFontFromRegistry(int compNo, const QString &member) = 0;
    // The image member shown in the component; false when not registered.
    virtual bool DisplayImage(int compNo, const QString &member) = 0;
    // An image member for FRAME: its position (0: none), format byte and
    // file.
    virtual int FindImageMember(const QString &member) = 0;
    virtual int ImageFormat(int position) = 0;
    virtual QString ImageFile(int position) = 0;
    // The client size of the target (component, or 0 for the background) and
    // the picture drawn there.
    virtual QSize FrameTargetSize(int compNo) = 0;
    virtual void PaintFrame(int compNo, const QImage &picture, const QRect &where) = 0;
    virtual bool HasTranslationRegistry() = 0;
    virtual void Translate(int compNo) = 0;
    // The component's media device: open, and its position.
    virtual bool PlayerOpen(int compNo) = 0;
    virtual int64_t PlayerPosition(int compNo) = 0;
    // The status bar window shown or hidden (and the user's choice of it
    // kept); the element window in its normal size and in front.
    virtual void SetStatusBar(bool show) = 0;
    // The file of a file-space slot with the extension (first storage that
    // has it), empty when none exists.
    virtual QString SlotFile(int slot, const QString &ext) = 0;
    // HITTEST: the next press on image component compNo is graded by the
    // area that the points span (compNo 0: no hit test).
    virtual void SetHitTest(int compNo, std::span<const QPoint> points) = 0;
    // DRAGMATCH: label i is to be dropped on image i (dragMultiple), or into
    // rectangle i of image images[0] (dragSingle: corners 2i and 2i + 1, in
    // pixels of the image); dragNone ends the exercise.
    virtual void SetDragMatch(TDragMatchMode mode, std::span<const int32_t> labels, std::span<const int32_t> images,
                              std::span<const QPoint> corners) = 0;
    // DRAGTEXTMODE: dragged labels drawn transparent or opaque.
    virtual void SetTransparentDrags(bool transparent) = 0;
    // WAITGRADE: the script goes on when the shown element is graded;
    // component compNo waits.
    virtual void WaitForGrade(int compNo) = 0;
};
TScriptHost &ScriptHost();
// Installs the element window's answers (nullptr: none); returns what was
// installed before.
TScriptHost *SetScriptHost(TScriptHost *host);

class TScriptInterpreter {
public:
    QStringList ScriptLines;
    // The line to run next, from 1.
    uint16_t ScriptLine = 1;
    bool ScriptRunning = false;
    // The script component that runs the script (0: started by slot).
    int ScriptControl = 0;
    // Set by PLAY: the end of playing goes on with the script.
    bool ScriptPlayWait = false;

    // The lines of file-space slot's "scr" file; false when it is missing.
    bool LoadScript(int Slot, int Control);
    // Lines given directly (the editor's test and the tests).
    void LoadLines(const QStringList &Lines, int Control);
    void RunScript();
    void ExecuteNextScriptLine();
    void StopScript();
    void ScheduleNextScriptLine();
    int RunningScriptComponent();
    void ExecuteScriptCommand(const QString &Line);
    // The five-line box; OK goes on, anything else stops scripts.
    void ReportScriptError(const QString &Text);

    // The element window's events.
    void ScriptTimerTimer();
    // A successful end of playing (not superseded, aborted or failed).
    void MediaNotify();

private:
    int ComponentParam(QString &rest, const QString &cmd);
    int ClampComponent(int n, const QString &cmd);
    int CoordinateParam(QString &rest, const QString &cmd);
    int ElementParam(QString &rest);
    void CheckNoMoreParams(QString &rest, const QString &cmd);
    void GotoCommand(QString &rest);
    void HitTestCommand(QString &rest, const QString &cmd);
    void DragMatchCommand(QString &rest, const QString &cmd);
    void FrameCommand(QString &rest, const QString &cmd);
    void PlayCommand(QString &rest, const QString &cmd, bool wait);

    QString FCurrentLine;
};
TScriptInterpreter &Scripts();

// Where FRAME draws a picture of size picture in a target of size target:
// at the top-left corner, moved right (down) by half the room the target has
// to spare.
QRect FrameRect(QSize target, QSize picture);
// The number of entries of a list text "[...]" (numbers, points or
// rectangles by the opening characters counted).
int ListEntryCount(const QString &text, QChar opening);
