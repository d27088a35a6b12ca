// The DOS file services on POSIX: read-only opens in one directory, names
// matched without regard to ASCII case, errno mapped to run-time errors.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace varnholt {

class PosixFiles {
 public:
  // An empty directory means the current directory.
  explicit PosixFiles(std::string directory = {});
  PosixFiles(const PosixFiles&) = delete;
  PosixFiles& operator=(const PosixFiles&) = delete;
  ~PosixFiles();

  OpenResult Open(std::string_view name);
  ReadResult Read(int handle, std::span<std::byte> buffer);
  void Close(int handle);
  void CloseAll();

 private:
  std::string directory_;
  std::vector<int> open_;
};

}  // namespace varnholt
