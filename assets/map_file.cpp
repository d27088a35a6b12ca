#define VARNHOLT_CODE_UNIT 0x0011

#include "assets/map_file.h"

#include "assets/memory_image.h"
#include "base/call_sites.h"

namespace varnholt {

void LoadMap(Machine& machine, const AssetBuffers& assets) {
  // The words are only ever used as bytes: cell k is byte k of the buffer.
  LoadMemoryImage(machine, assets.MapFileName, reinterpret_cast<std::byte*>(assets.MapBuffer.get()),
                  kMapBufferBytes, sites::kMapFile);
}

}  // namespace varnholt
