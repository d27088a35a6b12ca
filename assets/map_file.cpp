#include "assets/map_file.h"

#include "engine/world_state.h"

namespace varnholt {

std::int16_t* MapBuffer = nullptr;

void LoadMap() {
  // The words are only ever used as bytes: cell k is byte k of the buffer.
  LoadMemoryImage(MapFileName, reinterpret_cast<std::byte*>(MapBuffer), kMapBufferBytes);
}

}  // namespace varnholt
