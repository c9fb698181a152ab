#pragma once
// Inside the map merge (MapMerge.cpp): records seen field by field, and the
// three-way merge of one section of plain records (3D objects, keysites,
// airbases, SAMs) through an access object that reads the three versions
// and writes the merged records.

#include "interchange/MapMerge.h"
#include "interchange/SequenceMerge.h"

#include <array>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace interchange::merge {

enum TSide : uint8_t { kBase, kOurs, kTheirs };
inline const char* SideName(TSide s) { return s == kBase ? "the base" : s == kOurs ? "ours" : "theirs"; }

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
    static TValue OfName(std::string_view n) { return {Name, 0, SavedName(n)}; }
    friend bool operator==(const TValue& a, const TValue& b) { return a.kind == b.kind && a.i == b.i && a.s == b.s; }
};

inline std::string ValueText(const TValue& v)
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

inline uint32_t FloatBits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Floats by their bits (NaN payloads and -0 are bytes of their own); inline,
// since the alignment compares millions of them.
inline bool SameFloat(float a, float b) { return FloatBits(a) == FloatBits(b); }

// Names as the save writes them: equal strings (nearly always) need no
// search for a NUL.
inline bool SameName(std::string_view a, std::string_view b) { return a == b || SavedName(a) == SavedName(b); }

constexpr size_t kMaxFields = 7;
using TValues = std::array<TValue, kMaxFields>;

// Which side each field of a record changed on both sides comes from, and
// the fields both changed to different values.
struct TFieldChoice {
    std::array<bool, kMaxFields> theirs{};
    std::vector<size_t> conflicts;
};

inline TFieldChoice ChooseFields(size_t n, const TValues& b, const TValues& o, const TValues& t)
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
        return SameFloat(a.X, b.X) && SameFloat(a.Z, b.Z) && SameFloat(a.Heading, b.Heading) && SameName(a.Name, b.Name);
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
        return SameFloat(a.X, b.X) && SameFloat(a.Z, b.Z) && SameName(a.ObjectName, b.ObjectName);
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
    static bool Same(const Rec& a, const Rec& b) { return SameFloat(a.X, b.X) && SameFloat(a.Z, b.Z); }
    static void Copy(Rec& d, const Rec& s, size_t f)
    {
        if (f == 0)
            d.X = s.X;
        else
            d.Z = s.Z;
    }
};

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

inline TPending NewPending(TMergeConflict::Kind kind, TSection section, const TMergeStep& s, const TLabeler& label)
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

// A whole record list read as the three versions' input, for lists that
// are not one block.
template <class List>
struct TListInput {
    const List* list;
    size_t size() const { return list->size(); }
    const auto& operator[](size_t i) const { return (*list)[i]; }
    auto begin() const { return list->begin(); }
};

// Plain records of one section in the three versions, and the list the
// merged ones go to.
template <class T, class Out, class In = std::span<const typename T::Rec>>
class TPlainAccess {
public:
    using Rec = typename T::Rec;
    static constexpr size_t kFields = T::kFields;
    static constexpr const std::string_view* kNames = T::kNames;

    TPlainAccess(In b, In o, In t, Out& out)
        : in_{b, o, t}, out_(out)
    {
    }
    size_t Size(TSide s) const { return in_[s].size(); }
    bool Same(TSide s, size_t i, TSide u, size_t j) const { return T::Same(in_[s][i], in_[u][j]); }
    void Fields(TSide s, size_t i, TValues& v) const { T::Fields(in_[s][i], v); }
    std::string Text(TSide s, size_t i, size_t f) const
    {
        TValues v;
        Fields(s, i, v);
        return ValueText(v[f]);
    }
    const Rec& Get(TSide s, size_t i) const { return in_[s][i]; }
    void CopyField(Rec& d, TSide s, size_t i, size_t f) const { T::Copy(d, in_[s][i], f); }
    void Put(const Rec& r, const TMergeStep&) { out_.push_back(r); }
    void PutOurs(size_t from, size_t n) { out_.insert(out_.end(), in_[kOurs].begin() + long(from), in_[kOurs].begin() + long(from + n)); }
    size_t Merged() const { return out_.size(); }

private:
    In in_[3];
    Out& out_;
};

// The three-way merge of one section: a.Same, a.Fields and a.Get read the
// versions, a.Put and a.PutOurs write the merged records.
template <class A>
void MergeSection(A& a, TSection section, TMergeResolution how, const TLabeler& label, std::vector<TPending>& conflicts,
                  int64_t entry = -1)
{
    using Rec = typename A::Rec;
    constexpr size_t n = A::kFields;
    const auto alike = [&](TSide s, size_t i, TSide u, size_t j) {
        TValues v, w;
        a.Fields(s, i, v);
        a.Fields(u, j, w);
        int same = 0;
        for (size_t f = 0; f < n; ++f)
            same += v[f] == w[f];
        return same;
    };
    const auto align = [&](TSide s) {
        return AlignSide(
            a.Size(kBase), a.Size(s), [&](size_t i, size_t j) { return a.Same(kBase, i, s, j); },
            [&](size_t i, size_t j) { return alike(kBase, i, s, j); });
    };
    const TSideAlignment ours = align(kOurs), theirs = align(kTheirs);
    const auto step = [&](const TMergeStep& s) {
        switch (s.kind) {
        case TMergeStep::TakeOurs:
        case TMergeStep::AddedOurs:
        case TMergeStep::AddedBoth: a.Put(a.Get(kOurs, size_t(s.ours)), s); break;
        case TMergeStep::TakeTheirs:
        case TMergeStep::AddedTheirs: a.Put(a.Get(kTheirs, size_t(s.theirs)), s); break;
        case TMergeStep::DeletedQuietly: break;
        case TMergeStep::DeletedOurs:
        case TMergeStep::DeletedTheirs: {
            const bool oursDeleted = s.kind == TMergeStep::DeletedOurs;
            const TSide keeper = oursDeleted ? kTheirs : kOurs;
            const size_t k = size_t(s.base), i = size_t(oursDeleted ? s.theirs : s.ours);
            TPending p = NewPending(oursDeleted ? TMergeConflict::DeletedOurs : TMergeConflict::DeletedTheirs, section,
                                    s, label);
            p.entry = entry;
            TValues vk, vb;
            a.Fields(keeper, i, vk);
            a.Fields(kBase, k, vb);
            for (size_t f = 0; f < n; ++f)
                if (!(vk[f] == vb[f])) {
                    const std::string now = a.Text(keeper, i, f);
                    p.c.values.push_back(
                        {std::string(A::kNames[f]), a.Text(kBase, k, f), oursDeleted ? "" : now, oursDeleted ? now : ""});
                }
            if (oursDeleted ? how != TMergeResolution::Ours : how != TMergeResolution::Theirs) {
                p.first = int64_t(a.Merged());
                p.count = 1;
                a.Put(a.Get(keeper, i), s);
            }
            conflicts.push_back(std::move(p));
            break;
        }
        case TMergeStep::ChangedBoth: {
            const size_t k = size_t(s.base), j = size_t(s.ours), l = size_t(s.theirs);
            TValues vb, vo, vt;
            a.Fields(kBase, k, vb);
            a.Fields(kOurs, j, vo);
            a.Fields(kTheirs, l, vt);
            const TFieldChoice choice = ChooseFields(n, vb, vo, vt);
            Rec merged = a.Get(kOurs, j);
            for (size_t f = 0; f < n; ++f)
                if (choice.theirs[f])
                    a.CopyField(merged, kTheirs, l, f);
            if (choice.conflicts.empty()) {
                a.Put(merged, s);
                break;
            }
            TPending p = NewPending(TMergeConflict::Field, section, s, label);
            p.entry = entry;
            Rec theirsVersion = merged;
            for (size_t f : choice.conflicts) {
                p.c.values.push_back(
                    {std::string(A::kNames[f]), a.Text(kBase, k, f), a.Text(kOurs, j, f), a.Text(kTheirs, l, f)});
                a.CopyField(theirsVersion, kTheirs, l, f);
            }
            p.first = int64_t(a.Merged());
            p.count = how == TMergeResolution::Union ? 2 : 1;
            a.Put(how == TMergeResolution::Theirs ? theirsVersion : merged, s);
            if (how == TMergeResolution::Union)
                a.Put(theirsVersion, s);
            conflicts.push_back(std::move(p));
            break;
        }
        }
    };
    MergeSequences(
        a.Size(kBase), ours, theirs, [&](size_t i, size_t j) { return a.Same(kOurs, i, kTheirs, j); },
        [&](size_t, size_t o, size_t, size_t count) { a.PutOurs(o, count); }, step);
}

} // namespace interchange::merge
