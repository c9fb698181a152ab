#include "document/MapFile.h"

#include "document/FileStreams.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

// Negation that wraps like the original 32-bit arithmetic: -(-2^31) stays
// -2^31 and therefore still means "no templates".
int32_t Negate(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }

// A name is its length then its bytes; in memory it ends at its first NUL.
bool ReadName(TFileReader& r, std::string& name)
{
    int32_t length = 0;
    if (!r.ReadInt(length) || !r.ReadString(length, name))
        return false;
    name.resize(std::strlen(name.c_str()));
    return true;
}

void WriteName(TFileWriter& w, const std::string& name)
{
    const size_t length = std::strlen(name.c_str());
    w.WriteInt(static_cast<int32_t>(length));
    w.WriteString(std::string_view(name.data(), length));
}

// Reserving for a count read from the file must never allocate more than the
// file could hold: each record takes at least minBytes of it.
template <class T>
void ReserveAtMost(TFileReader& r, TRecordList<T>& list, int32_t count, int64_t minBytes)
{
    if (count > 0)
        list.reserve(list.size() + static_cast<size_t>(std::min<int64_t>(count, r.BytesLeftHint() / minBytes)));
}


bool ReadTemplate(TFileReader& r, TMapLists& lists, bool miro)
{
    TPopTemplate t;
    bool ok = r.ReadInt(t.ObjectCount) && r.ReadInt(t.Type) && r.ReadInt(t.HasAppObject)
        && (t.HasAppObject == 0 || ReadName(r, t.AppObject)) && r.ReadInt(t.HasBaseObject)
        && (t.HasBaseObject == 0 || ReadName(r, t.BaseObject))
        && (!miro || (r.ReadInt(t.HasRouteObject) && (t.HasRouteObject == 0 || ReadName(r, t.RouteObject))));
    if (!ok)
        return false;

    auto& objects = lists.list3DObjects;
    t.FirstObject = Count(objects);
    for (int32_t k = 0; k < t.ObjectCount; ++k) {
        T3DObject o;
        if (!(r.ReadFloat(o.X) && r.ReadFloat(o.Z) && r.ReadFloat(o.Heading) && ReadName(r, o.Name))) {
            // the template takes the objects already read for it along
            objects.resize(static_cast<size_t>(t.FirstObject));
            return false;
        }
        objects.push_back(std::move(o));
    }
    lists.listTemplates.push_back(std::move(t));
    return true;
}

bool ReadPlacements(TFileReader& r, TMapLists& lists)
{
    int32_t count = 0;
    if (!r.ReadInt(count))
        return false;
    ReserveAtMost(r, lists.listKeysites, count, 12);
    for (int32_t i = 0; i < count; ++i) {
        TKeysitePlacement k;
        if (!(r.ReadInt(k.Template) && r.ReadFloat(k.X) && r.ReadFloat(k.Z)))
            return false;
        lists.listKeysites.push_back(k);
    }

    if (!r.ReadInt(count))
        return false;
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

} // namespace

TLoadResult LoadMap(const std::string& fileName, TMapLists& lists, int32_t& routeFormat, TMapFileEvents& events)
{
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) {
        events.ShowMessage(kMsgFileMissing);
        return TLoadResult::FileMissing;
    }
    TFileReader reader(fileName);
    if (!reader.IsOpen()) {
        events.ShowMessage(kMsgCannotOpen);
        return TLoadResult::CannotOpen;
    }

    events.DocumentReplacing(lists);
    ClearDocument(lists);
    events.DocumentCleared();

    int32_t count = 0;
    bool ok = reader.ReadInt(count);
    if (ok) {
        routeFormat = count < 0 ? 1 : 0;
        events.FormatChanged();
        if (routeFormat == 1)
            count = Negate(count);
        ReserveAtMost(reader, lists.listTemplates, count, 16);
        for (int32_t i = 0; ok && i < count; ++i)
            ok = ReadTemplate(reader, lists, routeFormat == 1);
        ok = ok && ReadPlacements(reader, lists);
    }
    if (!ok) {
        events.ShowMessage(kMsgUnexpectedEOF);
        return TLoadResult::UnexpectedEOF;
    }
    return TLoadResult::Loaded;
}

bool SaveMap(const std::string& fileName, const TMapLists& lists, int32_t routeFormat, TMapFileEvents& events)
{
    TFileWriter w(fileName);
    if (!w.IsOpen()) {
        events.ShowMessage(kMsgCannotCreate);
        return false;
    }
    const bool miro = routeFormat != 0;
    const int32_t templates = Count(lists.listTemplates);
    w.WriteInt(miro ? Negate(templates) : templates);
    for (const TPopTemplate& t : lists.listTemplates) {
        w.WriteInt(t.ObjectCount);
        w.WriteInt(t.Type);
        w.WriteInt(t.HasAppObject);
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
        for (int32_t k = 0; k < t.ObjectCount; ++k) {
            const T3DObject& o = lists.list3DObjects[static_cast<size_t>(t.FirstObject + k)];
            w.WriteFloat(o.X);
            w.WriteFloat(o.Z);
            w.WriteFloat(o.Heading);
            WriteName(w, o.Name);
        }
    }
    w.WriteInt(Count(lists.listKeysites));
    for (const TKeysitePlacement& k : lists.listKeysites) {
        w.WriteInt(k.Template);
        w.WriteFloat(k.X);
        w.WriteFloat(k.Z);
    }
    w.WriteInt(Count(lists.listAirbases));
    for (const TAirbasePlacement& a : lists.listAirbases) {
        w.WriteFloat(a.X);
        w.WriteFloat(a.Z);
        WriteName(w, a.ObjectName);
    }
    w.WriteInt(Count(lists.listSAMs));
    for (const TSamPlacement& s : lists.listSAMs) {
        w.WriteFloat(s.X);
        w.WriteFloat(s.Z);
    }
    if (!w.Commit()) {
        events.ShowMessage(kMsgCannotWrite);
        return false;
    }
    return true;
}
