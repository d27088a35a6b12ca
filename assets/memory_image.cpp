// The memory-image file service. It lives apart from LoadMap so that a
// program can use it without the engine's world state. The file is read as
// the machine read it, the header and then the data straight into the
// destination; what the bytes mean is format/memory_image.h's business.
#define VARNHOLT_CODE_UNIT 0x0014

#include "format/memory_image.h"

#include <array>
#include <cstddef>
#include <span>

#include "assets/map_file.h"
#include "base/error_numbers.h"
#include "console/ending.h"
#include "console/machine.h"

namespace varnholt {

void LoadMemoryImage(std::string_view name, std::byte* destination, std::size_t capacity,
                     CallSite where) {
  Host& host = TheHost();
  const OpenResult opened = host.OpenFile(name);
  if (opened.error != 0) StopWithError(opened.error, where);

  const auto fail = [&](ErrorNumber error) {
    host.CloseFile(opened.handle);
    StopWithError(error, where);
  };

  std::array<std::uint8_t, kMemoryImageHeaderBytes> header{};
  const ReadResult head = host.ReadFile(opened.handle, std::as_writable_bytes(std::span(header)));
  if (head.error != 0) fail(kBadFileMode);
  const HeaderReading reading =
      DecodeMemoryImageHeader(std::span(header).first(head.count), capacity);
  if (reading.failure) fail(reading.failure->error);

  const std::size_t wanted = reading.header.wanted;
  if (wanted != 0) {
    const ReadResult data = host.ReadFile(opened.handle, std::span(destination, wanted));
    if (data.error != 0 || data.count != wanted) fail(kBadFileMode);
  }
  host.CloseFile(opened.handle);
}

}  // namespace varnholt
