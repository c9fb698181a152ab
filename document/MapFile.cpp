/*
 * Turns a map into bytes and back: a template count, the templates with their objects inline, then
 * counted lists of keysites, airbases and SAMs. Loads from a file and from memory meet in ReadMap,
 * which empties the document and then appends record by record until it is done or a read fails.
 * WriteMap and the stepwise TMapEncoder share the record writers and put the lists down in the
 * same order. A negative template count marks the format with route objects, and routeFormat
 * carries that choice from load to save.
 */
#include "document/MapFile.h"

#include "document/FileStreams.h"
#include "document/MemoryStreams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Negation that wraps like the original 32-bit arithmetic: -(-2^31) stays
// -2^31 and therefore still means "no templates".
int32_t Negate(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }

// A name is its length then its bytes; in memory it ends at its first NUL.
template <class Reader>
bool ReadName(Reader& r, std::string& name)
{
    int32_t length = 0;
    if (!r.ReadInt(length) || !r.ReadString(length, name))
        return false;
    // The stored length may count bytes behind a NUL: the four bytes A, B, NUL, C become "AB"
    // here, and a later save writes length 2.
    name.resize(std::strlen(name.c_str()));
    return true;
}

// An object's name is read through a buffer kept for its template.
template <class Reader>
bool ReadName(Reader& r, TName& name, std::string& buffer)
{
    if (!ReadName(r, buffer))
        return false;
    name.assign(buffer.data(), buffer.size());
    return true;
}

template <class Writer>
void WriteName(Writer& w, std::string_view name)
{
    // The cut comes before the length is taken, so the length written matches the bytes that
    // follow; a mismatch would shift whatever is read after it. Without a NUL, find gives npos and
    // substr keeps the whole name.
    name = name.substr(0, name.find('\0'));
    w.WriteInt(static_cast<int32_t>(name.size()));
    w.WriteString(name);
}

// Reserving for a count read from the file must never allocate more than the
// file could hold: each record takes at least minBytes of it. An eighth more
// is room for records added later: the first Add after loading a large map
// then does not move the whole list.
template <class Reader, class List>
void ReserveAtMost(Reader& r, List& list, int32_t count, int64_t minBytes)
{
    if (count <= 0)
        return;
    // This caps the reservation, not the callers' loops, which still run to count and stop at the
    // first failed read. With 1200 bytes left and 12 per record, a count of a million reserves 100
    // + 12 places.
    const size_t n = static_cast<size_t>(std::min<int64_t>(count, r.BytesLeftHint() / minBytes));
    list.reserve(list.size() + n + n / 8);
}

template <class Reader>
bool ReadTemplate(Reader& r, TMapLists& lists, bool miro)
{
    TPopTemplate t;
    // The && chain runs left to right, so the reads follow the field order of the file, and a name
    // is read just when its flag is nonzero. In the plain format the route fields are not stored
    // and keep their defaults.
    bool ok = r.ReadInt(t.ObjectCount) && r.ReadInt(t.Type) && r.ReadInt(t.HasAppObject)
        && (t.HasAppObject == 0 || ReadName(r, t.AppObject)) && r.ReadInt(t.HasBaseObject)
        && (t.HasBaseObject == 0 || ReadName(r, t.BaseObject))
        && (!miro || (r.ReadInt(t.HasRouteObject) && (t.HasRouteObject == 0 || ReadName(r, t.RouteObject))));
    if (!ok)
        return false;

    auto& objects = lists.list3DObjects;
    // Runs of successive templates land back to back. With 7 objects loaded and an ObjectCount of
    // 3, this run is 7 to 9 and the next template starts at 10.
    t.FirstObject = Count(objects);
    std::string buffer; // short names need no heap for it
    // No room is reserved for the count: the list grows with what the file delivers. A zero or
    // negative count reads no object and is kept as it stands.
    for (int32_t k = 0; k < t.ObjectCount; ++k) {
        T3DObject& o = objects.emplace_back(); // read in place: a name is not moved again
        if (!(r.ReadFloat(o.X) && r.ReadFloat(o.Z) && r.ReadFloat(o.Heading) && ReadName(r, o.Name, buffer))) {
            // the template takes the objects already read for it along
            objects.resize(static_cast<size_t>(t.FirstObject));
            return false;
        }
    }
    // Pushed last, so a template enters the list complete or not at all.
    lists.listTemplates.push_back(std::move(t));
    return true;
}

template <class Reader>
bool ReadPlacements(Reader& r, TMapLists& lists)
{
    int32_t count = 0;
    if (!r.ReadInt(count))
        return false;
    // An int and two floats make 12 bytes. A negative count reserves nothing and skips the loop,
    // so it reads as an empty list; the same goes for the two lists below.
    ReserveAtMost(r, lists.listKeysites, count, 12);
    for (int32_t i = 0; i < count; ++i) {
        TKeysitePlacement k;
        if (!(r.ReadInt(k.Template) && r.ReadFloat(k.X) && r.ReadFloat(k.Z)))
            return false;
        lists.listKeysites.push_back(k);
    }

    if (!r.ReadInt(count))
        return false;
    // Two floats and the length of an empty name are the least an airbase takes.
    ReserveAtMost(r, lists.listAirbases, count, 12);
    for (int32_t i = 0; i < count; ++i) {
        TAirbasePlacement a;
        if (!(r.ReadFloat(a.X) && r.ReadFloat(a.Z) && ReadName(r, a.ObjectName)))
            return false;
        lists.listAirbases.push_back(std::move(a));
    }

    if (!r.ReadInt(count))
        return false;
    ReserveAtMost(r, lists.listSAMs, count, 8);
    for (int32_t i = 0; i < count; ++i) {
        TSamPlacement s;
        if (!(r.ReadFloat(s.X) && r.ReadFloat(s.Z)))
            return false;
        lists.listSAMs.push_back(s);
    }
    return true;
}

// Everything after the file is open, the same for a file and for memory.
template <class Reader>
TLoadResult ReadMap(Reader& reader, TMapLists& lists, int32_t& routeFormat, TMapFileEvents& events)
{
    // The listener is called while the old records are still there and again once they are gone,
    // so this order matters. Nothing has been read yet, and a read that fails later does not put
    // the old records back.
    events.DocumentReplacing(lists);
    ClearDocument(lists);
    events.DocumentCleared();

    int32_t count = 0;
    bool ok = reader.ReadInt(count);
    if (ok) {
        // The sign picks the format: -3 means three templates with route objects, 3 means three
        // without. When even this int cannot be read, routeFormat keeps the caller's value.
        routeFormat = count < 0 ? 1 : 0;
        events.FormatChanged();
        if (routeFormat == 1)
            count = Negate(count);
        // Object count, type and two flags, four ints, are the least a template takes.
        ReserveAtMost(reader, lists.listTemplates, count, 16);
        for (int32_t i = 0; ok && i < count; ++i)
            ok = ReadTemplate(reader, lists, routeFormat == 1);
        ok = ok && ReadPlacements(reader, lists);
    }
    // Records read completely before the break stay in lists, so UnexpectedEOF can come with a
    // partial document.
    if (!ok) {
        events.ShowMessage(kMsgUnexpectedEOF);
        return TLoadResult::UnexpectedEOF;
    }
    return TLoadResult::Loaded;
}

template <class Writer>
void WriteTemplate(Writer& w, const TMapLists& lists, const TPopTemplate& t, bool miro)
{
    w.WriteInt(t.ObjectCount);
    w.WriteInt(t.Type);
    w.WriteInt(t.HasAppObject);
    // The same test as in ReadTemplate, nonzero rather than 1, so that both sides agree on where
    // the next field starts.
    if (t.HasAppObject != 0)
        WriteName(w, t.AppObject);
    w.WriteInt(t.HasBaseObject);
    if (t.HasBaseObject != 0)
        WriteName(w, t.BaseObject);
    if (miro) {
        w.WriteInt(t.HasRouteObject);
        if (t.HasRouteObject != 0)
            WriteName(w, t.RouteObject);
    }
    // FirstObject is not stored; objects go out in template order. A first template with run 5 to
    // 7 and a second with 0 to 4 load back as 0 to 2 and 3 to 7. The index is not checked, so a
    // run with a positive count must lie inside list3DObjects.
    for (int32_t k = 0; k < t.ObjectCount; ++k) {
        const T3DObject& o = lists.list3DObjects[static_cast<size_t>(t.FirstObject + k)];
        w.WriteFloat(o.X);
        w.WriteFloat(o.Z);
        w.WriteFloat(o.Heading);
        WriteName(w, o.Name);
    }
}

template <class Writer>
void WriteRecord(Writer& w, const TKeysitePlacement& k)
{
    w.WriteInt(k.Template);
    w.WriteFloat(k.X);
    w.WriteFloat(k.Z);
}

template <class Writer>
void WriteRecord(Writer& w, const TAirbasePlacement& a)
{
    w.WriteFloat(a.X);
    w.WriteFloat(a.Z);
    WriteName(w, a.ObjectName);
}

template <class Writer>
void WriteRecord(Writer& w, const TSamPlacement& s)
{
    w.WriteFloat(s.X);
    w.WriteFloat(s.Z);
}

int32_t SavedTemplateCount(const TMapLists& lists, bool miro)
{
    const int32_t templates = Count(lists.listTemplates);
    return miro ? Negate(templates) : templates;
}

template <class Writer>
void WriteMap(Writer& w, const TMapLists& lists, int32_t routeFormat)
{
    const bool miro = routeFormat != 0;
    w.WriteInt(SavedTemplateCount(lists, miro));
    for (const TPopTemplate& t : lists.listTemplates)
        WriteTemplate(w, lists, t, miro);
    w.WriteInt(Count(lists.listKeysites));
    lists.listKeysites.ForEachRun([&w](const TKeysitePlacement* k, const TKeysitePlacement* end) {
        for (; k != end; ++k)
            WriteRecord(w, *k);
    });
    w.WriteInt(Count(lists.listAirbases));
    for (const TAirbasePlacement& a : lists.listAirbases)
        WriteRecord(w, a);
    w.WriteInt(Count(lists.listSAMs));
    lists.listSAMs.ForEachRun([&w](const TSamPlacement* s, const TSamPlacement* end) {
        for (; s != end; ++s)
            WriteRecord(w, *s);
    });
}

std::string SystemReason(int error) { return error != 0 ? std::strerror(error) : "reason unknown"; }

} // namespace

TLoadResult LoadMap(const std::string& fileName, TMapLists& lists, int32_t& routeFormat, TMapFileEvents& events)
{
    // A folder is no file: it "doesn't exist" as a map, as a missing name.
    struct stat st {};
    // Both checks come before ReadMap, which empties the document: when the file is missing or
    // cannot be opened, lists stays as it was.
    if (::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        events.ShowMessage(kMsgFileMissing);
        return TLoadResult::FileMissing;
    }
    TFileReader reader(fileName);
    if (!reader.IsOpen()) {
        // Copied at once, since building the message may itself change errno.
        const int error = errno;
        events.ShowFailure(kMsgCannotOpen, fileName + ": " + SystemReason(error));
        return TLoadResult::CannotOpen;
    }
    return ReadMap(reader, lists, routeFormat, events);
}

TLoadResult LoadMapBytes(std::string_view bytes, TMapLists& lists, int32_t& routeFormat, TMapFileEvents& events)
{
    TMemoryReader reader(bytes);
    return ReadMap(reader, lists, routeFormat, events);
}

bool SaveMap(const std::string& fileName, const TMapLists& lists, int32_t routeFormat, TMapFileEvents& events)
{
    TFileWriter w(fileName);
    if (!w.IsOpen()) {
        events.ShowFailure(kMsgCannotCreate, fileName + ": " + SystemReason(w.Error()));
        return false;
    }
    // WriteMap reports nothing back; whether the save succeeded is decided by Commit below.
    WriteMap(w, lists, routeFormat);
    if (!w.Commit()) {
        events.ShowFailure(kMsgCannotWrite, fileName + ": " + SystemReason(w.Error()));
        return false;
    }
    return true;
}

std::string SaveMapBytes(const TMapLists& lists, int32_t routeFormat)
{
    TMemoryWriter w;
    WriteMap(w, lists, routeFormat);
    return std::move(w.Bytes());
}

// ---------------------------------------------------------------- encoder

// Collects the bytes in blocks, so that a large map never copies what it
// has already encoded to grow one buffer.
class TMapEncoder::TBlockWriter {
public:
    explicit TBlockWriter(std::vector<std::string>& blocks)
        : blocks_(blocks)
    {
    }
    int WriteInt(int32_t value)
    {
        unsigned char b[4];
        ToLittleEndian(static_cast<uint32_t>(value), b);
        Put(reinterpret_cast<const char*>(b), 4);
        return 1;
    }
    // The bits travel as an int, so NaNs and negative zeros come through unchanged.
    int WriteFloat(float value) { return WriteInt(std::bit_cast<int32_t>(value)); }
    int WriteString(std::string_view text) // bytes up to the first NUL
    {
        text = text.substr(0, std::min(text.size(), text.find('\0')));
        Put(text.data(), text.size());
        return 1;
    }

private:
    void Put(const char* data, size_t size)
    {
        // A piece that does not fit starts a new block: with 2 bytes left, the 4 of an int go to
        // the next one whole. Appends thus stay within the reserved capacity, and a piece larger
        // than kBlockBytes gets a block of its own size.
        if (blocks_.empty() || blocks_.back().size() + size > blocks_.back().capacity()) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::max(kBlockBytes, size));
        }
        blocks_.back().append(data, size);
    }
    static constexpr size_t kBlockBytes = size_t(1) << 20;
    std::vector<std::string>& blocks_;
};

TMapEncoder::TMapEncoder(const TMapLists& lists, int32_t routeFormat)
    : lists_(lists)
    , miro_(routeFormat != 0)
{
}

TMapEncoder::~TMapEncoder() = default;

// Returns true once the whole map is in blocks_; false asks for another call. phase_ and next_
// keep the place between calls, so the records must not change until then, or the counts already
// written would no longer match them.
bool TMapEncoder::Step(Clock::time_point deadline)
{
    // Made anew for each call at no loss: it holds just a reference, and new bytes continue the
    // last block.
    TBlockWriter w(blocks_);
    // The clock is read once per this many records (or objects).
    constexpr size_t kBetweenLooks = 512;
    size_t work = 0;
    // work restarts at 0 with each call, so a call gets through at least 512 units before it can
    // stop, even with the deadline already past.
    const auto timeUp = [&](size_t weight) {
        work += weight;
        if (work < kBetweenLooks)
            return false;
        work = 0;
        return Clock::now() >= deadline;
    };
    const auto placements = [&](const auto& list, TPhase next) {
        // next_ is 0 just on entering a list, so the count is written once. If time runs out on
        // the last record, next_ equals the size: the next call skips both the count and the loop
        // and moves on.
        if (next_ == 0)
            w.WriteInt(Count(list));
        while (next_ < list.size()) {
            WriteRecord(w, list[next_++]);
            if (timeUp(1))
                return false;
        }
        phase_ = next;
        next_ = 0;
        return true;
    };
    // A resumed call enters at the list it stopped in and falls through to the rest. Once Done is
    // reached, further calls write nothing and return true.
    switch (phase_) {
    case TPhase::Templates:
        if (next_ == 0)
            w.WriteInt(SavedTemplateCount(lists_, miro_));
        while (next_ < lists_.listTemplates.size()) {
            const TPopTemplate& t = lists_.listTemplates[next_++];
            WriteTemplate(w, lists_, t, miro_);
            // A template is written whole before the clock is considered, so a long run can
            // overshoot the deadline. With 600 objects it weighs 601 and forces a look at once. A
            // negative count weighs as 0, as the cast would make it enormous.
            if (timeUp(1 + size_t(std::max(t.ObjectCount, 0))))
                return false;
        }
        phase_ = TPhase::Keysites;
        next_ = 0;
        [[fallthrough]];
    case TPhase::Keysites:
        if (!placements(lists_.listKeysites, TPhase::Airbases))
            return false;
        [[fallthrough]];
    case TPhase::Airbases:
        if (!placements(lists_.listAirbases, TPhase::Sams))
            return false;
        [[fallthrough]];
    case TPhase::Sams:
        if (!placements(lists_.listSAMs, TPhase::Done))
            return false;
        [[fallthrough]];
    case TPhase::Done:
        break;
    }
    return true;
}

size_t TMapEncoder::Size() const
{
    size_t n = 0;
    for (const std::string& b : blocks_)
        n += b.size();
    return n;
}
