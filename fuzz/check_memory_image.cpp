// Any bytes as a memory-image file: what the header's length names is
// copied to the destination when the file holds it, never a byte beyond the
// destination's 64,002; otherwise the program stops with "Bad file mode".
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "assets/asset_buffers.h"
#include "assets/file_services.h"
#include "assets/memory_image.h"
#include "console/ending.h"
#include "console/machine.h"
#include "format/memory_image.h"
#include "fuzz/checks.h"
#include "host/scripted_host.h"

namespace varnholt::fuzz {
namespace {

constexpr std::size_t kGuardBytes = 4096;
constexpr std::uint8_t kUntouched = 0xA5;
constexpr ErrorNumber kBadFileMode = 54;

// The lowest free descriptor: a file the loader left open would hold it.
int LowestFreeDescriptor() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  return fd;
}

// Compared whole with memcmp: a loop here would be instrumented for the
// fuzzer and cost more than the load itself.
bool Untouched(const std::uint8_t* bytes, std::size_t count) {
  static const std::vector<std::uint8_t> pattern(kMapBufferBytes + kGuardBytes, kUntouched);
  return std::memcmp(bytes, pattern.data(), count) == 0;
}

}  // namespace

void CheckMemoryImage(Bytes data) {
  static const int free_before = LowestFreeDescriptor();
  WriteScratchFile("map.bsv", data);

  // The buffer, then a guard region; both start out holding a pattern, so a
  // byte written where it should not be shows.
  static std::vector<std::uint8_t> memory(kMapBufferBytes + kGuardBytes);
  std::fill(memory.begin(), memory.end(), kUntouched);

  ScriptedHost host(ScratchDirectory());
  host.SetStdoutRedirected(true);
  const auto machine = std::make_unique<Machine>(host);
  StartUpSettings(*machine);

  bool stopped = false;
  try {
    LoadMemoryImage(*machine, "map.bsv", reinterpret_cast<std::byte*>(memory.data()),
                    kMapBufferBytes);
  } catch (const ProgramExit& exit) {
    stopped = true;
    Require(exit.code == 0, "memory image: exit code not 0");
  }

  Require(Untouched(memory.data() + kMapBufferBytes, kGuardBytes),
          "memory image: written beyond the destination");

  const bool has_header = data.size() >= 7;
  const std::size_t length = has_header ? (data[5] | (std::size_t{data[6]} << 8)) : 0;
  const std::size_t wanted = std::min(length, kMapBufferBytes);
  const bool complete = has_header && data.size() - 7 >= wanted;

  // The decoder the tools read maps with agrees with the loader.
  const MemoryImage decoded = DecodeMemoryImage(data, kMapBufferBytes);
  Require(decoded.failure.has_value() == stopped,
          "memory image: the decoder and the loader differ");
  Require(decoded.data.empty() ||
              std::memcmp(memory.data(), decoded.data.data(), decoded.data.size()) == 0,
          "memory image: the decoder's data are not what the loader stored");

  if (complete) {
    Require(!stopped, "memory image: a complete file stopped the program");
    Require(host.Stdout().empty(), "memory image: a report for a complete file");
    Require(std::memcmp(memory.data(), data.data() + 7, wanted) == 0,
            "memory image: the data not copied as they are");
    Require(Untouched(memory.data() + wanted, kMapBufferBytes - wanted),
            "memory image: written beyond the length");
    Require(LowestFreeDescriptor() == free_before, "memory image: the file was left open");
  } else {
    Require(stopped, "memory image: a short file did not stop the program");
    const ReportLine report = ReportOf(*machine, host.Stdout());
    Require(
        report.number == kBadFileMode && report.written && report.length == host.Stdout().size(),
        "memory image: the report is not \"Bad file mode\"");
  }
}

}  // namespace varnholt::fuzz
