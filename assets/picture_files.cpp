#define VARNHOLT_CODE_UNIT 0x0012

#include "assets/picture_files.h"

#include <string>

#include "assets/file_services.h"
#include "base/call_sites.h"
#include "base/error_numbers.h"
#include "console/ending.h"

namespace varnholt {

namespace {

constexpr int kPictureFile = 1;

// Three numbers lead each picture file; they are read and never used.
constexpr int kLeading = static_cast<int>(kLeadingItems);

}  // namespace

std::span<const std::int16_t> ImageSlot(Machine& machine, const std::int16_t* array,
                                        std::size_t slots, long slot, CallSite where) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots) {
    StopWithError(machine, kSubscriptOutOfRange, where);
  }
  const std::size_t first = kBlockWords * static_cast<std::size_t>(slot);
  return {array + first, kBlockWords * slots - first};
}

// A picture file is read by OpenForInput, three leading numbers, the 130
// words of the block and CloseFile. The calls are written out for the tiles,
// the figure and the mask apart, so that the failing address tells which of
// them failed, and in which call (base/call_sites.h).

void LoadTiles(Machine& machine, AssetBuffers& assets) {
  // Tile number t from "tT.til".
  for (std::size_t tile = 0; tile < kTileSlots; ++tile) {
    std::int16_t* const slot = assets.TileImages.get() + kBlockWords * tile;
    OpenForInput(machine, kWorldFiles[kFirstTileFile + tile], kPictureFile, sites::kTileOpen);
    for (int item = 1; item <= kLeading; ++item) {
      ReadNumber(machine, kPictureFile, assets.Scratch, sites::kTileLeading);
    }
    for (std::size_t w = 0; w < kBlockWords; ++w) {
      ReadNumber(machine, kPictureFile, slot[w], sites::kTileWords);
    }
    CloseFile(machine, kPictureFile, sites::kTileClose);
  }
}

void LoadMan(Machine& machine, AssetBuffers& assets) {
  // The figure, then its mask.
  std::int16_t* const figure = assets.ManImages.get();
  OpenForInput(machine, kWorldFiles[kFigureFile], kPictureFile, sites::kFigureOpen);
  for (int item = 1; item <= kLeading; ++item) {
    ReadNumber(machine, kPictureFile, assets.Scratch, sites::kFigureLeading);
  }
  for (std::size_t w = 0; w < kBlockWords; ++w) {
    ReadNumber(machine, kPictureFile, figure[w], sites::kFigureWords);
  }
  CloseFile(machine, kPictureFile, sites::kFigureClose);

  std::int16_t* const mask = assets.ManImages.get() + kBlockWords;
  OpenForInput(machine, kWorldFiles[kMaskFile], kPictureFile, sites::kMaskOpen);
  for (int item = 1; item <= kLeading; ++item) {
    ReadNumber(machine, kPictureFile, assets.Scratch, sites::kMaskLeading);
  }
  for (std::size_t w = 0; w < kBlockWords; ++w) {
    ReadNumber(machine, kPictureFile, mask[w], sites::kMaskWords);
  }
  CloseFile(machine, kPictureFile, sites::kMaskClose);
}

}  // namespace varnholt
