#pragma once
// The benchmark functions by concern; main.cpp registers them in the order
// they run, and Report.cpp sets each beside its floor.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

struct TMapLists;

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
// The same on the large map (scale 1) or the one `scale` times larger.
void TimeLoadCommand(benchmark::State& state, int scale);
void TimeLoadCommandReload(benchmark::State& state, int scale);
void TimeSamDelete(benchmark::State& state, int scale);
void TimeSamAdd(benchmark::State& state, int scale);
// The first template from the middle on that no keysite uses (-1: none).
int32_t UnusedTemplateFromTheMiddle(const TMapLists& d);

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
void TimeMapPointsFloor(benchmark::State& state, int scale);
void TimeMapRepaintFitted(benchmark::State& state, int scale);
void TimeMapRepaintOnePercent(benchmark::State& state, int scale);
void TimeMapOpen(benchmark::State& state, int scale);

// GrowthTimings.cpp: what a command costs beside what it changed, on the
// large map and on the one ten times larger; ListChoice.cpp: one line
// removed from Qt's list views and from the list box.
void RegisterGrowthBenchmarks();
void BM_ListRemoveQListView100k(benchmark::State& state);
void BM_ListRemoveQTableView100k(benchmark::State& state);
void BM_ListRemoveListBox100k(benchmark::State& state);
void BM_ListRemoveQListView1M(benchmark::State& state);
void BM_ListRemoveQTableView1M(benchmark::State& state);
void BM_ListRemoveListBox1M(benchmark::State& state);
// The median of a benchmark by its name (-1 when it did not run).
using Figures = std::function<double(const std::string& name)>;
// The growth rows of the summary; loadCommand is the Load command the
// commands are held against, largerPeakMiB the peak of a process that
// loads the larger map (-1 unknown).
void GrowthRows(const Figures& c, double loadCommand, double largerPeakMiB);

// RecoveryTimings.cpp: a recovery copy against the Save command.
void BM_SaveCommand(benchmark::State& state);
void BM_RecoveryCopyStall(benchmark::State& state);
double LastCopyMs(); // the whole of the last copy, change to disk

// EditTimings.cpp: find, and the commands over many records.
void BM_FindOpen(benchmark::State& state);
void BM_FindFirstKeystroke(benchmark::State& state);
void BM_FindIndexFirstLetter(benchmark::State& state);
void BM_FindPastedPhrase(benchmark::State& state);
void BM_FindNextKeystroke(benchmark::State& state);
void BM_DeleteChosen1000(benchmark::State& state);
void BM_DeleteStep1000(benchmark::State& state);
void BM_CopyChosen1000(benchmark::State& state);
void BM_PasteChosen1000(benchmark::State& state);
// Bytes a 1,000-placement paste leaves in the history once undone, and the
// document's own; zeros when it failed.
struct PasteHistory {
    double held = 0, document = 0;
};
PasteHistory MeasurePasteHistory();

// main.cpp
void RegisterBenchmarks();

// Report.cpp: runs everything in the benchmark process and prints the table.
int RunBenchmarks(int argc, char** argv);
// One line of the table: value / floor against goal (met when the ratio is
// no larger; 0: for information).
void Row(const char* what, double value, double floor, double goal, const char* unit = "ms");
// a - b, or -1 (no row) when either is missing.
double Less(double a, double b);

} // namespace bench
