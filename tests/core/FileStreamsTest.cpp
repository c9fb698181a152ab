/*
 * Runs the file reader and writer on real files in temporary folders and compares what arrives
 * with bytes built by MapBytes. The reader tests call one read after another on the same file, so
 * a result also shows where the call before it left the position. The writer tests look at the
 * target before and after Commit, the call that replaces the old content, and count the files left
 * in the folder. Reads and writes report 1 for success and 0 for failure.
 */
#include "document/FileStreams.h"
#include "support/MapBytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(FileReader, ShortReadsReturnZeroAndKeepWhatArrived)
{
    TempDir dir;
    WriteFileBytes(dir / "f", MapBytes().i32(7).raw({'a', 'b', 'c'}).bytes);
    TFileReader r((dir / "f").string());
    ASSERT_TRUE(r.IsOpen());

    // The old content shows that a read of length 0 still empties the string.
    std::string buf = "old";
    EXPECT_EQ(r.ReadString(0, buf), 1);  // length 0 reads nothing
    EXPECT_EQ(buf, "");
    int32_t v = 0;
    EXPECT_EQ(r.ReadInt(v), 1);           // ...so the position did not move
    EXPECT_EQ(v, 7);
    // The int took 4 of the 7 bytes, so 3 are left. The short read hands them over and uses them
    // up, which is why the next int fails as well.
    EXPECT_EQ(r.ReadString(5, buf), 0);   // 3 of 5 bytes left
    EXPECT_EQ(buf, "abc");
    EXPECT_EQ(std::strlen(buf.c_str()), 3u);
    EXPECT_EQ(r.ReadInt(v), 0);
    EXPECT_EQ(r.ReadString(-1, buf), 0);
}

TEST(FileReader, IntWithTwoBytesLeftFails)
{
    TempDir dir;
    WriteFileBytes(dir / "f", MapBytes().raw({1, 2}).bytes);
    TFileReader r((dir / "f").string());
    int32_t v = 0;
    float f = 0;
    EXPECT_EQ(r.ReadInt(v), 0);
    EXPECT_EQ(r.ReadFloat(f), 0);
}

TEST(FileReader, UnopenedReaderReadsNothing)
{
    TempDir dir;
    for (auto path : {dir / "missing", dir.path}) { // a folder cannot be read as a file either
        TFileReader r(path.string());
        EXPECT_FALSE(r.IsOpen());
        int32_t v = 0;
        std::string s;
        EXPECT_EQ(r.ReadInt(v), 0);
        EXPECT_EQ(r.ReadString(3, s), 0);
    }
}

TEST(FileReader, ValuesAcrossBufferBoundaries)
{
    // More than one internal buffer of mixed fields, so reads straddle refills.
    TempDir dir;
    MapBytes b;
    b.raw({9}); // misalign everything by one byte
    // A record takes 12 bytes and a name of 0 to 4, so the fields drift across the alignments. For
    // i = 3 it holds 16, 1.0, the length 3 and "ddd"; all records together come to about 420,000
    // bytes.
    for (int i = 0; i < 30000; ++i)
        b.i32(i * 7 - 5).f32(float(i) / 3).name(std::string(size_t(i % 5), char('a' + i % 26)));
    WriteFileBytes(dir / "f", b.bytes);

    TFileReader r((dir / "f").string());
    std::string skip;
    ASSERT_EQ(r.ReadString(1, skip), 1);
    for (int i = 0; i < 30000; ++i) {
        int32_t v, len;
        float f = 0;
        std::string s;
        // The chain stops at the first failed read, so len is set before ReadString uses it.
        ASSERT_EQ(r.ReadInt(v) && r.ReadFloat(f) && r.ReadInt(len) && r.ReadString(len, s), 1);
        ASSERT_EQ(v, i * 7 - 5);
        ASSERT_EQ(f, float(i) / 3);
        ASSERT_EQ(s, std::string(size_t(i % 5), char('a' + i % 26)));
    }
    int32_t v;
    EXPECT_EQ(r.ReadInt(v), 0);
}

TEST(FileWriter, BytesAreLittleEndianAndLandOnlyOnCommit)
{
    TempDir dir;
    auto target = dir / "out.bin";
    WriteFileBytes(target, {'o', 'l', 'd'});
    {
        // The braces end the writer before the folder is counted below.
        TFileWriter w(target.string());
        ASSERT_TRUE(w.IsOpen());
        EXPECT_EQ(w.WriteFloat(1.5f), 1);
        EXPECT_EQ(w.WriteInt(-3), 1);
        EXPECT_EQ(w.WriteString(""), 1);
        EXPECT_EQ(w.WriteString(std::string_view("ab\0cd", 5)), 1); // stops at the NUL
        EXPECT_EQ(ReadFileBytes(target), (std::vector<char> {'o', 'l', 'd'}));
        EXPECT_TRUE(w.Commit());
    }
    // 1.5f is 0x3FC00000 and -3 is 0xFFFFFFFD, both stored low byte first. WriteString adds
    // neither a length nor a closing NUL, so the empty string leaves no trace.
    EXPECT_EQ(ReadFileBytes(target), MapBytes().raw({0, 0, 0xC0, 0x3F, 0xFD, 0xFF, 0xFF, 0xFF, 'a', 'b'}).bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1); // no temporary left
}

TEST(FileWriter, AbandonedWriterLeavesTargetAndNoTemporary)
{
    TempDir dir;
    auto target = dir / "out.bin";
    WriteFileBytes(target, {'o', 'l', 'd'});
    {
        TFileWriter w(target.string());
        w.WriteInt(1);
    }
    EXPECT_EQ(ReadFileBytes(target), (std::vector<char> {'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST(FileWriter, ReplacedFileKeepsItsPermissions)
{
    TempDir dir;
    auto target = dir / "out.bin";
    WriteFileBytes(target, {'x'});
    ::chmod(target.c_str(), 0640);
    TFileWriter w(target.string());
    w.WriteInt(1);
    ASSERT_TRUE(w.Commit());
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FileWriter, WritesThroughASymbolicLink)
{
    TempDir dir;
    auto real = dir / "real.bin";
    auto link = dir / "link.bin";
    WriteFileBytes(real, {'x'});
    std::filesystem::create_symlink(real, link);
    TFileWriter w(link.string());
    w.WriteInt(0x01020304);
    ASSERT_TRUE(w.Commit());
    // A rename onto the link's own path would turn the link into a plain file.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(real), MapBytes().i32(0x01020304).bytes);
}

TEST(FileWriter, UnopenedWriterFailsEverything)
{
    TFileWriter w("/nonexistent-folder-for-tessera/x.bin");
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(w.WriteInt(1), 0);
    EXPECT_EQ(w.WriteString("a"), 0);
    EXPECT_FALSE(w.Commit());
}

} // namespace
