#pragma once
// The large map the benchmarks run on, far larger than real ones: 20,000
// templates, 1,000,000 3D objects, 100,000 keysites, 20,000 airbases and
// 100,000 SAMs. Always the same map (a fixed seed); Qt-free, so any program
// that links the core can make it.

#include "document/MapDocument.h"

#include <cstdint>
#include <vector>

namespace bench {

constexpr int kTemplates = 20000, kObjects = 1000000, kKeysites = 100000, kAirbases = 20000, kSams = 100000;
// The scale of the map ten times larger that the growth figures use.
constexpr int kLarger = 10;

// Every fourth template is used by no keysite, so templates can be deleted.
bool KeysitesMayUse(int32_t templateIndex);

TMapLists LargeMap();

// The same kind of map with `scale` times as many records of each kind (its
// own fixed seed): scale 10 is the map ten times larger of the growth figures.
TMapLists ScaledMap(int scale);
bool HasScaledShape(const TMapLists& d, int scale);

// The MIRO file of d, encoded here rather than by the editor's writer, so
// that loading it checks the reader against an independent encoding.
std::vector<char> MiroBytes(const TMapLists& d);

// Whether d has as many records of each kind as the large map.
bool HasLargeMapShape(const TMapLists& d);

} // namespace bench
