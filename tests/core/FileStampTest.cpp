#include "document/FileStamp.h"
#include "support/MapBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

TEST(FileStamp, TellsTheEditorsFileFromAnotherProgramsChange)
{
    TempDir dir;
    const auto path = dir / "m.BIN";
    EXPECT_FALSE(StampFile(path.string()).exists);
    WriteFileBytes(path, {'a', 'b'});
    const TFileStamp first = StampFile(path.string());
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 2);
    EXPECT_EQ(StampFile(path.string()), first) << "looking twice changes nothing";

    // A relative name stamps as the absolute one.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    EXPECT_EQ(StampFile("m.BIN"), first);
    std::filesystem::current_path(cwd);

    // Written in place with another size, or replaced by a new file (a save
    // by rename, with the same size and time).
    WriteFileBytes(path, {'a', 'b', 'c'});
    const TFileStamp grown = StampFile(path.string());
    EXPECT_NE(grown, first);
    EXPECT_EQ(DescribeChange(first, grown).rfind("its size went from 2 to 3 bytes", 0), 0u) << DescribeChange(first, grown);
    WriteFileBytes(dir / "new", {'x', 'y', 'z'});
    std::filesystem::rename(dir / "new", path);
    const TFileStamp replaced = StampFile(path.string());
    EXPECT_NE(replaced.inode, grown.inode);
    EXPECT_EQ(DescribeChange(grown, replaced).rfind("it was replaced by another file", 0), 0u);

    std::filesystem::remove(path);
    EXPECT_EQ(DescribeChange(replaced, StampFile(path.string())), "it was deleted or renamed");
}

} // namespace
