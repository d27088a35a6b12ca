#define VARNHOLT_CODE_UNIT 0x0011

#include "assets/map_file.h"

namespace varnholt {

void LoadMap() {
  const AssetBuffers& assets = TheAssets();
  // The words are only ever used as bytes: cell k is byte k of the buffer.
  auto* const bytes = reinterpret_cast<std::byte*>(assets.MapBuffer.get());
  LoadMemoryImage(assets.MapFileName, bytes, kMapBufferBytes);
}

}  // namespace varnholt
