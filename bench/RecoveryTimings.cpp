// A recovery copy of the large map against the Save command in the same
// window: how long the copy keeps the window from its events at most (its
// encoding runs in slices between events, the writing on a thread of its
// own), and how long the whole copy takes to reach the disk.

#include "bench/Benchmarks.h"
#include "bench/Common.h"
#include "bench/EditorWindow.h"
#include "ui/guards/FormRecoveryHost.h"
#include "ui/recovery/TRecoveryKeeper.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

namespace bench {

namespace {

// The loaded large map, saved by the Save command to a file of its own.
struct SavingWindow : Window {
    SavingWindow()
    {
        const fs::path target = gDir / "saved-by-command.bin";
        fs::remove(target); // a new file: the save asks nothing
        platform::PromptSeam::SetFileAnswer([target](bool save, const QString&) {
            return std::optional<QString>(QString::fromStdString((save ? target : Map().map).string()));
        });
        Load();
    }
};

double gCopyMs = -1; // the last whole copy, for the table

} // namespace

// The Save command as the button runs it: dialog answered, file written
// (temporary file, fsync, rename), "Done" answered.
void BM_SaveCommand(benchmark::State& state)
{
    SavingWindow w;
    if (!w.Loaded()) {
        state.SkipWithError("load failed");
        return;
    }
    for (auto _ : state) {
        const int before = w.messages;
        const auto start = Clock::now();
        w.main.btnSaveClick();
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (w.messages != before + 1)
            state.SkipWithError("save command failed");
    }
}

// The longest single turn of the event loop while a copy is made, from the
// change that asks for it to the copy on disk.
void BM_RecoveryCopyStall(benchmark::State& state)
{
    SavingWindow w;
    TFormRecoveryHost host(w.main);
    TRecoveryKeeper keeper(host, QString::fromStdString((gDir / "recovery").string()), 0);
    for (auto _ : state) {
        w.main.btnChangeModeClick(); // a change: the copy is due at once
        Settle();
        const int before = keeper.Writes();
        const auto begin = Clock::now();
        keeper.DocumentChanged();
        double longest = 0;
        while (keeper.Writes() == before || keeper.Busy()) {
            const auto start = Clock::now();
            QCoreApplication::processEvents();
            longest = std::max(longest, Seconds(start, Clock::now()));
            if (Seconds(begin, Clock::now()) > 30) {
                state.SkipWithError("no copy within 30 s");
                return;
            }
        }
        gCopyMs = Seconds(begin, Clock::now()) * 1000;
        state.SetIterationTime(longest);
    }
    keeper.CloseCleanly();
    state.counters["copy_ms"] = gCopyMs;
}

double LastCopyMs() { return gCopyMs; }

} // namespace bench
