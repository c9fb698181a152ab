#pragma once
// The drawing maths of the map window, Qt-free: world <-> screen with
// flippable axes, fitting a set of points, the round numbers of the grid and
// the rounding of a dragged position.
//
// World X grows to the right and Z upward unless an axis is flipped. Screen
// coordinates are logical pixels with y downward. Everything is in double,
// so that positions near the float limit (3.4e38) and views many orders of
// magnitude apart stay finite.

#include <cstdint>
#include <string>

namespace mapview {

struct TBounds {
    double minX = 0, minZ = 0, maxX = -1, maxZ = -1; // empty while min > max

    bool Empty() const { return minX > maxX || minZ > maxZ; }
    void Add(double x, double z)
    {
        if (Empty()) {
            minX = maxX = x;
            minZ = maxZ = z;
            return;
        }
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
        minZ = z < minZ ? z : minZ;
        maxZ = z > maxZ ? z : maxZ;
    }
    bool Contains(double x, double z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
    bool Intersects(const TBounds& o) const
    {
        return !Empty() && !o.Empty() && o.minX <= maxX && o.maxX >= minX && o.minZ <= maxZ && o.maxZ >= minZ;
    }
};

struct TScreenPoint {
    double x = 0, y = 0;
};

class TMapView {
public:
    // The zoom range, in pixels per world unit: wide enough to fit two
    // points at opposite float limits, deep enough to tell 0.001 apart.
    static constexpr double kMinScale = 1e-38;
    static constexpr double kMaxScale = 1e4;

    void SetSize(double width, double height);
    double Width() const { return width_; }
    double Height() const { return height_; }

    void SetFlip(bool flipX, bool flipZ);
    bool FlipX() const { return flipX_; }
    bool FlipZ() const { return flipZ_; }

    double Scale() const { return scale_; } // pixels per world unit
    double CenterX() const { return centerX_; }
    double CenterZ() const { return centerZ_; }
    void SetScale(double scale);
    void CenterOn(double x, double z);

    TScreenPoint ToScreen(double x, double z) const;
    void ToWorld(double sx, double sy, double& x, double& z) const;

    // Centres the bounds' middle and takes the largest scale at which they fit
    // inside the view less `margin` pixels on every side. One spot (or an
    // extent of zero in both axes) gets a view `spotSpan` world units wide.
    void Fit(const TBounds& bounds, double margin, double spotSpan = 1000);

    // Zooms by factor keeping the world point under (sx, sy) in place.
    void ZoomAt(double sx, double sy, double factor);
    // Moves the view content by (dx, dy) pixels, as a drag of the map does.
    void PanPixels(double dx, double dy);

    // The world area on screen, widened by margin pixels on every side.
    TBounds Visible(double margin = 0) const;

private:
    double width_ = 1, height_ = 1;
    double centerX_ = 0, centerZ_ = 0;
    double scale_ = 1;
    bool flipX_ = false, flipZ_ = false;
};

// A round number: step = mantissa * 10^exponent with mantissa 1, 2 or 5.
struct TRoundStep {
    double step = 1;
    int exponent = 0;
    int Decimals() const { return exponent < 0 ? -exponent : 0; }
};

// The smallest round step that is at least minPixels long at this scale
// (the spacing of grid lines and labels).
TRoundStep GridStep(double scale, double minPixels);

// The coarsest round step not longer than one pixel at this scale: the
// finest difference a pointer can mean.
TRoundStep PixelStep(double scale);

// value rounded to a multiple of step, written as a decimal with the step's
// decimals and '.' (the text a user would type for it).
std::string RoundedText(double value, const TRoundStep& step);

// A dragged coordinate: value rounded to the pixel's round step, then read
// as a dialog reads a typed number (to the nearest 32-bit float). False when
// the result lies beyond the float range.
bool SnapCoordinate(double value, double scale, float& out);

// The offset a drag from screen point (x0, y0) to (x1, y1) means: along an
// axis the pointer moved less than a pixel, exactly 0; along the others the
// world distance snapped as a dragged coordinate is. False past the float
// range.
bool DragOffset(const TMapView& view, double x0, double y0, double x1, double y1, float& dx, float& dz);

} // namespace mapview
