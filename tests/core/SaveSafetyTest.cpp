// Saving against the file system: write protection, folders without write
// access, long names, owners, hard links and crashes. Root passes every
// permission check, so the cases of an ordinary user run in a child process
// that has dropped to `nobody`.

#include "document/FileStreams.h"
#include "document/MapFile.h"
#include "support/MapBytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kSkipped = 77;

struct Nobody {
    uid_t uid = 65534;
    gid_t gid = 65534;
};

Nobody LookUpNobody()
{
    Nobody n;
    if (const passwd* pw = ::getpwnam("nobody")) {
        n.uid = pw->pw_uid;
        n.gid = pw->pw_gid;
    }
    return n;
}

bool IsRoot() { return ::geteuid() == 0; }

// Runs body in a forked child and returns its exit status: 0 when its
// checks held, kSkipped when it could not set up what it needs. asNobody
// drops to `nobody` first when the tests run as root (as they do in CI).
int InChild(const std::function<void()>& body, bool asNobody)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (asNobody && IsRoot()) {
            const Nobody n = LookUpNobody();
            if (::setgroups(0, nullptr) != 0 || ::setgid(n.gid) != 0 || ::setuid(n.uid) != 0)
                ::_exit(3);
        }
        body();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : ::testing::Test::IsSkipped() ? kSkipped : 0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#define EXPECT_CHILD_PASSES(status)                                                                                    \
    do {                                                                                                               \
        const int s_ = (status);                                                                                       \
        if (s_ == kSkipped)                                                                                            \
            GTEST_SKIP() << "the child could not set up this case";                                                   \
        EXPECT_EQ(s_, 0) << "the child's checks failed (see its output above)";                                       \
    } while (0)

// A folder that `nobody` can reach and, unless told otherwise, write.
struct SharedDir : TempDir {
    explicit SharedDir(mode_t mode = 0777)
    {
        ::chmod(path.c_str(), mode);
        if (IsRoot() && mode == 0777) {
            const Nobody n = LookUpNobody();
            if (::chown(path.c_str(), n.uid, n.gid) != 0)
                ADD_FAILURE() << "chown of the test folder failed";
        }
    }
};

void GiveToNobody(const fs::path& p, gid_t group)
{
    if (IsRoot() && ::chown(p.c_str(), LookUpNobody().uid, group) != 0)
        ADD_FAILURE() << "chown " << p << " failed";
}

struct stat Stat(const fs::path& p)
{
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0)
        ADD_FAILURE() << "stat " << p << ": " << std::strerror(errno);
    return st;
}

size_t Entries(const fs::path& dir) { return size_t(std::distance(fs::directory_iterator(dir), {})); }

// One SAM: a document whose bytes differ from the old file's.
TMapLists NewDocument()
{
    TMapLists doc;
    doc.listSAMs.push_back({5.0f, 6.0f});
    return doc;
}

const std::vector<char> kNewBytes = MapBytes().i32(0).i32(0).i32(0).i32(1).f32(5.0f).f32(6.0f).bytes;
const std::vector<char> kOldBytes(16, 0);

// Saves NewDocument over path; the message the editor would show, "" when none.
std::string Save(const fs::path& path, bool expectOk)
{
    TMapLists doc = NewDocument();
    TQuietEvents events;
    EXPECT_EQ(SaveMap(path.string(), doc, 0, events), expectOk) << path << ": " << events.last;
    return events.last;
}

bool UnnamedFilesWork(const fs::path& dir)
{
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

TEST(SaveSafety, WriteProtectedMapIsRefusedAndLeftAlone)
{
    SharedDir dir;
    const fs::path map = dir / "map.BIN";
    WriteFileBytes(map, kOldBytes);
    ::chmod(map.c_str(), 0444);
    GiveToNobody(map, LookUpNobody().gid);
    const ino_t inode = Stat(map).st_ino;

    EXPECT_CHILD_PASSES(InChild([&] {
        EXPECT_EQ(Save(map, false), kMsgCannotCreate);
        EXPECT_EQ(ReadFileBytes(map), kOldBytes);
    }, true));
    EXPECT_EQ(Stat(map).st_ino, inode);
    EXPECT_EQ(Stat(map).st_mode & 07777, 0444u);
    EXPECT_EQ(Entries(dir.path), 1u);
}

TEST(SaveSafety, ImmutableMapIsRefusedEvenForRoot)
{
    if (!IsRoot())
        GTEST_SKIP() << "only root can mark a file immutable";
    TempDir dir;
    const fs::path map = dir / "map.BIN";
    WriteFileBytes(map, kOldBytes);
    const int fd = ::open(map.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    const bool marked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
        && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!marked) {
        ::close(fd);
        GTEST_SKIP() << "this file system has no immutable flag";
    }
    EXPECT_EQ(Save(map, false), kMsgCannotCreate);
    EXPECT_EQ(ReadFileBytes(map), kOldBytes);
    EXPECT_EQ(Entries(dir.path), 1u);
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
}

TEST(SaveSafety, MapOnAReadOnlyMountIsRefusedEvenForRoot)
{
    TempDir dir;
    const fs::path map = dir / "map.BIN";
    WriteFileBytes(map, kOldBytes);
    EXPECT_CHILD_PASSES(InChild([&] {
        // A private mount namespace: the read-only bind mount goes with the child.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(dir.path.c_str(), dir.path.c_str(), nullptr, MS_BIND, nullptr) != 0
            || ::mount(nullptr, dir.path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            ::_exit(kSkipped);
        EXPECT_EQ(Save(map, false), kMsgCannotCreate);
        EXPECT_EQ(Save(dir / "new.BIN", false), kMsgCannotCreate);
        EXPECT_EQ(ReadFileBytes(map), kOldBytes);
    }, false));
    EXPECT_EQ(Entries(dir.path), 1u);
}

TEST(SaveSafety, WritableMapInAFolderWithoutWriteAccessIsWrittenInPlace)
{
    SharedDir dir(0755); // root's: nobody can read it but not add files
    const fs::path map = dir / "map.BIN";
    WriteFileBytes(map, kOldBytes);
    ::chmod(map.c_str(), 0644);
    GiveToNobody(map, LookUpNobody().gid);
    const ino_t inode = Stat(map).st_ino;

    EXPECT_CHILD_PASSES(InChild([&] {
        EXPECT_EQ(Save(map, true), "");
        EXPECT_EQ(Save(dir / "new.BIN", false), kMsgCannotCreate); // no new file there either
    }, true));
    EXPECT_EQ(ReadFileBytes(map), kNewBytes);
    EXPECT_EQ(Stat(map).st_ino, inode);
    EXPECT_EQ(Entries(dir.path), 1u);

    // A shorter document cuts the file to its new length.
    EXPECT_CHILD_PASSES(InChild([&] {
        TMapLists empty;
        TQuietEvents events;
        EXPECT_TRUE(SaveMap(map.string(), empty, 0, events)) << events.last;
    }, true));
    EXPECT_EQ(ReadFileBytes(map), kOldBytes);
}

TEST(SaveSafety, HardLinkedMapIsWrittenInPlaceSoEveryNameSeesIt)
{
    TempDir dir;
    const fs::path map = dir / "map.BIN", other = dir / "other-name.BIN";
    WriteFileBytes(map, kOldBytes);
    fs::create_hard_link(map, other);
    Save(map, true);
    EXPECT_EQ(ReadFileBytes(map), kNewBytes);
    EXPECT_EQ(ReadFileBytes(other), kNewBytes);
    EXPECT_EQ(Stat(map).st_nlink, 2u);
    EXPECT_EQ(Stat(map).st_ino, Stat(other).st_ino);
    EXPECT_EQ(Entries(dir.path), 2u);
}

TEST(SaveSafety, InPlaceSaveThatCannotFitLeavesTheOldBytes)
{
    TempDir dir;
    const fs::path map = dir / "map.BIN", other = dir / "other-name.BIN";
    WriteFileBytes(map, kOldBytes);
    fs::create_hard_link(map, other); // written in place
    TMapLists doc;
    for (int i = 0; i < 20000; ++i)
        doc.listSAMs.push_back({float(i), 1});

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    TQuietEvents events;
    const bool ok = SaveMap(map.string(), doc, 0, events);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(events.last, kMsgCannotWrite);
    EXPECT_EQ(ReadFileBytes(other), kOldBytes);
}

TEST(SaveSafety, ReplacedMapKeepsItsOwnerAndGroup)
{
    if (!IsRoot())
        GTEST_SKIP() << "giving a file to another user needs root";
    const Nobody n = LookUpNobody();

    // Root saves a user's map: it stays the user's.
    {
        TempDir dir;
        const fs::path map = dir / "map.BIN";
        WriteFileBytes(map, kOldBytes);
        ::chmod(map.c_str(), 0640);
        GiveToNobody(map, n.gid);
        Save(map, true);
        const struct stat st = Stat(map);
        EXPECT_EQ(ReadFileBytes(map), kNewBytes);
        EXPECT_EQ(st.st_uid, n.uid);
        EXPECT_EQ(st.st_gid, n.gid);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(Entries(dir.path), 1u);
    }
    // A user saves a map whose group the user is not in: a new file could
    // not have that group, so the old one is written in place.
    {
        SharedDir dir;
        const fs::path map = dir / "map.BIN";
        WriteFileBytes(map, kOldBytes);
        ::chmod(map.c_str(), 0664);
        GiveToNobody(map, 0);
        const ino_t inode = Stat(map).st_ino;
        EXPECT_CHILD_PASSES(InChild([&] { Save(map, true); }, true));
        const struct stat st = Stat(map);
        EXPECT_EQ(ReadFileBytes(map), kNewBytes);
        EXPECT_EQ(st.st_uid, n.uid);
        EXPECT_EQ(st.st_gid, 0u);
        EXPECT_EQ(st.st_ino, inode);
        EXPECT_EQ(Entries(dir.path), 1u);
    }
}

// Names of 255 bytes, the usual limit, with and without unnamed temporary
// files. Without them (here: /proc hidden in a private mount namespace, so
// an unnamed file could never be given a name) the temporary file has a
// name of its own, which must stay within the limit too.
TEST(SaveSafety, NamesUpToTheLimitCanBeSavedAgain)
{
    SharedDir dir;
    const std::string longName = std::string(251, 'm') + ".BIN";
    ASSERT_EQ(longName.size(), 255u);
    const fs::path map = dir / longName;

    EXPECT_CHILD_PASSES(InChild([&] {
        Save(map, true);             // a new file
        Save(map, true);             // over the old one
        EXPECT_EQ(ReadFileBytes(map), kNewBytes);
    }, true));
    EXPECT_EQ(Entries(dir.path), 1u);

    fs::remove(map);
    EXPECT_CHILD_PASSES(InChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            ::_exit(kSkipped);
        if (IsRoot()) {
            const Nobody n = LookUpNobody();
            if (::setgroups(0, nullptr) != 0 || ::setgid(n.gid) != 0 || ::setuid(n.uid) != 0)
                ::_exit(3);
        }
        Save(map, true);
        WriteFileBytes(map, kOldBytes);
        Save(map, true);
        EXPECT_EQ(ReadFileBytes(map), kNewBytes);
    }, false));
    EXPECT_EQ(Entries(dir.path), 1u);
}

TEST(SaveSafety, CrashWhileWritingLeavesNoTemporaryFile)
{
    SharedDir dir;
    if (!UnnamedFilesWork(dir.path))
        GTEST_SKIP() << "this file system has no O_TMPFILE";
    const fs::path map = dir / "map.BIN";
    WriteFileBytes(map, kOldBytes);

    const int status = InChild([&] {
        TFileWriter w(map.string());
        for (int i = 0; i < 100000; ++i) // past the buffer, so bytes reach the disk
            w.WriteInt(i);
        ::raise(SIGKILL);
    }, true);
    EXPECT_EQ(status, 128 + SIGKILL);
    EXPECT_EQ(ReadFileBytes(map), kOldBytes);
    EXPECT_EQ(Entries(dir.path), 1u);
}

TEST(SaveSafety, FolderOrMissingFolderIsNoMapToWrite)
{
    TempDir dir;
    fs::create_directory(dir / "sub.BIN");
    EXPECT_EQ(Save(dir / "sub.BIN", false), kMsgCannotCreate);
    EXPECT_EQ(Save(dir / "missing" / "map.BIN", false), kMsgCannotCreate);
    EXPECT_TRUE(fs::is_directory(dir / "sub.BIN"));
    EXPECT_EQ(Entries(dir.path), 1u);
}

} // namespace
