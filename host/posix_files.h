// The DOS file services on POSIX: read-only opens in one directory, names
// matched without regard to ASCII case, errno mapped to run-time errors.
//
// Implements: fixed names without a directory, the exact name first and else
// the first ASCII-case match byte-wise; read-only opens; DOS's "others may
// read" share mode as an advisory read lock (a write lock elsewhere gives
// error 70); reads that retry on EINTR and short reads; reads of a FIFO or
// a device that give way to an end request; errno as the error numbers. Lacks: writing, seeking,
// paths and drives (the program uses none).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"

namespace varnholt {

class PosixFiles final : public Files {
 public:
  // An empty directory means the current directory.
  explicit PosixFiles(std::string directory = {});
  ~PosixFiles() override;

  // A descriptor that becomes readable when the program is to end (the
  // signal pipe). A read of a FIFO or a device then waits on it too and
  // returns early, so the host can end the program instead of waiting on a
  // writer that never comes. -1: none.
  void SetEndFd(int fd) { end_fd_ = fd; }

  OpenResult Open(std::string_view name) override;
  ReadResult Read(int handle, std::span<std::byte> buffer) override;
  void Close(int handle) override;
  void CloseAll() override;

 private:
  std::string directory_;
  std::vector<int> open_;
  std::vector<int> not_regular_;  // the open handles that are no regular file
  int end_fd_ = -1;
};

}  // namespace varnholt
