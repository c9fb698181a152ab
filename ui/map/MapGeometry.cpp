/*
 * Converts world positions to screen pixels and back from a size, a centre, a scale and two flip
 * flags, and derives round steps from the scale. Fitting, zooming and panning change the view
 * through SetScale and CenterOn, whose clamping keeps the scale above zero for the divisions here.
 * A drag passes both end points through ToWorld, then rounds the difference to a short decimal
 * text before reading it as a float.
 */
#include "ui/map/MapGeometry.h"

#include "platform/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace mapview {

namespace {

// Beyond this a centre could no longer be told from its neighbours in float
// files; it keeps every sum below double's limit as well.
constexpr double kCenterLimit = 1e39;

double ClampScale(double s)
{
    // NaN fails the comparison and lands on the minimum; positive infinity gives the maximum.
    if (!std::isfinite(s))
        return s > 0 ? TMapView::kMaxScale : TMapView::kMinScale;
    return std::clamp(s, TMapView::kMinScale, TMapView::kMaxScale);
}

double ClampCenter(double c)
{
    // Only NaN needs its own case, since the clamp below already brings infinities to the limit.
    if (std::isnan(c))
        return 0;
    return std::clamp(c, -kCenterLimit, kCenterLimit);
}

// The round step m * 10^e (m in 1, 2, 5) nearest to v from below (up = false)
// or from above (up = true).
TRoundStep RoundStep(double v, bool up)
{
    // Written as a negation so that NaN is replaced too; log10 below needs a positive finite
    // value.
    if (!(v > 0) || !std::isfinite(v))
        v = 1;
    int e = int(std::floor(std::log10(v)));
    static constexpr double kMantissas[] = {1, 2, 5};
    // log10 may land one off at exact powers: try the decade below too.
    TRoundStep best;
    bool found = false;
    // The decade above matters as well: 70 rounded up is 100, which is 1 * 10^2 while e is 1. For
    // 30 the results are 50 up and 20 down.
    for (int de = -1; de <= 1; ++de) {
        const double power = std::pow(10.0, e + de);
        for (double m : kMantissas) {
            const double s = m * power;
            const bool ok = up ? s >= v : s <= v;
            if (!ok)
                continue;
            if (!found || (up ? s < best.step : s > best.step)) {
                best = {s, e + de};
                found = true;
            }
        }
    }
    if (!found)
        best = {std::pow(10.0, up ? e + 2 : e - 1), up ? e + 2 : e - 1};
    return best;
}

} // namespace

void TMapView::SetSize(double width, double height)
{
    width_ = std::max(1.0, width);
    height_ = std::max(1.0, height);
}

void TMapView::SetFlip(bool flipX, bool flipZ)
{
    flipX_ = flipX;
    flipZ_ = flipZ;
}

void TMapView::SetScale(double scale) { scale_ = ClampScale(scale); }

void TMapView::CenterOn(double x, double z)
{
    centerX_ = ClampCenter(x);
    centerZ_ = ClampCenter(z);
}

TScreenPoint TMapView::ToScreen(double x, double z) const
{
    const double dx = (x - centerX_) * scale_, dz = (z - centerZ_) * scale_;
    // Z is subtracted because screen y grows downward.
    return {width_ / 2 + (flipX_ ? -dx : dx), height_ / 2 - (flipZ_ ? -dz : dz)};
}

void TMapView::ToWorld(double sx, double sy, double& x, double& z) const
{
    const double dx = (sx - width_ / 2) / scale_, dz = (height_ / 2 - sy) / scale_;
    x = centerX_ + (flipX_ ? -dx : dx);
    z = centerZ_ + (flipZ_ ? -dz : dz);
}

void TMapView::Fit(const TBounds& b, double margin, double spotSpan)
{
    if (b.Empty()) {
        CenterOn(0, 0);
        SetScale(std::min(width_, height_) / spotSpan);
        return;
    }
    // Halves first: maxX - minX of two opposite float limits stays finite
    // anyway in double, but the centre is computed without any overflow.
    CenterOn(b.minX / 2 + b.maxX / 2, b.minZ / 2 + b.maxZ / 2);
    // The floor of 1 keeps the scale positive when the margins use up the whole view.
    const double w = std::max(1.0, width_ - 2 * margin), h = std::max(1.0, height_ - 2 * margin);
    const double dx = b.maxX - b.minX, dz = b.maxZ - b.minZ;
    double scale = 0;
    // The tighter axis decides: 700 by 500 usable pixels for an extent of 1400 by 500 give
    // min(0.5, 1) = 0.5. An axis without extent is left out, as it would divide by zero.
    if (dx > 0 && dz > 0)
        scale = std::min(w / dx, h / dz);
    else if (dx > 0)
        scale = w / dx;
    else if (dz > 0)
        scale = h / dz;
    else
        scale = std::min(width_, height_) / spotSpan;
    SetScale(scale);
}

void TMapView::ZoomAt(double sx, double sy, double factor)
{
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    double x = 0, z = 0;
    ToWorld(sx, sy, x, z);
    SetScale(scale_ * factor);
    // Put (x, z) back under the cursor.
    double nx = 0, nz = 0;
    // Measured again after SetScale, which may have clamped the zoom; at a limit the centre then
    // stays put instead of drifting.
    ToWorld(sx, sy, nx, nz);
    CenterOn(centerX_ + (x - nx), centerZ_ + (z - nz));
}

void TMapView::PanPixels(double dx, double dy)
{
    const double wx = dx / scale_, wz = dy / scale_;
    // The centre moves against the content: at scale 2, 10 pixels to the right lower an unflipped
    // centre X by 5.
    CenterOn(centerX_ - (flipX_ ? -wx : wx), centerZ_ + (flipZ_ ? -wz : wz));
}

TBounds TMapView::Visible(double margin) const
{
    double x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    ToWorld(-margin, -margin, x0, z0);
    ToWorld(width_ + margin, height_ + margin, x1, z1);
    TBounds b;
    // Add sorts the corners, so a flipped axis still yields min below max.
    b.Add(x0, z0);
    b.Add(x1, z1);
    return b;
}

TRoundStep GridStep(double scale, double minPixels) { return RoundStep(minPixels / scale, true); }

TRoundStep PixelStep(double scale) { return RoundStep(1 / scale, false); }

std::string RoundedText(double value, const TRoundStep& step)
{
    const double rounded = std::round(value / step.step) * step.step;
    // Printing only the step's decimals drops the binary noise of the product: 12.34 at step 0.2
    // becomes 62 steps, written 12.4.
    const std::string format = "%." + std::to_string(step.Decimals()) + "f";
    return platform::Format(format, {rounded}, '.');
}

bool SnapCoordinate(double value, double scale, float& out)
{
    if (!std::isfinite(value))
        return false;
    return platform::TryStrToFloat32(RoundedText(value, PixelStep(scale)), out, '.');
}

bool DragOffset(const TMapView& view, double x0, double y0, double x1, double y1, float& dx, float& dz)
{
    double ax = 0, az = 0, bx = 0, bz = 0;
    view.ToWorld(x0, y0, ax, az);
    view.ToWorld(x1, y1, bx, bz);
    dx = dz = 0;
    // At scale 4 the pixel step is 0.2, so 3 pixels, or 0.75 units, snap to 0.8. On failure dx and
    // dz are not to be used.
    if (std::fabs(x1 - x0) >= 1 && !SnapCoordinate(bx - ax, view.Scale(), dx))
        return false;
    if (std::fabs(y1 - y0) >= 1 && !SnapCoordinate(bz - az, view.Scale(), dz))
        return false;
    return true;
}

} // namespace mapview
