#pragma once
// Writes recovery copies on a thread of its own, one job after the other,
// through the same safe writer as Save (temporary file, fsync, rename). It
// never sees the document: a job carries bytes encoded on the window's
// thread.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace recovery {

class TCopyWriter {
public:
    // Called on the writer's thread after each copy: whether it is on disk.
    using Written = std::function<void(int n, bool ok)>;

    explicit TCopyWriter(Written written);
    ~TCopyWriter(); // finishes what was posted
    TCopyWriter(const TCopyWriter&) = delete;
    TCopyWriter& operator=(const TCopyWriter&) = delete;

    // Copy n of folder: the map's bytes in blocks, then its sidecar.
    void Write(std::filesystem::path folder, int n, std::vector<std::string> blocks, std::string info);
    // Copy n of folder goes, after any write of it posted before.
    void Remove(std::filesystem::path folder, int n);
    // Waits until every job posted so far is done.
    void Wait();

private:
    struct Job {
        std::filesystem::path folder;
        int n = 0;
        bool remove = false;
        std::vector<std::string> blocks;
        std::string info;
    };
    void Run();
    void Do(Job& job);

    Written written_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace recovery
