// Any bytes as a world: the map, the six picture files and a few keys. The
// whole program runs on them and must end as the program ends, normally or
// with a well-formed report of one of the errors that loading and drawing
// can give, or wait for input that the script does not give.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/text.h"
#include "engine/engine.h"
#include "engine/run.h"
#include "fuzz/checks.h"
#include "host/scripted_host.h"

namespace varnholt::fuzz {
namespace {

constexpr std::array<std::string_view, 7> kFileNames = {"map.bsv", "t0.til",  "t1.til", "t2.til",
                                                        "t3.til",  "man.chr", "man.msk"};
constexpr std::array<std::string_view, 7> kUpperNames = {"MAP.BSV", "T0.TIL",  "T1.TIL", "T2.TIL",
                                                         "T3.TIL",  "MAN.CHR", "MAN.MSK"};

// Flags in the first byte of the keys part.
constexpr std::uint8_t kUpperCaseNames = 0x01;  // the files named in capitals
constexpr std::uint8_t kStdinKeys = 0x02;       // the keys as redirected standard input
constexpr std::uint8_t kConsoleOutput = 0x04;   // standard output not redirected: the prompt
constexpr std::uint8_t kNoDisplay = 0x08;       // no window can be opened

constexpr std::size_t kMostKeys = 48;

// Keys as the keyboard service gives them: the moves from both the main row
// and the keypad, Esc, and keys that PollKey gives as other strings, skips
// or discards.
constexpr std::array<KeyWord, 16> kKeys = {
    0x0938,  // 8
    0x0332,  // 2
    0x0534,  // 4
    0x0736,  // 6
    0x011B,  // Esc
    0x4838,  // keypad 8, NumLock on
    0x4D36,  // keypad 6, NumLock on
    0x4800,  // keypad 8, NumLock off: Up
    0x50E0,  // grey Down
    0x0000,  // Ctrl+Break
    0x1A00,  // Alt+[: discarded, an empty poll
    0x1E61,  // a
    0x1C0D,  // Enter
    0x3B00,  // F1
    0x2E03,  // Ctrl+C
    0x3920,  // space
};

// The errors that loading the world and drawing it can give.
constexpr bool Expected(ErrorNumber number) {
  switch (number) {
    case 5:   // a picture that does not fit the plane, or no display
    case 6:   // a number too large for its target
    case 9:   // a cell above 3 in view
    case 13:  // a % or & suffix unmet
    case 53:  // a file missing
    case 54:  // a short map file
    case 62:  // a picture file with too few items
      return true;
    default:
      return false;
  }
}

std::vector<Bytes> SplitParts(Bytes data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::vector<Bytes> parts;
  std::size_t start = 0;
  while (parts.size() < kFileNames.size()) {
    const std::size_t end = text.find(kWorldSeparator, start);
    if (end == std::string_view::npos) {
      parts.push_back(data.subspan(start));
      return parts;
    }
    parts.push_back(data.subspan(start, end - start));
    start = end + kWorldSeparator.size();
  }
  parts.push_back(data.subspan(start));  // the keys
  return parts;
}

// What standard output may hold at the end: nothing, or the report line,
// followed on the console by the prompt as far as it came (the close button
// may end the wait for its key).
void CheckOutput(const Machine& machine, const ScriptedHost& host, bool console_output) {
  const std::string& out = host.Stdout();
  const ReportLine report = ReportOf(machine, out);
  if (out.empty()) {
    Require(report.number == 0, "world: stopped without a report");
    return;
  }
  Require(report.number != 0 && report.written, "world: output is not the report line");
  Require(Expected(report.number), "world: an error loading or drawing cannot give");
  const std::string_view rest = std::string_view(out).substr(report.length);
  // Once the window is open the prompt goes to the window only.
  constexpr std::string_view kPrompt = "\r\nHit any key to return to system\r\n";
  if (console_output) {
    Require(kPrompt.starts_with(rest), "world: something other than the prompt after the report");
  } else {
    Require(rest.empty(), "world: something after the report");
  }
}

}  // namespace

void CheckWorld(Bytes data) {
  const std::vector<Bytes> parts = SplitParts(data);
  const Bytes keys = parts.size() > kFileNames.size() ? parts[kFileNames.size()] : Bytes{};
  const std::uint8_t flags = keys.empty() ? 0 : keys[0];

  for (std::size_t i = 0; i < kFileNames.size(); ++i) {
    RemoveScratchFile(std::string(kFileNames[i]));
    RemoveScratchFile(std::string(kUpperNames[i]));
    if (i < parts.size()) {
      const std::string_view name = (flags & kUpperCaseNames) != 0 ? kUpperNames[i] : kFileNames[i];
      WriteScratchFile(std::string(name), parts[i]);
    }
  }

  ScriptedHost host(ScratchDirectory());
  const bool console_output = (flags & kConsoleOutput) != 0;
  host.SetStdoutRedirected(!console_output);
  host.SetDisplayAvailable((flags & kNoDisplay) == 0);
  // Each byte after the flags: bits 0-3 a key of kKeys, bits 4-5 the
  // repeats less one, bit 6 typed ahead (else going down one tick after the
  // one before), bit 7 the close button instead of a key.
  std::string typed;
  std::uint64_t tick = 1;
  std::size_t events = 0;
  for (std::size_t i = 1; i < keys.size() && events < kMostKeys; ++i) {
    const std::uint8_t byte = keys[i];
    if ((byte & 0x80) != 0) {  // the window's close button
      host.CloseRequestAt(tick++);
      ++events;
      continue;
    }
    const KeyWord key = kKeys[byte & 0x0F];
    const std::size_t repeats = 1 + ((byte >> 4) & 0x03);
    for (std::size_t r = 0; r < repeats && events < kMostKeys; ++r, ++events) {
      typed.push_back(static_cast<char>(key & 0xFF));
      if ((byte & 0x40) != 0) {
        host.QueueKey(key);  // typed ahead
      } else {
        host.KeyDownAt(tick++, key);
      }
    }
  }
  if ((flags & kStdinKeys) != 0) host.SetStdin(typed);

  const auto run = std::make_unique<Run>(host);
  try {
    const int code = RunEngine(*run);
    Require(code == 0, "world: exit code not 0");
    Require(host.MachineRestored(), "world: ended without restoring the machine");
    Require(!host.DisplayOpen(), "world: ended with the display open");
  } catch (const ScriptEnded&) {
    // The program waits for a key the script does not give.
  }
  CheckOutput(run->machine, host, console_output);
  // The position moves by one per key and is limited at every redraw.
  const World& world = run->world;
  Require(world.PosX >= 6 && world.PosX <= 313 && world.PosY >= 5 && world.PosY <= 194,
          "world: position out of bounds");
}

}  // namespace varnholt::fuzz
