#include "interchange/Blocks.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace interchange {

bool WriteBlocksInOrder(size_t count, const std::function<TBlockFormatter()>& newFormatter,
                        const std::function<bool(std::string_view)>& put)
{
    const size_t workers = std::min<size_t>(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4), count);
    if (workers <= 1) {
        // One block (a small map) or one core: a thread would only cost its start.
        const TBlockFormatter format = count > 0 ? newFormatter() : TBlockFormatter();
        std::string text;
        for (size_t b = 0; b < count; ++b) {
            text.clear();
            format(b, text);
            if (!put(text))
                return false;
        }
        return true;
    }
    struct Slot {
        std::string text;
        bool ready = false;
    };
    std::vector<Slot> ring(2 * std::max<size_t>(workers, 1));
    std::mutex m;
    std::condition_variable changed;
    size_t next = 0, written = 0; // blocks taken by a worker, blocks written
    bool stop = false;
    const auto work = [&](TBlockFormatter format) {
        std::unique_lock lock(m);
        for (;;) {
            changed.wait(lock, [&] { return stop || next == count || next < written + ring.size(); });
            if (stop || next == count)
                return;
            const size_t b = next++;
            // the slot is free: its last block is written, and its buffer is kept for reuse
            std::string text = std::move(ring[b % ring.size()].text);
            lock.unlock();
            text.clear();
            format(b, text);
            lock.lock();
            ring[b % ring.size()] = {std::move(text), true};
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < workers; ++i)
        threads.emplace_back(work, newFormatter());

    bool ok = true;
    std::string text;
    for (size_t b = 0; ok && b < count; ++b) {
        {
            std::unique_lock lock(m);
            Slot& slot = ring[b % ring.size()];
            changed.wait(lock, [&] { return slot.ready; });
            std::swap(text, slot.text); // the slot keeps the last block's buffer
            slot.ready = false;
            written = b + 1;
        }
        changed.notify_all();
        ok = put(text);
    }
    {
        std::lock_guard lock(m);
        stop = true;
    }
    changed.notify_all();
    for (std::thread& t : threads)
        t.join();
    return ok;
}

} // namespace interchange
