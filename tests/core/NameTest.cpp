/*
 * Checks TName, a string type that keeps up to kInline bytes inside itself and puts longer text on
 * the heap. Bytes makes the sample text and ExpectHolds compares a name with a plain string in
 * every readable way, so the tests mostly build, copy, move or assign names and then call
 * ExpectHolds. Further tests send names through map loading and saving, where a NUL ends the text,
 * and through the object and template commands that shift whole runs of objects. RunNames keeps
 * the expected names beside the document, and each test has to apply its edits to both.
 */
#include "document/EditHistory.h"
#include "document/MapDocument.h"
#include "document/MapFile.h"
#include "support/MapBytes.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// n bytes, none of them NUL, that differ from one length to the next.
std::string Bytes(size_t n, char first = 'a')
{
    // Each byte is 1 plus a remainder below 255, so it lies in 1 to 255. With 'a' (97) the first
    // two are 98 and 105. The same first gives the same sequence, so a shorter result is a prefix
    // of a longer one.
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char(1 + (size_t(first) + i * 7) % 255);
    return s;
}

// s must hold no NUL, because the strlen check would stop there and report a shorter length than
// size().
void ExpectHolds(const TName& name, const std::string& s)
{
    EXPECT_EQ(name.size(), s.size());
    EXPECT_EQ(name.empty(), s.empty());
    EXPECT_EQ(std::string_view(name), s);
    EXPECT_EQ(name.str(), s);
    EXPECT_TRUE(name == s);
    EXPECT_EQ(std::strlen(name.c_str()), s.size()); // terminated right after
    EXPECT_EQ(name.data(), name.c_str());
}

// The three lengths around kInline are the ones where an error of one byte would pick the wrong
// storage.
constexpr size_t kLengths[] = {0, 1, TName::kInline - 1, TName::kInline, TName::kInline + 1, 40, 100000};

TEST(Name, HoldsEveryLengthAroundTheInlineLimit)
{
    for (size_t n : kLengths) {
        SCOPED_TRACE(n);
        const std::string s = Bytes(n);
        const TName a(s);
        ExpectHolds(a, s);
        // The heap block holds the terminator too, hence n + 1. A name of exactly kInline bytes
        // still needs no block.
        EXPECT_EQ(a.HeapBytes(), n > TName::kInline ? n + 1 : 0);
        EXPECT_EQ(TName(s.c_str()), a);
        EXPECT_EQ(TName(std::string_view(s)), a);
        // One byte more and, below, one byte less: the common part is equal, so only a comparison
        // that looks at the length tells them apart.
        EXPECT_FALSE(a == TName(s + "x"));
        if (n > 0) {
            EXPECT_FALSE(a == TName(s.substr(0, n - 1)));
            std::string other = s;
            // This must really change the last byte. Bytes ends in 0x7f when n is 78 (1 + (97 + 77
            // * 7) % 255 = 127), so that length would not fit in kLengths.
            other.back() = '\x7f';
            EXPECT_FALSE(a == other);
        }
    }
}

TEST(Name, CopiesMovesAndAssignmentsKeepTheValue)
{
    for (size_t n : kLengths) {
        for (size_t m : kLengths) {
            SCOPED_TRACE(testing::Message() << n << " over " << m);
            // Starting t from 'q' makes it differ from s even when n equals m, unless both are
            // empty. An assignment that did nothing would therefore show.
            const std::string s = Bytes(n), t = Bytes(m, 'q');
            TName a(s);

            TName copy(a);
            ExpectHolds(copy, s);
            if (n > TName::kInline) {
                EXPECT_NE(copy.data(), a.data()); // its own storage
            }

            TName moved(std::move(copy));
            ExpectHolds(moved, s);
            ExpectHolds(copy, ""); // NOLINT(bugprone-use-after-move): emptied, still usable
            copy = t;
            ExpectHolds(copy, t);

            TName b(t);
            // b already holds m bytes, so the pairs of lengths cover inline over heap, heap over
            // inline, and each kind over itself.
            b = a;
            ExpectHolds(b, s);
            ExpectHolds(a, s);
            TName c(t);
            c = std::move(b);
            ExpectHolds(c, s);
            ExpectHolds(b, ""); // NOLINT(bugprone-use-after-move)

            // c holds s and copy holds t at this point, so the swap also runs between an inline
            // and a heap name.
            c.swap(copy);
            ExpectHolds(c, t);
            ExpectHolds(copy, s);
        }
    }
}

TEST(Name, AssigningItselfOrAPartOfItselfIsSafe)
{
    for (size_t n : kLengths) {
        SCOPED_TRACE(n);
        const std::string s = Bytes(n);
        TName a(s);
        TName& same = a;
        a = same;
        ExpectHolds(a, s);
        // A move normally empties its source, but here source and target are one object and the
        // value has to stay.
        a = std::move(same);
        ExpectHolds(a, s);
        if (n > 0) {
            // With n = kInline + 1 the result is kInline bytes long: the text goes from the heap
            // to the inline space while the view still points into the old block. With n = 1 the
            // result is empty.
            a = a.view().substr(1); // a view into the storage it replaces
            ExpectHolds(a, s.substr(1));
        }
        // For n > 0 the first byte is already gone, so the expected text is s without it. The
        // pointer again leads into the name's own storage.
        a = a.c_str();
        ExpectHolds(a, n > 0 ? s.substr(1) : s);
    }
}

TEST(Name, HoldsNulBytesWhileTheFileKeepsWhatLiesBeforeTheFirst)
{
    // The explicit length keeps all five bytes; without it the string would end at the NUL after
    // "ab".
    const std::string withNul("ab\0cd", 5);
    const TName held(withNul);
    EXPECT_EQ(held.size(), 5u);
    EXPECT_EQ(held, withNul);
    EXPECT_STREQ(held.c_str(), "ab");

    // As stored in the file, and what each name reads as.
    const std::string full = Bytes(TName::kInline) + '\0' + "z";        // fills the inline space exactly
    const std::string longCut = Bytes(TName::kInline + 1) + '\0' + "z"; // one byte over it
    const std::string huge = Bytes(100000);
    const std::vector<std::pair<std::string, std::string>> names = {
        {withNul, "ab"},
        {full, Bytes(TName::kInline)},
        {longCut, Bytes(TName::kInline + 1)},
        {huge, huge},
        {"", ""},
        {std::string(3, '\0'), ""},
    };
    // Builds the bytes of a map with one template that owns all the objects, each three floats and
    // a name. The closing zeros are the counts of three empty lists. With cut set, names are
    // written as they read, which is what a save must produce.
    auto file = [&](bool cut) {
        MapBytes b;
        b.i32(1).i32(int32_t(names.size())).i32(1).i32(0).i32(0);
        for (const auto& [stored, read] : names)
            b.f32(1).f32(2).f32(3).name(cut ? read : stored);
        return b.i32(0).i32(0).i32(0).bytes;
    };
    const std::vector<char> bytes = file(false);

    TempDir dir;
    WriteFileBytes(dir / "n.bin", bytes);
    for (bool fromDisk : {false, true}) {
        SCOPED_TRACE(fromDisk ? "file" : "memory");
        TMapLists d;
        int32_t routeFormat = 0;
        Recorder events;
        const TLoadResult r = fromDisk ? LoadMap((dir / "n.bin").string(), d, routeFormat, events)
                                       : LoadMapBytes(std::string_view(bytes.data(), bytes.size()), d, routeFormat, events);
        ASSERT_EQ(r, TLoadResult::Loaded);
        ASSERT_EQ(d.list3DObjects.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i)
            ExpectHolds(d.list3DObjects[i].Name, names[i].second);
        // Loading drops what follows the NUL, so saving gives the cut file and not the bytes that
        // were loaded.
        const std::string saved = SaveMapBytes(d, 0);
        const std::vector<char> expected = file(true);
        EXPECT_EQ(saved, std::string(expected.begin(), expected.end()));
    }

    // A name set with a NUL inside is written only up to it.
    TMapLists d;
    // The closing 2 is the object count, so it must match the two objects added next.
    d.listTemplates.push_back({1, 0, 0, 0, "", "", "", 0, 2});
    d.list3DObjects = {{1, 2, 3, TName(withNul)}, {1, 2, 3, TName(longCut)}};
    const std::vector<char> expected = MapBytes()
                                           .i32(1).i32(2).i32(1).i32(0).i32(0)
                                           .f32(1).f32(2).f32(3).name("ab")
                                           .f32(1).f32(2).f32(3).name(Bytes(TName::kInline + 1))
                                           .i32(0).i32(0).i32(0)
                                           .bytes;
    EXPECT_EQ(SaveMapBytes(d, 0), std::string(expected.begin(), expected.end()));
}

// Runs whose names lie on both sides of the inline limit, moved by the object
// commands and by template Delete and its Undo: each template's run must keep
// its names in order. Under the sanitizers a name freed twice or lost shows too.
class RunNames {
public:
    // Builds five runs of 3, 4, 5, 3 and 4 objects, starting at 0, 3, 7, 12 and 15. The six
    // lengths are dealt out across run borders, so run 1 gets 2, 300, 0 and kInline - 1. The first
    // character depends on both t and k, so nonempty names of equal length still differ.
    RunNames()
    {
        const size_t lengths[] = {TName::kInline - 1, TName::kInline, TName::kInline + 1, 2, 300, 0};
        size_t next = 0;
        for (int32_t t = 0; t < 5; ++t) {
            runs.emplace_back();
            TPopTemplate r;
            // Taken before the objects are added, so it is the index of the run's first one.
            r.FirstObject = Count(d.list3DObjects);
            r.ObjectCount = 3 + t % 3;
            for (int32_t k = 0; k < r.ObjectCount; ++k) {
                std::string name = Bytes(lengths[next++ % std::size(lengths)], char('A' + t * 8 + k));
                d.list3DObjects.push_back({float(t), float(k), 0, TName(name)});
                runs.back().push_back(name);
            }
            d.listTemplates.push_back(r);
        }
    }
    // Finds names through FirstObject, so a run may lie anywhere as long as its order is kept. The
    // sizes are asserted before they are used as bounds; a failed ASSERT leaves only this method,
    // not the calling test.
    void Check(const char* after)
    {
        SCOPED_TRACE(after);
        ASSERT_TRUE(RunInvariantHolds(d));
        ASSERT_EQ(d.listTemplates.size(), runs.size());
        for (size_t t = 0; t < runs.size(); ++t) {
            const TPopTemplate& r = d.listTemplates[t];
            ASSERT_EQ(size_t(r.ObjectCount), runs[t].size());
            for (size_t k = 0; k < runs[t].size(); ++k)
                ExpectHolds(d.list3DObjects[size_t(r.FirstObject) + k].Name, runs[t][k]);
        }
    }

    TMapLists d;
    std::vector<std::vector<std::string>> runs; // each template's names
};

TEST(Name, RunsMovedAsBytesKeepEveryName)
{
    RunNames n;
    n.Check("setup");
    // Moving a run changes where it lies but not its template's index or names, so n.runs stays as
    // it is.
    MoveRunToEnd(n.d, 1);
    n.Check("move of run 1");
    MoveRunToEnd(n.d, 0);
    n.Check("move of run 0");
    // Run 3 has three objects: this takes the last, then the first of the two left, so the middle
    // one remains.
    for (int32_t position : {2, 0}) {
        RemoveFromRun(n.d, 3, position);
        n.runs[3].erase(n.runs[3].begin() + position);
        n.Check("remove");
    }
    RemoveFromRun(n.d, 1, 3); // its last object, once the run lies at the end
    n.runs[1].pop_back();
    n.Check("remove of the last");
    const std::string added = Bytes(TName::kInline + 1, 'Z');
    AppendToRun(n.d, 2, T3DObject {0, 0, 0, TName(added)});
    n.runs[2].push_back(added);
    n.Check("append");

    int32_t routeFormat = 0;
    std::string fileName;
    const TEditTarget target {n.d, routeFormat, fileName};
    const auto before = n.runs;
    std::unique_ptr<TEditStep> step = DeleteTemplate(n.d, 2);
    // Later templates move down one index, and the expected list has to follow.
    n.runs.erase(n.runs.begin() + 2);
    n.Check("template delete");
    // The same call serves as undo and redo: each Swap puts back the state that the one before it
    // took away.
    step->Swap(target);
    n.runs = before;
    n.Check("undo of the delete");
    step->Swap(target);
    n.runs.erase(n.runs.begin() + 2);
    n.Check("redo of the delete");
    step->Swap(target);
    n.runs = before;
    n.Check("second undo");
}

} // namespace
