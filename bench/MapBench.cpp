// Speed and memory on a map far larger than real ones: 20,000 templates,
// 1,000,000 3D objects, 100,000 keysites, 20,000 airbases, 100,000 SAMs.
// Every measurement runs beside the floor it is judged against, and the
// summary at the end gives the ratios against the goals.
//
//   tessera_bench [--benchmark_filter=REGEX]
//
// The map is written once into a directory under $TMPDIR (else /tmp); a
// watching parent process removes it however the run ends.

#include "LargeMap.h"
#include "document/MapFile.h"
#include "platform/qt/Application.h"
#include "platform/qt/CSpinEdit.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/ListBox.h"
#include "platform/qt/Prompts.h"
#include "ui/main/TfrmMain.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/magic.h>
#include <map>
#include <optional>
#include <random>
#include <sys/mman.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 3; // the summary takes the median

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

class Quiet : public TMapFileEvents {
public:
    void ShowMessage(const std::string& text) override
    {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        ++messages;
    }
    int messages = 0;
};

// ---------------------------------------------------------------- the map

// The MIRO file of d, encoded here rather than by the editor's writer, so
// that loading it checks the reader against an independent encoding.
class Encoder {
public:
    void Int(int32_t v)
    {
        const auto u = uint32_t(v);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(char((u >> shift) & 0xff));
    }
    void Float(float f)
    {
        uint32_t u = 0;
        std::memcpy(&u, &f, 4);
        Int(int32_t(u));
    }
    void Name(const std::string& s)
    {
        Int(int32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    std::vector<char> bytes;
};

std::vector<char> MiroBytes(const TMapLists& d)
{
    Encoder e;
    e.Int(-Count(d.listTemplates));
    for (const TPopTemplate& t : d.listTemplates) {
        e.Int(t.ObjectCount);
        e.Int(t.Type);
        e.Int(t.HasAppObject);
        if (t.HasAppObject)
            e.Name(t.AppObject);
        e.Int(t.HasBaseObject);
        if (t.HasBaseObject)
            e.Name(t.BaseObject);
        e.Int(t.HasRouteObject);
        if (t.HasRouteObject)
            e.Name(t.RouteObject);
        for (int32_t k = 0; k < t.ObjectCount; ++k) {
            const T3DObject& o = d.list3DObjects[size_t(t.FirstObject + k)];
            e.Float(o.X);
            e.Float(o.Z);
            e.Float(o.Heading);
            e.Name(o.Name);
        }
    }
    e.Int(Count(d.listKeysites));
    for (const TKeysitePlacement& k : d.listKeysites) {
        e.Int(k.Template);
        e.Float(k.X);
        e.Float(k.Z);
    }
    e.Int(Count(d.listAirbases));
    for (const TAirbasePlacement& a : d.listAirbases) {
        e.Float(a.X);
        e.Float(a.Z);
        e.Name(a.ObjectName);
    }
    e.Int(Count(d.listSAMs));
    for (const TSamPlacement& s : d.listSAMs) {
        e.Float(s.X);
        e.Float(s.Z);
    }
    return std::move(e.bytes);
}

bool IsTmpfs(const fs::path& dir)
{
    struct statfs s {};
    return ::statfs(dir.c_str(), &s) == 0 && s.f_type == TMPFS_MAGIC;
}

// "ext4 on /dev/vda": the mount that holds path, from /proc/self/mounts.
std::string FileSystemOf(const fs::path& path)
{
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, type, rest, best = "unknown";
    size_t bestLength = 0;
    const std::string p = fs::canonical(path).string();
    while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
        const bool holds = p.rfind(point, 0) == 0 && (point == "/" || p.size() == point.size() || p[point.size()] == '/');
        if (holds && point.size() >= bestLength) {
            bestLength = point.size();
            best = type + " on " + device;
        }
    }
    return best;
}

fs::path gDir; // set before the benchmarks fork off

// On the real disk when there is one: $TMPDIR or /tmp, else /var/tmp when
// that one is not a tmpfs.
fs::path MakeTempDir()
{
    const char* env = std::getenv("TMPDIR");
    fs::path root = env && *env ? env : "/tmp";
    if (IsTmpfs(root) && !IsTmpfs("/var/tmp"))
        root = "/var/tmp";
    std::string pattern = (root / "tessera-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

struct MapFixture {
    fs::path map;
    size_t size = 0;
    std::vector<char> bytes;

    MapFixture()
        : map(gDir / "large.bin")
    {
        std::fprintf(stderr, "generating the large map...\n");
        TMapLists generated = LargeMap();
        bytes = MiroBytes(generated);
        size = bytes.size();
        std::ofstream(map, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        if (fs::file_size(map) != size)
            Fail("the map could not be written");
        // What is measured must be a real load of this map.
        Quiet q;
        TMapLists loaded;
        int32_t format = 0;
        if (LoadMap(map.string(), loaded, format, q) != TLoadResult::Loaded || format != 1
            || !SameDocument(loaded, generated) || !RunInvariantHolds(loaded))
            Fail("the editor does not read the generated map back as generated");
    }
    [[noreturn]] static void Fail(const char* why)
    {
        std::fprintf(stderr, "%s\n", why);
        std::exit(1);
    }
};

MapFixture& Map()
{
    static MapFixture f;
    return f;
}

bool HasLargeMapShape(const TMapLists& d)
{
    return Count(d.listTemplates) == kTemplates && Count(d.list3DObjects) == kObjects
        && Count(d.listKeysites) == kKeysites && Count(d.listAirbases) == kAirbases && Count(d.listSAMs) == kSams;
}

// ---------------------------------------------------------------- document

// The floor of a load: the whole file with one read() into memory the
// process never touched (mapped for it, so that the allocator cannot hand
// back pages of the previous run). Both this and LoadMap read from the page
// cache; unmapping is not timed, as freeing the document is not.
void BM_ReadWholeFile(benchmark::State& state)
{
    const size_t size = Map().size;
    for (auto _ : state) {
        const auto start = Clock::now();
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            break;
        }
        const int fd = ::open(Map().map.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = ::read(fd, memory, size);
        ::close(fd);
        benchmark::DoNotOptimize(memory);
        state.SetIterationTime(Seconds(start, Clock::now()));
        ::munmap(memory, size);
        if (got != ssize_t(size))
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30)->Repetitions(kRepetitions);

// The same into memory that is already in use, as for a second load.
void BM_ReadWholeFileReused(benchmark::State& state)
{
    const size_t size = Map().size;
    std::vector<char> buffer(size);
    for (auto _ : state) {
        const auto start = Clock::now();
        const int fd = ::open(Map().map.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = ::read(fd, buffer.data(), size);
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (got != ssize_t(size))
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_ReadWholeFileReused)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50)->Repetitions(kRepetitions);

// Into an empty document; freeing it afterwards is not part of loading.
void BM_LoadMap(benchmark::State& state)
{
    Quiet q;
    for (auto _ : state) {
        TMapLists d;
        int32_t format = 0;
        const auto start = Clock::now();
        const TLoadResult result = LoadMap(Map().map.string(), d, format, q);
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (result != TLoadResult::Loaded || !HasLargeMapShape(d))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Map().size));
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8)->Repetitions(kRepetitions);

// Into a document that holds the map already: the reader empties it first,
// and the lists keep their memory.
void BM_LoadMapReused(benchmark::State& state)
{
    Quiet q;
    TMapLists d;
    int32_t format = 0;
    LoadMap(Map().map.string(), d, format, q);
    for (auto _ : state) {
        const auto start = Clock::now();
        const TLoadResult result = LoadMap(Map().map.string(), d, format, q);
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (result != TLoadResult::Loaded || !HasLargeMapShape(d))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Map().size));
}
BENCHMARK(BM_LoadMapReused)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8)->Repetitions(kRepetitions);

// The floor of a save: the same bytes with one write() into a temporary file
// beside the target, fsync, rename over the target, fsync of the directory:
// the steps the editor's writer takes.
bool WriteWholeFile(const fs::path& target, const std::vector<char>& bytes)
{
    const fs::path temp = target.parent_path() / ".floor.tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0)
        return false;
    const int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return false;
    const bool synced = ::fsync(dfd) == 0;
    ::close(dfd);
    return synced;
}

void BM_WriteWholeFile(benchmark::State& state)
{
    const fs::path target = gDir / "floor.bin";
    WriteWholeFile(target, Map().bytes); // each timed write replaces an existing file
    for (auto _ : state)
        if (!WriteWholeFile(target, Map().bytes))
            state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Map().size));
}
BENCHMARK(BM_WriteWholeFile)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(kRepetitions);

void BM_SaveMap(benchmark::State& state)
{
    Quiet q;
    TMapLists d;
    int32_t format = 0;
    LoadMap(Map().map.string(), d, format, q);
    const fs::path target = gDir / "saved.bin";
    SaveMap(target.string(), d, format, q);
    for (auto _ : state)
        if (!SaveMap(target.string(), d, format, q))
            state.SkipWithError("save failed");
    // The same file as loaded, byte for byte: nothing was left out.
    std::ifstream in(target, std::ios::binary);
    if (std::vector<char>(std::istreambuf_iterator<char>(in), {}) != Map().bytes)
        state.SkipWithError("the saved file differs from the loaded one");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Map().size));
}
BENCHMARK(BM_SaveMap)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(kRepetitions);

// ---------------------------------------------------------------- dialogs

// Answers modal dialogs as soon as they are on screen. The tests' helper
// polls every 10 ms; this one reacts to the dialog's Show event and acts
// from the dialog's own event loop once it is exposed, so it adds only a
// few turns of the event loop.
class DialogDriver : public QObject {
public:
    using Act = std::function<void(QDialog*)>;

    static DialogDriver& Get()
    {
        static DialogDriver* driver = [] {
            auto* d = new DialogDriver(qApp);
            qApp->installEventFilter(d);
            return d;
        }();
        return *driver;
    }

    // Acts run in turn on the next modal dialogs to show.
    void Next(Act act) { acts_.push_back(std::move(act)); }

    // Resets and reports whether every act ran and closed its dialog.
    bool AllDone()
    {
        const bool ok = acts_.empty() && !failed_;
        acts_.clear();
        failed_ = false;
        return ok;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !acts_.empty()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow() && dialog->isModal()) {
                Act act = std::move(acts_.front());
                acts_.pop_front();
                ActWhenExposed(dialog, std::move(act), 0);
            }
        }
        return false;
    }

private:
    using QObject::QObject;

    void ActWhenExposed(QPointer<QDialog> dialog, Act act, int turns)
    {
        QTimer::singleShot(0, dialog, [this, dialog, act = std::move(act), turns]() mutable {
            if (!dialog)
                return;
            const QWindow* window = dialog->windowHandle();
            if ((!window || !window->isExposed()) && turns < 10000) {
                ActWhenExposed(dialog, std::move(act), turns + 1);
                return;
            }
            act(dialog);
            // An act that leaves its dialog open (a rejected entry, say)
            // must not hang the run.
            if (dialog && dialog->isVisible()) {
                failed_ = true;
                dialog->reject();
            }
        });
    }

    std::deque<Act> acts_;
    bool failed_ = false;
};

// Runs the event loop until a pass finds nothing to do, so that the layout
// and repaint a change queued (which may queue more) are all done.
int gSettlePasses = 0; // the most passes one Settle needed
void Settle()
{
    int passes = 0;
    do {
        QCoreApplication::sendPostedEvents();
        ++passes;
    } while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents) && passes < 100);
    gSettlePasses = std::max(gSettlePasses, passes);
}

void Press(QWidget* dialog, const char* button) { dialog->findChild<QPushButton*>(button)->click(); }
void Type(QWidget* dialog, const char* edit, const char* text) { dialog->findChild<QLineEdit*>(edit)->setText(text); }

// ---------------------------------------------------------------- main window

struct Window {
    TfrmMain main;
    int messages = 0;

    Window()
    {
        platform::PromptSeam::SetFileAnswer([](bool, const QString&) {
            return std::optional<QString>(QString::fromStdString(Map().map.string()));
        });
        platform::PromptSeam::SetMessageSink([this](const QString& text) {
            std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
            ++messages;
        });
        main.show();
        (void)QTest::qWaitForWindowExposed(&main);
    }
    ~Window() { platform::PromptSeam::Reset(); }

    // The Load command as the button runs it, then the repaint it causes.
    void Load()
    {
        main.btnLoadClick();
        Settle();
    }
    bool Loaded() const { return HasLargeMapShape(main.Lists) && messages == 0; }

    template <class T>
    T* Find(const char* name) { return main.findChild<T*>(name); }
    TListBox* Sams() { return Find<TListBox>("lbSAM"); }
    TCSpinEdit* Spinner() { return Find<TCSpinEdit>("sedTemplateNumber"); }
};

// The first load of a started editor: a new window each time (making it
// and dropping the previous one are not timed), as LoadMap into an empty
// document.
void BM_LoadCommand(benchmark::State& state)
{
    std::optional<Window> w;
    for (auto _ : state) {
        w.reset();
        w.emplace();
        Settle();
        const auto start = Clock::now();
        w->Load();
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (!w->Loaded() || w->Sams()->Count() != kSams)
            state.SkipWithError("load command failed");
    }
}
BENCHMARK(BM_LoadCommand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8)->Repetitions(kRepetitions);

// Loading again over the loaded map, as LoadMap into a document that holds it.
void BM_LoadCommandReload(benchmark::State& state)
{
    Window w;
    w.Load();
    for (auto _ : state) {
        const auto start = Clock::now();
        w.Load();
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (!w.Loaded() || w.Sams()->Count() != kSams)
            state.SkipWithError("load command failed");
    }
}
BENCHMARK(BM_LoadCommandReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8)->Repetitions(kRepetitions);

// Times command alone on the loaded map: prepare (selecting, say) and the
// reload every few runs stay outside, as does the repaint prepare causes;
// the repaint the command causes is inside. check tells whether the command
// did its work.
template <class Prepare, class Command, class Check>
void TimeCommand(benchmark::State& state, Prepare prepare, Command command, Check check)
{
    constexpr int kRunsPerLoad = 10;
    Window w;
    int runs = kRunsPerLoad;
    for (auto _ : state) {
        if (runs++ == kRunsPerLoad) {
            w.Load();
            if (!w.Loaded()) {
                state.SkipWithError("load failed");
                break;
            }
            runs = 1;
        }
        auto before = prepare(w);
        Settle();
        const auto start = Clock::now();
        command(w);
        Settle();
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (!DialogDriver::Get().AllDone() || w.messages != 0 || !check(w, before)) {
            state.SkipWithError("the command did not do its work");
            break;
        }
    }
}

struct Sizes {
    int32_t templates, objects, sams;
    explicit Sizes(const TMapLists& d)
        : templates(Count(d.listTemplates)), objects(Count(d.list3DObjects)), sams(Count(d.listSAMs))
    {
    }
};

void BM_SamDelete(benchmark::State& state)
{
    TimeCommand(
        state,
        [](Window& w) {
            w.Sams()->SetItemIndex(w.Sams()->Count() / 2);
            return Sizes(w.main.Lists);
        },
        [](Window& w) { w.main.btnSAMDeleteClick(); },
        [](Window& w, Sizes before) {
            return Count(w.main.Lists.listSAMs) == before.sams - 1 && w.Sams()->Count() == before.sams - 1;
        });
}
BENCHMARK(BM_SamDelete)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30)->Repetitions(kRepetitions);

void BM_SamAdd(benchmark::State& state)
{
    TimeCommand(
        state, [](Window& w) { return Sizes(w.main.Lists); },
        [](Window& w) {
            DialogDriver::Get().Next([](QDialog* d) {
                Type(d, "edX", "123.5");
                Type(d, "edZ", "-7");
                Press(d, "btnOK");
            });
            w.main.btnSAMAddClick();
        },
        [](Window& w, Sizes before) {
            const auto& sams = w.main.Lists.listSAMs;
            return Count(sams) == before.sams + 1 && sams.back().X == 123.5f && sams.back().Z == -7.0f
                && w.Sams()->Count() == before.sams + 1 && w.Sams()->ItemIndex() == before.sams;
        });
}
BENCHMARK(BM_SamAdd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30)->Repetitions(kRepetitions);

// What the SAM dialog costs by itself: opened by Add and cancelled.
void BM_SamDialogOnly(benchmark::State& state)
{
    TimeCommand(
        state, [](Window& w) { return Sizes(w.main.Lists); },
        [](Window& w) {
            DialogDriver::Get().Next([](QDialog* d) { Press(d, "btnCancel"); });
            w.main.btnSAMAddClick();
        },
        [](Window& w, Sizes before) { return Count(w.main.Lists.listSAMs) == before.sams; });
}
BENCHMARK(BM_SamDialogOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30)->Repetitions(kRepetitions);

// The first template from the middle on that no keysite uses.
int32_t UnusedTemplateFromTheMiddle(const TMapLists& d)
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
        [](Window& w) {
            w.Spinner()->SetValue(UnusedTemplateFromTheMiddle(w.main.Lists));
            return Sizes(w.main.Lists);
        },
        [](Window& w) { w.main.btnDeleteTemplateClick(); },
        [](Window& w, Sizes before) { return Count(w.main.Lists.listTemplates) == before.templates - 1; });
}
BENCHMARK(BM_TemplateDelete)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30)->Repetitions(kRepetitions);

// A different template of the middle each run, always one whose run is not
// already last: adding an object to it has to move its run to the end.
struct MiddleTemplates {
    int32_t next = kTemplates / 2;
    std::pair<int32_t, int32_t> operator()(Window& w)
    {
        const TMapLists& d = w.main.Lists;
        for (;; ++next) {
            const TPopTemplate& t = d.listTemplates[size_t(next % Count(d.listTemplates))];
            if (t.ObjectCount > 0 && t.FirstObject + t.ObjectCount < Count(d.list3DObjects))
                break;
        }
        const int32_t index = next++ % Count(d.listTemplates);
        w.Spinner()->SetValue(index);
        return {index, d.listTemplates[size_t(index)].ObjectCount};
    }
};

void BM_ObjectAdd(benchmark::State& state)
{
    TimeCommand(
        state, MiddleTemplates(),
        [](Window& w) {
            DialogDriver::Get().Next([](QDialog* templateDialog) {
                DialogDriver::Get().Next([](QDialog* objectDialog) {
                    Type(objectDialog, "edName", "bench");
                    Type(objectDialog, "edX", "1.5");
                    Type(objectDialog, "edZ", "2");
                    Type(objectDialog, "edHeading", "45");
                    Press(objectDialog, "btnOK");
                });
                Press(templateDialog, "btnAddObject");
                Press(templateDialog, "btnOK");
            });
            w.main.btnEditTemplateClick();
        },
        [](Window& w, std::pair<int32_t, int32_t> before) {
            const TMapLists& d = w.main.Lists;
            const TPopTemplate& t = d.listTemplates[size_t(before.first)];
            return t.ObjectCount == before.second + 1 && t.FirstObject + t.ObjectCount == Count(d.list3DObjects)
                && d.list3DObjects.back().Name == "bench";
        });
}
BENCHMARK(BM_ObjectAdd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30)->Repetitions(kRepetitions);

// What the two dialogs cost by themselves: the template dialog on the same
// kind of template, its object dialog opened and both cancelled.
void BM_ObjectDialogsOnly(benchmark::State& state)
{
    TimeCommand(
        state, MiddleTemplates(),
        [](Window& w) {
            DialogDriver::Get().Next([](QDialog* templateDialog) {
                DialogDriver::Get().Next([](QDialog* objectDialog) { Press(objectDialog, "btnCancel"); });
                Press(templateDialog, "btnAddObject");
                Press(templateDialog, "btnCancel");
            });
            w.main.btnEditTemplateClick();
        },
        [](Window& w, std::pair<int32_t, int32_t> before) {
            return w.main.Lists.listTemplates[size_t(before.first)].ObjectCount == before.second
                && Count(w.main.Lists.list3DObjects) == kObjects;
        });
}
BENCHMARK(BM_ObjectDialogsOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30)->Repetitions(kRepetitions);

// ---------------------------------------------------------------- start-up

// Construction to exposed and painted; destruction not counted.
template <class W>
double ShowSeconds()
{
    const auto start = Clock::now();
    W window;
    window.show();
    const bool exposed = QTest::qWaitForWindowExposed(&window);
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

void BM_ShowEmptyMainWindow(benchmark::State& state) { ShowWindow<QMainWindow>(state); }
BENCHMARK(BM_ShowEmptyMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30)->Repetitions(kRepetitions);

void BM_ShowEditorWindow(benchmark::State& state) { ShowWindow<TfrmMain>(state); }
BENCHMARK(BM_ShowEditorWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30)->Repetitions(kRepetitions);

// ---------------------------------------------------------------- child processes

long OwnPeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The application as the editor sets it up.
void SetUpApplication(QApplication& app)
{
    QApplication::setApplicationName("Tessera Editor");
    platform::InstallFormFont(app);
    platform::ApplyFormStyle(app);
}

// --peak document|window FILE: prints the peak resident KiB before and after
// loading FILE into a document (or with the Load command of a shown window).
int PeakChild(int argc, char** argv)
{
    const std::string mode = argv[2], path = argv[3];
    if (mode == "document") {
        Quiet q;
        const long before = OwnPeakKiB();
        TMapLists d;
        int32_t format = 0;
        if (LoadMap(path, d, format, q) != TLoadResult::Loaded || !HasLargeMapShape(d))
            return 1;
        std::printf("%ld %ld\n", before, OwnPeakKiB());
        return 0;
    }
    platform::TApplication app(argc, argv);
    SetUpApplication(app);
    int messages = 0;
    platform::PromptSeam::SetMessageSink([&](const QString&) { ++messages; });
    platform::PromptSeam::SetFileAnswer([&](bool, const QString&) { return std::optional<QString>(QString::fromStdString(path)); });
    TfrmMain w;
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    Settle();
    const long before = OwnPeakKiB();
    w.btnLoadClick();
    Settle();
    if (messages != 0 || !HasLargeMapShape(w.Lists))
        return 1;
    std::printf("%ld %ld\n", before, OwnPeakKiB());
    return 0;
}

// --first-window editor|empty: prints the milliseconds from constructing the
// first window of a fresh process to its being exposed and painted.
int FirstWindowChild(int argc, char** argv)
{
    platform::TApplication app(argc, argv);
    SetUpApplication(app);
    const double s = std::string(argv[2]) == "editor" ? ShowSeconds<TfrmMain>() : ShowSeconds<QMainWindow>();
    std::printf("%.3f\n", s * 1000);
    std::fflush(stdout); // the parent stops its clock on this line
    return s < 0 ? 1 : 0;
}

struct ChildResult {
    std::vector<double> values; // what it printed; empty when it failed
    double msToOutput = -1;     // from starting it to its first output
};

ChildResult RunChild(const QStringList& arguments)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ChildResult result;
    const auto start = Clock::now();
    child.start();
    if (child.waitForReadyRead(120000))
        result.msToOutput = Seconds(start, Clock::now()) * 1000;
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    for (const QString& v : QString::fromLatin1(child.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts))
        result.values.push_back(v.trimmed().toDouble());
    return result;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// ---------------------------------------------------------------- summary

class Collect : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred) {
                failed.push_back(r.run_name.function_name);
                continue;
            }
            // The median of the repetitions, or the single run without them.
            if (r.run_type == Run::RT_Iteration ? r.repetitions <= 1 : r.aggregate_name == "median")
                ms[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double operator[](const std::string& name) const
    {
        auto it = ms.find(name);
        return it == ms.end() ? -1 : it->second;
    }
    std::map<std::string, double> ms;
    std::vector<std::string> failed;
};

// a - b, or -1 (no row) when either is missing.
double Less(double a, double b) { return a < 0 || b < 0 ? -1 : a - b; }

// One line of the summary: value / floor against goal (a ratio no larger
// than goal is met).
void Row(const char* what, double value, double floor, double goal, const char* unit = "ms")
{
    if (value < 0 || floor <= 0)
        return;
    const double ratio = value / floor;
    char goalText[32] = "-", verdict[48] = "(for information)";
    if (goal > 0) {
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

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

int RunBenchmarks(int argc, char** argv)
{
    platform::TApplication app(argc, argv);
    SetUpApplication(app);
    benchmark::Initialize(&argc, argv);

    std::printf("map: %s, %zu bytes (%.1f MB), on %s%s\n", Map().map.c_str(), Map().size, double(Map().size) / 1e6,
                FileSystemOf(gDir).c_str(), IsTmpfs(gDir) ? " (tmpfs: memory, not a disk)" : "");
    std::fflush(stdout);
    // Other work on the machine moves every figure; this tells how much there was.
    const std::string loadBefore = LoadAverage();
    Collect c;
    benchmark::RunSpecifiedBenchmarks(&c);

    // Memory and the first window, each in fresh processes.
    const QString file = QString::fromStdString(Map().map.string());
    const std::vector<double> document = RunChild({"--peak", "document", file}).values;
    const std::vector<double> window = RunChild({"--peak", "window", file}).values;
    std::vector<double> editorWindow, emptyWindow, editorProcess, emptyProcess;
    for (int i = 0; i < 9; ++i) {
        const ChildResult empty = RunChild({"--first-window", "empty"});
        const ChildResult editor = RunChild({"--first-window", "editor"});
        if (!empty.values.empty() && !editor.values.empty() && empty.msToOutput > 0 && editor.msToOutput > 0) {
            emptyWindow.push_back(empty.values[0]);
            editorWindow.push_back(editor.values[0]);
            emptyProcess.push_back(empty.msToOutput);
            editorProcess.push_back(editor.msToOutput);
        }
    }

    // The commands are held against the reload, the faster of the two loads.
    const double load = c["BM_LoadCommandReload"];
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
    Row("template Delete vs Load command (reload)", c["BM_TemplateDelete"], load, 1.0 / 50);
    Row("object Add, two dialogs included, vs Load command (reload)", c["BM_ObjectAdd"], load, 1.0 / 50);
    Row("  both dialogs open + Cancel alone", c["BM_ObjectDialogsOnly"], load, 0);
    Row("  object Add less the dialogs", Less(c["BM_ObjectAdd"], c["BM_ObjectDialogsOnly"]), load, 1.0 / 50);
    if (document.size() == 2) {
        Row("peak memory (VmHWM), process that loads the map vs file", document[1] / 1024, fileMiB, 4, "MiB");
        Row("  the same less the process before loading", (document[1] - document[0]) / 1024, fileMiB, 0, "MiB");
    }
    if (window.size() == 2) {
        Row("peak memory, Load command in a shown window vs file", window[1] / 1024, fileMiB, 0, "MiB");
        Row("  the same less the shown empty window", (window[1] - window[0]) / 1024, fileMiB, 0, "MiB");
    }
    Row("editor window shown vs empty QMainWindow, running process", c["BM_ShowEditorWindow"], c["BM_ShowEmptyMainWindow"], 1.5);
    Row("  the same, first window of a fresh process", Median(editorWindow), Median(emptyWindow), 1.5);
    Row("  the same, from starting the process to the shown window", Median(editorProcess), Median(emptyProcess), 1.5);
    const double first = c["BM_LoadCommand"];
    if (first > 0) {
        std::printf("\nAgainst the first load into a new window (%.1f ms) instead of the reload:", first);
        for (const char* name : {"BM_SamDelete", "BM_SamAdd", "BM_TemplateDelete", "BM_ObjectAdd"})
            if (c[name] > 0)
                std::printf(" %s 1/%.0f;", name + 3, first / c[name]);
        std::printf("\n");
    }
    std::printf("Timed sections end when the event loop is idle (at most %d passes were needed).\n", gSettlePasses);
    std::printf("Load average (1, 5, 15 min) before: %s, after: %s\n", loadBefore.c_str(), LoadAverage().c_str());
    if (document.size() != 2 || window.size() != 2 || editorWindow.empty())
        std::printf("a child process failed: some memory or start-up figures are missing\n");
    for (const std::string& name : c.failed)
        std::printf("FAILED: %s\n", name.c_str());

    benchmark::Shutdown();
    return c.failed.empty() ? 0 : 1;
}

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
        return PeakChild(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--first-window") == 0)
        return FirstWindowChild(argc, argv);

    // The benchmarks run in a child; this process only waits for it and then
    // removes the temporary directory, however the child ended.
    gDir = MakeTempDir();
    std::fflush(nullptr);
    gBenchmarks = ::fork();
    if (gBenchmarks < 0) {
        std::perror("fork");
        fs::remove_all(gDir);
        return 1;
    }
    if (gBenchmarks == 0)
        return RunBenchmarks(argc, argv);
    std::signal(SIGINT, Forward);
    std::signal(SIGTERM, Forward);
    std::signal(SIGHUP, Forward);
    int status = 0;
    while (::waitpid(gBenchmarks, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ignored;
    fs::remove_all(gDir, ignored);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
