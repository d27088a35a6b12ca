// The keyboard poll: one BIOS key word into the program's key string.
#define VARNHOLT_CODE_UNIT 0x0003

#include <cstdint>
#include <string>

#include "console/ending.h"
#include "console/machine.h"
#include "engine/engine.h"

namespace varnholt {
namespace {

// The scan codes of the extended keys that the keyboard service hands to
// the program as the character 0 and the scan code.
constexpr bool IsExtendedKey(std::uint8_t scan) {
  return scan == 0x03 || scan == 0x0F || (scan >= 0x10 && scan <= 0x19) ||
         (scan >= 0x1E && scan <= 0x26) || (scan >= 0x2C && scan <= 0x32) ||
         (scan >= 0x3B && scan <= 0x44) || (scan >= 0x47 && scan <= 0x49) || scan == 0x4B ||
         scan == 0x4D || (scan >= 0x4F && scan <= 0x8C);
}

}  // namespace

std::string PollKey(Machine& m) {
  Host& host = m.host;
  if (m.StartUp.input_redirected) {
    const auto byte = host.ReadStdinByte();
    if (!byte) EndProgram(m);
    return std::string(1, static_cast<char>(*byte));
  }
  for (;;) {
    const auto key = host.TakeKey();
    if (!key) return {};
    if (*key == 0x0000) continue;  // Ctrl+Break's null code
    const auto character = static_cast<std::uint8_t>(*key & 0xFF);
    const auto scan = static_cast<std::uint8_t>(*key >> 8);
    // The enhanced keyboard marks its separate cursor and edit keys with
    // E0h in place of the character: those are extended keys too.
    const bool marked = character == 0xE0 && scan != 0;
    if (character != 0 && !marked) return std::string(1, static_cast<char>(character));
    if (IsExtendedKey(scan)) return std::string{'\0', static_cast<char>(scan)};
    return {};  // a key without a character or an extended code
  }
}

}  // namespace varnholt
