#pragma once
// What the map window needs from the window that owns the document. The map
// knows nothing of that window; its owner implements this and wires it up.

#include "document/GroupSteps.h"

#include <cstdint>

class TMapHost {
public:
    virtual ~TMapHost() = default;

    virtual const TMapLists& MapDocument() const = 0;
    // A click on a mark: select the record's line as a user's click would.
    virtual void MapPlacementClicked(TPlacementKind kind, int32_t index) = 0;
    // A finished drag: set X and Z as an Edit that typed them would. Returns
    // whether the document changed.
    virtual bool MapMovePlacement(TPlacementKind kind, int32_t index, float x, float z) = 0;
    // A finished drag of many: move them all by (dx, dz) as one step.
    virtual bool MapMovePlacements(const TPlacementSet& set, float dx, float dz) = 0;
};
