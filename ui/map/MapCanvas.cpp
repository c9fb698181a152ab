/*
 * Draws keysites, airbases and SAMs on a pannable, zoomable map widget and turns mouse and key
 * input into view changes, selections and drop signals. The document's lists are indexed in
 * scene_, view_ converts between world and widget coordinates, and selections hold record
 * positions within the lists. Input handlers change this state and ask for a repaint; paintEvent
 * then renders the exposed rectangle into a reused image and copies it to the screen. A press
 * starts a pending drag, movement decides its kind, and release completes it. The document is only
 * read here: a drop emits a signal, and after the lists change Rebuild must run before the next
 * paint, because index entries and selections refer to list positions.
 */
#include "ui/map/MapCanvas.h"

#include "platform/TextFormat.h"
#include "platform/qt/Text.h"
#include "ui/common/Lines.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>

using mapview::KindIndex;
using mapview::TBounds;
using mapview::TGridIndex;
using mapview::TMapView;
using mapview::TPlacementRef;

namespace {

constexpr double kMarkSize = 9;       // logical pixels across
constexpr double kHitRadius = 7;      // pointer to mark centre
constexpr double kFitMargin = 40;     // room for the labels and half a mark
constexpr double kGridPixels = 90;    // least distance of two labelled lines
constexpr double kDenseShare = 40;    // fewer logical pixels per mark: dots
constexpr size_t kLabelledAirbases = 200;

const QColor kBackground(250, 250, 246);
const QColor kGridLine(226, 226, 218);
const QColor kAxisLine(190, 190, 180);
const QColor kLabelText(70, 70, 70);
const QColor kOutline(35, 35, 35);

// A grid label: the round number in the user's notation.
QString NumberLabel(double value, const mapview::TRoundStep& step)
{
    const double rounded = std::round(value / step.step) * step.step;
    // From 1e15 up a fixed number of decimals is given up for the general number format;
    // ReportCursor uses the same limit.
    if (std::fabs(rounded) >= 1e15)
        return QString::fromStdString(platform::FloatToStr(rounded));
    // The step decides the precision, so all labels of one grid agree: with two decimals the
    // format becomes "%.2f".
    return QString::fromStdString(platform::Format("%." + std::to_string(step.Decimals()) + "f", {rounded}));
}

// The multiples of step between a and b, at most 400; far from zero, where
// neighbouring multiples are no longer apart in double, only those that are.
std::vector<double> GridValues(double a, double b, const mapview::TRoundStep& step)
{
    std::vector<double> values;
    // The ends may come in either order, as they do on a flipped axis. For -130 to 260 with step
    // 100, lo is -1 and hi is 2, which gives -100, 0, 100 and 200.
    const double lo = std::ceil(std::min(a, b) / step.step), hi = std::floor(std::max(a, b) / step.step);
    for (int i = 0; i < 400; ++i) {
        const double k = lo + i;
        if (k > hi || (i > 0 && k == lo + (i - 1)))
            break;
        values.push_back(k * step.step);
    }
    return values;
}

// Replaces every dot, so the text must use the dot as decimal separator only.
QString WithUserSeparator(std::string text)
{
    std::replace(text.begin(), text.end(), '.', platform::DecimalSeparator());
    return QString::fromStdString(text);
}

QString Plural(size_t n, const char* one, const char* many)
{
    return QString::number(qulonglong(n)) + ' ' + (n == 1 ? one : many);
}

} // namespace

TMapCanvas::TMapCanvas(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("mapCanvas");
    // Qt no longer clears the background before a paint, so paintEvent has to cover every exposed
    // pixel; Render does so by filling its image first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is down, and the cursor coordinates would
    // not follow a hovering pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(240, 180);
    setAccessibleName("Map");
    UpdateDescription();
}

// Keeps a plain pointer and takes no ownership: the document must stay alive until another one, or
// null, is set. Null leaves an empty scene.
void TMapCanvas::SetDocument(const TMapLists* document)
{
    document_ = document;
    scene_ = {};
    if (document_)
        scene_.Build(*document_);
    Reindexed();
}

// To be called after records of the current document were added, removed or moved. It updates the
// existing scene, where SetDocument starts from a fresh one.
void TMapCanvas::Rebuild()
{
    if (document_)
        scene_.Update(*document_);
    else
        scene_ = {};
    Reindexed();
}

// Brings selection, highlights, drag state and accessible text in line with a scene that was just
// rebuilt. The counts are listed in the order of the TPlacementKind values, because the loop turns
// its counter into a kind.
void TMapCanvas::Reindexed()
{
    // Positions shift when records come or go: what was chosen (or found) of
    // such a kind is no longer known by its positions.
    std::array<int32_t, mapview::kKinds> counts {};
    if (document_)
        counts = {Count(document_->listKeysites), Count(document_->listAirbases), Count(document_->listSAMs)};
    bool changed = false;
    for (int k = 0; k < mapview::kKinds; ++k) {
        // An equal count is taken to mean that positions still name the same records, so moving a
        // placement keeps it selected.
        if (counts[size_t(k)] == counts_[size_t(k)])
            continue;
        changed = changed || selected_.Count(TPlacementKind(k)) > 0;
        selected_.ClearKind(TPlacementKind(k));
        highlights_.ClearKind(TPlacementKind(k));
    }
    counts_ = counts;
    // These two drags depend on the placements, which have just changed. A pan only shifts the
    // view and may go on.
    if (drag_ == DragMode::Mark || drag_ == DragMode::Band)
        CancelDrag();
    UpdateDescription();
    update();
    // Sent last, when the counts, the drag state and the description are already up to date for
    // whoever listens. Lost highlights alone send no signal.
    if (changed)
        emit SelectionChanged();
}

QPointF TMapCanvas::ToScreen(double x, double z) const
{
    const mapview::TScreenPoint p = view_.ToScreen(x, z);
    return {p.x, p.y};
}

void TMapCanvas::ViewMoved()
{
    update();
    emit ViewChanged();
}

// Fits the placements of all kinds, hidden ones included, so toggling a kind does not change what
// fitting shows. The size is set first because the fit depends on it. fitted_ then makes
// resizeEvent fit again, until a pan, zoom or centring clears it.
void TMapCanvas::FitAll()
{
    view_.SetSize(width(), height());
    view_.Fit(scene_.Bounds({true, true, true}), kFitMargin);
    fitted_ = true;
    ViewMoved();
}

// With several chosen, fits them all; with one, centres on it and zooms in if needed; with none,
// does nothing. Positions that are not finite are passed over, and if no usable one is left the
// view stays as it is.
void TMapCanvas::ZoomToSelection()
{
    float x = 0, z = 0;
    if (selected_.Size() > 1 && document_) {
        // Many: all of them in view.
        TBounds chosen;
        for (int k = 0; k < mapview::kKinds; ++k)
            for (int32_t i : selected_.Indices(TPlacementKind(k)))
                if (mapview::PlacementPosition(*document_, {TPlacementKind(k), i}, x, z) && std::isfinite(x)
                    && std::isfinite(z))
                    chosen.Add(x, z);
        if (!chosen.Empty()) {
            view_.Fit(chosen, kFitMargin);
            fitted_ = false;
            ViewMoved();
        }
        return;
    }
    const TPlacementRef single = selected_.Single();
    if (!single.Valid() || !document_ || !mapview::PlacementPosition(*document_, single, x, z) || !std::isfinite(x)
        || !std::isfinite(z))
        return;
    // Close enough to tell the neighbours apart: a sixteenth of the whole map.
    TMapView all = view_;
    // Fitting is done on a copy, to learn the scale of the whole map without moving the real view.
    all.Fit(scene_.Bounds({true, true, true}), kFitMargin);
    // Taking the larger scale means this never zooms out. If the whole map fits at 0.01, a view at
    // 0.05 goes to 0.16, while one at 0.3 stays there.
    view_.SetScale(std::max(view_.Scale(), all.Scale() * 16));
    view_.CenterOn(x, z);
    fitted_ = false;
    ViewMoved();
}

void TMapCanvas::ZoomBy(double factor)
{
    view_.ZoomAt(width() / 2.0, height() / 2.0, factor);
    fitted_ = false;
    ViewMoved();
}

// fitted_ is left alone, so a fitted map still refits on the next resize after a flip.
void TMapCanvas::SetFlip(bool flipX, bool flipZ)
{
    view_.SetFlip(flipX, flipZ);
    ViewMoved();
}

// Hiding a kind affects drawing, hit testing and choosing by area or Select All, but placements of
// that kind that are already chosen stay chosen.
void TMapCanvas::SetShown(TPlacementKind kind, bool shown)
{
    shown_[size_t(KindIndex(kind))] = shown;
    update();
}

void TMapCanvas::SetSelection(const TPlacementRef& ref, bool centre)
{
    // Worked out before the selection is cleared, since it compares old with new. An unchanged
    // choice sends no signal, so a listener that answers by setting the same selection does not
    // start a loop.
    const bool same = selected_.Size() == (ref.Valid() ? 1u : 0u) && (!ref.Valid() || selected_.Contains(ref));
    selected_.Clear();
    selected_.Add(ref);
    if (!same)
        emit SelectionChanged();
    float x = 0, z = 0;
    // The negative margin shrinks the visible area, so a mark cut off at the edge also counts as
    // out of view. A mark well inside does not make the map jump.
    if (centre && ref.Valid() && document_ && mapview::PlacementPosition(*document_, ref, x, z) && std::isfinite(x)
        && std::isfinite(z) && !view_.Visible(-kMarkSize).Contains(x, z)) {
        view_.CenterOn(x, z);
        fitted_ = false;
        emit ViewChanged();
    }
    update();
}

// Replaces the whole selection and signals even if nothing differs. Unlike UserSelected, it does
// not report a click.
void TMapCanvas::SetSelected(const mapview::TMapSelection& selection)
{
    selected_ = selection;
    update();
    emit SelectionChanged();
}

// Hidden kinds are left out, and because the selection is replaced they also lose what was chosen
// of them. The counts come from the document's lists, so records whose position cannot be drawn
// are included.
void TMapCanvas::SelectAll()
{
    mapview::TMapSelection all;
    for (int k = 0; k < mapview::kKinds; ++k)
        if (shown_[size_t(k)])
            all.AddAll(TPlacementKind(k), counts_[size_t(k)]);
    selected_ = std::move(all);
    UserSelected();
}

// Replaces the found marks and, if current has a finite position, centres on it even when it is
// already in view. An invalid current leaves the view where it is.
void TMapCanvas::SetHighlights(mapview::TMapSelection highlights, const TPlacementRef& current)
{
    highlights_ = std::move(highlights);
    float x = 0, z = 0;
    if (current.Valid() && document_ && mapview::PlacementPosition(*document_, current, x, z) && std::isfinite(x)
        && std::isfinite(z)) {
        view_.CenterOn(x, z);
        fitted_ = false;
        emit ViewChanged();
    }
    update();
}

// Gives the world position that a command should act on. While a context menu is being handled
// this is the point of the right click, since the pointer has by then moved onto the menu. If the
// point lies outside the widget, the centre of the view is used.
void TMapCanvas::PointerWorld(double& x, double& z) const
{
    const QPoint at = menuPos_ ? *menuPos_ : mapFromGlobal(QCursor::pos());
    if (!rect().contains(at)) {
        x = view_.CenterX();
        z = view_.CenterZ();
        return;
    }
    view_.ToWorld(at.x(), at.y(), x, z);
}

QString TMapCanvas::PlacementTip(const TPlacementRef& ref) const
{
    const QString line = PlacementLine(ref);
    if (line.isEmpty())
        return line;
    const char* kind = ref.kind == TPlacementKind::Keysite ? "Keysite" : ref.kind == TPlacementKind::Airbase ? "Airbase" : "SAM";
    return QString::fromLatin1(kind) + ' ' + line;
}

QString TMapCanvas::PlacementLine(const TPlacementRef& ref) const
{
    if (!document_ || !ref.Valid())
        return {};
    // The index is checked against the list in each case, so a reference beyond the end gives an
    // empty line instead of a read past it.
    const size_t i = size_t(ref.index);
    switch (ref.kind) {
    case TPlacementKind::Keysite:
        if (i < document_->listKeysites.size())
            return platform::ToText(KeysiteLine(ref.index, document_->listKeysites[i]));
        break;
    case TPlacementKind::Airbase:
        if (i < document_->listAirbases.size())
            return platform::ToText(AirbaseLine(ref.index, document_->listAirbases[i]));
        break;
    case TPlacementKind::Sam:
        if (i < document_->listSAMs.size())
            return platform::ToText(SamLine(ref.index, document_->listSAMs[i]));
        break;
    }
    return {};
}

// The radius of 7 pixels is larger than half a mark, 4.5, so a near miss still hits. Hidden kinds
// are excluded through shown_.
TPlacementRef TMapCanvas::PlacementAt(QPointF pos) const
{
    return scene_.HitTest(view_, pos.x(), pos.y(), kHitRadius, shown_);
}

// Counts come from the scene, so this must run after the scene is rebuilt; Reindexed takes care of
// that.
void TMapCanvas::UpdateDescription()
{
    using K = TPlacementKind;
    QString text = QString("%1, %2 and %3 on the map")
                       .arg(Plural(scene_.Index(K::Keysite).Count(), "keysite", "keysites"),
                            Plural(scene_.Index(K::Airbase).Count(), "airbase", "airbases"),
                            Plural(scene_.Index(K::Sam).Count(), "SAM", "SAMs"));
    if (const size_t left = scene_.NonFiniteCount())
        text += QString("; %1 not drawn (position not a finite number)").arg(left);
    text += ". Every placement is also a line in the lists of the main window.";
    setAccessibleDescription(text);
}

// ---------------------------------------------------------------- drawing

QColor TMapCanvas::KindColour(TPlacementKind kind)
{
    // Blue, orange and reddish purple stay apart for the common colour
    // vision deficiencies; the shapes differ as well.
    switch (kind) {
    case TPlacementKind::Keysite:
        return QColor(0, 114, 178);
    case TPlacementKind::Airbase:
        return QColor(230, 159, 0);
    case TPlacementKind::Sam:
        return QColor(204, 121, 167);
    }
    return Qt::black;
}

// Draws centred on c. At size 9 the square is 7.2 wide, the circle 8.1 across and the triangle 10
// wide and 9.5 high. SpriteOf leaves room for 12, so larger shapes or a thicker outline would need
// a larger sprite image.
void TMapCanvas::DrawMark(QPainter& p, TPlacementKind kind, QPointF c, double size)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(KindColour(kind));
    const double h = size / 2;
    switch (kind) {
    case TPlacementKind::Keysite: {
        const double s = size * 0.8;
        p.drawRect(QRectF(c.x() - s / 2, c.y() - s / 2, s, s));
        break;
    }
    case TPlacementKind::Airbase: {
        const QPointF tri[] = {{c.x(), c.y() - h - 0.5}, {c.x() + h + 0.5, c.y() + h}, {c.x() - h - 0.5, c.y() + h}};
        p.drawPolygon(tri, 3);
        break;
    }
    case TPlacementKind::Sam:
        p.drawEllipse(c, h * 0.9, h * 0.9);
        break;
    }
}

// The opaque pixels of a mark at the device scale, relative to its centre
// pixel, so that stamping one costs a few stores.
const std::vector<TMapCanvas::Sprite>& TMapCanvas::SpriteOf(TPlacementKind kind, double dpr) const
{
    // Marks and rings share one recorded scale, so a change empties both caches. References handed
    // out earlier then see empty sprites, which is why one Render call must use a single scale
    // throughout.
    if (dpr != spriteDpr_) {
        for (auto& s : sprites_)
            s.clear();
        for (auto& s : rings_)
            s.clear();
        spriteDpr_ = dpr;
    }
    std::vector<Sprite>& sprite = sprites_[size_t(KindIndex(kind))];
    if (!sprite.empty())
        return sprite;
    // The lowest bit makes the side odd, so that there is a true centre pixel. At scale 1 the side
    // is 12 | 1 = 13 and the centre 6.
    const int side = int(std::ceil((kMarkSize + 3) * dpr)) | 1;
    const int c = side / 2;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read back.
        QPainter p(&image);
        p.translate(c + 0.5, c + 0.5);
        p.scale(dpr, dpr);
        DrawMark(p, kind, QPointF(0, 0), kMarkSize);
    }
    for (int y = 0; y < side; ++y) {
        // Only fully opaque pixels are kept, because stamping overwrites the target and does not
        // blend.
        const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x)
            if (qAlpha(line[x]) == 255)
                sprite.push_back({x - c, y - c, line[x]});
    }
    return sprite;
}

// A ring around a chosen mark, or the wider halo around a found one.
const std::vector<TMapCanvas::Sprite>& TMapCanvas::RingOf(bool halo, double dpr) const
{
    if (dpr != spriteDpr_)
        SpriteOf(TPlacementKind::Sam, dpr); // drops every sprite made at another scale
    std::vector<Sprite>& ring = rings_[halo ? 1 : 0];
    if (!ring.empty())
        return ring;
    // At scale 1 this gives 25 pixels with centre 12. The halo reaches 8.1 + 2 + 1.5 = 11.6 from
    // the centre, so it just fits.
    const int side = int(std::ceil((kMarkSize * 2 + 6) * dpr)) | 1;
    const int c = side / 2;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(c + 0.5, c + 0.5);
        p.scale(dpr, dpr);
        p.setBrush(Qt::NoBrush);
        if (halo) {
            p.setPen(QPen(QColor(255, 200, 0), 3));
            p.drawEllipse(QPointF(0, 0), kMarkSize * 0.9 + 2, kMarkSize * 0.9 + 2);
        } else {
            p.setPen(QPen(Qt::white, 3));
            p.drawEllipse(QPointF(0, 0), kMarkSize * 0.75, kMarkSize * 0.75);
            p.setPen(QPen(Qt::black, 1.5));
            p.drawEllipse(QPointF(0, 0), kMarkSize * 0.75, kMarkSize * 0.75);
        }
    }
    for (int y = 0; y < side; ++y) {
        // These shapes are antialiased, so pixels at least about half covered are kept and made
        // opaque; stamping cannot blend the rest.
        const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x)
            if (qAlpha(line[x]) >= 128)
                ring.push_back({x - c, y - c, line[x] | 0xff000000u});
    }
    return ring;
}

void TMapCanvas::DrawGrid(QPainter& p, const QRect& area, const TMapView& view) const
{
    // The step depends on the scale alone, not on the area. A partial repaint therefore continues
    // the lines already on screen, and DrawLabels, asking for the same step, puts its numbers on
    // these lines.
    const mapview::TRoundStep step = mapview::GridStep(view.Scale(), kGridPixels);
    double x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    view.ToWorld(area.left(), area.top(), x0, z0);
    // QRect::right() and bottom() name the last pixel inside, hence the + 1 to reach the far edge.
    view.ToWorld(area.right() + 1, area.bottom() + 1, x1, z1);
    p.setRenderHint(QPainter::Antialiasing, false);
    auto lines = [&](double a, double b, bool vertical) {
        for (double v : GridValues(a, b, step)) {
            // Comparing with zero is exact here, as the value is a whole multiple and the multiple
            // 0 gives exactly 0. Width 0 is Qt's cosmetic pen, one pixel at any scale.
            p.setPen(QPen(v == 0 ? kAxisLine : kGridLine, 0));
            if (vertical) {
                const double sx = view.ToScreen(v, 0).x;
                p.drawLine(QPointF(sx, area.top()), QPointF(sx, area.bottom() + 1));
            } else {
                const double sy = view.ToScreen(0, v).y;
                p.drawLine(QPointF(area.left(), sy), QPointF(area.right() + 1, sy));
            }
        }
    };
    lines(x0, x1, true);
    lines(z0, z1, false);
}

// Works on the whole view, not the repainted area, so that partial repaints choose the same
// labels. Expects a painter in widget coordinates, and returns the rectangles it covered so that
// Render can keep airbase names off them.
std::vector<QRectF> TMapCanvas::DrawLabels(QPainter& p, const TMapView& view) const
{
    std::vector<QRectF> drawn;
    const mapview::TRoundStep step = mapview::GridStep(view.Scale(), kGridPixels);
    const QFontMetrics fm = p.fontMetrics();
    const int band = fm.height() + 2;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kLabelText);
    double x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    const double w = view.Width(), h = view.Height();
    view.ToWorld(0, 0, x0, z0);
    view.ToWorld(w, h, x1, z1);

    // Z labels down the left edge, then X labels along the top, right of
    // the widest Z label so that the two never meet.
    int leftBand = 0;
    std::vector<std::pair<double, QString>> zLabels;
    for (double v : GridValues(z0, z1, step)) {
        zLabels.emplace_back(view.ToScreen(0, v).y, NumberLabel(v, step));
        leftBand = std::max(leftBand, fm.horizontalAdvance(zLabels.back().second) + 6);
    }
    // Each label on a patch of the background, so that it stays readable
    // over grid lines and marks without hiding more of them than it must.
    const QColor patch(kBackground.red(), kBackground.green(), kBackground.blue(), 200);
    auto label = [&](double left, double top, const QString& text) {
        drawn.emplace_back(left - 2, top, fm.horizontalAdvance(text) + 4, fm.height());
        p.fillRect(drawn.back(), patch);
        p.drawText(QPointF(left, top + fm.ascent()), text);
    };
    // Z labels that would reach into the top band are left out, as the X labels go there. With a
    // text height of 14 the band is 16: a line at 20 would put its label at 13 and is skipped.
    for (const auto& [sy, text] : zLabels) {
        const double y = sy - fm.height() / 2.0;
        if (y < band || y + fm.height() > h)
            continue;
        label(3, y, text);
    }
    double lastRight = leftBand;
    for (double v : GridValues(x0, x1, step)) {
        const QString text = NumberLabel(v, step);
        const double sx = view.ToScreen(v, 0).x, tw = fm.horizontalAdvance(text);
        const double left = sx - tw / 2;
        if (left < lastRight + 4 || left + tw > w - 2)
            continue;
        label(left, 1, text);
        lastRight = left + tw;
    }
    return drawn;
}

// Fills the image with the given part of the widget, in layers: grid, marks, halos and rings,
// dragged marks, then text and outlines. The middle layers write pixels directly, which is much
// cheaper for many marks than painter calls, so no painter may be open on the image meanwhile.
// Expects a 32-bit premultiplied image whose device pixel ratio is already set.
void TMapCanvas::Render(QImage& image, const QRect& area, const TMapView& view) const
{
    const double dpr = image.devicePixelRatio();
    image.fill(kBackground);
    {
        QPainter p(&image);
        // The image holds only the area, so shifting the origin lets the drawing code go on using
        // widget coordinates.
        p.translate(-area.topLeft());
        DrawGrid(p, area, view);
    }

    // The world under the area, widened by half a mark.
    double ax = 0, az = 0, bx = 0, bz = 0;
    // Marks centred slightly outside the area still reach into it and must be found too. Adding
    // both corners to a bounds object copes with flipped axes.
    view.ToWorld(area.left() - kMarkSize, area.top() - kMarkSize, ax, az);
    view.ToWorld(area.right() + 1 + kMarkSize, area.bottom() + 1 + kMarkSize, bx, bz);
    TBounds world;
    world.Add(ax, az);
    world.Add(bx, bz);

    // An estimate is enough, as it only selects the drawing style. An area of 800 by 600 is 480000
    // pixels, so above 12000 marks, at 40 pixels each, dots are drawn.
    size_t visible = 0;
    for (int k = 0; k < mapview::kKinds; ++k)
        if (shown_[size_t(k)])
            visible += scene_.Index(TPlacementKind(k)).Estimate(world);
    // Marks thicker than this cover each other: draw a dot per placement.
    const bool dense = double(visible) * kDenseShare > double(area.width()) * area.height();

    uint32_t* const bits = reinterpret_cast<uint32_t*>(image.bits());
    // bytesPerLine counts bytes; dividing by 4 gives the row distance in 32-bit pixels, as the
    // pointer arithmetic below needs it.
    const qsizetype stride = image.bytesPerLine() / 4;
    const int W = image.width(), H = image.height();
    // World to image pixels in one multiplication and addition per axis; it has to agree with
    // TMapView::ToScreen, which places the text and outlines. With width 800, left 100, ratio 2,
    // scale 0.5 and centre 1000, x = 1100 gives 100 * 1 + 600 = 700, the same as (450 - 100) * 2.
    // Z grows upwards unless flipped.
    const double kx = (view.FlipX() ? -1 : 1) * view.Scale() * dpr, kz = (view.FlipZ() ? 1 : -1) * view.Scale() * dpr;
    const double offX = (view.Width() / 2 - area.left()) * dpr, offY = (view.Height() / 2 - area.top()) * dpr;
    const double cx = view.CenterX(), cz = view.CenterZ();
    // A dot is about one logical pixel: 1 device pixel at ratio 1, and 2 at ratios 1.5 and 2.
    const int dot = std::max(1, int(std::lround(dpr)));
    const bool skipDragged = drag_ == DragMode::Mark;
    // Stamps a sprite centred on the device point (fx, fy), clipped.
    auto stamp = [&](const std::vector<Sprite>& sprite, int reach, double fx, double fy) {
        // Callers first check that the point lies near the image, because converting a double
        // outside the range of int is undefined.
        const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        // When the whole sprite lies inside, the test per pixel can be skipped. This holds only if
        // reach is at least the largest offset in the sprite; a larger reach just takes the slower
        // path sooner.
        if (ix >= reach && iy >= reach && ix + reach < W && iy + reach < H) {
            uint32_t* centre = bits + iy * stride + ix;
            for (const Sprite& s : sprite)
                centre[s.dy * stride + s.dx] = s.argb;
            return;
        }
        for (const Sprite& s : sprite) {
            const int x = ix + s.dx, y = iy + s.dy;
            if (x >= 0 && y >= 0 && x < W && y < H)
                bits[y * stride + x] = s.argb;
        }
    };
    auto reachOf = [](const std::vector<Sprite>& sprite) {
        int reach = 0;
        for (const Sprite& s : sprite)
            reach = std::max({reach, std::abs(s.dx), std::abs(s.dy)});
        return reach;
    };

    // Kinds later in the draw order overwrite earlier ones where marks overlap.
    for (TPlacementKind kind : mapview::kDrawOrder) {
        if (!shown_[size_t(KindIndex(kind))])
            continue;
        const uint32_t colour = KindColour(kind).rgba();
        const std::vector<Sprite>& sprite = SpriteOf(kind, dpr);
        const int reach = reachOf(sprite);
        // While a drag moves them, the chosen marks are drawn at the pointer.
        const bool skip = skipDragged && selected_.Count(kind) > 0;
        auto moving = [&](uint32_t index) { return skip && selected_.Contains(kind, index); };
        // Tight loops over runs of the index; the clip to the image also
        // drops the neighbours a run brings along.
        scene_.Index(kind).QueryRuns(world, [&](const TGridIndex::TEntry* e, const TGridIndex::TEntry* end) {
            if (dense && dot == 1) {
                // Copies the stores cannot alias (an int may be written
                // through a uint32_t*), so the loop keeps them in registers.
                uint32_t* const out = bits;
                const qsizetype rowStride = stride;
                const double w = W, h = H, x0 = cx, z0 = cz, sx = kx, sz = kz, ox = offX, oy = offY;
                const uint32_t c = colour;
                const bool anyMoving = skip;
                for (; e != end; ++e) {
                    const double fx = (double(e->x) - x0) * sx + ox, fy = (double(e->z) - z0) * sz + oy;
                    // Coordinates are tested to be non-negative before the cast, so cutting off
                    // the fraction equals rounding down. The lookup of moving marks comes last, as
                    // it is the costliest test.
                    if (fx >= 0 && fy >= 0 && fx < w && fy < h && !(anyMoving && moving(e->index)))
                        out[qsizetype(fy) * rowStride + qsizetype(fx)] = c;
                }
                // Leaves the callback for this run only; further runs follow.
                return;
            }
            for (; e != end; ++e) {
                const double fx = (double(e->x) - cx) * kx + offX, fy = (double(e->z) - cz) * kz + offY;
                // Written as a negated range so that a coordinate that is not a number is skipped
                // as well. The margin of reach + 1 keeps marks whose centre is outside but whose
                // edge shows.
                if (!(fx > -reach - 1 && fx < W + reach + 1 && fy > -reach - 1 && fy < H + reach + 1)
                    || moving(e->index))
                    continue;
                if (dense) {
                    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
                    // The limits clip the dot at the borders of the image, where part of it may
                    // fall outside.
                    for (int y = std::max(0, iy); y < std::min(H, iy + dot); ++y)
                        for (int x = std::max(0, ix); x < std::min(W, ix + dot); ++x)
                            bits[y * stride + x] = colour;
                } else {
                    stamp(sprite, reach, fx, fy);
                }
            }
        });
    }

    // The found marks get a halo; each of many chosen ones a ring (one
    // alone gets the larger ring below).
    const bool ringed = selected_.Size() > 1 && !skipDragged;
    // A pass of its own after all marks, so that no mark drawn later covers a halo or ring.
    for (TPlacementKind kind : mapview::kDrawOrder) {
        const bool halo = highlights_.Count(kind) > 0, ring = ringed && selected_.Count(kind) > 0;
        if (!shown_[size_t(KindIndex(kind))] || (!halo && !ring))
            continue;
        const std::vector<Sprite>& haloSprite = RingOf(true, dpr);
        const std::vector<Sprite>& ringSprite = RingOf(false, dpr);
        // The larger of the two reaches serves both sprites, so one range test is enough.
        const int reach = std::max(reachOf(haloSprite), reachOf(ringSprite));
        scene_.Index(kind).QueryRuns(world, [&](const TGridIndex::TEntry* e, const TGridIndex::TEntry* end) {
            for (; e != end; ++e) {
                const bool found = halo && highlights_.Contains(kind, e->index);
                const bool chosen = ring && selected_.Contains(kind, e->index);
                if (!found && !chosen)
                    continue;
                const double fx = (double(e->x) - cx) * kx + offX, fy = (double(e->z) - cz) * kz + offY;
                if (!(fx > -reach - 1 && fx < W + reach + 1 && fy > -reach - 1 && fy < H + reach + 1))
                    continue;
                if (found)
                    stamp(haloSprite, reach, fx, fy);
                if (chosen)
                    stamp(ringSprite, reach, fx, fy);
            }
        });
    }

    // The chosen marks where the drag would put them.
    const double shiftX = (dragPos_.x() - pressPos_.x()) * dpr, shiftY = (dragPos_.y() - pressPos_.y()) * dpr;
    // The index still holds the old positions, so the chosen marks are read from the document and
    // shifted by the pointer's way. Nothing is stored until the drop is accepted.
    if (skipDragged && document_) {
        for (TPlacementKind kind : mapview::kDrawOrder) {
            if (!shown_[size_t(KindIndex(kind))] || selected_.Count(kind) == 0)
                continue;
            const std::vector<Sprite>& sprite = SpriteOf(kind, dpr);
            const int reach = reachOf(sprite);
            for (int32_t i : selected_.Indices(kind)) {
                float x = 0, z = 0;
                if (!mapview::PlacementPosition(*document_, {kind, i}, x, z) || !std::isfinite(x) || !std::isfinite(z))
                    continue;
                const double fx = (double(x) - cx) * kx + offX + shiftX, fy = (double(z) - cz) * kz + offY + shiftY;
                if (fx > -reach - 1 && fx < W + reach + 1 && fy > -reach - 1 && fy < H + reach + 1)
                    stamp(sprite, reach, fx, fy);
            }
        }
    }

    QPainter p(&image);
    p.translate(-area.topLeft());
    p.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetrics fm = p.fontMetrics();

    // The coordinates first: an airbase name that would cover one of them,
    // or another name, is left out.
    std::vector<QRectF> placed = DrawLabels(p, view);

    // Airbase names, once few enough are in view.
    const TGridIndex& airbases = scene_.Index(TPlacementKind::Airbase);
    if (document_ && shown_[size_t(KindIndex(TPlacementKind::Airbase))] && !dense) {
        // Decided by the whole view and not the repainted area; otherwise a small repaint could
        // show names that a full one leaves out.
        TBounds whole;
        double wx0 = 0, wz0 = 0, wx1 = 0, wz1 = 0;
        view.ToWorld(0, 0, wx0, wz0);
        view.ToWorld(view.Width(), view.Height(), wx1, wz1);
        whole.Add(wx0, wz0);
        whole.Add(wx1, wz1);
        if (airbases.Estimate(whole) <= kLabelledAirbases) {
            p.setPen(kLabelText);
            airbases.Query(whole, [&](const TGridIndex::TEntry& e) {
                // The entry's index goes into the list without a check. This relies on the scene
                // having been rebuilt after every change to the number of airbases.
                const std::string& name = document_->listAirbases[e.index].ObjectName;
                if (name.empty() || (skipDragged && selected_.Contains(TPlacementKind::Airbase, e.index)))
                    return;
                const QString text = platform::ToText(name);
                const mapview::TScreenPoint s = view.ToScreen(e.x, e.z);
                const QRectF r(s.x + kMarkSize / 2 + 3, s.y - fm.height() / 2.0, fm.horizontalAdvance(text), fm.height());
                // The first name placed keeps its spot; later ones that would overlap it, or a
                // coordinate label, are dropped.
                for (const QRectF& o : placed)
                    if (o.intersects(r))
                        return;
                placed.push_back(r);
                p.drawText(QPointF(r.left(), r.top() + fm.ascent()), text);
            });
        }
    }

    float sx = 0, sz = 0;
    const TPlacementRef single = selected_.Single();
    if (single.Valid() && document_ && mapview::PlacementPosition(*document_, single, sx, sz) && std::isfinite(sx)
        && std::isfinite(sz) && !skipDragged) {
        const mapview::TScreenPoint s = view.ToScreen(sx, sz);
        // Keeps extreme coordinates, as they occur at high zoom far from the mark, away from the
        // painter.
        if (std::fabs(s.x) < 1e6 && std::fabs(s.y) < 1e6) {
            p.setBrush(Qt::NoBrush);
            // The wider white line under the black one leaves a light edge of one pixel on both
            // sides, so the ring shows on any mark colour.
            p.setPen(QPen(Qt::white, 4));
            p.drawEllipse(QPointF(s.x, s.y), kMarkSize, kMarkSize);
            p.setPen(QPen(Qt::black, 2));
            p.drawEllipse(QPointF(s.x, s.y), kMarkSize, kMarkSize);
        }
    }
    float gx = 0, gz = 0;
    if (skipDragged && document_ && mapview::PlacementPosition(*document_, dragged_, gx, gz)) {
        // The grabbed mark, where it goes.
        const mapview::TScreenPoint g = view.ToScreen(gx, gz);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        // The shifts are in device pixels while this painter works in logical ones, hence the
        // division by dpr.
        p.drawEllipse(QPointF(g.x + shiftX / dpr, g.y + shiftY / dpr), kMarkSize, kMarkSize);
    }
    if (drag_ == DragMode::Band) {
        p.setBrush(QColor(0, 114, 178, 40));
        p.setPen(QPen(QColor(0, 114, 178), 1, Qt::DashLine));
        p.drawRect(QRectF(pressPos_, dragPos_).normalized());
    }
    if (scene_.FiniteCount() == 0) {
        p.setPen(kLabelText);
        const QString text = scene_.NonFiniteCount() == 0 ? QString("The map is empty: no keysites, airbases or SAMs.")
                                                          : QString("No placement has a position that can be drawn.");
        p.drawText(QRectF(0, 0, view.Width(), view.Height()), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
}

// Draws the map through painter calls only, so the shapes stay scalable on a vector device.
// Selection, highlights, drag state and airbase names are left out, and marks keep their full
// shape however many there are.
void TMapCanvas::RenderVector(QPainter& p, const TMapView& view) const
{
    const QRect area(0, 0, int(view.Width()), int(view.Height()));
    p.fillRect(area, kBackground);
    p.setClipRect(area);
    DrawGrid(p, area, view);
    // The margin brings in marks centred just outside; the clip set above cuts them at the border.
    TBounds world = view.Visible(kMarkSize);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (TPlacementKind kind : mapview::kDrawOrder) {
        if (!shown_[size_t(KindIndex(kind))])
            continue;
        scene_.Index(kind).Query(world, [&](const TGridIndex::TEntry& e) {
            const mapview::TScreenPoint s = view.ToScreen(e.x, e.z);
            DrawMark(p, kind, QPointF(s.x, s.y), kMarkSize);
        });
    }
    DrawLabels(p, view);
}

// Repaints just the exposed rectangle. The buffer is allocated anew only when its size in device
// pixels changes.
void TMapCanvas::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    const double dpr = devicePixelRatioF();
    // Rounded up so that a fractional scale leaves no uncovered edge: 101 logical pixels at 1.5
    // are 151.5 and need 152.
    const QSize device(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr)));
    if (buffer_.size() != device)
        buffer_ = QImage(device, QImage::Format_ARGB32_Premultiplied);
    // Must come before Render, which reads the ratio from the image; drawImage uses it too, to
    // bring the buffer back to logical size.
    buffer_.setDevicePixelRatio(dpr);
    Render(buffer_, area, view_);
    QPainter p(this);
    p.drawImage(area.topLeft(), buffer_);
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void TMapCanvas::resizeEvent(QResizeEvent*)
{
    // The new size is needed even when the map is not refitted, because the conversions between
    // screen and world depend on it.
    view_.SetSize(width(), height());
    if (fitted_)
        FitAll();
}

// ---------------------------------------------------------------- input

void TMapCanvas::ReportCursor(QPointF pos)
{
    double x = 0, z = 0;
    view_.ToWorld(pos.x(), pos.y(), x, z);
    const mapview::TRoundStep step = mapview::PixelStep(view_.Scale());
    if (std::fabs(x) >= 1e15 || std::fabs(z) >= 1e15)
        emit CursorMoved(QString::fromStdString(platform::FloatToStr(x)), QString::fromStdString(platform::FloatToStr(z)));
    else
        emit CursorMoved(WithUserSeparator(mapview::RoundedText(x, step)), WithUserSeparator(mapview::RoundedText(z, step)));
}

// Drops are only signalled on release, so cancelling leaves the records untouched. The release
// that follows finds no drag and does nothing. A pan keeps the distance already moved.
void TMapCanvas::CancelDrag()
{
    drag_ = DragMode::None;
    dragged_ = {};
    update();
}

void TMapCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    pressPos_ = event->position().toPoint();
    dragPos_ = event->position();
    pressModifiers_ = event->modifiers();
    dragged_ = PlacementAt(event->position());
    // Whether this becomes a click or a drag is open until the pointer has moved far enough. The
    // mark and modifier keys are those at the press, so letting go of Shift later changes nothing.
    drag_ = DragMode::Pending;
}

void TMapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    ReportCursor(pos);
    // Smaller movements count as a shaky click. Once past the distance, Shift selects by rectangle
    // even when starting on a mark, and Control pans even on a chosen one.
    if (drag_ == DragMode::Pending && (event->buttons() & Qt::LeftButton)
        && (pos.toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        // Only a drag that starts on a chosen mark moves anything: on a dense
        // map every other drag pans. Shift draws a rectangle to choose.
        if (pressModifiers_ & Qt::ShiftModifier)
            drag_ = DragMode::Band;
        else if (!(pressModifiers_ & Qt::ControlModifier) && selected_.Contains(dragged_))
            drag_ = DragMode::Mark;
        else
            drag_ = DragMode::Pan;
        QToolTip::hideText();
    }
    if (drag_ == DragMode::Pan) {
        // For a pan, dragPos_ is the last position handled, and it still holds the press point on
        // the first step, so the distance used up by the threshold is not lost.
        view_.PanPixels(pos.x() - dragPos_.x(), pos.y() - dragPos_.y());
        dragPos_ = pos;
        fitted_ = false;
        ViewMoved();
    } else if (drag_ == DragMode::Mark || drag_ == DragMode::Band) {
        dragPos_ = pos;
        update();
    }
}

void TMapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const DragMode mode = drag_;
    // Reset before any signal goes out: a listener may change the document and call Rebuild, which
    // should find no drag in progress.
    drag_ = DragMode::None;
    const QPointF pos = event->position();
    if (mode == DragMode::Pending) {
        Clicked();
    } else if (mode == DragMode::Band) {
        double x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        view_.ToWorld(pressPos_.x(), pressPos_.y(), x0, z0);
        view_.ToWorld(pos.x(), pos.y(), x1, z1);
        TBounds area;
        area.Add(x0, z0);
        area.Add(x1, z1);
        mapview::SelectArea(selected_, scene_, area, shown_);
        UserSelected();
    } else if (mode == DragMode::Mark) {
        // The offset, not the position, is rounded; an axis the pointer did
        // not move along stays as it is.
        float dx = 0, dz = 0;
        const TPlacementRef single = selected_.Single();
        float x = 0, z = 0;
        if (mapview::DragOffset(view_, pressPos_.x(), pressPos_.y(), pos.x(), pos.y(), dx, dz) && (dx != 0 || dz != 0)) {
            // Several marks are reported as one offset for the receiver to apply, a single one by
            // its new coordinates. If a shifted coordinate cannot be formed, nothing is sent.
            if (!single.Valid())
                emit SelectionDropped(dx, dz);
            else if (document_ && mapview::PlacementPosition(*document_, single, x, z) && ShiftedCoordinate(x, dx, x)
                     && ShiftedCoordinate(z, dz, z))
                emit PlacementDropped(single.kind, single.index, x, z);
        }
    }
    // Cleared only now, because Clicked still reads it.
    dragged_ = {};
    update();
}

// Finishes a press that never became a drag. Control toggles the mark, Shift adds it, and a plain
// click makes it the only choice. The plain case reports the click itself, even if the mark was
// already chosen and SetSelection therefore stayed silent.
void TMapCanvas::Clicked()
{
    if (!dragged_.Valid())
        return; // empty space: the choice stays
    if (pressModifiers_ & Qt::ControlModifier) {
        selected_.Toggle(dragged_);
    } else if (pressModifiers_ & Qt::ShiftModifier) {
        selected_.Add(dragged_);
    } else {
        SetSelection(dragged_, false);
        emit PlacementClicked(dragged_.kind, dragged_.index);
        return;
    }
    UserSelected();
}

// Common end of selections made by the user: signals the change and, if exactly one placement is
// left, reports it like a click.
void TMapCanvas::UserSelected()
{
    update();
    emit SelectionChanged();
    const TPlacementRef single = selected_.Single();
    if (single.Valid())
        emit PlacementClicked(single.kind, single.index);
}

void TMapCanvas::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 per notch of an ordinary wheel. One notch zooms by 1.25, two by 1.5625, and
    // finer devices get the matching fraction.
    const double steps = event->angleDelta().y() / 120.0;
    // Purely horizontal scrolling is passed on to the parent.
    if (steps == 0) {
        event->ignore();
        return;
    }
    view_.ZoomAt(event->position().x(), event->position().y(), std::pow(1.25, steps));
    fitted_ = false;
    // The zoom changes the number of useful digits although the pointer has not moved.
    ReportCursor(event->position());
    ViewMoved();
}

void TMapCanvas::keyPressEvent(QKeyEvent* event)
{
    // Share of the view moved by an arrow key: at a width of 800 that is 100 pixels, or 400 with
    // Shift.
    const double step = event->modifiers() & Qt::ShiftModifier ? 0.5 : 0.125;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape undoes one thing at a time: first the drag, then the selection. With neither it
        // is passed on, so that a parent can use it.
        if (drag_ != DragMode::None) {
            CancelDrag();
        } else if (!selected_.Empty()) {
            selected_.Clear();
            update();
            emit SelectionChanged();
        } else {
            event->ignore();
        }
        return;
    case Qt::Key_A:
        if (event->modifiers() == Qt::ControlModifier) {
            SelectAll();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    case Qt::Key_Home:
        // Returns instead of breaking, since the code after the switch would clear the fitted_
        // flag that FitAll has just set.
        FitAll();
        return;
    case Qt::Key_F:
        ZoomToSelection();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomBy(1.5);
        return;
    case Qt::Key_Minus:
        ZoomBy(1 / 1.5);
        return;
    case Qt::Key_Left:
        // A positive shift moves the picture to the right, so the view travels left.
        view_.PanPixels(width() * step, 0);
        break;
    case Qt::Key_Right:
        view_.PanPixels(-width() * step, 0);
        break;
    case Qt::Key_Up:
        view_.PanPixels(0, height() * step);
        break;
    case Qt::Key_Down:
        view_.PanPixels(0, -height() * step);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    fitted_ = false;
    ViewMoved();
}

void TMapCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click on a mark not yet chosen chooses it alone first.
    const TPlacementRef under = PlacementAt(event->pos());
    if (under.Valid() && !selected_.Contains(under)) {
        SetSelection(under, false);
        emit PlacementClicked(under.kind, under.index);
    }
    // Valid only while the signal is handled, so PointerWorld sees the clicked point just for a
    // menu that runs inside the connected slot.
    menuPos_ = event->pos();
    emit ContextMenuRequested(event->globalPos());
    menuPos_.reset();
}

void TMapCanvas::leaveEvent(QEvent*)
{
    // Empty texts clear the coordinate display. During a drag the widget keeps receiving moves
    // from outside, so the display stays.
    if (drag_ == DragMode::None)
        emit CursorMoved({}, {});
}

void TMapCanvas::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TMapCanvas::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // The release may go to another window once focus is lost, which would leave the drag hanging.
    if (drag_ != DragMode::None)
        CancelDrag();
    update();
}

bool TMapCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // No tip appears during a drag, where it would cover the target.
        const TPlacementRef ref = drag_ == DragMode::None ? PlacementAt(help->pos()) : TPlacementRef {};
        if (ref.Valid())
            QToolTip::showText(help->globalPos(), PlacementTip(ref), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
