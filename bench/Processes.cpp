/*
 * Runs measurements in child processes and collects their numbers. RunChild starts this same
 * executable; PeakChild or FirstWindowChild does the work there, prints one line of numbers
 * separated by spaces and reports failure through its exit code. A fresh process matters because
 * peak memory doesn't fall again, so earlier work would hide the cost of a load.
 */
#include "bench/Processes.h"

#include "bench/Common.h"
#include "bench/MapGenerator.h"
#include "platform/qt/Application.h"
#include "platform/qt/Prompts.h"
#include "ui/main/TfrmMain.h"
#include "ui/shell/TMainShell.h"
#include "ui/map/frmMap.h"

#include <QAction>

#include <QCoreApplication>
#include <QMainWindow>
#include <QProcess>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace bench {

namespace {

long OwnPeakKiB()
{
    // VmHWM is the highest resident size so far. stol skips the blanks after the label and stops
    // before the unit; -1 means no such line was found.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int PeakChild(int argc, char** argv)
{
    const std::string mode = argv[2], path = argv[3];
    if (mode == "document") {
        Quiet q;
        const long before = OwnPeakKiB();
        TMapLists d;
        int32_t format = 0;
        // This mode takes the large map or the one ten times larger; the window modes below accept
        // the large one alone.
        if (LoadMap(path, d, format, q) != TLoadResult::Loaded || !(HasLargeMapShape(d) || HasScaledShape(d, kLarger)))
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
    // Read once the window is up, so the difference from later peaks leaves out the cost of
    // starting the application.
    const long before = OwnPeakKiB();
    w.btnLoadClick();
    Settle();
    if (messages != 0 || !HasLargeMapShape(w.Lists))
        return 1;
    if (mode == "map") {
        w.MapAction()->setChecked(true);
        (void)QTest::qWaitForWindowExposed(w.MapWindow());
        Settle();
    }
    if (mode != "undo") {
        std::printf("%ld %ld\n", before, OwnPeakKiB());
        return 0;
    }
    // Load, Load, Undo: the history holds one map while the window shows the other.
    const long single = OwnPeakKiB();
    w.btnLoadClick();
    Settle();
    w.Undo();
    Settle();
    // CanRedo shows that the undo really took a step back; the shape alone would fit either load.
    if (messages != 0 || !HasLargeMapShape(w.Lists) || !w.History().CanRedo())
        return 1;
    // Read before the moves below, which go to SAMs 0, 997 and so on up to 99 * 997 = 98703, all
    // different and within the 100,000.
    const long loadLoadUndo = OwnPeakKiB();
    // A hundred moves of SAMs: once they are in, they are all the history holds.
    for (int i = 0; i < 100; ++i)
        if (!w.MovePlacement(TPlacementKind::Sam, i * 997, float(i), -float(i)))
            return 1;
    Settle();
    if (w.History().Count() != 100)
        return 1;
    std::printf("%ld %ld %ld %zu\n", before, single, loadLoadUndo, w.History().Bytes());
    return 0;
}

int FirstWindowChild(int argc, char** argv)
{
    platform::TApplication app(argc, argv);
    SetUpApplication(app);
    const double s = std::string(argv[2]) == "editor" ? ShowSeconds<TMainShell>() : ShowSeconds<QMainWindow>();
    std::printf("%.3f\n", s * 1000);
    // Output to a pipe is buffered, so without the flush the line could wait until exit and the
    // shutdown would be timed too.
    std::fflush(stdout); // the parent stops its clock on this line
    return s < 0 ? 1 : 0;
}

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
    // A failed child gives no values and a time of -1, even if it had already printed something.
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    for (const QString& v : QString::fromLatin1(child.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts))
        result.values.push_back(v.trimmed().toDouble());
    return result;
}

} // namespace bench
