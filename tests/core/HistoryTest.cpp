/*
 * Tests the undo history and the steps it holds. A command changes the document first and then
 * hands over a step; Undo and Redo let the step exchange what it keeps with the document, so one
 * step serves both directions. The tests of real steps compare whole documents, while NamedStep
 * takes their place where only order, count and size matter. Further tests follow the clean point,
 * which marks the saved state, and the limits on steps and bytes that decide which old steps are
 * dropped. The last test mixes random commands with Undo and Redo and compares the result with
 * stored copies.
 */
#include "document/EditHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Three templates whose runs no longer lie in template order, an empty run
// with a stale FirstObject, a negative count, and placements of every kind.
TMapLists Sample()
{
    TMapLists d;
    auto obj = [](float x, const char* name) { return T3DObject {x, -x, 90, name}; };
    d.list3DObjects = {obj(1, "b0"), obj(2, "b1"), obj(3, "c0"), obj(4, "a0"), obj(5, "a1"), obj(6, "a2")};
    // Template 0 owns objects 3 to 5, template 1 owns 0 and 1, and template 2 owns 2. Deleting or
    // growing one of them therefore shifts the runs of others.
    d.listTemplates = {
        {1, 1, 0, 0, "A", "", "", 3, 3},
        {2, 0, 1, 1, "", "B", "R", 0, 2},
        {3, 5, 0, 0, "C with a name longer than the short string buffer", "", "", 2, 1},
        {4, 0, 0, 0, "", "", "", 17, 0},  // empty run, stale FirstObject
        {5, 0, 0, 0, "", "", "", 1, -2},  // a count as a file may hold it
    };
    // The first value is the template number. 9 names no template, but it is still lowered when a
    // template below it is deleted.
    d.listKeysites = {{0, 1, 2}, {2, 3, 4}, {4, 5, 6}, {9, 7, 8}};
    d.listAirbases = {{1, 2, "AF"}, {3, 4, ""}};
    d.listSAMs = {{1, 1}, {2, 2}, {3, 3}};
    return d;
}

// Holds what the steps here can change, so a plain copy of it serves as a snapshot for Same.
struct Doc {
    TMapLists lists = Sample();
    int32_t routeFormat = 1;
    std::string fileName = "start.BIN";
    TEditTarget Target() { return {lists, routeFormat, fileName}; }
};

bool Same(const Doc& a, const Doc& b)
{
    return SameDocument(a.lists, b.lists) && a.routeFormat == b.routeFormat && a.fileName == b.fileName;
}

// The 3D object buttons of the template dialog, as the dialog runs them.
void AddObject(TMapLists& l, int32_t index, T3DObject o)
{
    TPopTemplate& t = l.listTemplates[size_t(index)];
    // A run is one unbroken stretch, so it can only grow at the end of the object list. The sum is
    // taken in 64 bits because a FirstObject near the int32 limit would overflow.
    if (t.ObjectCount > 0 && int64_t(t.FirstObject) + t.ObjectCount != Count(l.list3DObjects))
        MoveRunToEnd(l, index);
    // An empty or negative count starts a new run at the end. For template 4 of the sample,
    // FirstObject goes from 1 to 6 and the count from -2 by way of 0 to 1.
    if (t.ObjectCount <= 0) {
        t.FirstObject = Count(l.list3DObjects);
        t.ObjectCount = 0;
    }
    ++t.ObjectCount;
    l.list3DObjects.push_back(std::move(o));
}

void DeleteObject(TMapLists& l, int32_t index, int32_t line)
{
    TPopTemplate& t = l.listTemplates[size_t(index)];
    if (int64_t(t.FirstObject) + t.ObjectCount != Count(l.list3DObjects))
        MoveRunToEnd(l, index);
    --t.ObjectCount;
    l.list3DObjects.erase(l.list3DObjects.begin() + t.FirstObject + line);
}

// One command on the document, giving its step (or null when it changed nothing).
using Command = std::function<std::unique_ptr<TEditStep>(Doc&)>;

struct Case {
    const char* name;
    Command command;
    const char* stepName;
};

// Runs a dialog's changes on one template and builds the step from the state before them. The copy
// has to be taken first, since afterwards the old values are gone. If the template ends up as it
// was, there is no step.
std::unique_ptr<TEditStep> EditTemplateWith(Doc& d, int32_t index, const std::function<void(TMapLists&)>& dialog)
{
    TTemplateState before = CopyTemplate(d.lists, index);
    dialog(d.lists);
    if (SameTemplate(d.lists, index, before))
        return nullptr;
    return TemplateEdited(index, std::move(before));
}

const Case kCases[] = {
    {"template add with objects",
     [](Doc& d) {
         // Read before the push_back, the count is the index the new template will get, here 5.
         const int32_t index = Count(d.lists.listTemplates);
         d.lists.listTemplates.push_back({7, 1, 0, 0, "new", "", "", 0, 0});
         AddObject(d.lists, index, {9, 9, 9, "n0"});
         AddObject(d.lists, index, {8, 8, 8, "n1"});
         return TemplateAdded(index);
     },
     "Add template 5"},
    {"template edit: object added to a run in the middle",
     [](Doc& d) { return EditTemplateWith(d, 2, [](TMapLists& l) { AddObject(l, 2, {7, 7, 7, "c1"}); }); },
     "Edit template 2"},
    {"template edit: every object of the first run deleted",
     [](Doc& d) {
         return EditTemplateWith(d, 1, [](TMapLists& l) {
             // The higher line goes first, so the lower one keeps its number.
             DeleteObject(l, 1, 1);
             DeleteObject(l, 1, 0);
         });
     },
     "Edit template 1"},
    {"template edit: an object changed in place, a flag of 5 stored as 1",
     [](Doc& d) {
         // Template 2's run starts at object 2 and has one object, so this index is inside it.
         return EditTemplateWith(d, 2, [](TMapLists& l) {
             l.list3DObjects[2].Heading = -1;
             l.listTemplates[2].HasAppObject = 1;
         });
     },
     "Edit template 2"},
    {"template edit: the first object added to a negative count",
     [](Doc& d) { return EditTemplateWith(d, 4, [](TMapLists& l) { AddObject(l, 4, {1, 2, 3, "x"}); }); },
     "Edit template 4"},
    {"template delete in the middle renumbers keysites",
     [](Doc& d) { return DeleteTemplate(d.lists, 1); }, "Delete template 1"},
    {"template delete of an empty run", [](Doc& d) { return DeleteTemplate(d.lists, 3); }, "Delete template 3"},
    {"keysite add",
     [](Doc& d) {
         d.lists.listKeysites.push_back({1, 2, 3});
         return PlacementAdded(TPlacementKind::Keysite, 4);
     },
     "Add keysite 4"},
    {"airbase edit",
     [](Doc& d) {
         const TAirbasePlacement before = d.lists.listAirbases[1];
         // The -0 and the long name show that the step carries the sign bit and a string kept
         // outside the record itself.
         d.lists.listAirbases[1] = {-0.0f, 5, "a name longer than the short string buffer"};
         return PlacementEdited(1, before);
     },
     "Edit airbase 1"},
    {"SAM move",
     [](Doc& d) {
         const TSamPlacement before = d.lists.listSAMs[2];
         d.lists.listSAMs[2].X = 100;
         // The true makes the step call itself a move instead of an edit.
         return PlacementEdited(2, before, true);
     },
     "Move SAM 2"},
    {"SAM delete in the middle", [](Doc& d) { return DeletePlacement(d.lists, TPlacementKind::Sam, 1); },
     "Delete SAM 1"},
    {"airbase delete", [](Doc& d) { return DeletePlacement(d.lists, TPlacementKind::Airbase, 0); },
     "Delete airbase 0"},
    {"keysite delete of the last", [](Doc& d) { return DeletePlacement(d.lists, TPlacementKind::Keysite, 3); },
     "Delete keysite 3"},
    {"variant switch",
     [](Doc& d) {
         d.routeFormat = 0;
         return VariantSwitched(1, 0);
     },
     "Switch to TAVA"},
    {"load",
     [](Doc& d) {
         // A moved-from list has no promised content, so the document is set to an empty one
         // before the new record goes in.
         TMapLists old = std::move(d.lists);
         d.lists = TMapLists {};
         d.lists.listSAMs.push_back({42, 42});
         const int32_t oldFormat = d.routeFormat;
         d.routeFormat = 0;
         std::string oldName = d.fileName;
         d.fileName = "other.BIN";
         // The false says that this replacement is a load and not a New; focus reports that
         // difference as emptiedByNew.
         return ReplacedDocument("Load other.BIN", std::move(old), oldFormat, oldName, false);
     },
     "Load other.BIN"},
};

TEST(HistoryTest, EveryStepUndoesAndRedoesExactly)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Doc before;
        Doc d;
        std::unique_ptr<TEditStep> step = c.command(d);
        ASSERT_NE(step, nullptr);
        ASSERT_TRUE(RunInvariantHolds(d.lists));
        // Without a real change, the comparisons after Undo and Redo would pass for a step that
        // does nothing.
        ASSERT_FALSE(Same(d, before));
        const Doc after = d;
        EXPECT_EQ(step->Name(), c.stepName);

        TEditHistory history;
        history.Add(std::move(step), DocumentBytes(d.lists));
        EXPECT_EQ(history.UndoName(), c.stepName);
        history.Undo(d.Target());
        EXPECT_TRUE(Same(d, before));
        EXPECT_EQ(history.RedoName(), c.stepName);
        history.Redo(d.Target());
        EXPECT_TRUE(Same(d, after));
        // And once more, since a step turns around by swapping what it holds.
        history.Undo(d.Target());
        EXPECT_TRUE(Same(d, before));
        history.Redo(d.Target());
        EXPECT_TRUE(Same(d, after));
    }
}

TEST(HistoryTest, TemplateDeleteMatchesTheCommandItself)
{
    // The delete of the step must leave what MoveRunToEnd, the erase of the
    // run and the keysite renumbering leave.
    for (int32_t index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        TMapLists expected = Sample();
        // Moving the run to the end lets the lines below drop it by shortening the list, with the
        // other runs already renumbered.
        MoveRunToEnd(expected, index);
        const TPopTemplate& t = expected.listTemplates[size_t(index)];
        // Template 4's count is -2. Converted to size_t and subtracted, it would wrap around and
        // lengthen the list from 6 to 8.
        if (t.ObjectCount > 0)
            expected.list3DObjects.resize(expected.list3DObjects.size() - size_t(t.ObjectCount));
        // Numbers above the deleted index drop by one, even if they name no template; an equal
        // number stays. Deleting template 2 turns 0, 2, 4, 9 into 0, 2, 3, 8.
        for (TKeysitePlacement& k : expected.listKeysites)
            if (k.Template > index)
                --k.Template;
        // The erase comes last because t refers into this list.
        expected.listTemplates.erase(expected.listTemplates.begin() + index);

        TMapLists d = Sample();
        DeleteTemplate(d, index);
        EXPECT_TRUE(SameDocument(d, expected));
    }
}

TEST(HistoryTest, NoteOfTemplateChangesSeesEveryField)
{
    TMapLists d = Sample();
    // Object 4 lies in template 0's run. Its X is set to +0 so that the last change below differs
    // from it by the sign bit alone.
    d.list3DObjects[4].X = 0.0f;
    const TTemplateState s = CopyTemplate(d, 0);
    EXPECT_TRUE(SameTemplate(d, 0, s));
    const std::function<void(TMapLists&)> changes[] = {
        [](TMapLists& l) { l.listTemplates[0].RouteObject = "x"; },
        [](TMapLists& l) { l.listTemplates[0].FirstObject = 0; },
        [](TMapLists& l) { l.list3DObjects[5].Name = "other"; },
        [](TMapLists& l) { l.list3DObjects[4].X = -0.0f; },
    };
    for (const auto& change : changes) {
        TMapLists changed = d;
        change(changed);
        EXPECT_FALSE(SameTemplate(changed, 0, s));
    }
}

TEST(HistoryTest, NewAndLoadMoveTheDocumentInsteadOfCopyingIt)
{
    Doc d;
    // The address of the array identifies its storage: a move hands it on, while a copy would have
    // another one. Finding it again after Undo shows that no step on the way copied the objects.
    const T3DObject* objects = d.lists.list3DObjects.data();
    TMapLists old = std::move(d.lists);
    d.lists = TMapLists {};
    TEditHistory history;
    history.Add(ReplacedDocument("New map", std::move(old), 1, "start.BIN", true), 0);
    const TStepFocus undone = history.Undo(d.Target());
    EXPECT_EQ(d.lists.list3DObjects.data(), objects);
    EXPECT_EQ(undone.area, TStepFocus::TArea::Document);
    // Undo brings the old map back, so the window does not show an emptied document; only Redo
    // repeats the New.
    EXPECT_FALSE(undone.emptiedByNew);
    EXPECT_TRUE(history.Redo(d.Target()).emptiedByNew);
    EXPECT_TRUE(d.lists.listTemplates.empty());
}

TEST(HistoryTest, FocusTellsWhatTheWindowBringsOnShow)
{
    using Area = TStepFocus::TArea;
    Doc d;
    TEditHistory history;
    history.Add(DeletePlacement(d.lists, TPlacementKind::Sam, 1), 0);
    d.lists.listTemplates.push_back({});
    history.Add(TemplateAdded(5), 0);
    history.Add(DeleteTemplate(d.lists, 3), 0); // no keysite uses template 3

    TStepFocus f = history.Undo(d.Target()); // the template comes back, keysites with it
    EXPECT_EQ(f.area, Area::Template);
    EXPECT_EQ(f.index, 3);
    EXPECT_FALSE(f.removed);
    // The keysites naming 4 and 9 were renumbered by the delete and are raised again here,
    // although none of them used template 3.
    EXPECT_TRUE(f.keysitesRenumbered);
    f = history.Undo(d.Target()); // the added template goes
    EXPECT_TRUE(f.removed);
    EXPECT_FALSE(f.keysitesRenumbered);
    f = history.Undo(d.Target()); // the SAM comes back
    EXPECT_EQ(f.area, Area::Sam);
    EXPECT_EQ(f.index, 1);
    EXPECT_FALSE(f.removed);
    // Redo goes in the order the steps were made: first the SAM is deleted again, then template 5
    // is added again, which is why removed turns false after the second Redo.
    f = history.Redo(d.Target()); // and goes again
    EXPECT_TRUE(f.removed);
    f = history.Redo(d.Target());
    EXPECT_FALSE(f.removed);
}

// A step that leaves the document alone and only reports a name and a size. The size is merely
// claimed, so the tests can fill a budget of many megabytes without allocating them.
struct NamedStep : TEditStep {
    explicit NamedStep(int n, size_t bytes = 64)
        : n_(n)
        , bytes_(bytes)
    {
    }
    TStepFocus Swap(TEditTarget) override { return {}; }
    std::string Name() const override { return "step " + std::to_string(n_); }
    size_t Bytes() const override { return bytes_; }
    int n_;
    size_t bytes_;
};

TEST(HistoryTest, CleanPointFollowsUndoRedoAndIsLostWithItsStep)
{
    Doc d;
    TEditHistory history(3);
    EXPECT_TRUE(history.IsClean());
    EXPECT_FALSE(history.CanUndo());
    history.Add(std::make_unique<NamedStep>(1), 0);
    EXPECT_FALSE(history.IsClean());
    history.Undo(d.Target());
    EXPECT_TRUE(history.IsClean());
    history.Redo(d.Target());
    history.MarkClean(); // saved after step 1
    history.Add(std::make_unique<NamedStep>(2), 0);
    history.Undo(d.Target());
    EXPECT_TRUE(history.IsClean());

    // A new command drops the undone step 2.
    history.Add(std::make_unique<NamedStep>(3), 0);
    EXPECT_FALSE(history.CanRedo());
    // Steps 1 and 3 are left; the undone step 2 went when step 3 was added.
    EXPECT_EQ(history.Count(), 2u);
    history.Undo(d.Target());
    EXPECT_TRUE(history.IsClean());
    EXPECT_EQ(history.UndoName(), "step 1");
    EXPECT_EQ(history.RedoName(), "step 3");

    // Undone back before the save, then a new command: the saved state is gone.
    history.Undo(d.Target());
    history.Add(std::make_unique<NamedStep>(4), 0);
    history.Undo(d.Target());
    // The start counted as clean until MarkClean moved the mark behind step 1. That step is gone,
    // and the mark does not return to the start.
    EXPECT_FALSE(history.IsClean());

    // Steps beyond the limit go oldest first; the clean point with them.
    TEditHistory limited(3);
    limited.Add(std::make_unique<NamedStep>(1), 0);
    limited.MarkClean();
    // With a limit of three, adding step 4 drops step 1 and adding step 5 drops step 2. Undoing
    // all that is left ends in the state after step 2, but the save was made after step 1, so that
    // state is not clean.
    for (int n = 2; n <= 5; ++n)
        limited.Add(std::make_unique<NamedStep>(n), 0);
    EXPECT_EQ(limited.Count(), 3u);
    while (limited.CanUndo())
        limited.Undo(d.Target());
    EXPECT_EQ(limited.RedoName(), "step 3");
    EXPECT_FALSE(limited.IsClean());
    limited.MarkClean();
    EXPECT_TRUE(limited.IsClean());
}

// A Load or New step as the window adds it, holding a document from `path`.
std::unique_ptr<TEditStep> Replaced(const std::string& path)
{
    TDocumentOrigin origin;
    origin.stamp.path = path;
    // This size differs from the 1234 of a later test, where a changed stamp can then be told from
    // the old one.
    origin.stamp.size = 99;
    return ReplacedDocument("Load", Sample(), 1, path, false, origin);
}

TEST(HistoryTest, EachReplacedDocumentKeepsItsOwnCleanPoint)
{
    Doc d;
    TDocumentOrigin origin;
    origin.stamp.path = "b.BIN";
    // The fourth member points to the origin of the document in the window. Undo and Redo exchange
    // it along with the lists, so it names the file of the document now shown.
    TEditTarget target {d.lists, d.routeFormat, d.fileName, &origin};
    TEditHistory history;
    history.Add(std::make_unique<NamedStep>(1), 0);
    history.MarkClean(); // a.BIN saved after step 1
    // The mark set for a.BIN goes into the step together with the replaced document. The MarkClean
    // that follows belongs to b.BIN alone and leaves the other mark in place.
    history.Add(Replaced("a.BIN"), 0);
    history.MarkClean(); // b.BIN loaded
    EXPECT_TRUE(history.UnsavedReplaced().empty());
    history.Add(std::make_unique<NamedStep>(2), 0);
    EXPECT_FALSE(history.IsClean());
    history.Undo(target);
    EXPECT_TRUE(history.IsClean());
    history.Undo(target); // back in a.BIN as saved
    EXPECT_TRUE(history.IsClean());
    EXPECT_EQ(origin.stamp.path, "a.BIN"); // its origin came back with it
    // This takes back step 1 of a.BIN, which was saved after that step, so its start is not the
    // saved state.
    history.Undo(target);
    EXPECT_FALSE(history.IsClean());
    history.Redo(target);
    history.Redo(target);
    EXPECT_EQ(origin.stamp.path, "b.BIN");
    EXPECT_TRUE(history.IsClean());

    // A change, then a New: the changed b.BIN is held with its work.
    history.Redo(target);
    history.Add(Replaced("b.BIN"), 0);
    history.MarkClean();
    // The held b.BIN includes step 2, made after its last clean point, while a.BIN was left as
    // saved and is not listed.
    EXPECT_EQ(history.UnsavedReplaced(), std::vector<std::string>({"b.BIN"}));
    history.Undo(target);
    EXPECT_FALSE(history.IsClean());
    EXPECT_TRUE(history.UnsavedReplaced().empty()); // it is the window's again
}

TEST(HistoryTest, ASaveOverAFileUnmarksTheOtherDocumentsFromIt)
{
    Doc d;
    TDocumentOrigin origin;
    TEditTarget target {d.lists, d.routeFormat, d.fileName, &origin};
    TEditHistory history;
    history.MarkClean();
    // After the next two replacements the history holds two documents, one from a.BIN and one from
    // c.BIN, while a third is in the window. All three are marked clean.
    history.Add(Replaced("a.BIN"), 0); // the start document came from a.BIN
    history.MarkClean();
    history.Add(Replaced("c.BIN"), 0);
    history.MarkClean();
    TFileStamp written;
    written.path = "a.BIN";
    written.size = 1234;
    history.FileRewritten(written); // the document in the window saved over a.BIN
    // The first Undo brings back the document from c.BIN, the second the one from a.BIN.
    history.Undo(target);
    history.Undo(target);
    EXPECT_FALSE(history.IsClean()) << "a.BIN no longer holds the first document";
    EXPECT_EQ(origin.stamp, written) << "it knows the file as this editor left it";
    history.Redo(target);
    EXPECT_TRUE(history.IsClean()) << "c.BIN's document is untouched";
}

TEST(HistoryTest, BytesBoundTheHistory)
{
    Doc d;
    // 4x the document, at least 1 MB: 2 MB steps of a 1 MB document fit twice.
    TEditHistory history(100, size_t(512) << 20);
    // The budget is 4 MB. The third step would make it 6 MB, so the oldest one goes and two steps
    // with 4 MB stay.
    for (int n = 1; n <= 3; ++n)
        history.Add(std::make_unique<NamedStep>(n, size_t(2) << 20), size_t(1) << 20);
    EXPECT_EQ(history.Count(), 2u);
    EXPECT_EQ(history.Bytes(), size_t(4) << 20);

    // Never above the cap, but the step just made always stays.
    TEditHistory capped(100, size_t(10) << 20);
    // Four times 100 MB would allow far more, but the cap of 10 MB wins. Two steps of 6 MB make 12
    // MB, so the first goes; the later step of 20 MB is over the cap by itself and stays all the
    // same.
    capped.Add(std::make_unique<NamedStep>(1, size_t(6) << 20), size_t(100) << 20);
    capped.Add(std::make_unique<NamedStep>(2, size_t(6) << 20), size_t(100) << 20);
    EXPECT_EQ(capped.Count(), 1u);
    capped.Add(std::make_unique<NamedStep>(3, size_t(20) << 20), size_t(100) << 20);
    EXPECT_EQ(capped.Count(), 1u);
    EXPECT_EQ(capped.UndoName(), "step 3");

    // An empty map keeps its hundred small steps.
    TEditHistory small;
    // 150 steps of 64 bytes come to 9,600 bytes, far below the least budget of 1 MB, so it is the
    // default limit of 100 steps that applies.
    for (int n = 0; n < 150; ++n)
        small.Add(std::make_unique<NamedStep>(n), 0);
    EXPECT_EQ(small.Count(), 100u);
}

TEST(HistoryTest, MakeRoomDropsWhatTheNextAddWouldDrop)
{
    constexpr size_t MB = size_t(1) << 20;
    struct Case {
        const char* what;
        size_t maxSteps;
        std::vector<size_t> steps; // bytes of the steps added first
        int undone;                // how many of them are undone
        bool cleanAtFirst;         // saved right after the first step
        size_t stepBytes, documentBytes;
    };
    // In the third case the limit of three steps is reached, so the next Add drops the first step,
    // right behind which the clean mark sits. That puts the mark at the very edge of what is left.
    const Case cases[] = {
        {"room enough", 100, {MB, MB}, 0, false, MB, MB},
        {"over the bytes", 100, {2 * MB, 2 * MB, 2 * MB}, 0, false, 2 * MB, MB},
        {"over the steps", 3, {64, 64, 64}, 0, true, 64, 0},
        {"undone steps go first", 100, {2 * MB, 2 * MB, MB}, 2, false, 2 * MB, MB},
        {"a step larger than the budget", 100, {MB, MB}, 0, true, 9 * MB, MB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc d;
        // Both histories get the same past. Only made is asked for room before the new step; plain
        // leaves the dropping to Add, and the two must end up equal.
        TEditHistory made(c.maxSteps), plain(c.maxSteps);
        for (TEditHistory* h : {&made, &plain}) {
            for (size_t n = 0; n < c.steps.size(); ++n) {
                h->Add(std::make_unique<NamedStep>(int(n), c.steps[n]), c.documentBytes);
                if (n == 0 && c.cleanAtFirst)
                    h->MarkClean();
            }
            for (int u = 0; u < c.undone; ++u)
                h->Undo(d.Target());
        }
        const TMapLists lent = made.MakeRoom(c.stepBytes, c.documentBytes);
        // NamedStep holds no document, so there is no storage to lend.
        EXPECT_EQ(DocumentBytes(lent), 0u); // no map among them
        // Taken between MakeRoom and Add, these figures show that Add itself had nothing more to
        // drop.
        const size_t roomCount = made.Count(), roomBytes = made.Bytes();
        made.Add(std::make_unique<NamedStep>(99, c.stepBytes), c.documentBytes);
        plain.Add(std::make_unique<NamedStep>(99, c.stepBytes), c.documentBytes);
        // Everything Add drops went before it, in MakeRoom.
        EXPECT_EQ(roomCount + 1, plain.Count());
        EXPECT_EQ(roomBytes + c.stepBytes, plain.Bytes());
        EXPECT_EQ(made.Count(), plain.Count());
        EXPECT_EQ(made.Bytes(), plain.Bytes());
        EXPECT_EQ(made.DoneCount(), plain.DoneCount());
        EXPECT_EQ(made.IsClean(), plain.IsClean());
        // Both are undone side by side, so a difference in the kept steps shows at the depth where
        // it lies.
        while (plain.CanUndo()) {
            ASSERT_EQ(made.UndoName(), plain.UndoName());
            made.Undo(d.Target());
            plain.Undo(d.Target());
        }
        EXPECT_FALSE(made.CanUndo());
        EXPECT_EQ(made.IsClean(), plain.IsClean());
    }
}

TEST(HistoryTest, DroppedStepsWaitToBeTakenAndFreedByTheCaller)
{
    TEditHistory history(3);
    for (int n = 1; n <= 5; ++n)
        history.Add(std::make_unique<NamedStep>(n, 100), 0);
    EXPECT_EQ(history.Count(), 3u);
    EXPECT_EQ(history.Bytes(), 300u); // the dropped ones no longer count
    // The caller receives ownership, oldest step first, and the history forgets these steps; a
    // second call returns nothing.
    std::vector<std::unique_ptr<TEditStep>> dropped = history.TakeDropped();
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0]->Name(), "step 1");
    EXPECT_EQ(dropped[1]->Name(), "step 2");
    EXPECT_TRUE(history.TakeDropped().empty());

    // The undone steps a new command drops, and what MakeRoom drops, too.
    Doc d;
    history.Undo(d.Target());
    // The history held steps 3, 4 and 5 with 5 undone. Adding 6 drops 5, and making room for one
    // more step under the limit of three then drops 3, which gives the order expected below.
    history.Add(std::make_unique<NamedStep>(6, 100), 0);
    (void)history.MakeRoom(100, 0);
    dropped = history.TakeDropped();
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0]->Name(), "step 5");
    EXPECT_EQ(dropped[1]->Name(), "step 3");
}

TEST(HistoryTest, MakeRoomLendsTheStorageOfADroppedMap)
{
    // Two loads of a map kept for Undo; a third must drop the older one.
    auto big = [] {
        TMapLists l = Sample();
        // The few sample records sit in storage for 100,000, and that large capacity lets the test
        // recognise this storage when it is lent.
        l.list3DObjects.reserve(100000);
        return l;
    };
    const size_t bytes = DocumentBytes(big());
    // The cap is 2.5 maps, but four times the document size passed below, half a map, gives a
    // budget of two. Load a and the room asked for take that up, and Load b goes beyond it.
    TEditHistory history(100, 2 * bytes + bytes / 2);
    history.Add(ReplacedDocument("Load a", big(), 1, "a.BIN", false), bytes / 2);
    history.Add(ReplacedDocument("Load b", Sample(), 1, "b.BIN", false), bytes / 2);

    TMapLists lent = history.MakeRoom(bytes, bytes / 2);
    EXPECT_EQ(history.Count(), 1u);
    EXPECT_EQ(history.UndoName(), "Load b");
    // The lent lists come back without records; what is passed on is their capacity, which the
    // next load can fill without allocating it anew.
    EXPECT_TRUE(lent.list3DObjects.empty());
    EXPECT_TRUE(lent.listTemplates.empty());
    EXPECT_GE(lent.list3DObjects.capacity(), 100000u);

    // Nothing to drop: nothing lent.
    EXPECT_EQ(DocumentBytes(history.MakeRoom(64, bytes)), 0u);
    EXPECT_EQ(history.Count(), 1u);
}

TEST(HistoryTest, HundredPlacementEditsTakeLittleRoom)
{
    Doc d;
    TEditHistory history;
    for (int n = 0; n < 100; ++n) {
        // Taken before the change, because the step is built from the old record.
        const TAirbasePlacement before = d.lists.listAirbases[0];
        d.lists.listAirbases[0].X += 1;
        history.Add(PlacementEdited(0, before, true), DocumentBytes(d.lists));
    }
    EXPECT_EQ(history.Count(), 100u);
    EXPECT_LT(history.Bytes(), size_t(1) << 20);
    // 256 bytes a step leave room for one record and its name, but not for a copy of the lists.
    EXPECT_LT(history.Bytes(), 100u * 256u);
}

// Random commands of every kind, each undone and redone at random; at the end
// undoing everything gives the start and redoing everything the end.
TEST(HistoryTest, RandomCommandsUndoToTheStartAndRedoToTheEnd)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Gives 0 to n - 1, so n must be at least 1; the callers below check for an empty list
        // first.
        auto pick = [&rng](int n) { return int32_t(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        Doc d;
        const Doc start = d;
        TEditHistory history;
        // states[at] is what the document must equal now. Entries before it are reached by Undo,
        // entries after it by Redo.
        std::vector<Doc> states {start}; // the model's own history
        size_t at = 0;
        for (int n = 0; n < 60; ++n) {
            // 0 asks for Undo and 1 for Redo; when that is not possible, the round makes a command
            // instead.
            const int what = pick(10);
            if (what == 0 && history.CanUndo()) {
                history.Undo(d.Target());
                ASSERT_TRUE(Same(d, states[--at]));
                continue;
            }
            if (what == 1 && history.CanRedo()) {
                history.Redo(d.Target());
                ASSERT_TRUE(Same(d, states[++at]));
                continue;
            }
            // Stays null when the chosen command finds nothing to work on or changes nothing. Such
            // a round adds neither a step nor a state.
            std::unique_ptr<TEditStep> step;
            const int32_t templates = Count(d.lists.listTemplates);
            switch (pick(6)) {
            case 0:
                if (templates > 0) {
                    const int32_t i = pick(templates);
                    step = EditTemplateWith(d, i, [&](TMapLists& l) {
                        for (int k = pick(4); k > 0; --k) {
                            // Read again in each round, since the object added or deleted before
                            // has changed it. An empty run or a negative count leads to AddObject,
                            // so DeleteObject gets a valid line.
                            const int32_t count = l.listTemplates[size_t(i)].ObjectCount;
                            if (count > 0 && pick(2) == 0)
                                DeleteObject(l, i, pick(count));
                            else
                                AddObject(l, i, {float(pick(100)), 1, 2, "o" + std::to_string(n)});
                        }
                    });
                }
                break;
            case 1: {
                d.lists.listTemplates.push_back({pick(9), 1, 0, 0, "t", "", "", 0, 0});
                if (pick(2) == 0)
                    AddObject(d.lists, templates, {1, 1, 1, "first"});
                // The count taken before the push_back is the new template's index. The step is
                // made after the first object went in, so it covers the template together with its
                // run.
                step = TemplateAdded(templates);
                break;
            }
            case 2:
                if (templates > 0) {
                    const int32_t i = pick(templates);
                    // A template that a keysite still names is left alone here; the keysites above
                    // it are renumbered by the step.
                    bool used = false;
                    for (const TKeysitePlacement& k : d.lists.listKeysites)
                        used = used || k.Template == i;
                    if (!used)
                        step = DeleteTemplate(d.lists, i);
                }
                break;
            case 3: {
                d.lists.listSAMs.push_back({float(n), 0});
                step = PlacementAdded(TPlacementKind::Sam, Count(d.lists.listSAMs) - 1);
                break;
            }
            case 4:
                if (!d.lists.listKeysites.empty()) {
                    const int32_t i = pick(Count(d.lists.listKeysites));
                    step = DeletePlacement(d.lists, TPlacementKind::Keysite, i);
                }
                break;
            case 5:
                d.routeFormat = 1 - d.routeFormat;
                // routeFormat already holds the new value, so 1 minus it gives the old one.
                step = VariantSwitched(1 - d.routeFormat, d.routeFormat);
                break;
            }
            if (!step)
                continue;
            ASSERT_TRUE(RunInvariantHolds(d.lists));
            history.Add(std::move(step), DocumentBytes(d.lists));
            // Drops the states of undone steps, just as Add drops those steps. Since at is a valid
            // index, this never lengthens the list.
            states.resize(at + 1);
            states.push_back(d);
            ++at;
        }
        // At most 60 steps were added, fewer than the default limit of 100, so the start can still
        // be reached.
        while (history.CanUndo())
            history.Undo(d.Target());
        EXPECT_TRUE(Same(d, states.front()));
        EXPECT_TRUE(Same(states.front(), start));
        while (history.CanRedo())
            history.Redo(d.Target());
        // Redo also repeats the steps that were undone when the loop ended, so the comparison is
        // with the last state and not with states[at].
        EXPECT_TRUE(Same(d, states.back()));
    }
}

} // namespace
