#pragma once
// The promises of the merge, checked on map bytes; the merge tests and the
// merge fuzzer call them. Each returns an empty string when they hold, else
// what broke.

#include "document/MapFile.h"
#include "interchange/MapMerge.h"
#include "interchange/MergeReport.h"
#include "support/MapEdits.h"

#include <algorithm>
#include <string>
#include <vector>

namespace merge_checks {

using namespace interchange;

struct Loaded {
    TMapLists doc;
    int32_t routeFormat = 1;
    bool ok = false;
};

inline Loaded LoadBytes(const std::string& bytes)
{
    Loaded l;
    TQuietEvents events;
    l.ok = LoadMapBytes(bytes, l.doc, l.routeFormat, events) == TLoadResult::Loaded;
    return l;
}

// As the command merges: maps loaded from their bytes, the merged map
// taking ours' 3D objects, the result saved. `copied`: the bytes of the
// merge that copies them, which must be the same.
struct Merged {
    TMergeResult r;
    std::string bytes, copied;
};

inline Merged Merge(const std::string& b, const std::string& o, const std::string& t,
                    TMergeResolution how = TMergeResolution::Ours)
{
    Loaded lb = LoadBytes(b), lo = LoadBytes(o), lt = LoadBytes(t);
    Merged m;
    const TMergeResult copied = MergeMaps({lb.doc, lb.routeFormat}, {lo.doc, lo.routeFormat}, {lt.doc, lt.routeFormat}, how);
    m.copied = SaveMapBytes(copied.doc, copied.routeFormat);
    m.r = MergeMapsTakingOurs({lb.doc, lb.routeFormat}, lo.doc, lo.routeFormat, {lt.doc, lt.routeFormat}, how);
    m.bytes = SaveMapBytes(m.r.doc, m.r.routeFormat);
    return m;
}

// Every record as a line, sorted: equal for two maps that hold the same
// records in any order. A template is its fields and its 3D objects, a
// keysite names the line of its template (or its number when it names none).
inline std::vector<std::string> RecordLines(const TMapLists& doc, int32_t routeFormat)
{
    const TSavedView v(doc, routeFormat);
    const auto line = [&](TSection s, size_t i) {
        std::string out = SectionName(s);
        for (const auto& [name, value] : FieldTexts(v, s, i))
            if (!(s == TSection::Keysite && name == "template"))
                out += " " + name + "=" + value;
        return out;
    };
    // 3D objects added on both sides at one place come ours first: in any
    // order, they are the same records.
    std::vector<std::string> templates;
    for (size_t t = 0, object = 0; t < v.Size(TSection::Template); ++t) {
        std::vector<std::string> objects;
        for (int32_t k = 0; k < doc.listTemplates[t].ObjectCount; ++k)
            objects.push_back(line(TSection::Object, object++));
        std::sort(objects.begin(), objects.end());
        std::string s = line(TSection::Template, t);
        for (const std::string& o : objects)
            s += " | " + o;
        templates.push_back(s);
    }
    std::vector<std::string> out = templates;
    for (size_t i = 0; i < doc.listKeysites.size(); ++i) {
        const int32_t n = doc.listKeysites[i].Template;
        out.push_back(line(TSection::Keysite, i) + " names "
                      + (n >= 0 && n < Count(doc.listTemplates) ? "[" + templates[size_t(n)] + "]" : std::to_string(n)));
    }
    for (TSection s : {TSection::Airbase, TSection::Sam})
        for (size_t i = 0; i < v.Size(s); ++i)
            out.push_back(line(s, i));
    out.push_back(v.Miro() ? "variant miro" : "variant tava");
    std::sort(out.begin(), out.end());
    return out;
}

// A conflict as seen from sides x and y, whichever of them was ours.
inline std::string ConflictKey(const TMergeConflict& c, bool xIsOurs)
{
    const auto pick = [&](const std::string& ours, const std::string& theirs) {
        return (xIsOurs ? ours : theirs) + " | " + (xIsOurs ? theirs : ours);
    };
    TMergeConflict::Kind kind = c.kind;
    if (!xIsOurs && kind == TMergeConflict::DeletedOurs)
        kind = TMergeConflict::DeletedTheirs;
    else if (!xIsOurs && kind == TMergeConflict::DeletedTheirs)
        kind = TMergeConflict::DeletedOurs;
    std::string key = std::to_string(int(kind)) + " " + SectionName(c.section) + " " + c.base + " | "
        + pick(c.ours, c.theirs);
    for (const auto& v : c.values)
        key += " ; " + v.field + " " + v.base + " | " + pick(v.ours, v.theirs);
    return key;
}

inline std::vector<std::string> ConflictKeys(const TMergeResult& r, bool xIsOurs)
{
    std::vector<std::string> out;
    for (const TMergeConflict& c : r.conflicts)
        out.push_back(ConflictKey(c, xIsOurs));
    std::sort(out.begin(), out.end());
    return out;
}

// A merged map is one the editor loads again and saves to the same bytes.
inline std::string CheckValid(const Merged& m, const char* what)
{
    if (!RunInvariantHolds(m.r.doc))
        return std::string(what) + ": the run invariant does not hold";
    if (m.bytes != m.copied)
        return std::string(what) + ": taking ours' objects gives other bytes than copying them";
    const Loaded again = LoadBytes(m.bytes);
    if (!again.ok || SaveMapBytes(again.doc, again.routeFormat) != m.bytes)
        return std::string(what) + ": does not load back to the same bytes";
    return "";
}

// b, x and y: maps as the editor saves them (so that equal bytes are the test).
inline std::string CheckProperties(const std::string& b, const std::string& x, const std::string& y)
{
    if (!LoadBytes(b).ok || !LoadBytes(x).ok || !LoadBytes(y).ok)
        return "an input does not load";
    const struct {
        const char *what, *bx, *ox, *tx;
        const std::string &base, &ours, &theirs, &expected;
    } identities[] = {
        {"merge(B, X, B) = X", "", "", "", b, x, b, x},
        {"merge(B, B, Y) = Y", "", "", "", b, b, y, y},
        {"merge(B, X, X) = X", "", "", "", b, x, x, x},
    };
    for (const auto& c : identities) {
        const Merged m = Merge(c.base, c.ours, c.theirs);
        if (!m.r.Clean())
            return std::string(c.what) + ": conflicts reported\n" + MergeReportText(m.r, TMergeResolution::Ours, "m");
        if (m.bytes != c.expected || m.copied != c.expected)
            return std::string(c.what) + ": other bytes";
    }
    // merge(B, X, Y) resolved to X is merge(B, Y, X) resolved to X.
    const Merged xy = Merge(b, x, y), yx = Merge(b, y, x, TMergeResolution::Theirs);
    for (const Merged* m : {&xy, &yx})
        if (std::string e = CheckValid(*m, "merge(B, X, Y)"); !e.empty())
            return e;
    if (RecordLines(xy.r.doc, xy.r.routeFormat) != RecordLines(yx.r.doc, yx.r.routeFormat))
        return "merge(B, X, Y) and merge(B, Y, X) --theirs hold different records";
    if (ConflictKeys(xy.r, true) != ConflictKeys(yx.r, false))
        return "merge(B, X, Y) and merge(B, Y, X) report different conflicts\n"
            + MergeReportText(xy.r, TMergeResolution::Ours, "xy") + MergeReportText(yx.r, TMergeResolution::Theirs, "yx");
    const Merged both = Merge(b, x, y, TMergeResolution::Union);
    return CheckValid(both, "merge(B, X, Y) --union");
}

// x and y edited different records of b: the merge is clean and holds
// every edit of both.
inline std::string CheckDisjoint(const edits::MapModel& b, const edits::MapModel& x, const edits::MapModel& y)
{
    const Merged m = Merge(b.Bytes(), x.Bytes(), y.Bytes());
    if (!m.r.Clean())
        return "conflicts reported\n" + MergeReportText(m.r, TMergeResolution::Ours, "m");
    const edits::MapModel expected = edits::ExpectedMerge(b, x, y);
    const Loaded e = LoadBytes(expected.Bytes());
    if (RecordLines(m.r.doc, m.r.routeFormat) != RecordLines(e.doc, e.routeFormat))
        return "the merged map lacks an edit (or holds one too many)";
    return "";
}

} // namespace merge_checks
