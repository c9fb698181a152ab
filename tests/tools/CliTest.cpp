// Runs the built tessera-map as a user (or git) would: exit statuses, what
// it prints, and what it leaves on disk.

#include "Fixtures.h"
#include "Shell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unknown name marks the running test as failed but does not stop it: ADD_FAILURE is not fatal,
// so the caller goes on with empty bytes and its later checks may fail as well.
Bytes FixtureBytes(const std::string& name)
{
    for (const Fixture& f : Fixtures())
        if (f.name == name)
            return f.bytes;
    ADD_FAILURE() << "no fixture " << name;
    return {};
}

// One run over several files answers with the worst of them: flag-5 alone gives 1, but next to
// short-in-object the status is 2. The same cases run again with --quiet, where the status must
// stay and the output must be empty.
TEST(TesseraMap, CheckExitStatusAndReport)
{
    TempDir dir;
    for (const Fixture& f : Fixtures())
        WriteFileBytes(dir / f.name, f.bytes);
    const struct {
        std::string files;
        int status;
        std::string firstLine;
    } cases[] = {
        {"miro-example", 0, "miro-example: sound (MIRO: 1 template, 1 3D object, 1 keysite, 1 airbase, 1 SAM)"},
        {"zeros tava-example", 0, "zeros: sound (TAVA: 0 templates, 0 3D objects, 0 keysites, 0 airbases, 0 SAMs)"},
        {"flag-5", 1, "flag-5: warning at byte 12: template 0, approximation flag 5"},
        {"zeros trailing-bytes", 1, "zeros: sound"},
        {"short-in-object flag-5", 2, "short-in-object: damaged at byte 47: template 0, object 0, name length"},
        {"missing", 2, "missing: File doesn't exists"},
    };
    for (const auto& c : cases) {
        std::string args;
        // Cuts the list at spaces and puts one space before each name. "zeros tava-example" (18
        // characters) gives 0 to 5, then 6 to 18, and from = 19 ends the loop. A find that fails
        // must become the size first, since npos + 1 wraps to 0 and the loop would start over.
        // Names go to the shell unquoted, so they must hold nothing special to it.
        for (size_t from = 0, to; from < c.files.size(); from = to + 1) {
            to = c.files.find(' ', from);
            to = to == std::string::npos ? c.files.size() : to;
            args += " " + c.files.substr(from, to - from);
        }
        // Running inside the folder lets the files be named without a path, which is why the
        // expected lines can start with the bare name.
        const Result r = Shell("cd " + Q(dir.path) + " && " + TESSERA_MAP + " check" + args);
        EXPECT_EQ(r.status, c.status) << c.files << "\n" << r.out;
        // Compares just as many characters as firstLine has, so an entry may be the mere start of
        // a line ("zeros: sound"), and what follows for later files is shown on failure but not
        // compared.
        EXPECT_EQ(r.out.substr(0, c.firstLine.size()), c.firstLine) << r.out;
        const Result quiet = Shell("cd " + Q(dir.path) + " && " + TESSERA_MAP + " check --quiet" + args);
        EXPECT_EQ(quiet.status, c.status);
        EXPECT_EQ(quiet.out, "");
    }
    // The damage lies inside object 0 of template 0, and the unfinished template does not count:
    // the editor is left with 0 templates.
    const Result damaged = Tool("check " + Q(dir / "short-in-object"));
    EXPECT_NE(damaged.out.find("the editor shows \"Unexpected EOF\" and keeps MIRO: 0 templates"), std::string::npos)
        << damaged.out;
}

// Each step is compared with whole fixtures byte for byte. Building the MIRO dump with --variant
// tava must give TavaExample, so the two fixtures have to describe the same records; change one
// and the other must follow.
TEST(TesseraMap, DumpBuildAndConvertGoThroughFiles)
{
    TempDir dir;
    WriteFileBytes(dir / "m.BIN", MiroExample());
    WriteFileBytes(dir / "t.BIN", TavaExample());

    EXPECT_EQ(Tool("dump --json " + Q(dir / "m.BIN") + " -o " + Q(dir / "m.json")).status, 0);
    EXPECT_EQ(Tool("build " + Q(dir / "m.json") + " -o " + Q(dir / "rebuilt.BIN")).status, 0);
    EXPECT_EQ(ReadFileBytes(dir / "rebuilt.BIN"), MiroExample());
    EXPECT_EQ(Tool("build " + Q(dir / "m.json") + " -o " + Q(dir / "as-tava.BIN") + " --variant tava").status, 0);
    EXPECT_EQ(ReadFileBytes(dir / "as-tava.BIN"), TavaExample());
    // The input name "-" makes build read the JSON from standard input. A pipeline's status is
    // that of its last command, so the 0 is the tool's and not cat's.
    EXPECT_EQ(Shell("cat " + Q(dir / "m.json") + " | " + TESSERA_MAP + " build - -o " + Q(dir / "stdin.BIN")).status, 0);
    EXPECT_EQ(ReadFileBytes(dir / "stdin.BIN"), MiroExample());

    EXPECT_EQ(Tool("convert " + Q(dir / "m.BIN") + " -o " + Q(dir / "c.BIN") + " --to tava").status, 0);
    EXPECT_EQ(ReadFileBytes(dir / "c.BIN"), TavaExample());
    // Input and output are the same path here, so the map must have been read before the file is
    // replaced.
    EXPECT_EQ(Tool("convert " + Q(dir / "c.BIN") + " -o " + Q(dir / "c.BIN") + " --to miro").status, 0);
    Bytes miroWithoutRoute = MiroExample(); // a TAVA document holds route flag 0
    // Offsets 26 to 34, nine bytes, give way to four zero bytes at the same place, so the expected
    // file is five bytes shorter than MiroExample. The offsets fit that fixture as it stands: a
    // longer name or another record ahead of them would move them.
    miroWithoutRoute.erase(miroWithoutRoute.begin() + 26, miroWithoutRoute.begin() + 35);
    miroWithoutRoute.insert(miroWithoutRoute.begin() + 26, {0, 0, 0, 0});
    EXPECT_EQ(ReadFileBytes(dir / "c.BIN"), miroWithoutRoute);

    const Result text = Tool("dump " + Q(dir / "t.BIN"));
    EXPECT_EQ(text.status, 0);
    // The header line is 32 characters long with its line break. The next check shows that --text
    // is what dump does when no form is given.
    EXPECT_EQ(text.out.substr(0, 32), "tessera-map text 1 variant=tava\n");
    EXPECT_EQ(Tool("dump --text " + Q(dir / "t.BIN")).out, text.out);
}

// keep.BIN is the output of the failing build and convert commands and is compared after each
// case, so a command that empties or replaces its output before it fails is caught. In the "--to
// other" case it is the input as well.
TEST(TesseraMap, FailuresWriteNothingAndExitWithTwo)
{
    TempDir dir;
    WriteFileBytes(dir / "keep.BIN", TavaExample());
    WriteFileBytes(dir / "short.BIN", FixtureBytes("short-in-object"));
    // An empty object is well-formed JSON, so this input gets past the parser and fails on the
    // missing fields; the message checked below names "format", with $ for the root of the
    // document.
    WriteFileBytes(dir / "bad.json", {'{', '}'});
    WriteFileBytes(dir / "wide.json", MapBytes().raw({'['}).bytes);
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {"build " + Q(dir / "bad.json") + " -o " + Q(dir / "keep.BIN"), 2},
        {"build " + Q(dir / "wide.json") + " -o " + Q(dir / "keep.BIN"), 2},
        {"build " + Q(dir / "none.json") + " -o " + Q(dir / "keep.BIN"), 2},
        {"convert " + Q(dir / "short.BIN") + " -o " + Q(dir / "keep.BIN") + " --to miro", 2},
        {"convert " + Q(dir / "none.BIN") + " -o " + Q(dir / "keep.BIN") + " --to miro", 2},
        {"convert " + Q(dir / "keep.BIN") + " -o " + Q(dir / "keep.BIN") + " --to other", 2},
        {"dump " + Q(dir / "none.BIN"), 2},
        {"dump --json --text " + Q(dir / "keep.BIN"), 2},
        {"frobnicate", 2},
        {"", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tool(c.args + " 2>/dev/null").status, c.status) << c.args;
        EXPECT_EQ(ReadFileBytes(dir / "keep.BIN"), TavaExample()) << c.args;
    }
    // The loop covers an output that already exists; this covers one that does not, which must not
    // be created. Standard error is joined in to compare the message in full.
    const Result r = Shell(std::string(TESSERA_MAP) + " build " + Q(dir / "bad.json") + " -o " + Q(dir / "x.BIN") + " 2>&1");
    EXPECT_EQ(r.out, "tessera-map: " + (dir / "bad.json").string() + ": $: missing field \"format\"\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "x.BIN"));
    // A damaged file is still dumped as far as the editor keeps it, in the
    // variant the editor then holds.
    const Result partial = Tool("dump " + Q(dir / "short.BIN") + " 2>/dev/null");
    // Dumping a damaged map succeeds with what could be kept, while convert refused the same
    // short.BIN with 2 above. Only the header is printed because no record survived.
    EXPECT_EQ(partial.status, 0);
    EXPECT_EQ(partial.out, "tessera-map text 1 variant=miro\n");
}

TEST(TesseraMap, DiffExitStatusLikeDiff)
{
    TempDir dir;
    WriteFileBytes(dir / "a.BIN", SamsOnly({{1, 2}, {3, 4}, {5, 6}}));
    WriteFileBytes(dir / "b.BIN", SamsOnly({{1, 2}, {3, 4.5f}, {5, 6}}));
    // One byte after the last record makes the files differ but changes no record. Diff compares
    // records, so it must print nothing and return 0.
    Bytes trailing = SamsOnly({{1, 2}, {3, 4}, {5, 6}});
    trailing.push_back('!');
    WriteFileBytes(dir / "a-trailing.BIN", trailing);

    const Result same = Tool("diff " + Q(dir / "a.BIN") + " " + Q(dir / "a-trailing.BIN"));
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "");
    const Result changed = Tool("diff " + Q(dir / "a.BIN") + " " + Q(dir / "b.BIN"));
    EXPECT_EQ(changed.status, 1);
    // Records are numbered from 0, so "sam 1" is the second of the three. Only the changed field
    // is shown: x stays 3 and is not mentioned.
    EXPECT_EQ(changed.out, "~ sam 1: z 4 -> 4.5\n");
    const Result json = Tool("diff --json " + Q(dir / "a.BIN") + " " + Q(dir / "b.BIN"));
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find("\"fields\":{\"z\":{\"old\":\"4\",\"new\":\"4.5\"}}"), std::string::npos) << json.out;
    EXPECT_EQ(Tool("diff " + Q(dir / "a.BIN") + " " + Q(dir / "none.BIN") + " 2>/dev/null").status, 2);
}

TEST(TesseraMap, HelpForTheProgramAndEachCommand)
{
    for (const char* args : {"--help", "check --help", "dump --help", "build --help", "convert --help", "diff --help", "merge --help"}) {
        const Result r = Tool(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_NE(r.out.find("Usage: "), std::string::npos) << args << "\n" << r.out;
        // Must stop the test when it fails, because back() on an empty string is undefined.
        ASSERT_FALSE(r.out.empty()) << args;
        EXPECT_EQ(r.out.back(), '\n') << args << " ends without a line break";
    }
    EXPECT_NE(Tool("--help").out.find("diff"), std::string::npos);
    EXPECT_NE(Tool("--help").out.find("--version"), std::string::npos);
    EXPECT_NE(Tool("diff --help").out.find("Exit status: 0 same, 1 different, 2 trouble"), std::string::npos);
}

// The name and the project's version, even though a command is otherwise required.
TEST(TesseraMap, VersionPrintsNameAndVersion)
{
    // Standard error is joined in, so the exact comparison also shows that nothing is printed
    // there.
    const Result r = Tool("--version 2>&1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("tessera-map ") + TESSERA_VERSION + "\n");
}

// git diff shows a changed SAM as one removed and one added record line.
TEST(TesseraMap, GitShowsMapChangesAsRecordLines)
{
    TempDir dir;
    // The name and mail given on the command line let the commits work on a machine where git has
    // no user set up.
    const std::string git = "cd " + Q(dir.path) + " && git -c user.name=t -c user.email=t@example.invalid ";
    // The attributes tie both file patterns to the "tessera" diff driver, and textconv names the
    // command that git runs with a file's path added at the end. The setting is stored in the
    // temporary repository, so the later git calls find it there.
    ASSERT_EQ(Shell(git + "init -q . && printf '*.BIN diff=tessera\\n*.bin diff=tessera\\n' > .gitattributes && git config diff.tessera.textconv '"
                    + TESSERA_MAP + " dump --text'")
                  .status,
              0);
    WriteFileBytes(dir / "map.BIN", SamsOnly({{1, 2}, {3, 4}, {5, 6}}));
    ASSERT_EQ(Shell(git + "add -A && " + git + "commit -qm one").status, 0);
    WriteFileBytes(dir / "map.BIN", SamsOnly({{1, 2}, {3, -4}, {5, 6}}));
    // Without context lines (-U0) the unchanged SAMs 0 and 2 stay out of the output.
    const Result d = Shell(git + "diff -U0 --no-color map.BIN");
    ASSERT_EQ(d.status, 0) << d.out;
    std::vector<std::string> changes;
    for (size_t from = 0, to; from < d.out.size(); from = to + 1) {
        to = d.out.find('\n', from);
        const std::string line = d.out.substr(from, to - from);
        // The file header lines start with the same signs as changed lines, so they are left out
        // by their three characters. For an empty line, line[0] is the terminating null and
        // matches neither sign.
        if ((line[0] == '-' || line[0] == '+') && !line.starts_with("---") && !line.starts_with("+++"))
            changes.push_back(line);
    }
    EXPECT_EQ(changes, (std::vector<std::string>{"-sam 1 x=3 z=4", "+sam 1 x=3 z=-4"})) << d.out;
    ASSERT_EQ(Shell(git + "commit -qam two").status, 0);
    EXPECT_NE(Shell(git + "log -p --no-color").out.find("+sam 1 x=3 z=-4"), std::string::npos);

    // The save dialog adds a lower-case .bin; the second pattern covers it.
    WriteFileBytes(dir / "saved.bin", SamsOnly({{1, 2}}));
    ASSERT_EQ(Shell(git + "add -A && " + git + "commit -qm three").status, 0);
    WriteFileBytes(dir / "saved.bin", SamsOnly({{1, 7}}));
    EXPECT_NE(Shell(git + "diff -U0 --no-color saved.bin").out.find("+sam 0 x=1 z=7"), std::string::npos);
}

// diff is "same" or "different" only for two sound maps.
TEST(TesseraMap, DiffOfADamagedFileIsTrouble)
{
    TempDir dir;
    WriteFileBytes(dir / "map.BIN", MiroExample());
    WriteFileBytes(dir / "short.BIN", FixtureBytes("short-in-object"));
    WriteFileBytes(dir / "picture.png", MapBytes().raw({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}).bytes);
    // Trouble outranks equality: short.BIN against itself has equal bytes and still gives 2. The
    // picture is tried on both sides, so neither input may go unchecked.
    const struct {
        std::string a, b;
        int status;
    } cases[] = {
        {"map.BIN", "map.BIN", 0},
        {"map.BIN", "picture.png", 2},
        {"picture.png", "map.BIN", 2},
        {"short.BIN", "short.BIN", 2},
        {"map.BIN", "short.BIN", 2},
        {"map.BIN", "none.BIN", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tool("diff " + Q(dir / c.a) + " " + Q(dir / c.b) + " 2>/dev/null").status, c.status)
            << c.a << " " << c.b;
    // What could be compared is still shown.
    const Result r = Tool("diff " + Q(dir / "map.BIN") + " " + Q(dir / "short.BIN") + " 2>/dev/null");
    // Nothing of short.BIN was kept, so the keysite of map.BIN appears as removed even though the
    // status is 2.
    EXPECT_NE(r.out.find("- keysite 0: template=0 x=1.5 z=2.5"), std::string::npos) << r.out;
}

// A file too short for its first count: the editor keeps MIRO, its start value.
TEST(TesseraMap, EveryCommandNamesTheVariantTheEditorKeeps)
{
    TempDir dir;
    WriteFileBytes(dir / "tiny.BIN", {1, 2, 3});
    // Dump in both forms must name the variant as miro and still succeed, while check says that
    // the variant is unchanged: with no count read, nothing could switch it.
    const Result text = Tool("dump --text " + Q(dir / "tiny.BIN") + " 2>/dev/null");
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "tessera-map text 1 variant=miro\n");
    EXPECT_NE(Tool("dump --json " + Q(dir / "tiny.BIN") + " 2>/dev/null").out.find("\"variant\":\"miro\""),
              std::string::npos);
    EXPECT_NE(Tool("check " + Q(dir / "tiny.BIN")).out.find("variant unchanged"), std::string::npos);
}

TEST(TesseraMap, ConvertToTavaCountsTheRouteNamesItDrops)
{
    TempDir dir;
    TMapLists doc;
    for (int i = 0; i < 3; ++i)
        doc.listTemplates.push_back({i, 0, 0, 1, "", "", "R" + std::to_string(i), 0, 0});
    // The name "R1" stays in doc while its flag is 0, so this template tells a count by flags from
    // a count by names: the note must say 2, and the diff must list templates 0 and 2 only.
    doc.listTemplates[1].HasRouteObject = 0; // a template without a route
    TQuietEvents events;
    ASSERT_TRUE(SaveMap((dir / "m.BIN").string(), doc, 1, events));

    // Joins standard error to the output, so that the note is seen wherever it is printed and an
    // empty result means that the command was silent.
    const auto convert = [&](const std::string& in, const std::string& out, const char* to) {
        return Shell(std::string(TESSERA_MAP) + " convert " + Q(dir / in) + " -o " + Q(dir / out) + " --to " + to
                     + " 2>&1");
    };
    const Result tava = convert("m.BIN", "t.BIN", "tava");
    EXPECT_EQ(tava.status, 0);
    EXPECT_EQ(tava.out, "tessera-map: note: " + (dir / "t.BIN").string()
                            + ": 2 route names not stored (TAVA has no route objects; tessera-map diff "
                            + (dir / "m.BIN").string() + " " + (dir / "t.BIN").string() + " lists them)\n");
    // A conversion that drops nothing gives no note: MIRO to MIRO keeps the routes, and t.BIN has
    // none left to lose.
    EXPECT_EQ(convert("m.BIN", "m2.BIN", "miro").out, "");
    EXPECT_EQ(convert("t.BIN", "t2.BIN", "tava").out, "");

    const Result d = Tool("diff " + Q(dir / "m.BIN") + " " + Q(dir / "t.BIN"));
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.out, "~ variant: miro -> tava\n"
                     "~ template 0: route 1 -> (none) route-name \"R0\" -> (none)\n"
                     "~ template 2: route 1 -> (none) route-name \"R2\" -> (none)\n");
}

// One wording for an input that is missing or cannot be read, in every
// command: the editor's messages. A folder is no file, as in the editor.
// Root reads every file, so the unreadable one is read as `nobody` then.
TEST(TesseraMap, OneWordingForAnUnreadableInput)
{
    // The folder is opened to everyone because, under root, the commands run as another user, who
    // must be able to reach the files and could write out.BIN there. Otherwise the cases would
    // fail for the wrong reason.
    TempDir dir;
    ::chmod(dir.path.c_str(), 0777);
    std::filesystem::create_directory(dir / "folder.BIN");
    WriteFileBytes(dir / "map.BIN", MiroExample());
    WriteFileBytes(dir / "secret.BIN", MiroExample());
    ::chmod((dir / "secret.BIN").c_str(), ::geteuid() == 0 ? 0600 : 0);
    // Root's secret.BIN has mode 0600, so the user must change for the read to be refused, and the
    // groups are dropped so that none of them grants access. For any other user mode 0 shuts out
    // even the owner.
    const std::string user = ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
    const struct {
        std::string file, message;
    } cases[] = {
        {(dir / "none.BIN").string(), "File doesn't exists"},
        {(dir / "folder.BIN").string(), "File doesn't exists"},
        {(dir / "secret.BIN").string(), "File cannot be opened (Permission denied)"},
    };
    for (const auto& c : cases) {
        const std::string q = "'" + c.file + "'", map = Q(dir / "map.BIN"), out = Q(dir / "out.BIN");
        for (const std::string& args : {"dump " + q, "dump --json " + q, "convert " + q + " -o " + out + " --to tava",
                                        "diff " + map + " " + q, "diff " + q + " " + map, "build " + q + " -o " + out}) {
            // The order of the redirections matters: standard error first goes where the output is
            // captured, then standard output is dropped. The other way round both would be lost
            // and r.out would be empty.
            const Result r = Shell(user + TESSERA_MAP + " " + args + " 2>&1 >/dev/null");
            EXPECT_EQ(r.status, 2) << args;
            EXPECT_EQ(r.out, "tessera-map: " + c.file + ": " + c.message + "\n") << args;
        }
        // For check the message is part of its report: it is on standard output and has no
        // "tessera-map: " in front, unlike the other commands.
        const Result check = Shell(user + TESSERA_MAP + " check " + q);
        EXPECT_EQ(check.status, 2);
        EXPECT_EQ(check.out, c.file + ": " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "out.BIN"));
    }
}

TEST(TesseraMap, PrettyJsonHasOneRecordALineAndBuildsTheSameMap)
{
    TempDir dir;
    TMapLists doc;
    // The last value is the object count, 2 here and 0 for the next template, so both 3D objects
    // belong to this one. That gives the text below a template with objects and one without.
    doc.listTemplates.push_back({3, 1, 0, 1, "A", "", "R", 0, 2});
    doc.listTemplates.push_back({4, 0, 0, 0, "", "", "", 2, 0});
    doc.list3DObjects = {{1, 2, 3, "o1"}, {4, 5, 6, "o2"}};
    doc.listKeysites = {{0, 1.5f, 2.5f}, {1, 3, 4}};
    doc.listSAMs = {{5, 6}};
    TQuietEvents events;
    ASSERT_TRUE(SaveMap((dir / "m.BIN").string(), doc, 1, events));

    const Result pretty = Tool("dump --json --pretty " + Q(dir / "m.BIN"));
    ASSERT_EQ(pretty.status, 0);
    // The whole text is compared, so key order, indentation and line breaks are all fixed. A
    // template with objects spans several lines, one for each object; a template without any
    // closes on its own line, and an empty list stays "[]" beside its key.
    EXPECT_EQ(pretty.out,
              "{\n"
              "  \"format\": \"tessera-map\",\n"
              "  \"version\": 1,\n"
              "  \"variant\": \"miro\",\n"
              "  \"templates\": [\n"
              "    {\"objectCount\":2,\"type\":3,\"appFlag\":1,\"appName\":\"A\",\"baseFlag\":0,\"baseName\":\"\","
              "\"routeFlag\":1,\"routeName\":\"R\",\"objects\":[\n"
              "      {\"x\":1,\"z\":2,\"heading\":3,\"name\":\"o1\"},\n"
              "      {\"x\":4,\"z\":5,\"heading\":6,\"name\":\"o2\"}\n"
              "    ]},\n"
              "    {\"objectCount\":0,\"type\":4,\"appFlag\":0,\"appName\":\"\",\"baseFlag\":0,\"baseName\":\"\","
              "\"routeFlag\":0,\"routeName\":\"\",\"objects\":[]}\n"
              "  ],\n"
              "  \"keysites\": [\n"
              "    {\"template\":0,\"x\":1.5,\"z\":2.5},\n"
              "    {\"template\":1,\"x\":3,\"z\":4}\n"
              "  ],\n"
              "  \"airbases\": [],\n"
              "  \"sams\": [\n"
              "    {\"x\":5,\"z\":6}\n"
              "  ]\n"
              "}\n");
    WriteFileBytes(dir / "p.json", Bytes(pretty.out.begin(), pretty.out.end()));
    EXPECT_EQ(Tool("build " + Q(dir / "p.json") + " -o " + Q(dir / "p.BIN")).status, 0);
    EXPECT_EQ(ReadFileBytes(dir / "p.BIN"), ReadFileBytes(dir / "m.BIN"));
    // --pretty is a form of --json only.
    EXPECT_EQ(Tool("dump --pretty " + Q(dir / "m.BIN") + " 2>/dev/null").status, 2);
    // Asking for two forms at once is refused even though --json is among them.
    EXPECT_EQ(Tool("dump --text --json --pretty " + Q(dir / "m.BIN") + " 2>/dev/null").status, 2);
}

TEST(TesseraMap, BuildWorksOutAMissingObjectCountAndRefusesAWrongOne)
{
    TempDir dir;
    WriteFileBytes(dir / "m.BIN", MiroExample());
    const std::string json = Tool("dump --json " + Q(dir / "m.BIN")).out;
    const std::string key = "\"objectCount\":1,";
    // Stops here if the dump's spelling changes: with no match, find gives npos, and erase and
    // replace would throw. The key includes its comma, so cutting it out leaves valid JSON.
    ASSERT_NE(json.find(key), std::string::npos) << json;

    std::string without = json;
    without.erase(without.find(key), key.size());
    WriteFileBytes(dir / "without.json", Bytes(without.begin(), without.end()));
    EXPECT_EQ(Tool("build " + Q(dir / "without.json") + " -o " + Q(dir / "w.BIN")).status, 0);
    EXPECT_EQ(ReadFileBytes(dir / "w.BIN"), MiroExample());

    std::string wrong = json;
    // The template still lists one object, so a count of 2 contradicts it. The count may be left
    // out, but when given it must match, and on a mismatch no output file is made.
    wrong.replace(wrong.find(key), key.size(), "\"objectCount\":2,");
    WriteFileBytes(dir / "wrong.json", Bytes(wrong.begin(), wrong.end()));
    const Result r = Shell(std::string(TESSERA_MAP) + " build " + Q(dir / "wrong.json") + " -o " + Q(dir / "x.BIN") + " 2>&1");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("objectCount 2 disagrees with the 1 objects given"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.BIN"));
}

TEST(TesseraMap, HelpNamesWhereTheSchemaAndTheGitNotesAre)
{
    // Only the end of the path is checked, so the test holds for whichever folder the program is
    // installed under.
    for (const char* args : {"--help", "dump --help", "build --help"})
        EXPECT_NE(Tool(args).out.find("/share/doc/tessera-editor/tessera-map.schema.json"), std::string::npos) << args;
    EXPECT_NE(Tool("--help").out.find("/share/doc/tessera-editor/git.md"), std::string::npos);
}

} // namespace
