// Find and the commands over many records on the large map: a keystroke in
// the find bar over all 1,240,000 records, and Delete, Copy and Paste of
// 1,000 placements chosen on the map, each with the repaint it causes.

#include "bench/Benchmarks.h"
#include "bench/Common.h"
#include "bench/EditorWindow.h"
#include "bench/MapGenerator.h"
#include "document/GroupSteps.h"
#include "ui/edit/EditCommands.h"
#include "ui/edit/MapClipboard.h"
#include "ui/find/FindBar.h"
#include "ui/find/FindIndex.h"
#include "ui/main/TfrmMain.h"
#include "ui/map/MapCanvas.h"
#include "ui/map/frmMap.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

#include <string>

namespace bench {

namespace {

constexpr int kChosen = 1000;

// The loaded map with its map window open and active, 1,000 SAMs spread
// over the list chosen on it.
struct ChosenWindow : Window {
    bool ready = false;
    ChosenWindow()
    {
        Load();
        main.MapAction()->setChecked(true);
        TfrmMap* map = main.MapWindow();
        if (!Loaded() || !WaitExposed(map))
            return;
        map->Canvas()->setFixedSize(800, 600);
        Settle();
        map->Canvas()->FitAll();
        ready = Activate();
        Choose();
    }
    TfrmMap* Map() { return main.MapWindow(); }
    bool Activate()
    {
        for (int i = 0; i < 200 && !Map()->isActiveWindow(); ++i) {
            Map()->activateWindow();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return Map()->isActiveWindow();
    }
    void Choose()
    {
        mapview::TMapSelection chosen;
        for (int i = 0; i < kChosen; ++i)
            chosen.Add({TPlacementKind::Sam, int32_t(i * (kSams / kChosen))});
        Map()->Canvas()->SetSelected(chosen);
    }
    const TEditCommands& Commands() { return main.Commands(); }
};

template <class Prepare, class Command, class Check>
void TimeEdit(benchmark::State& state, Prepare prepare, Command command, Check check)
{
    ChosenWindow w;
    if (!w.ready) {
        state.SkipWithError("the map window did not come up");
        return;
    }
    for (auto _ : state) {
        prepare(w);
        Settle();
        const auto start = Clock::now();
        command(w);
        Settle();
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (w.messages != 0 || !check(w)) {
            state.SkipWithError("the command did not do its work");
            break;
        }
    }
}

// The find bar open on the loaded map, its index made.
struct FindWindow : Window {
    QLineEdit* edit = nullptr;
    FindWindow()
    {
        Load();
        main.FindAction()->trigger();
        edit = Find<QLineEdit>("edtFind");
        Settle();
    }
    QString Count() { return Find<QLabel>("lblFindCount")->text(); }
};

// Times one change of the find text; `text(i)` gives the i-th run's text
// before (not timed) and after it.
template <class Before, class After>
void TimeFind(benchmark::State& state, Before before, After after)
{
    FindWindow w;
    if (!w.Loaded() || !w.main.FindBar()->isVisible()) {
        state.SkipWithError("no find bar");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        w.edit->setText(before(run));
        Settle();
        const auto start = Clock::now();
        after(w, run);
        Settle();
        state.SetIterationTime(Seconds(start, Clock::now()));
        ++run;
        if (w.Count().isEmpty() || w.messages != 0) {
            state.SkipWithError("nothing was searched");
            break;
        }
    }
}

} // namespace

// Ctrl+F on the loaded map: the bar shown and every record's text indexed
// (the index goes when the bar closes).
void BM_FindOpen(benchmark::State& state)
{
    Window w;
    w.Load();
    if (!w.Loaded()) {
        state.SkipWithError("load failed");
        return;
    }
    for (auto _ : state) {
        w.main.FindBar()->Close();
        Settle();
        const auto start = Clock::now();
        w.main.FindAction()->trigger();
        Settle();
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (!w.main.FindBar()->isVisible()) {
            state.SkipWithError("no find bar");
            break;
        }
    }
}

// The first letter typed: every record looked at (a different letter each
// run, so no earlier search is reused).
void BM_FindFirstKeystroke(benchmark::State& state)
{
    TimeFind(
        state, [](int) { return QString(); },
        [](FindWindow& w, int run) { QTest::keyClick(w.edit, char('a' + run % 26)); });
}

// The same letters searched in the index alone, without the window: what
// of a keystroke is the search, and what is showing the match.
void BM_FindIndexFirstLetter(benchmark::State& state)
{
    const TMapLists d = LargeMap();
    findtext::TFindIndex index;
    index.Build(d);
    int run = 0;
    for (auto _ : state) {
        const std::string letter(1, char('a' + run++ % 26));
        const auto start = Clock::now();
        const findtext::TFindResult r = index.Search(letter);
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (r.Count() == 0) {
            state.SkipWithError("nothing found");
            break;
        }
    }
}

// A phrase of digits pasted into the bar: nearly every placement line holds
// each of its characters, so only the pairs of neighbours narrow it down.
void BM_FindPastedPhrase(benchmark::State& state)
{
    TimeFind(
        state, [](int) { return QString(); },
        [](FindWindow& w, int run) { w.edit->setText(QString("x=%1.").arg(10 + run % 90)); });
}

// The next letter of a name being typed: only the last phrase's matches
// are read.
void BM_FindNextKeystroke(benchmark::State& state)
{
    const std::string name = LargeMap().listAirbases[0].ObjectName;
    TimeFind(
        state, [&](int run) { return QString::fromStdString(name.substr(0, 2 + run % 3)); },
        [&](FindWindow& w, int run) { QTest::keyClick(w.edit, name[size_t(2 + run % 3)]); });
}

// The document's part of it: the step that takes 1,000 SAMs out of 100,000
// and puts them back, without the window.
void BM_DeleteStep1000(benchmark::State& state)
{
    TMapLists d = LargeMap();
    TPlacementSet set;
    for (int i = 0; i < kChosen; ++i)
        set.sams.push_back(int32_t(i * (kSams / kChosen)));
    int32_t routeFormat = 1;
    std::string fileName;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::unique_ptr<TEditStep> step = DeletePlacements(d, set);
        state.SetIterationTime(Seconds(start, Clock::now()));
        step->Swap({d, routeFormat, fileName}); // back, not timed
        if (Count(d.listSAMs) != kSams) {
            state.SkipWithError("the SAMs did not come back");
            break;
        }
    }
}

void BM_DeleteChosen1000(benchmark::State& state)
{
    TimeEdit(
        state,
        [](ChosenWindow& w) {
            if (Count(w.main.Lists.listSAMs) != kSams)
                w.main.Undo();
            w.Choose();
        },
        [](ChosenWindow& w) { w.Commands().DeleteAction()->trigger(); },
        [](ChosenWindow& w) { return Count(w.main.Lists.listSAMs) == kSams - kChosen && w.Sams()->Count() == kSams - kChosen; });
}

void BM_CopyChosen1000(benchmark::State& state)
{
    TimeEdit(
        state, [](ChosenWindow&) { QGuiApplication::clipboard()->clear(); },
        [](ChosenWindow& w) { w.Commands().CopyAction()->trigger(); },
        [](ChosenWindow&) {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasFormat(clipboard::kMimeType) && data->text().count("\"x\"") == kChosen;
        });
}

void BM_PasteChosen1000(benchmark::State& state)
{
    TimeEdit(
        state,
        [](ChosenWindow& w) {
            if (Count(w.main.Lists.listSAMs) != kSams)
                w.main.Undo();
            w.Choose();
            w.Commands().CopyAction()->trigger();
        },
        [](ChosenWindow& w) { w.Commands().PasteAction()->trigger(); },
        [](ChosenWindow& w) {
            return Count(w.main.Lists.listSAMs) == kSams + kChosen && w.Sams()->Count() == kSams + kChosen
                && w.Map()->Canvas()->Selected().Size() == size_t(kChosen);
        });
}

PasteHistory MeasurePasteHistory()
{
    // What a paste of 1,000 placements leaves in the history once undone,
    // when its step holds the pasted records: never a copy of the document.
    ChosenWindow w;
    if (!w.ready)
        return {};
    w.Commands().CopyAction()->trigger();
    const size_t before = w.main.History().Bytes();
    w.Commands().PasteAction()->trigger();
    w.main.Undo();
    Settle();
    if (Count(w.main.Lists.listSAMs) != kSams)
        return {};
    return {double(w.main.History().Bytes() - before), double(DocumentBytes(w.main.Lists))};
}

} // namespace bench
