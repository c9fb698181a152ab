// Speed and memory on a map far larger than real ones: 20,000 templates,
// 1,000,000 3D objects, 100,000 keysites, 20,000 airbases, 100,000 SAMs.
// Each measurement stands beside the floor it is compared with; the summary
// at the end gives the ratios against the goals.
//
//   tessera_bench [--benchmark_filter=...]

#include "document/MapFile.h"
#include "platform/qt/Application.h"
#include "platform/qt/CSpinEdit.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/ListBox.h"
#include "platform/qt/Prompts.h"
#include "ui/main/TfrmMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class Quiet : public TMapFileEvents {
public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
};

// ---------------------------------------------------------------- the map

std::string RandomName(std::mt19937& rng, int shortest, int longest)
{
    std::uniform_int_distribution<int> length(shortest, longest), letter('a', 'z');
    std::string s(size_t(length(rng)), 'a');
    for (char& c : s)
        c = char(letter(rng));
    return s;
}

// Keysites use only even template numbers, so odd templates can be deleted.
TMapLists LargeMap()
{
    std::mt19937 rng(20261215);
    TMapLists d;
    const int templates = 20000, objects = 1000000;
    std::uniform_real_distribution<float> coord(-200000, 200000), heading(0, 360);
    std::uniform_int_distribution<int> runLength(0, 2 * objects / templates);
    int left = objects;
    for (int i = 0; i < templates; ++i) {
        int n = i == templates - 1 ? left : std::min(left, runLength(rng));
        left -= n;
        TPopTemplate t;
        t.Type = i % 50;
        t.HasAppObject = 1;
        t.AppObject = RandomName(rng, 6, 14);
        t.HasBaseObject = i % 3 != 0;
        t.BaseObject = RandomName(rng, 6, 14);
        t.HasRouteObject = i % 5 == 0;
        t.RouteObject = RandomName(rng, 6, 14);
        t.FirstObject = Count(d.list3DObjects);
        t.ObjectCount = n;
        for (int k = 0; k < n; ++k)
            d.list3DObjects.push_back({coord(rng), coord(rng), heading(rng), RandomName(rng, 6, 12)});
        d.listTemplates.push_back(std::move(t));
    }
    std::uniform_int_distribution<int> evenTemplate(0, templates / 2 - 1);
    for (int i = 0; i < 100000; ++i)
        d.listKeysites.push_back({2 * evenTemplate(rng), coord(rng), coord(rng)});
    for (int i = 0; i < 20000; ++i)
        d.listAirbases.push_back({coord(rng), coord(rng), RandomName(rng, 8, 16)});
    for (int i = 0; i < 100000; ++i)
        d.listSAMs.push_back({coord(rng), coord(rng)});
    return d;
}

struct Fixture {
    fs::path dir;
    fs::path map;
    std::vector<char> bytes;
    Fixture()
    {
        // On the real disk when there is one: /var/tmp is not a tmpfs here.
        std::string tmpl = (fs::exists("/var/tmp") ? "/var/tmp" : "/tmp") + std::string("/tessera-bench-XXXXXX");
        dir = mkdtemp(tmpl.data());
        map = dir / "large.bin";
        Quiet q;
        if (!SaveMap(map.string(), LargeMap(), 1, q))
            std::abort();
        std::ifstream in(map, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ~Fixture() { fs::remove_all(dir); }
};

Fixture& Map()
{
    static Fixture f;
    return f;
}

// ---------------------------------------------------------------- document

void BM_ReadWholeFile(benchmark::State& state)
{
    std::vector<char> buffer(Map().bytes.size());
    for (auto _ : state) {
        int fd = ::open(Map().map.c_str(), O_RDONLY);
        ssize_t got = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        if (got != ssize_t(buffer.size()))
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);

void BM_LoadMap(benchmark::State& state)
{
    Quiet q;
    for (auto _ : state) {
        TMapLists d;
        int32_t format = 0;
        if (LoadMap(Map().map.string(), d, format, q) != TLoadResult::Loaded)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(d.list3DObjects.data());
        state.PauseTiming(); // freeing the document is not loading it
        d = TMapLists {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Map().bytes.size()));
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

// One write of the same bytes, synced and renamed over the target as a save is.
void BM_WriteWholeFile(benchmark::State& state)
{
    const fs::path target = Map().dir / "floor.bin", temp = Map().dir / ".floor.tmp";
    for (auto _ : state) {
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ssize_t put = ::write(fd, Map().bytes.data(), Map().bytes.size());
        ::fsync(fd);
        ::close(fd);
        ::rename(temp.c_str(), target.c_str());
        if (put != ssize_t(Map().bytes.size()))
            state.SkipWithError("short write");
    }
}
BENCHMARK(BM_WriteWholeFile)->Unit(benchmark::kMillisecond);

void BM_SaveMap(benchmark::State& state)
{
    Quiet q;
    TMapLists d;
    int32_t format = 0;
    LoadMap(Map().map.string(), d, format, q);
    const fs::path target = Map().dir / "saved.bin";
    for (auto _ : state)
        if (!SaveMap(target.string(), d, 1, q))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveMap)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- main window

// Answers the next modal window from the event loop with no poll delay.
void WhenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(modal);
        else
            WhenModal(act);
    });
}

void Press(QWidget* dialog, const char* button) { dialog->findChild<QPushButton*>(button)->click(); }

struct Window {
    TfrmMain main;
    Window()
    {
        platform::PromptSeam::SetFileAnswer([](bool, const QString&) {
            return std::optional<QString>(QString::fromStdString(Map().map.string()));
        });
        platform::PromptSeam::SetMessageSink([](const QString& text) {
            std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
        });
        main.show();
        (void)QTest::qWaitForWindowExposed(&main);
    }
    ~Window() { platform::PromptSeam::Reset(); }
    void Load()
    {
        main.btnLoadClick();
        QApplication::processEvents(); // paint what the load put on show
    }
    template <class T>
    T* Find(const char* name) { return main.findChild<T*>(name); }
};

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_LoadCommand(benchmark::State& state)
{
    Window w;
    for (auto _ : state)
        w.Load();
}
BENCHMARK(BM_LoadCommand)->Unit(benchmark::kMillisecond);

// Each command is timed alone; putting the map back between runs is not.
template <class Prepare, class Command>
void TimeCommand(benchmark::State& state, Prepare prepare, Command command)
{
    Window w;
    w.Load();
    int sinceLoad = 0;
    for (auto _ : state) {
        if (++sinceLoad > 20) {
            w.Load();
            sinceLoad = 1;
        }
        prepare(w);
        const auto start = Clock::now();
        command(w);
        QApplication::processEvents();
        state.SetIterationTime(Millis(Clock::now() - start) / 1000.0);
    }
}

void BM_SamDelete(benchmark::State& state)
{
    TimeCommand(
        state, [](Window& w) { w.Find<TListBox>("lbSAM")->SetItemIndex(50000); },
        [](Window& w) { w.main.btnSAMDeleteClick(); });
}
BENCHMARK(BM_SamDelete)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

void BM_SamAdd(benchmark::State& state)
{
    TimeCommand(
        state, [](Window&) {},
        [](Window& w) {
            WhenModal([](QWidget* d) {
                d->findChild<QLineEdit*>("edX")->setText("123.5");
                d->findChild<QLineEdit*>("edZ")->setText("-7");
                Press(d, "btnOK");
            });
            w.main.btnSAMAddClick();
        });
}
BENCHMARK(BM_SamAdd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// A template in the middle that no keysite uses.
int32_t UnusedTemplateInTheMiddle(const TMapLists& d)
{
    std::vector<bool> used(d.listTemplates.size(), false);
    for (const auto& k : d.listKeysites)
        if (k.Template >= 0 && size_t(k.Template) < used.size())
            used[size_t(k.Template)] = true;
    for (size_t i = used.size() / 2; i < used.size(); ++i)
        if (!used[i])
            return int32_t(i);
    return -1;
}

void BM_TemplateDelete(benchmark::State& state)
{
    TimeCommand(
        state,
        [](Window& w) { w.Find<TCSpinEdit>("sedTemplateNumber")->SetValue(UnusedTemplateInTheMiddle(w.main.Lists)); },
        [](Window& w) { w.main.btnDeleteTemplateClick(); });
}
BENCHMARK(BM_TemplateDelete)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

void BM_ObjectAdd(benchmark::State& state)
{
    TimeCommand(
        state, [](Window& w) { w.Find<TCSpinEdit>("sedTemplateNumber")->SetValue(10000); },
        [](Window& w) {
            WhenModal([](QWidget* templateDialog) {
                WhenModal([](QWidget* objectDialog) {
                    objectDialog->findChild<QLineEdit*>("edName")->setText("bench");
                    Press(objectDialog, "btnOK");
                });
                Press(templateDialog, "btnAddObject");
                Press(templateDialog, "btnOK");
            });
            w.main.btnEditTemplateClick();
        });
}
BENCHMARK(BM_ObjectAdd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// Opening and closing the template dialog on a template of the same size,
// without the object Add: what a dialog costs by itself.
void BM_TemplateDialogOnly(benchmark::State& state)
{
    TimeCommand(
        state, [](Window& w) { w.Find<TCSpinEdit>("sedTemplateNumber")->SetValue(10000); },
        [](Window& w) {
            WhenModal([](QWidget* templateDialog) { Press(templateDialog, "btnCancel"); });
            w.main.btnEditTemplateClick();
        });
}
BENCHMARK(BM_TemplateDialogOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// ---------------------------------------------------------------- start-up

void BM_ShowEmptyMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            QMainWindow window;
            window.show();
            (void)QTest::qWaitForWindowExposed(&window);
            state.SetIterationTime(Millis(Clock::now() - start) / 1000.0);
        }
    }
}
BENCHMARK(BM_ShowEmptyMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void BM_ShowEditorWindow(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            TfrmMain window;
            window.show();
            (void)QTest::qWaitForWindowExposed(&window);
            state.SetIterationTime(Millis(Clock::now() - start) / 1000.0);
        }
    }
}
BENCHMARK(BM_ShowEditorWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// ---------------------------------------------------------------- memory

// Peak resident memory of a fresh process that loads the map (and, with
// "window", runs the Load command in a shown main window).
long PeakKiB(const char* mode)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--peak", mode, QString::fromStdString(Map().map.string())});
    child.start();
    child.waitForFinished(-1);
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLong();
}

long OwnPeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

int PeakChild(int argc, char** argv)
{
    const std::string mode = argv[2], path = argv[3];
    Quiet q;
    if (mode == "document") {
        TMapLists d;
        int32_t format = 0;
        LoadMap(path, d, format, q);
        std::printf("%ld\n", OwnPeakKiB());
        return 0;
    }
    platform::TApplication app(argc, argv);
    TfrmMain w;
    platform::PromptSeam::SetFileAnswer([&](bool, const QString&) { return std::optional<QString>(QString::fromStdString(path)); });
    w.show();
    w.btnLoadClick();
    QApplication::processEvents();
    std::printf("%ld\n", OwnPeakKiB());
    return 0;
}

// ---------------------------------------------------------------- summary

class Collect : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                ms[r.benchmark_name()] = r.GetAdjustedRealTime(); // in the benchmark's unit: ms
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ms;
};

double Find(const Collect& c, const std::string& prefix)
{
    for (const auto& [name, value] : c.ms)
        if (name.rfind(prefix, 0) == 0)
            return value;
    return -1;
}

void Row(const char* what, double value, double floor, double goal, bool below)
{
    if (value < 0 || floor <= 0)
        return;
    const double ratio = value / floor;
    const bool met = below ? ratio <= 1.0 / goal : ratio <= goal;
    std::printf("| %-44s | %10.2f | %10.2f | %8.3f | %s %-6g | %s |\n", what, value, floor, ratio, below ? "<= 1/" : "<=", goal,
                met ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--peak")
        return PeakChild(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::TApplication app(argc, argv);
    QApplication::setApplicationName("Tessera Editor");
    platform::InstallFormFont(app);
    platform::ApplyFormStyle(app);

    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "generating the large map...\n");
    std::printf("map: %s, %.1f MB\n", Map().map.c_str(), double(Map().bytes.size()) / 1e6);
    Collect collect;
    benchmark::RunSpecifiedBenchmarks(&collect);

    const double load = Find(collect, "BM_LoadCommand");
    std::printf("\n| measurement | ms | floor ms | ratio | goal | |\n|---|---|---|---|---|---|\n");
    Row("LoadMap vs one read()", Find(collect, "BM_LoadMap"), Find(collect, "BM_ReadWholeFile"), 3, false);
    Row("SaveMap vs one write() (both fsync+rename)", Find(collect, "BM_SaveMap"), Find(collect, "BM_WriteWholeFile"), 3, false);
    Row("Load command vs LoadMap", load, Find(collect, "BM_LoadMap"), 2, false);
    Row("SAM Delete vs Load command", Find(collect, "BM_SamDelete"), load, 50, true);
    Row("SAM Add (dialog included) vs Load command", Find(collect, "BM_SamAdd"), load, 50, true);
    Row("template Delete vs Load command", Find(collect, "BM_TemplateDelete"), load, 50, true);
    Row("object Add (two dialogs) vs Load command", Find(collect, "BM_ObjectAdd"), load, 50, true);
    Row("shown editor window vs empty QMainWindow", Find(collect, "BM_ShowEditorWindow"),
        Find(collect, "BM_ShowEmptyMainWindow"), 1.5, false);

    const double fileKiB = double(Map().bytes.size()) / 1024.0;
    const long doc = PeakKiB("document"), window = PeakKiB("window");
    std::printf("| %-44s | %7ld KiB | file %7.0f KiB | %8.3f | <= 4 | %s |\n", "peak memory, document loaded", doc, fileKiB,
                double(doc) / fileKiB, double(doc) / fileKiB <= 4 ? "met" : "NOT met");
    std::printf("| %-44s | %7ld KiB | file %7.0f KiB | %8.3f | (info) | |\n", "peak memory, Load command in a window", window,
                fileKiB, double(window) / fileKiB);
    return 0;
}
