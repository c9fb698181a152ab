/*
 * Queues writes and removals of recovery copies and does them one at a time on a single thread.
 * Write and Remove post a job under the mutex; Run does the file work with the mutex released, so
 * posting doesn't wait for the disk. Jobs run in posting order.
 */
#include "ui/recovery/CopyWriter.h"

#include "document/FileStreams.h"
#include "ui/recovery/RecoveryStore.h"

namespace recovery {

TCopyWriter::TCopyWriter(Written written)
    : written_(std::move(written))
    , thread_([this] { Run(); })
{
}

TCopyWriter::~TCopyWriter()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void TCopyWriter::Write(std::filesystem::path folder, int n, std::vector<std::string> blocks, std::string info)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(folder), n, false, std::move(blocks), std::move(info)});
    }
    wake_.notify_one();
}

void TCopyWriter::Remove(std::filesystem::path folder, int n)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(folder), n, true, {}, {}});
    }
    wake_.notify_one();
}

void TCopyWriter::Wait()
{
    std::unique_lock lock(mutex_);
    // A job leaves the queue before it is done, so an empty queue alone doesn't mean idle; busy_
    // covers the one in hand.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void TCopyWriter::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty())
            return; // stopped, with everything done
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        Do(job);
        lock.lock();
        busy_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
}

void TCopyWriter::Do(Job& job)
{
    const auto map = CopyPath(job.folder, job.n);
    const auto info = InfoPath(job.folder, job.n);
    if (job.remove) {
        std::error_code ec;
        // The sidecar goes first, so an interruption leaves at most a copy without one, which
        // FindOrphans still offers.
        std::filesystem::remove(info, ec);
        std::filesystem::remove(map, ec);
        return;
    }
    bool ok = false;
    {
        TFileWriter w(map.string());
        for (const std::string& block : job.blocks)
            w.WriteBytes(block);
        ok = w.Commit();
    }
    job.blocks.clear();
    if (ok) {
        // The sidecar follows the copy it describes.
        TFileWriter w(info.string());
        w.WriteBytes(job.info);
        ok = w.Commit();
    }
    // Runs without the mutex but with busy_ set: the callback may post jobs, but Wait called in it
    // would never return.
    if (written_)
        written_(job.n, ok);
}

} // namespace recovery
