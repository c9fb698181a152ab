/*
 * Keeps recovery copies as files in one folder per session and finds those whose editor is gone.
 * Take holds an flock() on a session's lock file; FindOrphans tries that lock on the other
 * sessions, and a success means no running editor holds it. The sessions it returns keep their
 * locks, so MoveCopy and DiscardCopy belong within the life of the session object, with
 * RemoveIfEmpty after them. InfoToJson and InfoFromJson write and read the sidecar that describes
 * a copy, but a copy is found by its map file alone.
 */
#include "ui/recovery/RecoveryStore.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

namespace recovery {

namespace {

constexpr const char* kFormat = "tessera-recovery";
constexpr int kVersion = 1;

// A file that can't be opened gives an empty string, which InfoFromJson rejects, so a missing
// sidecar and a broken one take the same path.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// n is set only on true. Names are digits plus ".BIN": "12.BIN" gives 12, while "a1.BIN" and
// "12.bin" are refused. The limit of nine digits keeps stoi in range, as 999999999 fits an int and
// ten digits may not.
bool IsCopyName(const fs::path& p, int& n)
{
    if (p.extension() != ".BIN")
        return false;
    const std::string stem = p.stem().string();
    if (stem.empty() || stem.size() > 9 || !std::all_of(stem.begin(), stem.end(), ::isdigit))
        return false;
    n = std::stoi(stem);
    return true;
}

fs::file_time_type WriteTime(const fs::path& p)
{
    std::error_code ec;
    const auto t = fs::last_write_time(p, ec);
    return ec ? fs::file_time_type::min() : t;
}

} // namespace

// The keys must match those InfoFromJson looks up, which accepts kVersion alone and no older or
// newer number. originalFile is null when there was no file, and the reader then leaves
// originalExisted false.
std::string InfoToJson(const TCopyInfo& info)
{
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("format");
    w.String(kFormat);
    w.Key("version");
    w.Int(kVersion);
    w.Key("original");
    w.String(info.original.data(), rapidjson::SizeType(info.original.size()));
    w.Key("writtenAt");
    w.Int64(info.writtenAt);
    w.Key("variant");
    w.String(info.miro ? "MIRO" : "TAVA");
    w.Key("counts");
    w.StartObject();
    w.Key("templates");
    w.Int64(info.templates);
    w.Key("objects");
    w.Int64(info.objects);
    w.Key("keysites");
    w.Int64(info.keysites);
    w.Key("airbases");
    w.Int64(info.airbases);
    w.Key("sams");
    w.Int64(info.sams);
    w.EndObject();
    w.Key("originalFile");
    if (info.originalExisted) {
        w.StartObject();
        w.Key("size");
        w.Int64(info.originalSize);
        w.Key("mtimeNs");
        w.Int64(info.originalMtimeNs);
        w.Key("device");
        w.Uint64(info.originalDevice);
        w.Key("inode");
        w.Uint64(info.originalInode);
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("pid");
    w.Int64(info.pid);
    w.EndObject();
    return std::string(out.GetString(), out.GetSize()) + "\n";
}

// Fills a local and assigns info at the end, so info is untouched on false; FindOrphans then puts
// the file's time into data that still has its defaults.
bool InfoFromJson(std::string_view text, TCopyInfo& info)
{
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    if (d.HasParseError() || !d.IsObject())
        return false;
    // The parent must be an object, so counts and originalFile are checked with IsObject before
    // they are passed. The result points into d.
    const auto member = [&d](const rapidjson::Value& parent, const char* name) -> const rapidjson::Value* {
        (void)d;
        const auto it = parent.FindMember(name);
        return it == parent.MemberEnd() ? nullptr : &it->value;
    };
    const auto* format = member(d, "format");
    const auto* version = member(d, "version");
    if (!format || !format->IsString() || std::string_view(format->GetString()) != kFormat || !version
        || !version->IsInt() || version->GetInt() != kVersion)
        return false;
    TCopyInfo out;
    const auto* original = member(d, "original");
    const auto* written = member(d, "writtenAt");
    const auto* variant = member(d, "variant");
    const auto* counts = member(d, "counts");
    if (!original || !original->IsString() || !written || !written->IsInt64() || !variant || !variant->IsString()
        || !counts || !counts->IsObject())
        return false;
    out.original.assign(original->GetString(), original->GetStringLength());
    out.writtenAt = written->GetInt64();
    // Any text but "TAVA" reads as MIRO; InfoToJson writes just these two.
    out.miro = std::string_view(variant->GetString()) != "TAVA";
    const std::pair<const char*, int64_t*> fields[] = {{"templates", &out.templates}, {"objects", &out.objects},
                                                      {"keysites", &out.keysites},   {"airbases", &out.airbases},
                                                      {"sams", &out.sams}};
    for (const auto& [name, target] : fields) {
        const auto* v = member(*counts, name);
        if (!v || !v->IsInt64())
            return false;
        *target = v->GetInt64();
    }
    // Null or absent means no original file and is accepted, but an object that lacks one of the
    // four values makes the whole sidecar invalid.
    if (const auto* file = member(d, "originalFile"); file && file->IsObject()) {
        const auto* size = member(*file, "size");
        const auto* mtime = member(*file, "mtimeNs");
        const auto* device = member(*file, "device");
        const auto* inode = member(*file, "inode");
        if (!size || !size->IsInt64() || !mtime || !mtime->IsInt64() || !device || !device->IsUint64() || !inode
            || !inode->IsUint64())
            return false;
        out.originalExisted = true;
        out.originalSize = size->GetInt64();
        out.originalMtimeNs = mtime->GetInt64();
        out.originalDevice = device->GetUint64();
        out.originalInode = inode->GetUint64();
    }
    if (const auto* pid = member(d, "pid"); pid && pid->IsInt64())
        out.pid = pid->GetInt64();
    info = std::move(out);
    return true;
}

std::string CountsText(const TCopyInfo& info)
{
    const auto part = [](int64_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return std::string(info.miro ? "MIRO: " : "TAVA: ") + part(info.templates, "template", "templates") + ", " + part(info.objects, "3D object", "3D objects")
        + ", " + part(info.keysites, "keysite", "keysites") + ", " + part(info.airbases, "airbase", "airbases") + ", "
        + part(info.sams, "SAM", "SAMs");
}

// ---------------------------------------------------------------- lock

TSessionLock::TSessionLock(fs::path folder, int fd)
    : folder_(std::move(folder))
    , fd_(fd)
{
}

std::optional<TSessionLock> TSessionLock::Take(const fs::path& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Close-on-exec keeps a program started by the editor from inheriting the descriptor, which
    // would hold the lock after the editor has ended. A folder that couldn't be made shows up here
    // as a failed open.
    const int fd = ::open((folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    // LOCK_NB returns at once instead of waiting. The lock belongs to this open of the file, so a
    // second Take on the same folder fails even in the same process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // For a person looking into the folder; the lock alone decides.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The file is emptied here, with the lock held, and not by an open flag, so a failed Take
    // leaves the holder's pid in place.
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // the lock holds without the text
    }
    return TSessionLock(folder, fd);
}

// The source gets -1, so its destructor doesn't close the descriptor and drop the lock that moved
// here.
TSessionLock::TSessionLock(TSessionLock&& other) noexcept
    : folder_(std::move(other.folder_))
    , fd_(std::exchange(other.fd_, -1))
{
}

TSessionLock& TSessionLock::operator=(TSessionLock&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        folder_ = std::move(other.folder_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

TSessionLock::~TSessionLock()
{
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

// ---------------------------------------------------------------- copies

fs::path CopyPath(const fs::path& folder, int n) { return folder / (std::to_string(n) + ".BIN"); }
fs::path InfoPath(const fs::path& folder, int n) { return folder / (std::to_string(n) + ".json"); }

std::vector<TOrphanSession> FindOrphans(const fs::path& root, const std::string& ownSession)
{
    std::vector<TOrphanSession> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        // The discarded folder must be skipped before the lock is tried: its files have names such
        // as "41-ab-2.BIN", which IsCopyName refuses, so it would pass for an empty session and be
        // deleted with its contents.
        if (!entry.is_directory(ec) || name == kDiscardedFolder || name == ownSession)
            continue;
        std::optional<TSessionLock> lock = TSessionLock::Take(entry.path());
        if (!lock)
            continue; // its editor runs
        TOrphanSession session {std::move(*lock), {}};
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path(), ec)) {
            int n = 0;
            if (!IsCopyName(file.path(), n))
                continue;
            TFoundCopy copy;
            copy.map = file.path();
            copy.info = InfoPath(entry.path(), n);
            copy.infoRead = InfoFromJson(ReadAll(copy.info), copy.data);
            // Without a readable sidecar the map's write time stands in, in seconds since the
            // epoch like writtenAt, so the copy still has a place in the order.
            if (!copy.infoRead)
                copy.data.writtenAt = std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::file_clock::to_sys(WriteTime(copy.map)).time_since_epoch())
                                          .count();
            session.copies.push_back(std::move(copy));
        }
        if (session.copies.empty()) {
            fs::remove_all(entry.path(), ec); // nothing left to offer
            continue;
        }
        found.push_back(std::move(session));
    }
    // Sorts within each session; the sessions themselves stay in the order the directory gave
    // them.
    for (TOrphanSession& s : found)
        std::sort(s.copies.begin(), s.copies.end(),
                  [](const TFoundCopy& a, const TFoundCopy& b) { return a.data.writtenAt > b.data.writtenAt; });
    return found;
}

bool MoveCopy(const TFoundCopy& copy, const fs::path& folder, int n)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The sidecar goes first: a copy without one is still offered.
    if (fs::exists(copy.info, ec))
        fs::rename(copy.info, InfoPath(folder, n), ec);
    // A rename replaces a file already at the target, so n should be a number that folder doesn't
    // use. The map's move decides the result.
    fs::rename(copy.map, CopyPath(folder, n), ec);
    return !ec;
}

bool DiscardCopy(const TFoundCopy& copy, const fs::path& root, const std::string& session)
{
    const fs::path discarded = root / kDiscardedFolder;
    std::error_code ec;
    fs::create_directories(discarded, ec);
    // The session name keeps equal copy numbers apart: copy 2 of session "41-ab" becomes
    // "41-ab-2.BIN".
    const std::string stem = session + "-" + copy.map.stem().string();
    if (fs::exists(copy.info, ec))
        fs::rename(copy.info, discarded / (stem + ".json"), ec);
    fs::rename(copy.map, discarded / (stem + ".BIN"), ec);
    if (ec)
        return false;
    // Its time is now when it was put aside, which orders what is kept.
    fs::last_write_time(discarded / (stem + ".BIN"), fs::file_time_type::clock::now(), ec);

    // The newest few stay: one of them may be what made the editor fail.
    std::vector<fs::path> maps;
    for (const fs::directory_entry& e : fs::directory_iterator(discarded, ec))
        if (e.path().extension() == ".BIN")
            maps.push_back(e.path());
    std::sort(maps.begin(), maps.end(),
              [](const fs::path& a, const fs::path& b) {
                  const auto ta = WriteTime(a), tb = WriteTime(b);
                  return ta != tb ? ta > tb : a > b;
              });
    // The newest come first, so with seven maps and kKeepDiscarded at 5 the ones at 5 and 6 go,
    // each with its sidecar. Failures here don't change the result, as the copy itself was moved.
    for (size_t i = kKeepDiscarded; i < maps.size(); ++i) {
        fs::remove(maps[i], ec);
        fs::path info = maps[i];
        fs::remove(info.replace_extension(".json"), ec);
    }
    return true;
}

void RemoveIfEmpty(const fs::path& folder)
{
    std::error_code ec;
    // One copy is enough to keep the folder. A lock file or stray sidecars don't count and go with
    // it.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        int n = 0;
        if (IsCopyName(e.path(), n))
            return;
    }
    fs::remove_all(folder, ec);
}

std::string NewSessionName()
{
    unsigned char random[8] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // The clock stands in; the lock still keeps two editors apart.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::memcpy(random, &now, sizeof random);
    }
    // Eight bytes make 16 digits plus the terminator. Each snprintf writes two digits and a zero,
    // which the next one overwrites: byte 1 lands at hex[2] and hex[3].
    char hex[17];
    for (size_t i = 0; i < sizeof random; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", random[i]);
    return std::to_string(::getpid()) + "-" + hex;
}

} // namespace recovery
