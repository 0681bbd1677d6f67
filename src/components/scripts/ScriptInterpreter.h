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

enum TDragMatchMode : uint8_t { dragNone, dragSingle, dragMultiple };

// The exercises that scripts set up on the shown element: a hit test (the
// next press on an image component graded by a polygon of up to 5 points) and
// drag-and-match (labels dropped into rectangles of one image, or each on its
// own image). The element window clears them when it shows another element.
struct TScriptExercises {
    static constexpr int MaxHitPoints = 5;
    static constexpr int MaxDragEntries = 10;

    int HitTestComponent = 0;
    int HitPoints = 0;
    std::array<QPoint, 20> HitArea{};
    TDragMatchMode DragMatchMode = dragNone;
    int DragLabelsNo = 0;
    std::array<int, 10> DragLabels{};
    std::array<int, 10> DragImages{};
    std::array<bool, 10> Matched{};
    bool TransparentDrags = false;
    // The component whose grade a script waits for (0: none).
    int WaitGradeComp = 0;

    void Clear() { *this = TScriptExercises(); }
    // A press at point (pixels of the image) on component compNo: the grade
    // proposed (4 inside the area, 2 outside), which ends the hit test; 0 when
    // no hit test is set on that component.
    int HitTestPress(int compNo, QPoint point);
    // Whether label compNo can be dragged now.
    bool IsDragLabel(int compNo) const;
    // Label dropped: in single mode at point (pixels of the image), in
    // multiple mode on image component onImage (0: none). The grade proposed:
    // 2 for a wrong drop, 4 when every entry is matched (both end the
    // exercise), 0 while the exercise goes on.
    int DropLabel(int label, QPoint point, int onImage);
};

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
    TScriptExercises Exercises;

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
    // A grade was registered for the shown element.
    void GradeFeedback();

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
