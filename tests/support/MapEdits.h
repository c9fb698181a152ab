#pragma once
// Maps as records with identities, random edits on them, and what a merge
// of two edited copies must hold: for the merge's property tests and its
// fuzzer. Every choice comes from a TChooser, so the same code runs on a
// seeded generator (the tests) or on the fuzzer's bytes.

#include "document/MapFile.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace edits {

class TChooser {
public:
    virtual ~TChooser() = default;
    // A number in [0, n); n > 0.
    virtual uint32_t Pick(uint32_t n) = 0;
    bool Chance(uint32_t percent) { return Pick(100) < percent; }
};

class TSeeded : public TChooser {
public:
    explicit TSeeded(uint64_t seed) : rng_(seed) {}
    uint32_t Pick(uint32_t n) override { return uint32_t(rng_() % n); }

private:
    std::mt19937_64 rng_;
};

// Takes each choice from the next bytes; 0 once they run out.
class TFromBytes : public TChooser {
public:
    explicit TFromBytes(std::string_view bytes) : b_(bytes) {}
    uint32_t Pick(uint32_t n) override
    {
        uint32_t v = 0;
        for (int i = 0; i < (n > 256 ? 2 : 1) && pos_ < b_.size(); ++i)
            v = v << 8 | static_cast<unsigned char>(b_[pos_++]);
        return v % n;
    }
    bool Done() const { return pos_ >= b_.size(); }

private:
    std::string_view b_;
    size_t pos_ = 0;
};

struct MTemplate {
    uint64_t id;
    TPopTemplate t; // FirstObject and ObjectCount are set by ToDoc
    std::vector<T3DObject> objects;
};
struct MKeysite {
    uint64_t id;
    uint64_t templ; // the template's id, or 0: `number` names no template
    int32_t number;
    float x, z;
};
struct MAirbase {
    uint64_t id;
    TAirbasePlacement a;
};
struct MSam {
    uint64_t id;
    TSamPlacement s;
};

struct MapModel {
    int32_t routeFormat = 1;
    std::vector<MTemplate> templates;
    std::vector<MKeysite> keysites;
    std::vector<MAirbase> airbases;
    std::vector<MSam> sams;

    TMapLists ToDoc() const
    {
        TMapLists d;
        std::map<uint64_t, int32_t> at;
        for (const MTemplate& m : templates) {
            TPopTemplate t = m.t;
            t.FirstObject = Count(d.list3DObjects);
            t.ObjectCount = Count(m.objects);
            at[m.id] = Count(d.listTemplates);
            d.listTemplates.push_back(t);
            d.list3DObjects.insert(d.list3DObjects.end(), m.objects.begin(), m.objects.end());
        }
        for (const MKeysite& k : keysites)
            d.listKeysites.push_back({k.templ ? at.at(k.templ) : k.number, k.x, k.z});
        for (const MAirbase& a : airbases)
            d.listAirbases.push_back(a.a);
        for (const MSam& s : sams)
            d.listSAMs.push_back(s.s);
        return d;
    }
    std::string Bytes() const { return SaveMapBytes(ToDoc(), routeFormat); }
};

// Makes maps and edits them. Every record made or changed gets a value of
// its own (a stamp), so that no two records are equal, whatever the
// choices; `narrow` draws every value from a handful instead, so that equal
// records (the hard case for matching) are common.
class TEditor {
public:
    TEditor(TChooser& c, bool narrow) : c_(c), narrow_(narrow) {}

    MapModel Base(uint64_t& nextId)
    {
        MapModel m;
        m.routeFormat = c_.Chance(70) ? 1 : 0;
        const uint32_t templates = c_.Pick(7), keysites = c_.Pick(9), airbases = c_.Pick(6), sams = c_.Pick(9);
        for (uint32_t i = 0; i < templates; ++i)
            m.templates.push_back(NewTemplate(m, nextId));
        for (uint32_t i = 0; i < keysites; ++i)
            m.keysites.push_back(NewKeysite(m, nextId, [](uint64_t) { return true; }));
        for (uint32_t i = 0; i < airbases; ++i)
            m.airbases.push_back({nextId++, {Coord(), Coord(), Name()}});
        for (uint32_t i = 0; i < sams; ++i)
            m.sams.push_back({nextId++, {Coord(), Unique()}});
        return m;
    }

    // `count` edits of every kind. mine(id) says which records existing
    // before may be changed or deleted, and which templates new or moved
    // keysites may name; records this side adds are its own.
    void Edit(MapModel& m, int count, uint64_t& nextId, const std::function<bool(uint64_t)>& mine, bool variants)
    {
        const uint64_t firstNew = nextId;
        const auto own = [&](uint64_t id) { return id >= firstNew || mine(id); };
        for (int e = 0; e < count; ++e) {
            switch (c_.Pick(variants ? 17 : 16)) {
            case 0: Insert(m.sams, MSam{nextId++, {Coord(), Unique()}}); break;
            case 1: Erase(m.sams, own); break;
            case 2:
                if (MSam* s = Any(m.sams, own))
                    Move(s->s.X, s->s.Z);
                break;
            case 3: Insert(m.airbases, MAirbase{nextId++, {Coord(), Coord(), Name()}}); break;
            case 4: Erase(m.airbases, own); break;
            case 5:
                if (MAirbase* a = Any(m.airbases, own))
                    Move(a->a.X, a->a.Z);
                break;
            case 6:
                if (MAirbase* a = Any(m.airbases, own))
                    a->a.ObjectName = Name();
                break;
            case 7: Insert(m.keysites, NewKeysite(m, nextId, own)); break;
            case 8: Erase(m.keysites, own); break;
            case 9:
                if (MKeysite* k = Any(m.keysites, own))
                    Move(k->x, k->z);
                break;
            case 10:
                if (MKeysite* k = Any(m.keysites, own)) {
                    const MKeysite other = NewKeysite(m, nextId, own);
                    --nextId;
                    k->templ = other.templ;
                    k->number = other.number;
                }
                break;
            case 11: Insert(m.templates, NewTemplate(m, nextId)); break;
            case 12: DeleteTemplate(m, own); break;
            case 13:
                if (MTemplate* t = Any(m.templates, own))
                    ChangeTemplate(m, *t);
                break;
            case 14:
            case 15:
                if (MTemplate* t = Any(m.templates, own))
                    EditObjects(*t);
                break;
            case 16:
                // as a save in the other variant and a load: TAVA holds no route objects
                m.routeFormat = 1 - m.routeFormat;
                if (m.routeFormat == 0)
                    for (MTemplate& t : m.templates) {
                        t.t.HasRouteObject = 0;
                        t.t.RouteObject.clear();
                    }
                break;
            }
        }
    }

private:
    TChooser& c_;
    bool narrow_;

    int32_t stamp_ = 1;

    float Coord() { return narrow_ ? float(c_.Pick(3)) : float(int32_t(c_.Pick(2000001)) - 1000000) / 8; }
    // Never a value Coord() gives (those are whole eighths), never the same twice.
    float Unique() { return narrow_ ? Coord() : 0.0625f + float(stamp_++); }
    std::string Name() { return "n" + std::to_string(narrow_ ? int32_t(c_.Pick(3)) : stamp_++); }
    int32_t Type() { return narrow_ ? int32_t(c_.Pick(3)) : 1000 + stamp_++; }
    // x, z or both; z, where stamps go, only to a new stamp.
    void Move(float& x, float& z)
    {
        const uint32_t which = c_.Pick(3);
        if (which != 1)
            x = Coord();
        if (which != 0)
            z = Unique();
    }

    template <class R>
    void Insert(std::vector<R>& list, R r)
    {
        list.insert(list.begin() + c_.Pick(uint32_t(list.size() + 1)), std::move(r));
    }
    template <class R>
    R* Any(std::vector<R>& list, const std::function<bool(uint64_t)>& own)
    {
        std::vector<size_t> mine;
        for (size_t i = 0; i < list.size(); ++i)
            if (own(list[i].id))
                mine.push_back(i);
        return mine.empty() ? nullptr : &list[mine[c_.Pick(uint32_t(mine.size()))]];
    }
    template <class R>
    void Erase(std::vector<R>& list, const std::function<bool(uint64_t)>& own)
    {
        if (R* r = Any(list, own))
            list.erase(list.begin() + (r - list.data()));
    }

    T3DObject NewObject() { return {Coord(), Coord(), float(c_.Pick(360)), Name()}; }

    MTemplate NewTemplate(const MapModel& m, uint64_t& nextId)
    {
        MTemplate t{nextId++, {}, {}};
        t.t.Type = Type();
        t.t.HasAppObject = int32_t(c_.Pick(3)); // 2: a flag as a file may hold it
        t.t.AppObject = t.t.HasAppObject ? Name() : "";
        t.t.HasBaseObject = int32_t(c_.Pick(2));
        t.t.BaseObject = t.t.HasBaseObject ? Name() : "";
        if (m.routeFormat) {
            t.t.HasRouteObject = int32_t(c_.Pick(2));
            t.t.RouteObject = t.t.HasRouteObject ? Name() : "";
        }
        for (uint32_t n = c_.Pick(5), i = 0; i < n; ++i)
            t.objects.push_back(NewObject());
        return t;
    }

    // Names a template it may (one of the side's own), or, now and then, a
    // number that names no template in any version.
    MKeysite NewKeysite(const MapModel& m, uint64_t& nextId, const std::function<bool(uint64_t)>& own)
    {
        MKeysite k{nextId++, 0, c_.Chance(50) ? -1 : 1000, Coord(), Unique()};
        std::vector<uint64_t> allowed;
        for (const MTemplate& t : m.templates)
            if (own(t.id))
                allowed.push_back(t.id);
        if (!allowed.empty() && c_.Chance(85))
            k.templ = allowed[c_.Pick(uint32_t(allowed.size()))];
        return k;
    }

    // As the editor's Delete: refused while a keysite names the template.
    void DeleteTemplate(MapModel& m, const std::function<bool(uint64_t)>& own)
    {
        MTemplate* t = Any(m.templates, own);
        if (!t)
            return;
        for (const MKeysite& k : m.keysites)
            if (k.templ == t->id)
                return;
        m.templates.erase(m.templates.begin() + (t - m.templates.data()));
    }

    void ChangeTemplate(const MapModel& m, MTemplate& t)
    {
        switch (c_.Pick(m.routeFormat ? 5 : 4)) {
        case 0: t.t.Type = Type(); break;
        case 1:
            t.t.HasAppObject = t.t.HasAppObject ? 0 : 1;
            if (t.t.HasAppObject)
                t.t.AppObject = Name();
            break;
        case 2:
            t.t.HasAppObject = 1;
            t.t.AppObject = Name();
            break;
        case 3:
            t.t.HasBaseObject = 1;
            t.t.BaseObject = Name();
            break;
        case 4:
            t.t.HasRouteObject = c_.Chance(70) ? 1 : 0;
            t.t.RouteObject = t.t.HasRouteObject ? Name() : t.t.RouteObject;
            break;
        }
    }

    void EditObjects(MTemplate& t)
    {
        std::vector<T3DObject>& o = t.objects;
        const uint32_t kind = o.empty() ? 0 : c_.Pick(4);
        const size_t i = o.empty() ? 0 : c_.Pick(uint32_t(o.size()));
        switch (kind) {
        case 0: o.insert(o.begin() + c_.Pick(uint32_t(o.size() + 1)), NewObject()); break;
        case 1: o.erase(o.begin() + long(i)); break;
        case 2: Move(o[i].X, o[i].Z); break;
        default: o[i].Name = Name(); break;
        }
    }
};

// What a merge of x and y, both edited from b on records of their own, must
// hold: every record neither deleted, each in the version of the side that
// changed it, and every record either added. Keysites name templates by id.
inline MapModel ExpectedMerge(const MapModel& b, const MapModel& x, const MapModel& y)
{
    MapModel out;
    out.routeFormat = x.routeFormat != b.routeFormat ? x.routeFormat : y.routeFormat;
    const auto section = [](const auto& base, const auto& xs, const auto& ys, auto& into, auto same) {
        std::map<uint64_t, size_t> inX, inY, inBase;
        for (size_t i = 0; i < xs.size(); ++i)
            inX[xs[i].id] = i;
        for (size_t i = 0; i < ys.size(); ++i)
            inY[ys[i].id] = i;
        for (size_t i = 0; i < base.size(); ++i) {
            inBase[base[i].id] = i;
            const auto ix = inX.find(base[i].id), iy = inY.find(base[i].id);
            if (ix == inX.end() || iy == inY.end())
                continue;
            into.push_back(same(xs[ix->second], base[i]) ? ys[iy->second] : xs[ix->second]);
        }
        for (const auto& r : xs)
            if (!inBase.count(r.id))
                into.push_back(r);
        for (const auto& r : ys)
            if (!inBase.count(r.id))
                into.push_back(r);
    };
    const auto sameTemplate = [](const MTemplate& p, const MTemplate& q) {
        if (!SameRecord(p.t, q.t) || p.objects.size() != q.objects.size())
            return false;
        for (size_t i = 0; i < p.objects.size(); ++i)
            if (!SameRecord(p.objects[i], q.objects[i]))
                return false;
        return true;
    };
    section(b.templates, x.templates, y.templates, out.templates, sameTemplate);
    section(b.keysites, x.keysites, y.keysites, out.keysites, [](const MKeysite& p, const MKeysite& q) {
        return p.templ == q.templ && p.number == q.number && SameRecord(TKeysitePlacement{0, p.x, p.z}, {0, q.x, q.z});
    });
    section(b.airbases, x.airbases, y.airbases, out.airbases,
            [](const MAirbase& p, const MAirbase& q) { return SameRecord(p.a, q.a); });
    section(b.sams, x.sams, y.sams, out.sams, [](const MSam& p, const MSam& q) { return SameRecord(p.s, q.s); });
    return out;
}

} // namespace edits
