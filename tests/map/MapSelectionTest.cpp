/*
 * Checks the map selection on its own, then its status text, its filling from a rectangle over a
 * built scene, and the conversion of a pointer drag into map units. The selection tests carry one
 * object through a chain of changes, so each expected count depends on the calls before it. The
 * drag test likewise reuses one view, and each scale or flip stays in force until it is set again.
 */
#include "ui/map/MapSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using mapview::TMapSelection;
using mapview::TPlacementRef;
using K = TPlacementKind;

TEST(MapSelection, AddRemoveToggleAndTheOneChosen)
{
    TMapSelection s;
    EXPECT_TRUE(s.Empty());
    EXPECT_FALSE(s.Single().Valid());
    s.Add({K::Sam, 130});
    EXPECT_EQ(s.Single(), (TPlacementRef {K::Sam, 130}));
    s.Add({K::Sam, 130}); // twice is once
    s.Add({K::Keysite, 0});
    s.Add({K::Keysite, 63});
    // 63 and 64 lie on either side of a multiple of 64, where an index kept as a bit could land in
    // the wrong word.
    s.Add({K::Keysite, 64});
    EXPECT_EQ(s.Size(), 4u);
    EXPECT_FALSE(s.Single().Valid());
    EXPECT_TRUE(s.Contains({K::Keysite, 63}));
    EXPECT_FALSE(s.Contains({K::Keysite, 62}));
    EXPECT_FALSE(s.Contains({K::Airbase, 0}));
    EXPECT_FALSE(s.Contains({K::Sam, 100000})) << "beyond the bits held";
    EXPECT_EQ(s.Indices(K::Keysite), (std::vector<int32_t> {0, 63, 64}));
    s.Toggle({K::Keysite, 63});
    s.Toggle({K::Airbase, 5});
    EXPECT_EQ(s.Indices(K::Keysite), (std::vector<int32_t> {0, 64}));
    EXPECT_EQ(s.Count(K::Airbase), 1u);
    s.Remove({K::Keysite, 7}); // not chosen: nothing
    // Four remain: SAM 130, keysites 0 and 64, and airbase 5.
    EXPECT_EQ(s.Size(), 4u);

    const TPlacementSet set = s.AsSet();
    EXPECT_EQ(set.keysites, (std::vector<int32_t> {0, 64}));
    EXPECT_EQ(set.airbases, (std::vector<int32_t> {5}));
    EXPECT_EQ(set.sams, (std::vector<int32_t> {130}));
    EXPECT_TRUE(TMapSelection::Of(set) == s);

    // The count covers indices 0 to 129, so SAM 130, chosen earlier, must drop out: AddAll
    // replaces the kind's choice instead of merging with it.
    s.AddAll(K::Sam, 130);
    EXPECT_EQ(s.Count(K::Sam), 130u);
    EXPECT_TRUE(s.Contains({K::Sam, 129}));
    EXPECT_FALSE(s.Contains({K::Sam, 130})) << "AddAll takes the kind's records, nothing past them";
    s.ClearKind(K::Sam);
    EXPECT_EQ(s.Size(), 3u);
    s.Clear();
    EXPECT_TRUE(s.Empty());
}

TEST(MapSelection, StatusTextCountsEachKindInListOrder)
{
    TMapSelection s;
    EXPECT_EQ(mapview::SelectionText(s), "");
    s.AddAll(K::Sam, 30);
    for (int i = 0; i < 12; ++i)
        s.Add({K::Keysite, i});
    EXPECT_EQ(mapview::SelectionText(s), "42 selected: 12 keysites, 30 SAMs");
    s.ClearKind(K::Sam);
    s.Add({K::Airbase, 3});
    // Cuts the twelve keysites chosen above down to index 0, which also brings out the singular
    // wording.
    s.AddAll(K::Keysite, 1);
    EXPECT_EQ(mapview::SelectionText(s), "2 selected: 1 keysite, 1 airbase");
}

TEST(MapSelection, AreaTakesTheShownKindsInsideItOnly)
{
    TMapLists d;
    d.listKeysites = {{0, 0, 0}, {0, 10, 10}, {0, 50, 50}};
    d.listSAMs = {{5, 5}, {std::numeric_limits<float>::quiet_NaN(), 5}};
    d.listAirbases = {{10, 0, "edge"}};
    mapview::TMapScene scene;
    scene.Build(d);
    mapview::TBounds area;
    area.Add(0, 0);
    area.Add(10, 10);
    TMapSelection s;
    s.Add({K::Keysite, 2}); // kept: an area adds
    mapview::SelectArea(s, scene, area, {true, true, false});
    EXPECT_EQ(s.Indices(K::Keysite), (std::vector<int32_t> {0, 1, 2}));
    EXPECT_EQ(s.Indices(K::Airbase), (std::vector<int32_t> {0})) << "edges are inside";
    EXPECT_TRUE(s.Indices(K::Sam).empty()) << "SAMs are hidden";
    mapview::SelectArea(s, scene, area, {false, false, true});
    EXPECT_EQ(s.Indices(K::Sam), (std::vector<int32_t> {0})) << "a NaN has no place";
}

TEST(DragOffset, AnAxisMovedLessThanAPixelStaysExactlyZero)
{
    mapview::TMapView view;
    view.SetSize(400, 300);
    view.SetScale(0.5); // two units a pixel
    view.CenterOn(1234.5, -77);
    // Starting from 1 shows that a zero below was written by the call.
    float dx = 1, dz = 1;
    // Straight sideways, the pointer a little off its row.
    ASSERT_TRUE(mapview::DragOffset(view, 100, 100, 160, 100.6, dx, dz));
    EXPECT_EQ(dx, 120.0f);
    EXPECT_EQ(dz, 0.0f);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(dz));
    // Up the screen is up in Z; a flipped axis turns round.
    ASSERT_TRUE(mapview::DragOffset(view, 100, 100, 100, 90, dx, dz));
    EXPECT_EQ(dx, 0.0f);
    EXPECT_EQ(dz, 20.0f);
    view.SetFlip(true, true);
    ASSERT_TRUE(mapview::DragOffset(view, 100, 100, 103, 90, dx, dz));
    // 3 pixels at two units each give 6, and the flip negates it.
    EXPECT_EQ(dx, -6.0f);
    EXPECT_EQ(dz, -20.0f);
    // The offset is rounded to what a pixel can tell apart, not the position.
    view.SetFlip(false, false);
    view.SetScale(3); // a third of a unit a pixel: steps of 0.2
    ASSERT_TRUE(mapview::DragOffset(view, 0, 0, 10, 0, dx, dz));
    // 10 pixels / 3 is 3.33 units; the nearest multiple of 0.2 is 3.4.
    EXPECT_EQ(dx, 3.4f);
}

} // namespace
