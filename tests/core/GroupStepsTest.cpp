/*
 * Tests the edits that act on several records at once: deleting, moving and appending placements,
 * and adding or removing the objects of one template. The tested functions change the lists right
 * away and return the step that can reverse the change, or null when they changed nothing.
 * Doc::Add puts that step into the history, and Undo and Redo then take the document back and
 * forth. The outcome is compared with a fresh Sample or with a copy taken earlier, mostly as a
 * whole document.
 */
#include "document/GroupSteps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Runs out of template order, placements of every kind, a NaN and a -0.
TMapLists Sample()
{
    TMapLists d;
    d.list3DObjects = {{1, 1, 0, "b0"}, {2, 2, 0, "b1"}, {3, 3, 0, "a0"}};
    // The last two values are FirstObject and ObjectCount: template 0 owns object 2, template 1
    // owns objects 0 and 1. Template 2 is empty, and its FirstObject of 9 lies past the list, so
    // it must not be used as an index.
    d.listTemplates = {{1, 1, 0, 0, "A", "", "", 2, 1}, {2, 0, 1, 0, "", "B", "", 0, 2}, {3, 0, 0, 0, "", "", "", 9, 0}};
    for (int i = 0; i < 6; ++i)
        d.listKeysites.push_back({i % 3, float(10 * i), float(-10 * i)});
    d.listAirbases = {{1, 2, "AF0 with a name longer than the short string buffer"}, {3, -0.0f, "AF1"}, {5, 6, ""}};
    // With == a NaN differs from itself and -0 equals 0, so comparing these records needs more
    // than ==.
    d.listSAMs = {{0.5f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 7}, {-0.0f, -0.0f}, {4, 4}};
    return d;
}

struct Doc {
    TMapLists lists = Sample();
    int32_t routeFormat = 1;
    std::string fileName;
    TEditHistory history;
    TEditTarget Target() { return {lists, routeFormat, fileName}; }
    void Add(std::unique_ptr<TEditStep> step)
    {
        // A failed ASSERT leaves only Add, not the test that called it; the test then goes on
        // without this step in its history.
        ASSERT_NE(step, nullptr);
        history.Add(std::move(step), DocumentBytes(lists));
    }
};

// Compares floats by their bits, since == cannot tell -0 from 0.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(GroupSteps, DeleteOfManyIsOneStepThatUndoPutsBackRecordForRecord)
{
    Doc d;
    const TMapLists start = d.lists;
    TPlacementSet set;
    // Four keysites, one airbase and two SAMs make the 7 of the step's name. Keysites 1 and 4 stay
    // and become 0 and 1. The indexes must ascend, or the set is refused.
    set.keysites = {0, 2, 3, 5};
    set.airbases = {0};
    set.sams = {1, 3};
    d.Add(DeletePlacements(d.lists, set));
    EXPECT_EQ(d.history.UndoName(), "Delete 7 placements");
    ASSERT_EQ(d.lists.listKeysites.size(), 2u);
    EXPECT_TRUE(SameRecord(d.lists.listKeysites[0], start.listKeysites[1]));
    EXPECT_TRUE(SameRecord(d.lists.listKeysites[1], start.listKeysites[4]));
    ASSERT_EQ(d.lists.listAirbases.size(), 2u);
    EXPECT_EQ(d.lists.listAirbases[0].ObjectName, "AF1");
    ASSERT_EQ(d.lists.listSAMs.size(), 2u);
    EXPECT_TRUE(SameRecord(d.lists.listSAMs[1], start.listSAMs[2]));
    EXPECT_EQ(d.lists.listTemplates.size(), 3u) << "templates are not placements";
    const TMapLists deleted = d.lists;

    const TStepFocus undone = d.history.Undo(d.Target());
    EXPECT_TRUE(SameDocument(d.lists, start));
    EXPECT_EQ(undone.area, TStepFocus::TArea::Group);
    EXPECT_FALSE(undone.removed);
    // The mask names the kinds the step touched; templates are not among them.
    EXPECT_EQ(undone.lists, unsigned(kListKeysites | kListAirbases | kListSams));
    const TStepFocus redone = d.history.Redo(d.Target());
    EXPECT_TRUE(SameDocument(d.lists, deleted));
    EXPECT_TRUE(redone.removed);

    // Only SAMs, the first and the last: the others keep their order.
    TPlacementSet ends;
    // The redone delete left two SAMs, the former 0 and 2, so this set empties the list.
    ends.sams = {0, 1};
    d.Add(DeletePlacements(d.lists, ends, "Cut"));
    EXPECT_EQ(d.history.UndoName(), "Cut 2 placements");
    EXPECT_TRUE(d.lists.listSAMs.empty());
    // The first Undo takes back the cut, the second the delete that was redone before it.
    d.history.Undo(d.Target());
    d.history.Undo(d.Target());
    EXPECT_TRUE(SameDocument(d.lists, start));
}

TEST(GroupSteps, OneRecordIsNamedByItsKindAndNoRecordMakesNoStep)
{
    Doc d;
    TPlacementSet one;
    one.sams = {2};
    EXPECT_EQ(PlacementsName(one), "SAM 2");
    one.sams.clear();
    one.airbases = {1};
    EXPECT_EQ(PlacementsName(one), "airbase 1");
    EXPECT_EQ(DeletePlacements(d.lists, TPlacementSet {}), nullptr);
    TPlacementSet outside;
    // The sample has keysites 0 to 5, so 6 is the first index past the end.
    outside.keysites = {6};
    EXPECT_EQ(DeletePlacements(d.lists, outside), nullptr);
    TPlacementSet unsorted;
    // Both SAMs exist; the descending order alone gets the set refused.
    unsorted.sams = {2, 1};
    EXPECT_EQ(DeletePlacements(d.lists, unsorted), nullptr);
    EXPECT_TRUE(SameDocument(d.lists, Sample()));
}

TEST(GroupSteps, MoveChangesOnlyTheAxesThatMovedAndRoundsEachSumOnce)
{
    Doc d;
    TPlacementSet set;
    set.keysites = {1};
    set.airbases = {1};
    set.sams = {0, 1, 2};
    d.Add(MovePlacements(d.lists, set, 0.1f, 0));
    EXPECT_EQ(d.history.UndoName(), "Move 5 placements");
    // The sum is formed in double and rounded to float once, and the expected value is built the
    // same way.
    EXPECT_EQ(d.lists.listSAMs[0].X, float(0.5 + double(0.1f)));
    EXPECT_EQ(Bits(d.lists.listSAMs[0].Z), Bits(0.25f));
    EXPECT_TRUE(std::isnan(d.lists.listSAMs[1].X)) << "a NaN stays as it is";
    EXPECT_EQ(d.lists.listSAMs[1].Z, 7.0f);
    // The shift in Z is 0, yet adding it would still do harm: -0 + 0 gives +0. An axis without a
    // shift must be skipped, not added to.
    EXPECT_EQ(Bits(d.lists.listSAMs[2].Z), Bits(-0.0f)) << "a Z that did not move keeps its bits, sign included";
    EXPECT_EQ(Bits(d.lists.listAirbases[1].Z), Bits(-0.0f));
    EXPECT_EQ(d.lists.listKeysites[1].X, 10.1f);
    EXPECT_EQ(d.lists.listKeysites[1].Z, -10.0f);
    EXPECT_EQ(d.lists.listSAMs[3].X, 4.0f) << "outside the set";
    d.history.Undo(d.Target());
    EXPECT_TRUE(SameDocument(d.lists, Sample()));
    d.history.Redo(d.Target());
    EXPECT_EQ(d.lists.listKeysites[1].X, 10.1f);

    // Past the float range: refused, nothing changes.
    TMapLists before = d.lists;
    TPlacementSet last;
    last.sams = {3};
    // This write bypasses the history, so before gets the same value and the history is not used
    // again in this test.
    d.lists.listSAMs[3].X = FLT_MAX;
    before.listSAMs[3].X = FLT_MAX;
    // Twice FLT_MAX fits a double but not a float, so the range can be tested before a record is
    // changed.
    EXPECT_TRUE(MoveLeavesFloatRange(d.lists, last, FLT_MAX, 0));
    EXPECT_EQ(MovePlacements(d.lists, last, FLT_MAX, 0), nullptr);
    EXPECT_EQ(MovePlacements(d.lists, last, 0, 0), nullptr);
    EXPECT_TRUE(SameDocument(d.lists, before));
    // A move that changes no bits (a NaN only) is no step either.
    TPlacementSet nan;
    nan.sams = {1};
    EXPECT_EQ(MovePlacements(d.lists, nan, 5, 0), nullptr);
    EXPECT_TRUE(SameDocument(d.lists, before));
}

TEST(GroupSteps, KeysitesNameTheirPastedTemplatesOrKeepTheirNumbers)
{
    const TMapLists target = Sample(); // three templates
    struct Case {
        // A number below templatesGiven means a pasted template and is raised by the target's
        // template count; other numbers stay. With two given, 1 becomes 3 + 1 = 4, while 2 still
        // means the target's own template 2.
        int templatesGiven;
        std::vector<int32_t> numbers, expected;
        // How many keysites name neither a pasted template nor one of the target.
        int32_t unnamed;
    };
    const Case cases[] = {
        {0, {0, 2, 3, -1}, {0, 2, 3, -1}, 2},     // alone: kept; 3 and -1 name nothing here
        {2, {0, 1, 2, -1}, {3, 4, 2, -1}, 1},     // with two templates: 0, 1 are the copies
        {1, {0, 7}, {3, 7}, 1},
    };
    for (const Case& c : cases) {
        TMapLists records;
        for (int i = 0; i < c.templatesGiven; ++i)
            records.listTemplates.push_back({});
        for (int32_t n : c.numbers)
            records.listKeysites.push_back({n, 0, 0});
        EXPECT_EQ(RewireKeysites(target, records), c.unnamed) << c.templatesGiven;
        std::vector<int32_t> got;
        for (const TKeysitePlacement& k : records.listKeysites)
            got.push_back(k.Template);
        EXPECT_EQ(got, c.expected) << c.templatesGiven;
    }
}

TEST(GroupSteps, AppendPutsTemplatesWithTheirRunsAndPlacementsAtTheEnds)
{
    Doc d;
    TMapLists records = TemplateAsDocument(Sample(), 1); // two objects, stored first
    records.listTemplates.push_back(TemplateAsDocument(Sample(), 2).listTemplates[0]); // empty run
    // The 1 means the second template of records, not template 1 of the document.
    records.listKeysites = {{1, 5, 5}};
    records.listSAMs = {{8, 8}, {9, 9}};
    // This has to come before the append: the new number is 3 + 1 = 4 only while the document
    // still has its three templates.
    EXPECT_EQ(RewireKeysites(d.lists, records), 0);
    d.Add(AppendRecords(d.lists, std::move(records), "Paste"));
    EXPECT_EQ(d.history.UndoName(), "Paste 2 templates and 3 placements");
    ASSERT_EQ(d.lists.listTemplates.size(), 5u);
    EXPECT_TRUE(RunInvariantHolds(d.lists));
    const TPopTemplate& t = d.lists.listTemplates[3];
    EXPECT_EQ(t.BaseObject, "B");
    ASSERT_EQ(t.ObjectCount, 2);
    // The document held three objects, so the pasted run takes places 3 and 4.
    EXPECT_EQ(t.FirstObject, 3);
    EXPECT_EQ(d.lists.list3DObjects[3].Name, "b0");
    EXPECT_EQ(d.lists.list3DObjects[4].Name, "b1");
    EXPECT_EQ(d.lists.listKeysites.back().Template, 4) << "the pasted copy of its template";
    EXPECT_EQ(d.lists.listSAMs.size(), 6u);
    EXPECT_EQ(d.lists.listSAMs.back().X, 9.0f);
    const TMapLists pasted = d.lists;

    const TStepFocus undone = d.history.Undo(d.Target());
    EXPECT_TRUE(SameDocument(d.lists, Sample()));
    EXPECT_TRUE(undone.removed);
    EXPECT_EQ(undone.lists, unsigned(kListTemplates | kListKeysites | kListSams));
    d.history.Redo(d.Target());
    EXPECT_TRUE(SameDocument(d.lists, pasted));

    TMapLists one;
    one.listAirbases = {{1, 1, "X"}};
    d.Add(AppendRecords(d.lists, std::move(one), "Duplicate"));
    // The sample has airbases 0 to 2, so the new one is number 3.
    EXPECT_EQ(d.history.UndoName(), "Duplicate airbase 3");
    EXPECT_EQ(AppendRecords(d.lists, TMapLists {}, "Paste"), nullptr);
}

TEST(GroupSteps, ObjectsAreAddedToAndTakenFromOneTemplatesRun)
{
    Doc d;
    // Template 1's run lies first: it moves to the end, as the dialog does it.
    TMapLists copied = CopyObjects(d.lists, 1, {1});
    ASSERT_EQ(copied.list3DObjects.size(), 1u);
    EXPECT_EQ(copied.listTemplates[0].ObjectCount, 1);
    EXPECT_EQ(copied.listTemplates[0].AppObject, "");
    // The run b0, b1 has to lie last before it can grow. The list becomes a0, b0, b1, b1, and
    // template 0's FirstObject follows its object to the front.
    d.Add(AppendObjects(d.lists, 1, {copied.list3DObjects.begin(), copied.list3DObjects.end()}, "Paste 1 3D object"));
    EXPECT_EQ(d.history.UndoName(), "Paste 1 3D object");
    EXPECT_TRUE(RunInvariantHolds(d.lists));
    const TPopTemplate& t = d.lists.listTemplates[1];
    ASSERT_EQ(t.ObjectCount, 3);
    EXPECT_EQ(d.lists.list3DObjects[size_t(t.FirstObject + 2)].Name, "b1");
    EXPECT_EQ(d.lists.list3DObjects[size_t(t.FirstObject)].Name, "b0");
    EXPECT_EQ(d.lists.list3DObjects[size_t(d.lists.listTemplates[0].FirstObject)].Name, "a0");

    d.Add(DeleteObjectLine(d.lists, 1, 0, "Cut 3D object 0"));
    EXPECT_EQ(d.lists.listTemplates[1].ObjectCount, 2);
    EXPECT_EQ(d.lists.list3DObjects[size_t(d.lists.listTemplates[1].FirstObject)].Name, "b1");
    EXPECT_TRUE(RunInvariantHolds(d.lists));
    EXPECT_EQ(DeleteObjectLine(d.lists, 1, 2, "Cut"), nullptr);
    EXPECT_EQ(DeleteObjectLine(d.lists, 2, 0, "Cut"), nullptr) << "an empty run has no line";

    d.history.Undo(d.Target());
    d.history.Undo(d.Target());
    EXPECT_TRUE(SameDocument(d.lists, Sample()));

    // An empty run gets its first objects after the last one.
    d.Add(AppendObjects(d.lists, 2, {{7, 7, 7, "new"}}, "Paste 1 3D object"));
    // The stale 9 gives way to the length the object list had before, which is 3.
    EXPECT_EQ(d.lists.listTemplates[2].FirstObject, 3);
    EXPECT_EQ(d.lists.listTemplates[2].ObjectCount, 1);
    EXPECT_TRUE(RunInvariantHolds(d.lists));
}

} // namespace
