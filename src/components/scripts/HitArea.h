#pragma once
// The area that the hit-area editor builds by clicks on a picture: up to 5
// points of a hit test, or up to 10 rectangles (two opposite corners each) of
// a drag-and-match exercise, and the text that the script commands take.
#include <QPoint>
#include <QString>
#include <array>
#include <utility>
#include <vector>

enum TEditorType : uint8_t { etDragMatch, etHitTest };

class THitArea {
public:
    static constexpr int MaxPoints = 20;
    static constexpr int MaxHitTestPoints = 5;

    TEditorType EditorType = etHitTest;
    int Points = 0;
    std::array<QPoint, MaxPoints> HitArea{};

    // Adds a click: a point already there is ignored (false); a hit test
    // keeps its newest 5 points, drag-and-match its newest 10 rectangles.
    bool AddPoint(QPoint p);
    void Clear() { Points = 0; }
    // "[(x,y)...]" or "[(l,t,r,b)...]" (complete rectangles only).
    QString CoordinateText() const;
    // The area read back from a coordinate text; false (the area before
    // kept) when the text cannot be read or a hit test would get more than 5
    // points.
    bool Clone(const QString &text);
    // The edges of the area's outline (pairs of point indexes from 0): the
    // convex hull of a hit test, each edge once.
    std::vector<std::pair<int, int>> HullEdges() const;
};
