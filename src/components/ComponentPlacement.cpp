// Component rectangles between their stored form and the pixels of the
// element window's component area, and placing new components: cascading,
// squeezing and tiling.
#include "components/ComponentData.h"

#include "components/ComponentRecords.h"
#include "components/Tiling.h"
#include "core/Messages.h"
#include "core/numeric/Numeric.h"
#include "core/Services.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

using F = TComponentField;

namespace {

// Scaleable coordinates are stored in ten-thousandths of the component area, so they follow its
// size. A stored X of 2500 is pixel 200 in an area 800 wide and pixel 300 in one 1200 wide.
constexpr double FullScale = 10000.0;

// Records hold coordinates in two signed bytes; limiting them here keeps a large value from
// wrapping when it is written.
int clampCoordinate(int64_t value)
{
    return int(std::clamp<int64_t>(value, -MaxComponentCoordinate, MaxComponentCoordinate));
}

} // namespace

// Without a window the default QSize is -1 by -1, which is raised to 0 by 0, so callers never see
// a negative size.
void TComponentData::areaSize(const TElementWindowServices *window, int &width, int &height) const
{
    const QSize size = window ? window->ComponentAreaSize() : QSize();
    width = std::max(size.width(), 0);
    height = std::max(size.height(), 0);
}

// Data that are not scaleable already hold pixels and pass through unchanged. An area without size
// gives zeros here, whereas the opposite conversion has to refuse it.
void TComponentData::storedToPixels(const TElementWindowServices *window, int &X, int &Y, int &W, int &H) const
{
    if (!ElementParameters.Scaleable())
        return;
    int width = 0, height = 0;
    areaSize(window, width, height);
    X = int(Round(double(X) * width / FullScale));
    Y = int(Round(double(Y) * height / FullScale));
    W = int(Round(double(W) * width / FullScale));
    H = int(Round(double(H) * height / FullScale));
}

void TComponentData::pixelsToStored(int &X, int &Y, int &W, int &H) const
{
    if (!ElementParameters.Scaleable())
        return;
    int width = 0, height = 0;
    areaSize(ParentElWind ? ParentElWind : &Services().ElementWindow(), width, height);
    // Dividing by a zero size has no usable result. The exception reaches SetCors, which reports
    // it before any field has been written.
    if (width <= 0 || height <= 0)
        throw ERangeError(QStringLiteral("The component area has no size"));
    X = int(Round(double(X) * FullScale / width));
    Y = int(Round(double(Y) * FullScale / height));
    W = int(Round(double(W) * FullScale / width));
    H = int(Round(double(H) * FullScale / height));
}

void TComponentData::getCorsThrough(const TElementWindowServices *window, int n, int &X, int &Y, int &W, int &H) const
{
    X = field(n, F::X, 0);
    Y = field(n, F::Y, 0);
    W = field(n, F::W, 0);
    H = field(n, F::H, 0);
    storedToPixels(window, X, Y, W, H);
}

// Data without a window of their own are measured against the program's element window, the same
// one pixelsToStored uses, so reading and writing agree on the scale.
void TComponentData::GetCors(int n, int &X, int &Y, int &W, int &H) const
{
    getCorsThrough(ParentElWind ? ParentElWind : &Services().ElementWindow(), n, X, Y, W, H);
}

// Takes pixels and stores them in the form the parameters call for. A change in Y, W or H returns
// true; a change in X alone still marks the data modified but returns false.
bool TComponentData::SetCors(int n, int X, int Y, int W, int H)
{
    try {
        int64_t x = X, y = Y, w = W, h = H;
        if (ElementParameters.Scaleable()) {
            int sx = X, sy = Y, sw = W, sh = H;
            pixelsToStored(sx, sy, sw, sh);
            x = sx, y = sy, w = sw, h = sh;
        }
        bool changed = false, result = false;
        const auto store = [&](TComponentField f, int64_t value, bool counts) {
            const int clamped = clampCoordinate(value);
            // The comparison uses the limited value, so storing the same out-of-range coordinate
            // twice is not a second change. A field that cannot be written does not count as
            // changed either.
            if (field(n, f, 0) == clamped || !putField(n, f, clamped))
                return;
            changed = true;
            result = result || counts;
        };
        store(F::X, x, false);
        store(F::Y, y, true);
        store(F::W, w, true);
        store(F::H, h, true);
        if (changed)
            FModified = true;
        return result;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error storing component coordinates"), &e);
        return false;
    }
}

// Unlike GetCors this does not fall back to the program's window: without a window of its own, the
// data report four zeros.
std::array<int, 4> TComponentData::ownWindowCors(int n) const
{
    std::array<int, 4> r{};
    if (ParentElWind)
        getCorsThrough(ParentElWind, n, r[0], r[1], r[2], r[3]);
    return r;
}

// Each of these four getters converts the whole rectangle; GetCors is the cheaper way to obtain
// several values, but differs when there is no own window.
int TComponentData::GetX(int n) const { return ownWindowCors(n)[0]; }
int TComponentData::GetY(int n) const { return ownWindowCors(n)[1]; }
int TComponentData::GetW(int n) const { return ownWindowCors(n)[2]; }
int TComponentData::GetH(int n) const { return ownWindowCors(n)[3]; }

// ---- Placing components ----

bool TComponentData::AddComponentExt(TComponentType type, double Fraction, TCreateType CreateType)
{
    if (FCount >= MaxComponents)
        return false;
    // Data off screen take the program's element window.
    int SW = 0, SH = 0;
    areaSize(ParentElWind ? ParentElWind : &Services().ElementWindow(), SW, SH);
    int X0 = 0, Y0 = 0, W0 = 0, H0 = 0;
    // n is the number of components of this type before the new one is added. It selects the
    // placement below and later sets the cascade step.
    const int n = GetComponentTypeArea({type}, X0, Y0, W0, H0);
    // The first component of all nearly fills the area: 960 by 576 in an area of 1000 by 600.
    if (n == 0 && FCount == 0) {
        W0 = int(Round(SW * 0.96));
        H0 = int(Round(SH * 0.96));
        X0 = 12;
        Y0 = 8;
    } else if (n == 0) {
        // The first of its type is moved on by the number of components present. With an area 1000
        // wide, a Fraction of 0.5 and two components, W0 is 500 and X0 is 500 / 6 + 24 = 107.
        W0 = int(Round(SW * Fraction));
        H0 = int(Round(SH * Fraction));
        X0 = (SW - W0) / 6 + 12 * FCount;
        Y0 = (SH - H0) / 6 + 8 * FCount;
    } else {
        // Further ones of a type start at the top left of the area their kind covers, no larger
        // than that area or the fraction.
        W0 = std::min<int>(W0, int(Round(SW * Fraction)));
        H0 = std::min<int>(H0, int(Round(SH * Fraction)));
    }
    const int added = FCount + 1;
    if (!CreateNewComponent(added, type))
        return false;
    // The rectangle must be set before the switch, because cascading shifts it and tiling includes
    // it in the area to divide.
    SetCors(added, X0, Y0, W0, H0);
    switch (CreateType) {
    case ctCascade:
        CascadeComponent(added, n);
        break;
    case ctSqueezeR:
        SqueezeInNewComponent(Fraction, SW, SH, true);
        break;
    case ctSqueezeB:
        SqueezeInNewComponent(Fraction, SW, SH, false);
        break;
    case ctTile:
        TileTypeComponents(type, false);
        break;
    default:
        break;
    }
    return true;
}

// Shifts relative to the present position: with two earlier components of the type, 50 pixels
// right and 30 down.
void TComponentData::CascadeComponent(int n, int CompCount)
{
    int X = 0, Y = 0, W = 0, H = 0;
    GetCors(n, X, Y, W, H);
    SetCors(n, X + CompCount * 25, Y + CompCount * 15, W, H);
}

// Scales position and size along one axis towards the left or top edge, leaving the other axis
// alone. With a Fraction of 0.25 and Right set, X 400 and W 200 become 300 and 150.
void TComponentData::SqueezeFraction(double Fraction, bool Right)
{
    try {
        const double f = 1 - Fraction;
        for (int n = 1; n <= FCount; ++n) {
            int X = 0, Y = 0, W = 0, H = 0;
            GetCors(n, X, Y, W, H);
            if (Right) {
                X = int(Round(X * f));
                W = int(Round(W * f));
            } else {
                Y = int(Round(Y * f));
                H = int(Round(H * f));
            }
            SetCors(n, X, Y, W, H);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error down-scaling components"), &e);
    }
}

// The new component must be the last one. It is squeezed along with the others, but its rectangle
// is then replaced by one in the strip that was freed.
void TComponentData::SqueezeInNewComponent(double Fraction, int ScrollBoxW, int ScrollBoxH, bool Right)
{
    try {
        SqueezeFraction(Fraction, Right);
        if (FCount == 0)
            return;
        // In an area 1000 wide a Fraction of 0.3 frees the strip from 700, and the component takes
        // 725 to 975, a margin of 25 on both sides.
        if (Right)
            SetCors(FCount, int(Round(ScrollBoxW * (1 - Fraction))) + 25, 25, int(Round(ScrollBoxW * Fraction)) - 50,
                    ScrollBoxH - 50);
        else
            SetCors(FCount, 25, int(Round(ScrollBoxH * (1 - Fraction))) + 25, ScrollBoxW - 50,
                    int(Round(ScrollBoxH * Fraction)) - 75);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error tiling components"), &e);
    }
}

// Finds the rectangle enclosing the marked components, in pixels. Mark 0 belongs to component 1; a
// list shorter or longer than the component count is tolerated.
void TComponentData::GetComponentArea(const QList<bool> &Components, int &X0, int &Y0, int &W0, int &H0) const
{
    try {
        X0 = 10000;
        Y0 = 10000;
        int right = 0, bottom = 0;
        for (int n = 1; n <= FCount && n <= Components.size(); ++n) {
            if (!Components[n - 1])
                continue;
            int X = 0, Y = 0, W = 0, H = 0;
            GetCors(n, X, Y, W, H);
            X0 = std::min(X0, X);
            Y0 = std::min(Y0, Y);
            right = std::max(right, X + W);
            bottom = std::max(bottom, Y + H);
        }
        // Components from 50 to 150 and from 120 to 320 give a width of 270. With nothing marked
        // the start values make it -10000, and the check below turns the whole area into zeros.
        W0 = right - X0;
        H0 = bottom - Y0;
        if (W0 <= 0 || H0 <= 0)
            X0 = Y0 = W0 = H0 = 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing component array area"), &e);
    }
}

int TComponentData::GetComponentTypeArea(TComponentTypeSet types, int &X0, int &Y0, int &W0, int &H0) const
{
    try {
        QList<bool> marks(FCount, false);
        int count = 0;
        for (int n = 1; n <= FCount; ++n) {
            marks[n - 1] = types.Contains(Directory(n).TheType);
            count += marks[n - 1];
        }
        GetComponentArea(marks, X0, Y0, W0, H0);
        return count;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing typed component area"), &e);
        return 0;
    }
}

// Arranges the marked components in a grid inside the area they cover together. The result is
// their number, or 0 after an error or a declined arrangement.
int TComponentData::TileComponents(const QList<bool> &Components, bool Assistance)
{
    try {
        int marked = 0;
        for (int n = 1; n <= FCount && n <= Components.size(); ++n)
            marked += Components[n - 1];
        int X0 = 0, Y0 = 0, W0 = 0, H0 = 0;
        // The area is measured once before the loop, since each SetCors in it would change the
        // outcome.
        GetComponentArea(Components, X0, Y0, W0, H0);
        // The columns are the grid's first, never longer side.
        int16_t first = 1, second = 1;
        GridShape(marked, first, second);
        uint16_t Cols = uint16_t(first), Rows = uint16_t(second);
        // The question comes before the first move, so declining leaves the layout untouched.
        if (Assistance && !AskTileArrangement(marked, Cols, Rows))
            return 0;
        // The cells are numbered row by row; the grid helper numbers them
        // column by column, so it is given the area transposed.
        int k = 0;
        for (int n = 1; n <= FCount && n <= Components.size(); ++n) {
            if (!Components[n - 1])
                continue;
            // Cells are counted over marked components only: if 1, 3 and 4 are marked, they take
            // cells 1, 2 and 3.
            ++k;
            int X = 0, Y = 0, W = 0, H = 0;
            GridCells(k, std::max<int>(Cols, 1), std::max<int>(Rows, 1), H, W, Y, X, H0, W0, Y0, X0);
            SetCors(n, X, Y, W, H);
        }
        return marked;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error tiling components"), &e);
        return 0;
    }
}

int TComponentData::TileTypeComponents(TComponentType type, bool Assistance)
{
    try {
        QList<bool> marks(FCount, false);
        for (int n = 1; n <= FCount; ++n)
            marks[n - 1] = Directory(n).TheType == type;
        return TileComponents(marks, Assistance);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error tiling typed component area"), &e);
        return 0;
    }
}
