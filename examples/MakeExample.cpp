// Writes the example map shipped in examples/: a few templates with 3D
// objects and placements of every kind, in the MIRO variant.
//   tessera-make-example OUT.BIN

#include "document/MapFile.h"

#include <cstdio>

namespace {

class PrintEvents : public TMapFileEvents {
public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

// An empty string means the template lacks that object: the flag becomes 0 and the name stays
// empty. Null must not be passed, since the first character is read.
void AddTemplate(TMapLists& d, int32_t type, const char* app, const char* base, const char* route,
                 std::initializer_list<T3DObject> objects)
{
    TPopTemplate t;
    t.Type = type;
    t.HasAppObject = app[0] != 0;
    t.AppObject = app;
    t.HasBaseObject = base[0] != 0;
    t.BaseObject = base;
    t.HasRouteObject = route[0] != 0;
    t.RouteObject = route;
    // Taken before the objects are appended, so each run starts where the last one ended: the
    // first template gets start 0 and count 4, the second start 4 and count 2.
    t.FirstObject = Count(d.list3DObjects);
    t.ObjectCount = int32_t(objects.size());
    d.list3DObjects.insert(d.list3DObjects.end(), objects);
    d.listTemplates.push_back(t);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.BIN\n", argv[0]);
        return 2;
    }
    TMapLists d;
    AddTemplate(d, 1, "city_small_lod", "city_small", "",
                {{0, 0, 0, "townhall"}, {120.5f, -40, 90, "church"}, {-85, 60.25f, 180, "market"},
                 {40, 95, 270, "depot"}});
    AddTemplate(d, 2, "village_lod", "village", "road_village",
                {{0, 0, 45, "farm"}, {30, 30, 135, "barn"}});
    AddTemplate(d, 7, "", "harbour", "",
                {{0, 0, 0, "pier"}, {-150, 20, 0, "crane"}, {-170, 40, 0, "crane"}, {60, -10, 315, "warehouse"},
                 {75, -30, 315, "warehouse"}, {210.75f, 5, 90, "lighthouse"}});
    // With no objects the run is empty and starts at 12, the end of the list.
    AddTemplate(d, 12, "bridge_lod", "", "", {});

    // Every coordinate here is a multiple of 1/8, so float holds it exactly.
    d.listKeysites = {{0, 15240.5f, 8832.25f}, {1, 20110, 9410.75f}, {1, 22780, 11305}, {2, 9950.125f, 4020},
                      {0, 31005, 15555.5f}, {3, 18320, 12100}};
    d.listAirbases = {{12500, 7600.5f, "airbase_north"}, {28450.25f, 14020, "farp_ridge"},
                      {5010, 2990, "carrier_group"}};
    d.listSAMs = {{13010, 7900}, {14100.5f, 8100.25f}, {21000, 9900}, {27990, 13800}, {6020, 3510}};

    PrintEvents events;
    // Format 1 selects MIRO, which keeps the route object "road_village". SaveMap has already
    // shown any failure, so only the exit status is left to set.
    return SaveMap(argv[1], d, 1, events) ? 0 : 1;
}
