// A full disk for the hostile-input cases where no small file system can be
// mounted: loaded with LD_PRELOAD, write(2) into any file under
// $VARNHOLT_FULL_DIR fails with ENOSPC once $VARNHOLT_FULL_AFTER bytes (0 if
// unset) have gone into such files. Each write takes whole blocks of 4 KiB,
// as a small tmpfs counts them.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

std::atomic<long long> written{0};

bool UnderFullDirectory(int fd) {
  const char* dir = std::getenv("VARNHOLT_FULL_DIR");
  if (dir == nullptr || *dir == '\0' || fd <= 2) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return std::strncmp(path, dir, std::strlen(dir)) == 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = reinterpret_cast<WriteFunction>(::dlsym(RTLD_NEXT, "write"));
  if (UnderFullDirectory(fd)) {
    const char* after = std::getenv("VARNHOLT_FULL_AFTER");
    const long long room = after != nullptr ? std::atoll(after) : 0;
    const auto blocks = static_cast<long long>((size + 4095) / 4096 * 4096);
    if (written.load() + blocks > room) {
      errno = ENOSPC;
      return -1;
    }
    written.fetch_add(blocks);
  }
  return real(fd, data, size);
}
