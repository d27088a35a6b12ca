#define VARNHOLT_CODE_UNIT 0x0012

#include "assets/picture_files.h"

#include <string>

#include "assets/file_services.h"
#include "base/error_numbers.h"
#include "console/ending.h"

namespace varnholt {

namespace {

constexpr int kPictureFile = 1;

// Three numbers lead each picture file; they are read and never used.
constexpr int kLeading = static_cast<int>(kLeadingItems);

}  // namespace

std::span<const std::int16_t> ImageSlot(const std::int16_t* array, std::size_t slots, long slot,
                                        CallSite where) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots) {
    StopWithError(kSubscriptOutOfRange, where);
  }
  const std::size_t first = kBlockWords * static_cast<std::size_t>(slot);
  return {array + first, kBlockWords * slots - first};
}

// A picture file is read by OpenForInput, three leading numbers, the 130
// words of the block and CloseFile. The calls are written out for the tiles,
// the figure and the mask apart, so that the failing address tells which of
// them failed, and in which call.

void LoadTiles() {
  AssetBuffers& assets = TheAssets();
  for (std::size_t tile = 0; tile < kTileSlots; ++tile) {
    std::int16_t* const slot = assets.TileImages.get() + kBlockWords * tile;
    OpenForInput("t" + std::to_string(tile) + ".til", kPictureFile);
    for (int item = 1; item <= kLeading; ++item) ReadNumber(kPictureFile, assets.Scratch);
    for (std::size_t word = 0; word < kBlockWords; ++word) ReadNumber(kPictureFile, slot[word]);
    CloseFile(kPictureFile);
  }
}

void LoadMan() {
  AssetBuffers& assets = TheAssets();
  std::int16_t* const figure = assets.ManImages.get();
  OpenForInput("man.chr", kPictureFile);
  for (int item = 1; item <= kLeading; ++item) ReadNumber(kPictureFile, assets.Scratch);
  for (std::size_t word = 0; word < kBlockWords; ++word) ReadNumber(kPictureFile, figure[word]);
  CloseFile(kPictureFile);

  std::int16_t* const mask = assets.ManImages.get() + kBlockWords;
  OpenForInput("man.msk", kPictureFile);
  for (int item = 1; item <= kLeading; ++item) ReadNumber(kPictureFile, assets.Scratch);
  for (std::size_t word = 0; word < kBlockWords; ++word) ReadNumber(kPictureFile, mask[word]);
  CloseFile(kPictureFile);
}

}  // namespace varnholt
