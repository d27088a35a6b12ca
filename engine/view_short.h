// The view window and the player figure by the console's short route for
// 16 x 16 blocks (console/block16.h), beside DrawView's and DrawMan's own
// loops of PutImage calls.
//
// Each returns true when it has drawn everything the general route would
// have drawn, byte for byte, with the same graphics state left behind; and
// false when the short route does not apply, after which the caller draws
// the same thing by the general route. A window that meets a cell above 3
// returns false before it draws a tile: the general route draws the tiles
// up to that cell and stops there with its own error and failing address.
//
// Where the tiles and the figure land is kept by the run's world
// (engine/window_placements.h) and worked out again when the figure's
// place or the clip rectangle changes.
#pragma once

namespace varnholt {

struct Run;

bool DrawWindowShort(Run& run);
bool DrawManShort(Run& run);

#ifdef VARNHOLT_ROUTE_SWITCH
// Only in the engine that tests/engine/short_route_test.cpp builds: set, the
// short routes decline and the general ones draw.
extern bool GeneralRoutesOnly;
#endif

}  // namespace varnholt
