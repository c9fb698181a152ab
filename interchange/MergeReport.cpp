/*
 * Turns the outcome of a merge into a report for people or for programs. Both public functions
 * walk the conflicts in their stored order and change nothing in the result. The text form builds
 * one line per conflict from small helpers that format the record labels and the three values,
 * while the JSON form streams through a rapidjson writer into a buffer. Both depend on the
 * convention that an empty label or value means the version does not hold it.
 */
#include "interchange/MergeReport.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace interchange {

namespace {

std::string OrNone(const std::string& value) { return value.empty() ? "(none)" : value; }

const char* KindName(TMergeConflict::Kind k)
{
    // There is no default case, so the return after the switch is reached only for a value outside
    // the enumerators.
    switch (k) {
    case TMergeConflict::Field: return "field";
    case TMergeConflict::DeletedOurs: return "deleted-ours";
    case TMergeConflict::DeletedTheirs: return "deleted-theirs";
    case TMergeConflict::TemplateKept: return "template-kept";
    case TMergeConflict::Variant: return "variant";
    }
    return "?";
}

// "sam 3 (ours sam 3, theirs: deleted; merged sam 3)"
std::string Where(const TMergeConflict& c)
{
    // Without a base record there is no label to lead with, so the section name stands in, as in
    // "new " plus that name.
    std::string out = c.base.empty() ? std::string("new ") + SectionName(c.section) : c.base;
    std::string sides;
    const auto side = [&](const char* name, const std::string& label) {
        // An empty label means "deleted" only when the base held the record; otherwise that side
        // never had it and is skipped.
        if (label.empty() && c.base.empty())
            return; // added on the other side
        sides += sides.empty() ? "" : ", ";
        sides += label.empty() ? std::string(name) + ": deleted" : std::string(name) + " " + label;
    };
    side("ours", c.ours);
    side("theirs", c.theirs);
    // The semicolon is written only when a side was listed, so the bracket never opens with a
    // separator.
    out += " (" + sides + (sides.empty() ? "" : "; ");
    if (c.merged.empty())
        out += "merged: left out";
    // Two entries give "merged sam 3 and sam 4".
    for (size_t i = 0; i < c.merged.size(); ++i)
        out += (i ? " and " : "merged ") + c.merged[i];
    return out + ")";
}

std::string ThreeValues(const TMergeConflict::TValues& v)
{
    return v.field + ": base " + OrNone(v.base) + ", ours " + OrNone(v.ours) + ", theirs " + OrNone(v.theirs);
}

std::string Line(const TMergeConflict& c, TMergeResolution how)
{
    std::string out = "conflict: ";
    switch (c.kind) {
    case TMergeConflict::Field:
        out += Where(c) + ": ";
        for (size_t i = 0; i < c.values.size(); ++i)
            out += (i ? "; " : "") + ThreeValues(c.values[i]);
        out += how == TMergeResolution::Union ? "; kept both" : how == TMergeResolution::Theirs ? "; took theirs" : "; took ours";
        break;
    case TMergeConflict::DeletedOurs:
    case TMergeConflict::DeletedTheirs: {
        const bool oursDeleted = c.kind == TMergeConflict::DeletedOurs;
        out += Where(c) + (oursDeleted ? ": deleted by ours, changed by theirs" : ": changed by ours, deleted by theirs");
        for (size_t i = 0; i < c.values.size(); ++i) {
            const TMergeConflict::TValues& v = c.values[i];
            // Only the surviving side has values to show, so a changed x reads "x 5 -> 7", from
            // base to keeper.
            out += (i ? ", " : ": ") + v.field + " " + OrNone(v.base) + " -> " + OrNone(oursDeleted ? v.theirs : v.ours);
        }
        if (!c.note.empty())
            out += (c.values.empty() ? ": " : ", ") + c.note;
        // Whether the record survived is read from the merged labels, not from the resolution.
        out += c.merged.empty() ? "; left out" : oursDeleted ? "; kept theirs" : "; kept ours";
        break;
    }
    case TMergeConflict::TemplateKept:
        // at(0) throws std::out_of_range on an empty list, so a conflict of this kind must carry
        // at least one entry in values; the Variant case needs the same.
        out += Where(c) + ": " + ThreeValues(c.values.at(0)) + ": " + c.note;
        break;
    case TMergeConflict::Variant: {
        const TMergeConflict::TValues& v = c.values.at(0);
        out += "variant: base " + v.base + ", ours " + v.ours + ", theirs " + v.theirs + ": " + c.note;
        break;
    }
    }
    return out + "\n";
}

} // namespace

std::string MergeReportText(const TMergeResult& r, TMergeResolution how, const std::string& map)
{
    const size_t n = r.conflicts.size();
    if (n == 0)
        return map + ": merged cleanly\n";
    std::string out = map + ": " + std::to_string(n) + (n == 1 ? " conflict" : " conflicts");
    out += how == TMergeResolution::Union ? ", both versions kept\n"
        : how == TMergeResolution::Theirs ? ", resolved to theirs\n"
                                          : ", resolved to ours\n";
    for (const TMergeConflict& c : r.conflicts)
        out += Line(c, how);
    return out;
}

std::string MergeReportJson(const TMergeResult& r, TMergeResolution how, const std::string& map)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    // The length is passed explicitly, so a NUL inside a string does not cut it short.
    const auto str = [&](const std::string& s) { w.String(s.data(), rapidjson::SizeType(s.size())); };
    // The casts to void give both branches of the conditional one type. An empty string becomes
    // null, where the text report writes "(none)".
    const auto strOrNull = [&](const std::string& s) { s.empty() ? (void)w.Null() : (void)str(s); };
    w.StartObject();
    w.Key("format");
    w.String("tessera-map-merge");
    w.Key("version");
    w.Int(1);
    w.Key("map");
    str(map);
    w.Key("resolution");
    w.String(ResolutionName(how));
    w.Key("variant");
    w.String(r.routeFormat ? "miro" : "tava");
    w.Key("conflicts");
    w.StartArray();
    for (const TMergeConflict& c : r.conflicts) {
        w.StartObject();
        w.Key("kind");
        w.String(KindName(c.kind));
        // A Variant conflict concerns the whole map, so readers must not expect the section and
        // record keys on it.
        if (c.kind != TMergeConflict::Variant) {
            w.Key("section");
            w.String(SectionName(c.section));
            // the record in each version, as the text dump labels it
            w.Key("base");
            strOrNull(c.base);
            w.Key("ours");
            strOrNull(c.ours);
            w.Key("theirs");
            strOrNull(c.theirs);
            w.Key("merged");
            w.StartArray();
            for (const std::string& m : c.merged)
                str(m);
            w.EndArray();
        }
        // The array is written even when it has no entries, unlike the note, whose key is left out
        // when empty.
        w.Key("fields");
        w.StartArray();
        for (const TMergeConflict::TValues& v : c.values) {
            w.StartObject();
            w.Key("field");
            str(v.field);
            w.Key("base");
            strOrNull(v.base);
            w.Key("ours");
            strOrNull(v.ours);
            w.Key("theirs");
            strOrNull(v.theirs);
            w.EndObject();
        }
        w.EndArray();
        if (!c.note.empty()) {
            w.Key("note");
            str(c.note);
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

} // namespace interchange
