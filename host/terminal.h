// The terminal as the console before the window exists.
//
// When the program fails before it has used the display, the prompt's key
// comes from the terminal, as DOS read it with function 07h: what was typed
// ahead is discarded, then one key is read without echo. The settings found
// at start are recorded and every ending puts them back.
//
// Implements: raw single-key reads after discarding type-ahead, a wake-up fd
// that ends the read, the settings of the start put back on every end.
// Lacks: line editing and echo (DOS function 07h has none), any output.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>

namespace varnholt {

class Terminal {
 public:
  // Records the settings of standard input when it is a terminal.
  Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal();

  [[nodiscard]] bool IsTerminal() const { return recorded_; }

  // Discards the bytes typed ahead, reads one byte in raw mode (no echo, no
  // line editing, no signal keys, so Ctrl+C is the byte 3), and puts the
  // settings back as they were. nullopt at the end of input, when standard
  // input is no terminal, or when `wake_fd` becomes readable first.
  std::optional<std::uint8_t> ReadKey(int wake_fd);

  // Back to the settings recorded at start, if they were changed.
  void Restore();

 private:
  termios recorded_settings_{};
  bool recorded_ = false;
};

// Whether two settings are the same in every field the terminal keeps.
bool SameSettings(const termios& a, const termios& b);

// The raw mode of the key read, made from the current settings.
termios RawSettings(const termios& settings);

}  // namespace varnholt
