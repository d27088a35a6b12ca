// The view window: 13 x 11 tiles around the centre cell, the status lines
// and the player figure.
#define VARNHOLT_CODE_UNIT 0x0002

#include <cstdint>

#include "assets/map_file.h"
#include "assets/picture_files.h"
#include "base/call_sites.h"
#include "console/graphics.h"
#include "console/text.h"
#include "engine/engine.h"
#include "engine/run.h"
#include "engine/view_short.h"
#include "format/rounding.h"

namespace varnholt {
namespace {

std::int16_t ToWord(float value) {
  return static_cast<std::int16_t>(static_cast<int>(RoundHalfEven(value)));
}

}  // namespace

void DrawView(Run& run) {
  World& world = run.world;
  Machine& machine = run.machine;
  if (world.PosX < kMinPosX) world.PosX = kMinPosX;
  if (world.PosY < kMinPosY) world.PosY = kMinPosY;
  if (world.PosX > kMaxPosX) world.PosX = kMaxPosX;
  if (world.PosY > kMaxPosY) world.PosY = kMaxPosY;
  MoveCursor(machine, 1, 1, sites::kStatusCursorX);
  PrintText(machine, "X:", false, sites::kStatusTextX);
  PrintNumber(machine, world.PosX, true, sites::kStatusNumberX);
  MoveCursor(machine, 2, 1, sites::kStatusCursorY);
  PrintText(machine, "Y:", false, sites::kStatusTextY);
  PrintNumber(machine, world.PosY, true, sites::kStatusNumberY);

  // Column by column from the left, each from its top tile down. The short
  // route draws the same tiles as plain copies when every check that
  // PutImage would make passes for the whole window.
  if (DrawWindowShort(run)) return;
  for (float a = -6; a <= 6; a = a + 1) {
    for (float b = -5; b <= 5; b = b + 1) {
      const std::int16_t x = ToWord(a + world.PosX);
      const std::int16_t y = ToWord(b + world.PosY);
      float t = 0;
      GetTile(world, x, y, t);
      const long ti = static_cast<long>(RoundHalfEven(t));
      const std::int16_t* const TileImages = world.TileImages.get();
      PutImage(machine, 16 * a + world.ManScreenX, 16 * b + world.ManScreenY,
               ImageSlot(machine, TileImages, kTileSlots, ti, sites::kTileSlot), PutAction::Copy,
               sites::kTilePut);
    }
  }
}

void GetTile(const World& world, const std::int16_t& x, const std::int16_t& y, float& tile) {
  // 32-bit arithmetic, of which the low 16 bits address the buffer.
  const auto offset = static_cast<std::uint16_t>(std::int32_t{x} + 320 * std::int32_t{y});
  // The position limits keep every offset inside the map; an offset past the end of the buffer
  // (only a caller outside the engine asks for one) reads as tile 0, not as memory past the map.
  if (offset >= kMapBufferBytes) {
    tile = 0;
    return;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(world.MapBuffer.get());
  tile = static_cast<float>(bytes[offset]);
}

void DrawMan(Run& run) {
  if (DrawManShort(run)) return;
  Machine& machine = run.machine;
  const float x = run.world.ManScreenX;
  const float y = run.world.ManScreenY;
  const std::int16_t* const ManImages = run.world.ManImages.get();
  PutImage(machine, x, y, ImageSlot(machine, ManImages, kManSlots, 1, sites::kMaskSlot),
           PutAction::And, sites::kMaskPut);
  PutImage(machine, x, y, ImageSlot(machine, ManImages, kManSlots, 0, sites::kFigureSlot),
           PutAction::Or, sites::kFigurePut);
}

}  // namespace varnholt
