// The map window on the large map: repaints beside writing the same points
// straight into an image, opening it beside the Load command, and its update
// after a SAM Delete beside the SAM list's own.

#include "bench/Benchmarks.h"
#include "bench/Common.h"
#include "bench/EditorWindow.h"
#include "bench/MapGenerator.h"
#include "platform/qt/ListBox.h"
#include "platform/qt/Text.h"
#include "ui/common/Lines.h"
#include "ui/main/TfrmMain.h"
#include "ui/map/MapCanvas.h"
#include "ui/map/MapScene.h"
#include "ui/map/frmMap.h"

#include <QAction>
#include <QPainter>

#include <cmath>
#include <optional>

namespace bench {

namespace {

constexpr int kCanvasWidth = 800, kCanvasHeight = 600;

// The editor with the large map (or the one `scale` times larger) loaded.
struct MapWindow : Window {
    explicit MapWindow(int scale = 1)
        : Window(scale)
    {
        Load();
    }

    // Opens the map at the canvas size of the floor, fitted.
    TMapCanvas* Open()
    {
        main.MapAction()->setChecked(true);
        TfrmMap* map = main.MapWindow();
        (void)WaitExposed(map);
        map->Canvas()->setFixedSize(kCanvasWidth, kCanvasHeight);
        Settle();
        map->Canvas()->FitAll();
        Settle();
        return map->Canvas();
    }
};

template <class Fn>
void TimeRepaint(benchmark::State& state, Fn setView, int scale = 1)
{
    MapWindow w(scale);
    if (!w.Loaded()) {
        state.SkipWithError("load failed");
        return;
    }
    TMapCanvas* canvas = w.Open();
    setView(*canvas);
    Settle();
    for (auto _ : state) {
        const auto start = Clock::now();
        canvas->repaint();
        state.SetIterationTime(Seconds(start, Clock::now()));
    }
}

} // namespace

// The floor: every placement written as one pixel of its kind's colour into
// an image of the canvas's size, under the fitted view, after clearing it.
void TimeMapPointsFloor(benchmark::State& state, int scale)
{
    const TMapLists d = LoadedMap(scale);
    std::vector<std::pair<float, float>> points;
    for (const auto& k : d.listKeysites)
        points.emplace_back(k.X, k.Z);
    for (const auto& a : d.listAirbases)
        points.emplace_back(a.X, a.Z);
    for (const auto& s : d.listSAMs)
        points.emplace_back(s.X, s.Z);
    mapview::TBounds b;
    for (auto [x, z] : points)
        b.Add(x, z);
    mapview::TMapView view;
    view.SetSize(kCanvasWidth, kCanvasHeight);
    view.Fit(b, 28);
    QImage image(kCanvasWidth, kCanvasHeight, QImage::Format_ARGB32_Premultiplied);
    const double k = view.Scale(), cx = view.CenterX(), cz = view.CenterZ();
    for (auto _ : state) {
        const auto start = Clock::now();
        image.fill(Qt::white);
        auto* bits = reinterpret_cast<uint32_t*>(image.bits());
        const qsizetype stride = image.bytesPerLine() / 4;
        for (auto [x, z] : points) {
            const double fx = (double(x) - cx) * k + kCanvasWidth / 2.0, fy = (cz - double(z)) * k + kCanvasHeight / 2.0;
            if (fx >= 0 && fy >= 0 && fx < kCanvasWidth && fy < kCanvasHeight)
                bits[qsizetype(fy) * stride + qsizetype(fx)] = 0xff0072b2u;
        }
        benchmark::DoNotOptimize(bits);
        state.SetIterationTime(Seconds(start, Clock::now()));
    }
}

void TimeMapRepaintFitted(benchmark::State& state, int scale)
{
    TimeRepaint(state, [](TMapCanvas&) {}, scale);
}

// A tenth of the fitted width and height: 1% of the theatre's area.
void TimeMapRepaintOnePercent(benchmark::State& state, int scale)
{
    TimeRepaint(state, [](TMapCanvas& c) { c.ZoomBy(10); }, scale);
}

void BM_MapPointsFloor(benchmark::State& state) { TimeMapPointsFloor(state, 1); }
void BM_MapRepaintFitted(benchmark::State& state) { TimeMapRepaintFitted(state, 1); }
void BM_MapRepaintOnePercent(benchmark::State& state) { TimeMapRepaintOnePercent(state, 1); }

namespace {

// The spatial index alone: every entry the repaint's query hands over for a
// view of the canvas's size, fitted, then zoomed in tenfold.
void TimeQuery(benchmark::State& state, double zoom)
{
    const TMapLists d = LargeMap();
    mapview::TMapScene scene;
    scene.Build(d);
    mapview::TMapView view;
    view.SetSize(kCanvasWidth, kCanvasHeight);
    view.Fit(scene.Bounds({true, true, true}), 28);
    view.SetScale(view.Scale() * zoom);
    const mapview::TBounds world = view.Visible();
    size_t handed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        double sum = 0;
        for (int k = 0; k < mapview::kKinds; ++k)
            scene.Index(TPlacementKind(k)).QueryRuns(world, [&](const auto* e, const auto* end) {
                handed += size_t(end - e);
                for (; e != end; ++e)
                    sum += double(e->x) + double(e->z);
            });
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(Seconds(start, Clock::now()));
    }
    state.counters["entries"] = double(handed) / double(state.iterations());
}

} // namespace

void BM_MapQueryFitted(benchmark::State& state)
{
    TimeQuery(state, 1);
}

void BM_MapQueryOnePercent(benchmark::State& state)
{
    TimeQuery(state, 10);
}

// The view moved a hundred theatre widths away: no mark, only the frame
// (background, grid, coordinate labels) and handing it to the window.
void BM_MapRepaintNothingInView(benchmark::State& state)
{
    TimeRepaint(state, [](TMapCanvas& c) {
        const mapview::TBounds b = c.View().Visible();
        c.View().CenterOn(c.View().CenterX() + 100 * (b.maxX - b.minX), c.View().CenterZ());
    });
}

namespace {

// A widget of the canvas's size that clears an image and draws it, as any
// repaint of a drawn frame must at the least.
class TFrameOnly : public QWidget {
public:
    TFrameOnly() { setFixedSize(kCanvasWidth, kCanvasHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (frame_.size() != size())
            frame_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        frame_.fill(Qt::white);
        QPainter(this).drawImage(0, 0, frame_);
    }

private:
    QImage frame_;
};

} // namespace

void BM_MapFrameFloor(benchmark::State& state)
{
    TFrameOnly w;
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    Settle();
    for (auto _ : state) {
        const auto start = Clock::now();
        w.repaint();
        state.SetIterationTime(Seconds(start, Clock::now()));
    }
}

// From actMap to the map window shown and painted, the map loaded.
void TimeMapOpen(benchmark::State& state, int scale)
{
    std::optional<MapWindow> w;
    for (auto _ : state) {
        w.reset();
        w.emplace(scale);
        if (!w->Loaded()) {
            state.SkipWithError("load failed");
            break;
        }
        const auto start = Clock::now();
        w->main.MapAction()->setChecked(true);
        const bool exposed = WaitExposed(w->main.MapWindow());
        Settle();
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (!exposed)
            state.SkipWithError("not exposed");
    }
}

void BM_MapOpen(benchmark::State& state) { TimeMapOpen(state, 1); }

namespace {

// A SAM taken out of the middle of the document (not timed), then one view's
// update timed: update(w) and the repaint it causes.
template <class Update>
void TimeUpdateAfterSamDelete(benchmark::State& state, bool openMap, Update update)
{
    MapWindow w;
    if (!w.Loaded()) {
        state.SkipWithError("load failed");
        return;
    }
    if (openMap)
        w.Open();
    for (auto _ : state) {
        auto& sams = w.main.Lists.listSAMs;
        const int index = int(sams.size() / 2);
        sams.erase(sams.begin() + index);
        Settle();
        const auto start = Clock::now();
        update(w, index);
        Settle();
        state.SetIterationTime(Seconds(start, Clock::now()));
    }
}

} // namespace

// What the Delete command does to the SAM list after the erase: its line
// goes, and the lines after it are renumbered as they are drawn.
void BM_SamListUpdate(benchmark::State& state)
{
    TimeUpdateAfterSamDelete(state, false, [](MapWindow& w, int index) { w.Sams()->Delete(index); });
}

void BM_SamMapUpdate(benchmark::State& state)
{
    TimeUpdateAfterSamDelete(state, true, [](MapWindow& w, int) { w.main.MapWindow()->DocumentChanged(); });
}

} // namespace bench
