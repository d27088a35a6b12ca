// Reading and writing whole files for the tool's commands.
//
// A command names every file it reads and every file it writes to one
// Outputs before it writes anything. An output that is one of its inputs
// (the same file by device and inode, or the same resolved path where it
// does not exist yet), a file of a world it reads, or another of its
// outputs is refused with a line naming both. Each output is written to a
// temporary file beside its target and flushed to disk; Commit() then puts
// them all in place, or, when one cannot be, gives every target its old
// file back. Temporary files are removed on every failure, on SIGINT,
// SIGTERM and SIGHUP (once InstallTemporaryCleanup() has run), and, when
// older than a day, by the next command that writes into their directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt::tool {

// The most bytes a map from Tiled (TMX or TMJ) or a PNG may have: a world's
// map in any of Tiled's encodings, pretty-printed, is a few megabytes.
inline constexpr std::size_t kMostInputBytes = std::size_t{64} << 20;

// One output's temporary file, written in order (buffered).
class OutputStream {
 public:
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  ~OutputStream();

  void Write(std::span<const std::uint8_t> bytes);
  [[nodiscard]] const std::filesystem::path& Target() const { return target_; }

 private:
  friend class Outputs;
  OutputStream(std::filesystem::path target, std::string temporary, int fd, unsigned mode);
  void Flush();
  void Finish();  // flushed, modes set, synced and closed

  std::filesystem::path target_;  // as the command was given it
  std::filesystem::path placed_;  // the file renamed onto: links followed
  std::string temporary_;         // empty for a stream (a pipe, a device, "-")
  std::string renamed_note_;      // written onto the name the engine reads
  int fd_;
  unsigned mode_;
  std::size_t slot_;
  std::vector<std::uint8_t> buffer_;
  bool committed_ = false;
};

class Outputs {
 public:
  Outputs() = default;
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;
  ~Outputs();  // removes the temporary files of an uncommitted set

  // A file the command reads.
  void Reads(const std::filesystem::path& input);
  // The world in `directory`: its entries that match a world file's name
  // without regard to case, and any output of such a name in it.
  void ReadsWorld(const std::filesystem::path& directory);

  // Declares an output (refused as above, or when it is a directory or not
  // a regular file) and gives its temporary file to write into. A symbolic
  // link is written through: the file it leads to is replaced, the link
  // stays. "-", a pipe or a character device (/dev/stdout among them) is
  // written to as it is, without a temporary file. A name that equals a
  // world file's ignoring case is written onto the entry the engine opens
  // for it, so that a world never holds two spellings of one file.
  OutputStream& Open(const std::filesystem::path& output);
  // Open() and the whole of `bytes`.
  void Put(const std::filesystem::path& output, std::span<const std::uint8_t> bytes);

  // Every output in place, or, on a failure, none (a ToolError).
  void Commit();

 private:
  struct Identity;
  // `output` checked as the file `as` (the file it names once links and
  // the world's names are followed).
  void Check(const std::filesystem::path& output, const std::filesystem::path& as) const;

  std::vector<std::filesystem::path> inputs_;
  struct World {
    std::filesystem::path resolved;
    std::filesystem::path shown;
  };
  std::vector<World> worlds_;
  std::vector<std::unique_ptr<OutputStream>> streams_;
};

// A new directory that appears whole or not at all: its files are written
// into a temporary directory beside it, renamed into place by Commit().
class NewDirectory {
 public:
  // `target` must not exist; its parent must.
  explicit NewDirectory(std::filesystem::path target);
  NewDirectory(const NewDirectory&) = delete;
  NewDirectory& operator=(const NewDirectory&) = delete;
  ~NewDirectory();

  void Put(std::string_view name, std::span<const std::uint8_t> bytes);
  void Commit();

 private:
  std::filesystem::path target_;
  std::string temporary_;
  std::size_t slot_;
  std::vector<std::pair<std::string, std::size_t>> files_;  // path, slot
  bool committed_ = false;
};

// Outputs of one file, with no input named.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The whole contents of a regular file, or its first `most` bytes; a
// ToolError naming the file when it is missing, is a directory, is not a
// regular file (a FIFO, a device: never waited on) or cannot be read.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path,
                                        std::size_t most = SIZE_MAX);
// The first `most` bytes of a regular file, and the size of the whole.
struct FileStart {
  std::vector<std::uint8_t> bytes;
  std::uint64_t size = 0;
};
FileStart ReadFileStart(const std::filesystem::path& path, std::size_t most);
// The same for an input that must not exceed `cap` bytes: a larger one is
// a ToolError saying so, before anything is read.
std::vector<std::uint8_t> ReadCappedFile(const std::filesystem::path& path, std::size_t cap);

// Opens `path` for reading without waiting (a FIFO without a writer) and
// refuses anything but a regular file; returns the descriptor and its size.
// A symbolic link loop is named as one.
struct OpenedInput {
  int fd = -1;
  std::size_t size = 0;
};
OpenedInput OpenInput(const std::filesystem::path& path);

// SIGINT, SIGTERM and SIGHUP remove the temporary files of unfinished
// outputs and then end the tool as the signal would have.
void InstallTemporaryCleanup();

// The temporary files and directories this tool left in `directory` that
// are older than a day, removed.
void RemoveStaleTemporaries(const std::filesystem::path& directory);

}  // namespace varnholt::tool
