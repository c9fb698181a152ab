#pragma once
// Measurements made in fresh processes of this program: the peak memory of a
// load and the first window. The benchmark process starts them with the
// arguments below and reads what they print.

#include <QStringList>

#include <vector>

namespace bench {

// --peak document|window|map FILE: prints the peak resident KiB before and
// after loading FILE into a document (or with the Load command of a shown
// window; map: and then the map window opened).
// --peak undo FILE: in a shown window, the peak before, after Load, and after
// Load, Load, Undo; then the bytes of the history after 100 SAM moves.
int PeakChild(int argc, char** argv);

// --first-window editor|empty: prints the milliseconds from constructing the
// first window of a fresh process to its being exposed and painted.
int FirstWindowChild(int argc, char** argv);

struct ChildResult {
    std::vector<double> values; // what it printed; empty when it failed
    double msToOutput = -1;     // from starting it to its first output
};
ChildResult RunChild(const QStringList& arguments);

} // namespace bench
