/*
 * Prepares what the timings run on: a temporary directory, generated maps written there and read
 * back as a check, and an event loop run until idle. gDir must be set before the first call of
 * Map, because each fixture fixes its path when it is built and then lives until the process ends.
 * Set-up failures print a reason and exit, so no figure comes from a bad map.
 */
#include "bench/Common.h"

#include "bench/MapGenerator.h"
#include "platform/qt/Application.h"
#include "platform/qt/Fonts.h"

#include <QAbstractEventDispatcher>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace bench {

bool IsTmpfs(const fs::path& dir)
{
    struct statfs s {};
    return ::statfs(dir.c_str(), &s) == 0 && s.f_type == TMPFS_MAGIC;
}

std::string FileSystemOf(const fs::path& path)
{
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, type, rest, best = "unknown";
    size_t bestLength = 0;
    const std::string p = fs::canonical(path).string();
    while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
        // The mount point must end at a path separator: /home holds /home/a but not /homework. The
        // root is its own case, since its slash is already part of the prefix.
        const bool holds = p.rfind(point, 0) == 0 && (point == "/" || p.size() == point.size() || p[point.size()] == '/');
        // The longest mount point wins; on a tie the later line does, being mounted over the
        // earlier one.
        if (holds && point.size() >= bestLength) {
            bestLength = point.size();
            best = type + " on " + device;
        }
    }
    return best;
}

fs::path gDir;

fs::path MakeTempDir()
{
    const char* env = std::getenv("TMPDIR");
    fs::path root = env && *env ? env : "/tmp";
    if (IsTmpfs(root) && !IsTmpfs("/var/tmp"))
        root = "/var/tmp";
    std::string pattern = (root / "tessera-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

MapFixture::MapFixture(int scale)
    : map(gDir / (scale == 1 ? std::string("large.bin") : "large-x" + std::to_string(scale) + ".bin"))
{
    std::fprintf(stderr, "generating the large map%s...\n", scale == 1 ? "" : (" x" + std::to_string(scale)).c_str());
    TMapLists generated = ScaledMap(scale);
    bytes = MiroBytes(generated);
    size = bytes.size();
    // The temporary stream closes at the end of this statement, so the size check below sees the
    // flushed file.
    std::ofstream(map, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    if (fs::file_size(map) != size)
        Fail("the map could not be written");
    // Swapping with an empty vector releases the memory, which clear() would keep.
    if (scale != 1)
        std::vector<char>().swap(bytes);
    // What is measured must be a real load of this map.
    Quiet q;
    TMapLists loaded;
    int32_t format = 0;
    if (LoadMap(map.string(), loaded, format, q) != TLoadResult::Loaded || format != 1
        || !SameDocument(loaded, generated) || !RunInvariantHolds(loaded))
        Fail("the editor does not read the generated map back as generated");
}

void MapFixture::Fail(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
}

MapFixture& Map(int scale)
{
    if (scale != 1) {
        static MapFixture larger(kLarger);
        // The static above is built once, for kLarger, so another scale cannot be served from it.
        if (scale != kLarger)
            MapFixture::Fail("only the large map and the one kLarger times larger are made");
        return larger;
    }
    static MapFixture f;
    return f;
}

TMapLists LoadedMap(int scale)
{
    Quiet q;
    TMapLists d;
    int32_t format = 0;
    if (LoadMap(Map(scale).map.string(), d, format, q) != TLoadResult::Loaded || !HasScaledShape(d, scale))
        MapFixture::Fail("the map does not load");
    return d;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    // For 4, 1, 3, 2 the sorted middle pair is 2 and 3, giving 2.5.
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int gSettlePasses = 0;
void Settle()
{
    int passes = 0;
    do {
        QCoreApplication::sendPostedEvents();
        // The limit of 100 passes ends the loop even if events keep coming, as from a repeating
        // timer.
        ++passes;
    } while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents) && passes < 100);
    gSettlePasses = std::max(gSettlePasses, passes);
}

bool WaitExposed(QWidget* window)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!(window->windowHandle() && window->windowHandle()->isExposed())) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return true;
}

void SetUpApplication(QApplication& app)
{
    QApplication::setApplicationName("Tessera Editor");
    // The map window remembers itself; the runs must not touch the user's
    // settings.
    QStandardPaths::setTestModeEnabled(true);
    platform::InstallFormFont(app);
    platform::ApplyFormStyle(app);
}

} // namespace bench
