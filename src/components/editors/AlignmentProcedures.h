#pragma once
// Lining up, sizing and spacing the selected components of an element
// window: the components in the edit or drag state, through the rectangles
// of their editors. The element window stores the editors' rectangles
// afterwards.
#include <QDialog>
#include <QRect>

class QRadioButton;

// The element window as the procedures see it.
class TAlignWindow {
public:
    virtual ~TAlignWindow() = default;
    virtual int ComponentCount() const = 0;
    // The component is in the edit or the drag state.
    virtual bool IsSelected(int compNo) const = 0;
    virtual QRect EditorRect(int compNo) const = 0;
    virtual void SetEditorRect(int compNo, const QRect &rect) = 0;
    // The window's width and height, and the height of its painting surface.
    virtual int WindowWidth() const = 0;
    virtual int WindowHeight() const = 0;
    virtual int PaintBoxHeight() const = 0;
    // The current component made current again (brought to the front, its
    // size shown).
    virtual void MakeCurrentAgain() {}
};

// The window the procedures act on (kept between uses; none at start).
extern TAlignWindow *AlignWindow;

void AlignLeftSides();
void AlignHorizontalCenters();
void AlignRightSides();
void SpaceHorizontally();
void CenterHorizontally();
void ShrinkWidths();
void GrowWidths();
void AlignTops();
void AlignVerticalCenters();
void AlignBottoms();
void SpaceVertically();
void CenterVertically();
void ShrinkHeights();
void GrowHeights();

// "Alignment and Size": at most one procedure per group.
class TAlignDlg : public QDialog {
public:
    explicit TAlignDlg(QWidget *parent);
    QRadioButton *HShrink, *HGrow, *WNoChange, *VShrink, *VGrow, *HtNoChange;
    QRadioButton *HNoChange, *LeftSides, *HCenters, *RightSides, *HSpace, *HCenter;
    QRadioButton *VNoChange, *Tops, *VCenters, *Bottoms, *VSpace, *VCenter;
    // Runs the chosen procedures (width, height, horizontal, vertical) and
    // closes with OK.
    void OKClick();
};
