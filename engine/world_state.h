// The world state of the engine, kept for the whole run.
#pragma once

#include <string>

namespace varnholt {

extern float QuitFlag;
extern float PosX;        // map column of the centre cell, 7 to 312 once drawn
extern float PosY;        // map row of the centre cell, 6 to 193 once drawn
extern float ManScreenX;  // screen x of the figure and the middle tile
extern float ManScreenY;
extern std::string MapFileName;
extern std::string LastKey;

}  // namespace varnholt
