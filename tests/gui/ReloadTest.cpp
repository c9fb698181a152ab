// Loading again and again: the maps the history lets go lend their memory
// to the next map read, which must still be exactly what its file holds.

#include "MainWindowFixture.h"

namespace {

TEST_F(MainWindowTest, ReloadsReadIntoTheMemoryOfDroppedMapsAndShowTheirFile)
{
    TMapLists a = Templates(6), b = Templates(3);
    for (int i = 0; i < 50; ++i) {
        a.listSAMs.push_back({float(i), 1});
        b.listAirbases.push_back({float(i), 2, "AB"});
    }
    const auto fileA = Write("a.bin", a, 1), fileB = Write("b.bin", b, 1);

    // The history keeps 100 steps; every Load after the hundredth drops
    // the oldest, which holds a map.
    for (int n = 0; n < 110; ++n) {
        const bool isA = n % 2 == 0;
        Load(isA ? fileA : fileB);
        ASSERT_TRUE(messages.isEmpty());
        ASSERT_TRUE(SameDocument(window.Lists, isA ? a : b)) << n;
        ASSERT_EQ(Box("lbSAM")->Count(), isA ? 50 : 0) << n;
        ASSERT_EQ(Box("lbAirbase")->Count(), isA ? 0 : 50) << n;
    }
    EXPECT_EQ(window.History().Count(), 100u);

    // Undo walks back through the maps as they were loaded.
    for (int n = 108; n >= 9; --n) {
        window.Undo();
        ASSERT_TRUE(SameDocument(window.Lists, n % 2 == 0 ? a : b)) << n;
    }
    EXPECT_FALSE(window.History().CanUndo());
}

} // namespace
