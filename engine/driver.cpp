// The spine of the program: the start-up order and the main loop.
#include <memory>
#include <new>

#include "assets/file_services.h"
#include "assets/map_file.h"
#include "assets/picture_files.h"
#include "console/console.h"
#include "console/ending.h"
#include "engine/engine.h"
#include "engine/world_state.h"
#include "host/error_numbers.h"

namespace varnholt {
namespace {

// The arrays live for the whole run. The holders only let a test run the
// program again in the same process without leaking the previous run's.
std::unique_ptr<std::int16_t[]> map_storage;
std::unique_ptr<std::int16_t[]> tile_storage;
std::unique_ptr<std::int16_t[]> man_storage;

std::int16_t* Allocate(std::unique_ptr<std::int16_t[]>& holder, std::size_t words) {
  holder.reset(new (std::nothrow) std::int16_t[words]());
  if (holder == nullptr) StopWithError(kOutOfMemory);
  return holder.get();
}

void SetWorldState() {
  QuitFlag = 0;
  PosX = 6;
  PosY = 6;
  ManScreenX = 151.5F;
  ManScreenY = 91.5F;
  MapFileName = "map.bsv";
  LastKey.clear();
}

// Takes keys until one comes. The first empty poll after a key never sleeps,
// so the program ends exactly at the first empty poll after Esc; from the
// second on, the loop sleeps until the host sees an event.
void PollUntilKey() {
  for (int empty_polls = 1;; ++empty_polls) {
    LastKey = PollKey();
    if (!LastKey.empty()) return;
    if (QuitFlag == 1) EndProgram();
    if (empty_polls >= 2) TheHost().WaitForEvent();
  }
}

void HandleKey() {
  if (LastKey == "8") {
    PosY = PosY + -1;
  } else if (LastKey == "2") {
    PosY = PosY + 1;
  } else if (LastKey == "4") {
    PosX = PosX + -1;
  } else if (LastKey == "6") {
    PosX = PosX + 1;
  } else if (LastKey == "\x1b") {
    QuitFlag = 1;
  }
}

}  // namespace

void RunProgram() {
  ResetConsole();
  ResetFileTable();
  StartUpSettings();

  SetWorldState();
  MapBuffer = Allocate(map_storage, kMapBufferWords);
  TileImages = Allocate(tile_storage, kBlockWords * kTileSlots);
  ManImages = Allocate(man_storage, kBlockWords * kManSlots);

  LoadMap();
  LoadTiles();
  LoadMan();

  TitleScreen();

  ClearScreen();
  SetScreenMode(13);

  for (;;) {
    DrawView();
    DrawMan();
    PollUntilKey();
    HandleKey();
  }
}

}  // namespace varnholt
