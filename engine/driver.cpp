// The spine of the program: the start-up order and the main loop.
#define VARNHOLT_CODE_UNIT 0x0001

#include <memory>
#include <new>

#include "assets/map_file.h"
#include "assets/picture_files.h"
#include "base/call_sites.h"
#include "base/error_numbers.h"
#include "console/ending.h"
#include "console/text.h"
#include "engine/engine.h"
#include "engine/run.h"
#include "engine/world.h"

namespace varnholt {
namespace {

// A zero-filled array for the whole run.
std::unique_ptr<std::int16_t[]> Allocate(Machine& machine, std::size_t words) {
  std::unique_ptr<std::int16_t[]> array(new (std::nothrow) std::int16_t[words]());
  if (array == nullptr) StopWithError(machine, kOutOfMemory, sites::kArrayAllocation);
  return array;
}

// Takes keys until one comes. The first empty poll after a key never sleeps,
// so the program ends exactly at the first empty poll after Esc; from the
// second on, the loop sleeps until the host sees an event.
void PollUntilKey(Machine& machine, World& world) {
  for (int empty_polls = 1;; ++empty_polls) {
    world.LastKey = PollKey(machine);
    if (!world.LastKey.empty()) return;
    if (world.QuitFlag == 1) EndProgram(machine);
    if (empty_polls >= 2) machine.host.WaitForEvent();
  }
}

}  // namespace

void HandleKey(World& world) {
  const std::string& key = world.LastKey;
  if (key == "8") {
    world.PosY = world.PosY + -1;
  } else if (key == "2") {
    world.PosY = world.PosY + 1;
  } else if (key == "4") {
    world.PosX = world.PosX + -1;
  } else if (key == "6") {
    world.PosX = world.PosX + 1;
  } else if (key == "\x1b") {
    world.QuitFlag = 1;
  }
}

void SetUpWorld(Run& run) {
  World& world = run.world;
  world = World{};  // the first values, as World gives them
  world.MapBuffer = Allocate(run.machine, kMapBufferWords);
  world.TileImages = Allocate(run.machine, kBlockWords * kTileSlots);
  world.ManImages = Allocate(run.machine, kBlockWords * kManSlots);
}

void RunProgram(Run& run) {
  Machine& machine = run.machine;
  World& world = run.world;
  StartUpSettings(machine);

  SetUpWorld(run);

  LoadMap(machine, world);
  LoadTiles(machine, world);
  LoadMan(machine, world);

  TitleScreen(machine);

  ClearScreen(machine, sites::kClearAfterTitle);
  SetScreenMode(machine, 13, sites::kGraphicsMode);

  for (;;) {
    DrawView(run);
    DrawMan(run);
    PollUntilKey(machine, world);
    HandleKey(world);
  }
}

}  // namespace varnholt
