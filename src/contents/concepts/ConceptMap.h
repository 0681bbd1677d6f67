#pragma once
// The map of an element: the element in the middle of a picture and up to ten
// related elements (its children, or the elements linked with it) on a ring
// around it, each a snapshot of the element window showing it. Clicking a box
// re-centres the map on that element.
#include "contents/ElementSnapshot.h"

#include <QDialog>
#include <QImage>
#include <QLine>
#include <QList>
#include <cstdint>
#include <functional>

class TDatabase;
class QToolButton;
class QMenu;

enum TMapType : uint8_t { mtConcept, mtContent };

// One element's box on the map, in picture pixels.
struct TCorsRecord {
    int32_t ElementNo = 0;
    int32_t X = 0, Y = 0, W = 0, H = 0;
    bool CaptionsUp = true;
    bool operator==(const TCorsRecord &) const = default;
};

// The elements of a map centred on E, the centre last: a content map takes
// E's children (without children: its parent and the parent's children), a
// concept map the elements sharing E's link member. At most maxSize elements,
// the centre included.
QList<int> CollectMapElementList(TDatabase &db, int E, TMapType type, int maxSize);
// The boxes of the elements (the centre last) on a picture of Wm x Hm for an
// element window of height/width ratio; random gives the jitter of the ring
// (uniform in [0, 1)). lines receives the spokes from the centre.
QList<TCorsRecord> LayoutConceptMap(const QList<int> &elements, int Wm, int Hm, double ratio,
                                    const std::function<double()> &random, QList<QLine> *lines = nullptr);
// The element of the last box holding the point (edges included); 0 for none.
int MapElementAt(const QList<TCorsRecord> &boxes, const QPoint &point);

class TConceptMapForm : public QDialog {
    Q_OBJECT
public:
    TConceptMapForm(TMapType type, QWidget *parent = nullptr);

    // The picture below the tool bar; it takes the clicks.
    TPictureView *TheMap;
    QToolButton *ViewBtn;
    QMenu *PopupMenu1;

    bool Painted = false;
    QList<int> TheQueue;
    TMapType TheType;
    int CenterElement = 0;
    static constexpr int MaxSize = 11;
    int MapSize = 0;
    QList<TCorsRecord> CorsArray;
    // Beeps given for clicks on deleted elements.
    int Beeps = 0;
    // The least time each box waits after its element was shown (ms).
    static int BoxDelayMs;

    void CollectMapElements(int E);
    void PaintMap();
    void MapClick(const QPoint &at, Qt::KeyboardModifiers modifiers);
    const QImage &Picture() const;

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void drawBox(QImage &picture, const TCorsRecord &record, bool centre);
};

// True while a map is being drawn: the element window then adds nothing to
// the history and draws every element it shows.
extern bool MapPainting;

// Opens the map of the element modally.
void ShowConceptMap(int element, TMapType type);
