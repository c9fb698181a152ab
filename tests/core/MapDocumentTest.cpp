/*
 * Tests the functions that keep a map document's object list in step with its templates, where a
 * template owns the ObjectCount objects starting at FirstObject. Small documents are built from
 * (first, count) pairs and object names, a function is applied, and the result is read back as two
 * plain lists: names in list order and run starts in template order. Appending to a run or
 * removing from it follows the same path as MoveRunToEnd, since the changed run ends up last.
 * RunInvariantHolds serves as a check after edits and is itself tested on broken documents.
 */
#include "document/MapDocument.h"

#include <gtest/gtest.h>

namespace {

TPopTemplate RunOf(int32_t first, int32_t count)
{
    TPopTemplate t;
    t.FirstObject = first;
    t.ObjectCount = count;
    return t;
}

// Objects named after their template and position: "A0", "B2", ...
TMapLists Document(std::initializer_list<std::pair<int32_t, int32_t>> runs, std::vector<std::string> names)
{
    // Nothing checks the runs against the names, so a test can also build a document that breaks
    // the rules, as the RunInvariant test does.
    TMapLists doc;
    for (auto [first, count] : runs)
        doc.listTemplates.push_back(RunOf(first, count));
    for (auto& n : names)
        doc.list3DObjects.push_back(T3DObject {0, 0, 0, n});
    return doc;
}

std::vector<std::string> Names(const TMapLists& doc)
{
    std::vector<std::string> out;
    for (auto& o : doc.list3DObjects)
        out.push_back(o.Name.str());
    return out;
}

// Gives the run starts by template index, not by position in the object list: a moved run keeps
// its slot here and only its number changes.
std::vector<int32_t> Firsts(const TMapLists& doc)
{
    std::vector<int32_t> out;
    for (auto& t : doc.listTemplates)
        out.push_back(t.FirstObject);
    return out;
}

TMapLists WorkedExample()
{
    // A (0,2), B (2,3), C (5,1), D (4,0) over A0 A1 B0 B1 B2 C0
    return Document({{0, 2}, {2, 3}, {5, 1}, {4, 0}}, {"A0", "A1", "B0", "B1", "B2", "C0"});
}

TEST(MoveRunToEnd, WorkedExample)
{
    TMapLists doc = WorkedExample();
    // A takes two objects out of the front, so B and C drop by 2, from 2 and 5 to 0 and 3, and A
    // lands at 6 - 2 = 4.
    MoveRunToEnd(doc, 0);
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"B0", "B1", "B2", "C0", "A0", "A1"}));
    EXPECT_EQ(Firsts(doc), (std::vector<int32_t> {4, 0, 3, 4})); // D keeps 4
    EXPECT_TRUE(RunInvariantHolds(doc));
}

TEST(MoveRunToEnd, RunInTheMiddleKeepsEveryOtherRun)
{
    TMapLists doc = WorkedExample();
    // Of the runs with objects only C lies behind B, so only C shifts, by B's count: 5 - 3 = 2. B
    // then starts at 6 - 3 = 3.
    MoveRunToEnd(doc, 1);
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"A0", "A1", "C0", "B0", "B1", "B2"}));
    EXPECT_EQ(Firsts(doc), (std::vector<int32_t> {0, 3, 2, 4}));
    EXPECT_TRUE(RunInvariantHolds(doc));
}

TEST(MoveRunToEnd, NothingChangesForARunAtTheEndOrAnEmptyRun)
{
    for (int32_t index : {2, 3}) { // C ends the list, D is empty
        TMapLists doc = WorkedExample();
        MoveRunToEnd(doc, index);
        EXPECT_EQ(Names(doc), Names(WorkedExample())) << index;
        EXPECT_EQ(Firsts(doc), Firsts(WorkedExample())) << index;
    }
}

TEST(MoveRunToEnd, NegativeCountIsAnEmptyRun)
{
    TMapLists doc = Document({{0, 2}, {1, -3}}, {"A0", "A1"});
    MoveRunToEnd(doc, 1);
    EXPECT_EQ(Firsts(doc), (std::vector<int32_t> {0, 1}));
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"A0", "A1"}));
}

TEST(MoveRunToEnd, LongRunsRotateInOrder)
{
    // Three runs of 40000: moving the first must keep every order intact.
    TMapLists doc;
    const int n = 40000;
    for (int r = 0; r < 3; ++r) {
        doc.listTemplates.push_back(RunOf(r * n, n));
        // X holds the run and Z the position in it, so an object can be recognised wherever it
        // lands.
        for (int k = 0; k < n; ++k)
            doc.list3DObjects.push_back(T3DObject {float(r), float(k), 0, {}});
    }
    MoveRunToEnd(doc, 0);
    EXPECT_EQ(Firsts(doc), (std::vector<int32_t> {2 * n, 0, n}));
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < n; k += 997) {
            // The lookup goes through FirstObject, so starts and objects are checked against each
            // other; the step of 997 samples 41 objects of each run.
            const T3DObject& o = doc.list3DObjects[size_t(doc.listTemplates[r].FirstObject + k)];
            ASSERT_EQ(o.X, float(r));
            ASSERT_EQ(o.Z, float(k));
        }
}

TEST(ObjectCommands, AppendAndRemoveMoveTheRunToTheEndFirst)
{
    // B lies in the middle: appending to it moves it behind C first.
    TMapLists doc = WorkedExample();
    AppendToRun(doc, 1, T3DObject {1, 2, 3, "B3"});
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"A0", "A1", "C0", "B0", "B1", "B2", "B3"}));
    EXPECT_EQ(Firsts(doc), (std::vector<int32_t> {0, 3, 2, 4}));
    EXPECT_EQ(doc.listTemplates[1].ObjectCount, 4);
    EXPECT_TRUE(RunInvariantHolds(doc));

    // Removing from A moves A to the end too; the rest keep their order.
    RemoveFromRun(doc, 0, 0);
    // Before this removal the runs are A (0,2), B (3,4) and C (2,1). Moving A shifts B to 1 and C
    // to 0, A starts at 7 - 2 = 5, and then A0 is dropped.
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"C0", "B0", "B1", "B2", "B3", "A1"}));
    EXPECT_EQ(Firsts(doc), (std::vector<int32_t> {5, 1, 0, 4}));
    EXPECT_EQ(doc.listTemplates[0].ObjectCount, 1);
    EXPECT_TRUE(RunInvariantHolds(doc));

    // The last object of a run: the count drops to 0, FirstObject stays.
    RemoveFromRun(doc, 0, 0);
    EXPECT_EQ(doc.listTemplates[0].ObjectCount, 0);
    EXPECT_EQ(doc.listTemplates[0].FirstObject, 5);
    EXPECT_TRUE(RunInvariantHolds(doc));
}

TEST(ObjectCommands, AnEmptyOrNegativeRunStartsAnewAtTheEnd)
{
    for (int32_t count : {0, -3}) {
        TMapLists doc = Document({{0, 2}, {0, count}}, {"A0", "A1"});
        AppendToRun(doc, 1, T3DObject {0, 0, 0, "B0"});
        // The new start is the list length before the append, 2. The count becomes 1 even from -3,
        // not -3 + 1 = -2.
        EXPECT_EQ(doc.listTemplates[1].FirstObject, 2) << count;
        EXPECT_EQ(doc.listTemplates[1].ObjectCount, 1) << count;
        EXPECT_EQ(Names(doc), (std::vector<std::string> {"A0", "A1", "B0"})) << count;
        EXPECT_TRUE(RunInvariantHolds(doc)) << count;
    }
}

TEST(RunInvariant, DetectsOverlapGapsAndOverrun)
{
    EXPECT_TRUE(RunInvariantHolds(WorkedExample()));
    EXPECT_FALSE(RunInvariantHolds(Document({{0, 2}, {1, 2}}, {"a", "b", "c"})));  // overlap
    EXPECT_FALSE(RunInvariantHolds(Document({{0, 1}}, {"a", "b"})));               // orphan object
    EXPECT_FALSE(RunInvariantHolds(Document({{1, 2}}, {"a", "b"})));               // past the end
    EXPECT_TRUE(RunInvariantHolds(Document({{7, 0}, {0, 1}, {9, -1}}, {"a"}))); // empty runs ignored
}

TEST(ClearDocument, EmptiesAllFiveLists)
{
    TMapLists doc = WorkedExample();
    doc.listKeysites.push_back({});
    doc.listAirbases.push_back({1, 2, "AF"});
    doc.listSAMs.push_back({});
    ClearDocument(doc);
    EXPECT_TRUE(doc.listTemplates.empty() && doc.list3DObjects.empty() && doc.listKeysites.empty()
                && doc.listAirbases.empty() && doc.listSAMs.empty());
}

} // namespace
