// Speed and memory on a map far larger than real ones: 20,000 templates,
// 1,000,000 3D objects, 100,000 keysites, 20,000 airbases, 100,000 SAMs.
// Every measurement runs beside the floor it is judged against, and the
// summary at the end gives the ratios against the goals.
//
//   tessera_bench [--benchmark_filter=REGEX]
//   tessera_bench --write-map FILE     (the large map alone)
//
// The map is written once into a directory under $TMPDIR (else /tmp); a
// watching parent process removes it however the run ends.
//
// The sources by concern: MapGenerator (the map), Floors, DocumentTimings,
// WindowTimings, Processes (memory and start-up in fresh processes) and
// Report (the table).

#include "bench/Benchmarks.h"
#include "bench/Common.h"
#include "bench/MapGenerator.h"
#include "bench/Processes.h"

#include <QByteArray>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// In the order they run: each load and save right after its floor, the
// document before the window, the window start-up last.
void RegisterBenchmarks()
{
    struct Entry {
        const char* name;
        void (*run)(benchmark::State&);
        int iterations;
        bool manualTime; // timed by the benchmark itself
    };
    const Entry entries[] = {
        {"BM_ReadWholeFile", BM_ReadWholeFile, 30, true},
        {"BM_ReadWholeFileReused", BM_ReadWholeFileReused, 50, true},
        {"BM_LoadMap", BM_LoadMap, 8, true},
        {"BM_LoadMapReused", BM_LoadMapReused, 8, true},
        {"BM_WriteWholeFile", BM_WriteWholeFile, 20, false},
        {"BM_SaveMap", BM_SaveMap, 20, false},
        {"BM_LoadCommand", BM_LoadCommand, 8, true},
        {"BM_LoadCommandReload", BM_LoadCommandReload, 8, true},
        {"BM_SamDelete", BM_SamDelete, 30, true},
        {"BM_SamAdd", BM_SamAdd, 30, true},
        {"BM_SamDialogOnly", BM_SamDialogOnly, 30, true},
        {"BM_TemplateDelete", BM_TemplateDelete, 30, true},
        {"BM_ObjectAdd", BM_ObjectAdd, 30, true},
        {"BM_ObjectDialogsOnly", BM_ObjectDialogsOnly, 30, true},
        {"BM_SamDeleteUndo", BM_SamDeleteUndo, 30, true},
        {"BM_SamDeleteRedo", BM_SamDeleteRedo, 30, true},
        {"BM_SamAddUndo", BM_SamAddUndo, 30, true},
        {"BM_SamAddRedo", BM_SamAddRedo, 30, true},
        {"BM_TemplateDeleteUndo", BM_TemplateDeleteUndo, 30, true},
        {"BM_TemplateDeleteRedo", BM_TemplateDeleteRedo, 30, true},
        {"BM_ObjectAddUndo", BM_ObjectAddUndo, 30, true},
        {"BM_ObjectAddRedo", BM_ObjectAddRedo, 30, true},
        {"BM_LoadUndo", BM_LoadUndo, 8, true},
        {"BM_SaveCommand", BM_SaveCommand, 8, true},
        {"BM_RecoveryCopyStall", BM_RecoveryCopyStall, 8, true},
        {"BM_MapPointsFloor", BM_MapPointsFloor, 50, true},
        {"BM_MapRepaintFitted", BM_MapRepaintFitted, 50, true},
        {"BM_MapRepaintOnePercent", BM_MapRepaintOnePercent, 50, true},
        {"BM_MapRepaintNothingInView", BM_MapRepaintNothingInView, 50, true},
        {"BM_MapFrameFloor", BM_MapFrameFloor, 50, true},
        {"BM_MapQueryFitted", BM_MapQueryFitted, 50, true},
        {"BM_MapQueryOnePercent", BM_MapQueryOnePercent, 50, true},
        {"BM_MapOpen", BM_MapOpen, 5, true},
        {"BM_SamListUpdate", BM_SamListUpdate, 30, true},
        {"BM_SamMapUpdate", BM_SamMapUpdate, 30, true},
        {"BM_FindOpen", BM_FindOpen, 5, true},
        {"BM_FindFirstKeystroke", BM_FindFirstKeystroke, 26, true},
        {"BM_FindIndexFirstLetter", BM_FindIndexFirstLetter, 26, true},
        {"BM_FindPastedPhrase", BM_FindPastedPhrase, 26, true},
        {"BM_FindNextKeystroke", BM_FindNextKeystroke, 26, true},
        {"BM_DeleteChosen1000", BM_DeleteChosen1000, 10, true},
        {"BM_DeleteStep1000", BM_DeleteStep1000, 20, true},
        {"BM_CopyChosen1000", BM_CopyChosen1000, 10, true},
        {"BM_PasteChosen1000", BM_PasteChosen1000, 10, true},
        {"BM_ShowEmptyMainWindow", BM_ShowEmptyMainWindow, 30, true},
        {"BM_ShowEditorWindow", BM_ShowEditorWindow, 30, true},
    };
    for (const Entry& e : entries) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(e.name, e.run);
        b->Unit(benchmark::kMillisecond);
        if (e.manualTime)
            b->UseManualTime();
        b->Iterations(e.iterations)->Repetitions(kRepetitions);
    }
    RegisterGrowthBenchmarks();
}

} // namespace bench

namespace {

pid_t gBenchmarks = 0;

void Forward(int signal)
{
    if (gBenchmarks > 0)
        ::kill(gBenchmarks, signal);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0)
        return bench::PeakChild(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-map") == 0) {
        // The large map alone, for trying the editor on it by hand.
        const std::vector<char> bytes = bench::MiroBytes(bench::LargeMap());
        std::ofstream(argv[2], std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return std::filesystem::file_size(argv[2]) == bytes.size() ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--first-window") == 0)
        return bench::FirstWindowChild(argc, argv);

    // The benchmarks run in a child; this process only waits for it and then
    // removes the temporary directory, however the child ended.
    bench::gDir = bench::MakeTempDir();
    std::fflush(nullptr);
    gBenchmarks = ::fork();
    if (gBenchmarks < 0) {
        std::perror("fork");
        std::filesystem::remove_all(bench::gDir);
        return 1;
    }
    if (gBenchmarks == 0)
        return bench::RunBenchmarks(argc, argv);
    std::signal(SIGINT, Forward);
    std::signal(SIGTERM, Forward);
    std::signal(SIGHUP, Forward);
    int status = 0;
    while (::waitpid(gBenchmarks, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(bench::gDir, ignored);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
