// The DOS file services on POSIX. Implements: the case-blind name match, the
// locked read-only open, whole reads, errno to error numbers. Lacks: writes,
// seeks and directories.
#include "host/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "base/compat.h"
#include "base/error_numbers.h"
#include "format/world_names.h"

namespace varnholt {
namespace {

// A file descriptor closed when it goes out of scope unless released.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The critical disk errors the PC reported for a unit, a drive or a medium.
std::optional<ErrorNumber> HardwareError(int error) {
  switch (error) {
    case EIO:
      return kDeviceIoError;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case ENOMEDIUM:
      return kDiskNotReady;
    case EMEDIUMTYPE:
      return kDiskMediaError;
    default:
      return std::nullopt;
  }
}

ErrorNumber OpenError(int error) {
  if (const auto hardware = HardwareError(error)) return *hardware;
  switch (error) {
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kPathFileAccessError;
    case EAGAIN:  // a mandatory lock held elsewhere
      return kPermissionDenied;
    default:
      return kFileNotFound;
  }
}

ErrorNumber ReadError(int error) {
  if (const auto hardware = HardwareError(error)) return *hardware;
  switch (error) {
    case EAGAIN:
    case EACCES:
      return kPermissionDenied;
    case EISDIR:
      return kPathFileAccessError;
    case EBADF:
      return kBadFileNameOrNumber;
    default:
      return kDeviceIoError;
  }
}

// The entry the world's name rule (format/world_names.h) picks, or nothing
// when the directory cannot be listed or holds none. The exact name has
// been tried before.
std::optional<std::string> FindIgnoringCase(int directory, std::string_view name) {
  const int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return std::nullopt;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return std::nullopt;
  }
  NameMatcher matcher(name, NameMatcher::Keep::kChosen);
  while (const dirent* entry = ::readdir(dir)) matcher.Consider(entry->d_name);
  ::closedir(dir);
  return matcher.Chosen();
}

// A directory that was removed while it is still someone's current
// directory has no links left; the PC called that a path not found.
bool DirectoryRemoved(int directory) {
  struct stat status {};
  return ::fstat(directory, &status) == 0 && status.st_nlink == 0;
}

}  // namespace

PosixFiles::PosixFiles(std::string directory) : directory_(std::move(directory)) {}

PosixFiles::~PosixFiles() { CloseAll(); }

OpenResult PosixFiles::Open(std::string_view name) {
  // Names carry no directory: a path of any kind is not a name.
  if (name.empty() || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return {-1, kBadFileNameOrNumber};
  }
  const std::string directory_path = directory_.empty() ? std::string(".") : directory_;
  const Descriptor directory(::open(directory_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) {
    const int error = errno;
    return {-1, error == ENOENT ? kPathNotFound : OpenError(error)};
  }

  // O_NONBLOCK keeps a FIFO without a writer from hanging the open; it is
  // cleared again before the first read.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  std::string chosen(name);
  int fd = ::openat(directory.get(), chosen.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT) {
    if (DirectoryRemoved(directory.get())) return {-1, kPathNotFound};
    if (auto other = FindIgnoringCase(directory.get(), name)) {
      chosen = std::move(*other);
      fd = ::openat(directory.get(), chosen.c_str(), kFlags);
    } else {
      errno = ENOENT;
    }
  }
  if (fd < 0) return {-1, OpenError(errno)};
  Descriptor file(fd);

  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return {-1, OpenError(errno)};
  if (S_ISDIR(status.st_mode)) return {-1, kPathFileAccessError};

  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return {-1, OpenError(errno)};
  }

  // Others may read the file while it is open, but not write it: a shared
  // lock on the whole file, owned by this open file description. A file
  // system without such locks is read without one.
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (::fcntl(file.get(), F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES)) {
    return {-1, kPermissionDenied};
  }

  open_.push_back(file.get());
  if (!S_ISREG(status.st_mode)) not_regular_.push_back(file.get());
  return {file.release(), 0};
}

ReadResult PosixFiles::Read(int handle, std::span<std::byte> buffer) {
  if (FindIn(open_, handle) == open_.end()) return {0, kBadFileNameOrNumber};
  const bool may_wait = end_fd_ >= 0 && FindIn(not_regular_, handle) != not_regular_.end();
  std::size_t done = 0;
  while (done < buffer.size()) {
    if (may_wait) {
      pollfd fds[2] = {{handle, POLLIN, 0}, {end_fd_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return {done, ReadError(errno)};
      }
      if (fds[1].revents != 0) return {done, 0};  // the host ends the program
    }
    const ssize_t got = ::read(handle, buffer.data() + done, buffer.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {done, ReadError(errno)};
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return {done, 0};
}

void PosixFiles::Close(int handle) {
  const auto it = FindIn(open_, handle);
  if (it == open_.end()) return;
  ::close(handle);
  open_.erase(it);
  if (const auto other = FindIn(not_regular_, handle); other != not_regular_.end()) {
    not_regular_.erase(other);
  }
}

void PosixFiles::CloseAll() {
  for (const int handle : open_) ::close(handle);
  open_.clear();
  not_regular_.clear();
}

}  // namespace varnholt
