#include "engine/view_short.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "assets/asset_buffers.h"
#include "base/compat.h"
#include "console/block16.h"
#include "console/machine.h"
#include "console/plane_damage.h"
#include "console/short_routes.h"
#include "engine/drawn_window.h"
#include "engine/world.h"

namespace varnholt {
namespace {

constexpr int kColumns = kWindowColumns;
constexpr int kRows = kWindowRows;
constexpr std::ptrdiff_t kMapRow = 320;

// Where the window's columns and rows and the figure land on the plane, from
// the same single-precision sums that DrawView and DrawMan pass to PutImage,
// made again whenever what they depend on changes: ManScreenX and ManScreenY
// bit for bit, and the clip rectangle.
struct Placements {
  bool made = false;
  std::uint32_t man_x_bits = 0;
  std::uint32_t man_y_bits = 0;
  std::int16_t clip[4] = {};

  bool window_inside = false;  // every column and every row inside the clip
  int column_x[kColumns] = {};
  std::ptrdiff_t row_offset[kRows] = {};  // 320 * y
  int row_y[kRows] = {};
  int last_row_y = 0;

  bool man_inside = false;
  int man_x = 0;
  int man_y = 0;
};

const Placements& CurrentPlacements(const World& world, const GraphicsState& graphics) {
  const float ManScreenX = world.ManScreenX;
  const float ManScreenY = world.ManScreenY;
  // One per thread, as runs on two threads share nothing; keyed on all it
  // depends on, so runs one after another on a thread may share it.
  constinit thread_local Placements placements;
  const auto x_bits = BitCast<std::uint32_t>(ManScreenX);
  const auto y_bits = BitCast<std::uint32_t>(ManScreenY);
  const std::int16_t clip[4] = {graphics.clip_min_x, graphics.clip_max_x, graphics.clip_min_y,
                                graphics.clip_max_y};
  Placements& p = placements;
  if (p.made && p.man_x_bits == x_bits && p.man_y_bits == y_bits && p.clip[0] == clip[0] &&
      p.clip[1] == clip[1] && p.clip[2] == clip[2] && p.clip[3] == clip[3]) {
    return p;
  }
  p = Placements{};
  p.made = true;
  p.man_x_bits = x_bits;
  p.man_y_bits = y_bits;
  for (int i = 0; i < 4; ++i) p.clip[i] = clip[i];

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
    p.row_y[row] = place.at;
    p.row_offset[row++] = kMapRow * place.at;
    p.last_row_y = place.at;
    p.window_inside = p.window_inside && place.inside;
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
  return !GeneralRoutesOnly && machine.Console.mode == 13 && machine.StartUp.display_used;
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
  return drawn.valid && drawn.machine == &machine && drawn.man_x_bits == at.man_x_bits &&
         drawn.man_y_bits == at.man_y_bits && drawn.clip[0] == at.clip[0] &&
         drawn.clip[1] == at.clip[1] && drawn.clip[2] == at.clip[2] &&
         drawn.clip[3] == at.clip[3] &&
         std::memcmp(drawn.tiles.data(), TileImages, sizeof drawn.tiles) == 0;
}

// For each column, a bit per row whose spot meets a rectangle the plane has
// been written in since the last redraw.
void MarkDamaged(const PlaneDamage& damage, const Placements& at,
                 std::uint16_t (&stale)[kColumns]) {
  for (std::size_t i = 0; i < damage.Count(); ++i) {
    const PlaneRect& rect = damage[i];
    std::uint16_t rows = 0;
    for (int row = 0; row < kRows; ++row) {
      if (at.row_y[row] <= rect.y1 && at.row_y[row] + kBlock16Side - 1 >= rect.y0) {
        rows = static_cast<std::uint16_t>(rows | (1U << row));
      }
    }
    if (rows == 0) continue;
    for (int column = 0; column < kColumns; ++column) {
      if (at.column_x[column] <= rect.x1 && at.column_x[column] + kBlock16Side - 1 >= rect.x0) {
        stale[column] = static_cast<std::uint16_t>(stale[column] | rows);
      }
    }
  }
}

void Remember(DrawnWindow& drawn, const Machine& machine, const Placements& at,
              const std::int16_t* TileImages) {
  drawn.machine = &machine;
  drawn.man_x_bits = at.man_x_bits;
  drawn.man_y_bits = at.man_y_bits;
  for (std::size_t i = 0; i < 4; ++i) drawn.clip[i] = at.clip[i];
  std::memcpy(drawn.tiles.data(), TileImages, sizeof drawn.tiles);
}

bool DrawWindowShortOnce(Machine& machine, const World& world, DrawnWindow& drawn) {
  const std::int16_t* const TileImages = world.TileImages.get();
  if (!PlaneReady(machine) || world.MapBuffer == nullptr || TileImages == nullptr) return false;
  for (std::size_t t = 0; t < kTileSlots; ++t) {
    if (!IsBlock16(Slot(TileImages, kTileSlots, t))) return false;
  }
  if (!WholeIn(world.PosX, 7, 312) || !WholeIn(world.PosY, 6, 193)) return false;
  const Placements& at = CurrentPlacements(world, machine.Graphics);
  if (!at.window_inside) return false;

  // The spots to draw whatever their cells: all of them unless the last
  // window lies under this one, else those the plane was written in since.
  std::uint16_t stale[kColumns];
  const bool same = SameWindow(drawn, machine, at, TileImages);
  for (std::uint16_t& rows : stale) rows = same ? 0 : 0xFFFF;
  if (same) MarkDamaged(machine.Damage, at, stale);
  drawn.valid = false;  // until the whole window is drawn

  // Map cell (PosX + a, PosY + b) for the window's top-left tile, a = -6,
  // b = -5; then column by column, each from its top tile down.
  const auto* map = reinterpret_cast<const std::uint8_t*>(world.MapBuffer.get()) +
                    kMapRow * (static_cast<int>(world.PosY) - 5) +
                    (static_cast<int>(world.PosX) - 6);
  std::uint8_t* was = drawn.cells.data();
  for (int column = 0; column < kColumns; ++column) {
    const std::uint8_t* cells = map + column;
    std::uint8_t* top = PlaneAt(machine, at.column_x[column], 0);
    for (int row = 0; row < kRows; ++row, ++was) {
      const std::uint8_t cell = cells[kMapRow * row];
      if (cell >= kTileSlots) return false;  // error 9, by the general route
      if (cell == *was && ((stale[column] >> row) & 1U) == 0) continue;
      *was = cell;
      CopyBlock16(top + at.row_offset[row], TileImages + kBlockWords * cell);
    }
  }
  if (!same) Remember(drawn, machine, at, TileImages);
  drawn.valid = true;
  machine.Damage.Clear();
  NoteBlocksDrawn(machine, at.column_x[kColumns - 1], at.last_row_y);
  return true;
}

}  // namespace

bool DrawWindowShort() {
  Machine& machine = TheMachine();
  World& world = TheWorld();
  DrawnWindow& drawn = world.LastDrawn;
  if (DrawWindowShortOnce(machine, world, drawn)) return true;
  // The general route draws next, and whatever it leaves is drawn whole by
  // the next short redraw.
  drawn.valid = false;
  return false;
}

bool DrawManShort() {
  Machine& machine = TheMachine();
  const World& world = TheWorld();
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
