// Closed standard descriptors reopened on /dev/null (see standard_streams.h).
#include "host/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace varnholt {
namespace {

// Whether `fd` was closed; if so, /dev/null now holds it. open() returns the
// lowest free descriptor, and the lower ones are open by then (they are
// checked first), so the new one is `fd` itself.
bool ReopenIfClosed(int fd, ClosedOutputs outputs) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
  // Held for reading only, an output still fails every write, as the closed
  // descriptor would have.
  const int flags = fd == 0 || outputs == ClosedOutputs::kWritesFail ? O_RDONLY : O_WRONLY;
  int opened = -1;
  do {
    opened = open("/dev/null", flags);
  } while (opened < 0 && errno == EINTR);
  if (opened >= 0 && opened != fd) {
    // Only if something opened a descriptor meanwhile: move it into place.
    dup2(opened, fd);
    close(opened);
  }
  return true;
}

}  // namespace

ClosedStreams OpenClosedStandardStreams(ClosedOutputs outputs) {
  ClosedStreams closed;
  closed.input = ReopenIfClosed(0, outputs);
  closed.output = ReopenIfClosed(1, outputs);
  closed.error = ReopenIfClosed(2, outputs);
  return closed;
}

}  // namespace varnholt
