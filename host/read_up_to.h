// A file's first bytes up to a bound, through the file services: the one
// bounded read of a file held in memory, for the core's read-ahead and the
// tool's world record alike.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "host/files.h"

namespace varnholt {

struct ReadUpToResult {
  ErrorNumber error = 0;  // the read that failed, after the bytes read before it
  bool more = false;      // the file goes on past the bound
};

// Reads on from `handle` into `out` until the end, an error or `most`
// bytes. A byte past the bound is asked for, to tell whether the file goes
// on; it is not kept. The room grows from `first_room`, doubling, so a
// small file costs a small buffer and a known size one read.
template <typename Byte>
requires(sizeof(Byte) == 1) ReadUpToResult
    ReadUpTo(Files& files, int handle, std::size_t most, std::vector<Byte>& out,
             std::size_t first_room = std::size_t{4} << 10U) {
  ReadUpToResult result;
  std::size_t held = 0;
  out.clear();
  while (held <= most) {
    out.resize(std::min(held + std::max(first_room, held), most + 1));
    const std::span<std::byte> room(reinterpret_cast<std::byte*>(out.data()) + held,
                                    out.size() - held);
    const ReadResult got = files.Read(handle, room);
    held += got.count;
    result.error = got.error;
    if (got.error != 0 || got.count < room.size()) break;
  }
  result.more = held > most;
  out.resize(std::min(held, most));
  return result;
}

}  // namespace varnholt
