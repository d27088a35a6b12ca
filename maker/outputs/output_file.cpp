/*
 * Writes a command's results so that the targets change together at the end, and reads input files
 * whole or up to a limit. Outputs::Open follows a name to its final file, checks it against
 * declared inputs, worlds and earlier outputs, and makes a temporary file beside it;
 * Outputs::Commit finishes every stream before the first rename. NewDirectory does the same for a
 * directory and its files. Both enter their temporary names in one process-wide table that the
 * signal handler walks, so a name is created and registered with the end signals blocked. The
 * reading functions share OpenInput, whose descriptor ReadOpened takes over and closes.
 */
#include "maker/outputs/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "format/layout.h"
#include "format/world_names.h"
#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

namespace fs = std::filesystem;

// What every temporary file and directory of the tool has in its name, after
// "." and the target's own name; mkstemp's six characters follow.
constexpr std::string_view kTemporaryMark = ".varnholt-tmp-";
// 86400 seconds, measured against the modification time. A younger temporary file may belong to a
// command that is still running, so it is left alone.
constexpr std::time_t kStaleSeconds = 24 * 60 * 60;
// The most an OutputStream holds back. A single Write of this size or more goes straight to the
// descriptor.
constexpr std::size_t kStreamBuffer = 64 * 1024;

std::string Reason(int error) {
  if (error == ELOOP) return "a loop of symbolic links";
  return std::strerror(error);
}

// The error number comes in as a value, so a caller that must close a descriptor first can save
// errno before the close changes it.
[[noreturn]] void Fail(const fs::path& path, const std::string& what, int error) {
  throw ToolError{path.string() + ": " + what + ": " + Reason(error)};
}

// The permissions a newly created file gets from open(2) with 0666.
mode_t NewFileMode(mode_t wanted = 0666) {
  // umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a mask of 022, 0666 becomes 0644 and 0777 becomes 0755.
  return static_cast<mode_t>(wanted & ~mask);
}

// --- The temporary files a signal must remove --------------------------------
//
// A fixed table of heap strings the handler reads with lock-free loads. The
// table is changed only with the end signals blocked, so the handler never
// runs between a change and the state it belongs to.

constexpr std::size_t kSlots = 256;
// One past the last valid index: the path is not in the table, and Unregister ignores it.
constexpr std::size_t kNoSlot = kSlots;
// A null path marks a free slot; a string in the table belongs to it until Unregister frees it.
std::atomic<char*> slot_path[kSlots];
// Means something only while the path of the same slot is set. True has the handler use rmdir
// instead of unlink.
std::atomic<bool> slot_directory[kSlots];
// An atomic built on a lock could deadlock in the handler, if the signal came while the
// interrupted code held that lock.
static_assert(std::atomic<char*>::is_always_lock_free);

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds back the end signals of the calling thread for a scope. The destructor restores the former
// mask rather than unblocking, so scopes nest: Unregister may run inside an outer block and the
// signals stay blocked until that one ends.
class EndSignalsBlocked {
 public:
  EndSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndSignals) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  EndSignalsBlocked(const EndSignalsBlocked&) = delete;
  EndSignalsBlocked& operator=(const EndSignalsBlocked&) = delete;
  ~EndSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_{};
};

// Call with the end signals blocked. A full table leaves the file to the
// removal of stale ones.
std::size_t Register(const std::string& path, bool directory) {
  // The handler needs a plain C string whose life does not depend on the caller's std::string.
  char* copy = ::strdup(path.c_str());
  if (copy == nullptr) return kNoSlot;
  for (std::size_t i = 0; i < kSlots; ++i) {
    char* expected = nullptr;
    if (slot_path[i].load() != nullptr) continue;
    // The kind is stored before the path, so whoever sees the path also finds a kind for it.
    slot_directory[i].store(directory);
    // Claims the slot only if it is still empty; if another thread took it after the load above,
    // the search goes on with the next slot.
    if (slot_path[i].compare_exchange_strong(expected, copy)) return i;
  }
  std::free(copy);
  return kNoSlot;
}

// The destructors call this after removing the file. A signal in between finds a name that no
// longer exists, and its unlink merely fails; the other order would leave a moment in which the
// file is on disk but in no slot.
void Unregister(std::size_t slot) {
  if (slot == kNoSlot) return;
  const EndSignalsBlocked blocked;
  std::free(slot_path[slot].exchange(nullptr));
}

// Restricted to lock-free loads and calls that POSIX allows in a signal handler. It frees nothing,
// because the interrupted code may be inside the allocator.
extern "C" void RemoveTemporariesAndEnd(int signal) {
  for (std::size_t i = 0; i < kSlots; ++i) {
    const char* path = slot_path[i].load();
    if (path != nullptr && !slot_directory[i].load()) ::unlink(path);
  }
  // Directories come in a second pass, since rmdir succeeds only once the files registered in them
  // are gone.
  for (std::size_t i = 0; i < kSlots; ++i) {
    const char* path = slot_path[i].load();
    if (path != nullptr && slot_directory[i].load()) ::rmdir(path);
  }
  // The signal that is being handled stays blocked until the handler returns, so resetting its
  // action first makes the raised one end the process with the right signal status.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  ::raise(signal);  // delivered with the default action once this returns
}

// "." + name + mark + six characters: one of ours.
bool IsTemporaryName(std::string_view name) {
  // At least 21 characters: the dot, the 14 of the mark and the six random ones.
  if (name.size() < 1 + kTemporaryMark.size() + 6 || name.front() != '.') return false;
  // The last mark counts, because the target's own name may contain one. In
  // ".a.varnholt-tmp-AbC123" it is at 2, and 2 + 14 + 6 is the full length of 22.
  const std::size_t mark = name.rfind(kTemporaryMark);
  return mark != std::string_view::npos && mark >= 1 &&
         name.size() == mark + kTemporaryMark.size() + 6;
}

// The temporary name lies in the target's own directory because a rename cannot cross file
// systems. "out/map.tmx" gives "out/.map.tmx.varnholt-tmp-XXXXXX", and a bare "map.tmx" gives a
// name under "./".
std::string TemporaryPattern(const fs::path& target) {
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  return (dir / ("." + target.filename().string() + std::string(kTemporaryMark) + "XXXXXX"))
      .string();
}

// write(2) may take fewer bytes than offered, so the loop moves on by what was taken and retries
// after an interruption. `target` serves only the error message, which thus names the user's file
// and not the temporary one.
void WriteAll(int fd, const std::uint8_t* data, std::size_t size, const fs::path& target) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(target, "cannot write", errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Failures are ignored here: the callers cannot undo anything by then, and some file systems
// refuse to sync a directory. An empty path stands for the current directory.
void SyncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// rename(2) with a flag of renameat2; where the file system lacks the flag,
// a plain rename (which has no old file to give back).
int RenameWith(const char* from, const char* to, unsigned flags) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags) == 0) return 0;
  // EINVAL means the file system lacks the flag, ENOSYS that the kernel lacks the call. Any other
  // error is a real failure, and errno stays set for the caller.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A plain rename would replace an existing target, so its presence is reported with the same
  // EEXIST that renameat2 gives.
  if ((flags & RENAME_NOREPLACE) != 0 && ::access(to, F_OK) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from, to);
}

// Folds only a to z, whatever the locale: 'a' (97) becomes 'A' (65), and bytes outside ASCII stay
// as they are.
constexpr char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool IsWorldFileName(std::string_view name) {
  return std::any_of(kWorldFiles.begin(), kWorldFiles.end(), [name](std::string_view world) {
    return name.size() == world.size() &&
           std::equal(name.begin(), name.end(), world.begin(),
                      [](char a, char b) { return FoldAscii(a) == FoldAscii(b); });
  });
}

// weakly_canonical resolves the part of the path that exists and only normalizes the rest, so an
// output that is not there yet can still be compared. When resolving fails, the path is normalized
// as text.
fs::path Resolved(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return path.lexically_normal();
  fs::path canonical = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : canonical;
}

// The descriptor of this process that a path names: "-", /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N. Written to as it is, never
// replaced: the links lead to whatever the descriptor is open on.
std::optional<int> OwnDescriptor(const fs::path& path) {
  if (path == "-") return 1;
  std::error_code error;
  // Normalized as text, without following links: /dev/stdout is itself a link, and resolving it
  // would lose the name looked for here.
  const std::string p = fs::absolute(path, error).lexically_normal().string();
  if (error) return std::nullopt;
  if (p == "/dev/stdout") return 1;
  if (p == "/dev/stderr") return 2;
  const std::string prefixes[] = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/",
                                  "/proc/" + std::to_string(::getpid()) + "/fd/"};
  for (const std::string& prefix : prefixes) {
    if (p.size() <= prefix.size() || p.compare(0, prefix.size(), prefix) != 0) continue;
    int fd = -1;
    const char* const end = p.data() + p.size();
    const auto [at, failure] = std::from_chars(p.data() + prefix.size(), end, fd);
    // The whole rest must be a number: "/dev/fd/12" gives 12, while "/dev/fd/12x" is treated as an
    // ordinary path.
    if (failure == std::errc{} && at == end) return fd;
  }
  return std::nullopt;
}

// The entry of `path`'s folder that the engine opens for it, when its name
// is a world file's and that entry is spelled otherwise.
std::optional<fs::path> EngineSpelling(const fs::path& path) {
  const std::string name = path.filename().string();
  const auto world =
      std::find_if(kWorldFiles.begin(), kWorldFiles.end(),
                   [&name](std::string_view w) { return SameNameIgnoringCase(name, w); });
  if (world == kWorldFiles.end()) return std::nullopt;
  const fs::path dir = path.parent_path();
  NameMatcher matcher(*world, NameMatcher::Keep::kChosen);
  std::error_code error;
  // A folder that is missing or cannot be listed just ends the loop; if nothing was chosen, the
  // caller keeps the name as given.
  for (fs::directory_iterator it(dir.empty() ? "." : dir, error), end; !error && it != end;
       it.increment(error)) {
    matcher.Consider(it->path().filename().string());
  }
  if (!matcher.Chosen() || *matcher.Chosen() == name) return std::nullopt;
  return dir / *matcher.Chosen();
}

// Where an output goes: the file to replace, its symbolic links followed,
// or a descriptor to write to as it is.
struct Destination {
  fs::path path;  // what the identity checks look at
  int fd = -1;    // a stream's own descriptor
};

// Each turn examines `p` afresh, because a link may lead to another link, to one of the process's
// descriptors or to a world file's name. The loop ends only by returning or throwing. A descriptor
// in the result belongs to the caller.
Destination FollowOutput(const fs::path& output) {
  fs::path p = output;
  // The engine's spelling is looked up once, at the first name that is not a link. The entry found
  // may itself be a link, hence another turn after it.
  bool spelled = false;
  for (int links = 0;;) {
    if (const std::optional<int> own = OwnDescriptor(p)) {
      // A duplicate, so that closing the output leaves the process's own descriptor open. Asking
      // for 3 or more keeps it off the standard descriptors even when one of them is closed.
      const int fd = ::fcntl(*own, F_DUPFD_CLOEXEC, 3);
      if (fd < 0) Fail(output, "cannot write", errno);
      // A descriptor open only for reading is refused now, with the error a write would give,
      // rather than after the command has done its work.
      if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        ::close(fd);
        Fail(output, "cannot write", EBADF);
      }
      // A stat of this path reaches the file the descriptor is open on, so Check notices when
      // standard output has been redirected into one of the inputs.
      return {"/proc/self/fd/" + std::to_string(*own), fd};
    }
    struct stat info {};
    const bool exists = ::lstat(p.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) Fail(output, "cannot write", errno);
    if (exists && S_ISLNK(info.st_mode)) {
      // Forty links are followed and the forty-first is an error, which also ends a link that
      // leads back to itself.
      if (++links > 40) Fail(output, "cannot write", ELOOP);
      std::string text(PATH_MAX, '\0');
      const ssize_t n = ::readlink(p.c_str(), text.data(), text.size());
      if (n < 0) Fail(output, "cannot write", errno);
      // readlink does not end the text with a null; its return value is the length.
      text.resize(static_cast<std::size_t>(n));
      const fs::path to = text;
      // A relative link counts from the folder that holds it: "a/b" pointing to "../c" becomes
      // "a/../c".
      p = to.is_absolute() ? to : p.parent_path() / to;
      continue;
    }
    if (!spelled) {
      spelled = true;
      if (std::optional<fs::path> engine = EngineSpelling(p)) {
        p = std::move(*engine);
        continue;
      }
    }
    // A missing file is accepted too, so a link to nothing yet creates the file it points to.
    if (!exists || S_ISREG(info.st_mode)) return {p, -1};
    if (S_ISDIR(info.st_mode)) throw ToolError{output.string() + ": is a directory"};
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
      // A pipe waits for its reader, as a shell's redirection does.
      const int fd = ::open(p.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) Fail(output, "cannot write", errno);
      return {p, fd};
    }
    throw ToolError{output.string() + ": is not a regular file"};
  }
}

}  // namespace

// --- OutputStream -------------------------------------------------------------

OutputStream::OutputStream(fs::path target, std::string temporary, int fd, unsigned mode)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd), mode_(mode) {
  // Stays so until Outputs::Open registers the temporary file; a stream without one keeps it.
  slot_ = kNoSlot;
}

// Removes the temporary file unless Commit has put it in place. The slot is given up last, so that
// the handler knows the file for as long as it exists.
OutputStream::~OutputStream() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  Unregister(slot_);
}

void OutputStream::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) throw ToolError{"internal: a write after the output's end"};
  // Buffered bytes go out before new ones that would not fit, which keeps the order. With 60000
  // held and 10000 coming, the 60000 are written and the 10000 then wait in the buffer.
  if (buffer_.size() + bytes.size() > kStreamBuffer) Flush();
  if (bytes.size() >= kStreamBuffer) {
    WriteAll(fd_, bytes.data(), bytes.size(), target_);
  } else {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  }
}

void OutputStream::Flush() {
  WriteAll(fd_, buffer_.data(), buffer_.size(), target_);
  buffer_.clear();
}

void OutputStream::Finish() {
  // The descriptor is -1 once finished, so a second call does nothing.
  if (fd_ < 0) return;
  Flush();
  if (temporary_.empty()) {  // a stream: written as it went, nothing to put in place
    const int fd = fd_;
    // Cleared before the close, since the descriptor must not be closed again by the destructor
    // even when close reports an error.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(target_, "cannot write", errno);
    return;
  }
  // mkostemp creates the file with 0600; here it gets the mode chosen in Open.
  if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) Fail(target_, "cannot write", errno);
  // The data must be on disk before the rename. Otherwise a crash could leave the target's name on
  // a file whose contents never arrived.
  if (::fsync(fd_) != 0) Fail(target_, "cannot write", errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(target_, "cannot write", errno);
}

// --- Outputs --------------------------------------------------------------------

struct Outputs::Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  fs::path resolved;

  // stat follows links, so a link and the file it leads to have the same identity.
  explicit Identity(const fs::path& path) : resolved(Resolved(path)) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      exists = true;
      device = info.st_dev;
      inode = info.st_ino;
    }
  }
  [[nodiscard]] bool Same(const Identity& other) const {
    // Device and inode also match two hard links to one file, whose paths differ. If either file
    // is missing, only the resolved paths can be compared.
    if (exists && other.exists) return device == other.device && inode == other.inode;
    return resolved == other.resolved;
  }
};

Outputs::~Outputs() = default;

// Looks at the outputs opened so far, while Check looks at the inputs declared so far. Together
// they catch a clash whichever of the two is named first.
void Outputs::Reads(const fs::path& input) {
  const Identity in(input);
  for (const auto& stream : streams_) {
    if (Identity(stream->placed_).Same(in)) {
      throw ToolError{stream->Target().string() + ": is also the input " + input.string() +
                      "; name another output file"};
    }
  }
  inputs_.push_back(input);
}

void Outputs::ReadsWorld(const fs::path& directory) {
  const fs::path where = directory.empty() ? "." : directory;
  const fs::path resolved = Resolved(where);
  for (const auto& stream : streams_) {
    const Identity out(stream->placed_);
    // Compared by folder and name, so an output that would add a world file not there yet is
    // refused as well.
    if (out.resolved.parent_path() == resolved &&
        IsWorldFileName(out.resolved.filename().string())) {
      throw ToolError{stream->Target().string() + ": is a file of the world " + where.string() +
                      ", which this command reads; name another output file"};
    }
  }
  worlds_.push_back({resolved, where});
  std::error_code error;
  // Each world file present also counts as an input of its own, which catches an output elsewhere
  // that is the same file through a link.
  for (fs::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
    if (IsWorldFileName(it->path().filename().string())) Reads(it->path());
  }
}

void Outputs::Check(const fs::path& output, const fs::path& as) const {
  const Identity out(as);
  for (const fs::path& input : inputs_) {
    // Identities are taken anew for each check, so a file that has appeared since it was declared
    // is compared by inode.
    if (Identity(input).Same(out)) {
      throw ToolError{output.string() + ": is also the input " + input.string() +
                      "; name another output file"};
    }
  }
  for (const World& world : worlds_) {
    if (out.resolved.parent_path() == world.resolved &&
        IsWorldFileName(out.resolved.filename().string())) {
      throw ToolError{output.string() + ": is a file of the world " + world.shown.string() +
                      ", which this command reads; name another output file"};
    }
  }
  for (const auto& stream : streams_) {
    // Compares final places, not temporary files. Naming "-" twice is refused here, since both
    // lead to the same descriptor path.
    if (Identity(stream->placed_).Same(out)) {
      throw ToolError{output.string() + ": named for two of the outputs (" +
                      stream->Target().string() + " and " + output.string() + ")"};
    }
  }
}

OutputStream& Outputs::Open(const fs::path& output) {
  if (output.empty()) throw ToolError{"no output file named"};
  Destination destination = FollowOutput(output);
  // Owns the descriptor until a stream takes it over, because Check may throw in between.
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{destination.fd};
  Check(output, destination.path);
  if (destination.fd >= 0) {
    std::unique_ptr<OutputStream> stream(
        new OutputStream(output, std::string(), destination.fd, 0));
    // The stream closes it from here on; leaving it set would close it twice.
    closer.fd = -1;
    stream->placed_ = destination.path;
    streams_.push_back(std::move(stream));
    return *streams_.back();
  }
  const fs::path& placed = destination.path;
  struct stat target {};
  mode_t mode = NewFileMode();
  if (::stat(placed.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) throw ToolError{output.string() + ": is a directory"};
    if (!S_ISREG(target.st_mode)) throw ToolError{output.string() + ": is not a regular file"};
    // Replacing a file keeps its permission bits; the umask matters only for a new one.
    mode = static_cast<mode_t>(target.st_mode & 07777);
    GuardMakersFile(output);
  } else if (errno != ENOENT) {
    Fail(output, "cannot write", errno);
  }
  const fs::path dir = placed.parent_path();
  struct stat folder {};
  // A missing folder gets a message of its own. Other errors on the folder are left for mkostemp
  // to report.
  if (!dir.empty() && ::stat(dir.c_str(), &folder) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    throw ToolError{output.string() + ": no such directory " + dir.string()};
  }
  // Only the first output in a folder sweeps it; later ones in the same set skip the listing.
  if (std::none_of(streams_.begin(), streams_.end(),
                   [&dir](const auto& s) { return s->placed_.parent_path() == dir; })) {
    RemoveStaleTemporaries(dir.empty() ? "." : dir);
  }

  std::string name = TemporaryPattern(placed);
  // Blocked from before the file exists until it is registered, so no signal handled in this
  // thread can leave it behind unlisted.
  const EndSignalsBlocked blocked;
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) Fail(output, "cannot write", errno);
  std::unique_ptr<OutputStream> stream(new OutputStream(output, name, fd, mode));
  stream->placed_ = placed;
  // The note is for a change of spelling only; a link that leads to a quite different name gets
  // none.
  if (placed.filename() != output.filename() &&
      SameNameIgnoringCase(placed.filename().string(), output.filename().string())) {
    stream->renamed_note_ = output.string() + ": written as " + placed.string() +
                            ", the name the engine reads, so that the world keeps one file of "
                            "that name";
  }
  stream->slot_ = Register(name, false);
  streams_.push_back(std::move(stream));
  // The reference outlives later calls of Open: when the vector grows it moves the pointers, not
  // the streams.
  return *streams_.back();
}

void Outputs::Put(const fs::path& output, std::span<const std::uint8_t> bytes) {
  Open(output).Write(bytes);
}

void Outputs::Commit() {
  // Every stream is written, synced and closed before the first rename, so a full disk is reported
  // while all the regular targets still hold their old contents.
  for (const auto& stream : streams_) stream->Finish();
  // The renames go together: a signal waits until they are done and the
  // old files removed.
  const EndSignalsBlocked blocked;
  // How each target was put in place, for undoing it.
  enum class Placed { kNew, kExchanged, kReplaced };
  std::vector<Placed> placed(streams_.size(), Placed::kNew);
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    OutputStream& s = *streams_[i];
    if (s.temporary_.empty()) continue;  // a stream, already written
    struct stat old {};
    const bool had_old = ::lstat(s.placed_.c_str(), &old) == 0;
    // The exchange leaves the old file under the temporary name, where the undo below can fetch
    // it. A new target has nothing to keep and is simply renamed.
    const int status = had_old ? ::renameat2(AT_FDCWD, s.temporary_.c_str(), AT_FDCWD,
                                             s.placed_.c_str(), RENAME_EXCHANGE)
                               : RenameWith(s.temporary_.c_str(), s.placed_.c_str(), 0);
    if (status == 0) {
      placed[i] = had_old ? Placed::kExchanged : Placed::kNew;
      continue;
    }
    if (had_old && (errno == EINVAL || errno == ENOSYS) &&
        ::rename(s.temporary_.c_str(), s.placed_.c_str()) == 0) {
      placed[i] = Placed::kReplaced;  // no exchange on this file system: no old file to give back
      continue;
    }
    // Saved because the renames of the undo may change errno.
    const int error = errno;
    // Every target renamed so far gets its old file back (or none).
    for (std::size_t j = i; j-- > 0;) {
      OutputStream& done = *streams_[j];
      if (done.temporary_.empty()) continue;
      if (placed[j] == Placed::kExchanged) {
        ::renameat2(AT_FDCWD, done.temporary_.c_str(), AT_FDCWD, done.placed_.c_str(),
                    RENAME_EXCHANGE);
      } else if (placed[j] == Placed::kNew) {
        ::rename(done.placed_.c_str(), done.temporary_.c_str());
      }
    }
    // After an undo by exchange or by renaming back, the temporary name holds the new contents
    // again. committed_ is still false, so the destructors remove them.
    Fail(s.target_, "cannot write", error);
  }
  // A set, so that several outputs in one folder cost a single sync.
  std::set<fs::path> dirs;
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    OutputStream& s = *streams_[i];
    // From here on the destructor leaves the temporary name alone.
    s.committed_ = true;
    if (s.temporary_.empty()) continue;
    // After an exchange the temporary name holds the old file.
    if (placed[i] == Placed::kExchanged) ::unlink(s.temporary_.c_str());
    dirs.insert(s.placed_.parent_path());
  }
  // The renames themselves reach the disk with the directories.
  for (const fs::path& dir : dirs) SyncDirectory(dir);
  // Printed last, so the note appears only when the files really are in place.
  for (const auto& stream : streams_) {
    if (!stream->renamed_note_.empty()) {
      std::fprintf(stderr, "varnholt-tool: note: %s\n", stream->renamed_note_.c_str());
    }
  }
}

void WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
  Outputs outputs;
  outputs.Put(path, bytes);
  outputs.Commit();
}

// --- NewDirectory -----------------------------------------------------------------

NewDirectory::NewDirectory(fs::path target) : target_(std::move(target)) {
  const fs::path parent = target_.parent_path();
  RemoveStaleTemporaries(parent.empty() ? "." : parent);
  // The trailing XXXXXX is overwritten in place by mkdtemp, after which the string is the
  // directory's real name.
  temporary_ = TemporaryPattern(target_);
  const EndSignalsBlocked blocked;
  if (::mkdtemp(temporary_.data()) == nullptr) Fail(target_, "cannot create the directory", errno);
  slot_ = Register(temporary_, true);
}

// The files go before the directory, which rmdir removes only when empty. After a commit the
// recorded paths no longer exist, and only their slots are given up.
NewDirectory::~NewDirectory() {
  if (!committed_) {
    for (const auto& [path, slot] : files_) ::unlink(path.c_str());
    ::rmdir(temporary_.c_str());
  }
  for (const auto& [path, slot] : files_) Unregister(slot);
  Unregister(slot_);
}

void NewDirectory::Put(std::string_view name, std::span<const std::uint8_t> bytes) {
  const std::string path = temporary_ + "/" + std::string(name);
  // Messages show the name the file will have, not the temporary one.
  const fs::path shown = target_ / name;
  int fd = -1;
  {
    const EndSignalsBlocked blocked;
    // O_EXCL makes a second Put of the same name fail instead of overwriting the first.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) Fail(shown, "cannot write", errno);
    files_.emplace_back(path, Register(path, false));
  }
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{fd};
  WriteAll(fd, bytes.data(), bytes.size(), shown);
  if (::fsync(fd) != 0) Fail(shown, "cannot write", errno);
  // Released before the explicit close, whose result has to be checked: a late write error may
  // show up only there.
  closer.fd = -1;
  if (::close(fd) != 0) Fail(shown, "cannot write", errno);
}

void NewDirectory::Commit() {
  // The entries of the directory are synced before the rename makes them visible under the final
  // name.
  SyncDirectory(temporary_);
  // mkdtemp allows access to the owner only; the finished directory gets what an ordinary mkdir
  // would give, such as 0755 under a mask of 022.
  if (::chmod(temporary_.c_str(), NewFileMode(0777)) != 0) {
    Fail(target_, "cannot create the directory", errno);
  }
  const EndSignalsBlocked blocked;
  // Without the flag, rename would silently take the place of an existing empty directory.
  if (RenameWith(temporary_.c_str(), target_.c_str(), RENAME_NOREPLACE) != 0) {
    Fail(target_, "cannot create the directory", errno);
  }
  committed_ = true;
  SyncDirectory(target_.parent_path());
}

// --- Reading ----------------------------------------------------------------------

OpenedInput OpenInput(const fs::path& path) {
  // O_NONBLOCK: a FIFO without a writer must not hang the open; anything
  // but a regular file is refused below, before a read could wait.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) Fail(path, "cannot read", errno);
  struct stat info {};
  // Asks the opened descriptor, not the path, so the kind and size belong to the very file that
  // will be read.
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    Fail(path, "cannot read", error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw ToolError{path.string() +
                    (S_ISDIR(info.st_mode) ? ": is a directory" : ": is not a regular file")};
  }
  return {fd, static_cast<std::size_t>(info.st_size)};
}

namespace {

// Takes over the descriptor and closes it on every way out. The reported size only guides the
// reservation; reading goes on to the end of the file or to `most`.
std::vector<std::uint8_t> ReadOpened(const fs::path& path, const OpenedInput& input,
                                     std::size_t most) {
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{input.fd};
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::min(most, input.size));
  std::uint8_t buffer[65536];
  while (bytes.size() < most) {
    // Asks for no more than is still allowed: with `most` at 100000, a full first read of 65536
    // leaves 34464 for the next.
    const ssize_t n = ::read(input.fd, buffer, std::min(sizeof buffer, most - bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, "cannot read", errno);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const fs::path& path, std::size_t most) {
  return ReadOpened(path, OpenInput(path), most);
}

FileStart ReadFileStart(const fs::path& path, std::size_t most) {
  const OpenedInput input = OpenInput(path);
  FileStart start;
  start.bytes = ReadOpened(path, input, most);
  // The file may have grown since its size was taken, so the size is at least the number of bytes
  // read.
  start.size = std::max<std::uint64_t>(input.size, start.bytes.size());
  return start;
}

std::vector<std::uint8_t> ReadCappedFile(const fs::path& path, std::size_t cap) {
  const OpenedInput input = OpenInput(path);
  // Refused by its size alone. The descriptor is closed here because ReadOpened has not taken it
  // over yet.
  if (input.size > cap) {
    ::close(input.fd);
    throw ToolError{path.string() + ": " + std::to_string(input.size) +
                    " bytes; an input of this kind may have at most " + std::to_string(cap)};
  }
  // One byte more than the cap tells a file that grew while it was read.
  std::vector<std::uint8_t> bytes = ReadOpened(path, input, cap + 1);
  if (bytes.size() > cap) {
    throw ToolError{path.string() + ": more than " + std::to_string(cap) +
                    " bytes; an input of this kind may have at most " + std::to_string(cap)};
  }
  return bytes;
}

// --- Signals and stale files ------------------------------------------------------

void InstallTemporaryCleanup() {
  for (const int signal : kEndSignals) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // nohup's choice stays
    struct sigaction action {};
    action.sa_handler = &RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    // All three signals wait while the handler runs, so a second one cannot interrupt the removal.
    for (const int s : kEndSignals) sigaddset(&action.sa_mask, s);
    sigaction(signal, &action, nullptr);
  }
}

// Housekeeping on the way to another task: a folder that cannot be opened or an entry that cannot
// be examined is passed over without an error.
void RemoveStaleTemporaries(const fs::path& directory) {
  const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  // On success the listing owns the descriptor, which stays usable for the calls below until
  // closedir closes it.
  DIR* listing = ::fdopendir(dir_fd);
  if (listing == nullptr) {
    ::close(dir_fd);
    return;
  }
  const std::time_t now = std::time(nullptr);
  const uid_t me = ::getuid();
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat info {};
    // Examines a link itself, not what it leads to; being neither a file nor a directory, a link
    // is left in place.
    if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Only entries of the same user that have not changed for a day are removed. A time in the
    // future gives a negative age, so that entry stays.
    if (info.st_uid != me || now - info.st_mtime < kStaleSeconds) continue;
    if (S_ISREG(info.st_mode)) {
      ::unlinkat(dir_fd, entry->d_name, 0);
    } else if (S_ISDIR(info.st_mode)) {
      // A new directory that never got its name: only world files in it.
      const int inner = ::openat(dir_fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      DIR* files = inner >= 0 ? ::fdopendir(inner) : nullptr;
      if (files == nullptr) {
        if (inner >= 0) ::close(inner);
        continue;
      }
      while (const dirent* file = ::readdir(files)) {
        if (IsWorldFileName(file->d_name)) ::unlinkat(inner, file->d_name, 0);
      }
      ::closedir(files);
      ::unlinkat(dir_fd, entry->d_name, AT_REMOVEDIR);  // fails unless it is empty now
    }
  }
  ::closedir(listing);
}

}  // namespace varnholt::tool
