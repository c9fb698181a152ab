// tessera-map merge run as a user and as git's merge driver: exit
// statuses, reports, and what it leaves on disk.

#include "Fixtures.h"
#include "Shell.h"
#include "support/MapEdits.h"

#include <gtest/gtest.h>

namespace {

using edits::MapModel;

// Builds a TAVA map without templates: the given SAMs and one airbase at (3, 4). Ids run on from
// the SAMs to the airbase, so two SAMs get 1 and 2 and the airbase 3.
MapModel Map(std::vector<TSamPlacement> sams, std::string airbase = "AF")
{
    MapModel m;
    m.routeFormat = 0;
    uint64_t id = 1;
    for (const TSamPlacement& s : sams)
        m.sams.push_back({id++, s});
    m.airbases.push_back({id++, {3, 4, std::move(airbase)}});
    return m;
}

void Write(const std::filesystem::path& p, const std::string& bytes) { WriteFileBytes(p, Bytes(bytes.begin(), bytes.end())); }
// Returns a string so that file contents compare directly with what MapModel::Bytes() gives.
std::string Read(const std::filesystem::path& p)
{
    const Bytes b = ReadFileBytes(p);
    return std::string(b.begin(), b.end());
}

TEST(TesseraMapMerge, ExitStatusReportsAndResolutions)
{
    TempDir dir;
    Write(dir / "base.BIN", Map({{1, 2}, {3, 4}}).Bytes());
    // Against the base, ours changes x of SAM 0 from 1 to 10 and theirs changes z of SAM 1 from 4
    // to 40, so the two combine. The fourth map sets the same x to 20 and therefore clashes with
    // ours.
    Write(dir / "ours.BIN", Map({{10, 2}, {3, 4}}).Bytes());
    Write(dir / "theirs.BIN", Map({{1, 2}, {3, 40}}).Bytes());
    Write(dir / "other.BIN", Map({{20, 2}, {3, 4}}).Bytes());
    const std::string inputs = " " + Q(dir / "base.BIN") + " " + Q(dir / "ours.BIN") + " ";
    const std::string out = " -o " + Q(dir / "out.BIN");

    // Standard error is folded into the captured output, so the empty string below means silence
    // on both streams.
    const Result clean = Tool("merge" + inputs + Q(dir / "theirs.BIN") + out + " 2>&1");
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");
    EXPECT_EQ(Read(dir / "out.BIN"), Map({{10, 2}, {3, 40}}).Bytes());

    // Without --path the report names the output file. The same text is expected on the terminal
    // and in the --report file.
    const std::string report = (dir / "out.BIN").string()
        + ": 1 conflict, resolved to ours\n"
          "conflict: sam 0 (ours sam 0, theirs sam 0; merged sam 0): x: base 1, ours 10, theirs 20; took ours\n";
    const Result conflict = Tool("merge" + inputs + Q(dir / "other.BIN") + out + " --report " + Q(dir / "r.txt") + " 2>&1");
    EXPECT_EQ(conflict.status, 1);
    EXPECT_EQ(conflict.out, report);
    EXPECT_EQ(Read(dir / "r.txt"), report);
    EXPECT_EQ(Read(dir / "out.BIN"), Map({{10, 2}, {3, 4}}).Bytes());

    // Choosing a side settles the value but not the status: a merge that met a conflict still
    // exits with 1, though the output is written.
    EXPECT_EQ(Tool("merge" + inputs + Q(dir / "other.BIN") + out + " --theirs 2>/dev/null").status, 1);
    EXPECT_EQ(Read(dir / "out.BIN"), Map({{20, 2}, {3, 4}}).Bytes());
    EXPECT_EQ(Tool("merge" + inputs + Q(dir / "other.BIN") + out + " --union 2>/dev/null").status, 1);
    // Union keeps both versions of SAM 0, ours first, which pushes the untouched SAM (3, 4) from
    // index 1 to 2.
    EXPECT_EQ(Read(dir / "out.BIN"), Map({{10, 2}, {20, 2}, {3, 4}}).Bytes());

    const Result json = Tool("merge" + inputs + Q(dir / "other.BIN") + out + " --json --report " + Q(dir / "r.json") + " 2>&1");
    EXPECT_EQ(json.status, 1);
    EXPECT_TRUE(json.out.starts_with("{\"format\":\"tessera-map-merge\",\"version\":1,\"map\":\"")) << json.out;
    EXPECT_EQ(Read(dir / "r.json"), json.out);
    // Scripts get the JSON also when nothing conflicts.
    EXPECT_NE(Tool("merge" + inputs + Q(dir / "theirs.BIN") + out + " --json 2>&1").out.find("\"conflicts\":[]"),
              std::string::npos);
}

TEST(TesseraMapMerge, RefusesDamagedOrUnreadableInputsAndWritesNothing)
{
    TempDir dir;
    WriteFileBytes(dir / "good.BIN", MiroExample());
    WriteFileBytes(dir / "short.BIN", Prefix(MiroExample(), 50));
    const std::string good = Q(dir / "good.BIN"), bad = Q(dir / "short.BIN"), none = Q(dir / "none.BIN");
    // The damaged map stands in turn as base, ours and theirs, since each input must be checked.
    // The last case has a missing file instead.
    const struct {
        std::string inputs, message;
    } cases[] = {
        {bad + " " + good + " " + good, (dir / "short.BIN").string() + ": damaged (\"Unexpected EOF\"; see tessera-map check): not merged"},
        {good + " " + bad + " " + good, (dir / "short.BIN").string() + ": damaged (\"Unexpected EOF\"; see tessera-map check): not merged"},
        {good + " " + good + " " + bad, (dir / "short.BIN").string() + ": damaged (\"Unexpected EOF\"; see tessera-map check): not merged"},
        {good + " " + none + " " + good, (dir / "none.BIN").string() + ": File doesn't exists"},
    };
    for (const auto& c : cases) {
        // Each pass starts with a valid map, different from the inputs, already at the output
        // path, so that even a partial write would show in the comparison below.
        WriteFileBytes(dir / "out.BIN", TavaExample());
        const Result r = Tool("merge " + c.inputs + " -o " + Q(dir / "out.BIN") + " --report " + Q(dir / "r.txt") + " 2>&1");
        EXPECT_EQ(r.status, 2) << c.inputs;
        EXPECT_EQ(r.out, "tessera-map: " + c.message + "\n") << c.inputs;
        EXPECT_EQ(ReadFileBytes(dir / "out.BIN"), TavaExample()) << c.inputs;
        EXPECT_FALSE(std::filesystem::exists(dir / "r.txt")) << c.inputs;
    }
    // A merged map that cannot be written leaves no report of it.
    const Result unwritable = Tool("merge " + good + " " + good + " " + good + " -o " + Q(dir / "none" / "out.BIN")
                                   + " --report " + Q(dir / "r.txt") + " 2>&1");
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_EQ(unwritable.out, "tessera-map: " + (dir / "none" / "out.BIN").string() + ": File cannot be opened/created\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "r.txt"));
    // --theirs and --union exclude each other.
    EXPECT_EQ(Tool("merge " + good + " " + good + " " + good + " -o " + Q(dir / "out.BIN") + " --theirs --union 2>/dev/null")
                  .status,
              2);
    // Still the bytes from the last pass of the loop: neither of the two runs after it may touch
    // this file.
    EXPECT_EQ(ReadFileBytes(dir / "out.BIN"), TavaExample());
}

// Two branches change a map kept in git. Without the driver git can only
// call it binary; with it, different records merge cleanly, and conflicting
// ones leave a valid map with the report beside it.
TEST(GitMerge, DriverMergesMapsRecordByRecord)
{
    TempDir dir;
    // The identity is given on the command line because commits need one and the machine may have
    // none set. The trailing space lets arguments be appended directly.
    const std::string git = "cd " + Q(dir.path) + " && git -c user.name=t -c user.email=t@example.invalid ";
    // In a chain of commands the redirection covers only the last one, so the chained calls below
    // look at the status alone.
    const auto run = [&](const std::string& args) { return Shell(git + args + " 2>&1"); };
    const std::filesystem::path map = dir / "maps" / "theatre.BIN";
    std::filesystem::create_directory(dir / "maps");
    Write(map, Map({{1, 2}, {3, 4}}).Bytes());
    // The attribute names a driver that is not configured yet, so the first merge falls back to
    // git's own handling. Both spellings are listed because patterns can be case-sensitive.
    Write(dir / ".gitattributes", "*.BIN merge=tessera\n*.bin merge=tessera\n");
    // Creating main explicitly makes the branch name independent of the user's default. The commit
    // includes .gitattributes, so the branches made from it have it too.
    ASSERT_EQ(run("init -q . && " + git + "checkout -q -b main && " + git + "add -A && " + git + "commit -qm base").status, 0);
    ASSERT_EQ(run("branch theirs").status, 0);
    Write(map, Map({{10, 2}, {3, 4}}).Bytes());
    ASSERT_EQ(run("commit -qam 'ours: SAM 0 moved'").status, 0);
    ASSERT_EQ(run("checkout -q theirs").status, 0);
    Write(map, Map({{1, 2}, {3, 4}}, "Kandahar").Bytes());
    ASSERT_EQ(run("commit -qam 'theirs: airbase renamed' && " + git + "checkout -q main").status, 0);

    const Result binary = run("merge --no-edit theirs");
    EXPECT_NE(binary.status, 0);
    EXPECT_NE(binary.out.find("Cannot merge binary files: maps/theatre.BIN"), std::string::npos) << binary.out;
    // Returns to the state before the merge, so the same two commits can be merged again with the
    // driver.
    ASSERT_EQ(run("merge --abort").status, 0);

    // Git passes the ancestor as %O, ours as %A and theirs as %B, and takes the result from %A,
    // hence -o %A. Those are temporary files, so --path %P supplies the real name for messages and
    // the report. The recursive setting uses git's binary driver when merge bases are themselves
    // merged.
    ASSERT_EQ(run("config merge.tessera.name 'Tessera map merge' && " + git + "config merge.tessera.driver '"
                  + TESSERA_MAP + " merge %O %A %B -o %A --path %P' && " + git
                  + "config merge.tessera.recursive binary")
                  .status,
              0);
    const Result clean = run("merge --no-edit theirs");
    EXPECT_EQ(clean.status, 0) << clean.out;
    EXPECT_EQ(Read(map), Map({{10, 2}, {3, 4}}, "Kandahar").Bytes());
    EXPECT_FALSE(std::filesystem::exists(dir / "maps" / "theatre.BIN.merge-report.txt"));

    // The new branch starts from the merged map, where x of SAM 1 is 3. It becomes 6 here and 5 on
    // main, which gives exactly one conflict.
    ASSERT_EQ(run("checkout -q -b other").status, 0);
    Write(map, Map({{10, 2}, {6, 4}}, "Kandahar").Bytes());
    ASSERT_EQ(run("commit -qam 'other: SAM 1 to 6' && " + git + "checkout -q main").status, 0);
    Write(map, Map({{10, 2}, {5, 4}}, "Kandahar").Bytes());
    ASSERT_EQ(run("commit -qam 'main: SAM 1 to 5'").status, 0);
    const Result conflict = run("merge --no-edit other");
    EXPECT_NE(conflict.status, 0);
    EXPECT_NE(conflict.out.find("CONFLICT (content): Merge conflict in maps/theatre.BIN"), std::string::npos)
        << conflict.out;
    EXPECT_NE(conflict.out.find("tessera-map: the report is also in maps/theatre.BIN.merge-report.txt"),
              std::string::npos)
        << conflict.out;
    // The nonzero exit status of the driver makes git keep the path unmerged, although the file
    // itself is a complete map.
    EXPECT_NE(run("status").out.find("both modified:   maps/theatre.BIN"), std::string::npos);
    EXPECT_EQ(Read(map), Map({{10, 2}, {5, 4}}, "Kandahar").Bytes()); // valid, conflicts resolved to ours
    EXPECT_EQ(Read(dir / "maps" / "theatre.BIN.merge-report.txt"),
              "maps/theatre.BIN: 1 conflict, resolved to ours\n"
              "conflict: sam 1 (ours sam 1, theirs sam 1; merged sam 1): x: base 3, ours 5, theirs 6; took ours\n");
    // As docs/git.md says: check the map, then git add and commit.
    EXPECT_EQ(run("add maps/theatre.BIN && " + git + "commit -qm merged").status, 0);

    // A damaged map on their side is not merged: ours stays whole, as a conflict.
    ASSERT_EQ(run("checkout -q -b cut").status, 0);
    Write(map, Read(map).substr(0, 40));
    ASSERT_EQ(run("commit -qam 'cut: a map cut short' && " + git + "checkout -q main").status, 0);
    // Main has to change the map as well. If only the other branch had changed it, git would take
    // that version without calling the driver.
    Write(map, Map({{10, 2}, {7, 4}}, "Kandahar").Bytes());
    ASSERT_EQ(run("commit -qam 'main: SAM 1 to 7'").status, 0);
    const std::string before = Read(map);
    const Result refused = run("merge --no-edit cut");
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.out.find("tessera-map: maps/theatre.BIN (theirs): damaged (\"Unexpected EOF\"; see tessera-map "
                               "check): not merged"),
              std::string::npos)
        << refused.out;
    // The tool refuses before writing, so %A still holds our version and git leaves that in the
    // working tree.
    EXPECT_EQ(Read(map), before);
}

} // namespace
