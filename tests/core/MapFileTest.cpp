/*
 * Tests reading and writing the binary map file in its two variants, TAVA (route format 0) and
 * MIRO (route format 1), which adds route data to each template. Bytes go through real files in a
 * temporary folder: LoadBytes gathers document, variant, events and result in a Loaded, and
 * SaveBytes turns a document back into bytes to compare. For truncated files, LayoutOf computes
 * where each record ends and ExpectedPrefix derives from it what must survive. Further tests cover
 * the encoder that works in slices, and failing saves, which must leave the folder's content as it
 * was.
 */
#include "document/MapFile.h"
#include "support/MapBytes.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

namespace {

using Bytes = std::vector<char>;

struct Loaded {
    TMapLists doc;
    int32_t routeFormat = 7; // neither variant, to see whether it was set
    Recorder events;
    TLoadResult result {};
};

// Loads into a fresh document, so what a test finds in it comes from the file alone.
Loaded LoadBytes(const Bytes& bytes)
{
    TempDir dir;
    WriteFileBytes(dir / "m.bin", bytes);
    Loaded l;
    l.result = LoadMap((dir / "m.bin").string(), l.doc, l.routeFormat, l.events);
    return l;
}

// The checks in here are EXPECT because ASSERT returns without a value, which a function returning
// bytes does not allow. A successful save must also report no message.
Bytes SaveBytes(const TMapLists& doc, int32_t routeFormat)
{
    TempDir dir;
    Recorder events;
    EXPECT_TRUE(SaveMap((dir / "s.bin").string(), doc, routeFormat, events));
    EXPECT_TRUE(events.messages.empty());
    return ReadFileBytes(dir / "s.bin");
}

TEST(MapFile, WorkedExampleReadsAsMiro)
{
    Loaded l = LoadBytes(MiroExample());
    ASSERT_EQ(l.result, TLoadResult::Loaded);
    EXPECT_TRUE(l.events.messages.empty());
    // The route format was 7 before the call, so the 1 was set by the load, and exactly one format
    // change event goes with it.
    EXPECT_EQ(l.routeFormat, 1);
    EXPECT_EQ(l.events.formatChanges, 1);
    ASSERT_EQ(l.doc.listTemplates.size(), 1u);
    const TPopTemplate& t = l.doc.listTemplates[0];
    EXPECT_EQ(t.ObjectCount, 1);
    EXPECT_EQ(t.Type, 3);
    EXPECT_EQ(t.HasAppObject, 1);
    EXPECT_EQ(t.AppObject, "AB");
    EXPECT_EQ(t.HasBaseObject, 0);
    EXPECT_EQ(t.HasRouteObject, 1);
    EXPECT_EQ(t.RouteObject, "R");
    // FirstObject is not stored in the file. The reader sets it to the length of the object list
    // when it reaches the template, which is 0 for the first one.
    EXPECT_EQ(t.FirstObject, 0);
    ASSERT_EQ(l.doc.list3DObjects.size(), 1u);
    const T3DObject& o = l.doc.list3DObjects[0];
    EXPECT_EQ(o.X, 10.0f);
    EXPECT_EQ(o.Z, -20.0f);
    EXPECT_EQ(o.Heading, 90.0f);
    EXPECT_EQ(o.Name, "T1");
    ASSERT_EQ(l.doc.listKeysites.size(), 1u);
    EXPECT_EQ(l.doc.listKeysites[0].Template, 0);
    EXPECT_EQ(l.doc.listKeysites[0].X, 1.5f);
    EXPECT_EQ(l.doc.listKeysites[0].Z, 2.5f);
    ASSERT_EQ(l.doc.listAirbases.size(), 1u);
    EXPECT_EQ(l.doc.listAirbases[0].ObjectName, "AF");
    EXPECT_EQ(l.doc.listAirbases[0].X, 3.0f);
    ASSERT_EQ(l.doc.listSAMs.size(), 1u);
    EXPECT_EQ(l.doc.listSAMs[0].Z, 6.0f);
}

TEST(MapFile, WorkedExampleRoundTripsInBothVariants)
{
    Loaded miro = LoadBytes(MiroExample());
    EXPECT_EQ(MiroExample().size(), 99u);
    EXPECT_EQ(SaveBytes(miro.doc, 1), MiroExample());
    // TAVA leaves out the route flag (4 bytes), the name length (4) and the name "R" (1), so 99 -
    // 9 = 90 bytes remain.
    EXPECT_EQ(SaveBytes(miro.doc, 0), TavaExample());
    EXPECT_EQ(TavaExample().size(), 90u);
    // the route data stays in memory and comes back when switching back
    EXPECT_EQ(SaveBytes(miro.doc, 1), MiroExample());

    Loaded tava = LoadBytes(TavaExample());
    ASSERT_EQ(tava.result, TLoadResult::Loaded);
    EXPECT_EQ(tava.routeFormat, 0);
    EXPECT_EQ(tava.doc.listTemplates[0].HasRouteObject, 0);
    EXPECT_EQ(SaveBytes(tava.doc, 0), TavaExample());
    // saved as MIRO, a template read from TAVA gets the route flag 0
    Bytes asMiro = MiroExample();
    // Bytes 26 to 29 hold the route flag, bytes 30 to 34 the name length and "R". Without those 5
    // bytes and with the flag's low byte cleared, this is the MIRO file of a template that has no
    // route.
    asMiro.erase(asMiro.begin() + 30, asMiro.begin() + 35);
    asMiro[26] = 0;
    EXPECT_EQ(SaveBytes(tava.doc, 1), asMiro);
}

// A file with three templates (one without objects), flags of odd values,
// names with a NUL, and every placement kind twice.
TMapLists RichDocument()
{
    TMapLists d;
    // Z and Heading are made from X with another sign and factor, so swapped fields would show up
    // in a comparison.
    auto obj = [&](float x, const char* n) { d.list3DObjects.push_back({x, -x, x * 2, n}); };
    // The values are Type, the flags and then the names for app, base and route, FirstObject and
    // ObjectCount: here Type 5 with the run (0,2).
    d.listTemplates.push_back({5, 1, 0, 1, "app", "", "route", 0, 2});
    obj(1.25f, "o1");
    obj(-2.5f, "");
    d.listTemplates.push_back({-7, 0, 5, 0, "", "base", "", 2, 0});
    d.listTemplates.push_back({9, 2, 3, 4, "a2", "b2", "r2", 2, 3});
    obj(100.0f, "x");
    obj(0.1f, "yy");
    obj(1e30f, "zzz");
    d.listKeysites = {{0, 1.5f, 2.5f}, {2, -3, 4}};
    d.listAirbases = {{3, 4, "AF"}, {5, 6, ""}};
    d.listSAMs = {{5, 6}, {7, 8}};
    return d;
}

// Where each record of `d` ends in its file, and the document a reader must
// keep when the file stops at a given length.
struct Layout {
    // Each offset lies just past its record, so a record is complete when its end is not greater
    // than the file length.
    std::vector<size_t> templateEnds, keysiteEnds, airbaseEnds, samEnds;
    size_t keysiteCountEnd = 0, airbaseCountEnd = 0, samCountEnd = 0;
};

Layout LayoutOf(const TMapLists& d, bool miro)
{
    Layout l;
    // The 4-byte template count comes first.
    size_t at = 4;
    for (const auto& t : d.listTemplates) {
        // The 12 bytes are ObjectCount, Type and the app flag; the 4 in the middle is the base
        // flag. A name adds a 4-byte length and its characters, but only if its flag is not 0. The
        // first template of RichDocument ends at 4 + 12 + 7 + 4 + 18 + 16 = 61 in TAVA, and 13
        // bytes later, at 74, in MIRO.
        at += 12 + (t.HasAppObject ? 4 + t.AppObject.size() : 0) + 4 + (t.HasBaseObject ? 4 + t.BaseObject.size() : 0);
        if (miro)
            at += 4 + (t.HasRouteObject ? 4 + t.RouteObject.size() : 0);
        // An object is three floats and a name length, 16 bytes, plus the name. Objects directly
        // follow their own template, so they count towards its end.
        for (int k = 0; k < t.ObjectCount; ++k)
            at += 16 + d.list3DObjects[size_t(t.FirstObject + k)].Name.size();
        l.templateEnds.push_back(at);
    }
    l.keysiteCountEnd = at += 4;
    // A keysite is a template index and two floats; an airbase has two floats and a name length
    // before its name, a SAM just two floats.
    for (size_t i = 0; i < d.listKeysites.size(); ++i)
        l.keysiteEnds.push_back(at += 12);
    l.airbaseCountEnd = at += 4;
    for (const auto& a : d.listAirbases)
        l.airbaseEnds.push_back(at += 12 + a.ObjectName.size());
    l.samCountEnd = at += 4;
    for (size_t i = 0; i < d.listSAMs.size(); ++i)
        l.samEnds.push_back(at += 8);
    return l;
}

TMapLists ExpectedPrefix(const TMapLists& full, const Layout& l, size_t length)
{
    TMapLists d;
    // Ends grow from record to record, so the loop can stop at the first one past the length. A
    // template counts only with all its objects: if the file stops inside the second object, the
    // first one is dropped too.
    for (size_t i = 0; i < full.listTemplates.size() && l.templateEnds[i] <= length; ++i) {
        // FirstObject is copied unchanged, which fits only when the runs of `full` lie back to
        // back in template order.
        d.listTemplates.push_back(full.listTemplates[i]);
        const auto& t = full.listTemplates[i];
        for (int k = 0; k < t.ObjectCount; ++k)
            d.list3DObjects.push_back(full.list3DObjects[size_t(t.FirstObject + k)]);
    }
    for (size_t i = 0; i < l.keysiteEnds.size() && l.keysiteEnds[i] <= length; ++i)
        d.listKeysites.push_back(full.listKeysites[i]);
    for (size_t i = 0; i < l.airbaseEnds.size() && l.airbaseEnds[i] <= length; ++i)
        d.listAirbases.push_back(full.listAirbases[i]);
    for (size_t i = 0; i < l.samEnds.size() && l.samEnds[i] <= length; ++i)
        d.listSAMs.push_back(full.listSAMs[i]);
    return d;
}

TEST(MapFile, TruncationAtEveryOffsetKeepsExactlyTheCompletedRecords)
{
    for (int32_t variant : {0, 1}) {
        const TMapLists full = RichDocument();
        const Bytes bytes = SaveBytes(full, variant);
        const Layout layout = LayoutOf(full, variant == 1);
        // Holds the computed layout against the real writer before the loop below relies on it:
        // 245 bytes for TAVA, 272 for MIRO.
        ASSERT_EQ(layout.samEnds.back(), bytes.size());
        // the saved document reads back with its runs back to back
        Loaded whole = LoadBytes(bytes);
        ASSERT_EQ(whole.result, TLoadResult::Loaded);
        TMapLists reread = ExpectedPrefix(full, layout, bytes.size());
        reread.listTemplates[1].FirstObject = 2; // an empty run points at the list length when read
        if (variant == 0)
            for (auto& t : reread.listTemplates)
                t.HasRouteObject = 0, t.RouteObject.clear();
        ASSERT_TRUE(SameDocument(whole.doc, reread));

        // Every length short of the full one must report an unexpected end, even when the cut
        // falls exactly between two records, because the last SAM is still to come.
        for (size_t length = 0; length < bytes.size(); ++length) {
            Loaded l = LoadBytes(Bytes(bytes.begin(), bytes.begin() + long(length)));
            ASSERT_EQ(l.result, TLoadResult::UnexpectedEOF) << "variant " << variant << " length " << length;
            ASSERT_EQ(l.events.messages, std::vector<std::string> {kMsgUnexpectedEOF});
            ASSERT_EQ(l.events.cleared, 1);
            // The variant is read from the template count, so it is known only once those 4 bytes
            // are there; until then the initial 7 stays.
            ASSERT_EQ(l.routeFormat, length < 4 ? 7 : variant) << length;
            // Built from the reloaded document, not from `full`, because a TAVA file has already
            // lost the route fields.
            TMapLists expected = ExpectedPrefix(whole.doc, layout, length);
            ASSERT_TRUE(SameDocument(l.doc, expected)) << "variant " << variant << " length " << length;
        }
    }
}

TEST(MapFile, EdgeCasesOfTheFormat)
{
    // 16 zero bytes: an empty TAVA document, no message.
    Loaded zero = LoadBytes(Bytes(16, 0));
    // Four counts of 4 bytes, for templates, keysites, airbases and SAMs, make up the smallest
    // complete file.
    EXPECT_EQ(zero.result, TLoadResult::Loaded);
    EXPECT_EQ(zero.routeFormat, 0);
    EXPECT_TRUE(zero.events.messages.empty());

    // An empty MIRO document is written with the count 0, which reads as TAVA.
    EXPECT_EQ(SaveBytes(TMapLists {}, 1), Bytes(16, 0));

    // The count -2^31 is MIRO with no templates; reading goes on.
    Loaded minCount = LoadBytes(MapBytes().i32(INT32_MIN).i32(1).i32(4).f32(1).f32(2).i32(0).i32(0).bytes);
    // -2^31 has no positive int32 counterpart, so it can't simply be negated into a number of
    // templates.
    EXPECT_EQ(minCount.result, TLoadResult::Loaded);
    EXPECT_EQ(minCount.routeFormat, 1);
    EXPECT_TRUE(minCount.doc.listTemplates.empty());
    ASSERT_EQ(minCount.doc.listKeysites.size(), 1u);
    // The index 4 is kept although the document has no templates: loading does not reject it.
    EXPECT_EQ(minCount.doc.listKeysites[0].Template, 4);

    // Negative counts: a template with ObjectCount -3 has no objects and
    // writes -3 back; negative placement counts give nothing and write 0.
    Bytes negative = MapBytes().i32(1).i32(-3).i32(2).i32(0).i32(0).i32(-1).i32(-5).i32(-9).bytes;
    Loaded neg = LoadBytes(negative);
    ASSERT_EQ(neg.result, TLoadResult::Loaded);
    EXPECT_EQ(neg.doc.listTemplates[0].ObjectCount, -3);
    EXPECT_TRUE(neg.doc.list3DObjects.empty());
    EXPECT_EQ(SaveBytes(neg.doc, 0), MapBytes().i32(1).i32(-3).i32(2).i32(0).i32(0).i32(0).i32(0).i32(0).bytes);

    // A flag of 5 stays 5; a name with a NUL is cut there; trailing bytes
    // are ignored and not written back.
    Bytes odd = MapBytes().i32(1).i32(0).i32(1).i32(5).name(std::string("ab\0cd", 5)).i32(0)
                    .i32(0).i32(0).i32(0).raw({1, 2, 3}).bytes;
    // The stored name is 5 bytes long, and all 5 must be consumed though only "ab" is kept, or the
    // base flag behind it would be read from the wrong place. Saved again, the name has length 2.
    Loaded o = LoadBytes(odd);
    ASSERT_EQ(o.result, TLoadResult::Loaded);
    EXPECT_EQ(o.doc.listTemplates[0].HasAppObject, 5);
    EXPECT_EQ(o.doc.listTemplates[0].AppObject, "ab");
    EXPECT_EQ(SaveBytes(o.doc, 0), MapBytes().i32(1).i32(0).i32(1).i32(5).name("ab").i32(0).i32(0).i32(0).i32(0).bytes);

    // A cleared flag writes no name even when the record holds one.
    TMapLists flagOff;
    flagOff.listTemplates.push_back({1, 0, 0, 0, "kept", "", "", 0, 0});
    EXPECT_EQ(SaveBytes(flagOff, 0), MapBytes().i32(1).i32(0).i32(1).i32(0).i32(0).i32(0).i32(0).i32(0).bytes);
}

TEST(MapFile, RunsInAnyOrderAreWrittenAfterTheirTemplate)
{
    TMapLists d;
    d.listTemplates.push_back({1, 0, 0, 0, "", "", "", 2, 1});
    d.listTemplates.push_back({2, 0, 0, 0, "", "", "", 0, 2});
    d.list3DObjects = {{1, 0, 0, "b0"}, {2, 0, 0, "b1"}, {3, 0, 0, "a0"}};
    // In the file the objects stand in template order, a0 and then b0 b1, so a reload gives the
    // runs (0,1) and (1,2) instead of (2,1) and (0,2).
    Loaded l = LoadBytes(SaveBytes(d, 0));
    ASSERT_EQ(l.result, TLoadResult::Loaded);
    EXPECT_EQ(l.doc.listTemplates[0].FirstObject, 0);
    EXPECT_EQ(l.doc.listTemplates[1].FirstObject, 1);
    ASSERT_EQ(l.doc.list3DObjects.size(), 3u);
    EXPECT_EQ(l.doc.list3DObjects[0].Name, "a0");
    EXPECT_EQ(l.doc.list3DObjects[1].Name, "b0");
    EXPECT_EQ(l.doc.list3DObjects[2].Name, "b1");
}

TEST(MapFile, BadNameLengthsAreAShortRead)
{
    // Only 2 bytes follow the length, so 100 and INT32_MAX ask for more than is left, and a
    // negative length is no size at all. The airbase is dropped whole in each case.
    for (int32_t length : {-1, INT32_MIN, 100, INT32_MAX}) {
        Bytes b = MapBytes().i32(0).i32(0).i32(1).f32(1).f32(2).i32(length).raw({'a', 'b'}).bytes;
        Loaded l = LoadBytes(b);
        EXPECT_EQ(l.result, TLoadResult::UnexpectedEOF) << length;
        EXPECT_TRUE(l.doc.listAirbases.empty());
        EXPECT_TRUE(l.doc.listKeysites.empty());
    }
}

TEST(MapFile, MissingOrUnreadableFileChangesNothing)
{
    TempDir dir;
    Loaded base = LoadBytes(MiroExample());
    // The second path is the temporary folder itself, which exists but is no readable file and
    // must give the same message.
    for (auto [path, message] : {std::pair {dir / "nope.bin", kMsgFileMissing}, std::pair {dir.path, kMsgFileMissing}}) {
        // The document starts filled, so an unwanted clear would show.
        TMapLists doc = base.doc;
        int32_t routeFormat = 0;
        Recorder events;
        LoadMap(path.string(), doc, routeFormat, events);
        EXPECT_EQ(events.messages, std::vector<std::string> {message});
        EXPECT_EQ(events.cleared, 0);
        EXPECT_EQ(routeFormat, 0);
        EXPECT_TRUE(SameDocument(doc, base.doc));
    }
}

TEST(MapFile, EmptyFileEmptiesTheDocumentAndKeepsTheVariant)
{
    TempDir dir;
    WriteFileBytes(dir / "e.bin", {});
    TMapLists doc = LoadBytes(MiroExample()).doc;
    int32_t routeFormat = 0;
    Recorder events;
    // Unlike a missing file, one of 0 bytes counts as a load that fell short, so the old document
    // is given up. The variant stays because there is no template count to take it from.
    EXPECT_EQ(LoadMap((dir / "e.bin").string(), doc, routeFormat, events), TLoadResult::UnexpectedEOF);
    EXPECT_EQ(events.messages, std::vector<std::string> {kMsgUnexpectedEOF});
    EXPECT_EQ(routeFormat, 0);
    EXPECT_EQ(events.formatChanges, 0);
    EXPECT_TRUE(SameDocument(doc, TMapLists {}));
}

// The first placements added after a load go in where the list is: a large
// map's list is not moved whole by the first Add.
TEST(MapFile, PlacementListsLoadWithRoomForMore)
{
    TMapLists doc;
    for (int i = 0; i < 800; ++i) {
        doc.listKeysites.push_back({0, float(i), 1});
        doc.listAirbases.push_back({float(i), 2, "A"});
        doc.listSAMs.push_back({float(i), 3});
    }
    Loaded l = LoadBytes(SaveBytes(doc, 0));
    ASSERT_EQ(l.result, TLoadResult::Loaded);
    ASSERT_TRUE(SameDocument(l.doc, doc));
    // Growing past the reserved room would move the elements and so change the address of the
    // first one. For the addresses to hold, each list must have been loaded with room for at least
    // 900.
    const void* keysites = &l.doc.listKeysites[0];
    const void* airbases = &l.doc.listAirbases[0];
    const void* sams = &l.doc.listSAMs[0];
    for (int i = 0; i < 100; ++i) {
        l.doc.listKeysites.push_back({});
        l.doc.listAirbases.push_back({});
        l.doc.listSAMs.push_back({});
    }
    EXPECT_EQ(&l.doc.listKeysites[0], keysites);
    EXPECT_EQ(&l.doc.listAirbases[0], airbases);
    EXPECT_EQ(&l.doc.listSAMs[0], sams);
}

TEST(MapFile, TheSlicedEncoderWritesWhatSaveWrites)
{
    TMapLists doc = LoadBytes(MiroExample()).doc;
    for (int i = 0; i < 3000; ++i) {
        doc.list3DObjects.push_back({float(i), -1, 90, "o" + std::to_string(i)});
        doc.listSAMs.push_back({float(i), 2});
    }
    // Objects are written through the runs, so the new ones must be counted in one. The run
    // becomes (0, 3001), the whole list.
    doc.listTemplates[0].ObjectCount += 3000;
    MoveRunToEnd(doc, 0);
    for (const int32_t variant : {0, 1}) {
        TMapEncoder encoder(doc, variant);
        // Counts the calls to Step, including the last one, which returns true. Even with its
        // deadline past, a call must get some records done, or the loop would never end.
        int slices = 1;
        // A deadline already past: one look at the clock per few hundred records.
        while (!encoder.Step(TMapEncoder::Clock::now() - std::chrono::seconds(1)))
            ++slices;
        EXPECT_GT(slices, 5);
        std::string bytes;
        for (const std::string& block : encoder.Blocks())
            bytes += block;
        // The blocks joined in order are the whole file, and Size must agree with their total.
        EXPECT_EQ(bytes.size(), encoder.Size());
        EXPECT_EQ(bytes, SaveMapBytes(doc, variant)) << "variant " << variant;
    }
    const TMapLists nothing;
    TMapEncoder empty(nothing, 1);
    // One call is enough, even with no time left, when there are only the four counts to write.
    EXPECT_TRUE(empty.Step(TMapEncoder::Clock::now()));
    EXPECT_EQ(empty.Size(), 16u);
}

// Saving must never destroy the file it replaces.
class FailingSave : public ::testing::Test {
protected:
    // Each test gets its own fixture object, and so starts with a new folder, the example document
    // and no events.
    TempDir dir;
    TMapLists doc = LoadBytes(MiroExample()).doc;
    Recorder events;

    // Counts direct entries only: a file inside a subfolder does not add to the number.
    size_t Entries() const { return size_t(std::distance(std::filesystem::directory_iterator(dir.path), {})); }
};

TEST_F(FailingSave, FolderThatDoesNotExist)
{
    EXPECT_FALSE(SaveMap((dir / "no/such/folder.bin").string(), doc, 1, events));
    EXPECT_EQ(events.messages, std::vector<std::string> {kMsgCannotCreate});
    // A failed save must not create the missing folders on its way either.
    EXPECT_EQ(Entries(), 0u);
}

TEST_F(FailingSave, TargetIsAFolder)
{
    std::filesystem::create_directory(dir / "sub.bin");
    // The file inside lets the test see that the folder is kept with its content, not replaced by
    // an empty one.
    WriteFileBytes(dir / "sub.bin" / "inside", {'k'});
    EXPECT_FALSE(SaveMap((dir / "sub.bin").string(), doc, 1, events));
    EXPECT_EQ(events.messages, std::vector<std::string> {kMsgCannotCreate});
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub.bin"));
    EXPECT_EQ(ReadFileBytes(dir / "sub.bin" / "inside"), Bytes {'k'});
    EXPECT_EQ(Entries(), 1u); // no temporary file beside it
}

TEST_F(FailingSave, DiskFullPartWay)
{
    // A document larger than the write buffer, so the limit hits mid-way.
    for (int i = 0; i < 20000; ++i)
        doc.listSAMs.push_back({float(i), 1});
    const auto target = dir / "map.bin";
    const Bytes old = MiroExample();
    WriteFileBytes(target, old);

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error instead, much as on a full disk.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The document
    // needs 99 + 20000 * 8 = 160099 bytes, far more than 1000.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked later, so that the limit is already lifted when the checks
    // run.
    const bool saved_ok = SaveMap(target.string(), doc, 1, events);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit is restored before the handler: the other way round, an oversized write in between
    // could end the process.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(events.messages, std::vector<std::string> {kMsgCannotWrite});
    // The target still has its old 99 bytes, and the single entry shows that no partly written
    // file stays beside it.
    EXPECT_EQ(ReadFileBytes(target), old);
    EXPECT_EQ(Entries(), 1u);
}

} // namespace
