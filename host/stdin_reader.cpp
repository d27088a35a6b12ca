// Redirected standard input on a thread of its own. The thread reads large
// chunks and hands them over through the mailbox; the program's thread takes
// them a chunk at a time, so a flood of bytes costs one lock per chunk.
// Implements: the chunked reads, the limit on waiting bytes, the stop pipe.
// Lacks: non-blocking reads on the program's thread.
#include "host/stdin_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace varnholt {
namespace {
constexpr int kStdin = 0;
constexpr std::size_t kChunkBytes = 64 * 1024;
// The reader stops reading while this much is waiting, so an endless source
// does not fill the memory.
constexpr std::size_t kMostWaiting = 1024 * 1024;
}  // namespace

StdinReader::StdinReader(Mailbox& mailbox) : mailbox_(mailbox) {
  {
    std::lock_guard lock(mailbox_.mutex);
    mailbox_.stop_reader = false;
  }
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    // Without a stop pipe the thread cannot be woken from its wait: read on
    // this thread's behalf is impossible, so the input ends here.
    std::lock_guard lock(mailbox_.mutex);
    mailbox_.stdin_ended = true;
    return;
  }
  thread_ = std::thread(&StdinReader::Run, this);
}

StdinReader::~StdinReader() { Stop(); }

void StdinReader::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mailbox_.mutex);
      mailbox_.stop_reader = true;
      mailbox_.changed.notify_all();
    }
    const char byte = 'Q';
    while (write(stop_pipe_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  for (int& fd : stop_pipe_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void StdinReader::Run() {
  std::vector<std::uint8_t> chunk(kChunkBytes);
  for (;;) {
    {
      std::unique_lock lock(mailbox_.mutex);
      mailbox_.changed.wait(lock, [this] {
        return mailbox_.stop_reader || mailbox_.stdin_bytes.size() < kMostWaiting;
      });
      if (mailbox_.stop_reader) return;
    }
    pollfd fds[2] = {{kStdin, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      fds[0].revents = POLLERR;  // treat as the end below
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    const ssize_t count = read(kStdin, chunk.data(), chunk.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    std::lock_guard lock(mailbox_.mutex);
    if (count <= 0) {
      // The end of the input, or a read that failed: either way nothing
      // more comes.
      mailbox_.stdin_ended = true;
      mailbox_.Wake();
      return;
    }
    mailbox_.stdin_bytes.insert(mailbox_.stdin_bytes.end(), chunk.begin(), chunk.begin() + count);
    mailbox_.Wake();
  }
}

}  // namespace varnholt
