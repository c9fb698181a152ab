// tessera-map's commands on the generated large map, each beside LoadMap of
// the same file, the peak memory of build and merge, and the JSON libraries
// that build could have used. Commands run as child processes, as a user runs them
// (process start-up included); the summary at the end gives the ratios.
//
//   tessera_tools_bench [--benchmark_filter=REGEX]
//   tessera_tools_bench --parse LIBRARY FILE.json   (one child measurement)
//   tessera_tools_bench --load FILE.BIN   (LoadMap alone in a fresh process)
//   tessera_tools_bench --make DIR   (writes the large maps and JSON, and stops)

#include "MapGenerator.h"
#include "MergeEdits.h"
#include "document/MapFile.h"
#include "interchange/JsonForm.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace bench;
using Clock = std::chrono::steady_clock;

class Quiet : public TMapFileEvents {
public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
};

struct Files {
    fs::path dir, map, edited, json, ours, theirs;
    uintmax_t mapSize = 0, mergeInputs = 0;
};

Files& Paths()
{
    static Files f;
    return f;
}

// Seconds and peak resident memory (bytes) of each measured run.
std::map<std::string, std::vector<double>> gSeconds, gCpuSeconds;
std::map<std::string, std::vector<long>> gPeak;

struct ChildResult {
    double seconds = 0;
    double cpuSeconds = 0; // user + system
    long peakBytes = 0;
    int status = -1;
};

// Runs args through "--measure" (see main): the peak memory a child
// reports would otherwise include this process's own peak, since the child
// shares its memory until it execs.
ChildResult Spawn(std::vector<std::string> args)
{
    const std::string report = (Paths().dir / "child-report").string();
    args.insert(args.begin(), {"/proc/self/exe", "--measure", report});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ChildResult r;
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage {};
        wait4(pid, &status, 0, &usage);
        r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::ifstream in(report);
        long peakKb = 0;
        in >> r.status >> peakKb >> r.cpuSeconds;
        r.peakBytes = peakKb * 1024;
    }
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

double CpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct LoadSample {
    bool ok = false;
    double seconds = 0, cpuSeconds = 0;
};
LoadSample SampleLoadMap();

// Each command run against the LoadMap run just before it: a slow spell on
// the shared machine then slows both sides of a ratio.
std::map<std::string, std::vector<double>> gRatio, gCpuRatio;

void Command(benchmark::State& state, const std::string& name, std::vector<std::string> args, int expectedStatus)
{
    args.insert(args.begin(), TESSERA_MAP);
    for (auto _ : state) {
        // LoadMap again before each command, so that the ratios compare
        // figures taken under the same load on the machine
        // the last run's output is written out first, or its writeback
        // would slow the LoadMap that the next run is set against
        ::sync();
        const LoadSample load = SampleLoadMap();
        const ChildResult r = Spawn(args);
        if (r.status != expectedStatus) {
            state.SkipWithError(("exit status " + std::to_string(r.status)).c_str());
            return;
        }
        state.SetIterationTime(r.seconds);
        gSeconds[name].push_back(r.seconds);
        gCpuSeconds[name].push_back(r.cpuSeconds);
        gPeak[name].push_back(r.peakBytes);
        gRatio[name].push_back(r.seconds / load.seconds);
        gCpuRatio[name].push_back(r.cpuSeconds / load.cpuSeconds);
    }
}

// One LoadMap in this process.
LoadSample SampleLoadMap()
{
    TMapLists d;
    int32_t routeFormat = 0;
    Quiet q;
    LoadSample l;
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    const TLoadResult r = LoadMap(Paths().map.string(), d, routeFormat, q);
    l.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    l.cpuSeconds = CpuSeconds() - cpuStart;
    l.ok = r == TLoadResult::Loaded && Count(d.list3DObjects) == kObjects;
    gSeconds["LoadMap"].push_back(l.seconds);
    gCpuSeconds["LoadMap"].push_back(l.cpuSeconds);
    return l;
}

void BM_LoadMap(benchmark::State& state)
{
    for (auto _ : state) {
        const LoadSample l = SampleLoadMap();
        if (!l.ok) {
            state.SkipWithError("load");
            return;
        }
        state.SetIterationTime(l.seconds);
    }
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

#define TOOL_BENCH(NAME, STATUS, ...)                                                                                  \
    void BM_##NAME(benchmark::State& state) { Command(state, #NAME, {__VA_ARGS__}, STATUS); }                        \
    BENCHMARK(BM_##NAME)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9)

TOOL_BENCH(check, 0, "check", "--quiet", Paths().map.string());
TOOL_BENCH(dump_text, 0, "dump", "--text", Paths().map.string(), "-o", (Paths().dir / "large.txt").string());
TOOL_BENCH(dump_json, 0, "dump", "--json", Paths().map.string(), "-o", Paths().json.string());
TOOL_BENCH(build, 0, "build", Paths().json.string(), "-o", (Paths().dir / "rebuilt.BIN").string());
TOOL_BENCH(diff, 1, "diff", Paths().map.string(), Paths().edited.string());
TOOL_BENCH(merge, 0, "merge", Paths().map.string(), Paths().ours.string(), Paths().theirs.string(), "-o",
           (Paths().dir / "merged.BIN").string());

// LoadMap alone in a fresh process, as each command starts: where a
// command's time goes beyond its own work.
void BM_LoadMapFreshProcess(benchmark::State& state)
{
    for (auto _ : state) {
        const ChildResult r = Spawn({"/proc/self/exe", "--load", Paths().map.string()});
        if (r.status != 0) {
            state.SkipWithError("load");
            return;
        }
        state.SetIterationTime(r.seconds);
        gSeconds["fresh LoadMap"].push_back(r.seconds);
        gCpuSeconds["fresh LoadMap"].push_back(r.cpuSeconds);
    }
}
BENCHMARK(BM_LoadMapFreshProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// The JSON libraries, each reading the large map's JSON in a fresh process.
void Parse(benchmark::State& state, const char* library)
{
    for (auto _ : state) {
        const ChildResult r = Spawn({"/proc/self/exe", "--parse", library, Paths().json.string()});
        if (r.status != 0) {
            state.SkipWithError(library);
            return;
        }
        state.SetIterationTime(r.seconds);
        gSeconds[std::string("parse ") + library].push_back(r.seconds);
        gCpuSeconds[std::string("parse ") + library].push_back(r.cpuSeconds);
        gPeak[std::string("parse ") + library].push_back(r.peakBytes);
    }
}
void BM_ParseRapidJsonSax(benchmark::State& s) { Parse(s, "rapidjson-sax"); }
void BM_ParseNlohmannDom(benchmark::State& s) { Parse(s, "nlohmann-dom"); }
void BM_ParseSimdjsonOnDemand(benchmark::State& s) { Parse(s, "simdjson-ondemand"); }
BENCHMARK(BM_ParseRapidJsonSax)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ParseNlohmannDom)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ParseSimdjsonOnDemand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Child side of Parse: reads the file and touches every value.
int ParseChild(const std::string& library, const std::string& file)
{
    if (library == "rapidjson-sax") {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        TMapLists d;
        int32_t routeFormat = 0;
        interchange::TJsonError error;
        const bool ok = in && interchange::ReadJson(in, d, routeFormat, error);
        return ok && Count(d.list3DObjects) == kObjects ? 0 : 1;
    }
    if (library == "nlohmann-dom") {
        std::ifstream in(file);
        const nlohmann::json j = nlohmann::json::parse(in);
        size_t objects = 0;
        for (const auto& t : j["templates"])
            objects += t["objects"].size();
        return objects == size_t(kObjects) ? 0 : 1;
    }
    if (library == "simdjson-ondemand") {
        simdjson::ondemand::parser parser;
        const simdjson::padded_string text = simdjson::padded_string::load(file);
        simdjson::ondemand::document doc = parser.iterate(text);
        size_t objects = 0;
        for (auto t : doc["templates"].get_array())
            for (auto o : t["objects"].get_array()) {
                // numbers as text, as build reads them, so none is rounded twice
                std::string_view x = o["x"].raw_json_token();
                objects += !x.empty();
            }
        return objects == size_t(kObjects) ? 0 : 1;
    }
    return 2;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Summary()
{
    const double load = Median(gSeconds["LoadMap"]), loadCpu = Median(gCpuSeconds["LoadMap"]);
    std::printf("\nLarge map: %.1f MB. LoadMap in this process: median %.1f ms wall, %.1f ms CPU (user + system)\n"
                "of %zu runs. Each command run is set against the LoadMap run just before it; the ratios are\n"
                "the medians of those pairs, of wall time and (in brackets) of CPU time, which other load on\n"
                "the machine disturbs less:\n",
                double(Paths().mapSize) / 1e6, load * 1e3, loadCpu * 1e3, gSeconds["LoadMap"].size());
    const struct {
        const char* name;
        double goal;
        double floorLoads; // goal is this many loads
    } rows[] = {{"check", 1.5, 1}, {"dump_text", 10, 1}, {"dump_json", 15, 1}, {"build", 15, 1}, {"diff", 3, 2},
                {"merge", 3, 3}};
    for (const auto& r : rows) {
        if (gRatio[r.name].empty()) {
            std::printf("  %-10s not run\n", r.name);
            continue;
        }
        const double s = Median(gSeconds[r.name]), cpu = Median(gCpuSeconds[r.name]);
        const double ratio = Median(gRatio[r.name]) / r.floorLoads, cpuRatio = Median(gCpuRatio[r.name]) / r.floorLoads;
        std::printf("  %-10s %8.1f ms %5.2f x (CPU %7.1f ms %5.2f x) %s  goal <= %.1f: %s\n", r.name, s * 1e3, ratio,
                    cpu * 1e3, cpuRatio, r.floorLoads == 3 ? "loading all 3" : r.floorLoads == 2 ? "loading both" : "LoadMap", r.goal,
                    ratio <= r.goal ? "met" : cpuRatio <= r.goal ? "met in CPU time only" : "MISSED");
    }
    if (!gSeconds["fresh LoadMap"].empty())
        std::printf("  (LoadMap alone in a fresh process, as the commands but check start: %.1f ms wall, %.1f ms CPU)\n",
                    Median(gSeconds["fresh LoadMap"]) * 1e3, Median(gCpuSeconds["fresh LoadMap"]) * 1e3);
    const auto& peaks = gPeak["build"];
    if (!peaks.empty()) {
        const double peak = double(*std::max_element(peaks.begin(), peaks.end()));
        std::printf("  build peak memory %.1f MB = %.2f x the .BIN written (goal <= 8)  %s\n", peak / 1e6,
                    peak / double(Paths().mapSize), peak / double(Paths().mapSize) <= 8 ? "met" : "MISSED");
    }
    const auto& mergePeaks = gPeak["merge"];
    if (!mergePeaks.empty()) {
        const double peak = double(*std::max_element(mergePeaks.begin(), mergePeaks.end()));
        const double ratio = peak / double(Paths().mergeInputs);
        std::printf("  merge peak memory %.1f MB = %.2f x the three maps (goal <= 4)  %s\n", peak / 1e6, ratio,
                    ratio <= 4 ? "met" : "MISSED");
    }
    std::printf("JSON libraries reading the %.1f MB JSON (time, peak memory):\n", double(fs::file_size(Paths().json)) / 1e6);
    for (const char* lib : {"rapidjson-sax", "nlohmann-dom", "simdjson-ondemand"}) {
        const std::string key = std::string("parse ") + lib;
        if (gSeconds[key].empty())
            continue;
        const auto& p = gPeak[key];
        std::printf("  %-18s %8.1f ms (CPU %7.1f ms)  %7.1f MB\n", lib, Median(gSeconds[key]) * 1e3,
                    Median(gCpuSeconds[key]) * 1e3,
                    p.empty() ? 0.0 : double(*std::max_element(p.begin(), p.end())) / 1e6);
    }
}

// The large map, and a copy with 10 edits spread over its sections.
void MakeFiles(const char* keepIn)
{
    Files& f = Paths();
    if (keepIn) {
        f.dir = keepIn;
        fs::create_directories(f.dir);
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessera-tools-bench-XXXXXX";
        f.dir = mkdtemp(tmpl.data());
    }
    f.map = f.dir / "large.BIN";
    f.edited = f.dir / "edited.BIN";
    f.json = f.dir / "large.json";
    f.ours = f.dir / "ours.BIN";
    f.theirs = f.dir / "theirs.BIN";
    TMapLists d = LargeMap();
    Quiet q;
    SaveMap(f.map.string(), d, 1, q);
    f.mapSize = fs::file_size(f.map);
    // merge: two sides with 100 edits each, on records of their own
    SaveMap(f.ours.string(), MergeSide(d, 0), 1, q);
    SaveMap(f.theirs.string(), MergeSide(d, 1), 1, q);
    f.mergeInputs = f.mapSize + fs::file_size(f.ours) + fs::file_size(f.theirs);
    d.listTemplates[500].Type += 1;
    d.list3DObjects[250000].X += 1;
    d.list3DObjects[750000].Name = "renamed";
    d.listKeysites.erase(d.listKeysites.begin() + 50000);
    d.listKeysites.push_back({0, 1, 2});
    d.listKeysites[10].Z = 0;
    d.listAirbases.erase(d.listAirbases.begin() + 7);
    d.listSAMs[99].X = 5;
    d.listSAMs.erase(d.listSAMs.begin() + 60000);
    d.listSAMs.insert(d.listSAMs.begin() + 30000, TSamPlacement{3, 4});
    SaveMap(f.edited.string(), d, 1, q);
    const ChildResult r = Spawn({TESSERA_MAP, "dump", "--json", f.map.string(), "-o", f.json.string()});
    if (r.status != 0)
        std::fprintf(stderr, "dump --json failed\n");
}

} // namespace

// --measure REPORT COMMAND...: runs COMMAND in a fresh child and writes its
// exit status and peak resident memory (KB) to REPORT.
int Measure(const char* report, char** command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execv(command[0], command);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 1;
    const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    std::ofstream(report) << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << " " << usage.ru_maxrss << " "
                          << seconds(usage.ru_utime) + seconds(usage.ru_stime) << "\n";
    return 0;
}

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(argv[2], argv + 3);
    if (argc == 4 && std::strcmp(argv[1], "--parse") == 0)
        return ParseChild(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        TMapLists d;
        int32_t routeFormat = 0;
        Quiet q;
        return LoadMap(argv[2], d, routeFormat, q) == TLoadResult::Loaded ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
        MakeFiles(argv[2]); // the files alone, to profile a command by hand
        return 0;
    }
    MakeFiles(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Summary();
    std::error_code ec;
    fs::remove_all(Paths().dir, ec);
    return 0;
}
