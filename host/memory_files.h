// The DOS file services over bytes in memory: a world held as named
// buffers (unpacked from an archive, handed over by a tool) read as the
// directory would be, as an emulator's virtual drive reads an image from
// memory or disk alike.
//
// Implements: the world's name rule over the entries' names (the exact
// name, else the first in byte order of those equal ignoring ASCII case),
// the directory's errors for a name that is no name (52) and for one that
// names no entry (53), reads to the end of an entry, handles that stay
// invalid once closed. Lacks: writing, seeking, locks (nothing else can
// write the bytes), directories.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"

namespace varnholt {

class MemoryFiles final : public Files {
 public:
  // Entry name to its bytes; a name may not hold '/' (a path is no name).
  using Entries = std::map<std::string, std::vector<std::byte>>;

  MemoryFiles() = default;
  explicit MemoryFiles(Entries entries) : entries_(std::move(entries)) {}

  // Adds or replaces an entry; a handle open on it reads on in the new
  // bytes, from the same position.
  void Put(std::string name, std::vector<std::byte> bytes);
  [[nodiscard]] const Entries& Held() const { return entries_; }

  OpenResult Open(std::string_view name) override;
  ReadResult Read(int handle, std::span<std::byte> buffer) override;
  void Close(int handle) override;
  void CloseAll() override;

 private:
  struct OpenEntry {
    int handle = 0;
    const std::vector<std::byte>* bytes = nullptr;
    std::size_t position = 0;
  };

  Entries entries_;
  std::vector<OpenEntry> open_;
  int next_handle_ = 1;  // never reused: a closed handle stays closed
};

}  // namespace varnholt
