/*
 * Derives an edited copy of a base map for one side of a merge, repeatably, from a seed that
 * depends on the side. MergeSide first splits the templates into separate entries that own their
 * objects, edits those, and then joins them again with new object runs and template numbers. The
 * placement lists go through Pick, which chooses records the side may touch, and Edited, which
 * applies the changes in one pass. Templates must be finished before keysites, whose template
 * numbers are translated through the resulting table.
 */
#include "bench/MergeEdits.h"
#include "bench/MapGenerator.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace bench {

namespace {

// `count` different indices below n for which ok(i) holds, in random order.
std::vector<size_t> Pick(std::mt19937& rng, size_t n, int count, const std::function<bool(size_t)>& ok)
{
    // The set turns away repeats while the vector keeps the random order, which lets callers cut
    // the result into deletions and changes by position. At least `count` indices must pass ok, or
    // the loop does not end.
    std::set<size_t> seen;
    std::vector<size_t> out;
    while (int(out.size()) < count) {
        const size_t i = rng() % n;
        if (ok(i) && seen.insert(i).second)
            out.push_back(i);
    }
    return out;
}

// Whole numbers from -200000 to 200000, both included. The remainder is made signed before the
// subtraction, which would wrap around in unsigned arithmetic.
float Coord(std::mt19937& rng) { return float(int32_t(rng() % 400001) - 200000); }

// Deletes the records at `gone`, changes those at `changed`, and adds
// `adds` new ones at random places.
template <class List, class Change, class Make>
List Edited(const List& base, std::mt19937& rng, const std::vector<size_t>& gone,
                      const std::vector<size_t>& changed, int adds, Change change, Make make)
{
    const std::set<size_t> goneSet(gone.begin(), gone.end()), changedSet(changed.begin(), changed.end());
    // Each entry is a gap: i means before base[i], and base.size() means the end. A multiset,
    // because two additions may draw the same gap.
    std::multiset<size_t> addAt;
    for (int i = 0; i < adds; ++i)
        addAt.insert(rng() % (base.size() + 1));
    List out;
    out.reserve(base.size() + size_t(adds));
    // Runs one step past the last record so that additions at the end are made too. With three
    // records, additions at 0 and 3 and record 1 gone, the result is new, base[0], base[2], new.
    for (size_t i = 0; i <= base.size(); ++i) {
        for (size_t n = addAt.count(i); n > 0; --n)
            out.push_back(make());
        if (i == base.size())
            break;
        if (goneSet.count(i))
            continue;
        out.push_back(base[i]);
        // The callback gets the index in base, not the place in out, which deletions and additions
        // have shifted.
        if (changedSet.count(i))
            change(out.back(), i);
    }
    return out;
}

} // namespace

TMapLists MergeSide(const TMapLists& base, int side)
{
    std::mt19937 rng(uint32_t(8086 + side));
    const auto mine = [side](size_t i) { return int(i % 2) == side; };
    // Templates: side 0 has those at 0..3 of every 8, side 1 those at 4..7.
    const auto mineTemplate = [side](size_t i) { return (i % 8 < 4) == (side == 0); };
    // The side is part of the name, so the two sides can't make up the same one.
    const auto name = [&](const char* what) { return std::string(what) + std::to_string(side) + "-" + std::to_string(rng() % 100000); };

    struct Template {
        TPopTemplate t;
        std::vector<T3DObject> objects;
        int64_t was; // index in base, -1 for a new one
    };
    std::vector<Template> templates;
    templates.reserve(base.listTemplates.size() + 3);
    for (size_t i = 0; i < base.listTemplates.size(); ++i) {
        const TPopTemplate& t = base.listTemplates[i];
        const auto first = base.list3DObjects.begin() + t.FirstObject;
        // A negative ObjectCount is taken as no objects, since the range would otherwise end
        // before it starts.
        templates.push_back({t, std::vector<T3DObject>(first, first + std::max(t.ObjectCount, 0)), int64_t(i)});
    }
    // Kept from before the deletions and additions: the keysites below still use base numbering.
    const size_t nTemplates = templates.size();
    const auto withObjects = [&](size_t i) { return mineTemplate(i) && templates[i].objects.size() > 2; };

    // 20 edits of 3D objects: 8 moved, 7 renamed, 3 added, 2 deleted.
    const std::vector<size_t> objectTemplates = Pick(rng, nTemplates, 20, withObjects);
    for (size_t e = 0; e < objectTemplates.size(); ++e) {
        std::vector<T3DObject>& objects = templates[objectTemplates[e]].objects;
        const size_t k = rng() % objects.size();
        if (e < 8)
            objects[k].X += 1;
        else if (e < 15)
            objects[k].Name = name("object");
        else if (e < 18)
            objects.insert(objects.begin() + long(k), T3DObject{Coord(rng), Coord(rng), 90, name("new-object")});
        else
            objects.erase(objects.begin() + long(k));
    }
    // 10 edits of templates: 4 types changed, 3 deleted (none that a
    // keysite names), 3 added: one in the middle, two at the end.
    for (size_t i : Pick(rng, nTemplates, 4, [&](size_t i) {
             return mineTemplate(i) && std::find(objectTemplates.begin(), objectTemplates.end(), i) == objectTemplates.end();
         }))
        templates[i].t.Type += 1000;
    // Type 1000 or more marks a template retyped just above, as generated types stay below 100.
    // Deletable indices leave remainder 3 or 7 when divided by 8, so side 0 gets the first kind
    // and side 1 the second; a split by odd and even would give them all to side 1.
    std::vector<size_t> deleted = Pick(rng, nTemplates, 3, [&](size_t i) {
        return mineTemplate(i) && !KeysitesMayUse(int32_t(i))
            && std::find(objectTemplates.begin(), objectTemplates.end(), i) == objectTemplates.end()
            && templates[i].t.Type < 1000;
    });
    // Highest index first, so that an erase does not shift the ones still to be erased.
    std::sort(deleted.rbegin(), deleted.rend());
    for (size_t i : deleted)
        templates.erase(templates.begin() + long(i));
    const auto newTemplate = [&] {
        TPopTemplate t;
        t.Type = 7;
        t.HasAppObject = 1;
        t.AppObject = name("template");
        return Template{t, {{Coord(rng), Coord(rng), 0, name("o")}, {Coord(rng), Coord(rng), 180, name("o")}}, -1};
    };
    // From 20,000 templates, less 3 deleted, side 0 inserts at 6665 and side 1 at 6766, so the two
    // additions don't share a place.
    templates.insert(templates.begin() + long(templates.size() / 3 + size_t(side) * 101), newTemplate());
    templates.push_back(newTemplate());
    templates.push_back(newTemplate());

    TMapLists d;
    std::vector<int32_t> now(nTemplates, -1); // base template -> its place here
    d.listTemplates.reserve(templates.size());
    d.list3DObjects.reserve(base.list3DObjects.size() + 8);
    for (Template& t : templates) {
        if (t.was >= 0)
            now[size_t(t.was)] = Count(d.listTemplates);
        t.t.FirstObject = Count(d.list3DObjects);
        t.t.ObjectCount = Count(t.objects);
        d.list3DObjects.insert(d.list3DObjects.end(), t.objects.begin(), t.objects.end());
        d.listTemplates.push_back(t.t);
    }

    // 20 keysite edits: 8 moved, 6 deleted, 6 added; the rest renumbered.
    const std::vector<size_t> keysites = Pick(rng, base.listKeysites.size(), 14, mine);
    d.listKeysites = Edited(
        base.listKeysites, rng, {keysites.begin(), keysites.begin() + 6}, {keysites.begin() + 6, keysites.end()}, 6,
        [](TKeysitePlacement& k, size_t) { k.X += 1; },
        [&] {
            // Drawn in base numbering, because the loop below translates new and old keysites
            // alike.
            int32_t t;
            do
                t = int32_t(rng() % nTemplates);
            while (!KeysitesMayUse(t));
            return TKeysitePlacement{t, Coord(rng), Coord(rng)};
        });
    // In a generated map no keysite names a deleted template, so the -1 entries of the table are
    // not reached.
    for (TKeysitePlacement& k : d.listKeysites)
        k.Template = now[size_t(k.Template)];

    // 20 airbase edits: 6 renamed, 5 moved, 5 deleted, 4 added.
    const std::vector<size_t> airbases = Pick(rng, base.listAirbases.size(), 16, mine);
    // Of the 16 picks, 0 to 4 are deleted, 5 to 10 renamed and 11 to 15 moved.
    const std::set<size_t> renamed(airbases.begin() + 5, airbases.begin() + 11);
    d.listAirbases = Edited(
        base.listAirbases, rng, {airbases.begin(), airbases.begin() + 5}, {airbases.begin() + 5, airbases.end()}, 4,
        [&](TAirbasePlacement& a, size_t i) {
            if (renamed.count(i))
                a.ObjectName = name("airbase");
            else
                a.Z += 1;
        },
        [&] { return TAirbasePlacement{Coord(rng), Coord(rng), name("airbase")}; });

    // 30 SAM edits: 15 moved, 7 deleted, 8 added.
    const std::vector<size_t> sams = Pick(rng, base.listSAMs.size(), 22, mine);
    d.listSAMs = Edited(
        base.listSAMs, rng, {sams.begin(), sams.begin() + 7}, {sams.begin() + 7, sams.end()}, 8,
        [&](TSamPlacement& s, size_t) { s.X = Coord(rng), s.Z = Coord(rng); },
        [&] { return TSamPlacement{Coord(rng), Coord(rng)}; });
    return d;
}

} // namespace bench
