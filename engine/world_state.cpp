/*
 * Defines the single shared copy of the engine's state, with starting values.
 */
#include "engine/world_state.h"

namespace varnholt {

float QuitFlag = 0;
float PosX = 6;
float PosY = 6;
float ManScreenX = 151.5F;
float ManScreenY = 91.5F;
std::string MapFileName = "map.bsv";
std::string LastKey;

}  // namespace varnholt
