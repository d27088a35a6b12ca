// The DOS file services a host hands the program: read-only opens of fixed
// names, sequential reads, closes. A host reads a world from a directory
// (host/posix_files.h) or from bytes it already holds (host/memory_files.h);
// either way a name opens the entry the world's name rule picks
// (format/world_names.h), and a failure is the run-time error the PC gave.
#pragma once

#include <span>
#include <string_view>

#include "host/host.h"

namespace varnholt {

class Files {
 public:
  Files() = default;
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;
  virtual ~Files() = default;

  virtual OpenResult Open(std::string_view name) = 0;
  // Up to buffer.size() bytes; short only at the end of the file.
  virtual ReadResult Read(int handle, std::span<std::byte> buffer) = 0;
  // Closing a handle that is not open does nothing.
  virtual void Close(int handle) = 0;
  virtual void CloseAll() = 0;
};

}  // namespace varnholt
