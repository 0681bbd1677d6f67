#include "components/scripts/HitArea.h"

#include "core/numeric/Numeric.h"
#include "core/text/ListText.h"

#include <algorithm>

bool THitArea::AddPoint(QPoint p)
{
    for (int i = 0; i < Points; ++i)
        if (HitArea[i] == p)
            return false;
    int drop = 0;
    if (EditorType == etHitTest && Points >= MaxHitTestPoints)
        drop = Points - MaxHitTestPoints + 1;
    else if (EditorType == etDragMatch && Points >= MaxPoints)
        drop = 2;
    if (drop > 0) {
        std::copy(HitArea.begin() + drop, HitArea.begin() + Points, HitArea.begin());
        Points -= drop;
    }
    HitArea[Points++] = p;
    return true;
}

QString THitArea::CoordinateText() const
{
    return EditorType == etDragMatch ? RectListToText(HitArea, Points) : PointListToText(HitArea, Points);
}

bool THitArea::Clone(const QString &text)
{
    std::array<QPoint, MaxPoints> read{};
    const int n = EditorType == etDragMatch ? TextToRectList(text, read) : TextToPointList(text, read);
    if (EditorType == etHitTest && n > MaxHitTestPoints)
        return false;
    HitArea = read;
    Points = n;
    return true;
}

std::vector<std::pair<int, int>> THitArea::HullEdges() const
{
    std::vector<std::pair<int, int>> edges;
    if (EditorType != etHitTest || Points < 2)
        return edges;
    for (int a = 0; a < Points; ++a) {
        // The directions from a to every other point, sorted.
        std::vector<std::pair<double, int>> dirs;
        for (int k = 0; k < Points; ++k)
            if (k != a)
                dirs.emplace_back(
                    DirectionAsFraction(HitArea[a].x(), HitArea[a].y(), HitArea[k].x(), HitArea[k].y()), k);
        std::sort(dirs.begin(), dirs.end());
        const size_t n = dirs.size();
        for (size_t g = 0; g < n; ++g) {
            // The gap before entry g, cyclically (the first one wraps around).
            const size_t before = (g + n - 1) % n;
            const double gap = g == 0 ? 1.0 - dirs[before].first + dirs[g].first : dirs[g].first - dirs[before].first;
            if (gap <= 0.5 && n > 1)
                continue;
            // a lies on the outline; the points bounding the gap are its
            // neighbours there. Each edge is drawn from the end that sees the
            // other below half a turn.
            for (size_t e : {before, g}) {
                if (dirs[e].first >= 0.5)
                    continue;
                const std::pair<int, int> edge{a, dirs[e].second};
                if (std::find(edges.begin(), edges.end(), edge) == edges.end())
                    edges.push_back(edge);
            }
        }
    }
    return edges;
}
