// The block list against std::vector: the same operations at random places,
// with blocks of four records so that every path of a block's ring (a full
// block, the partly filled last one, a block emptied and used again) is met
// often, then with the size the document uses.

#include "document/BlockList.h"
#include "document/MapDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct TRec {
    int32_t a = 0;
    float b = 0;
};

template <class List>
void ExpectSame(const List& list, const std::vector<int32_t>& model, const char* after)
{
    ASSERT_EQ(list.size(), model.size()) << after;
    for (size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(list[i].a, model[i]) << "position " << i << " after " << after;
    size_t i = 0;
    for (const TRec& r : list) // the iterators walk the same records
        ASSERT_EQ(r.a, model[i++]) << after;
    i = 0;
    list.ForEachRun([&](const TRec* r, const TRec* end) { // and so do the runs
        for (; r != end; ++r)
            EXPECT_EQ(r->a, model[i++]) << after;
    });
    ASSERT_EQ(i, model.size()) << after;
}

template <size_t Shift>
void RandomWalk(unsigned seed, int steps, size_t grow)
{
    TBlockList<TRec, Shift> list;
    std::vector<int32_t> model;
    std::mt19937 rng(seed);
    int32_t next = 0;
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(rng); };
    for (int step = 0; step < steps; ++step) {
        const int op = std::uniform_int_distribution<int>(0, 9)(rng);
        const char* name = "";
        if (op <= 2 || model.size() < grow) {
            name = "push_back";
            list.push_back({next, 0});
            model.push_back(next++);
        } else if (op <= 4) {
            name = "insert";
            const size_t at = pick(model.size());
            const auto it = list.insert(list.begin() + std::ptrdiff_t(at), TRec {next, 0});
            ASSERT_EQ(it - list.begin(), std::ptrdiff_t(at));
            model.insert(model.begin() + std::ptrdiff_t(at), next++);
        } else if (op <= 7 && !model.empty()) {
            name = "erase";
            const size_t at = pick(model.size() - 1);
            const auto it = list.erase(list.begin() + std::ptrdiff_t(at));
            ASSERT_EQ(it - list.begin(), std::ptrdiff_t(at));
            model.erase(model.begin() + std::ptrdiff_t(at));
        } else if (op == 8 && !model.empty()) {
            name = "erase of a range";
            const size_t from = pick(model.size() - 1), to = from + pick(std::min<size_t>(9, model.size() - from));
            list.erase(list.begin() + std::ptrdiff_t(from), list.begin() + std::ptrdiff_t(to));
            model.erase(model.begin() + std::ptrdiff_t(from), model.begin() + std::ptrdiff_t(to));
        } else if (!model.empty()) {
            name = "pop_back";
            list.pop_back();
            model.pop_back();
        }
        ExpectSame(list, model, name);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(BlockListTest, RandomOperationsMatchAVector)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        RandomWalk<2>(seed, 600, seed % 4 * 10);
    }
    RandomWalk<12>(7, 300, 3 * 4096 + 100);
}

TEST(BlockListTest, CopiesRangesAndCapacityBehaveAsInAVector)
{
    using List = TBlockList<TRec, 2>;
    List list;
    for (int32_t i = 0; i < 11; ++i)
        list.push_back({i, 0});
    // Turn the rings so that no block starts at its first slot.
    list.erase(list.begin() + 1);
    list.insert(list.begin() + 6, TRec {100, 0});

    const std::vector<int32_t> expected = {0, 2, 3, 4, 5, 6, 100, 7, 8, 9, 10};
    const List copy = list;
    ExpectSame(copy, expected, "copy");
    List assigned;
    assigned = list;
    ExpectSame(assigned, expected, "copy assignment");
    List moved = std::move(assigned);
    ExpectSame(moved, expected, "move");
    EXPECT_TRUE(assigned.empty());

    // A record of the list itself inserted into it, at the front.
    list.insert(list.begin(), list[10]);
    EXPECT_EQ(list.front().a, 10);

    // Ranges in, out and around.
    List other;
    other.insert(other.end(), copy.begin(), copy.end());
    other.insert(other.begin() + 2, copy.begin(), copy.begin() + 3);
    ExpectSame(other, {0, 2, 0, 2, 3, 3, 4, 5, 6, 100, 7, 8, 9, 10}, "insert of a range");
    other.assign(copy.begin() + 8, copy.end());
    ExpectSame(other, {8, 9, 10}, "assign");

    // clear keeps the blocks, shrink_to_fit gives back what no record uses.
    const size_t held = list.capacity();
    list.clear();
    EXPECT_EQ(list.capacity(), held);
    list.resize(5);
    ExpectSame(list, {0, 0, 0, 0, 0}, "resize after clear");
    list.shrink_to_fit();
    EXPECT_EQ(list.capacity(), 8u);
    EXPECT_THROW((void)list.at(5), std::out_of_range);
    EXPECT_EQ(std::find_if(list.begin(), list.end(), [](const TRec& r) { return r.a != 0; }), list.end());
}

// The document's placement lists: a delete in the middle of a million SAMs
// is then no longer a move of the records behind it. Counted, not timed:
// the record at the end of the list must not change its slot, only the one
// block's worth around the removed record and one record per block.
TEST(BlockListTest, DeleteInTheMiddleLeavesFarRecordsInTheirSlots)
{
    TPlacementList<TSamPlacement> sams;
    constexpr size_t kCount = 1'000'000;
    sams.reserve(kCount);
    for (size_t i = 0; i < kCount; ++i)
        sams.push_back({float(i), 0});
    const TSamPlacement* lastSlot = &sams[kCount - 1];
    const TSamPlacement* nearEnd = &sams[kCount - 10];
    sams.erase(sams.begin() + kCount / 2);
    EXPECT_EQ(sams.size(), kCount - 1);
    EXPECT_EQ(sams[kCount / 2].X, float(kCount / 2 + 1));
    EXPECT_EQ(sams[kCount - 2].X, float(kCount - 1));
    // The record that was last is now in the slot it had; the one before it
    // is found there too.
    EXPECT_EQ(&sams[kCount - 2], lastSlot);
    EXPECT_EQ(&sams[kCount - 11], nearEnd);
}

} // namespace
