// Response tests of the element window: multiple choice by marked
// components, a hit area on an image, and labels dragged onto images. Each
// turns the response into a proposed grade (4 right, 2 wrong) for
// EvaluateResponse; 255 means that more labels are to be placed.
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"

#include "core/Messages.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <algorithm>

namespace {

// Both drag tests return this when the drop was right but another label is still unmatched.
// DropTest then returns before grading and leaves DragMatchMode set, so the next label can be
// dragged.
constexpr int NoDecision = 255;

// The bounds may come in either order and both count as inside: within(5, 8, 2) is true. Rectangle
// corners can therefore be given in any order.
bool within(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

} // namespace

TMCT TElWind::GetMCT(int CompNo)
{
    return validComponent(CompNo) ? ComponentData->GetMCT(CompNo) : mctNone;
}

void TElWind::SetMCT(int CompNo, TMCT Value)
{
    if (!validComponent(CompNo))
        return;
    ComponentData->SetMCT(CompNo, Value);
    SetModified(OwnDataFlags());
    // Setting mctNone only removes the mark. Any other value is handled like a click on the
    // component, so it can grade the element at once.
    if (Value == mctNone)
        MarkComponent(CompNo, 0);
    else
        EvaluateMCTClick(CompNo);
}

// Components are numbered from 1 but MarkedComponents from 0, hence n - 1. Unmarked wrong
// components do not matter, and with no correct component at all the result is true.
bool TElWind::AllMarked() const
{
    for (int n = 1; n <= ComponentNo(); ++n)
        if (ComponentData->GetMCT(n) == mctCorrect && MarkedComponents[n - 1] == 0)
            return false;
    return true;
}

void TElWind::MarkMCTComponent(int CompNo)
{
    if (!validComponent(CompNo))
        return;
    const TMCT mark = ComponentData->GetMCT(CompNo);
    if (mark == mctNone)
        return;
    MustReloadComponents = true;
    MarkComponent(CompNo, mark == mctWrong ? 1 : 2);
    if (QWidget *o = Object(CompNo))
        o->update();
}

// One full pass puts the components into stDisplay before the second places the marks, so marks
// are set on components already in their final state.
void TElWind::ShowTestMarks()
{
    for (int n = 1; n <= ComponentNo(); ++n)
        SetState(n, stDisplay);
    for (int n = 1; n <= ComponentNo(); ++n)
        MarkMCTComponent(n);
}

// One wrong choice grades 2 at once, while a correct one is marked and waits for the rest. With
// components 1 and 3 correct, a click on 1 returns true without a grade, and a click on 3 then
// gives 4. False means that the component takes no part in the test or that an error was reported.
bool TElWind::EvaluateMCTClick(int CompNo)
{
    try {
        if (!validComponent(CompNo))
            return false;
        const TMCT mark = ComponentData->GetMCT(CompNo);
        if (mark == mctNone)
            return false;
        int grade = 2;
        if (mark == mctCorrect) {
            MarkMCTComponent(CompNo);
            if (!AllMarked())
                return true;
            grade = 4;
        }
        EvaluateResponse(grade);
        ShowTestMarks();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error evaluating multiple choice test"), e);
        return false;
    }
}

// Gives the slot of a label, counted from 1, or 0 if the component is not a label. The same slot
// number indexes DragImages and DragMatches.
int TElWind::GetLabelPosit(int CompNo) const
{
    for (int i = 1; i <= std::min<int>(DragLabelsNo, 10); ++i)
        if (DragLabels[i] == CompNo)
            return i;
    return 0;
}

// A press on a label only records the label and the grabbed point; grading waits for LabelMouseUp
// and DropTest. Note that Y comes before X here.
void TElWind::HitTest(int CompNo, TComponentType ComponentType, int Y, int X)
{
    DraggedLabel = 0;
    LabelDragging = false;
    try {
        if (DragMatchMode != dragNone && (ComponentType == ctText || ComponentType == ctRTF || ComponentType == ctHTM)
            && GetLabelPosit(CompNo) > 0) {
            CompHitX = X;
            CompHitY = Y;
            DraggedLabel = CompNo;
            LabelDragging = false;
            return;
        }
        if (CompNo != 0 && CompNo == HitTestComponent && ComponentType == ctImage) {
            // Cleared before grading, so a second press on the image is not graded again until
            // SetHitTest names a component anew.
            HitTestComponent = 0;
            EvaluateResponse(HitAreaGrade(X, Y));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error executing mouse down test"), e);
    }
}

void TElWind::SetHitTest(int CompNo, std::span<const QPoint> Points)
{
    HitTestComponent = uint8_t(std::clamp(CompNo, 0, MaxComponents));
    // Points beyond the capacity of HitArea are dropped, and HitPoints holds the number really
    // copied.
    HitPoints = uint8_t(std::min<size_t>(Points.size(), HitArea.size()));
    std::copy_n(Points.begin(), HitPoints, HitArea.begin());
}

void TElWind::SetDragMatch(TDragMatchMode Mode, std::span<const int32_t> Labels, std::span<const int32_t> Images,
                           std::span<const QPoint> Corners)
{
    DragMatchMode = Mode;
    DragMatches.fill(false);
    DragLabels.fill(0);
    DragImages.fill(0);
    // Slots run from 1 to 10 and index 0 stays unused, which lets GetLabelPosit return 0 for "no
    // label". Further labels and images are ignored.
    DragLabelsNo = uint8_t(std::min<size_t>(Labels.size(), 10));
    std::copy_n(Labels.begin(), DragLabelsNo, DragLabels.begin() + 1);
    std::copy_n(Images.begin(), std::min<size_t>(Images.size(), 10), DragImages.begin() + 1);
    // Only dragSingle needs corners, two for each label. They go into the same HitArea that
    // SetHitTest fills, so the two tests cannot keep separate areas.
    if (Mode == dragSingle) {
        HitPoints = uint8_t(std::min<size_t>(Corners.size(), HitArea.size()));
        std::copy_n(Corners.begin(), HitPoints, HitArea.begin());
    }
}

bool TElWind::PointInImage(int X, int Y, int CompNo)
{
    try {
        if (!validComponent(CompNo) || GetType(CompNo) != ctImage)
            return false;
        int L = 0, T = 0, W = 0, H = 0;
        GetCors(CompNo, L, T, W, H);
        // The edges count as inside: with L = 10 and W = 100, X may run from 10 to 110.
        return X >= L && X <= L + W && Y >= T && Y <= T + H;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot match image coordinates"), e);
        return false;
    }
}

// Tests a drop in the mode where all labels share the image in slot 1 and each slot has its own
// rectangle. An earlier match of the label is withdrawn first, so a miss does not leave it
// standing.
int TElWind::DragMatchTestS(int X, int Y, int LabelNo)
{
    // Two points make one rectangle, and a leftover point is ignored: 5 points give 2 rectangles.
    const int rects = std::min<int>(HitPoints / 2, 10);
    for (int j = 1; j <= rects; ++j)
        if (DragLabels[j] == LabelNo)
            DragMatches[j] = false;
    const int image = DragImages[1];
    if (image < 1 || image > MaxComponents)
        throw std::runtime_error("drag image out of range");
    int L = 0, T = 0, W = 0, H = 0;
    GetCors(image, L, T, W, H);
    bool hit = false;
    for (int j = 1; j <= rects && !hit; ++j) {
        if (DragLabels[j] != LabelNo)
            continue;
        // The corners are relative to the image, so its position is added. Slot 3, for example,
        // uses points 4 and 5.
        const QPoint a = HitArea[2 * (j - 1)], b = HitArea[2 * (j - 1) + 1];
        hit = within(X, L + a.x(), L + b.x()) && within(Y, T + a.y(), T + b.y());
    }
    if (!hit)
        return 2;
    // A label may fill several slots, and a hit in one of its rectangles satisfies them all.
    for (int j = 1; j <= rects; ++j)
        if (DragLabels[j] == LabelNo)
            DragMatches[j] = true;
    for (int j = 1; j <= rects; ++j)
        if (!DragMatches[j])
            return NoDecision;
    return 4;
}

// Here each label has its own image, found under the same slot: the label in slot 2 must land on
// DragImages[2].
int TElWind::DragMatchTestM(int X, int Y, int LabelNo)
{
    const int b = GetLabelPosit(LabelNo);
    if (b == 0)
        return 2;
    DragMatches[b] = false;
    if (!PointInImage(X, Y, DragImages[b]))
        return 2;
    DragMatches[b] = true;
    for (int i = 1; i <= std::min<int>(DragLabelsNo, 10); ++i)
        if (!DragMatches[i])
            return NoDecision;
    return 4;
}

void TElWind::LabelMouseMove(QPoint Global)
{
    QWidget *o = DraggedLabel != 0 && DragMatchMode != dragNone ? Object(DraggedLabel) : nullptr;
    if (!o || !o->parentWidget()) {
        DraggedLabel = 0;
        return;
    }
    const QPoint grab(CompHitX, CompHitY);
    // This is the cursor measured from the label's corner. Moving by at - grab keeps the grabbed
    // point under the cursor: grabbed at (5, 5) and now at (12, 9), the label moves by (7, 4).
    const QPoint at = o->parentWidget()->mapFromGlobal(Global) - o->pos();
    if (!LabelDragging) {
        // A press that stays put is a click, not a drag.
        if ((at - grab).manhattanLength() < QApplication::startDragDistance())
            return;
        LabelDragging = true;
        o->raise();
        if (TransparentDrags) {
            auto *see = new QGraphicsOpacityEffect(o);
            see->setOpacity(0.5);
            o->setGraphicsEffect(see);
        }
    }
    o->move(o->pos() + at - grab);
}

void TElWind::LabelMouseUp(QPoint Global)
{
    const int label = DraggedLabel;
    const bool dragged = LabelDragging;
    // The drag state is copied and cleared before any return, so a release always ends the drag. A
    // press that never became a drag stops here without a grade.
    DraggedLabel = 0;
    LabelDragging = false;
    QWidget *o = label != 0 ? Object(label) : nullptr;
    if (!dragged || !o || !o->parentWidget() || !validComponent(label))
        return;
    int L = 0, T = 0, W = 0, H = 0;
    GetCors(label, L, T, W, H);
    const QPoint drop = o->parentWidget()->mapFromGlobal(Global);
    // DropTest expects a point relative to the label and adds the same L and T again, which
    // restores the drop point in the parent's coordinates.
    DropTest(label, drop.y() - T, drop.x() - L);
}

void TElWind::DropTest(int Label, int Y, int X)
{
    if (DragMatchMode == dragNone)
        return;
    try {
        if (GetLabelPosit(Label) == 0)
            return;
        int L = 0, T = 0, W = 0, H = 0;
        GetCors(Label, L, T, W, H);
        const int x = X + L, y = Y + T;
        // The half transparency set in LabelMouseMove is removed before grading, whatever the
        // grade will be.
        if (TransparentDrags)
            if (QWidget *o = Object(Label))
                o->setGraphicsEffect(nullptr);
        const int grade = DragMatchMode == dragSingle ? DragMatchTestS(x, y, Label) : DragMatchTestM(x, y, Label);
        if (grade == NoDecision)
            return;
        EvaluateResponse(grade);
        // Any grade ends the test, so one misplaced label closes it with 2 and later drops are
        // ignored.
        DragMatchMode = dragNone;
        MustReloadComponents = true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error testing for dragging match"), e);
    }
}
