// The three-way merge of maps: its cases one by one, and its promises over
// generated edits.

#include "support/MapEdits.h"
#include "support/MergeChecks.h"
#include "interchange/MapMerge.h"
#include "interchange/MergeReport.h"
#include "interchange/SequenceMerge.h"

#include <gtest/gtest.h>

namespace {

using namespace interchange;
using edits::MapModel;
using merge_checks::Merge;
using merge_checks::Merged;

constexpr TMergeResolution kOurs = TMergeResolution::Ours, kTheirs = TMergeResolution::Theirs,
                           kUnion = TMergeResolution::Union;

edits::MTemplate Template(uint64_t id, int32_t type, std::vector<T3DObject> objects = {})
{
    edits::MTemplate t{id, {}, std::move(objects)};
    t.t.Type = type;
    t.t.HasAppObject = 1;
    t.t.AppObject = "app" + std::to_string(type);
    return t;
}

edits::MKeysite Keysite(uint64_t id, uint64_t templ, float x) { return {id, templ, 0, x, 1}; }

std::string Report(const Merged& m, TMergeResolution how = kOurs) { return MergeReportText(m.r, how, "m.BIN"); }

std::vector<std::string> ReportLines(const Merged& m, TMergeResolution how = kOurs)
{
    std::vector<std::string> lines;
    const std::string text = Report(m, how);
    for (size_t from = text.find('\n') + 1, to; from < text.size(); from = to + 1) {
        to = text.find('\n', from);
        lines.push_back(text.substr(from, to - from));
    }
    return lines;
}

MapModel Airbases(std::vector<TAirbasePlacement> list)
{
    MapModel m;
    uint64_t id = 1;
    for (TAirbasePlacement& a : list)
        m.airbases.push_back({id++, std::move(a)});
    return m;
}

MapModel Sams(std::vector<TSamPlacement> list)
{
    MapModel m;
    uint64_t id = 1;
    for (const TSamPlacement& s : list)
        m.sams.push_back({id++, s});
    return m;
}

// Changes to one record: different fields are both taken, the same change
// is taken once, and the same field changed to different values is a
// conflict resolved as asked.
TEST(Merge, OneRecordFieldByField)
{
    const MapModel base = Airbases({{1, 2, "a"}});
    const struct {
        const char* what;
        TAirbasePlacement ours, theirs;
        TMergeResolution how;
        std::vector<TAirbasePlacement> merged;
        std::vector<std::string> report;
    } cases[] = {
        {"x on ours, the name on theirs", {5, 2, "a"}, {1, 2, "b"}, kOurs, {{5, 2, "b"}}, {}},
        {"the same change on both", {5, 2, "a"}, {5, 2, "a"}, kOurs, {{5, 2, "a"}}, {}},
        {"x on both, z on theirs", {5, 2, "a"}, {5, 7, "a"}, kOurs, {{5, 7, "a"}}, {}},
        {"x to different values", {5, 2, "a"}, {6, 3, "a"}, kOurs, {{5, 3, "a"}},
         {"conflict: airbase 0 (ours airbase 0, theirs airbase 0; merged airbase 0): x: base 1, ours 5, theirs 6; "
          "took ours"}},
        {"resolved to theirs", {5, 2, "a"}, {6, 3, "a"}, kTheirs, {{6, 3, "a"}},
         {"conflict: airbase 0 (ours airbase 0, theirs airbase 0; merged airbase 0): x: base 1, ours 5, theirs 6; "
          "took theirs"}},
        {"both kept", {5, 2, "c"}, {6, 3, "d"}, kUnion, {{5, 3, "c"}, {6, 3, "d"}},
         {"conflict: airbase 0 (ours airbase 0, theirs airbase 0; merged airbase 0 and airbase 1): x: base 1, ours "
          "5, theirs 6; name: base \"a\", ours \"c\", theirs \"d\"; kept both"}},
    };
    for (const auto& c : cases) {
        const Merged m = Merge(base.Bytes(), Airbases({c.ours}).Bytes(), Airbases({c.theirs}).Bytes(), c.how);
        EXPECT_EQ(m.bytes, Airbases(c.merged).Bytes()) << c.what;
        EXPECT_EQ(ReportLines(m, c.how), c.report) << c.what;
    }
}

// A changed record is paired with the record it came from, also beside a
// deletion: ours deletes SAM 1 and moves SAM 2 along x, theirs moves SAM 2
// along z, and both moves are taken.
TEST(Merge, PairsAChangedRecordWithItsBaseRecord)
{
    const MapModel base = Sams({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    const Merged m = Merge(base.Bytes(), Sams({{0, 0}, {5, 2}, {3, 3}}).Bytes(),
                           Sams({{0, 0}, {1, 1}, {2, 7}, {3, 3}}).Bytes());
    EXPECT_TRUE(m.r.Clean()) << Report(m);
    EXPECT_EQ(m.bytes, Sams({{0, 0}, {5, 7}, {3, 3}}).Bytes());

    // A SAM moved in both coordinates is still that SAM (not a delete and
    // an add), so deleting it on the other side is a conflict.
    const Merged moved = Merge(base.Bytes(), Sams({{0, 0}, {1, 1}, {8, 9}, {3, 3}}).Bytes(),
                               Sams({{0, 0}, {1, 1}, {3, 3}}).Bytes());
    EXPECT_EQ(ReportLines(moved), (std::vector<std::string>{
                                      "conflict: sam 2 (ours sam 2, theirs: deleted; merged sam 2): changed by ours, "
                                      "deleted by theirs: x 2 -> 8, z 2 -> 9; kept ours"}));
}

TEST(Merge, EditAgainstDelete)
{
    const MapModel base = Sams({{0, 0}, {1, 1}, {2, 2}});
    const std::string deleted = Sams({{0, 0}, {2, 2}}).Bytes(), moved = Sams({{0, 0}, {1, 5}, {2, 2}}).Bytes();
    const struct {
        const char* what;
        std::string ours, theirs;
        TMergeResolution how;
        std::string merged;
        std::vector<std::string> report;
    } cases[] = {
        {"deleted on ours", deleted, moved, kOurs, deleted,
         {"conflict: sam 1 (ours: deleted, theirs sam 1; merged: left out): deleted by ours, changed by theirs: z 1 "
          "-> 5; left out"}},
        {"deleted on ours, resolved to theirs", deleted, moved, kTheirs, moved,
         {"conflict: sam 1 (ours: deleted, theirs sam 1; merged sam 1): deleted by ours, changed by theirs: z 1 -> "
          "5; kept theirs"}},
        {"deleted on ours, both kept", deleted, moved, kUnion, moved,
         {"conflict: sam 1 (ours: deleted, theirs sam 1; merged sam 1): deleted by ours, changed by theirs: z 1 -> "
          "5; kept theirs"}},
        {"deleted on theirs", moved, deleted, kOurs, moved,
         {"conflict: sam 1 (ours sam 1, theirs: deleted; merged sam 1): changed by ours, deleted by theirs: z 1 -> "
          "5; kept ours"}},
        {"deleted on theirs, resolved to theirs", moved, deleted, kTheirs, deleted,
         {"conflict: sam 1 (ours sam 1, theirs: deleted; merged: left out): changed by ours, deleted by theirs: z 1 "
          "-> 5; left out"}},
        {"deleted on both", deleted, deleted, kOurs, deleted, {}},
        {"deleted on one, unchanged on the other", base.Bytes(), deleted, kOurs, deleted, {}},
    };
    for (const auto& c : cases) {
        const Merged m = Merge(base.Bytes(), c.ours, c.theirs, c.how);
        EXPECT_EQ(m.bytes, c.merged) << c.what;
        EXPECT_EQ(ReportLines(m, c.how), c.report) << c.what;
    }
}

TEST(Merge, RecordsAddedOnBothSidesAtOnePlace)
{
    const MapModel base = Sams({{0, 0}, {1, 1}});
    const std::string p = Sams({{0, 0}, {7, 7}, {1, 1}}).Bytes(), q = Sams({{0, 0}, {8, 8}, {1, 1}}).Bytes();
    EXPECT_EQ(Merge(base.Bytes(), p, p).bytes, p); // equal: once
    EXPECT_EQ(Merge(base.Bytes(), p, q).bytes, Sams({{0, 0}, {7, 7}, {8, 8}, {1, 1}}).Bytes()); // ours first
    EXPECT_EQ(Merge(base.Bytes(), q, p).bytes, Sams({{0, 0}, {8, 8}, {7, 7}, {1, 1}}).Bytes());
    // Runs that differ are kept whole, even when they share records.
    const std::string pq = Sams({{0, 0}, {7, 7}, {8, 8}, {1, 1}}).Bytes();
    EXPECT_EQ(Merge(base.Bytes(), p, pq).bytes, Sams({{0, 0}, {7, 7}, {7, 7}, {8, 8}, {1, 1}}).Bytes());
    EXPECT_TRUE(Merge(base.Bytes(), p, pq).r.Clean());
}

// Both sides add templates, and each side's keysites carry its own
// numbering; every keysite still names its template in the merged map.
TEST(Merge, KeysitesRenumberedForTemplatesAddedOnBothSides)
{
    MapModel base;
    base.templates = {Template(1, 10), Template(2, 20), Template(3, 30)};
    base.keysites = {Keysite(11, 1, 1), Keysite(12, 2, 2), Keysite(13, 3, 3)};
    MapModel ours = base, theirs = base;
    ours.templates.insert(ours.templates.begin() + 1, Template(4, 40)); // 20 and 30 move up one
    ours.keysites.push_back(Keysite(14, 4, 4));
    theirs.templates.insert(theirs.templates.begin(), Template(5, 50)); // everything moves up one
    theirs.templates.push_back(Template(6, 60));
    theirs.keysites.push_back(Keysite(15, 6, 5));
    theirs.keysites[1].x = 9; // and one keysite moves

    MapModel expected = base;
    expected.templates = {Template(5, 50), Template(1, 10), Template(4, 40), Template(2, 20), Template(3, 30),
                          Template(6, 60)};
    expected.keysites = {Keysite(11, 1, 1), Keysite(12, 2, 9), Keysite(13, 3, 3), Keysite(14, 4, 4),
                         Keysite(15, 6, 5)};
    const Merged m = Merge(base.Bytes(), ours.Bytes(), theirs.Bytes());
    EXPECT_TRUE(m.r.Clean()) << Report(m);
    EXPECT_EQ(m.bytes, expected.Bytes());
    const TMapLists doc = m.r.doc;
    ASSERT_EQ(doc.listKeysites.size(), 5u);
    EXPECT_EQ(doc.listKeysites[4].Template, 5); // theirs' number 4, now 5

    // Ours deletes template 1 with the keysite on it: its numbers move down
    // on ours only.
    MapModel deleted = base;
    deleted.keysites.erase(deleted.keysites.begin() + 1);
    deleted.templates.erase(deleted.templates.begin() + 1);
    MapModel theirsStill = theirs;
    theirsStill.keysites[1].x = 2;
    MapModel after = theirsStill;
    after.templates.erase(after.templates.begin() + 2);
    after.keysites.erase(after.keysites.begin() + 1);
    const Merged d = Merge(base.Bytes(), deleted.Bytes(), theirsStill.Bytes());
    EXPECT_TRUE(d.r.Clean()) << Report(d);
    EXPECT_EQ(d.bytes, after.Bytes());
    // theirs moved the keysite that ours deleted: the one conflict
    EXPECT_EQ(Merge(base.Bytes(), deleted.Bytes(), theirs.Bytes()).r.conflicts.size(), 1u);
}

// Ours deletes a template that no keysite of ours names; theirs places a new
// keysite on it. The template stays, and the report says so.
TEST(Merge, KeysiteNamingATemplateTheOtherSideDeleted)
{
    MapModel base;
    base.templates = {Template(1, 10), Template(2, 20), Template(3, 30)};
    base.keysites = {Keysite(11, 1, 1), Keysite(12, 3, 3)};
    MapModel ours = base, theirs = base;
    ours.templates.erase(ours.templates.begin() + 1);
    ours.templates[1].t.Type = 31; // and changes the next one
    theirs.keysites.push_back(Keysite(13, 2, 5));

    MapModel expected = theirs;
    expected.templates[2].t.Type = 31;
    for (TMergeResolution how : {kOurs, kTheirs, kUnion}) {
        const Merged m = Merge(base.Bytes(), ours.Bytes(), theirs.Bytes(), how);
        EXPECT_EQ(m.bytes, expected.Bytes()) << ResolutionName(how);
        EXPECT_EQ(ReportLines(m, how),
                  (std::vector<std::string>{
                      "conflict: new keysite (theirs keysite 2; merged keysite 2): template: base (none), ours (none), "
                      "theirs 1: names template 1 of theirs (template 1 of the base), which ours deleted; the template "
                      "stays as template 1"}))
            << ResolutionName(how);
    }
    // With no keysite on it, the deletion goes through.
    MapModel moved = base;
    moved.keysites[0].x = 7;
    MapModel gone = ours;
    gone.keysites[0].x = 7;
    const Merged m = Merge(base.Bytes(), ours.Bytes(), moved.Bytes());
    EXPECT_TRUE(m.r.Clean()) << Report(m);
    EXPECT_EQ(m.bytes, gone.Bytes());
}

// Ours changes most fields of a template and adds one beside it that shares
// more fields with the old version; the keysites still on the changed
// template tell which one it became. Theirs deletes one of them and places a
// new one on that template: the merge is clean, and the new keysite names
// the changed template, not the added one.
TEST(Merge, KeysitesTellWhichTemplateAChangedOneBecame)
{
    edits::MTemplate plain{2, {}, {}}, added{3, {}, {}};
    plain.t.Type = 20;
    added.t.Type = 30; // no app, base or route object, as `plain`
    MapModel base;
    base.templates = {Template(1, 10), plain};
    base.keysites = {Keysite(11, 2, 1), Keysite(12, 1, 2), Keysite(13, 2, 3)};
    MapModel ours = base, theirs = base;
    ours.templates[1] = Template(2, 21);
    ours.templates[1].t.HasBaseObject = 1;
    ours.templates[1].t.BaseObject = "b";
    ours.templates.insert(ours.templates.begin() + 1, added);
    theirs.keysites.erase(theirs.keysites.begin());
    theirs.keysites.push_back(Keysite(14, 2, 4));

    MapModel expected = ours;
    expected.keysites = theirs.keysites;
    const Merged m = Merge(base.Bytes(), ours.Bytes(), theirs.Bytes());
    EXPECT_TRUE(m.r.Clean()) << Report(m);
    EXPECT_EQ(m.bytes, expected.Bytes());
    const Merged swapped = Merge(base.Bytes(), theirs.Bytes(), ours.Bytes());
    EXPECT_TRUE(swapped.r.Clean()) << Report(swapped);
    EXPECT_EQ(swapped.bytes, expected.Bytes());
}

// A template changed on both sides: its fields one by one, its 3D objects as
// a sequence of their own; its object count follows the merged run.
TEST(Merge, TemplateFieldsAndObjects)
{
    const T3DObject o0{0, 0, 0, "o0"}, o1{1, 1, 90, "o1"}, o2{2, 2, 180, "o2"};
    MapModel base;
    base.templates = {Template(1, 10, {o0, o1, o2})};
    MapModel ours = base, theirs = base;
    ours.templates[0].t.Type = 11;
    ours.templates[0].objects[2].X = 5;
    theirs.templates[0].t.AppObject = "renamed";
    theirs.templates[0].objects[1].Name = "o1'";
    theirs.templates[0].objects.push_back({3, 3, 270, "o3"});
    MapModel expected = base;
    expected.templates[0].t.Type = 11;
    expected.templates[0].t.AppObject = "renamed";
    expected.templates[0].objects = {o0, {1, 1, 90, "o1'"}, {5, 2, 180, "o2"}, {3, 3, 270, "o3"}};
    const Merged m = Merge(base.Bytes(), ours.Bytes(), theirs.Bytes());
    EXPECT_TRUE(m.r.Clean()) << Report(m);
    EXPECT_EQ(m.bytes, expected.Bytes());

    // An object renamed differently, and the type changed differently.
    ours.templates[0].objects[1].Name = "mine";
    theirs.templates[0].t.Type = 12;
    EXPECT_EQ(ReportLines(Merge(base.Bytes(), ours.Bytes(), theirs.Bytes())),
              (std::vector<std::string>{
                  "conflict: object 0.1 (ours object 0.1, theirs object 0.1; merged object 0.1): name: base \"o1\", "
                  "ours \"mine\", theirs \"o1'\"; took ours",
                  "conflict: template 0 (ours template 0, theirs template 0; merged template 0): type: base 10, ours "
                  "11, theirs 12; took ours"}));
    // Both versions of the template, each with the merged objects.
    const Merged both = Merge(base.Bytes(), ours.Bytes(), theirs.Bytes(), kUnion);
    ASSERT_EQ(both.r.doc.listTemplates.size(), 2u);
    EXPECT_EQ(both.r.doc.listTemplates[0].Type, 11);
    EXPECT_EQ(both.r.doc.listTemplates[1].Type, 12);
    EXPECT_EQ(both.r.doc.listTemplates[1].ObjectCount, 5); // o1 in both names
    EXPECT_TRUE(RunInvariantHolds(both.r.doc));
}

// A name whose flag is set keeps a name: ours clears the approximation
// object, theirs renames it and sets the flag to 2; resolved to theirs, the
// template has theirs' flag and name together.
TEST(Merge, AFlagKeepsItsName)
{
    MapModel base;
    base.templates = {Template(1, 10)};
    MapModel ours = base, theirs = base;
    ours.templates[0].t.HasAppObject = 0;
    theirs.templates[0].t.HasAppObject = 2;
    theirs.templates[0].t.AppObject = "other";
    EXPECT_EQ(Merge(base.Bytes(), ours.Bytes(), theirs.Bytes(), kTheirs).bytes, theirs.Bytes());
    EXPECT_EQ(Merge(base.Bytes(), ours.Bytes(), theirs.Bytes(), kOurs).bytes, ours.Bytes());
    theirs.templates[0].t.AppObject = base.templates[0].t.AppObject; // only the flag changed
    EXPECT_EQ(Merge(base.Bytes(), ours.Bytes(), theirs.Bytes(), kTheirs).bytes, theirs.Bytes());
}

// TAVA stores no route objects. One side saving as TAVA changes no
// template; when the other changed route objects, that is a conflict.
TEST(Merge, VariantTakenFromTheSideThatChangedIt)
{
    MapModel base;
    base.templates = {Template(1, 10), Template(2, 20)};
    base.templates[0].t.HasRouteObject = 1;
    base.templates[0].t.RouteObject = "R";
    MapModel tava = base;
    tava.routeFormat = 0;
    for (auto& t : tava.templates)
        t.t.HasRouteObject = 0, t.t.RouteObject.clear();
    MapModel typed = base, routed = base;
    typed.templates[1].t.Type = 21;
    routed.templates[0].t.RouteObject = "R2";

    MapModel typedTava = tava;
    typedTava.templates[1].t.Type = 21;
    const Merged clean = Merge(base.Bytes(), tava.Bytes(), typed.Bytes());
    EXPECT_TRUE(clean.r.Clean()) << Report(clean);
    EXPECT_EQ(clean.bytes, typedTava.Bytes());
    // Saved as MIRO again, a template of the TAVA side has the base's route.
    EXPECT_EQ(Merge(base.Bytes(), typed.Bytes(), tava.Bytes()).bytes, typedTava.Bytes());

    const struct {
        TMergeResolution how;
        std::string merged;
    } cases[] = {{kOurs, tava.Bytes()}, {kTheirs, routed.Bytes()}, {kUnion, routed.Bytes()}};
    for (const auto& c : cases) {
        const Merged m = Merge(base.Bytes(), tava.Bytes(), routed.Bytes(), c.how);
        EXPECT_EQ(m.bytes, c.merged) << ResolutionName(c.how);
        ASSERT_EQ(m.r.conflicts.size(), 1u);
        EXPECT_EQ(m.r.conflicts[0].kind, TMergeConflict::Variant);
    }
    EXPECT_EQ(ReportLines(Merge(base.Bytes(), tava.Bytes(), routed.Bytes())),
              (std::vector<std::string>{"conflict: variant: base miro, ours tava, theirs miro: theirs changed the route "
                                        "objects of template 0 (in the merged map), which TAVA does not store; the "
                                        "merged map is TAVA, without them"}));
    // Switching the variant on both sides is one change.
    EXPECT_EQ(Merge(base.Bytes(), tava.Bytes(), tava.Bytes()).bytes, tava.Bytes());

    // A map without templates is saved with the count 0, which reads as
    // TAVA: deleting every template is no switch to TAVA.
    MapModel none = base, added = base;
    none.templates.clear();
    added.templates.push_back(Template(3, 30));
    added.templates.back().t.HasRouteObject = 1;
    added.templates.back().t.RouteObject = "R3";
    MapModel expected = none;
    expected.templates.push_back(added.templates.back());
    const Merged m = Merge(base.Bytes(), none.Bytes(), added.Bytes());
    EXPECT_TRUE(m.r.Clean()) << Report(m);
    EXPECT_EQ(m.bytes, expected.Bytes());
}

TEST(Merge, JsonReportNamesEveryField)
{
    const Merged m = Merge(Sams({{1, 2}}).Bytes(), Sams({{5, 2}}).Bytes(), Sams({{6, 2}}).Bytes());
    EXPECT_EQ(MergeReportJson(m.r, kOurs, "m.BIN"),
              "{\"format\":\"tessera-map-merge\",\"version\":1,\"map\":\"m.BIN\",\"resolution\":\"ours\",\"variant\":"
              "\"tava\",\"conflicts\":[{\"kind\":\"field\",\"section\":\"sam\",\"base\":\"sam 0\",\"ours\":\"sam 0\","
              "\"theirs\":\"sam 0\",\"merged\":[\"sam 0\"],\"fields\":[{\"field\":\"x\",\"base\":\"1\",\"ours\":\"5\","
              "\"theirs\":\"6\"}]}]}\n");
    EXPECT_EQ(MergeReportText(Merge(Sams({}).Bytes(), Sams({}).Bytes(), Sams({}).Bytes()).r, kOurs, "m.BIN"),
              "m.BIN: merged cleanly\n");
}

// The records of a replaced block pair with the base records they share the
// most with; the records left over are added right after the pair before
// them, or deleted.
TEST(SequenceMerge, AlignSidePairsByLikenessAndPlacesAddedRuns)
{
    const auto align = [](std::vector<int> base, std::vector<int> side, std::pair<size_t, size_t> alike) {
        return AlignSide(
            base.size(), side.size(), [=](size_t i, size_t j) { return base[i] == side[j]; },
            [=](size_t i, size_t j) { return std::make_pair(i, j) == alike ? 1 : 0; });
    };
    const auto run = [](const TSideAlignment::TRun& r) { return std::vector<size_t>{r.gap, r.from, r.to}; };
    TSideAlignment a = align({1, 2, 3}, {1, 9, 3}, {9, 9});
    ASSERT_EQ(a.blocks.size(), 1u);
    EXPECT_EQ(a.blocks[0].aFrom, 1u);
    EXPECT_EQ(a.blocks[0].match, (std::vector<int64_t>{1}));
    EXPECT_EQ(a.blocks[0].changed, (std::vector<uint8_t>{1}));
    EXPECT_TRUE(a.blocks[0].added.empty());

    a = align({1, 2, 3}, {1, 7, 8, 9, 3}, {1, 2}); // 2 became 8
    ASSERT_EQ(a.blocks.size(), 1u);
    EXPECT_EQ(a.blocks[0].match, (std::vector<int64_t>{2}));
    ASSERT_EQ(a.blocks[0].added.size(), 2u);
    EXPECT_EQ(run(a.blocks[0].added[0]), (std::vector<size_t>{1, 1, 2}));
    EXPECT_EQ(run(a.blocks[0].added[1]), (std::vector<size_t>{2, 3, 4}));

    a = align({1, 2, 3, 4}, {1, 9, 4}, {2, 1}); // 3 became 9, 2 was deleted
    ASSERT_EQ(a.blocks.size(), 1u);
    EXPECT_EQ(a.blocks[0].match, (std::vector<int64_t>{-1, 1}));
    EXPECT_EQ(a.blocks[0].changed, (std::vector<uint8_t>{0, 1}));
}

struct Seed {
    uint64_t seed;
    int edits;   // per side
    bool narrow; // values from a handful, so that equal records are common
};

// merge(B, X, B) = X, merge(B, B, Y) = Y and merge(B, X, X) = X byte for byte;
// merge(B, X, Y) and merge(B, Y, X) hold the same records and report the same
// conflicts; every merged map is valid.
TEST(MergeProperties, HoldOnGeneratedEdits)
{
    const Seed seeds[] = {{1, 1, false}, {2, 3, false}, {3, 6, false},  {4, 10, false}, {5, 20, false},
                          {6, 2, true},  {7, 5, true},  {8, 10, true},  {9, 20, true},  {10, 40, true},
                          {11, 8, false}, {12, 8, true}, {13, 15, false}, {14, 15, true}, {15, 30, false},
                          {16, 30, true}, {17, 4, true}, {18, 12, true}, {19, 25, false}, {20, 60, true}};
    for (const Seed& s : seeds) {
        edits::TSeeded rng(s.seed);
        edits::TEditor editor(rng, s.narrow);
        uint64_t nextId = 1;
        const MapModel b = editor.Base(nextId);
        MapModel x = b, y = b;
        const auto any = [](uint64_t) { return true; };
        editor.Edit(x, s.edits, nextId, any, true);
        editor.Edit(y, s.edits, nextId, any, true);
        EXPECT_EQ(merge_checks::CheckProperties(b.Bytes(), x.Bytes(), y.Bytes()), "") << "seed " << s.seed;
    }
}

// X and Y each edit records of their own (and add records): the merge is
// clean and holds every edit of both.
TEST(MergeProperties, EditsOfDifferentRecordsAllReachTheResult)
{
    const Seed seeds[] = {{101, 2, false}, {102, 5, false}, {103, 10, false}, {104, 20, false}, {105, 40, false},
                          {106, 3, false}, {107, 8, false}, {108, 15, false}, {109, 30, false}, {110, 60, false}};
    for (const Seed& s : seeds) {
        edits::TSeeded rng(s.seed);
        edits::TEditor editor(rng, s.narrow);
        uint64_t nextId = 1;
        const MapModel b = editor.Base(nextId);
        MapModel x = b, y = b;
        editor.Edit(x, s.edits, nextId, [](uint64_t id) { return id % 2 == 0; }, false);
        editor.Edit(y, s.edits, nextId, [](uint64_t id) { return id % 2 == 1; }, false);
        EXPECT_EQ(merge_checks::CheckDisjoint(b, x, y), "") << "seed " << s.seed;
        EXPECT_EQ(merge_checks::CheckProperties(b.Bytes(), x.Bytes(), y.Bytes()), "") << "seed " << s.seed;
    }
}

} // namespace
