/*
 * Compares two saved views section by section and renders the result as text or JSON. DiffMaps
 * records only section and index pairs, not the data, so both renderers must get the same two
 * views, in the same order, to look up labels and field values. For a changed record they print
 * just the fields that differ, worked out by ChangedFields; for a removed or added one they print
 * each field FieldTexts gives.
 */
#include "interchange/MapDiff.h"
#include "interchange/Align.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace interchange {

TMapDiff DiffMaps(const TSavedView& a, const TSavedView& b)
{
    TMapDiff d{a.Miro(), b.Miro(), {}};
    for (TSection s : kSections) {
        const auto hunks = Align(a.Size(s), b.Size(s), [&](size_t i, size_t j) { return a.Same(s, i, b, j); });
        for (const THunk& h : hunks) {
            // Hunk ranges are half-open. With 3 old and 2 new records, the first two pairs become
            // Changed and the third old record becomes Removed.
            const size_t removed = h.aTo - h.aFrom, added = h.bTo - h.bFrom;
            // Pairing goes by position within the hunk, not by likeness, so a Changed pair may
            // have no field value in common.
            for (size_t i = 0; i < std::min(removed, added); ++i)
                d.changes.push_back({TChange::Changed, s, h.aFrom + i, h.bFrom + i});
            // Starts where the pairs ended. At most one of this loop and the next runs, as each
            // needs its own side to be the longer.
            for (size_t i = added; i < removed; ++i)
                d.changes.push_back({TChange::Removed, s, h.aFrom + i, 0});
            for (size_t i = removed; i < added; ++i)
                d.changes.push_back({TChange::Added, s, 0, h.bFrom + i});
        }
    }
    return d;
}

namespace {

using TFieldTexts = std::vector<std::pair<std::string, std::string>>;

// Returns a pointer into the list, valid only while the list lives unmodified; null when no field
// has that name.
const std::string* Find(const TFieldTexts& fields, const std::string& name)
{
    for (const auto& f : fields)
        if (f.first == name)
            return &f.second;
    return nullptr;
}

// Borrows its values from the two field lists, so both must outlive it. The callers keep them in
// named locals for that reason.
struct TFieldChange {
    std::string name;
    const std::string* before; // null: the field is not written on that side
    const std::string* after;
};

// Fields that differ, in the order of the old record, then those only the
// new one has.
std::vector<TFieldChange> ChangedFields(const TFieldTexts& before, const TFieldTexts& after)
{
    std::vector<TFieldChange> out;
    // Bound by reference on purpose: the address of a copy would dangle after each turn. From x=5
    // z=2 to x=6 y=1, the result is x 5 -> 6, z without an after, then y without a before.
    for (const auto& [name, value] : before) {
        const std::string* now = Find(after, name);
        if (!now || *now != value)
            out.push_back({name, &value, now});
    }
    for (const auto& [name, value] : after)
        if (!Find(before, name))
            out.push_back({name, nullptr, &value});
    return out;
}

std::string Label(const TSavedView& v, TSection s, size_t i)
{
    std::string out;
    v.AppendLabel(out, s, i);
    return out;
}

} // namespace

std::string DiffText(const TMapDiff& d, const TSavedView& a, const TSavedView& b)
{
    std::string out;
    if (d.oldMiro != d.newMiro)
        out += std::string("~ variant: ") + (d.oldMiro ? "miro" : "tava") + " -> " + (d.newMiro ? "miro" : "tava") + "\n";
    for (const TChange& c : d.changes) {
        if (c.kind == TChange::Changed) {
            out += "~ " + Label(a, c.section, c.a);
            const std::string now = Label(b, c.section, c.b);
            // Alignment can pair records with different numbers: "sam 3" and "sam 4" give "~ sam 3
            // (now 4)". A label without a space is kept whole, since npos + 1 wraps to 0.
            if (now != Label(a, c.section, c.a))
                out += " (now " + now.substr(now.find(' ') + 1) + ")";
            out += ":";
            const TFieldTexts before = FieldTexts(a, c.section, c.a), after = FieldTexts(b, c.section, c.b);
            for (const TFieldChange& f : ChangedFields(before, after))
                out += " " + f.name + " " + (f.before ? *f.before : "(none)") + " -> " + (f.after ? *f.after : "(none)");
        } else {
            const TSavedView& v = c.kind == TChange::Removed ? a : b;
            // The index of the side that lacks the record is just 0, so reading it would describe
            // an unrelated record.
            const size_t i = c.kind == TChange::Removed ? c.a : c.b;
            out += (c.kind == TChange::Removed ? "- " : "+ ") + Label(v, c.section, i) + ":";
            for (const auto& [name, value] : FieldTexts(v, c.section, i))
                out += " " + name + "=" + value;
        }
        out += '\n';
    }
    return out;
}

std::string DiffJson(const TMapDiff& d, const TSavedView& a, const TSavedView& b)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    const auto str = [&](const std::string& s) { w.String(s.data(), rapidjson::SizeType(s.size())); };
    w.StartObject();
    w.Key("format");
    w.String("tessera-map-diff");
    w.Key("version");
    w.Int(1);
    w.Key("variant");
    w.StartObject();
    w.Key("old");
    w.String(d.oldMiro ? "miro" : "tava");
    w.Key("new");
    w.String(d.newMiro ? "miro" : "tava");
    w.EndObject();
    w.Key("changes");
    w.StartArray();
    for (const TChange& c : d.changes) {
        w.StartObject();
        w.Key("change");
        w.String(c.kind == TChange::Removed ? "removed" : c.kind == TChange::Added ? "added" : "changed");
        w.Key("section");
        w.String(SectionName(c.section));
        // Values are the text dump's, as strings, so that every float and
        // name byte stays exact.
        if (c.kind != TChange::Added) {
            w.Key("old");
            str(Label(a, c.section, c.a));
        }
        if (c.kind != TChange::Removed) {
            w.Key("new");
            str(Label(b, c.section, c.b));
        }
        // The shape depends on "change": a changed record maps each name to an old/new pair, the
        // others map it straight to a string.
        w.Key("fields");
        w.StartObject();
        if (c.kind == TChange::Changed) {
            const TFieldTexts before = FieldTexts(a, c.section, c.a), after = FieldTexts(b, c.section, c.b);
            for (const TFieldChange& f : ChangedFields(before, after)) {
                str(f.name);
                w.StartObject();
                w.Key("old");
                // The cast gives both branches type void, as the conditional operator requires
                // here. A field missing on one side becomes JSON null, where the text form says
                // "(none)".
                f.before ? str(*f.before) : (void)w.Null();
                w.Key("new");
                f.after ? str(*f.after) : (void)w.Null();
                w.EndObject();
            }
        } else {
            const bool removed = c.kind == TChange::Removed;
            for (const auto& [name, value] : FieldTexts(removed ? a : b, c.section, removed ? c.a : c.b)) {
                str(name);
                str(value);
            }
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

} // namespace interchange
