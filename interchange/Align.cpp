/*
 * Finds the ranges where two lists differ, knowing only their lengths and a callback that compares
 * by index. Equal ends are trimmed first, then a forward search raises the edit count step by step
 * and saves its state after each. Walking back over those states gives an edit path, which Hunks
 * turns into ranges offset by the trimmed head.
 */
#include "interchange/Align.h"

#include <algorithm>
#include <cstdint>

namespace interchange {

namespace {

// Turns an edit path (one of '=', '-', '+' per step) into hunks.
std::vector<THunk> Hunks(const std::vector<char>& path, size_t a, size_t b)
{
    std::vector<THunk> out;
    for (size_t i = 0; i < path.size();) {
        if (path[i] == '=') {
            ++a, ++b, ++i;
            continue;
        }
        // Adjoining removals and additions share one hunk: "=-+=" from a = b = 5 gives {6, 7, 6,
        // 7}.
        THunk h{a, a, b, b};
        for (; i < path.size() && path[i] != '='; ++i)
            path[i] == '-' ? ++h.aTo : ++h.bTo;
        a = h.aTo, b = h.bTo;
        out.push_back(h);
    }
    return out;
}

} // namespace

std::vector<THunk> Align(size_t n, size_t m, const std::function<bool(size_t, size_t)>& same, size_t maxEdits)
{
    size_t head = 0;
    while (head < n && head < m && same(head, head))
        ++head;
    size_t tail = 0;
    // Stopping at the head keeps the two ends from overlapping: 2 and 3 equal records give head 2,
    // tail 0 and the hunk {2, 2, 2, 3}.
    while (tail < n - head && tail < m - head && same(n - 1 - tail, m - 1 - tail))
        ++tail;
    const int64_t N = int64_t(n - head - tail), M = int64_t(m - head - tail);
    const THunk whole{head, n - tail, head, m - tail};
    if (N == 0 || M == 0)
        return N + M == 0 ? std::vector<THunk>{} : std::vector<THunk>{whole};

    // v[k] is the furthest x reached on diagonal k = x - y; trace[d] keeps
    // v[-d..d] after step d for the way back (32 bits hold any list index).
    const int64_t maxD = std::min<int64_t>(N + M, int64_t(maxEdits));
    // The spare places keep V(1) in bounds even when maxD is 0; its zero starts step 0 at x = 0.
    std::vector<int64_t> v(size_t(2 * maxD + 3), 0);
    const auto V = [&](int64_t k) -> int64_t& { return v[size_t(k + maxD + 1)]; };
    std::vector<std::vector<int32_t>> trace;
    int64_t found = -1;
    for (int64_t d = 0; d <= maxD && found < 0; ++d) {
        for (int64_t k = -d; k <= d; k += 2) {
            int64_t x = (k == -d || (k != d && V(k - 1) < V(k + 1))) ? V(k + 1) : V(k - 1) + 1;
            int64_t y = x - k;
            while (x < N && y < M && same(head + size_t(x), head + size_t(y)))
                ++x, ++y;
            V(k) = x;
            if (x >= N && y >= M)
                found = d;
        }
        trace.emplace_back(v.begin() + (maxD + 1 - d), v.begin() + (maxD + 2 + d));
    }
    if (found < 0)
        return {whole};

    // Walk back from (N, M), collecting the path in reverse.
    std::vector<char> path;
    int64_t x = N, y = M;
    for (int64_t d = found; d > 0; --d) {
        const std::vector<int32_t>& prev = trace[size_t(d - 1)];
        const auto P = [&](int64_t k) { return int64_t(prev[size_t(k + d - 1)]); };
        const int64_t k = x - y;
        // Repeats the forward choice: step d wrote only diagonals of the other parity, so trace[d
        // - 1] holds the values it compared.
        const bool down = k == -d || (k != d && P(k - 1) < P(k + 1));
        const int64_t prevK = down ? k + 1 : k - 1;
        const int64_t prevX = P(prevK), prevY = prevX - prevK;
        const int64_t midX = down ? prevX : prevX + 1;
        for (; x > midX; --x, --y)
            path.push_back('=');
        path.push_back(down ? '+' : '-');
        x = prevX, y = prevY;
    }
    // Only the matches before the first edit are left, where x equals y.
    for (; x > 0; --x)
        path.push_back('=');
    std::reverse(path.begin(), path.end());
    return Hunks(path, head, head);
}

} // namespace interchange
