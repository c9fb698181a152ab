// What the commands cost beside what they change. Template Delete and
// object Add move a run inside the one list of 3D objects: that part is
// timed apart, beside moving the same bytes with memmove; what the lists
// then do (their update and repaint) is timed apart too. The same commands,
// the Load command and the map window run again on a map ten times larger,
// where a cost that follows what changed and what is in sight stays put.

#include "bench/Benchmarks.h"
#include "bench/Common.h"
#include "bench/EditorWindow.h"
#include "bench/MapGenerator.h"
#include "document/EditHistory.h"
#include "platform/qt/ListBox.h"
#include "ui/dialogs/popTemplateEd.h"

#include <QLabel>

#include <algorithm>
#include <cstring>
#include <vector>

namespace bench {

namespace {

constexpr int kRunsPerLoad = 10;

// From `next` on, the first template with objects whose run is not last in
// list3DObjects: adding to it must move its run. next moves past it.
int32_t MovableTemplate(const TMapLists& d, int32_t& next)
{
    const int32_t n = Count(d.listTemplates);
    for (int32_t tries = 0; tries < n; ++tries, ++next) {
        const TPopTemplate& t = d.listTemplates[size_t(next % n)];
        if (t.ObjectCount > 0 && t.FirstObject + t.ObjectCount < Count(d.list3DObjects))
            return next++ % n;
    }
    return -1;
}

T3DObject NewObject() { return T3DObject {1.5f, 2, 45, "bench"}; }

// The least any way of doing it moves, in a buffer as large as the object
// list (touched before, as the list is): the run copied aside when `aside`,
// the objects behind the run moved down over it, and the run copied back
// behind them when `back`.
class MoveFloor {
public:
    explicit MoveFloor(size_t objects)
        : list_(objects * sizeof(T3DObject) + 4096, 1)
        , aside_(list_.size(), 1)
    {
    }
    double Seconds(const TMapLists& d, int32_t index, bool back)
    {
        const TPopTemplate& t = d.listTemplates[size_t(index)];
        const size_t size = sizeof(T3DObject), first = size_t(t.FirstObject) * size, run = size_t(t.ObjectCount) * size;
        const size_t tail = size_t(Count(d.list3DObjects)) * size - first - run;
        const auto start = Clock::now();
        std::memcpy(aside_.data(), list_.data() + first, run);
        std::memmove(list_.data() + first, list_.data() + first + run, tail);
        if (back)
            std::memcpy(list_.data() + first + tail, aside_.data(), run);
        benchmark::DoNotOptimize(list_.data());
        return bench::Seconds(start, Clock::now());
    }

private:
    std::vector<char> list_, aside_;
};

// Runs each timed part on a document reloaded every few runs, as the
// command benchmarks do. part returns the seconds it timed, or -1 if the
// document did not change as it should.
template <class Part>
void TimeOnDocument(benchmark::State& state, Part part)
{
    TMapLists d;
    int runs = kRunsPerLoad;
    for (auto _ : state) {
        if (runs++ == kRunsPerLoad) {
            d = LoadedMap();
            runs = 1;
        }
        const double s = part(d);
        if (s < 0) {
            state.SkipWithError("the document did not change as the command changes it");
            break;
        }
        state.SetIterationTime(s);
    }
}

// template Delete's document part: what the command's step does.
void BM_TemplateDeleteDocument(benchmark::State& state)
{
    TimeOnDocument(state, [](TMapLists& d) {
        const int32_t index = UnusedTemplateFromTheMiddle(d);
        const int32_t before = Count(d.listTemplates);
        const auto start = Clock::now();
        std::unique_ptr<TEditStep> step = DeleteTemplate(d, index);
        const double s = Seconds(start, Clock::now());
        return step && Count(d.listTemplates) == before - 1 ? s : -1;
    });
}

void BM_TemplateDeleteMoveFloor(benchmark::State& state)
{
    MoveFloor floor(kObjects);
    TimeOnDocument(state, [&floor](TMapLists& d) {
        const int32_t index = UnusedTemplateFromTheMiddle(d);
        const double s = floor.Seconds(d, index, false);
        (void)DeleteTemplate(d, index); // the same templates as the document part, in turn
        return s;
    });
}

// object Add's document part: what the dialog's Add does to the document.
void BM_ObjectAddDocument(benchmark::State& state)
{
    int32_t next = kTemplates / 2;
    TimeOnDocument(state, [&next](TMapLists& d) {
        const int32_t index = MovableTemplate(d, next);
        const int32_t count = d.listTemplates[size_t(index)].ObjectCount;
        const auto start = Clock::now();
        AppendToRun(d, index, NewObject());
        const double s = Seconds(start, Clock::now());
        const TPopTemplate& t = d.listTemplates[size_t(index)];
        return t.ObjectCount == count + 1 && t.FirstObject + t.ObjectCount == Count(d.list3DObjects) ? s : -1;
    });
}

void BM_ObjectAddMoveFloor(benchmark::State& state)
{
    MoveFloor floor(kObjects);
    int32_t next = kTemplates / 2;
    TimeOnDocument(state, [&](TMapLists& d) {
        const int32_t index = MovableTemplate(d, next);
        const double s = floor.Seconds(d, index, true);
        AppendToRun(d, index, NewObject());
        return s;
    });
}

// Streams through more memory than the processor's caches hold, so that
// what runs next starts from cold caches however much the step before it
// moved. The document part moves a run ten times longer on the larger map,
// which leaves less of the window's code and data cached: with the caches
// cleared first, the lists' own cost on the two maps can be compared.
class CacheClearer {
public:
    CacheClearer()
        : memory_(kBytes, 1)
    {
    }
    void Clear()
    {
        unsigned sum = 0;
        for (size_t i = 0; i < memory_.size(); i += 64)
            sum += static_cast<unsigned char>(memory_[i]++);
        benchmark::DoNotOptimize(sum);
    }

private:
    static constexpr size_t kBytes = size_t(512) << 20;
    std::vector<char> memory_;
};

// A loaded editor on which one command's document part is done untimed;
// then what it does to the lists and the repaint are timed. Parts gives the
// three steps: Prepare (the document part, returning what changed), Lists
// (the update of the views) and Check (whether they show the document).
template <class Parts>
class ListTimer {
public:
    explicit ListTimer(int scale)
        : w_(scale)
        , parts_(scale)
    {
    }

    // The seconds taken, or -1 with the reason in error.
    double Step(CacheClearer* caches, const char*& error)
    {
        if (runs_++ == kRunsPerLoad) {
            w_.Load();
            if (!w_.Loaded()) {
                error = "load failed";
                return -1;
            }
            runs_ = 1;
        }
        w_.AnswerPrompts();
        const int32_t changed = parts_.Prepare(w_);
        Settle();
        if (caches)
            caches->Clear();
        const auto start = Clock::now();
        parts_.Lists(w_, changed);
        Settle();
        const double s = Seconds(start, Clock::now());
        if (w_.messages != 0 || !parts_.Check(w_, changed)) {
            error = "the lists do not show the document";
            return -1;
        }
        return s;
    }

private:
    Window w_;
    Parts parts_;
    int runs_ = kRunsPerLoad;
};

template <class Parts>
void TimeLists(benchmark::State& state, int scale)
{
    ListTimer<Parts> timer(scale);
    const char* error = nullptr;
    for (auto _ : state) {
        const double s = timer.Step(nullptr, error);
        if (s < 0) {
            state.SkipWithError(error);
            break;
        }
        state.SetIterationTime(s);
    }
}

// The same on the large map and on the one ten times larger, from cold
// caches, in turn: runs minutes apart on this machine can differ by half,
// steps taken in turn see the same machine. The median of each map's steps
// goes in a counter.
template <class Parts>
void TimeListsOnBothMaps(benchmark::State& state)
{
    ListTimer<Parts> large(1), larger(kLarger);
    CacheClearer caches;
    std::vector<double> onLarge, onLarger;
    const char* error = nullptr;
    for (auto _ : state) {
        // Each goes first every other time.
        const bool largeFirst = onLarge.size() % 2 == 0;
        ListTimer<Parts>& first = largeFirst ? large : larger;
        ListTimer<Parts>& second = largeFirst ? larger : large;
        const double a = first.Step(&caches, error);
        const double b = a < 0 ? -1 : second.Step(&caches, error);
        if (a < 0 || b < 0) {
            state.SkipWithError(error);
            break;
        }
        onLarge.push_back(largeFirst ? a : b);
        onLarger.push_back(largeFirst ? b : a);
        state.SetIterationTime(a + b);
    }
    if (!onLarge.empty()) {
        state.counters["large_ms"] = Median(onLarge) * 1000;
        state.counters["x10_ms"] = Median(onLarger) * 1000;
    }
}

// What template Delete does to the views after its document part: the
// count, the spinner (whose change shows the last template), the last
// template shown, and the keysite lines it renumbered.
struct TemplateDeleteParts {
    explicit TemplateDeleteParts(int) {}
    int32_t Prepare(Window& w)
    {
        const int32_t index = UnusedTemplateFromTheMiddle(w.main.Lists);
        w.Spinner()->SetValue(index);
        Settle();
        (void)DeleteTemplate(w.main.Lists, index);
        return index;
    }
    void Lists(Window& w, int32_t index)
    {
        const int32_t n = Count(w.main.Lists.listTemplates);
        w.Find<QLabel>("lblPopCount")->setText(QString::number(n));
        w.Spinner()->SetMaxValue(n - 1);
        w.Spinner()->SetValue(n - 1);
        w.main.ShowTemplate(n - 1);
        w.main.ShowKeysitesRenumbered(index);
    }
    bool Check(Window& w, int32_t)
    {
        const TMapLists& d = w.main.Lists;
        TListBox* keysites = w.Find<TListBox>("lbKeysite");
        return keysites->Count() == Count(d.listKeysites) && keysites->ItemIndex() == -1
            && w.Find<TListBox>("lb3DObjects")->Count() == d.listTemplates.back().ObjectCount;
    }
};

// What object Add does to the lists after its document part: the dialog
// refills its object list, and once it is confirmed the main window shows
// the template again.
struct ObjectAddParts {
    explicit ObjectAddParts(int scale)
        : next(kTemplates * scale / 2)
    {
    }
    int32_t Prepare(Window& w)
    {
        const int32_t index = MovableTemplate(w.main.Lists, next);
        w.Spinner()->SetValue(index);
        dialog.Lists = &w.main.Lists;
        dialog.LoadTemplate(index);
        if (!dialog.isVisible()) {
            dialog.show();
            (void)WaitExposed(&dialog);
        }
        Settle();
        AppendToRun(w.main.Lists, index, NewObject());
        return index;
    }
    void Lists(Window& w, int32_t index)
    {
        dialog.FillObjectList();
        w.main.ShowTemplate(index);
    }
    bool Check(Window& w, int32_t index)
    {
        const int32_t count = w.main.Lists.listTemplates[size_t(index)].ObjectCount;
        TListBox* inDialog = dialog.findChild<TListBox*>("lb3DObjects");
        TListBox* inMain = w.Find<TListBox>("lb3DObjects");
        return inDialog->Count() == count && inMain->Count() == count && inDialog->Line(count - 1).endsWith("Nm=bench")
            && inMain->Line(count - 1).endsWith("Nm=bench");
    }

    TfrmPopTemplateEd dialog;
    int32_t next;
};

} // namespace

void RegisterGrowthBenchmarks()
{
    struct Entry {
        const char* name;
        void (*run)(benchmark::State&);
        int iterations;
    };
    const Entry entries[] = {
        {"BM_TemplateDeleteDocument", BM_TemplateDeleteDocument, 30},
        {"BM_TemplateDeleteMoveFloor", BM_TemplateDeleteMoveFloor, 30},
        {"BM_ObjectAddDocument", BM_ObjectAddDocument, 30},
        {"BM_ObjectAddMoveFloor", BM_ObjectAddMoveFloor, 30},
        {"BM_TemplateDeleteLists", [](benchmark::State& s) { TimeLists<TemplateDeleteParts>(s, 1); }, 30},
        {"BM_ObjectAddLists", [](benchmark::State& s) { TimeLists<ObjectAddParts>(s, 1); }, 30},
        {"BM_ListRemoveQListView100k", BM_ListRemoveQListView100k, 10},
        {"BM_ListRemoveQTableView100k", BM_ListRemoveQTableView100k, 10},
        {"BM_ListRemoveListBox100k", BM_ListRemoveListBox100k, 10},
        {"BM_ListRemoveQListView1M", BM_ListRemoveQListView1M, 10},
        {"BM_ListRemoveQTableView1M", BM_ListRemoveQTableView1M, 10},
        {"BM_ListRemoveListBox1M", BM_ListRemoveListBox1M, 10},
        // The map ten times larger: made on first use, here.
        {"BM_LoadCommandX10", [](benchmark::State& s) { TimeLoadCommand(s, kLarger); }, 3},
        {"BM_LoadCommandReloadX10", [](benchmark::State& s) { TimeLoadCommandReload(s, kLarger); }, 3},
        {"BM_SamDeleteX10", [](benchmark::State& s) { TimeSamDelete(s, kLarger); }, 30},
        {"BM_SamAddX10", [](benchmark::State& s) { TimeSamAdd(s, kLarger); }, 30},
        {"BM_TemplateDeleteListsX10", [](benchmark::State& s) { TimeLists<TemplateDeleteParts>(s, kLarger); }, 30},
        {"BM_ObjectAddListsX10", [](benchmark::State& s) { TimeLists<ObjectAddParts>(s, kLarger); }, 30},
        {"BM_TemplateDeleteListsColdBoth", TimeListsOnBothMaps<TemplateDeleteParts>, 30},
        {"BM_ObjectAddListsColdBoth", TimeListsOnBothMaps<ObjectAddParts>, 30},
        {"BM_MapPointsFloorX10", [](benchmark::State& s) { TimeMapPointsFloor(s, kLarger); }, 20},
        {"BM_MapRepaintFittedX10", [](benchmark::State& s) { TimeMapRepaintFitted(s, kLarger); }, 20},
        {"BM_MapRepaintOnePercentX10", [](benchmark::State& s) { TimeMapRepaintOnePercent(s, kLarger); }, 50},
        {"BM_MapOpenX10", [](benchmark::State& s) { TimeMapOpen(s, kLarger); }, 3},
    };
    for (const Entry& e : entries) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(e.name, e.run);
        b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(e.iterations)->Repetitions(kRepetitions);
    }
}

void GrowthRows(const Figures& c, double load, double largerPeakMiB)
{
    Row("template Delete, document part vs memmove of the same bytes", c("BM_TemplateDeleteDocument"),
        c("BM_TemplateDeleteMoveFloor"), 2);
    Row("template Delete, list update and repaint vs Load command", c("BM_TemplateDeleteLists"), load, 1.0 / 50);
    Row("  the same from cold caches vs Load command", c("BM_TemplateDeleteListsColdBoth:large_ms"), load, 0);
    Row("  template Delete less its document part vs Load command",
        Less(c("BM_TemplateDelete"), c("BM_TemplateDeleteDocument")), load, 0);
    Row("object Add, document part vs memmove of the same bytes", c("BM_ObjectAddDocument"), c("BM_ObjectAddMoveFloor"),
        2);
    Row("object Add, list update and repaint vs Load command", c("BM_ObjectAddLists"), load, 1.0 / 50);
    Row("  the same from cold caches vs Load command", c("BM_ObjectAddListsColdBoth:large_ms"), load, 0);
    Row("  object Add less dialogs and document part vs Load command",
        Less(Less(c("BM_ObjectAdd"), c("BM_ObjectDialogsOnly")), c("BM_ObjectAddDocument")), load, 0);
    Row("Load command, reload vs first load into a new window", c("BM_LoadCommandReload"), c("BM_LoadCommand"), 1.1);
    Row("one line removed of 100,000: QListView vs list box", c("BM_ListRemoveQListView100k"),
        c("BM_ListRemoveListBox100k"), 0);
    Row("  one-column QTableView vs list box", c("BM_ListRemoveQTableView100k"), c("BM_ListRemoveListBox100k"), 0);
    Row("one line removed of 1,000,000: QListView vs list box", c("BM_ListRemoveQListView1M"),
        c("BM_ListRemoveListBox1M"), 0);
    Row("  one-column QTableView vs list box", c("BM_ListRemoveQTableView1M"), c("BM_ListRemoveListBox1M"), 0);
    Row("  list box, 1,000,000 lines vs 100,000", c("BM_ListRemoveListBox1M"), c("BM_ListRemoveListBox100k"), 0);

    // Ten times the placements: the same commands on the larger map.
    Row("x10 map: SAM Delete vs on the large map", c("BM_SamDeleteX10"), c("BM_SamDelete"), 1.5);
    Row("x10 map: SAM Add (dialog included) vs on the large map", c("BM_SamAddX10"), c("BM_SamAdd"), 1.5);
    // The list shares compared from cold caches on both maps, timed in
    // turn; as they come after the document part, the larger map's longer
    // move leaves less cached.
    Row("x10 map: template Delete's list share vs on the large map, caches cleared first",
        c("BM_TemplateDeleteListsColdBoth:x10_ms"), c("BM_TemplateDeleteListsColdBoth:large_ms"), 1.5);
    Row("x10 map: object Add's list share vs on the large map, caches cleared first",
        c("BM_ObjectAddListsColdBoth:x10_ms"), c("BM_ObjectAddListsColdBoth:large_ms"), 1.5);
    Row("  template Delete's list share, as it comes after the document part", c("BM_TemplateDeleteListsX10"),
        c("BM_TemplateDeleteLists"), 0);
    Row("  object Add's list share, as it comes after the document part", c("BM_ObjectAddListsX10"),
        c("BM_ObjectAddLists"), 0);
    Row("x10 map: Load command, reload vs first load", c("BM_LoadCommandReloadX10"), c("BM_LoadCommandX10"), 0);
    Row("x10 map: Load command (first load) vs on the large map", c("BM_LoadCommandX10"), c("BM_LoadCommand"), 0);
    Row("x10 map: repaint with 1% in view, 2.2M vs 220,000 placements", c("BM_MapRepaintOnePercentX10"),
        c("BM_MapRepaintOnePercent"), 1.3);
    Row("x10 map: fitted repaint vs the same points into a QImage", c("BM_MapRepaintFittedX10"),
        c("BM_MapPointsFloorX10"), 2);
    Row("x10 map: map window opened vs Load command, new window", c("BM_MapOpenX10"), c("BM_LoadCommandX10"), 0.5);
    Row("  the same vs Load command (reload)", c("BM_MapOpenX10"), c("BM_LoadCommandReloadX10"), 0);
    if (largerPeakMiB > 0)
        Row("x10 map: peak memory (VmHWM) of a process loading it vs file", largerPeakMiB,
            double(Map(kLarger).size) / (1024 * 1024), 4, "MiB");
}

} // namespace bench
