// The file is read as the machine read it, the header and then the data
// straight into the destination; what the bytes mean is
// format/memory_image.h's business.
#define VARNHOLT_CODE_UNIT 0x0014

#include "assets/memory_image.h"

#include <array>
#include <cstddef>
#include <span>

#include "base/error_numbers.h"
#include "console/ending.h"
#include "format/memory_image.h"

namespace varnholt {

void LoadMemoryImage(Machine& machine, std::string_view name, std::byte* destination,
                     std::size_t capacity, CallSite where) {
  Host& host = machine.host;
  const OpenResult opened = host.OpenFile(name);
  if (opened.error != 0) StopWithError(machine, opened.error, where);

  const auto fail = [&](ErrorNumber error) {
    host.CloseFile(opened.handle);
    StopWithError(machine, error, where);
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
