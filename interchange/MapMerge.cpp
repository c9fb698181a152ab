#include "interchange/MapMerge.h"
#include "interchange/SequenceMerge.h"

#include <array>
#include <cstring>
#include <span>

namespace interchange {

const char* ResolutionName(TMergeResolution how)
{
    switch (how) {
    case TMergeResolution::Ours: return "ours";
    case TMergeResolution::Theirs: return "theirs";
    case TMergeResolution::Union: return "union";
    }
    return "?";
}

namespace {

enum TSide : uint8_t { kBase, kOurs, kTheirs };
const char* SideName(TSide s) { return s == kBase ? "the base" : s == kOurs ? "ours" : "theirs"; }

// One field of a record as the save writes it; None where it writes
// nothing (a name whose flag is 0).
struct TValue {
    enum Kind : uint8_t { None, Int, Float, Name } kind = None;
    int64_t i = 0; // Int; the bits of a Float
    std::string_view s;

    static TValue OfInt(int64_t v) { return {Int, v, {}}; }
    static TValue OfFloat(float f)
    {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return {Float, b, {}};
    }
    static TValue OfName(const std::string& n) { return {Name, 0, SavedName(n)}; }
    friend bool operator==(const TValue& a, const TValue& b) { return a.kind == b.kind && a.i == b.i && a.s == b.s; }
};

std::string ValueText(const TValue& v)
{
    std::string out;
    switch (v.kind) {
    case TValue::None: break;
    case TValue::Int: AppendInt(out, int32_t(v.i)); break;
    case TValue::Float: {
        const uint32_t b = uint32_t(v.i);
        float f;
        std::memcpy(&f, &b, 4);
        AppendFloat(out, f);
        break;
    }
    case TValue::Name: AppendQuoted(out, v.s); break;
    }
    return out;
}

constexpr size_t kMaxFields = 7;
using TValues = std::array<TValue, kMaxFields>;

// Which side each field of a record changed on both sides comes from, and
// the fields both changed to different values.
struct TFieldChoice {
    std::array<bool, kMaxFields> theirs{};
    std::vector<size_t> conflicts;
};

TFieldChoice ChooseFields(size_t n, const TValues& b, const TValues& o, const TValues& t)
{
    TFieldChoice c;
    for (size_t f = 0; f < n; ++f) {
        if (o[f] == t[f] || t[f] == b[f])
            continue;
        if (o[f] == b[f])
            c.theirs[f] = true;
        else
            c.conflicts.push_back(f);
    }
    return c;
}

// ---- the records of the simple sections, seen field by field ----

struct TObjectTraits {
    using Rec = T3DObject;
    static constexpr size_t kFields = 4;
    static constexpr std::string_view kNames[kFields] = {"x", "z", "heading", "name"};
    static void Fields(const Rec& r, TValues& v)
    {
        v[0] = TValue::OfFloat(r.X);
        v[1] = TValue::OfFloat(r.Z);
        v[2] = TValue::OfFloat(r.Heading);
        v[3] = TValue::OfName(r.Name);
    }
    static bool Same(const Rec& a, const Rec& b)
    {
        return SameBits(a.X, b.X) && SameBits(a.Z, b.Z) && SameBits(a.Heading, b.Heading)
            && SavedName(a.Name) == SavedName(b.Name);
    }
    static void Copy(Rec& d, const Rec& s, size_t f)
    {
        switch (f) {
        case 0: d.X = s.X; break;
        case 1: d.Z = s.Z; break;
        case 2: d.Heading = s.Heading; break;
        default: d.Name = s.Name; break;
        }
    }
};

// A keysite while it is merged: the template it names is an entry of the
// merged template list, so that numbers shifted by templates added or
// deleted on one side still name the same template.
constexpr int64_t kNumberOnly = -(int64_t(1) << 40);
struct TKeysiteRec {
    int64_t id;     // the template entry it names, or kNumberOnly + a number that names no template
    int32_t number; // the number as the version it comes from holds it
    TSide side;     // that version
    float x, z;
};

struct TKeysiteTraits {
    using Rec = TKeysiteRec;
    static constexpr size_t kFields = 3;
    static constexpr std::string_view kNames[kFields] = {"template", "x", "z"};
    static void Fields(const Rec& r, TValues& v)
    {
        v[0] = TValue::OfInt(r.id);
        v[1] = TValue::OfFloat(r.x);
        v[2] = TValue::OfFloat(r.z);
    }
    static bool Same(const Rec& a, const Rec& b) { return a.id == b.id && SameBits(a.x, b.x) && SameBits(a.z, b.z); }
    static void Copy(Rec& d, const Rec& s, size_t f)
    {
        switch (f) {
        case 0:
            d.id = s.id;
            d.number = s.number;
            d.side = s.side;
            break;
        case 1: d.x = s.x; break;
        default: d.z = s.z; break;
        }
    }
};

struct TAirbaseTraits {
    using Rec = TAirbasePlacement;
    static constexpr size_t kFields = 3;
    static constexpr std::string_view kNames[kFields] = {"x", "z", "name"};
    static void Fields(const Rec& r, TValues& v)
    {
        v[0] = TValue::OfFloat(r.X);
        v[1] = TValue::OfFloat(r.Z);
        v[2] = TValue::OfName(r.ObjectName);
    }
    static bool Same(const Rec& a, const Rec& b)
    {
        return SameBits(a.X, b.X) && SameBits(a.Z, b.Z) && SavedName(a.ObjectName) == SavedName(b.ObjectName);
    }
    static void Copy(Rec& d, const Rec& s, size_t f)
    {
        switch (f) {
        case 0: d.X = s.X; break;
        case 1: d.Z = s.Z; break;
        default: d.ObjectName = s.ObjectName; break;
        }
    }
};

struct TSamTraits {
    using Rec = TSamPlacement;
    static constexpr size_t kFields = 2;
    static constexpr std::string_view kNames[kFields] = {"x", "z"};
    static void Fields(const Rec& r, TValues& v)
    {
        v[0] = TValue::OfFloat(r.X);
        v[1] = TValue::OfFloat(r.Z);
    }
    static bool Same(const Rec& a, const Rec& b) { return SameBits(a.X, b.X) && SameBits(a.Z, b.Z); }
    static void Copy(Rec& d, const Rec& s, size_t f)
    {
        if (f == 0)
            d.X = s.X;
        else
            d.Z = s.Z;
    }
};

template <class T>
std::string FieldText(const typename T::Rec& r, size_t f)
{
    if constexpr (std::is_same_v<T, TKeysiteTraits>) {
        if (f == 0) {
            std::string out;
            AppendInt(out, r.number); // as that version holds it
            return out;
        }
    }
    TValues v;
    T::Fields(r, v);
    return ValueText(v[f]);
}

template <class T>
int Alike(const typename T::Rec& a, const typename T::Rec& b)
{
    TValues va, vb;
    T::Fields(a, va);
    T::Fields(b, vb);
    int n = 0;
    for (size_t f = 0; f < T::kFields; ++f)
        n += va[f] == vb[f];
    return n;
}

// ---- conflicts, until the merged positions are known ----

struct TPending {
    TMergeConflict c;
    int64_t entry = -1; // templates and objects: the template entry in the merged map
    int64_t first = -1; // the first merged record (objects: in the entry's run)
    int count = 0;      // merged records: 0 left out, 2 when both versions were kept
    // TemplateKept: the template that stays, and the number naming it
    int64_t keptEntry = -1;
    TSide namedBy = kOurs;
    int32_t namedNumber = 0;
};

// The label of record i of a section in a version, as the text dump writes it.
using TLabeler = std::function<std::string(TSide, size_t)>;

TPending NewPending(TMergeConflict::Kind kind, TSection section, const TMergeStep& s, const TLabeler& label)
{
    TPending p;
    p.c.kind = kind;
    p.c.section = section;
    if (s.base >= 0)
        p.c.base = label(kBase, size_t(s.base));
    if (s.ours >= 0)
        p.c.ours = label(kOurs, size_t(s.ours));
    if (s.theirs >= 0)
        p.c.theirs = label(kTheirs, size_t(s.theirs));
    return p;
}

struct TOrigin {
    int64_t base, ours, theirs;
};

// The three-way merge of one sequence of simple records.
template <class T>
class TSectionMerger {
public:
    using Rec = typename T::Rec;
    std::vector<Rec> out;
    std::vector<TOrigin> origin; // where each merged record comes from

    void Run(TSection section, std::span<const Rec> b, std::span<const Rec> o, std::span<const Rec> t,
             TMergeResolution how, const TLabeler& label, std::vector<TPending>& conflicts, int64_t entry = -1)
    {
        const TSideAlignment ao = AlignSide(
            b.size(), o.size(), [&](size_t i, size_t j) { return T::Same(b[i], o[j]); },
            [&](size_t i, size_t j) { return Alike<T>(b[i], o[j]); });
        const TSideAlignment at = AlignSide(
            b.size(), t.size(), [&](size_t i, size_t j) { return T::Same(b[i], t[j]); },
            [&](size_t i, size_t j) { return Alike<T>(b[i], t[j]); });
        const std::vector<TMergeStep> steps
            = MergeSequences(b.size(), ao, at, [&](size_t i, size_t j) { return T::Same(o[i], t[j]); });
        out.reserve(steps.size());
        origin.reserve(steps.size());
        const auto put = [&](const Rec& r, const TMergeStep& s) {
            out.push_back(r);
            origin.push_back({s.base, s.ours, s.theirs});
        };
        for (const TMergeStep& s : steps) {
            switch (s.kind) {
            case TMergeStep::Kept:
            case TMergeStep::TakeOurs:
            case TMergeStep::AddedOurs:
            case TMergeStep::AddedBoth: put(o[size_t(s.ours)], s); break;
            case TMergeStep::TakeTheirs:
            case TMergeStep::AddedTheirs: put(t[size_t(s.theirs)], s); break;
            case TMergeStep::DeletedQuietly: break;
            case TMergeStep::DeletedOurs:
            case TMergeStep::DeletedTheirs: {
                const bool oursDeleted = s.kind == TMergeStep::DeletedOurs;
                const Rec& kept = oursDeleted ? t[size_t(s.theirs)] : o[size_t(s.ours)];
                const Rec& was = b[size_t(s.base)];
                TPending p = NewPending(oursDeleted ? TMergeConflict::DeletedOurs : TMergeConflict::DeletedTheirs,
                                        section, s, label);
                p.entry = entry;
                TValues vk, vb;
                T::Fields(kept, vk);
                T::Fields(was, vb);
                for (size_t f = 0; f < T::kFields; ++f)
                    if (!(vk[f] == vb[f])) {
                        const std::string now = FieldText<T>(kept, f);
                        p.c.values.push_back({std::string(T::kNames[f]), FieldText<T>(was, f),
                                              oursDeleted ? "" : now, oursDeleted ? now : ""});
                    }
                if (oursDeleted ? how != TMergeResolution::Ours : how != TMergeResolution::Theirs) {
                    p.first = int64_t(out.size());
                    p.count = 1;
                    put(kept, s);
                }
                conflicts.push_back(std::move(p));
                break;
            }
            case TMergeStep::ChangedBoth: {
                const Rec& rb = b[size_t(s.base)];
                const Rec& ro = o[size_t(s.ours)];
                const Rec& rt = t[size_t(s.theirs)];
                TValues vb, vo, vt;
                T::Fields(rb, vb);
                T::Fields(ro, vo);
                T::Fields(rt, vt);
                const TFieldChoice choice = ChooseFields(T::kFields, vb, vo, vt);
                Rec merged = ro;
                for (size_t f = 0; f < T::kFields; ++f)
                    if (choice.theirs[f])
                        T::Copy(merged, rt, f);
                if (choice.conflicts.empty()) {
                    put(merged, s);
                    break;
                }
                TPending p = NewPending(TMergeConflict::Field, section, s, label);
                p.entry = entry;
                Rec theirsVersion = merged;
                for (size_t f : choice.conflicts) {
                    p.c.values.push_back({std::string(T::kNames[f]), FieldText<T>(rb, f), FieldText<T>(ro, f),
                                          FieldText<T>(rt, f)});
                    T::Copy(theirsVersion, rt, f);
                }
                p.first = int64_t(out.size());
                p.count = how == TMergeResolution::Union ? 2 : 1;
                put(how == TMergeResolution::Theirs ? theirsVersion : merged, s);
                if (how == TMergeResolution::Union)
                    put(theirsVersion, s);
                conflicts.push_back(std::move(p));
                break;
            }
            }
        }
    }
};

// ---- templates ----

constexpr size_t kTemplateFields = 7;
constexpr std::string_view kTemplateNames[kTemplateFields] = {"type",      "app",   "app-name",  "base",
                                                                "base-name", "route", "route-name"};

// `route`: the template whose route object counts for t (null: none). A
// TAVA file stores no route objects, so a TAVA side's template takes the
// route object of the base template it comes from: saving a map as TAVA
// changes no template.
void TemplateFields(const TPopTemplate& t, const TPopTemplate* route, TValues& v)
{
    v[0] = TValue::OfInt(t.Type);
    v[1] = TValue::OfInt(t.HasAppObject);
    v[2] = t.HasAppObject != 0 ? TValue::OfName(t.AppObject) : TValue{};
    v[3] = TValue::OfInt(t.HasBaseObject);
    v[4] = t.HasBaseObject != 0 ? TValue::OfName(t.BaseObject) : TValue{};
    v[5] = TValue::OfInt(route ? route->HasRouteObject : 0);
    v[6] = route && route->HasRouteObject != 0 ? TValue::OfName(route->RouteObject) : TValue{};
}

void CopyTemplateField(TPopTemplate& d, const TPopTemplate& s, const TPopTemplate* route, size_t f)
{
    switch (f) {
    case 0: d.Type = s.Type; break;
    case 1: d.HasAppObject = s.HasAppObject; break;
    case 2: d.AppObject = s.AppObject; break;
    case 3: d.HasBaseObject = s.HasBaseObject; break;
    case 4: d.BaseObject = s.BaseObject; break;
    case 5: d.HasRouteObject = route ? route->HasRouteObject : 0; break;
    default: d.RouteObject = route ? route->RouteObject : std::string(); break;
    }
}

std::span<const T3DObject> RunOf(const TMapLists& d, size_t i)
{
    const TPopTemplate& t = d.listTemplates[i];
    if (t.ObjectCount <= 0)
        return {};
    return {d.list3DObjects.data() + t.FirstObject, size_t(t.ObjectCount)};
}

bool SameRun(std::span<const T3DObject> a, std::span<const T3DObject> b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!TObjectTraits::Same(a[i], b[i]))
            return false;
    return true;
}

// A template of the merged map with its 3D objects.
struct TVersion {
    TPopTemplate t;                 // FirstObject is set when it is written
    std::span<const T3DObject> run; // its objects as an input holds them,
    std::vector<T3DObject> merged;  // or as merged here
    bool ownRun = false;
};

struct TEntry {
    std::vector<TVersion> versions; // none: left out
    TVersion revive;                // left out by one side: the other side's version
    bool canRevive = false;
    bool revived = false;
    TSide deletedBy = kBase;        // kBase: by both
    int64_t base = -1, ours = -1, theirs = -1;
    int64_t position = -1;          // of its first version in the merged map
};

struct TInput {
    const TMapLists& doc;
    bool miro;
};

class TMerge {
public:
    TMerge(const TMergeInput& b, const TMergeInput& o, const TMergeInput& t, TMergeResolution how)
        : in_{TInput{b.doc, b.routeFormat != 0}, TInput{o.doc, o.routeFormat != 0}, TInput{t.doc, t.routeFormat != 0}},
          how_(how)
    {
    }

    TMergeResult Run()
    {
        MergeTemplates();
        MergeKeysites();
        WriteTemplates();
        WriteKeysites();
        {
            TSectionMerger<TAirbaseTraits> m;
            m.Run(TSection::Airbase, Span(in_[kBase].doc.listAirbases), Span(in_[kOurs].doc.listAirbases),
                  Span(in_[kTheirs].doc.listAirbases), how_, Labels("airbase "), pending_);
            result_.doc.listAirbases.assign(std::make_move_iterator(m.out.begin()), std::make_move_iterator(m.out.end()));
        }
        {
            TSectionMerger<TSamTraits> m;
            m.Run(TSection::Sam, Span(in_[kBase].doc.listSAMs), Span(in_[kOurs].doc.listSAMs),
                  Span(in_[kTheirs].doc.listSAMs), how_, Labels("sam "), pending_);
            result_.doc.listSAMs.assign(m.out.begin(), m.out.end());
        }
        MergeVariant();
        Finish();
        return std::move(result_);
    }

private:
    TInput in_[3];
    TMergeResolution how_;
    TMergeResult result_;
    std::vector<TPending> pending_;
    std::vector<TEntry> entries_;
    std::vector<int64_t> entryOf_[3]; // per template of each version: its entry
    std::vector<TKeysiteRec> keysites_;

    template <class R>
    static std::span<const R> Span(const TRecordList<R>& list)
    {
        return {list.data(), list.size()};
    }

    static TLabeler Labels(const char* prefix)
    {
        return [prefix](TSide, size_t i) {
            std::string s = prefix;
            AppendInt(s, int32_t(i));
            return s;
        };
    }

    const TPopTemplate& Template(TSide s, size_t i) const { return in_[s].doc.listTemplates[i]; }

    // The template whose route object counts for template i of side s,
    // paired with base template k (-1: none).
    const TPopTemplate* RouteOf(TSide s, size_t i, int64_t k) const
    {
        if (in_[s].miro)
            return &Template(s, i);
        if (s != kBase && k >= 0)
            return RouteOf(kBase, size_t(k), -1);
        return nullptr;
    }

    // Template i of side s and its run, equal to template j of side u.
    bool SameTemplate(TSide s, size_t i, const TPopTemplate* ri, TSide u, size_t j, const TPopTemplate* rj) const
    {
        const TPopTemplate& a = Template(s, i);
        const TPopTemplate& b = Template(u, j);
        if (a.Type != b.Type || a.ObjectCount != b.ObjectCount)
            return false;
        TValues va, vb;
        TemplateFields(a, ri, va);
        TemplateFields(b, rj, vb);
        for (size_t f = 0; f < kTemplateFields; ++f)
            if (!(va[f] == vb[f]))
                return false;
        return SameRun(RunOf(in_[s].doc, i), RunOf(in_[u].doc, j));
    }

    int AlikeTemplate(TSide s, size_t i, const TPopTemplate* ri, TSide u, size_t j, const TPopTemplate* rj) const
    {
        TValues va, vb;
        TemplateFields(Template(s, i), ri, va);
        TemplateFields(Template(u, j), rj, vb);
        int n = 0;
        for (size_t f = 0; f < kTemplateFields; ++f)
            n += va[f] == vb[f];
        return n + SameRun(RunOf(in_[s].doc, i), RunOf(in_[u].doc, j));
    }

    // Template i of side s taken whole, paired with base template k.
    TVersion Whole(TSide s, size_t i, int64_t k) const
    {
        TVersion v;
        v.t = Template(s, i);
        if (!in_[s].miro) {
            const TPopTemplate* route = RouteOf(s, i, k);
            CopyTemplateField(v.t, v.t, route, 5);
            CopyTemplateField(v.t, v.t, route, 6);
        }
        v.run = RunOf(in_[s].doc, i);
        return v;
    }

    TSideAlignment AlignTemplates(TSide s)
    {
        const size_t nBase = in_[kBase].doc.listTemplates.size();
        return AlignSide(
            nBase, in_[s].doc.listTemplates.size(),
            [&](size_t k, size_t j) {
                return SameTemplate(kBase, k, RouteOf(kBase, k, -1), s, j, RouteOf(s, j, int64_t(k)));
            },
            [&](size_t k, size_t j) {
                return AlikeTemplate(kBase, k, RouteOf(kBase, k, -1), s, j, RouteOf(s, j, int64_t(k)));
            });
    }

    void MergeTemplates()
    {
        const TSideAlignment ao = AlignTemplates(kOurs), at = AlignTemplates(kTheirs);
        const std::vector<TMergeStep> steps
            = MergeSequences(in_[kBase].doc.listTemplates.size(), ao, at, [&](size_t i, size_t j) {
                  return SameTemplate(kOurs, i, RouteOf(kOurs, i, -1), kTheirs, j, RouteOf(kTheirs, j, -1));
              });
        for (TSide s : {kBase, kOurs, kTheirs})
            entryOf_[s].assign(in_[s].doc.listTemplates.size(), -1);
        entries_.reserve(steps.size());
        const TLabeler label = Labels("template ");
        for (const TMergeStep& s : steps) {
            const int64_t id = int64_t(entries_.size());
            TEntry e;
            e.base = s.base;
            e.ours = s.ours;
            e.theirs = s.theirs;
            if (s.base >= 0)
                entryOf_[kBase][size_t(s.base)] = id;
            if (s.ours >= 0)
                entryOf_[kOurs][size_t(s.ours)] = id;
            if (s.theirs >= 0)
                entryOf_[kTheirs][size_t(s.theirs)] = id;
            switch (s.kind) {
            case TMergeStep::Kept:
            case TMergeStep::TakeOurs:
            case TMergeStep::AddedOurs:
            case TMergeStep::AddedBoth: e.versions.push_back(Whole(kOurs, size_t(s.ours), s.base)); break;
            case TMergeStep::TakeTheirs:
            case TMergeStep::AddedTheirs: e.versions.push_back(Whole(kTheirs, size_t(s.theirs), s.base)); break;
            case TMergeStep::DeletedQuietly:
                e.deletedBy = s.ours < 0 ? (s.theirs < 0 ? kBase : kOurs) : kTheirs;
                if (s.ours >= 0 || s.theirs >= 0) {
                    const TSide keeper = s.ours >= 0 ? kOurs : kTheirs;
                    e.revive = Whole(keeper, size_t(keeper == kOurs ? s.ours : s.theirs), s.base);
                    e.canRevive = true;
                }
                break;
            case TMergeStep::DeletedOurs:
            case TMergeStep::DeletedTheirs: {
                const bool oursDeleted = s.kind == TMergeStep::DeletedOurs;
                const TSide keeper = oursDeleted ? kTheirs : kOurs;
                const size_t k = size_t(s.base), i = size_t(oursDeleted ? s.theirs : s.ours);
                e.deletedBy = oursDeleted ? kOurs : kTheirs;
                e.revive = Whole(keeper, i, s.base);
                e.canRevive = true;
                TPending p = NewPending(oursDeleted ? TMergeConflict::DeletedOurs : TMergeConflict::DeletedTheirs,
                                        TSection::Template, s, label);
                p.entry = id;
                TValues vb, vk;
                TemplateFields(Template(kBase, k), RouteOf(kBase, k, -1), vb);
                TemplateFields(Template(keeper, i), RouteOf(keeper, i, int64_t(k)), vk);
                const auto add = [&](std::string field, std::string was, std::string now) {
                    p.c.values.push_back({std::move(field), std::move(was), oursDeleted ? "" : now, oursDeleted ? now : ""});
                };
                for (size_t f = 0; f < kTemplateFields; ++f)
                    if (!(vb[f] == vk[f]))
                        add(std::string(kTemplateNames[f]), ValueText(vb[f]), ValueText(vk[f]));
                const int32_t was = Template(kBase, k).ObjectCount, now = Template(keeper, i).ObjectCount;
                if (was != now)
                    add("objects", std::to_string(was), std::to_string(now));
                else if (!SameRun(RunOf(in_[kBase].doc, k), RunOf(in_[keeper].doc, i)))
                    p.c.note = "its 3D objects changed";
                if (oursDeleted ? how_ != TMergeResolution::Ours : how_ != TMergeResolution::Theirs)
                    e.versions.push_back(e.revive);
                pending_.push_back(std::move(p));
                break;
            }
            case TMergeStep::ChangedBoth: MergeTemplate(s, id, e); break;
            }
            entries_.push_back(std::move(e));
        }
    }

    // A template changed on both sides: its fields one by one, its 3D
    // objects as a sequence of their own.
    void MergeTemplate(const TMergeStep& s, int64_t id, TEntry& e)
    {
        const size_t k = size_t(s.base), j = size_t(s.ours), l = size_t(s.theirs);
        const TPopTemplate* rb = RouteOf(kBase, k, -1);
        const TPopTemplate* ro = RouteOf(kOurs, j, int64_t(k));
        const TPopTemplate* rt = RouteOf(kTheirs, l, int64_t(k));
        TValues vb, vo, vt;
        TemplateFields(Template(kBase, k), rb, vb);
        TemplateFields(Template(kOurs, j), ro, vo);
        TemplateFields(Template(kTheirs, l), rt, vt);
        const TFieldChoice choice = ChooseFields(kTemplateFields, vb, vo, vt);

        // One version of the fields: conflicting ones from ours or theirs. A
        // flag that is set keeps a name: when the name came from a side
        // whose flag was 0, it is taken from the side of the flag.
        const auto build = [&](bool conflictsFromTheirs) {
            std::array<bool, kMaxFields> fromTheirs = choice.theirs;
            for (size_t f : choice.conflicts)
                fromTheirs[f] = conflictsFromTheirs;
            for (size_t flag : {size_t(1), size_t(3), size_t(5)}) {
                const TValue& f = fromTheirs[flag] ? vt[flag] : vo[flag];
                const TValue& name = fromTheirs[flag + 1] ? vt[flag + 1] : vo[flag + 1];
                if (f.i != 0 && name.kind == TValue::None)
                    fromTheirs[flag + 1] = fromTheirs[flag];
            }
            TVersion v = Whole(kOurs, j, int64_t(k));
            for (size_t f = 0; f < kTemplateFields; ++f)
                if (fromTheirs[f])
                    CopyTemplateField(v.t, Template(kTheirs, l), rt, f);
            return v;
        };

        const auto objectLabel = [this, k, j, l](TSide side, size_t i) {
            std::string out = "object ";
            AppendInt(out, int32_t(side == kBase ? k : side == kOurs ? j : l));
            out += '.';
            AppendInt(out, int32_t(i));
            return out;
        };
        TSectionMerger<TObjectTraits> objects;
        objects.Run(TSection::Object, RunOf(in_[kBase].doc, k), RunOf(in_[kOurs].doc, j),
                    RunOf(in_[kTheirs].doc, l), how_, objectLabel, pending_, id);

        // An empty run keeps a count of 0 or less as a file may hold it.
        const auto emptyCount = [](int32_t c) { return c < 0 ? c : 0; };
        const int32_t cb = emptyCount(Template(kBase, k).ObjectCount), co = emptyCount(Template(kOurs, j).ObjectCount),
                      ct = emptyCount(Template(kTheirs, l).ObjectCount);
        const bool countConflict = objects.out.empty() && co != ct && co != cb && ct != cb;
        const auto count = [&](bool conflictsFromTheirs) {
            if (!objects.out.empty())
                return Count(objects.out);
            return co == ct || ct == cb ? co : co == cb ? ct : conflictsFromTheirs ? ct : co;
        };

        const bool conflict = !choice.conflicts.empty() || countConflict;
        const auto add = [&](bool conflictsFromTheirs, bool last) {
            TVersion v = build(conflictsFromTheirs);
            v.t.ObjectCount = count(conflictsFromTheirs);
            v.ownRun = true;
            v.merged = last ? std::move(objects.out) : objects.out;
            e.versions.push_back(std::move(v));
        };
        if (!conflict) {
            add(false, true);
            return;
        }
        TPending p = NewPending(TMergeConflict::Field, TSection::Template, s, Labels("template "));
        p.entry = id;
        for (size_t f : choice.conflicts)
            p.c.values.push_back({std::string(kTemplateNames[f]), ValueText(vb[f]), ValueText(vo[f]), ValueText(vt[f])});
        if (countConflict)
            p.c.values.push_back({"objects", std::to_string(Template(kBase, k).ObjectCount),
                                  std::to_string(Template(kOurs, j).ObjectCount),
                                  std::to_string(Template(kTheirs, l).ObjectCount)});
        if (how_ == TMergeResolution::Union) {
            add(false, false);
            add(true, true);
        } else {
            add(how_ == TMergeResolution::Theirs, true);
        }
        pending_.push_back(std::move(p));
    }

    std::vector<TKeysiteRec> KeysitesOf(TSide side) const
    {
        const TMapLists& d = in_[side].doc;
        const int64_t templates = int64_t(d.listTemplates.size());
        std::vector<TKeysiteRec> out;
        out.reserve(d.listKeysites.size());
        for (const TKeysitePlacement& k : d.listKeysites) {
            const bool names = k.Template >= 0 && k.Template < templates;
            out.push_back({names ? entryOf_[side][size_t(k.Template)] : kNumberOnly + k.Template, k.Template, side,
                           k.X, k.Z});
        }
        return out;
    }

    void MergeKeysites()
    {
        const std::vector<TKeysiteRec> b = KeysitesOf(kBase), o = KeysitesOf(kOurs), t = KeysitesOf(kTheirs);
        TSectionMerger<TKeysiteTraits> m;
        m.Run(TSection::Keysite, b, o, t, how_, Labels("keysite "), pending_);
        // A merged keysite that names a template one side deleted keeps the
        // template: losing either would lose what the other side did.
        for (size_t i = 0; i < m.out.size(); ++i) {
            const TKeysiteRec& k = m.out[i];
            if (k.id < 0)
                continue;
            TEntry& e = entries_[size_t(k.id)];
            if (!e.versions.empty() && !e.revived)
                continue;
            if (!e.canRevive)
                continue; // named by no version: cannot happen; WriteKeysites keeps the number
            if (!e.revived) {
                e.versions.push_back(e.revive);
                e.revived = true;
            }
            const TOrigin& from = m.origin[i];
            TPending p;
            p.c.kind = TMergeConflict::TemplateKept;
            p.c.section = TSection::Keysite;
            const TLabeler label = Labels("keysite ");
            TMergeConflict::TValues v{"template", "", "", ""};
            if (from.base >= 0) {
                p.c.base = label(kBase, size_t(from.base));
                v.base = std::to_string(b[size_t(from.base)].number);
            }
            if (from.ours >= 0) {
                p.c.ours = label(kOurs, size_t(from.ours));
                v.ours = std::to_string(o[size_t(from.ours)].number);
            }
            if (from.theirs >= 0) {
                p.c.theirs = label(kTheirs, size_t(from.theirs));
                v.theirs = std::to_string(t[size_t(from.theirs)].number);
            }
            p.c.values.push_back(std::move(v));
            p.first = int64_t(i);
            p.count = 1;
            p.keptEntry = k.id;
            p.namedBy = k.side;
            p.namedNumber = k.number;
            pending_.push_back(std::move(p));
        }
        keysites_ = std::move(m.out);
    }

    void WriteTemplates()
    {
        TMapLists& d = result_.doc;
        size_t templates = 0, objects = 0;
        for (const TEntry& e : entries_)
            for (const TVersion& v : e.versions) {
                ++templates;
                objects += v.ownRun ? v.merged.size() : v.run.size();
            }
        d.listTemplates.reserve(templates);
        d.list3DObjects.reserve(objects);
        for (TEntry& e : entries_) {
            if (!e.versions.empty())
                e.position = int64_t(d.listTemplates.size());
            for (TVersion& v : e.versions) {
                v.t.FirstObject = Count(d.list3DObjects);
                if (v.ownRun)
                    d.list3DObjects.insert(d.list3DObjects.end(), std::make_move_iterator(v.merged.begin()),
                                           std::make_move_iterator(v.merged.end()));
                else
                    d.list3DObjects.insert(d.list3DObjects.end(), v.run.begin(), v.run.end());
                d.listTemplates.push_back(std::move(v.t));
            }
        }
    }

    void WriteKeysites()
    {
        TRecordList<TKeysitePlacement>& out = result_.doc.listKeysites;
        out.reserve(keysites_.size());
        for (const TKeysiteRec& k : keysites_) {
            int32_t number = k.number;
            if (k.id >= 0 && entries_[size_t(k.id)].position >= 0)
                number = int32_t(entries_[size_t(k.id)].position);
            out.push_back({number, k.x, k.z});
        }
    }

    // Taken from the side that changed it. Saving as TAVA drops every route
    // object; when the other side changed route objects (or added templates
    // with one), that work would be lost: a conflict.
    void MergeVariant()
    {
        const bool b = in_[kBase].miro, o = in_[kOurs].miro, t = in_[kTheirs].miro;
        bool miro = o == t ? o : o == b ? t : o;
        if (!miro) {
            std::vector<size_t> lost;
            const TMapLists& base = in_[kBase].doc;
            for (const TEntry& e : entries_)
                for (size_t v = 0; v < e.versions.size(); ++v) {
                    const TPopTemplate& m = result_.doc.listTemplates[size_t(e.position) + v];
                    if (m.HasRouteObject == 0)
                        continue;
                    const TPopTemplate* was = e.base >= 0 && in_[kBase].miro ? &base.listTemplates[size_t(e.base)] : nullptr;
                    if (!was || was->HasRouteObject != m.HasRouteObject
                        || SavedName(was->RouteObject) != SavedName(m.RouteObject))
                        lost.push_back(size_t(e.position) + v);
                }
            if (!lost.empty()) {
                TPending p;
                p.c.kind = TMergeConflict::Variant;
                p.c.values.push_back({"variant", b ? "miro" : "tava", o ? "miro" : "tava", t ? "miro" : "tava"});
                std::string list;
                for (size_t i = 0; i < lost.size() && i < 10; ++i) {
                    list += i ? ", template " : "template ";
                    AppendInt(list, int32_t(lost[i]));
                }
                if (lost.size() > 10)
                    list += " and " + std::to_string(lost.size() - 10) + " more";
                const TSide changer = o ? kOurs : kTheirs;
                p.c.note = std::string(SideName(changer)) + " changed the route objects of " + list
                    + " (in the merged map), which TAVA does not store";
                miro = how_ == TMergeResolution::Union ? true : how_ == TMergeResolution::Theirs ? t : o;
                p.c.note += miro ? "; the merged map is MIRO" : "; the merged map is TAVA, without them";
                pending_.push_back(std::move(p));
            }
        }
        result_.routeFormat = miro ? 1 : 0;
    }

    void Finish()
    {
        const auto labels = [](const char* prefix, int64_t first, int count, std::vector<std::string>& out) {
            for (int i = 0; i < count; ++i) {
                std::string s = prefix;
                AppendInt(s, int32_t(first + i));
                out.push_back(std::move(s));
            }
        };
        for (TPending& p : pending_) {
            TMergeConflict& c = p.c;
            if (c.kind == TMergeConflict::Variant) {
                result_.conflicts.push_back(std::move(c));
                continue;
            }
            switch (c.section) {
            case TSection::Template: {
                const TEntry& e = entries_[size_t(p.entry)];
                if (e.position >= 0)
                    labels("template ", e.position, int(e.versions.size()), c.merged);
                break;
            }
            case TSection::Object: {
                const TEntry& e = entries_[size_t(p.entry)];
                if (e.position >= 0)
                    for (int i = 0; i < p.count; ++i) {
                        std::string s = "object ";
                        AppendInt(s, int32_t(e.position));
                        s += '.';
                        AppendInt(s, int32_t(p.first + i));
                        c.merged.push_back(std::move(s));
                    }
                break;
            }
            default: labels(c.section == TSection::Keysite ? "keysite " : c.section == TSection::Airbase ? "airbase " : "sam ",
                            p.first, p.count, c.merged);
            }
            if (c.kind == TMergeConflict::TemplateKept) {
                const TEntry& e = entries_[size_t(p.keptEntry)];
                c.note = "names template " + std::to_string(p.namedNumber) + " of " + SideName(p.namedBy);
                if (p.namedBy != kBase && e.base >= 0)
                    c.note += " (template " + std::to_string(e.base) + " of the base)";
                c.note += std::string(", which ") + SideName(e.deletedBy) + " deleted; the template stays as template "
                    + std::to_string(e.position);
            }
            result_.conflicts.push_back(std::move(c));
        }
    }
};

} // namespace

TMergeResult MergeMaps(const TMergeInput& base, const TMergeInput& ours, const TMergeInput& theirs,
                       TMergeResolution how)
{
    return TMerge(base, ours, theirs, how).Run();
}

} // namespace interchange
