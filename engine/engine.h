// The engine's routines: the program itself, the view window, the keyboard
// poll and the title page. Each takes the smallest part of the run that
// holds what it uses: the run, its machine or its world (engine/run.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/machine.h"
#include "engine/world.h"

namespace varnholt {

struct Run;

// The whole program on the run, once per run: start-up settings, world
// state, loading, the title page, the graphics screen and the main loop. It
// never returns: the program ends inside EndProgram or StopWithError.
[[noreturn]] void RunProgram(Run& run);

// Steps 1 to 3 of the start-up: the world state's first values, then
// MapBuffer, TileImages and ManImages allocated and zero-filled (error 7 when
// memory runs out).
void SetUpWorld(Run& run);

// The key dispatch of the main loop: LastKey moves the position one cell or
// sets QuitFlag; any other key changes nothing.
void HandleKey(World& world);

// Limits the position, prints the status lines and draws the 143 tiles.
void DrawView(Run& run);
// The cell's tile number, from MapBuffer at (x + 320 * y) modulo 65,536.
void GetTile(const World& world, const std::int16_t& x, const std::int16_t& y, float& tile);
// The figure's mask with And, then the figure with Or, over the centre tile.
void DrawMan(Run& run);

// At most one pending key, without waiting: empty, one character, or the
// character 0 followed by the scan code of an extended key.
std::string PollKey(Machine& machine);

// The title page, its pause and the key that ends it.
void TitleScreen(Machine& machine);
// The column from which a title of `length` characters is centred on the
// 80-column page: 40 minus half the length, halves to even.
int TitleColumn(std::size_t length);
// Returns at the T-th timer tick after the call, or at a key going down.
void PauseForKey(Machine& machine, std::int32_t seconds);
// T for a pause of `seconds`, or 0 when no time-out is armed.
std::uint32_t PauseTicks(std::int32_t seconds);

}  // namespace varnholt
