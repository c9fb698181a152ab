/*
 * Tests the map tools, in large part by holding them against one another: a document is loaded
 * from disk and from memory, saved, dumped as text and JSON, read back, diffed and walked, and the
 * answers must agree. Load and Save go through real files in a scratch folder, and Loaded carries
 * the document, its variant and the load result on into views, dumps and diffs. Other tests take
 * one piece at a time and compare it with spelled-out results. A few pick fixtures by index, so
 * the order of Fixtures() matters to them.
 */
#include "Fixtures.h"
#include "support/Recorder.h"
#include "interchange/Align.h"
#include "interchange/Blocks.h"
#include "interchange/JsonForm.h"
#include "interchange/MapDiff.h"
#include "tools/MapWalk.h"
#include "tools/SelfCheck.h"
#include "interchange/TextForm.h"
#include "interchange/Values.h"
#include "interchange/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Saves sync to disk; on tmpfs that is free, which keeps the many saves
// below fast.
class FastDir : public TempDir {
public:
    // The base class has already made a folder by the time this body runs. It is given up only
    // once mkdtemp has succeeded, so where /dev/shm is missing or not writable the tests go on in
    // the ordinary temporary folder.
    FastDir()
    {
        // An array and not a pointer to the literal, because mkdtemp writes the chosen name over
        // the X's.
        char tmpl[] = "/dev/shm/tessera-tools-XXXXXX";
        if (mkdtemp(tmpl)) {
            std::filesystem::remove_all(path);
            path = tmpl;
        }
    }
};

// What one load produced, kept together because the dumps and saves need the variant as well as
// the lists. The result must be looked at separately: a load that stops early still hands back a
// Loaded.
struct Loaded {
    TMapLists doc;
    int32_t routeFormat = 1;
    TLoadResult result{};
};

// Goes through a file named m.bin, which the next load in the same folder overwrites. The default
// argument makes a new folder per call, which lives until the end of the calling expression; loops
// over many prefixes pass their own folder to avoid that.
Loaded Load(const Bytes& bytes, const TempDir& dir = FastDir())
{
    WriteFileBytes(dir / "m.bin", bytes);
    Loaded l;
    TQuietEvents q;
    l.result = LoadMap((dir / "m.bin").string(), l.doc, l.routeFormat, q);
    return l;
}

// The failed-save check is an EXPECT because gtest's ASSERT macros need a function returning void.
// After a failure the test is marked failed, but the read below still runs.
Bytes Save(const TMapLists& doc, int32_t routeFormat)
{
    FastDir dir;
    TQuietEvents q;
    EXPECT_TRUE(SaveMap((dir / "s.bin").string(), doc, routeFormat, q));
    return ReadFileBytes(dir / "s.bin");
}

// Ignores the load result, so it suits input that is known to load; for other bytes it dumps
// whatever the loader left in the document.
std::string Text(const Bytes& bytes)
{
    const Loaded l = Load(bytes);
    return interchange::TextDump(interchange::TSavedView(l.doc, l.routeFormat));
}

// build(dump --json F) == save(load F); the walk stops where the loader does.
TEST(ToolsPromises, HoldOnEveryFixture)
{
    FastDir scratch;
    for (const Fixture& f : Fixtures()) {
        const Loaded l = Load(f.bytes);
        // SelfCheck answers with a description of the first thing wrong, so an empty string means
        // that it passed. Fixtures that do not load go through it too; only the JSON round trip
        // below is limited to those that do.
        EXPECT_EQ(tools::SelfCheck(std::string_view(f.bytes.data(), f.bytes.size()), l.result, l.doc, l.routeFormat,
                                   scratch.path.string()),
                  "")
            << f.name;
        if (l.result != TLoadResult::Loaded)
            continue;
        // The same through the public pieces, so a broken SelfCheck cannot hide a fault.
        const std::string json = interchange::JsonText(l.doc, l.routeFormat);
        TMapLists rebuilt;
        // Starts at a value that is no variant, so a ReadJson that forgot to set it would not pass
        // by luck.
        int32_t format = -1;
        interchange::TJsonError error;
        ASSERT_TRUE(interchange::ReadJson(json.data(), json.size(), rebuilt, format, error)) << f.name << error.Text();
        // The rebuilt document is compared by its saved bytes and not field by field, since the
        // promise is about the file: parts of a document that a save drops may differ.
        EXPECT_EQ(Save(rebuilt, format), Save(l.doc, l.routeFormat)) << f.name;
    }
}

TEST(ToolsPromises, WalkAndLoaderAgreeOnEveryPrefix)
{
    FastDir scratch;
    // The loop includes n equal to the full size, so each fixture is also checked uncut. A file of
    // 99 bytes gives 100 loads, which is why they share one scratch folder.
    for (const Fixture& f : Fixtures())
        for (size_t n = 0; n <= f.bytes.size(); ++n) {
            const Bytes prefix(f.bytes.begin(), f.bytes.begin() + long(n));
            const Loaded l = Load(prefix, scratch);
            EXPECT_EQ(tools::SelfCheck(std::string_view(prefix.data(), n), l.result, l.doc, l.routeFormat,
                                       scratch.path.string()),
                      "")
                << f.name << " cut to " << n;
        }
}

// The memory fuzzer loads and saves without files: on every fixture and
// every prefix of it, memory must give what the file gives, events included,
// and the self-check must hold with its saves in memory too.
TEST(MemoryStreams, LoadAndSaveAsTheFileStreamsDo)
{
    FastDir scratch;
    for (const Fixture& f : Fixtures())
        for (size_t n = 0; n <= f.bytes.size(); ++n) {
            SCOPED_TRACE(f.name + " cut to " + std::to_string(n));
            const std::string_view bytes(f.bytes.data(), n);
            WriteFileBytes(scratch / "m.bin", Bytes(bytes.begin(), bytes.end()));
            TMapLists fromFile, fromMemory;
            // Both start at the same odd value. If just one of the loaders writes the variant, or
            // they write it on different paths, the comparison below shows it; if neither touches
            // it, both stay 7 and agree.
            int32_t fileFormat = 7, memoryFormat = 7;
            Recorder fileEvents, memoryEvents;
            const TLoadResult fileResult = LoadMap((scratch / "m.bin").string(), fromFile, fileFormat, fileEvents);
            // Stops the test on a mismatch, because the documents and events of two loads that
            // ended differently are not worth comparing.
            ASSERT_EQ(LoadMapBytes(bytes, fromMemory, memoryFormat, memoryEvents), fileResult);
            EXPECT_TRUE(SameDocument(fromMemory, fromFile));
            EXPECT_EQ(memoryFormat, fileFormat);
            EXPECT_EQ(memoryEvents.messages, fileEvents.messages);
            EXPECT_EQ(memoryEvents.cleared, fileEvents.cleared);
            EXPECT_EQ(memoryEvents.formatChanges, fileEvents.formatChanges);
            EXPECT_EQ(tools::SelfCheck(bytes, fileResult, fromFile, fileFormat, ""), "");
            // Saves under both variants whatever the file itself was, and also after a load that
            // failed, so partly filled documents go through both savers as well.
            for (int32_t variant : {0, 1}) {
                const Bytes saved = Save(fromFile, variant);
                EXPECT_EQ(SaveMapBytes(fromFile, variant), std::string(saved.begin(), saved.end()))
                    << "variant " << variant;
            }
        }
}

// One block is formatted on the caller's thread, more on several: either
// way every block comes out once, in order, and a failed put stops the rest.
TEST(Blocks, WrittenInOrderAndStoppedByAFailedPut)
{
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(100)})
        for (size_t failAt : {size_t(0), count / 2, count}) {
            SCOPED_TRACE("count " + std::to_string(count) + ", put fails at " + std::to_string(failAt));
            std::string out;
            size_t puts = 0;
            const auto newFormatter = [] {
                return interchange::TBlockFormatter([](size_t b, std::string& text) { text += std::to_string(b) + ";"; });
            };
            const bool ok = interchange::WriteBlocksInOrder(count, newFormatter, [&](std::string_view text) {
                // Counts the call before deciding, so the refused put is included in puts although
                // its text is not added to out.
                if (puts++ == failAt)
                    return false;
                out += text;
                return true;
            });
            std::string expected;
            for (size_t b = 0; b < std::min(count, failAt); ++b)
                expected += std::to_string(b) + ";";
            // With count 7 and failAt 3 the output is "0;1;2;", the fourth put is refused, ok is
            // false and puts is 4. With failAt 7 no put is refused, ok is true and puts is 7. The
            // count also proves that each block arrives in a put of its own.
            EXPECT_EQ(ok, failAt >= count);
            EXPECT_EQ(out, expected);
            EXPECT_EQ(puts, std::min(count, failAt + 1));
        }
}

// Dumps are equal exactly when the saves are and the editor holds the same
// variant, over every pair of fixtures.
TEST(TextDump, EqualExactlyWhenSavesAreEqual)
{
    std::vector<std::pair<std::string, std::string>> dumps; // fixture, dump
    std::vector<Bytes> saves;
    // Kept beside the saves because equal bytes do not imply an equal variant: documents that save
    // alike can still be held as different variants, and the dump's first line tells them apart.
    std::vector<int32_t> variants;
    for (const Fixture& f : Fixtures()) {
        const Loaded l = Load(f.bytes);
        dumps.emplace_back(f.name, interchange::TextDump(interchange::TSavedView(l.doc, l.routeFormat)));
        saves.push_back(Save(l.doc, l.routeFormat));
        variants.push_back(l.routeFormat);
    }
    // Compares each unordered pair once. The two sides are both booleans, so the test fails when
    // dumps differ for equal saves as well as when they agree for different ones.
    for (size_t i = 0; i < dumps.size(); ++i)
        for (size_t j = i + 1; j < dumps.size(); ++j)
            EXPECT_EQ(dumps[i].second == dumps[j].second, saves[i] == saves[j] && variants[i] == variants[j])
                << dumps[i].first << " vs " << dumps[j].first;

    // The pairs that matter, spelled out so that the table above cannot pass
    // by having every dump differ.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } pairs[] = {
        {"min-count", "zeros", false}, // the same bytes saved, but the editor shows MIRO for one
        {"nul-name", "cut-name", true},
        {"negative-counts", "zero-counts-after-negative-objects", true},
        {"trailing-bytes", "miro-example", true},
        {"minus-zero", "plus-zero", false},
        {"nan-a", "nan-b", false},
        {"flag-5", "flag-1", false},
    };
    // A misspelt fixture name is reported as a failure of its own. Without that, two unknown names
    // would both give an empty string and compare as equal.
    const auto dumpOf = [&](const std::string& name) {
        for (const auto& [n, d] : dumps)
            if (n == name)
                return d;
        ADD_FAILURE() << "no fixture " << name;
        return std::string();
    };
    for (const auto& p : pairs)
        EXPECT_EQ(dumpOf(p.a) == dumpOf(p.b), p.same) << p.a << " vs " << p.b;
}

// Pins the text format literally, as the sections, the order of fields and the numbering are all
// part of it. An object is numbered by its template and its place there, as in 0.0, while the
// other records carry one index per section.
TEST(TextDump, WritesEveryFieldOnOneLinePerRecord)
{
    EXPECT_EQ(Text(MiroExample()),
              "tessera-map text 1 variant=miro\n"
              "template 0 objects=1 type=3 app=1 app-name=\"AB\" base=0 route=1 route-name=\"R\"\n"
              "object 0.0 x=10 z=-20 heading=90 name=\"T1\"\n"
              "keysite 0 template=0 x=1.5 z=2.5\n"
              "airbase 0 x=3 z=4 name=\"AF\"\n"
              "sam 0 x=5 z=6\n");
    // Returns line n counted from 0, without its newline. The text must have more than n lines.
    const auto line = [](const std::string& text, int n) {
        size_t from = 0;
        for (; n > 0; --n)
            from = text.find('\n', from) + 1;
        return text.substr(from, text.find('\n', from) - from);
    };
    EXPECT_EQ(line(Text(TavaExample()), 0), "tessera-map text 1 variant=tava");
    EXPECT_EQ(line(Text(TavaExample()), 1), "template 0 objects=1 type=3 app=1 app-name=\"AB\" base=0");
    // a name longer than the writer's buffer
    const std::string longName = std::string(300000, 'n') + "\x01";
    EXPECT_EQ(line(Text(OneTemplate(1, longName)), 1),
              "template 0 objects=0 type=7 app=1 app-name=\"" + std::string(300000, 'n') + "\\x01\" base=0");
    // The length is given so that the six bytes are taken exactly as listed. A quote and a
    // backslash get a backslash before them; the control byte, 0x7f and 0xff come out as \x with
    // two hex digits.
    EXPECT_EQ(line(Text(OneTemplate(1, std::string("a\"\\\x01\x7f\xff", 6))), 1),
              "template 0 objects=0 type=7 app=1 app-name=\"a\\\"\\\\\\x01\\x7f\\xff\" base=0");
}

// Both dump commands format blocks of records on several threads; what they
// write must be the sequential dump, block for block in order.
TEST(Dumps, WriteALargeDocumentInOrderAndStopOnAFailedWrite)
{
    TMapLists doc;
    // A fixed seed, so a failure comes back on the next run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-50000, 50000);
    for (int t = 0; t < 3; ++t) {
        TPopTemplate pt;
        pt.ObjectCount = 20000 + t;
        pt.Type = t;
        pt.HasAppObject = 1;
        pt.AppObject = "app\xe9" + std::to_string(t);
        // Must be taken before the objects are added: a template's objects are a run in one shared
        // list, found by its first index and its count. The three runs start at 0, 20000 and
        // 40001.
        pt.FirstObject = Count(doc.list3DObjects);
        for (int k = 0; k < pt.ObjectCount; ++k)
            doc.list3DObjects.push_back({coord(rng), coord(rng), coord(rng), "obj" + std::to_string(k)});
        doc.listTemplates.push_back(pt);
    }
    for (int i = 0; i < 40000; ++i)
        doc.listKeysites.push_back({i % 3, coord(rng), coord(rng)});
    doc.listAirbases.push_back({1, 2, "base"});
    for (int i = 0; i < 17000; ++i)
        doc.listSAMs.push_back({coord(rng), coord(rng)});
    const interchange::TSavedView view(doc, 1);
    const std::string text = interchange::TextDump(view), json = interchange::JsonText(doc, 1);
    // One header line and one line per record. The objects are 20000 + 20001 + 20002 = 60003.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 3 + 60003 + 40000 + 1 + 17000);
    TMapLists back;
    int32_t format = 0;
    interchange::TJsonError error;
    ASSERT_TRUE(interchange::ReadJson(json.data(), json.size(), back, format, error)) << error.Text();
    // Compared inside EXPECT_TRUE, here and below, so that a mismatch does not print two dumps of
    // many thousand lines.
    EXPECT_TRUE(interchange::TextDump(interchange::TSavedView(back, format)) == text) << "the JSON does not read back";

    // Runs a writer on a temporary file and returns what landed in it. The size is taken from the
    // position the writer leaves behind, so ftell has to come before rewind. The file vanishes
    // when it is closed.
    const auto written = [](const std::function<bool(std::FILE*)>& write) {
        std::FILE* f = std::tmpfile();
        EXPECT_TRUE(f && write(f));
        std::string all(f ? size_t(std::ftell(f)) : 0, '\0');
        if (f) {
            std::rewind(f);
            EXPECT_EQ(std::fread(all.data(), 1, all.size(), f), all.size());
            std::fclose(f);
        }
        return all;
    };
    EXPECT_TRUE(written([&](std::FILE* f) { return interchange::WriteText(view, f); }) == text) << "text dump differs";
    EXPECT_TRUE(written([&](std::FILE* f) { return interchange::WriteJson(doc, 1, f); }) == json) << "JSON dump differs";

    // The device opens normally, but writing to it fails as on a full disk, so the error comes up
    // during output and must reach the return value.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(interchange::WriteText(view, full));
    EXPECT_FALSE(interchange::WriteJson(doc, 1, full));
    std::fclose(full);
}

// check and build read their input whole: a regular file in one mapping,
// anything else in pieces.
TEST(WholeFile, ReadsFilesAndPipesToTheEnd)
{
    const TempDir dir;
    // Larger than a pipe holds by default on Linux, so one write cannot finish before the reader
    // has begun. The loop puts other byte values into every seventh place, zeros among them, which
    // means the size cannot be found by looking for a NUL.
    std::string big(300000, 'x');
    for (size_t i = 0; i < big.size(); i += 7)
        big[i] = char(i);
    // The empty content matters by itself: mmap refuses a length of zero, yet Read must succeed
    // and still give a terminating NUL.
    for (const std::string& content : {std::string(), std::string("{}"), big}) {
        WriteFileBytes(dir / "f", Bytes(content.begin(), content.end()));
        const int fd = ::open((dir / "f").c_str(), O_RDONLY);
        interchange::TWholeFile file;
        ASSERT_TRUE(file.Read(fd));
        ::close(fd);
        // Looks at the data after the descriptor is closed, so the contents must not depend on it
        // staying open.
        EXPECT_TRUE(std::string_view(file.Data(), file.Size()) == content) << content.size();
        EXPECT_EQ(file.Data()[file.Size()], '\0');

        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        // Writing needs a thread of its own, as the large content would block this one until
        // somebody reads. Closing the write end afterwards is what lets the reader see the end of
        // the input.
        std::thread writer([&] {
            EXPECT_EQ(::write(pipeFds[1], content.data(), content.size()), ssize_t(content.size()));
            ::close(pipeFds[1]);
        });
        interchange::TWholeFile piped;
        // Not an ASSERT: returning from here would destroy a thread that has not been joined, and
        // that ends the whole program.
        EXPECT_TRUE(piped.Read(pipeFds[0]));
        writer.join();
        ::close(pipeFds[0]);
        EXPECT_TRUE(std::string_view(piped.Data(), piped.Size()) == content) << content.size();
        EXPECT_EQ(piped.Data()[piped.Size()], '\0');
    }
    // Opening a folder read-only succeeds, so it is Read that has to refuse it. errno is checked
    // before close, which could change it.
    const int fd = ::open(dir.path.c_str(), O_RDONLY);
    interchange::TWholeFile folder;
    EXPECT_FALSE(folder.Read(fd));
    EXPECT_EQ(errno, EISDIR);
    ::close(fd);
}

TEST(Values, FloatsReadBackToTheSameBits)
{
    const uint32_t samples[] = {0x00000000, 0x80000000, 0x00000001, 0x7f7fffff, 0xff7fffff, 0x3dcccccd, 0x7f800000,
                                0xff800000, 0x7fc00000, 0xffc00001, 0x7f800001, 0x4b000001};
    for (uint32_t bits : samples) {
        const float f = FloatFromBits(bits);
        // Not one of the samples, so a ParseFloat that returns true without storing a value is
        // caught.
        float back = 1.5f;
        const std::string text = interchange::FloatText(f);
        ASSERT_TRUE(interchange::ParseFloat(text, back)) << text;
        // Compares bits because == will not do here: a NaN is unequal to itself, and -0 equals 0.
        EXPECT_TRUE(interchange::SameBits(f, back)) << text;
    }
    EXPECT_EQ(interchange::FloatText(-0.0f), "-0");
    EXPECT_EQ(interchange::FloatText(0.1f), "0.1");
    EXPECT_EQ(interchange::FloatText(FloatFromBits(0xffc00001)), "nan:0xffc00001");
    float f = 0;
    // 1e39 is above the largest float, 0x7f800000 is the pattern of infinity and not of a NaN, and
    // 0x7fc0000 is one hex digit short. The rest are spellings that a more lenient parser such as
    // strtof would take at least in part.
    for (const char* bad : {"1e39", "nan", "nan:0x7f800000", "nan:0x7fc0000", "0x10", "+1", "", "1,5", " 1"})
        EXPECT_FALSE(interchange::ParseFloat(bad, f)) << bad;
}

// One edit to a good dump and the error it must cause. The path has to match exactly, while the
// fault need only be contained in the message.
struct JsonCase {
    const char* from; // replaced in the miro example's dump
    const char* to;
    const char* path;
    const char* fault;
};

// Each case damages one spot, so the error can have just one cause. Replacing "type":3 by
// "type":2147483648, one past the largest int32, must name $.templates[0].type; removing the field
// names the template instead, as there is no field left to point to.
TEST(JsonForm, RefusesBadInputNamingThePathAndTheFault)
{
    const Loaded l = Load(MiroExample());
    const std::string good = interchange::JsonText(l.doc, l.routeFormat);
    const JsonCase cases[] = {
        {"\"type\":3,", "", "$.templates[0]", "missing field \"type\""},
        {"\"type\":3", "\"type\":\"3\"", "$.templates[0].type", "expected an integer"},
        {"\"type\":3", "\"type\":2147483648", "$.templates[0].type", "outside int32"},
        {"\"type\":3", "\"type\":3.0", "$.templates[0].type", "expected an integer"},
        {"\"x\":10", "\"x\":1e39", "$.templates[0].objects[0].x", "outside float32"},
        {"\"x\":10", "\"x\":\"10\"", "$.templates[0].objects[0].x", "expected a number"},
        {"\"x\":10", "\"x\":null", "$.templates[0].objects[0].x", "expected a number"},
        {"\"name\":\"T1\"", "\"name\":\"T\\u0100\"", "$.templates[0].objects[0].name", "above U+00FF"},
        {"\"name\":\"T1\"", "\"name\":\"T\xc3(\"", "$.templates[0].objects[0].name", "not UTF-8"},
        {"\"name\":\"T1\"", "\"name\":\"T\x80\"", "$.templates[0].objects[0].name", "not UTF-8"},
        {"\"objectCount\":1", "\"objectCount\":2", "$.templates[0]", "disagrees with the 1 objects given"},
        {"\"objectCount\":1", "\"objectCount\":-1", "$.templates[0]", "disagrees"},
        {"\"variant\":\"miro\"", "\"variant\":\"MIRO\"", "$.variant", "expected \"tava\" or \"miro\""},
        {"\"version\":1", "\"version\":2", "$.version", "unsupported version"},
        {"\"format\":\"tessera-map\"", "\"format\":\"other\"", "$.format", "not a \"tessera-map\""},
        {"\"sams\":[", "\"sams\":[[],", "$.sams[0]", "expected an object"},
        {"\"sams\":[{", "\"sams\":[{\"y\":1,", "$.sams[0].y", "unknown field"},
        {"\"sams\":[{", "\"sams\":[{\"x\":1,", "$.sams[0].x", "duplicate field"},
        {"\"keysites\":[{\"template\":0", "\"keysites\":[{\"template\":true", "$.keysites[0].template",
         "expected an integer"},
        {"\"airbases\":[", "\"airbases\":{", "$.airbases", "expected an array"},
        {"\"sams\":[{", "\"sams\":[{,", "$.sams[0]", "JSON syntax error at byte"},
        {"{\"format\"", "[{\"format\"", "$", "expected an object"},
    };
    for (const JsonCase& c : cases) {
        std::string bad = good;
        // Takes the first match, so a search text must occur first at the record meant: "x":10
        // finds the object and not a later section. The check below catches a case whose text no
        // longer occurs in the dump.
        const size_t at = bad.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        bad.replace(at, std::strlen(c.from), c.to);
        // Starts as a filled copy, not empty, so that the last check proves ReadJson clears the
        // document when it fails.
        TMapLists doc = l.doc;
        int32_t format = 5;
        interchange::TJsonError error;
        EXPECT_FALSE(interchange::ReadJson(bad.data(), bad.size(), doc, format, error)) << bad;
        EXPECT_EQ(error.path, c.path) << bad;
        EXPECT_NE(error.fault.find(c.fault), std::string::npos) << error.fault << " in " << bad;
        EXPECT_TRUE(doc.listTemplates.empty() && doc.listSAMs.empty()) << "nothing half-read is kept";
    }
    TMapLists doc;
    int32_t format = 0;
    interchange::TJsonError error;
    // A whole valid document followed by a NUL and more text. A parser that took the NUL for the
    // end would accept it; the given size has to decide.
    const std::string withNul = good + std::string(1, '\0') + "{}";
    EXPECT_FALSE(interchange::ReadJson(withNul.data(), withNul.size(), doc, format, error));
    // nesting far deeper than a map has is refused before the parser descends
    const std::string deep(1'000'000, '[');
    // The brackets are tried at the top, where a number belongs and where a list belongs, so the
    // depth limit cannot depend on one route through the reader. A million levels of recursion
    // would exhaust the stack.
    for (const std::string& bad : {deep, "{\"templates\":[{\"objects\":[{\"x\":" + deep, "{\"sams\":" + deep}) {
        EXPECT_FALSE(interchange::ReadJson(bad.data(), bad.size(), doc, format, error));
        EXPECT_FALSE(error.fault.empty());
    }
}

TEST(JsonForm, KeepsNonFiniteFloatsAndEveryNameByte)
{
    // Picked by index; the next line checks the name, so a fixture inserted earlier in the list
    // fails here plainly and not in some odd comparison.
    const Loaded infinities = Load(Fixtures()[18].bytes);
    ASSERT_EQ(Fixtures()[18].name, "infinities");
    const std::string json = interchange::JsonText(infinities.doc, infinities.routeFormat);
    EXPECT_NE(json.find("{\"x\":\"inf\",\"z\":\"-inf\"}"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"x\":1e-45,\"z\":3.4028235e+38}"), std::string::npos) << json;

    std::string bytes;
    // Starts at 1 because a name is cut at its first NUL on save. The bytes travel as the
    // characters U+0001 to U+00FF and must come back as the same single bytes.
    for (int c = 1; c < 256; ++c)
        bytes += char(c);
    const Loaded names = Load(OneTemplate(1, bytes));
    const std::string text = interchange::JsonText(names.doc, names.routeFormat);
    EXPECT_NE(text.find("\"appName\":\"\\u0001"), std::string::npos);
    EXPECT_NE(text.find("\xc3\xbf\",\"baseFlag\""), std::string::npos) << "byte 0xFF is U+00FF in UTF-8";
    TMapLists back;
    int32_t format = 0;
    interchange::TJsonError error;
    ASSERT_TRUE(interchange::ReadJson(text.data(), text.size(), back, format, error)) << error.Text();
    EXPECT_EQ(back.listTemplates.at(0).AppObject, bytes);
}

// Aligns two strings character by character, so that short words can stand for lists of records.
std::vector<interchange::THunk> AlignStrings(const std::string& a, const std::string& b, size_t maxEdits = interchange::kMaxEdits)
{
    return interchange::Align(a.size(), b.size(), [&](size_t i, size_t j) { return a[i] == b[j]; }, maxEdits);
}

// A hunk says that a[aFrom, aTo) is replaced by b[bFrom, bTo), and what lies between hunks is
// equal. For abXcdYef and abcdZef, {2, 3, 2, 2} drops the X with nothing in its place, and {5, 6,
// 4, 5} turns Y into Z; b's positions lag by one after the first.
TEST(Align, FindsTheShortestEdits)
{
    using H = interchange::THunk;
    const struct {
        const char* a;
        const char* b;
        std::vector<H> hunks;
    } cases[] = {
        {"", "", {}},
        {"abc", "abc", {}},
        {"", "ab", {{0, 0, 0, 2}}},
        {"abc", "", {{0, 3, 0, 0}}},
        {"abcde", "abde", {{2, 3, 2, 2}}},
        {"abcde", "abXde", {{2, 3, 2, 3}}},
        {"abXcdYef", "abcdZef", {{2, 3, 2, 2}, {5, 6, 4, 5}}},
        {"xaaaay", "aaaa", {{0, 1, 0, 0}, {5, 6, 4, 4}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlignStrings(c.a, c.b), c.hunks) << c.a << " / " << c.b;
    // Only one letter can be kept here, so the shortest script takes ten edits, far over the limit
    // of 2. The strings share no first or last letter, so the single block covers both entirely.
    EXPECT_EQ(AlignStrings("abcdef", "fedcba", 2), (std::vector<H>{{0, 6, 0, 6}}))
        << "past the limit the middle is one block";
}

// The number of kept records equals the LCS length found by the quadratic
// textbook method.
TEST(Align, KeepsALongestCommonSubsequence)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::string a, b;
        // Lengths run from 0 to 11 over three letters: empty strings turn up, and repeated letters
        // give many equally good alignments. The kept count is therefore compared, not the hunks
        // themselves.
        for (size_t i = rng() % 12; i > 0; --i)
            a += char('a' + rng() % 3);
        for (size_t i = rng() % 12; i > 0; --i)
            b += char('a' + rng() % 3);
        std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
        for (size_t i = 1; i <= a.size(); ++i)
            for (size_t j = 1; j <= b.size(); ++j)
                lcs[i][j] = a[i - 1] == b[j - 1] ? lcs[i - 1][j - 1] + 1 : std::max(lcs[i - 1][j], lcs[i][j - 1]);
        size_t removed = 0, added = 0;
        std::string aKept, bKept;
        size_t ai = 0, bi = 0;
        for (const interchange::THunk& h : AlignStrings(a, b)) {
            // Collects the stretch before each hunk from both strings, which needs the hunks in
            // ascending order. For abcde and abde the hunk {2, 3, 2, 2} leaves ab and de on both
            // sides: one removed, and 5 - 1 = 4 is the length of the common subsequence.
            aKept += a.substr(ai, h.aFrom - ai);
            bKept += b.substr(bi, h.bFrom - bi);
            removed += h.aTo - h.aFrom;
            added += h.bTo - h.bFrom;
            ai = h.aTo, bi = h.bTo;
        }
        aKept += a.substr(ai);
        bKept += b.substr(bi);
        EXPECT_EQ(aKept, bKept) << a << " / " << b;
        EXPECT_EQ(a.size() - removed, size_t(lcs[a.size()][b.size()])) << a << " / " << b;
        EXPECT_EQ(b.size() - added, size_t(lcs[a.size()][b.size()])) << a << " / " << b;
    }
}

TEST(MapDiff, ReportsRecordsNotPositions)
{
    TMapLists a;
    for (int i = 0; i < 100000; ++i)
        a.listKeysites.push_back({i % 7, float(i), float(-i)});
    a.listSAMs = {{1, 2}, {3, 4}, {5, 6}};
    TMapLists b = a;
    // Moves 49999 later keysites down by one place. The diff must still show one removed record;
    // comparing index by index would report them all.
    b.listKeysites.erase(b.listKeysites.begin() + 50000);
    b.listSAMs[1].Z = -4;
    b.listSAMs.push_back({7, 8});

    const interchange::TSavedView va(a, 0), vb(b, 0);
    const interchange::TMapDiff d = interchange::DiffMaps(va, vb);
    EXPECT_FALSE(d.Same());
    // Removed records carry their old index and added ones their new index. The template is 6
    // because 50000 % 7 is 6.
    EXPECT_EQ(interchange::DiffText(d, va, vb), "- keysite 50000: template=6 x=50000 z=-50000\n"
                                          "~ sam 1: z 4 -> -4\n"
                                          "+ sam 3: x=7 z=8\n");
    EXPECT_EQ(interchange::DiffJson(d, va, vb),
              "{\"format\":\"tessera-map-diff\",\"version\":1,\"variant\":{\"old\":\"tava\",\"new\":\"tava\"},"
              "\"changes\":[{\"change\":\"removed\",\"section\":\"keysite\",\"old\":\"keysite 50000\",\"fields\":"
              "{\"template\":\"6\",\"x\":\"50000\",\"z\":\"-50000\"}},{\"change\":\"changed\",\"section\":\"sam\","
              "\"old\":\"sam 1\",\"new\":\"sam 1\",\"fields\":{\"z\":{\"old\":\"4\",\"new\":\"-4\"}}},{\"change\":"
              "\"added\",\"section\":\"sam\",\"new\":\"sam 3\",\"fields\":{\"x\":\"7\",\"z\":\"8\"}}]}\n");
    EXPECT_TRUE(interchange::DiffMaps(va, va).Same());
}

TEST(MapDiff, ComparesWhatTheSaveWrites)
{
    const auto diff = [](const Bytes& x, const Bytes& y) {
        const Loaded a = Load(x), b = Load(y);
        const interchange::TSavedView va(a.doc, a.routeFormat), vb(b.doc, b.routeFormat);
        return interchange::DiffText(interchange::DiffMaps(va, vb), va, vb);
    };
    EXPECT_EQ(diff(OneTemplate(1, std::string("ab\0c", 4)), OneTemplate(1, "ab")), "");
    // Sixteen zero bytes are four zero counts. The other file has a negative template count in the
    // first place, and the diff is empty although the input bytes differ.
    EXPECT_EQ(diff(Bytes(16, 0), MapBytes().i32(INT32_MIN).i32(0).i32(0).i32(0).bytes), "");
    // With flag 0 there is no name at all, which is shown as (none) and not as an empty string;
    // any nonzero flag, here 2, has one.
    EXPECT_EQ(diff(OneTemplate(0, ""), OneTemplate(2, "ab")),
              "~ template 0: app 0 -> 2 app-name (none) -> \"ab\"\n");
    // The route names a TAVA file does not store are listed, either way round;
    // a template without a route differs in the variant only.
    EXPECT_EQ(diff(MiroExample(), TavaExample()),
              "~ variant: miro -> tava\n~ template 0: route 1 -> (none) route-name \"R\" -> (none)\n");
    EXPECT_EQ(diff(TavaExample(), MiroExample()),
              "~ variant: tava -> miro\n~ template 0: route (none) -> 1 route-name (none) -> \"R\"\n");
    // The negative count marks the variant with route fields, so -1 is one template. Then come its
    // object count, type 7, three zero fields for approximation, base and route, and the three
    // empty sections.
    Bytes miroNoRoute = MapBytes().i32(-1).i32(0).i32(7).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).bytes;
    EXPECT_EQ(diff(miroNoRoute, OneTemplate(0, "")), "~ variant: miro -> tava\n");
    EXPECT_EQ(diff(SamsOnly({{-0.0f, 1}}), SamsOnly({{0.0f, 1}})), "~ sam 0: x -0 -> 0\n");
}

// Shared by both walk tests with different meanings: where the walk stops and the exact reason in
// the first, the place of the last warning and a part of its text in the second.
struct WalkCase {
    const char* name;
    Bytes bytes;
    int64_t offset;
    const char* text;
};

// The offset is where the unfinished field begins, not where the bytes run out. Cut to 50 bytes,
// the example still has the object's name length starting at 47, so 3 of its 4 bytes are left.
TEST(MapWalk, SaysWhereAndWhyReadingStops)
{
    const WalkCase cases[] = {
        {"empty", {}, 0, "template count: needs 4 bytes, 0 left"},
        {"inside the object name", Prefix(MiroExample(), 50), 47,
         "template 0, object 0, name length: needs 4 bytes, 3 left"},
        {"inside name bytes", Prefix(MiroExample(), 52), 51,
         "template 0, object 0, name bytes: needs 2 bytes, 1 left"},
        {"route name", Prefix(MiroExample(), 34), 34,
         "template 0, route name bytes: needs 1 bytes, 0 left"},
        {"last SAM", Prefix(MiroExample(), 98), 95, "SAM 0, Z: needs 4 bytes, 3 left"},
        {"airbase count", Prefix(MiroExample(), 70), 69,
         "airbase count: needs 4 bytes, 1 left"},
        {"negative name length", MapBytes().i32(0).i32(0).i32(1).f32(1).f32(2).i32(-4).bytes, 20,
         "airbase 0, name length: negative length -4"},
    };
    for (const WalkCase& c : cases) {
        const tools::TWalkResult r = tools::WalkMap(std::string_view(c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE(r.damaged) << c.name;
        EXPECT_EQ(r.stopOffset, c.offset) << c.name;
        EXPECT_EQ(r.stopWhat + ": " + r.stopWhy, c.text) << c.name;
    }
}

TEST(MapWalk, WarnsOfWhatTheEditorAcceptsSilently)
{
    const WalkCase cases[] = {
        {"template count", MapBytes().i32(INT32_MIN).i32(0).i32(0).i32(0).bytes, 0, "template count -2147483648"},
        {"flag", OneTemplate(5, "ab"), 12, "template 0, approximation flag 5 (means present; written back as 5)"},
        {"object count", MapBytes().i32(1).i32(-3).i32(2).i32(0).i32(0).i32(0).i32(0).i32(0).bytes, 4,
         "template 0, object count -3"},
        {"placement count", MapBytes().i32(0).i32(0).i32(0).i32(-2).bytes, 12, "SAM count -2 (no SAMs; written back as 0)"},
        {"NUL in a name", OneTemplate(1, std::string("ab\0cd", 5)), 22,
         "template 0, approximation name: NUL at byte 2 of 5 (the name is cut there on save)"},
        {"keysite template", Fixtures()[20].bytes, 20, "keysite 1, template number -1 outside the 0 templates"},
        {"trailing bytes", Fixtures()[13].bytes, 99, "3 bytes after the SAM section (dropped on save)"},
    };
    // The table above has already used these two by index. Checking their names before the loop
    // keeps a reordered fixture list from being taken for a fault in the walk.
    ASSERT_EQ(Fixtures()[20].name, "keysite-outside");
    ASSERT_EQ(Fixtures()[13].name, "trailing-bytes");
    for (const WalkCase& c : cases) {
        const tools::TWalkResult r = tools::WalkMap(std::string_view(c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE(r.damaged) << c.name;
        ASSERT_FALSE(r.warnings.empty()) << c.name;
        // Looks at the last warning, since a file may give others before it. The ASSERT above is
        // needed because back() on an empty list is undefined.
        const tools::TWalkIssue& w = r.warnings.back();
        EXPECT_EQ(w.offset, c.offset) << c.name;
        EXPECT_NE(w.text.find(c.text), std::string::npos) << w.text;
    }
    // NULs anywhere in short and long names, among bytes next to zero and with the top bit set
    for (size_t length : {1, 7, 8, 9, 16, 63, 64, 65, 200})
        for (size_t nul : {size_t(0), size_t(7), size_t(8), length - 1, length}) {
            if (nul > length)
                continue;
            std::string name(length, 'a');
            for (size_t i = 0; i < length; ++i)
                name[i] = "\x01\x80\xff\x7f"[i % 4];
            if (nul < length)
                name[nul] = '\0';
            const Bytes b = OneTemplate(1, name);
            const tools::TWalkResult r = tools::WalkMap(std::string_view(b.data(), b.size()));
            const std::string at = "length " + std::to_string(length) + ", NUL at " + std::to_string(nul);
            ASSERT_EQ(r.warningCount, nul < length ? 1 : 0) << at;
            if (nul < length) {
                // The name begins at byte 20, after the template count, object count, type, flag
                // and name length of 4 bytes each. A NUL at byte 7 is thus reported at 27.
                EXPECT_EQ(r.warnings[0].offset, int64_t(20 + nul)) << at;
                EXPECT_NE(r.warnings[0].text.find("NUL at byte " + std::to_string(nul) + " of " + std::to_string(length)),
                          std::string::npos) << r.warnings[0].text;
            }
        }
    for (const char* sound : {"miro-example", "tava-example", "zeros", "flag-1"})
        for (const Fixture& f : Fixtures())
            if (f.name == sound) {
                EXPECT_EQ(tools::WalkMap(std::string_view(f.bytes.data(), f.bytes.size())).warningCount, 0) << sound;
            }
}

} // namespace
