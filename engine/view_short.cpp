#include "engine/view_short.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "assets/asset_buffers.h"
#include "base/compat.h"
#include "console/block16.h"
#include "console/machine.h"
#include "engine/run.h"
#include "engine/window_placements.h"
#include "engine/world.h"

namespace varnholt {

#ifdef VARNHOLT_ROUTE_SWITCH
bool GeneralRoutesOnly = false;  // the test build's switch (engine/view_short.h)
#endif

namespace {

constexpr int kColumns = kWindowColumns;
constexpr int kRows = kWindowRows;
constexpr std::ptrdiff_t kMapRow = kMapColumns;

using Placements = WindowPlacements;

// The world's placements, made again when what they depend on has changed.
const Placements& CurrentPlacements(World& world, const GraphicsState& graphics) {
  const float ManScreenX = world.ManScreenX;
  const float ManScreenY = world.ManScreenY;
  const WindowPlace key{
      BitCast<std::uint32_t>(ManScreenX),
      BitCast<std::uint32_t>(ManScreenY),
      {graphics.clip_min_x, graphics.clip_max_x, graphics.clip_min_y, graphics.clip_max_y}};
  Placements& p = world.Placements;
  if (p.made && p.place == key) return p;
  p = Placements{};
  p.made = true;
  p.place = key;
  const auto& clip = key.clip;

  // The loops of DrawView, counters and sums in single precision.
  p.window_inside = true;
  int column = 0;
  for (float a = -6; a <= 6; a = a + 1) {
    const SidePlace place = PlaceSide16(16 * a + ManScreenX, clip[0], clip[1]);
    p.column_x[column++] = place.at;
    p.window_inside = p.window_inside && place.inside;
  }
  int row = 0;
  for (float b = -5; b <= 5; b = b + 1) {
    const SidePlace place = PlaceSide16(16 * b + ManScreenY, clip[2], clip[3]);
    p.row_y[row++] = place.at;
    p.window_inside = p.window_inside && place.inside;
  }

  p.window_regular = true;
  for (int i = 1; i < kColumns; ++i) {
    p.window_regular = p.window_regular && p.column_x[i] == p.column_x[0] + kBlock16Side * i;
  }
  for (int i = 1; i < kRows; ++i) {
    p.window_regular = p.window_regular && p.row_y[i] == p.row_y[0] + kBlock16Side * i;
  }

  const SidePlace man_x = PlaceSide16(ManScreenX, clip[0], clip[1]);
  const SidePlace man_y = PlaceSide16(ManScreenY, clip[2], clip[3]);
  p.man_x = man_x.at;
  p.man_y = man_y.at;
  p.man_inside = man_x.inside && man_y.inside;
  return p;
}

// The plane takes blocks: mode 13 and the display open (the first drawing
// call has opened it).
bool PlaneReady(const Machine& machine) {
#ifdef VARNHOLT_ROUTE_SWITCH
  if (GeneralRoutesOnly) return false;
#endif
  return machine.Console.mode == 13 && machine.StartUp.display_used;
}

// A whole position inside the limits, whose cells DrawView reads with
// exact sums and at offsets inside the map.
bool WholeIn(float value, int low, int high) {
  return value >= static_cast<float>(low) && value <= static_cast<float>(high) &&
         value == static_cast<float>(static_cast<int>(value));
}

std::span<const std::int16_t> Slot(const std::int16_t* array, std::size_t slots, std::size_t slot) {
  return {array + kBlockWords * slot, kBlockWords * (slots - slot)};
}

std::uint64_t Load64(const std::uint8_t* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

}  // namespace

bool DrawWindowShort(Run& run) {
  Machine& machine = run.machine;
  World& world = run.world;
  const std::int16_t* const TileImages = world.TileImages.get();
  if (!PlaneReady(machine) || world.MapBuffer == nullptr || TileImages == nullptr) return false;
  for (std::size_t t = 0; t < kTileSlots; ++t) {
    if (!IsBlock16(Slot(TileImages, kTileSlots, t))) return false;
  }
  if (!WholeIn(world.PosX, kMinPosX, kMaxPosX) || !WholeIn(world.PosY, kMinPosY, kMaxPosY)) {
    return false;
  }
  const Placements& at = CurrentPlacements(world, machine.Graphics);
  if (!at.window_inside || !at.window_regular) return false;

  // Map cell (PosX + a, PosY + b) for the window's top-left tile, a = -6,
  // b = -5. A cell above 3 leaves the whole window to the general route,
  // which draws it up to that cell and stops there.
  const auto* map = reinterpret_cast<const std::uint8_t*>(world.MapBuffer.get()) +
                    kMapRow * (static_cast<int>(world.PosY) - 5) +
                    (static_cast<int>(world.PosX) - 6);
  // A row of 13 cells read as two words (the three bytes past them lie
  // inside the map, which has rows below the last one shown).
  constexpr std::uint64_t kFiveBytes = 0xFF'FFFF'FFFFULL;  // columns 8 to 12 of the second word
  std::uint64_t seen = 0;
  for (int row = 0; row < kRows; ++row) {
    seen |= Load64(map + kMapRow * row) | (Load64(map + kMapRow * row + 8) & kFiveBytes);
  }
  constexpr std::uint64_t kAboveThree = 0xFCFC'FCFC'FCFC'FCFCULL;
  if ((seen & kAboveThree) != 0) return false;  // error 9, by the general route

  // No two tiles overlap, so the order is free: row by row.
  std::uint8_t* const left = PlaneAt(machine, at.column_x[0], at.row_y[0]);
  for (int row = 0; row < kRows; ++row) {
    const std::uint8_t* cells = map + kMapRow * row;
    std::uint8_t* const line = left + std::ptrdiff_t{320 * kBlock16Side} * row;  // rows 16 apart
    for (int column = 0; column < kColumns; ++column) {
      CopyBlock16(line + kBlock16Side * column, TileImages + kBlockWords * cells[column]);
    }
  }
  NoteBlocksDrawn(machine, at.column_x[kColumns - 1], at.row_y[kRows - 1]);
  return true;
}

bool DrawManShort(Run& run) {
  Machine& machine = run.machine;
  World& world = run.world;
  const std::int16_t* const ManImages = world.ManImages.get();
  if (!PlaneReady(machine) || ManImages == nullptr) return false;
  const std::span<const std::int16_t> figure = Slot(ManImages, kManSlots, 0);
  const std::span<const std::int16_t> mask = Slot(ManImages, kManSlots, 1);
  if (!IsBlock16(figure) || !IsBlock16(mask)) return false;
  const Placements& at = CurrentPlacements(world, machine.Graphics);
  if (!at.man_inside) return false;
  MaskBlock16(PlaneAt(machine, at.man_x, at.man_y), mask.data(), figure.data());
  NoteBlocksDrawn(machine, at.man_x, at.man_y);
  return true;
}

}  // namespace varnholt
