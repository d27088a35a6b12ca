// The DOS file services over a world read ahead: the files a program will
// open, read from a directory into memory at once, so that its later opens
// and reads never wait on the disk, a FIFO or a device. The core reads its
// world so when the content is loaded, and then runs the program on the
// front end's own thread.
//
// Each file is opened as PosixFiles opens it (the name rule, the share
// mode's lock, the same errors), and read up to its own bound in bytes and
// the load's bound in time: a FIFO or a device gives what came before the
// time ran out, and ends there. An open that failed fails again, with the
// same error, each time the program opens the name; a read that failed
// gives the bytes before it, then the error.
//
// Implements: the names given, read ahead; every other name is not found.
// Lacks: what a file held later (the world is the one loaded), writing.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"

namespace varnholt {

class ReadAheadFiles final : public Files {
 public:
  struct Wanted {
    std::string name;
    std::size_t most_bytes = 0;  // never more than the program reads of it
  };
  // Reads `wanted` from `directory` (empty: the current one), all within
  // `budget`.
  ReadAheadFiles(const std::string& directory, std::span<const Wanted> wanted,
                 std::chrono::milliseconds budget);

  OpenResult Open(std::string_view name) override;
  ReadResult Read(int handle, std::span<std::byte> buffer) override;
  void Close(int handle) override;
  void CloseAll() override;

 private:
  struct Held {
    ErrorNumber open_error = 0;
    std::vector<std::byte> bytes;
    ErrorNumber read_error = 0;  // after the bytes
  };
  struct OpenEntry {
    int handle = 0;
    const Held* held = nullptr;
    std::size_t position = 0;
  };

  std::map<std::string, Held, std::less<>> held_;
  std::vector<OpenEntry> open_;
  int next_handle_ = 1;  // never reused: a closed handle stays closed
};

}  // namespace varnholt
