/*
 * Copies the wanted files into a map once, in the constructor, and serves later opens and reads
 * from that map alone. Open gives out a handle whose entry points at the stored bytes and keeps
 * its own position, so two opens of one name read independently. Read finds the entry by handle
 * and moves that position on; Close and CloseAll drop entries and leave the stored bytes for the
 * next Open.
 */
#include "host/read_ahead_files.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/error_numbers.h"
#include "host/posix_files.h"
#include "host/read_up_to.h"

namespace varnholt {
namespace {

// Readable once `budget` has passed: PosixFiles' reads of a FIFO or a
// device give way then.
int DeadlineFd(std::chrono::milliseconds budget) {
  const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  if (fd < 0) return -1;
  // At least 1 ms: a timer set to zero is disarmed and would never become readable.
  const auto ms = std::max<std::chrono::milliseconds::rep>(budget.count(), 1);
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(ms / 1000);
  when.it_value.tv_nsec = static_cast<long>(ms % 1000 * 1'000'000);
  if (::timerfd_settime(fd, 0, &when, nullptr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

ReadAheadFiles::ReadAheadFiles(const std::string& directory, std::span<const Wanted> wanted,
                               std::chrono::milliseconds budget) {
  PosixFiles files(directory);
  // One timer serves the whole list, so time spent on one file is gone for the next.
  const int deadline = DeadlineFd(budget);
  // Without a timer a FIFO could hold the load: such files are then read
  // as empty.
  files.SetEndFd(deadline);
  // Room for a file's bytes at once up to 64 KiB (a whole map, most
  // pictures), growing past that.
  constexpr std::size_t kFirstRoom = std::size_t{64} << 10U;
  for (const Wanted& file : wanted) {
    Held held;
    const OpenResult opened = files.Open(file.name);
    if (opened.error != 0) {
      held.open_error = opened.error;
    } else if (deadline >= 0 || file.most_bytes == 0) {
      held.read_error = ReadUpTo(files, opened.handle, file.most_bytes, held.bytes,
                                 std::min(file.most_bytes + 1, kFirstRoom))
                            .error;
    }
    files.Close(opened.handle);
    held_.insert_or_assign(file.name, std::move(held));
  }
  if (deadline >= 0) ::close(deadline);
}

OpenResult ReadAheadFiles::Open(std::string_view name) {
  const auto it = held_.find(name);
  if (it == held_.end()) return {-1, kFileNotFound};
  if (it->second.open_error != 0) return {-1, it->second.open_error};
  const int handle = next_handle_++;
  // The pointer stays valid because map nodes do not move and only the constructor changes the
  // map.
  open_.push_back({handle, &it->second, 0});
  return {handle, 0};
}

ReadResult ReadAheadFiles::Read(int handle, std::span<std::byte> buffer) {
  const auto it = std::find_if(open_.begin(), open_.end(),
                               [handle](const OpenEntry& e) { return e.handle == handle; });
  if (it == open_.end()) return {0, kBadFileNameOrNumber};
  const std::vector<std::byte>& bytes = it->held->bytes;
  const std::size_t left = bytes.size() - it->position;
  const std::size_t count = std::min(buffer.size(), left);
  if (count != 0) std::memcpy(buffer.data(), bytes.data() + it->position, count);
  it->position += count;
  // The error comes only with a short count: 10 bytes held, read by fours, give 4, 4, then 2 with
  // the error.
  const bool failed = count < buffer.size() && it->held->read_error != 0;
  return {count, failed ? it->held->read_error : ErrorNumber{0}};
}

void ReadAheadFiles::Close(int handle) {
  std::erase_if(open_, [handle](const OpenEntry& e) { return e.handle == handle; });
}

void ReadAheadFiles::CloseAll() { open_.clear(); }

}  // namespace varnholt
