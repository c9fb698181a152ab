/*
 * Checks the arithmetic and the lookups behind the map without opening a window. The first tests
 * take world coordinates through TMapView to pixels and back, then cover fitting, zooming, panning
 * and the rounding of coordinates to what a pixel can show. The rest check TGridIndex against a
 * plain scan of the points, and TMapScene, which keeps one such index per kind of placement: Build
 * fills them, Update brings them in line with edited lists, and HitTest finds the mark under a
 * pixel. Random points come from fixed seeds, so a failure can be repeated.
 */
#include "ui/map/MapGeometry.h"
#include "ui/map/MapScene.h"
#include "ui/map/SpatialIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <tuple>
#include <vector>

using namespace mapview;

namespace {

// Width and height are in pixels, the centre in world units and the scale in pixels per world
// unit. Without flips X grows to the right and Z upwards.
TMapView View(double w, double h, double cx, double cz, double scale, bool flipX = false, bool flipZ = false)
{
    TMapView v;
    v.SetSize(w, h);
    v.SetFlip(flipX, flipZ);
    v.CenterOn(cx, cz);
    v.SetScale(scale);
    return v;
}

// Two opposite corners are enough to describe a rectangle. The values are doubles, so a rectangle
// may reach beyond the float range, as the 1e39 ones below do.
TBounds BoundsOf(std::initializer_list<std::pair<double, double>> points)
{
    TBounds b;
    for (auto [x, z] : points)
        b.Add(x, z);
    return b;
}

// Every point inside the view, at least margin pixels from its edges.
void ExpectInside(const TMapView& v, std::initializer_list<std::pair<double, double>> points, double margin)
{
    for (auto [x, z] : points) {
        const TScreenPoint p = v.ToScreen(x, z);
        // The 1e-6 allows for rounding when a point lands exactly on the margin, as the outermost
        // points of a fit do.
        EXPECT_GE(p.x, margin - 1e-6) << x << "," << z;
        EXPECT_LE(p.x, v.Width() - margin + 1e-6) << x << "," << z;
        EXPECT_GE(p.y, margin - 1e-6) << x << "," << z;
        EXPECT_LE(p.y, v.Height() - margin + 1e-6) << x << "," << z;
    }
}

} // namespace

TEST(MapView, XGrowsRightZUpAndFlipsReverseThem)
{
    struct Case {
        bool flipX, flipZ;
        double sx, sy; // where world (110, 220) lands
    };
    // 400x300 view centred on (100, 200), 2 px per unit: +10 in X is 20 px.
    for (const Case& c : {Case {false, false, 220, 110}, Case {true, false, 180, 110}, Case {false, true, 220, 190},
                          Case {true, true, 180, 190}}) {
        const TMapView v = View(400, 300, 100, 200, 2, c.flipX, c.flipZ);
        // Z 220 is 20 units above the centre, which is 40 px: 150 - 40 = 110 with Z up, 150 + 40 =
        // 190 when flipped. X gives 200 + 20 or 200 - 20 in the same way.
        const TScreenPoint p = v.ToScreen(110, 220);
        EXPECT_DOUBLE_EQ(p.x, c.sx) << c.flipX << c.flipZ;
        EXPECT_DOUBLE_EQ(p.y, c.sy) << c.flipX << c.flipZ;
        double x = 0, z = 0;
        // The way back has to undo the same flips, whichever are set.
        v.ToWorld(p.x, p.y, x, z);
        EXPECT_DOUBLE_EQ(x, 110);
        EXPECT_DOUBLE_EQ(z, 220);
    }
}

TEST(MapView, FitCentresTheBoundsAndKeepsEveryPointInside)
{
    TMapView v = View(800, 600, 0, 0, 1);
    // The bounds run from -1000 to 3000 in X and from -150 to 450 in Z, so the centre is (1000,
    // 150). Z alone would allow 560 / 600 px per unit, but the smaller scale of the two axes must
    // win or X would not fit.
    v.Fit(BoundsOf({{-1000, 50}, {3000, 450}, {200, -150}}), 20);
    EXPECT_DOUBLE_EQ(v.CenterX(), 1000);
    EXPECT_DOUBLE_EQ(v.CenterZ(), 150);
    // X is the tighter axis: 4000 units in 760 px.
    EXPECT_DOUBLE_EQ(v.Scale(), 760.0 / 4000);
    ExpectInside(v, {{-1000, 50}, {3000, 450}, {200, -150}}, 20);
    const TScreenPoint centre = v.ToScreen(1000, 150);
    EXPECT_DOUBLE_EQ(centre.x, 400);
    EXPECT_DOUBLE_EQ(centre.y, 300);
}

TEST(MapView, FitOfOneSpotALineAndNothingGivesAFiniteView)
{
    struct Case {
        const char* what;
        TBounds bounds;
        double scale, cx, cz;
    };
    // A margin of 20 leaves 760 x 560 px of the view. An axis without extent sets no limit, so a
    // line is scaled by its other axis alone: 560 / 100 for the vertical one. With no extent at
    // all, dividing would give infinity; instead 1000 units span the full height of 600 px.
    const Case cases[] = {
        {"one point", BoundsOf({{15240, 8832}}), 600.0 / 1000, 15240, 8832},
        {"all at one spot", BoundsOf({{-7, -7}, {-7, -7}}), 600.0 / 1000, -7, -7},
        {"on one vertical line", BoundsOf({{5, 0}, {5, 100}}), 560.0 / 100, 5, 50},
        {"on one horizontal line", BoundsOf({{0, 5}, {200, 5}}), 760.0 / 200, 100, 5},
        {"empty", TBounds {}, 600.0 / 1000, 0, 0},
    };
    for (const Case& c : cases) {
        // The view starts at (1, 1), so the empty case shows that Fit moves the centre to the
        // origin and does not leave it where it was.
        TMapView v = View(800, 600, 1, 1, 1);
        v.Fit(c.bounds, 20);
        EXPECT_DOUBLE_EQ(v.Scale(), c.scale) << c.what;
        EXPECT_DOUBLE_EQ(v.CenterX(), c.cx) << c.what;
        EXPECT_DOUBLE_EQ(v.CenterZ(), c.cz) << c.what;
    }
}

TEST(MapView, FarOutliersAtTheFloatLimitStayInsideAFiniteFit)
{
    // From -max to max is twice the largest float. Computed in float the extent would become
    // infinite and the scale zero; a double holds it easily.
    const double big = 3e38, max = std::numeric_limits<float>::max();
    for (auto points : {std::initializer_list<std::pair<double, double>> {{0, 0}, {big, big}},
                        std::initializer_list<std::pair<double, double>> {{-max, -max}, {max, max}, {1, 1}}}) {
        TBounds b;
        for (auto [x, z] : points)
            b.Add(x, z);
        TMapView v = View(800, 600, 0, 0, 1);
        v.Fit(b, 20);
        ASSERT_TRUE(std::isfinite(v.Scale()) && v.Scale() > 0);
        ASSERT_TRUE(std::isfinite(v.CenterX()) && std::isfinite(v.CenterZ()));
        // Fit was asked for 20 pixels; one pixel less is accepted here for rounding at this size.
        ExpectInside(v, points, 19);
    }
}

TEST(MapView, ZoomKeepsThePointUnderTheCursorAndStaysInRange)
{
    for (bool flip : {false, true}) {
        TMapView v = View(800, 600, 500, -500, 0.5, flip, flip);
        double x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        v.ToWorld(123, 456, x0, z0);
        // The factor multiplies the scale, 0.5 * 4 = 2, and the centre must shift so that the
        // world point under pixel (123, 456) stays there.
        v.ZoomAt(123, 456, 4);
        EXPECT_DOUBLE_EQ(v.Scale(), 2);
        v.ToWorld(123, 456, x1, z1);
        EXPECT_NEAR(x1, x0, 1e-9);
        EXPECT_NEAR(z1, z0, 1e-9);
    }
    TMapView v = View(800, 600, 0, 0, 1);
    // 200 steps of 100 multiply to 1e400, more than a double can hold, so the limit has to apply
    // at each step. The same goes for the way down, where the product would underflow to zero.
    for (int i = 0; i < 200; ++i)
        v.ZoomAt(10, 10, 100);
    EXPECT_EQ(v.Scale(), TMapView::kMaxScale);
    for (int i = 0; i < 200; ++i)
        v.ZoomAt(10, 10, 0.01);
    EXPECT_EQ(v.Scale(), TMapView::kMinScale);
    // Each zoom away from the middle also moves the centre, which must not run off to infinity or
    // NaN at the limits.
    EXPECT_TRUE(std::isfinite(v.CenterX()) && std::isfinite(v.CenterZ()));
}

TEST(MapView, PanMovesTheContentWithThePointer)
{
    for (bool flip : {false, true}) {
        TMapView v = View(800, 600, 0, 0, 2, flip, flip);
        const TScreenPoint before = v.ToScreen(40, 30);
        // The content moves by these pixels whatever the flips, so the centre goes the other way
        // on a flipped axis: at 2 px per unit, 15 px to the right takes the centre's X to -7.5
        // normally and to 7.5 when flipped.
        v.PanPixels(15, -25);
        const TScreenPoint after = v.ToScreen(40, 30);
        EXPECT_DOUBLE_EQ(after.x - before.x, 15);
        EXPECT_DOUBLE_EQ(after.y - before.y, -25);
    }
}

TEST(RoundSteps, GridAndPixelStepsAreOneTwoFiveTimesAPowerOfTen)
{
    struct Case {
        double scale; // pixels per unit
        double grid;  // at least 90 px
        double pixel; // at most one pixel
        int decimals;
    };
    // The grid step is rounded up and the pixel step down. At 3 px per unit, 90 px are 30 units,
    // which gives 50, and one pixel is 0.333 units, which gives 0.2. The decimals are those needed
    // to write the pixel step: one for 0.2, none from 1 upwards.
    const Case cases[] = {
        {1, 100, 1, 0},          {0.05, 2000, 20, 0},   {0.002, 50000, 500, 0}, {3, 50, 0.2, 1},
        {10, 10, 0.1, 1},        {1000, 0.1, 0.001, 3}, {1e-36, 1e38, 1e36, 0}, {0.01, 10000, 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(GridStep(c.scale, 90).step, c.grid) << c.scale;
        EXPECT_DOUBLE_EQ(PixelStep(c.scale).step, c.pixel) << c.scale;
        EXPECT_EQ(PixelStep(c.scale).Decimals(), c.decimals) << c.scale;
    }
}

TEST(SnapCoordinate, RoundsToWhatOnePixelResolvesThenToTheNearestFloat)
{
    struct Case {
        double value, scale;
        const char* text; // what a user would type
        float expected;
    };
    // With steps of 0.2 the value is about 76202.7 steps, so it goes to 76203 steps, or 15240.6.
    // The text always carries the decimals of the step, which is why -0.2999 becomes -0.30 and not
    // -0.3.
    const Case cases[] = {
        {15240.537109375, 0.05, "15240", 15240.0f},    // 20 units a pixel
        {15240.537109375, 1, "15241", 15241.0f},       // 1 unit a pixel
        {15240.537109375, 10, "15240.5", 15240.5f},    // 0.1 a pixel
        {15240.537109375, 3, "15240.6", 15240.6f},     // 0.2 a pixel: the float nearest 15240.6
        {-0.2999, 100, "-0.30", -0.3f},                // 0.01 a pixel
        {0.1, 1000, "0.100", 0.1f},
        {-1234567, 0.0001, "-1230000", -1230000.0f},   // 10,000 a pixel
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundedText(c.value, PixelStep(c.scale)), c.text) << c.value << " at " << c.scale;
        float out = 0;
        ASSERT_TRUE(SnapCoordinate(c.value, c.scale, out)) << c.value;
        // Compared exactly: the result must be the very float that the written number stands for,
        // with no remainder from the multiplication by the step.
        EXPECT_EQ(out, c.expected) << c.value << " at " << c.scale;
    }
    float out = 1;
    // 3.5e38 is finite as a double but above the largest float, about 3.4e38. It is refused like
    // NaN, and a refusal must leave the output as it was.
    EXPECT_FALSE(SnapCoordinate(3.5e38, 1e-30, out));
    EXPECT_FALSE(SnapCoordinate(std::nan(""), 1, out));
    EXPECT_EQ(out, 1);
}

namespace {

// The index is built from this bare point here and from the SAM list itself in a later test, so
// Build must accept both.
struct P {
    float X, Z;
};

// Points spread evenly over [-half, half] on both axes.
std::vector<P> RandomPoints(unsigned seed, size_t count, float half)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> coord(-half, half);
    std::vector<P> points(count);
    for (P& p : points)
        p = {coord(rng), coord(rng)};
    return points;
}

std::set<uint32_t> Found(const TGridIndex& index, const TBounds& r)
{
    std::set<uint32_t> found;
    // A plain set would hide an entry that the query reports twice; the check on insert() makes
    // that a failure.
    index.Query(r, [&](const TGridIndex::TEntry& e) { EXPECT_TRUE(found.insert(e.index).second); });
    return found;
}

} // namespace

TEST(GridIndex, QueryFindsExactlyThePointsInsideAndSkipsNonFinite)
{
    std::vector<P> points = RandomPoints(7, 20000, 5000);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // These six replace random points: three that must be left out, one far outlier and two that
    // share a spot and must both be found.
    points[10] = {nan, 1};
    points[11] = {1, inf};
    points[12] = {-inf, nan};
    points[13] = {3e38f, -3e38f}; // far, but finite
    points[14] = {100, 100};
    points[15] = {100, 100}; // two on one spot

    TGridIndex index;
    index.Build(points);
    EXPECT_EQ(index.Count(), points.size() - 3);
    EXPECT_EQ(index.NonFinite(), 3u);

    // In turn: a square with the shared spot on its corner, the whole spread, a strip across its
    // edge, the shared spot alone, everything finite, only the far outlier, and an area with no
    // points.
    const TBounds rects[] = {BoundsOf({{-100, -100}, {100, 100}}), BoundsOf({{-5000, -5000}, {5000, 5000}}),
                             BoundsOf({{4900, -20}, {6000, 20}}), BoundsOf({{99, 99}, {101, 101}}),
                             BoundsOf({{-1e39, -1e39}, {1e39, 1e39}}), BoundsOf({{2e38, -4e38}, {4e38, -2e38}}),
                             BoundsOf({{6000, 6000}, {7000, 7000}})};
    for (const TBounds& r : rects) {
        std::set<uint32_t> expected;
        // The expected set comes from testing every point with Contains, so the index must agree
        // with it on the borders too.
        for (size_t i = 0; i < points.size(); ++i)
            if (std::isfinite(points[i].X) && std::isfinite(points[i].Z) && r.Contains(points[i].X, points[i].Z))
                expected.insert(uint32_t(i));
        EXPECT_EQ(Found(index, r), expected) << r.minX << "," << r.minZ << " .. " << r.maxX << "," << r.maxZ;
        // The estimate may be too high, since it need not look at single points, but never below
        // the true count.
        EXPECT_GE(index.Estimate(r), expected.size());
    }
}

TEST(GridIndex, AZoomedInViewVisitsAFewBucketsEvenWithFarOutliers)
{
    std::vector<P> points = RandomPoints(11, 100000, 200000);
    // Equal cells stretched out to these two points would put all the others into one or two
    // buckets, and every query would visit nearly everything. The checks on columns, rows and the
    // estimate rule that out.
    points[0] = {3e38f, 3e38f};
    points[1] = {-3e38f, 1};
    TGridIndex index;
    index.Build(points);
    EXPECT_GT(index.Columns(), 50);
    EXPECT_GT(index.Rows(), 50);
    // A view of 1% of the area (a tenth of each side) visits about 1% of the points.
    const TBounds view = BoundsOf({{-20000, -20000}, {20000, 20000}});
    // About 1000 points are expected. The estimate may be up to twice that, for buckets that lie
    // only partly in the view, and the points found must be at least about half of it.
    EXPECT_LT(index.Estimate(view), points.size() / 50);
    EXPECT_GT(Found(index, view).size(), points.size() / 200);
}

TEST(MapScene, HitTestTakesTheNearestShownMarkAndTheTopOneOnATie)
{
    TMapLists d;
    // SAM 0 and airbase 0 share the origin to make a tie. The airbase with a NaN coordinate is
    // counted as non-finite and can be neither hit nor part of the bounds.
    d.listSAMs = {{0, 0}, {50, 0}};
    d.listKeysites = {{0, 10, 0}};
    d.listAirbases = {{0, 0, "A"}, {std::nanf(""), 0, "N"}};
    TMapScene scene;
    scene.Build(d);
    EXPECT_EQ(scene.FiniteCount(), 4u);
    EXPECT_EQ(scene.NonFiniteCount(), 1u);

    const TMapView v = View(400, 300, 0, 0, 1); // world (0,0) at (200,150)
    const TKindMask all {true, true, true};
    EXPECT_EQ(scene.HitTest(v, 201, 151, 7, all), (TPlacementRef {TPlacementKind::Airbase, 0})); // on top of SAM 0
    // One pixel from the keysite, drawn at 210, and nine from the airbase at 200. Distance decides
    // first; the kind on top counts only on a tie.
    EXPECT_EQ(scene.HitTest(v, 209, 150, 7, all), (TPlacementRef {TPlacementKind::Keysite, 0})); // nearer to it
    EXPECT_EQ(scene.HitTest(v, 248, 152, 7, all), (TPlacementRef {TPlacementKind::Sam, 1}));
    // 20 pixels from the keysite at 210 and from the SAM at 250, well beyond the reach of 7.
    EXPECT_FALSE(scene.HitTest(v, 230, 150, 7, all).Valid());
    TKindMask noAirbases = all;
    noAirbases[size_t(KindIndex(TPlacementKind::Airbase))] = false;
    // A hidden kind must not block what lies beneath it, so the same pixel now gives the SAM.
    EXPECT_EQ(scene.HitTest(v, 201, 151, 7, noAirbases), (TPlacementRef {TPlacementKind::Sam, 0}));

    const TBounds b = scene.Bounds(all);
    EXPECT_EQ(b.minX, 0);
    EXPECT_EQ(b.maxX, 50);
    EXPECT_EQ(b.maxZ, 0);
}

TEST(MapScene, UpdateFollowsAnEditOfOneKindAndKeepsTheOthers)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-1000, 1000);
    TMapLists d;
    for (int i = 0; i < 5000; ++i) {
        d.listSAMs.push_back({coord(rng), coord(rng)});
        d.listKeysites.push_back({0, coord(rng), coord(rng)});
    }
    TMapScene scene;
    scene.Build(d);
    const TBounds around = BoundsOf({{4999, 4999}, {5001, 5001}});
    // Asks the scene for its index at each call, so no reference is kept across an Update.
    auto samsAround = [&] {
        std::set<uint32_t> found;
        scene.Index(TPlacementKind::Sam).Query(around, [&](const TGridIndex::TEntry& e) { found.insert(e.index); });
        return found;
    };
    EXPECT_TRUE(samsAround().empty());

    // Moved far out, then deleted: the index follows, on the grid it had.
    const int cols = scene.Index(TPlacementKind::Sam).Columns();
    d.listSAMs[1234] = {5000, 5000};
    scene.Update(d);
    EXPECT_EQ(samsAround(), std::set<uint32_t> {1234});
    EXPECT_EQ(scene.Index(TPlacementKind::Sam).Bounds().maxX, 5000);
    d.listSAMs.erase(d.listSAMs.begin() + 1000);
    scene.Update(d);
    // Erasing record 1000 moves all later ones down by one. The moved point is now record 1233,
    // and the index must renumber its entries and not just drop one.
    EXPECT_EQ(samsAround(), std::set<uint32_t> {1233});
    EXPECT_EQ(scene.Index(TPlacementKind::Sam).Count(), 4999u);
    // The same column count as before the edits: small changes are taken into the existing grid.
    EXPECT_EQ(scene.Index(TPlacementKind::Sam).Columns(), cols);
    EXPECT_EQ(scene.Index(TPlacementKind::Keysite).Count(), 5000u);

    // A kind that shrinks to a few points is indexed anew.
    d.listSAMs.resize(3);
    d.listSAMs[2] = {std::nanf(""), 0};
    scene.Update(d);
    EXPECT_EQ(scene.Index(TPlacementKind::Sam).Count(), 2u);
    EXPECT_EQ(scene.Index(TPlacementKind::Sam).NonFinite(), 1u);
    // Two finite points are left, and a grid made for 5000 would be mostly empty buckets. One
    // column shows that it was laid out again.
    EXPECT_EQ(scene.Index(TPlacementKind::Sam).Columns(), 1);
}

TEST(MapScene, AppendedRecordsAreFoundAsByAFreshIndex)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-1000, 1000);
    TMapLists d;
    for (int i = 0; i < 8000; ++i)
        d.listSAMs.push_back({coord(rng), coord(rng)});
    TMapScene scene;
    scene.Build(d);
    const auto append = [&](int n) {
        for (int i = 0; i < n; ++i)
            d.listSAMs.push_back({coord(rng), coord(rng)});
    };
    // Appends of a few (with a point off the grid, a non-finite one and one
    // on an indexed spot), an append beside an edit of an earlier record, and
    // an append of many.
    const std::function<void()> steps[] = {
        [&] {
            append(200);
            d.listSAMs.push_back({3e38f, -5000});
            d.listSAMs.push_back({std::nanf(""), 0});
            d.listSAMs.push_back(d.listSAMs[17]);
        },
        [&] { d.listSAMs.push_back({5000, 5000}); },
        [&] {
            // The list gets longer here as well, but an earlier record has changed too, so
            // indexing only the new tail would leave record 10 at its old place.
            d.listSAMs[10] = {4000, 4000};
            append(5);
        },
        [&] { append(2000); },
    };
    const TBounds rects[] = {BoundsOf({{-100, -100}, {100, 100}}), BoundsOf({{-1000, -1000}, {0, 1000}}),
                             BoundsOf({{3900, 3900}, {5100, 5100}}), BoundsOf({{1e38, -6000}, {4e38, -4000}}),
                             BoundsOf({{-1e39, -1e39}, {1e39, 1e39}})};
    for (size_t s = 0; s < std::size(steps); ++s) {
        steps[s]();
        scene.Update(d);
        // An index built from scratch is the reference. The grids may differ, so only counts,
        // bounds and query results are compared, not the layout.
        TGridIndex fresh;
        fresh.Build(d.listSAMs);
        const TGridIndex& index = scene.Index(TPlacementKind::Sam);
        EXPECT_EQ(index.Count(), fresh.Count()) << "step " << s;
        EXPECT_EQ(index.NonFinite(), fresh.NonFinite()) << "step " << s;
        EXPECT_EQ(index.Bounds().maxX, fresh.Bounds().maxX) << "step " << s;
        EXPECT_EQ(index.Bounds().minZ, fresh.Bounds().minZ) << "step " << s;
        for (const TBounds& r : rects)
            EXPECT_EQ(Found(index, r), Found(fresh, r)) << "step " << s << " at " << r.minX << "," << r.minZ;
    }
}

TEST(MapScene, IndexesBuiltOnTwoThreadsEqualThoseBuiltOnOne)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> coord(-3000, 3000);
    TMapLists d;
    for (int i = 0; i < 6000; ++i) {
        d.listKeysites.push_back({0, coord(rng), coord(rng)});
        d.listSAMs.push_back({coord(rng), coord(rng)});
        if (i % 10 == 0)
            d.listAirbases.push_back({coord(rng), coord(rng), "A"});
    }
    d.listKeysites[5] = {0, std::nanf(""), 1};
    d.listSAMs[7] = {3e38f, -3e38f};
    d.listAirbases[3] = {1, std::numeric_limits<float>::infinity(), "I"};

    TMapScene parallel, serial;
    // The second argument picks the path: 0 for the parallel build whatever the size of the lists,
    // the largest size_t for the serial one.
    parallel.Build(d, 0);
    serial.Build(d, std::numeric_limits<size_t>::max());
    // Every entry, in the order the index keeps them.
    auto entries = [](const TGridIndex& index) {
        std::vector<std::tuple<float, float, uint32_t>> all;
        // QueryRuns passes pointers to a run of entries and to its end. Collecting them in
        // sequence lets the comparison below catch a different order as well as a different
        // content.
        index.QueryRuns(BoundsOf({{-1e39, -1e39}, {1e39, 1e39}}), [&](const auto* e, const auto* end) {
            for (; e != end; ++e)
                all.emplace_back(e->x, e->z, e->index);
        });
        return all;
    };
    for (int k = 0; k < kKinds; ++k) {
        const TGridIndex& p = parallel.Index(TPlacementKind(k));
        const TGridIndex& s = serial.Index(TPlacementKind(k));
        EXPECT_EQ(p.Count(), s.Count()) << k;
        EXPECT_EQ(p.NonFinite(), s.NonFinite()) << k;
        EXPECT_EQ(p.Columns(), s.Columns()) << k;
        EXPECT_EQ(p.Rows(), s.Rows()) << k;
        // Exact equality works because non-finite points are not kept as entries; a NaN would not
        // even equal itself.
        EXPECT_EQ(entries(p), entries(s)) << k;
    }
    EXPECT_EQ(parallel.Index(TPlacementKind::Keysite).Count(), 5999u);
    EXPECT_EQ(parallel.Index(TPlacementKind::Airbase).NonFinite(), 1u);
    // Makes sure the grids have several columns, since with a single bucket the comparison of
    // layouts would prove little.
    EXPECT_GT(parallel.Index(TPlacementKind::Sam).Columns(), 1);
}
