#include "engine/view_short.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "assets/asset_buffers.h"
#include "base/compat.h"
#include "console/block16.h"
#include "console/machine.h"
#include "console/short_routes.h"
#include "engine/world.h"

namespace varnholt {
namespace {

constexpr int kColumns = 13;  // column offsets -6 to 6
constexpr int kRows = 11;     // row offsets -5 to 5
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

}  // namespace

bool DrawWindowShort() {
  Machine& machine = TheMachine();
  const World& world = TheWorld();
  const std::int16_t* const TileImages = world.TileImages.get();
  if (!PlaneReady(machine) || world.MapBuffer == nullptr || TileImages == nullptr) return false;
  for (std::size_t t = 0; t < kTileSlots; ++t) {
    if (!IsBlock16(Slot(TileImages, kTileSlots, t))) return false;
  }
  if (!WholeIn(world.PosX, 7, 312) || !WholeIn(world.PosY, 6, 193)) return false;
  const Placements& at = CurrentPlacements(world, machine.Graphics);
  if (!at.window_inside) return false;

  // Map cell (PosX + a, PosY + b) for the window's top-left tile, a = -6,
  // b = -5; then column by column, each from its top tile down.
  const auto* map = reinterpret_cast<const std::uint8_t*>(world.MapBuffer.get()) +
                    kMapRow * (static_cast<int>(world.PosY) - 5) +
                    (static_cast<int>(world.PosX) - 6);
  for (int column = 0; column < kColumns; ++column) {
    const std::uint8_t* cells = map + column;
    std::uint8_t* top = PlaneAt(machine, at.column_x[column], 0);
    for (int row = 0; row < kRows; ++row) {
      const std::uint8_t cell = cells[kMapRow * row];
      if (cell >= kTileSlots) return false;  // error 9, by the general route
      CopyBlock16(top + at.row_offset[row], TileImages + kBlockWords * cell);
    }
  }
  NoteBlocksDrawn(machine, at.column_x[kColumns - 1], at.last_row_y);
  return true;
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
  NoteBlocksDrawn(machine, at.man_x, at.man_y);
  return true;
}

}  // namespace varnholt
