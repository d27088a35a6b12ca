// The DOS file services over named buffers. Implements: the name rule over
// the entries, reads and closes by handle. Lacks: writes and seeks.
#include "host/memory_files.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/error_numbers.h"
#include "format/world_names.h"

namespace varnholt {

void MemoryFiles::Put(std::string name, std::vector<std::byte> bytes) {
  entries_.insert_or_assign(std::move(name), std::move(bytes));
}

OpenResult MemoryFiles::Open(std::string_view name) {
  // As in a directory: a path of any kind is not a name.
  if (name.empty() || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return {-1, kBadFileNameOrNumber};
  }
  NameMatcher matcher(name, NameMatcher::Keep::kChosen);
  for (const auto& entry : entries_) matcher.Consider(entry.first);
  if (!matcher.Chosen()) return {-1, kFileNotFound};
  const int handle = next_handle_++;
  open_.push_back({handle, &entries_.at(*matcher.Chosen()), 0});
  return {handle, 0};
}

ReadResult MemoryFiles::Read(int handle, std::span<std::byte> buffer) {
  const auto it = std::find_if(open_.begin(), open_.end(),
                               [handle](const OpenEntry& e) { return e.handle == handle; });
  if (it == open_.end()) return {0, kBadFileNameOrNumber};
  const std::size_t size = it->bytes->size();
  const std::size_t left = it->position < size ? size - it->position : 0;
  const std::size_t count = std::min(buffer.size(), left);
  if (count != 0) std::memcpy(buffer.data(), it->bytes->data() + it->position, count);
  it->position += count;
  return {count, 0};
}

void MemoryFiles::Close(int handle) {
  std::erase_if(open_, [handle](const OpenEntry& e) { return e.handle == handle; });
}

void MemoryFiles::CloseAll() { open_.clear(); }

}  // namespace varnholt
