#pragma once
// What the benchmarks share: the clock, the large map written to a temporary
// directory, running the event loop until it is idle, the application set-up
// and timing a window until it is shown.

#include "document/MapFile.h"

#include <QApplication>
#include <QtTest/QTest>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 3; // the summary takes the median

inline double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

class Quiet : public TMapFileEvents {
public:
    void ShowMessage(const std::string& text) override
    {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        ++messages;
    }
    int messages = 0;
};

bool IsTmpfs(const fs::path& dir);
// "ext4 on /dev/vda": the mount that holds path, from /proc/self/mounts.
std::string FileSystemOf(const fs::path& path);

extern fs::path gDir; // set before the benchmarks fork off
// On the real disk when there is one: $TMPDIR or /tmp, else /var/tmp when
// that one is not a tmpfs.
fs::path MakeTempDir();

// The large map (or the one `scale` times larger) as a MIRO file in gDir,
// made on first use and checked to load back as generated. Only the large
// map keeps its bytes in memory.
struct MapFixture {
    fs::path map;
    size_t size = 0;
    std::vector<char> bytes;

    explicit MapFixture(int scale = 1);
    [[noreturn]] static void Fail(const char* why);
};
MapFixture& Map(int scale = 1);
// That map as the editor reads it.
TMapLists LoadedMap(int scale = 1);

// Runs the event loop until a pass finds nothing to do, so that the layout
// and repaint a change queued (which may queue more) are all done.
extern int gSettlePasses; // the most passes one Settle needed
void Settle();
// The middle value (the mean of the two middle ones), -1 for none.
double Median(std::vector<double> v);

// Runs the event loop until window is exposed (false after 5 s). QTest's wait
// naps 10 ms before it looks again, which a timing would count.
bool WaitExposed(QWidget* window);

// The application as the editor sets it up.
void SetUpApplication(QApplication& app);

// Construction to exposed and painted; destruction not counted.
template <class W>
double ShowSeconds()
{
    const auto start = Clock::now();
    W window;
    window.show();
    const bool exposed = WaitExposed(&window);
    Settle();
    return exposed ? Seconds(start, Clock::now()) : -1;
}

template <class W>
void ShowWindow(benchmark::State& state)
{
    for (auto _ : state) {
        const double s = ShowSeconds<W>();
        if (s < 0) {
            state.SkipWithError("not exposed");
            break;
        }
        state.SetIterationTime(s);
    }
}

} // namespace bench
