/*
 * Writes and reads whole files with POSIX calls and reports failures as ToolError.
 * WriteFileAtomically inspects the target, fills a temporary file in the same directory, syncs and
 * closes it, and only then renames it into place; a guard object removes the temporary file when
 * an exception leaves the function first. ReadWholeFile checks the opened descriptor, then reads
 * until end of file or the given limit.
 */
#include "tools/varnholt-tool/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "tools/varnholt-tool/tool_error.h"

namespace varnholt::tool {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& what, int error) {
  throw ToolError{path.string() + ": " + what + ": " + std::strerror(error)};
}

// The permissions a newly created file gets from open(2) with 0666.
mode_t NewFileMode() {
  // The mask can only be read by setting it, so it is cleared and put back at once. With a mask of
  // 022 the result is 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Closes and removes the temporary file unless Keep() was called.
class Temporary {
 public:
  Temporary(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(name_.c_str());
  }
  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] const std::string& name() const { return name_; }
  // Closes the file; false (errno set) if the close reports a failed write.
  bool Close() {
    // fd_ is cleared before the close, so the destructor does not close the same number again,
    // even when this close fails.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void Keep() { kept_ = true; }

 private:
  int fd_;
  std::string name_;
  bool kept_ = false;
};

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) throw ToolError{"no output file named"};
  struct stat target {};
  mode_t mode = NewFileMode();
  if (::stat(path.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) throw ToolError{path.string() + ": is a directory"};
    if (!S_ISREG(target.st_mode)) throw ToolError{path.string() + ": is not a regular file"};
    mode = static_cast<mode_t>(target.st_mode & 07777);
  } else if (errno != ENOENT) {
    Fail(path, "cannot write", errno);
  }

  // rename(2) cannot cross file systems, hence the target's own directory: out/a.tmx gives
  // out/.a.tmx.XXXXXX, whose last six characters mkstemp replaces in place.
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::string name = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) Fail(path, "cannot write", errno);
  Temporary temp(fd, name);

  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(temp.fd(), data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, "cannot write", errno);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // mkstemp gives access to the owner alone. The wanted mode is set before the rename, so path
  // never shows the narrower one.
  if (::fchmod(temp.fd(), mode) != 0) Fail(path, "cannot write", errno);
  // The contents must reach the disk before the new name does, or a crash after the rename could
  // leave path naming incomplete data.
  if (::fsync(temp.fd()) != 0) Fail(path, "cannot write", errno);
  if (!temp.Close()) Fail(path, "cannot write", errno);
  if (::rename(temp.name().c_str(), path.c_str()) != 0) Fail(path, "cannot write", errno);
  temp.Keep();

  // The rename itself reaches the disk with the directory.
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path, std::size_t most) {
  // O_NONBLOCK: a FIFO without a writer must not hang the open; anything
  // but a regular file is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) Fail(path, "cannot read", errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  // The type is taken from the descriptor, so it belongs to the very file that is read, even if
  // path is replaced meanwhile.
  if (::fstat(fd, &info) != 0) Fail(path, "cannot read", errno);
  if (S_ISDIR(info.st_mode)) throw ToolError{path.string() + ": is a directory"};
  if (!S_ISREG(info.st_mode)) throw ToolError{path.string() + ": is not a regular file"};
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::min(most, static_cast<std::size_t>(info.st_size)));
  std::uint8_t buffer[65536];
  while (bytes.size() < most) {
    // With most = 100000 the first read asks for 65536 bytes and, if it gets them all, the next
    // for at most 34464.
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, most - bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, "cannot read", errno);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

}  // namespace varnholt::tool
