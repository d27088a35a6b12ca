#include "engine/view_short.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "assets/asset_buffers.h"
#include "base/compat.h"
#include "console/block16.h"
#include "console/machine.h"
#include "console/plane_damage.h"
#include "engine/drawn_window.h"
#include "engine/run.h"
#include "engine/world.h"

namespace varnholt {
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

// The plane takes blocks: mode 13, the display open (the first drawing call
// has opened it), and the short routes on.
bool PlaneReady(const Machine& machine) {
  return !machine.GeneralRoutesOnly && machine.Console.mode == 13 && machine.StartUp.display_used;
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

// Whether the window last drawn lies where this one goes, from the same
// tile pictures, on the same machine.
bool SameWindow(const DrawnWindow& drawn, const Machine& machine, const Placements& at,
                const std::int16_t* TileImages) {
  return drawn.valid && drawn.machine == &machine && drawn.place == at.place &&
         std::memcmp(drawn.tiles.data(), TileImages, sizeof drawn.tiles) == 0;
}

constexpr unsigned kAllColumns = (1U << kColumns) - 1;

// The spots of a regular window, 16 pixels apart from `first`, that the
// pixels low .. high of an axis meet, as a bit per spot.
unsigned SpotsMet(int low, int high, int first, int count) {
  const int from = std::max(0, (low - first) >> 4);  // the spot holding `low`, or the first
  const int to = std::min(count - 1, (high - first) >> 4);
  if (from > to) return 0;
  return ((2U << to) - 1) & ~((1U << from) - 1);
}

// For each row, a bit per column whose spot meets a rectangle the plane has
// been written in since the last redraw.
void MarkDamaged(const PlaneDamage& damage, const Placements& at, unsigned (&stale)[kRows]) {
  for (std::size_t i = 0; i < damage.Count(); ++i) {
    const PlaneRect& rect = damage[i];
    const unsigned columns = SpotsMet(rect.x0, rect.x1, at.column_x[0], kColumns);
    const unsigned rows = SpotsMet(rect.y0, rect.y1, at.row_y[0], kRows);
    if (columns == 0) continue;
    for (unsigned r = rows; r != 0; r &= r - 1) stale[std::countr_zero(r)] |= columns;
  }
}

// Eight bytes as eight bits, bit i set where byte i is not zero.
unsigned NonZeroBytes(std::uint64_t bytes) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t high = (((bytes & kLow7) + kLow7) | bytes) & ~kLow7;
  return static_cast<unsigned>(((high >> 7) * 0x0102040810204080ULL) >> 56);
}

std::uint64_t Load64(const std::uint8_t* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

void Remember(DrawnWindow& drawn, const Machine& machine, const Placements& at,
              const std::int16_t* TileImages) {
  drawn.machine = &machine;
  drawn.place = at.place;
  std::memcpy(drawn.tiles.data(), TileImages, sizeof drawn.tiles);
}

bool DrawWindowShortOnce(Machine& machine, World& world, DrawnWindow& drawn) {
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

  // The spots to draw whatever their cells: all of them unless the last
  // window lies under this one, else those the plane was written in since.
  const bool same = SameWindow(drawn, machine, at, TileImages);
  unsigned draw[kRows];
  for (unsigned& columns : draw) columns = same ? 0U : kAllColumns;
  if (same) MarkDamaged(machine.Damage, at, draw);

  // Map cell (PosX + a, PosY + b) for the window's top-left tile, a = -6,
  // b = -5. First every cell, a row of 13 as two words (the three bytes
  // past them lie inside the map, which has rows below the last one shown),
  // and with them the spots whose cell is not the one drawn there: a cell
  // above 3 leaves the whole window to the general route, which draws it up
  // to that cell and stops there.
  const auto* map = reinterpret_cast<const std::uint8_t*>(world.MapBuffer.get()) +
                    kMapRow * (static_cast<int>(world.PosY) - 5) +
                    (static_cast<int>(world.PosX) - 6);
  constexpr std::uint64_t kFiveBytes = 0xFF'FFFF'FFFFULL;  // columns 8 to 12 of the second word
  std::uint64_t seen = 0;
  for (int row = 0; row < kRows; ++row) {
    const std::uint8_t* cells = map + kMapRow * row;
    std::uint8_t* was = drawn.cells[static_cast<std::size_t>(row)].data();
    const std::uint64_t left = Load64(cells);
    const std::uint64_t right = Load64(cells + 8) & kFiveBytes;
    seen |= left | right;
    draw[row] |= NonZeroBytes(left ^ Load64(was)) | NonZeroBytes(right ^ Load64(was + 8)) << 8;
    std::memcpy(was, &left, sizeof left);
    std::memcpy(was + 8, &right, sizeof right);
  }
  constexpr std::uint64_t kAboveThree = 0xFCFC'FCFC'FCFC'FCFCULL;
  if ((seen & kAboveThree) != 0) return false;  // error 9, by the general route

  // Then the tiles to draw. No two overlap, so the order is free: row by row.
  std::uint8_t* const left = PlaneAt(machine, at.column_x[0], at.row_y[0]);
  for (int row = 0; row < kRows; ++row) {
    const std::uint8_t* cells = drawn.cells[static_cast<std::size_t>(row)].data();
    std::uint8_t* const line = left + std::ptrdiff_t{320 * kBlock16Side} * row;  // rows 16 apart
    for (unsigned columns = draw[row]; columns != 0; columns &= columns - 1) {
      const int column = std::countr_zero(columns);
      CopyBlock16(line + kBlock16Side * column, TileImages + kBlockWords * cells[column]);
    }
  }
  if (!same) Remember(drawn, machine, at, TileImages);
  drawn.valid = true;
  machine.Damage.Clear();
  NoteBlocksDrawn(machine, at.column_x[kColumns - 1], at.row_y[kRows - 1]);
  return true;
}

}  // namespace

bool DrawWindowShort(Run& run) {
  Machine& machine = run.machine;
  World& world = run.world;
  DrawnWindow& drawn = world.LastDrawn;
  if (DrawWindowShortOnce(machine, world, drawn)) return true;
  // The general route draws next, and whatever it leaves is drawn whole by
  // the next short redraw.
  drawn.valid = false;
  return false;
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
  machine.Damage.Add(
      {at.man_x, at.man_y, at.man_x + kBlock16Side - 1, at.man_y + kBlock16Side - 1});
  NoteBlocksDrawn(machine, at.man_x, at.man_y);
  return true;
}

}  // namespace varnholt
