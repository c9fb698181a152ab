#pragma once
// The generated large map the benchmarks measure on: 20,000 templates,
// 1,000,000 3D objects, 100,000 keysites, 20,000 airbases, 100,000 SAMs,
// always the same for the same seed.

#include "document/MapDocument.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

inline constexpr int kTemplates = 20000, kObjects = 1000000, kKeysites = 100000, kAirbases = 20000, kSams = 100000;

inline std::string RandomName(std::mt19937& rng, int shortest, int longest)
{
    std::uniform_int_distribution<int> length(shortest, longest), letter('a', 'z');
    std::string s(size_t(length(rng)), 'a');
    for (char& c : s)
        c = char(letter(rng));
    return s;
}

// Every fourth template is used by no keysite, so templates can be deleted.
inline bool KeysitesMayUse(int32_t templateIndex) { return templateIndex % 4 != 3; }

inline TMapLists LargeMap()
{
    std::mt19937 rng(20261215);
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
        t.ObjectCount = cuts[size_t(i)] - previous;
        previous = cuts[size_t(i)];
        for (int k = 0; k < t.ObjectCount; ++k)
            d.list3DObjects.push_back({coord(rng), coord(rng), heading(rng), RandomName(rng, 6, 12)});
        d.listTemplates.push_back(std::move(t));
    }
    std::uniform_int_distribution<int32_t> anyTemplate(0, kTemplates - 1);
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
