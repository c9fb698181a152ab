/*
 * Steps through map file bytes in file order: the template count, the templates with their
 * objects, then keysites, airbases and SAMs. Walker owns the position and does the bounds-checked
 * reads, while the section functions set its `at` before reading so that a report can name the
 * record. The first read that fails fills in the stop fields, and false travels up through the
 * callers so that nothing after it is read. Oddities that leave the rest readable become warnings,
 * and the walk goes on.
 */
#include "tools/MapWalk.h"

#include <cstring>
#include <limits>

namespace tools {

namespace {

// Where the walk is; turned into text only when something is reported, so a
// sound file costs no string work.
struct Where {
    const char* section = "";
    int64_t index = -1;  // record in its section, -1 for a section's count
    int64_t object = -1; // 3D object of a template, -1 for the template's own fields
};

// {"template", 12, 3} with field "name" gives "template 12, object 3, name"; with index -1 and
// field "count" it gives "template count".
std::string Describe(const Where& at, const char* field)
{
    std::string s = at.section;
    if (at.index >= 0)
        s += " " + std::to_string(at.index);
    if (at.object >= 0)
        s += ", object " + std::to_string(at.object);
    if (*field)
        s += (at.index >= 0 ? ", " : " ") + std::string(field);
    return s;
}

// Where the first NUL of p[0, n) is, or n. Names are mostly short: eight
// bytes at a time beats calling memchr for them.
size_t FindNul(const char* p, size_t n)
{
    if (n > 64) {
        const void* at = std::memchr(p, '\0', n);
        return at ? size_t(static_cast<const char*>(at) - p) : n;
    }
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        // Nonzero exactly when one of the eight bytes is zero. Taking 1 from a zero byte gives
        // 0xFF and so sets its top bit, and & ~v discards bytes whose top bit was set before, such
        // as 0x85.
        if ((v - 0x0101010101010101u) & ~v & 0x8080808080808080u)
            break;
    }
    // Finds the exact byte within the block that stopped the scan, or goes through the last bytes,
    // fewer than eight, that filled no block.
    while (i < n && p[i] != '\0')
        ++i;
    return i;
}

class Walker {
public:
    Walker(std::string_view bytes, TWalkResult& r) : b_(bytes), r_(r) {}

    Where at;

    // Each read fails (and records where and why) like the loader's reads.
    bool Int(int32_t& v, const char* field)
    {
        if (!Need(4, field))
            return false;
        uint32_t u = 0;
        // The file stores integers with the low byte first, so building from the highest byte down
        // works on any host: 02 01 00 00 gives 0x0102, which is 258.
        for (int i = 3; i >= 0; --i)
            u = u << 8 | static_cast<unsigned char>(b_[pos_ + size_t(i)]);
        v = static_cast<int32_t>(u);
        pos_ += 4;
        return true;
    }
    bool Skip(size_t n, const char* field)
    {
        if (!Need(n, field))
            return false;
        pos_ += n;
        return true;
    }
    // `field` names the name: "name", "approximation name", ...
    bool Name(const char* field)
    {
        int32_t length = 0;
        // Checked here with its own suffix so that a short file is reported as "name length"; the
        // Int that follows then cannot fail, and its result is not needed.
        if (!Need(4, field, " length"))
            return false;
        Int(length, field);
        if (length < 0) {
            // pos_ is already past the length, so going back 4 reports the offset of the length
            // field itself.
            Stop(int64_t(pos_) - 4, Describe(at, field) + " length", "negative length " + std::to_string(length));
            return false;
        }
        const size_t start = pos_;
        if (!Need(size_t(length), field, " bytes"))
            return false;
        pos_ += size_t(length);
        const size_t nul = FindNul(b_.data() + start, size_t(length));
        if (nul != size_t(length))
            Warn(int64_t(start + nul), Describe(at, field) + ": NUL at byte " + std::to_string(nul) + " of "
                                           + std::to_string(length) + " (the name is cut there on save)");
        return true;
    }
    void Warn(int64_t offset, std::string text)
    {
        // Only the first kMaxWarnings texts are kept, which bounds memory on a badly broken file,
        // while warningCount goes on counting.
        if (r_.warnings.size() < TWalkResult::kMaxWarnings)
            r_.warnings.push_back({offset, std::move(text)});
        ++r_.warningCount;
    }
    // Called right after reading flag v.
    void Flag(int32_t v, const char* field)
    {
        if (v != 0 && v != 1)
            Warn(int64_t(pos_) - 4, Describe(at, field) + " " + std::to_string(v)
                                        + " (means present; written back as " + std::to_string(v) + ")");
    }
    size_t Pos() const { return pos_; }

private:
    // Inline, since it runs for every field; the report is out of line.
    bool Need(size_t n, const char* field, const char* suffix = "")
    {
        // pos_ never passes the end, so this subtraction cannot wrap, whereas pos_ + n might for a
        // large n.
        if (b_.size() - pos_ >= n) [[likely]]
            return true;
        return Short(n, field, suffix);
    }
    [[gnu::noinline, gnu::cold]] bool Short(size_t n, const char* field, const char* suffix)
    {
        Stop(int64_t(pos_), Describe(at, field) + suffix,
             "needs " + std::to_string(n) + " bytes, " + std::to_string(b_.size() - pos_) + " left");
        return false;
    }
    void Stop(int64_t offset, std::string what, std::string why)
    {
        r_.damaged = true;
        r_.stopOffset = offset;
        r_.stopWhat = std::move(what);
        r_.stopWhy = std::move(why);
    }

    std::string_view b_;
    TWalkResult& r_;
    size_t pos_ = 0;
};

bool Templates(Walker& w, TWalkResult& r, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        w.at = {"template", i, -1};
        int32_t objects = 0, v = 0;
        if (!w.Int(objects, "object count"))
            return false;
        if (objects < 0)
            w.Warn(int64_t(w.Pos()) - 4, Describe(w.at, "object count") + " " + std::to_string(objects)
                                             + " (no 3D objects; written back as read)");
        // The type is read only to get past it; v is at once overwritten by the approximation flag
        // that the next lines use.
        if (!w.Int(v, "type") || !w.Int(v, "approximation flag"))
            return false;
        w.Flag(v, "approximation flag");
        if (v != 0 && !w.Name("approximation name"))
            return false;
        if (!w.Int(v, "base flag"))
            return false;
        w.Flag(v, "base flag");
        if (v != 0 && !w.Name("base name"))
            return false;
        // Only the MIRO variant stores route fields; reading them from a TAVA file would put every
        // later field out of step.
        if (r.miro) {
            if (!w.Int(v, "route flag"))
                return false;
            w.Flag(v, "route flag");
            if (v != 0 && !w.Name("route name"))
                return false;
        }
        for (int32_t k = 0; k < objects; ++k) {
            w.at.object = k;
            if (!w.Skip(4, "X") || !w.Skip(4, "Z") || !w.Skip(4, "heading") || !w.Name("name"))
                return false;
        }
        // Reached only when the template and its objects were read in full, so a stop at object 3
        // of template 12 leaves 12 templates counted, numbers 0 to 11, and none of the broken
        // one's objects.
        ++r.templates;
        r.objects += objects > 0 ? objects : 0;
    }
    return true;
}

bool Count(Walker& w, int32_t& count, const char* section)
{
    w.at = {section, -1, -1};
    if (!w.Int(count, "count"))
        return false;
    // A negative count does not stop the walk: the caller's loop runs zero times and the next
    // section follows directly.
    if (count < 0)
        w.Warn(int64_t(w.Pos()) - 4, std::string(section) + " count " + std::to_string(count) + " (no "
                                         + section + "s; written back as 0)");
    return true;
}

bool Placements(Walker& w, TWalkResult& r)
{
    int32_t count = 0;
    if (!Count(w, count, "keysite"))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        w.at = {"keysite", i, -1};
        int32_t t = 0;
        if (!w.Int(t, "template number"))
            return false;
        // Templates has finished by now, so r.templates is the full number: with 5 templates, 0 to
        // 4 are in range and 5 is warned about.
        if (t < 0 || t >= r.templates)
            w.Warn(int64_t(w.Pos()) - 4, Describe(w.at, "template number") + " " + std::to_string(t)
                                             + " outside the " + std::to_string(r.templates) + " templates");
        if (!w.Skip(4, "X") || !w.Skip(4, "Z"))
            return false;
        ++r.keysites;
    }
    if (!Count(w, count, "airbase"))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        w.at = {"airbase", i, -1};
        if (!w.Skip(4, "X") || !w.Skip(4, "Z") || !w.Name("name"))
            return false;
        ++r.airbases;
    }
    if (!Count(w, count, "SAM"))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        w.at = {"SAM", i, -1};
        if (!w.Skip(4, "X") || !w.Skip(4, "Z"))
            return false;
        ++r.sams;
    }
    return true;
}

} // namespace

TWalkResult WalkMap(std::string_view bytes)
{
    TWalkResult r;
    Walker w(bytes, r);
    int32_t count = 0;
    w.at = {"template", -1, -1};
    if (!w.Int(count, "count"))
        return r;
    r.countRead = true;
    // The sign of the count carries the variant: -12 means MIRO with 12 templates, 12 means TAVA,
    // and 0 counts as TAVA.
    r.miro = count < 0;
    if (count == std::numeric_limits<int32_t>::min())
        w.Warn(0, "template count -2147483648: read as MIRO with no templates, saved as TAVA with count 0");
    // Negating as unsigned avoids signed overflow. -12 becomes 12, while -2147483648 maps to
    // itself, stays negative and so gives no templates.
    if (r.miro)
        count = static_cast<int32_t>(0u - static_cast<uint32_t>(count));
    if (!Templates(w, r, count) || !Placements(w, r))
        return r;
    // Set only after each section was read in full; on a damaged file it stays 0 and stopOffset
    // tells the place instead.
    r.end = int64_t(w.Pos());
    if (w.Pos() < bytes.size())
        w.Warn(r.end, std::to_string(bytes.size() - w.Pos()) + " bytes after the SAM section (dropped on save)");
    return r;
}

} // namespace tools
