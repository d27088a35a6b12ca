#define VARNHOLT_CODE_UNIT 0x0014

#include "assets/memory_image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "base/error_numbers.h"
#include "console/ending.h"

namespace varnholt {
namespace {

constexpr std::size_t kHeaderBytes = 7;

}  // namespace

void LoadMemoryImage(Machine& machine, std::string_view name, std::byte* destination,
                     std::size_t capacity, CallSite where) {
  Host& host = machine.host;
  const OpenResult opened = host.OpenFile(name);
  if (opened.error != 0) StopWithError(machine, opened.error, where);

  const auto fail = [&] {
    host.CloseFile(opened.handle);
    StopWithError(machine, kBadFileMode, where);
  };

  // Identifying byte, segment and offset (bytes 0 to 4) do not matter: the
  // caller names the destination.
  std::array<std::byte, kHeaderBytes> header{};
  const ReadResult head = host.ReadFile(opened.handle, header);
  if (head.error != 0 || head.count != kHeaderBytes) fail();
  const std::size_t length =
      std::to_integer<std::size_t>(header[5]) | (std::to_integer<std::size_t>(header[6]) << 8);

  // A length beyond the destination describes data that has nowhere to go:
  // what fits is read, the rest is left unread.
  const std::size_t wanted = std::min(length, capacity);
  if (wanted != 0) {
    const ReadResult data = host.ReadFile(opened.handle, std::span(destination, wanted));
    if (data.error != 0 || data.count != wanted) fail();
  }
  host.CloseFile(opened.handle);
}

}  // namespace varnholt
