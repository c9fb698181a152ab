#include "interchange/MapMerge.h"
#include "interchange/MergeSection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <tuple>
#include <unordered_map>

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

using namespace merge;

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

// A template of the merged map with its 3D objects: taken from a side
// whole, or merged here.
struct TVersion {
    TSide side = kBase; // kBase: merged here
    int32_t index = -1; // the side's template, or the merged one in TMerge::merged_
};

// A template of the merge, in merged order, as the sides have it.
struct TEntry {
    int32_t base = -1, ours = -1, theirs = -1; // the template in each version
    int32_t position = -1;                     // of its first version in the merged map
    std::array<TVersion, 2> versions;          // two when --union kept both
    uint8_t count = 0;                         // versions written; 0: left out
    bool revived = false;                      // left out by one side, kept for a keysite
    TSide deletedBy = kBase;                   // left out by ours, theirs, or both (kBase)
    TVersion revive;                           // the other side's version (side kBase: none)
    void Add(TVersion v) { versions[count++] = v; }
};

// Keysites in the order of the templates they name: those of template t are
// keysites[first[t], first[t + 1]).
struct TByTemplate {
    std::vector<uint32_t> first;
    std::vector<uint32_t> keysites;
};

struct TMergedTemplate {
    TPopTemplate t;
    std::vector<T3DObject> objects;
};

struct TInput {
    const TMapLists& doc;
    bool miro;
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

class TMerge {
public:
    TMerge(const TMergeInput& b, const TMergeInput& o, const TMergeInput& t, TMergeResolution how, TMapLists* donor)
        : in_{TInput{b.doc, b.routeFormat != 0}, TInput{o.doc, o.routeFormat != 0}, TInput{t.doc, t.routeFormat != 0}},
          how_(how), donor_(donor)
    {
    }

    TMergeResult Run()
    {
        MergeTemplates();
        MergeKeysites();
        WriteTemplates();
        WriteKeysites();
        TMapLists& out = result_.doc;
        out.listAirbases.reserve(Doc(kOurs).listAirbases.size() + Doc(kTheirs).listAirbases.size());
        TPlainAccess<TAirbaseTraits, TRecordList<TAirbasePlacement>> airbases(
            Span(Doc(kBase).listAirbases), Span(Doc(kOurs).listAirbases), Span(Doc(kTheirs).listAirbases),
            out.listAirbases);
        MergeSection(airbases, TSection::Airbase, how_, Labels("airbase "), pending_);
        out.listSAMs.reserve(Doc(kOurs).listSAMs.size() + Doc(kTheirs).listSAMs.size());
        using TSams = TPlacementList<TSamPlacement>;
        TPlainAccess<TSamTraits, TSams, TListInput<TSams>> sams(
            {&Doc(kBase).listSAMs}, {&Doc(kOurs).listSAMs}, {&Doc(kTheirs).listSAMs}, out.listSAMs);
        MergeSection(sams, TSection::Sam, how_, Labels("sam "), pending_);
        MergeVariant();
        Finish();
        return std::move(result_);
    }

    // ---- keysites, read through the template entries they name ----

    int64_t KeysiteId(TSide s, size_t i) const
    {
        const int32_t number = Doc(s).listKeysites[i].Template;
        return number >= 0 && number < Count(Doc(s).listTemplates) ? entryOf_[s][size_t(number)] : kNumberOnly + number;
    }

    // A merged keysite. One that names a template a side deleted keeps the
    // template: losing either would lose what the other side did.
    void PutKeysite(const TKeysiteRec& k, const TMergeStep* s)
    {
        TPlacementList<TKeysitePlacement>& out = result_.doc.listKeysites;
        bool names = k.id >= 0;
        if (names) {
            TEntry& e = entries_[size_t(k.id)];
            if (e.count == 0 && e.revive.side != kBase) {
                e.Add(e.revive);
                e.revived = true;
            }
            // (a keysite kept on both sides names a template both kept)
            if (e.revived && s)
                NoteTemplateKept(k, *s, out.size());
            names = e.count > 0; // not kept: cannot happen, but the number stays then
        }
        out.push_back({names ? int32_t(k.id) : k.number, k.x, k.z});
        namesEntry_.push_back(names);
    }

private:
    TInput in_[3];
    TMergeResolution how_;
    TMapLists* donor_; // ours, when the merged map may take its 3D objects
    TMergeResult result_;
    std::vector<TPending> pending_;
    std::vector<TEntry> entries_;
    std::vector<TMergedTemplate> merged_; // templates merged field by field
    std::vector<int64_t> entryOf_[3];     // per template of each version: its entry
    std::vector<bool> namesEntry_;    // per merged keysite: its Template holds an entry until WriteKeysites
    TByTemplate byTemplate_[3];       // built when a block of templates is paired
    std::unordered_map<uint64_t, int32_t> following_; // see CountFollowing

    const TMapLists& Doc(TSide s) const { return in_[s].doc; }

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

    const TPopTemplate& Template(TSide s, size_t i) const { return Doc(s).listTemplates[i]; }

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
        if (a.Type != b.Type || a.ObjectCount != b.ObjectCount || a.HasAppObject != b.HasAppObject
            || a.HasBaseObject != b.HasBaseObject)
            return false;
        if ((a.HasAppObject != 0 && !SameName(a.AppObject, b.AppObject))
            || (a.HasBaseObject != 0 && !SameName(a.BaseObject, b.BaseObject)))
            return false;
        const int32_t routeA = ri ? ri->HasRouteObject : 0, routeB = rj ? rj->HasRouteObject : 0;
        if (routeA != routeB || (routeA != 0 && !SameName(ri->RouteObject, rj->RouteObject)))
            return false;
        return SameRun(RunOf(Doc(s), i), RunOf(Doc(u), j));
    }

    int AlikeTemplate(TSide s, size_t i, const TPopTemplate* ri, TSide u, size_t j, const TPopTemplate* rj) const
    {
        TValues va, vb;
        TemplateFields(Template(s, i), ri, va);
        TemplateFields(Template(u, j), rj, vb);
        int n = 0;
        for (size_t f = 0; f < kTemplateFields; ++f)
            n += va[f] == vb[f];
        return n + SameRun(RunOf(Doc(s), i), RunOf(Doc(u), j));
    }

    static TVersion Whole(TSide s, int64_t i) { return {s, int32_t(i)}; }

    // Template i of side s as the merged map takes it, paired with base
    // template k: a TAVA side's has the base's route object.
    TPopTemplate Taken(TSide s, size_t i, int64_t k) const
    {
        TPopTemplate t = Template(s, i);
        if (!in_[s].miro) {
            const TPopTemplate* route = RouteOf(s, i, k);
            CopyTemplateField(t, t, route, 5);
            CopyTemplateField(t, t, route, 6);
        }
        return t;
    }

    // A replaced block of templates pairs by what the templates share, and
    // first by the keysites that follow them: a keysite at the same place
    // naming base template k there and side template j here says that j is
    // what became of k, more surely than every field together (a template
    // changed in most fields beside a new one that happens to share its
    // flags is still the one its keysites name). Paired with the new one
    // instead, those keysites would seem moved to another template: reported
    // as changed, or renumbered to the wrong template.
    TSideAlignment AlignTemplates(TSide s)
    {
        // (at most 2^16 keysites a pair, so that a block's score fits 32 bits)
        constexpr int kKeysiteWeight = int(kTemplateFields) + 2, kMaxFollowing = 1 << 16;
        return AlignSide(
            Doc(kBase).listTemplates.size(), Doc(s).listTemplates.size(),
            [&](size_t k, size_t j) {
                return SameTemplate(kBase, k, RouteOf(kBase, k, -1), s, j, RouteOf(s, j, int64_t(k)));
            },
            [&](size_t k, size_t j) {
                int n = AlikeTemplate(kBase, k, RouteOf(kBase, k, -1), s, j, RouteOf(s, j, int64_t(k)));
                if (!following_.empty())
                    if (const auto f = following_.find(uint64_t(k) << 32 | j); f != following_.end())
                        n += kKeysiteWeight * std::min(f->second, kMaxFollowing);
                return n;
            },
            [&](const TSideAlignment::TBlock& b) { CountFollowing(s, b); });
    }

    // The keysites of version s grouped by the template they name.
    const TByTemplate& KeysitesByTemplate(TSide s)
    {
        TByTemplate& g = byTemplate_[s];
        if (!g.first.empty())
            return g;
        const TMapLists& d = Doc(s);
        const size_t n = d.listTemplates.size();
        g.first.assign(n + 1, 0);
        for (const TKeysitePlacement& k : d.listKeysites)
            if (k.Template >= 0 && size_t(k.Template) < n)
                ++g.first[size_t(k.Template) + 1];
        for (size_t t = 0; t < n; ++t)
            g.first[t + 1] += g.first[t];
        g.keysites.resize(g.first[n]);
        std::vector<uint32_t> next(g.first.begin(), g.first.end() - 1);
        for (size_t i = 0; i < d.listKeysites.size(); ++i) {
            const int32_t t = d.listKeysites[i].Template;
            if (t >= 0 && size_t(t) < n)
                g.keysites[next[size_t(t)]++] = uint32_t(i);
        }
        return g;
    }

    // following_: per pair of a base template and a side template of block
    // b, the keysites at one place on both that name them.
    void CountFollowing(TSide s, const TSideAlignment::TBlock& b)
    {
        following_.clear();
        struct TAt {
            uint32_t x, z, keysite, templ;
            bool operator<(const TAt& o) const { return std::tie(x, z, keysite) < std::tie(o.x, o.z, o.keysite); }
        };
        const auto gather = [&](TSide v, size_t from, size_t to) {
            const TByTemplate& g = KeysitesByTemplate(v);
            const TPlacementList<TKeysitePlacement>& list = Doc(v).listKeysites;
            std::vector<TAt> out;
            out.reserve(g.first[to] - g.first[from]);
            for (size_t t = from; t < to; ++t)
                for (uint32_t i = g.first[t]; i < g.first[t + 1]; ++i) {
                    const TKeysitePlacement& k = list[g.keysites[i]];
                    out.push_back({FloatBits(k.X), FloatBits(k.Z), g.keysites[i], uint32_t(t)});
                }
            std::sort(out.begin(), out.end());
            return out;
        };
        const std::vector<TAt> was = gather(kBase, b.aFrom, b.aTo), now = gather(s, b.bFrom, b.bTo);
        // Keysites at one place pair in the order they are listed.
        for (size_t i = 0, j = 0; i < was.size() && j < now.size();) {
            const auto p = std::tie(was[i].x, was[i].z), q = std::tie(now[j].x, now[j].z);
            if (p < q) {
                ++i;
            } else if (q < p) {
                ++j;
            } else {
                ++following_[uint64_t(was[i].templ) << 32 | now[j].templ];
                ++i, ++j;
            }
        }
    }

    TEntry& NewEntry(int64_t base, int64_t ours, int64_t theirs)
    {
        const int64_t id = int64_t(entries_.size());
        TEntry& e = entries_.emplace_back();
        e.base = int32_t(base), e.ours = int32_t(ours), e.theirs = int32_t(theirs);
        if (base >= 0)
            entryOf_[kBase][size_t(base)] = id;
        if (ours >= 0)
            entryOf_[kOurs][size_t(ours)] = id;
        if (theirs >= 0)
            entryOf_[kTheirs][size_t(theirs)] = id;
        return e;
    }

    void MergeTemplates()
    {
        for (TSide s : {kBase, kOurs, kTheirs})
            entryOf_[s].assign(Doc(s).listTemplates.size(), -1);
        entries_.reserve(Doc(kBase).listTemplates.size() + Doc(kOurs).listTemplates.size() + Doc(kTheirs).listTemplates.size());
        const TSideAlignment ao = AlignTemplates(kOurs), at = AlignTemplates(kTheirs);
        const TLabeler label = Labels("template ");
        const auto kept = [&](size_t b, size_t o, size_t t, size_t n) {
            for (size_t i = 0; i < n; ++i)
                NewEntry(int64_t(b + i), int64_t(o + i), int64_t(t + i)).Add(Whole(kOurs, int64_t(o + i)));
        };
        const auto step = [&](const TMergeStep& s) {
            const int64_t id = int64_t(entries_.size());
            TEntry& e = NewEntry(s.base, s.ours, s.theirs);
            switch (s.kind) {
            case TMergeStep::TakeOurs:
            case TMergeStep::AddedOurs:
            case TMergeStep::AddedBoth: e.Add(Whole(kOurs, s.ours)); break;
            case TMergeStep::TakeTheirs:
            case TMergeStep::AddedTheirs: e.Add(Whole(kTheirs, s.theirs)); break;
            case TMergeStep::DeletedQuietly:
                e.deletedBy = s.ours < 0 ? (s.theirs < 0 ? kBase : kOurs) : kTheirs;
                if (s.ours >= 0)
                    e.revive = Whole(kOurs, s.ours);
                else if (s.theirs >= 0)
                    e.revive = Whole(kTheirs, s.theirs);
                break;
            case TMergeStep::DeletedOurs:
            case TMergeStep::DeletedTheirs: {
                const bool oursDeleted = s.kind == TMergeStep::DeletedOurs;
                const TSide keeper = oursDeleted ? kTheirs : kOurs;
                const size_t k = size_t(s.base), i = size_t(oursDeleted ? s.theirs : s.ours);
                e.deletedBy = oursDeleted ? kOurs : kTheirs;
                e.revive = Whole(keeper, int64_t(i));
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
                else if (!SameRun(RunOf(Doc(kBase), k), RunOf(Doc(keeper), i)))
                    p.c.note = "its 3D objects changed";
                if (oursDeleted ? how_ != TMergeResolution::Ours : how_ != TMergeResolution::Theirs)
                    e.Add(e.revive);
                pending_.push_back(std::move(p));
                break;
            }
            case TMergeStep::ChangedBoth: MergeTemplate(s, id); break;
            }
        };
        MergeSequences(
            Doc(kBase).listTemplates.size(), ao, at,
            [&](size_t i, size_t j) {
                return SameTemplate(kOurs, i, RouteOf(kOurs, i, -1), kTheirs, j, RouteOf(kTheirs, j, -1));
            },
            kept, step);
    }

    // A template changed on both sides: its fields one by one, its 3D
    // objects as a sequence of their own.
    void MergeTemplate(const TMergeStep& s, int64_t id)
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
            TPopTemplate t = Taken(kOurs, j, int64_t(k));
            for (size_t f = 0; f < kTemplateFields; ++f)
                if (fromTheirs[f])
                    CopyTemplateField(t, Template(kTheirs, l), rt, f);
            return t;
        };

        const auto objectLabel = [k, j, l](TSide side, size_t i) {
            std::string out = "object ";
            AppendInt(out, int32_t(side == kBase ? k : side == kOurs ? j : l));
            out += '.';
            AppendInt(out, int32_t(i));
            return out;
        };
        std::vector<T3DObject> objects;
        TPlainAccess<TObjectTraits, std::vector<T3DObject>> access(RunOf(Doc(kBase), k), RunOf(Doc(kOurs), j),
                                                                   RunOf(Doc(kTheirs), l), objects);
        MergeSection(access, TSection::Object, how_, objectLabel, pending_, id);

        // An empty run keeps a count of 0 or less as a file may hold it.
        const auto emptyCount = [](int32_t c) { return c < 0 ? c : 0; };
        const int32_t cb = emptyCount(Template(kBase, k).ObjectCount), co = emptyCount(Template(kOurs, j).ObjectCount),
                      ct = emptyCount(Template(kTheirs, l).ObjectCount);
        const bool countConflict = objects.empty() && co != ct && co != cb && ct != cb;
        const auto count = [&](bool conflictsFromTheirs) {
            if (!objects.empty())
                return Count(objects);
            return co == ct || ct == cb ? co : co == cb ? ct : conflictsFromTheirs ? ct : co;
        };

        const auto add = [&](bool conflictsFromTheirs, bool last) {
            TMergedTemplate m{build(conflictsFromTheirs), {}};
            m.t.ObjectCount = count(conflictsFromTheirs);
            m.objects = last ? std::move(objects) : objects;
            entries_[size_t(id)].Add({kBase, int32_t(merged_.size())});
            merged_.push_back(std::move(m));
        };
        if (choice.conflicts.empty() && !countConflict) {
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

    class TKeysiteAccess {
    public:
        using Rec = TKeysiteRec;
        static constexpr size_t kFields = 3;
        static constexpr std::string_view kNames[kFields] = {"template", "x", "z"};

        explicit TKeysiteAccess(TMerge& m) : m_(m) {}
        size_t Size(TSide s) const { return m_.Doc(s).listKeysites.size(); }
        const TKeysitePlacement& At(TSide s, size_t i) const { return m_.Doc(s).listKeysites[i]; }
        bool Same(TSide s, size_t i, TSide u, size_t j) const
        {
            const TKeysitePlacement &a = At(s, i), &b = At(u, j);
            return SameFloat(a.X, b.X) && SameFloat(a.Z, b.Z) && m_.KeysiteId(s, i) == m_.KeysiteId(u, j);
        }
        void Fields(TSide s, size_t i, TValues& v) const
        {
            v[0] = TValue::OfInt(m_.KeysiteId(s, i));
            v[1] = TValue::OfFloat(At(s, i).X);
            v[2] = TValue::OfFloat(At(s, i).Z);
        }
        std::string Text(TSide s, size_t i, size_t f) const
        {
            TValues v;
            Fields(s, i, v);
            if (f == 0)
                v[0] = TValue::OfInt(At(s, i).Template); // as that version holds it
            return ValueText(v[f]);
        }
        Rec Get(TSide s, size_t i) const { return {m_.KeysiteId(s, i), At(s, i).Template, s, At(s, i).X, At(s, i).Z}; }
        void CopyField(Rec& d, TSide s, size_t i, size_t f) const
        {
            const Rec r = Get(s, i);
            if (f == 0)
                d.id = r.id, d.number = r.number, d.side = r.side;
            else if (f == 1)
                d.x = r.x;
            else
                d.z = r.z;
        }
        void Put(const Rec& r, const TMergeStep& s) { m_.PutKeysite(r, &s); }
        // Kept on both sides, it names a template both kept.
        void PutOurs(size_t from, size_t n)
        {
            for (size_t i = from; i < from + n; ++i)
                m_.PutKeysite(Get(kOurs, i), nullptr);
        }
        size_t Merged() const { return m_.result_.doc.listKeysites.size(); }

    private:
        TMerge& m_;
    };

    void MergeKeysites()
    {
        result_.doc.listKeysites.reserve(Doc(kOurs).listKeysites.size() + Doc(kTheirs).listKeysites.size());
        TKeysiteAccess access(*this);
        MergeSection(access, TSection::Keysite, how_, Labels("keysite "), pending_);
    }

    void NoteTemplateKept(const TKeysiteRec& k, const TMergeStep& s, size_t position)
    {
        TPending p = NewPending(TMergeConflict::TemplateKept, TSection::Keysite, s, Labels("keysite "));
        TMergeConflict::TValues v{"template", "", "", ""};
        if (s.base >= 0)
            v.base = std::to_string(Doc(kBase).listKeysites[size_t(s.base)].Template);
        if (s.ours >= 0)
            v.ours = std::to_string(Doc(kOurs).listKeysites[size_t(s.ours)].Template);
        if (s.theirs >= 0)
            v.theirs = std::to_string(Doc(kTheirs).listKeysites[size_t(s.theirs)].Template);
        p.c.values.push_back(std::move(v));
        p.first = int64_t(position);
        p.count = 1;
        p.keptEntry = k.id;
        p.namedBy = k.side;
        p.namedNumber = k.number;
        pending_.push_back(std::move(p));
    }

    void WriteTemplates()
    {
        TMapLists& d = result_.doc;
        size_t templates = 0, objects = 0;
        for (const TEntry& e : entries_)
            for (uint8_t i = 0; i < e.count; ++i) {
                const TVersion& v = e.versions[i];
                ++templates;
                if (!donor_ || v.side != kOurs)
                    objects += v.side == kBase ? merged_[size_t(v.index)].objects.size() : RunOf(Doc(v.side), size_t(v.index)).size();
            }
        d.listTemplates.reserve(templates);
        // Taking ours' objects, its runs stay where they are and the others
        // gather in `extra`; Compact then drops the runs no template took
        // and appends the others, so that the large list is not copied.
        TRecordList<T3DObject> extra;
        std::vector<uint8_t> taken, inExtra;
        if (donor_) {
            d.list3DObjects = std::move(donor_->list3DObjects);
            taken.assign(Doc(kOurs).listTemplates.size(), 0);
            inExtra.reserve(templates);
        }
        extra.reserve(objects);
        for (TEntry& e : entries_) {
            if (e.count > 0)
                e.position = Count(d.listTemplates);
            for (uint8_t i = 0; i < e.count; ++i) {
                const TVersion& v = e.versions[i];
                int32_t first = Count(extra);
                bool inPlace = false;
                if (v.side == kBase) {
                    TMergedTemplate& m = merged_[size_t(v.index)];
                    extra.insert(extra.end(), std::make_move_iterator(m.objects.begin()),
                                  std::make_move_iterator(m.objects.end()));
                    d.listTemplates.push_back(std::move(m.t));
                } else {
                    const TPopTemplate& t = Template(v.side, size_t(v.index));
                    if (v.side == kOurs && donor_ && !taken[size_t(v.index)]) {
                        taken[size_t(v.index)] = 1;
                        first = t.FirstObject;
                        inPlace = true;
                    } else {
                        const TRecordList<T3DObject>& from = v.side == kOurs && donor_ ? d.list3DObjects : Doc(v.side).list3DObjects;
                        if (t.ObjectCount > 0)
                            extra.insert(extra.end(), from.begin() + t.FirstObject,
                                          from.begin() + t.FirstObject + t.ObjectCount);
                    }
                    d.listTemplates.push_back(Taken(v.side, size_t(v.index), e.base));
                }
                d.listTemplates.back().FirstObject = first;
                if (donor_)
                    inExtra.push_back(!inPlace);
            }
        }
        if (donor_)
            Compact(inExtra, extra);
        else
            d.list3DObjects.swap(extra);
    }

    // Moves the runs left in ours' list together, in the order they lie in,
    // dropping the objects no template took, and appends the others.
    void Compact(const std::vector<uint8_t>& inExtra, TRecordList<T3DObject>& extra)
    {
        TMapLists& d = result_.doc;
        std::vector<size_t> order;
        order.reserve(d.listTemplates.size());
        for (size_t i = 0; i < d.listTemplates.size(); ++i)
            if (!inExtra[i] && d.listTemplates[i].ObjectCount > 0)
                order.push_back(i);
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return d.listTemplates[a].FirstObject < d.listTemplates[b].FirstObject; });
        auto& objects = d.list3DObjects;
        int32_t write = 0;
        for (size_t i : order) {
            TPopTemplate& t = d.listTemplates[i];
            if (t.FirstObject != write)
                std::move(objects.begin() + t.FirstObject, objects.begin() + t.FirstObject + t.ObjectCount,
                          objects.begin() + write);
            t.FirstObject = write;
            write += t.ObjectCount;
        }
        objects.erase(objects.begin() + write, objects.end());
        for (size_t i = 0; i < d.listTemplates.size(); ++i)
            if (inExtra[i])
                d.listTemplates[i].FirstObject += write;
        objects.insert(objects.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    }

    void WriteKeysites()
    {
        TPlacementList<TKeysitePlacement>& out = result_.doc.listKeysites;
        for (size_t i = 0; i < out.size(); ++i)
            if (namesEntry_[i])
                out[i].Template = int32_t(entries_[size_t(out[i].Template)].position);
    }

    // Taken from the side that changed it. Saving as TAVA drops every route
    // object; when the other side changed route objects (or added templates
    // with one), that work would be lost: a conflict.
    void MergeVariant()
    {
        // A file without templates stores the count 0, which reads as TAVA
        // whatever the map was: a side that deleted every template did not
        // choose a variant.
        const bool b = in_[kBase].miro;
        const auto chosen = [&](TSide s) { return Doc(s).listTemplates.empty() ? b : in_[s].miro; };
        const bool o = chosen(kOurs), t = chosen(kTheirs);
        bool miro = o == t ? o : o == b ? t : o;
        if (!miro) {
            std::vector<size_t> lost;
            const TMapLists& base = in_[kBase].doc;
            for (const TEntry& e : entries_)
                for (size_t v = 0; v < e.count; ++v) {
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
                    labels("template ", e.position, e.count, c.merged);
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
    return TMerge(base, ours, theirs, how, nullptr).Run();
}

TMergeResult MergeMapsTakingOurs(const TMergeInput& base, TMapLists& ours, int32_t oursFormat, const TMergeInput& theirs,
                                 TMergeResolution how)
{
    return TMerge(base, {ours, oursFormat}, theirs, how, &ours).Run();
}

} // namespace interchange
