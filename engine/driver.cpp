// The spine of the program: the start-up order and the main loop.
#define VARNHOLT_CODE_UNIT 0x0001

#include <memory>
#include <new>

#include "assets/map_file.h"
#include "assets/picture_files.h"
#include "base/error_numbers.h"
#include "console/console.h"
#include "console/ending.h"
#include "engine/engine.h"
#include "engine/world.h"

namespace varnholt {
namespace {

// A zero-filled array for the whole run.
std::unique_ptr<std::int16_t[]> Allocate(std::size_t words) {
  std::unique_ptr<std::int16_t[]> array(new (std::nothrow) std::int16_t[words]());
  if (array == nullptr) StopWithError(kOutOfMemory);
  return array;
}

// Takes keys until one comes. The first empty poll after a key never sleeps,
// so the program ends exactly at the first empty poll after Esc; from the
// second on, the loop sleeps until the host sees an event.
void PollUntilKey(World& world) {
  for (int empty_polls = 1;; ++empty_polls) {
    world.LastKey = PollKey();
    if (!world.LastKey.empty()) return;
    if (world.QuitFlag == 1) EndProgram();
    if (empty_polls >= 2) TheHost().WaitForEvent();
  }
}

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

}  // namespace

void SetUpWorld() {
  World& world = TheWorld();
  world.QuitFlag = 0;
  world.PosX = 6;
  world.PosY = 6;
  world.ManScreenX = 151.5F;
  world.ManScreenY = 91.5F;
  world.MapFileName = "map.bsv";
  world.LastKey.clear();
  world.MapBuffer = Allocate(kMapBufferWords);
  world.TileImages = Allocate(kBlockWords * kTileSlots);
  world.ManImages = Allocate(kBlockWords * kManSlots);
}

void RunProgram() {
  StartUpSettings();

  SetUpWorld();

  LoadMap();
  LoadTiles();
  LoadMan();

  TitleScreen();

  ClearScreen();
  SetScreenMode(13);

  World& world = TheWorld();
  for (;;) {
    DrawView();
    DrawMan();
    PollUntilKey(world);
    HandleKey(world);
  }
}

}  // namespace varnholt
