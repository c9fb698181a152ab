/*
 * Records the present state of a file (absolute path, size, modification time, device and inode)
 * and puts the difference between two such stamps into words.
 */
#include "document/FileStamp.h"

#include <ctime>
#include <filesystem>
#include <sys/stat.h>

TFileStamp StampFile(const std::string& path)
{
    TFileStamp s;
    // Absolute, so that it names the same file from any working folder.
    std::error_code ec;
    const std::filesystem::path absolute = path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, ec);
    // If no absolute path can be formed, the path stays as given. A failed stat below still
    // returns the path, with exists left unset.
    s.path = ec ? path : absolute.lexically_normal().string();
    struct stat st {};
    if (s.path.empty() || ::stat(s.path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.size = static_cast<int64_t>(st.st_size);
    // The seconds are widened to 64 bits before the multiplication, whose result would not fit in
    // 32.
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.device = static_cast<uint64_t>(st.st_dev);
    s.inode = static_cast<uint64_t>(st.st_ino);
    return s;
}

std::string LocalTimeText(int64_t secondsSinceEpoch)
{
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local {};
    char text[32] = "";
    if (::localtime_r(&t, &local))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string DescribeChange(const TFileStamp& before, const TFileStamp& now)
{
    if (!now.exists)
        return before.exists ? "it was deleted or renamed" : "it does not exist";
    if (!before.exists)
        return "it was created";
    // Differences add up, joined by semicolons: a file grown from 100 to 120 bytes with a new time
    // reports the size first, then the time.
    std::string out;
    if (now.device != before.device || now.inode != before.inode)
        out = "it was replaced by another file";
    if (now.size != before.size) {
        out += out.empty() ? "its size went from " : "; its size went from ";
        out += std::to_string(before.size) + " to " + std::to_string(now.size) + " bytes";
    }
    if (now.mtimeNs != before.mtimeNs) {
        out += out.empty() ? "it was modified at " : "; it was modified at ";
        out += LocalTimeText(now.mtimeNs / 1000000000);
    }
    return out.empty() ? "it is unchanged" : out;
}
