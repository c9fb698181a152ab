#pragma once
// The benchmark functions by concern; main.cpp registers them in the order
// they run, and Report.cpp sets each beside its floor.

#include <benchmark/benchmark.h>

namespace bench {

// Floors.cpp: the least the system itself needs for the same work.
void BM_ReadWholeFile(benchmark::State& state);
void BM_ReadWholeFileReused(benchmark::State& state);
void BM_WriteWholeFile(benchmark::State& state);
void BM_ShowEmptyMainWindow(benchmark::State& state);

// DocumentTimings.cpp: the map reader and writer.
void BM_LoadMap(benchmark::State& state);
void BM_LoadMapReused(benchmark::State& state);
void BM_SaveMap(benchmark::State& state);

// WindowTimings.cpp: the main window's commands and the editor window.
void BM_LoadCommand(benchmark::State& state);
void BM_LoadCommandReload(benchmark::State& state);
void BM_SamDelete(benchmark::State& state);
void BM_SamAdd(benchmark::State& state);
void BM_SamDialogOnly(benchmark::State& state);
void BM_TemplateDelete(benchmark::State& state);
void BM_ObjectAdd(benchmark::State& state);
void BM_ObjectDialogsOnly(benchmark::State& state);
void BM_ShowEditorWindow(benchmark::State& state);
void BM_SamDeleteUndo(benchmark::State& state);
void BM_SamDeleteRedo(benchmark::State& state);
void BM_SamAddUndo(benchmark::State& state);
void BM_SamAddRedo(benchmark::State& state);
void BM_TemplateDeleteUndo(benchmark::State& state);
void BM_TemplateDeleteRedo(benchmark::State& state);
void BM_ObjectAddUndo(benchmark::State& state);
void BM_ObjectAddRedo(benchmark::State& state);
void BM_LoadUndo(benchmark::State& state);

// MapTimings.cpp: the map window.
void BM_MapPointsFloor(benchmark::State& state);
void BM_MapRepaintFitted(benchmark::State& state);
void BM_MapRepaintOnePercent(benchmark::State& state);
void BM_MapRepaintNothingInView(benchmark::State& state);
void BM_MapFrameFloor(benchmark::State& state);
void BM_MapQueryFitted(benchmark::State& state);
void BM_MapQueryOnePercent(benchmark::State& state);
void BM_MapOpen(benchmark::State& state);
void BM_SamListUpdate(benchmark::State& state);
void BM_SamMapUpdate(benchmark::State& state);

// RecoveryTimings.cpp: a recovery copy against the Save command.
void BM_SaveCommand(benchmark::State& state);
void BM_RecoveryCopyStall(benchmark::State& state);
double LastCopyMs(); // the whole of the last copy, change to disk

// main.cpp
void RegisterBenchmarks();

// Report.cpp: runs everything in the benchmark process and prints the table.
int RunBenchmarks(int argc, char** argv);

} // namespace bench
