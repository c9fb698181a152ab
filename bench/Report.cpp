// The benchmark process: runs the benchmarks and the fresh processes, then
// prints each figure beside its floor and its goal.

#include "bench/Benchmarks.h"
#include "bench/Common.h"
#include "bench/MapGenerator.h"
#include "bench/Processes.h"
#include "platform/qt/Application.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace bench {

namespace {

// Measures in two ways, prints one table and turns failures into an exit status. Collect is handed
// to the benchmark library, which feeds it results while the benchmarks run in this process; child
// processes then supply the memory and start-up figures that need a fresh start. The rows read
// both, so they can only be printed after all the runs are done. A negative number means "not
// measured" throughout: Collect's lookup returns it, Less passes it on, and Row leaves out the
// line, so a filtered or partly failed run still prints a shorter table.
class Collect : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred) {
                // Added once for each errored run, so a benchmark that fails in several
                // repetitions is listed several times.
                failed.push_back(r.run_name.function_name);
                continue;
            }
            // The median of the repetitions, or the single run without them.
            if (r.run_type == Run::RT_Iteration ? r.repetitions <= 1 : r.aggregate_name == "median") {
                // The adjusted time is per iteration and in the benchmark's own time unit, so a
                // benchmark must be registered in milliseconds for its figure to fit the others.
                // The key is the function name without arguments: runs of one function with
                // different arguments would overwrite each other.
                ms[r.run_name.function_name] = r.GetAdjustedRealTime();
                // Counters are found as "benchmark:counter".
                for (const auto& [name, counter] : r.counters)
                    ms[r.run_name.function_name + ":" + name] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Looks up with find so that a missing name yields -1 and is not inserted as 0, which would
    // look like a real, very fast result.
    double operator[](const std::string& name) const
    {
        auto it = ms.find(name);
        return it == ms.end() ? -1 : it->second;
    }
    // Times by benchmark name, and counters, in whatever unit they were set, by
    // "benchmark:counter".
    std::map<std::string, double> ms;
    std::vector<std::string> failed;
};

// Keeps the first three fields as text, since they are only printed. If the file cannot be read
// the strings stay empty and the result is just the two spaces.
std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace

// Without the check a missing operand would give a believable number: Less(5, -1) would be 6. A
// true difference below zero, when noise makes the part slower than the whole, is dropped by Row
// just like a missing one.
double Less(double a, double b) { return a < 0 || b < 0 ? -1 : a - b; }

// Prints value / floor and judges it against goal, the highest ratio allowed; a goal of 0 prints
// the row for information only. With value 30, floor 20 and goal 3 the ratio is 1.5 and the
// verdict "met, 2.0x headroom". With value 4, floor 100 and goal 1/50 the ratio 0.04 is twice the
// goal: "NOT met, 2.0x over".
void Row(const char* what, double value, double floor, double goal, const char* unit)
{
    // A floor of 0 is refused too, because it is the divisor; a value of 0 is still printed.
    if (value < 0 || floor <= 0)
        return;
    const double ratio = value / floor;
    char goalText[32] = "-", verdict[48] = "(for information)";
    if (goal > 0) {
        // Goals below one are shown as a fraction with a rounded denominator, so 0.05 reads "<=
        // 1/20". Only reciprocals of whole numbers are shown exactly.
        if (goal < 1)
            std::snprintf(goalText, sizeof goalText, "<= 1/%.0f", 1 / goal);
        else
            std::snprintf(goalText, sizeof goalText, "<= %g", goal);
        if (ratio <= goal)
            std::snprintf(verdict, sizeof verdict, "met, %.1fx headroom", goal / ratio);
        else
            std::snprintf(verdict, sizeof verdict, "NOT met, %.1fx over", ratio / goal);
    }
    std::printf("| %-60s | %9.2f %s | %9.2f %s | %8.4f | %-8s | %-22s |\n", what, value, unit, floor, unit, ratio, goalText,
                verdict);
}

int RunBenchmarks(int argc, char** argv)
{
    // Built before any benchmark runs, because they open windows, and kept until the function
    // returns.
    platform::TApplication app(argc, argv);
    SetUpApplication(app);
    RegisterBenchmarks();
    // Takes the library's own flags out of argv. A filter given there leaves the other benchmarks
    // without a figure, and their rows disappear.
    benchmark::Initialize(&argc, argv);

    std::printf("map: %s, %zu bytes (%.1f MB), on %s%s\n", Map().map.c_str(), Map().size, double(Map().size) / 1e6,
                FileSystemOf(gDir).c_str(), IsTmpfs(gDir) ? " (tmpfs: memory, not a disk)" : "");
    // Output to a pipe or file is buffered, so without this the map line would not show until much
    // later.
    std::fflush(stdout);
    // Other work on the machine moves every figure; this tells how much there was.
    const std::string loadBefore = LoadAverage();
    Collect c;
    benchmark::RunSpecifiedBenchmarks(&c);

    // Memory and the first window, each in fresh processes.
    const QString file = QString::fromStdString(Map().map.string());
    // A peak never falls again, so each scenario needs its own process; otherwise a later one
    // would inherit the highest peak so far. The first value is the peak before the step measured
    // and the second the peak after it, both in KiB.
    const std::vector<double> document = RunChild({"--peak", "document", file}).values;
    const std::vector<double> window = RunChild({"--peak", "window", file}).values;
    const std::vector<double> withMap = RunChild({"--peak", "map", file}).values;
    const std::vector<double> undo = RunChild({"--peak", "undo", file}).values;
    const std::vector<double> larger =
        RunChild({"--peak", "document", QString::fromStdString(Map(kLarger).map.string())}).values;
    std::vector<double> editorWindow, emptyWindow, editorProcess, emptyProcess;
    // Empty and editor windows take turns, so a slow spell on the machine tends to hit both sides
    // of the ratio.
    for (int i = 0; i < 9; ++i) {
        const ChildResult empty = RunChild({"--first-window", "empty"});
        const ChildResult editor = RunChild({"--first-window", "editor"});
        // A pair counts only if both children delivered. This keeps the four lists equally long,
        // and the size of one of them can stand for the number of start-ups in the heading.
        if (!empty.values.empty() && !editor.values.empty() && empty.msToOutput > 0 && editor.msToOutput > 0) {
            emptyWindow.push_back(empty.values[0]);
            editorWindow.push_back(editor.values[0]);
            emptyProcess.push_back(empty.msToOutput);
            editorProcess.push_back(editor.msToOutput);
        }
    }

    // The commands are held against the reload, the faster of the two loads.
    const double load = c["BM_LoadCommandReload"];
    // Binary megabytes, to match the memory figures, while the headings use decimal ones:
    // 104,857,600 bytes are 100 MiB here and 104.9 MB there.
    const double fileMiB = double(Map().size) / (1024 * 1024);
    std::printf("\nMedians of %d repetitions (start-up in fresh processes: of %zu). Map file %.1f MB on %s.\n\n",
                kRepetitions, editorWindow.size(), double(Map().size) / 1e6, FileSystemOf(gDir).c_str());
    std::printf("| %-60s | %12s | %12s | %8s | %-8s | %-22s |\n", "measurement vs floor", "measured", "floor", "ratio",
                "goal", "");
    std::printf("|---|---|---|---|---|---|\n");
    Row("LoadMap, new document vs one read() into new memory", c["BM_LoadMap"], c["BM_ReadWholeFile"], 3);
    Row("LoadMap, document held the map vs read() into used memory", c["BM_LoadMapReused"], c["BM_ReadWholeFileReused"], 3);
    Row("SaveMap vs one write() (both fsync + rename)", c["BM_SaveMap"], c["BM_WriteWholeFile"], 3);
    Row("Load command, new window vs LoadMap, new document", c["BM_LoadCommand"], c["BM_LoadMap"], 2);
    Row("Load command, reload vs LoadMap, document held the map", load, c["BM_LoadMapReused"], 2);
    Row("SAM Delete vs Load command (reload)", c["BM_SamDelete"], load, 1.0 / 50);
    Row("SAM Add, dialog included, vs Load command (reload)", c["BM_SamAdd"], load, 1.0 / 50);
    Row("  SAM dialog open + Cancel alone", c["BM_SamDialogOnly"], load, 0);
    Row("  SAM Add less the dialog", Less(c["BM_SamAdd"], c["BM_SamDialogOnly"]), load, 1.0 / 50);
    // Their goals are on their parts, below: the run moved in the document
    // and the lists' update.
    Row("template Delete vs Load command (reload)", c["BM_TemplateDelete"], load, 0);
    Row("object Add, two dialogs included, vs Load command (reload)", c["BM_ObjectAdd"], load, 0);
    Row("  both dialogs open + Cancel alone", c["BM_ObjectDialogsOnly"], load, 0);
    Row("  object Add less the dialogs", Less(c["BM_ObjectAdd"], c["BM_ObjectDialogsOnly"]), load, 0);
    // The rows get a lookup into c, and the larger map's peak in MiB, or -1 if its child did not
    // return both values.
    GrowthRows([&c](const std::string& name) { return c[name]; }, load, larger.size() == 2 ? larger[1] / 1024 : -1);
    // The size is checked before indexing, because a failed child may return fewer values.
    if (document.size() == 2) {
        Row("peak memory (VmHWM), process that loads the map vs file", document[1] / 1024, fileMiB, 4, "MiB");
        Row("  the same less the process before loading", (document[1] - document[0]) / 1024, fileMiB, 0, "MiB");
    }
    if (window.size() == 2) {
        Row("peak memory, Load command in a shown window vs file", window[1] / 1024, fileMiB, 0, "MiB");
        Row("  the same less the shown empty window", (window[1] - window[0]) / 1024, fileMiB, 0, "MiB");
    }
    Row("map repaint, fitted, vs the same points written into a QImage", c["BM_MapRepaintFitted"], c["BM_MapPointsFloor"], 2);
    // A frame with nothing on it costs more than 1/20 of the fitted repaint;
    // the growth rows hold the 1% view against the same view on more marks.
    Row("map repaint, 1% of the theatre in view, vs fitted repaint", c["BM_MapRepaintOnePercent"], c["BM_MapRepaintFitted"],
        0);
    // Where the 1% repaint's time goes: the frame it draws whatever is in view,
    // and the marks, which follow what is visible.
    Row("  map repaint with nothing in view vs clearing and drawing a frame", c["BM_MapRepaintNothingInView"],
        c["BM_MapFrameFloor"], 0);
    // Taking the empty view's time from both sides leaves the cost of the marks. With 3 ms for the
    // 1% view, 20 ms fitted and 2 ms empty, the ratio is 1 / 18, or 0.0556.
    Row("  1% repaint less the empty view's vs fitted less the same",
        Less(c["BM_MapRepaintOnePercent"], c["BM_MapRepaintNothingInView"]),
        Less(c["BM_MapRepaintFitted"], c["BM_MapRepaintNothingInView"]), 0);
    Row("  spatial index: query for the 1% view vs for the fitted view", c["BM_MapQueryOnePercent"], c["BM_MapQueryFitted"],
        1.0 / 20);
    Row("map window opened, map loaded, vs Load command (reload)", c["BM_MapOpen"], load, 0.5);
    Row("  the same vs Load command, new window", c["BM_MapOpen"], c["BM_LoadCommand"], 0.5);
    // The list's update no longer grows with the list; the map's still
    // indexes every SAM again.
    Row("map update after SAM Delete vs the SAM list's own update", c["BM_SamMapUpdate"], c["BM_SamListUpdate"], 0);
    if (window.size() == 2 && withMap.size() == 2)
        Row("peak memory, Load command and the map open vs without map", withMap[1] / 1024, window[1] / 1024, 1.3, "MiB");
    Row("Undo of SAM Delete vs SAM Delete", c["BM_SamDeleteUndo"], c["BM_SamDelete"], 1.5);
    Row("Redo of SAM Delete vs SAM Delete", c["BM_SamDeleteRedo"], c["BM_SamDelete"], 1.5);
    Row("Undo of SAM Add vs SAM Add (dialog included)", c["BM_SamAddUndo"], c["BM_SamAdd"], 1.5);
    Row("Redo of SAM Add vs SAM Add (dialog included)", c["BM_SamAddRedo"], c["BM_SamAdd"], 1.5);
    Row("Undo of template Delete vs template Delete", c["BM_TemplateDeleteUndo"], c["BM_TemplateDelete"], 1.5);
    Row("Redo of template Delete vs template Delete", c["BM_TemplateDeleteRedo"], c["BM_TemplateDelete"], 1.5);
    Row("Undo of object Add vs object Add (dialogs included)", c["BM_ObjectAddUndo"], c["BM_ObjectAdd"], 1.5);
    Row("Redo of object Add vs object Add (dialogs included)", c["BM_ObjectAddRedo"], c["BM_ObjectAdd"], 1.5);
    // The row above has the dialogs in its floor, which makes its goal easier to meet; this one
    // compares with the Add's own work.
    Row("  Undo of object Add vs object Add less the dialogs", c["BM_ObjectAddUndo"],
        Less(c["BM_ObjectAdd"], c["BM_ObjectDialogsOnly"]), 0);
    Row("Undo of Load (reload) vs Load command (reload)", c["BM_LoadUndo"], load, 1);
    // The values are the peaks with the window alone, after one Load, and after Load, Load, Undo,
    // in KiB, then the history's size in bytes.
    if (undo.size() == 4) {
        // Subtracting the window makes the test stricter. Peaks of 150, 250 and 400 MiB give 250 /
        // 100 = 2.5, over the goal, while the whole process gives only 1.6.
        Row("peak memory after Load, Load, Undo vs after one Load (less the window)", (undo[2] - undo[0]) / 1024,
            (undo[1] - undo[0]) / 1024, 2.2, "MiB");
        Row("  the same, whole process", undo[2] / 1024, undo[1] / 1024, 2.2, "MiB");
        // With a floor of 1 MiB the ratio is simply the size in MiB.
        Row("history after 100 SAM moves vs 1 MiB", undo[3] / (1024 * 1024), 1, 1, "MiB");
    }
    Row("recovery copy: longest block of the window vs Save command", c["BM_RecoveryCopyStall"], c["BM_SaveCommand"],
        1.0 / 4);
    Row("  the whole copy, change to disk, vs Save command", LastCopyMs(), c["BM_SaveCommand"], 0);
    Row("find: first letter typed, over every record, vs Load command (reload)", c["BM_FindFirstKeystroke"], load,
        1.0 / 20);
    Row("  the search alone, in the index, vs the whole keystroke", c["BM_FindIndexFirstLetter"],
        c["BM_FindFirstKeystroke"], 0);
    Row("find: a digit phrase pasted (\"x=12.\") vs Load command (reload)", c["BM_FindPastedPhrase"], load, 1.0 / 20);
    Row("  find: the next letter of a name typed vs Load command (reload)", c["BM_FindNextKeystroke"], load, 0);
    Row("  find bar opened, every record indexed, vs Load command (reload)", c["BM_FindOpen"], load, 0);
    Row("Delete of 1,000 SAMs chosen on the map vs Load command (reload)", c["BM_DeleteChosen1000"], load, 1.0 / 10);
    Row("  the step alone, in the document, vs Load command (reload)", c["BM_DeleteStep1000"], load, 0);
    // A ratio of 50 would mean that 1,000 deletions cost as much as 50 single ones.
    Row("  the whole Delete of 1,000 vs one SAM's Delete (list refill, map update)", c["BM_DeleteChosen1000"],
        c["BM_SamDelete"], 0);
    Row("Copy of 1,000 SAMs chosen on the map vs Load command (reload)", c["BM_CopyChosen1000"], load, 1.0 / 10);
    Row("Paste of 1,000 SAMs on the map vs Load command (reload)", c["BM_PasteChosen1000"], load, 1.0 / 10);
    // The measurement runs here, in the middle of printing, and its row is skipped unless the
    // document has a size to divide by.
    if (const PasteHistory paste = MeasurePasteHistory(); paste.document > 0)
        Row("history held by an undone 1,000-SAM paste vs the document", paste.held / 1024, paste.document / 1024,
            1.0 / 100, "KiB");
    // What a user waits for is the process started to its window shown; the
    // window alone against an empty one measures the fifty controls that an
    // empty window does not have, and is there for information.
    Row("editor started to its window shown vs the same for an empty QMainWindow", Median(editorProcess),
        Median(emptyProcess), 1.5);
    Row("  editor window shown vs empty QMainWindow, running process", c["BM_ShowEditorWindow"],
        c["BM_ShowEmptyMainWindow"], 0);
    Row("  the same, first window of a fresh process", Median(editorWindow), Median(emptyWindow), 0);
    const double first = c["BM_LoadCommand"];
    if (first > 0) {
        std::printf("\nAgainst the first load into a new window (%.1f ms) instead of the reload:", first);
        // Adding 3 to the pointer skips "BM_". With a first load of 200 ms, a command of 4 ms is
        // printed as 1/50.
        for (const char* name : {"BM_SamDelete", "BM_SamAdd", "BM_TemplateDelete", "BM_ObjectAdd"})
            if (c[name] > 0)
                std::printf(" %s 1/%.0f;", name + 3, first / c[name]);
        std::printf("\n");
    }
    std::printf("Timed sections end when the event loop is idle (at most %d passes were needed).\n", gSettlePasses);
    std::printf("Load average (1, 5, 15 min) before: %s, after: %s\n", loadBefore.c_str(), LoadAverage().c_str());
    if (document.size() != 2 || window.size() != 2 || undo.size() != 4 || editorWindow.empty())
        std::printf("a child process failed: some memory or start-up figures are missing\n");
    for (const std::string& name : c.failed)
        std::printf("FAILED: %s\n", name.c_str());

    benchmark::Shutdown();
    // Only failed benchmarks change the exit status. A missed goal or a failed child process is
    // reported in the text but still returns 0.
    return c.failed.empty() ? 0 : 1;
}

} // namespace bench
