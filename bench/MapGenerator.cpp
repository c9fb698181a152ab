/*
 * Makes a synthetic map of a chosen scale from a seeded random generator, writes a map out as
 * bytes, and checks a map's record counts. ScaledMap draws everything from one generator, so
 * adding, removing or reordering a draw changes the records made after it. Objects are appended
 * template by template, which makes each template's objects one consecutive run given by
 * FirstObject and ObjectCount. MiroBytes follows those runs to write the objects inside their
 * template.
 */
#include "bench/MapGenerator.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace bench {

namespace {

std::string RandomName(std::mt19937& rng, int shortest, int longest)
{
    std::uniform_int_distribution<int> length(shortest, longest), letter('a', 'z');
    std::string s(size_t(length(rng)), 'a');
    for (char& c : s)
        c = char(letter(rng));
    return s;
}

class Encoder {
public:
    void Int(int32_t v)
    {
        // Shifting an unsigned copy keeps negative values well defined. The low byte goes first:
        // 20000 (0x4E20) becomes 20 4E 00 00, and -20000 becomes E0 B1 FF FF.
        const auto u = uint32_t(v);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(char((u >> shift) & 0xff));
    }
    void Float(float f)
    {
        // Copies the bits instead of converting the value, so 1.0f is written as 0x3F800000, not
        // as 1.
        uint32_t u = 0;
        std::memcpy(&u, &f, 4);
        Int(int32_t(u));
    }
    void Name(std::string_view s)
    {
        Int(int32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    std::vector<char> bytes;
};

} // namespace

// Refuses 3, 7, 11 and so on. MergeSide takes its template deletions from these indices, so
// changing the rule here changes what it can delete.
bool KeysitesMayUse(int32_t templateIndex) { return templateIndex % 4 != 3; }

TMapLists LargeMap() { return ScaledMap(1); }

TMapLists ScaledMap(int scale)
{
    // The bench:: prefix is needed: without it each local would be initialised from itself.
    const int kTemplates = bench::kTemplates * scale, kObjects = bench::kObjects * scale,
              kKeysites = bench::kKeysites * scale, kAirbases = bench::kAirbases * scale,
              kSams = bench::kSams * scale;
    std::mt19937 rng(20261215 + uint32_t(scale - 1));
    std::uniform_real_distribution<float> coord(-200000, 200000), heading(0, 360);
    TMapLists d;

    // Run lengths: the gaps between sorted random cuts of 0..kObjects, so
    // they vary (a few are empty) and add up to exactly kObjects.
    std::vector<int> cuts(kTemplates - 1);
    std::uniform_int_distribution<int> cut(0, kObjects);
    for (int& c : cuts)
        c = cut(rng);
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(kObjects);

    d.listTemplates.reserve(kTemplates);
    d.list3DObjects.reserve(kObjects);
    std::uniform_int_distribution<int> type(0, 99), flag(0, 2);
    int previous = 0;
    for (int i = 0; i < kTemplates; ++i) {
        TPopTemplate t;
        t.Type = type(rng);
        t.HasAppObject = 1;
        t.AppObject = RandomName(rng, 6, 14);
        t.HasBaseObject = flag(rng) != 0;
        if (t.HasBaseObject)
            t.BaseObject = RandomName(rng, 6, 14);
        t.HasRouteObject = flag(rng) == 0;
        if (t.HasRouteObject)
            t.RouteObject = RandomName(rng, 6, 14);
        t.FirstObject = Count(d.list3DObjects);
        // With 4 templates and 10 objects, sorted cuts 3, 3, 8 and the appended 10 give counts 3,
        // 0, 5, 2. Unsorted cuts would give negative counts.
        t.ObjectCount = cuts[size_t(i)] - previous;
        previous = cuts[size_t(i)];
        for (int k = 0; k < t.ObjectCount; ++k)
            d.list3DObjects.push_back({coord(rng), coord(rng), heading(rng), RandomName(rng, 6, 12)});
        d.listTemplates.push_back(std::move(t));
    }
    std::uniform_int_distribution<int32_t> anyTemplate(0, kTemplates - 1);
    // Counts the keysites accepted, not the draws, so refused templates don't leave the list
    // short.
    while (Count(d.listKeysites) < kKeysites) {
        const int32_t t = anyTemplate(rng);
        if (KeysitesMayUse(t))
            d.listKeysites.push_back({t, coord(rng), coord(rng)});
    }
    for (int i = 0; i < kAirbases; ++i)
        d.listAirbases.push_back({coord(rng), coord(rng), RandomName(rng, 8, 16)});
    for (int i = 0; i < kSams; ++i)
        d.listSAMs.push_back({coord(rng), coord(rng)});
    return d;
}

std::vector<char> MiroBytes(const TMapLists& d)
{
    Encoder e;
    // The template count is written negated, -20000 for the large map; the other three counts are
    // written as they are.
    e.Int(-Count(d.listTemplates));
    for (const TPopTemplate& t : d.listTemplates) {
        e.Int(t.ObjectCount);
        e.Int(t.Type);
        e.Int(t.HasAppObject);
        if (t.HasAppObject)
            e.Name(t.AppObject);
        e.Int(t.HasBaseObject);
        if (t.HasBaseObject)
            e.Name(t.BaseObject);
        e.Int(t.HasRouteObject);
        if (t.HasRouteObject)
            e.Name(t.RouteObject);
        for (int32_t k = 0; k < t.ObjectCount; ++k) {
            // FirstObject itself is not written: an object's place follows from the order of the
            // templates and their counts.
            const T3DObject& o = d.list3DObjects[size_t(t.FirstObject + k)];
            e.Float(o.X);
            e.Float(o.Z);
            e.Float(o.Heading);
            e.Name(o.Name);
        }
    }
    e.Int(Count(d.listKeysites));
    for (const TKeysitePlacement& k : d.listKeysites) {
        e.Int(k.Template);
        e.Float(k.X);
        e.Float(k.Z);
    }
    e.Int(Count(d.listAirbases));
    for (const TAirbasePlacement& a : d.listAirbases) {
        e.Float(a.X);
        e.Float(a.Z);
        e.Name(a.ObjectName);
    }
    e.Int(Count(d.listSAMs));
    for (const TSamPlacement& s : d.listSAMs) {
        e.Float(s.X);
        e.Float(s.Z);
    }
    // A member of a local is not moved by a plain return, so without std::move the whole buffer
    // would be copied.
    return std::move(e.bytes);
}

bool HasLargeMapShape(const TMapLists& d) { return HasScaledShape(d, 1); }

bool HasScaledShape(const TMapLists& d, int scale)
{
    return Count(d.listTemplates) == kTemplates * scale && Count(d.list3DObjects) == kObjects * scale
        && Count(d.listKeysites) == kKeysites * scale && Count(d.listAirbases) == kAirbases * scale
        && Count(d.listSAMs) == kSams * scale;
}

} // namespace bench
