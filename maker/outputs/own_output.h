// A maker's own files are not replaced behind their back. Every file the
// tool writes that is not one of a world's seven carries a mark, a digest of
// the file's own bytes: a PNG text chunk, a GIF comment, a Tiled property, an
// HTML meta element, a palette comment. An existing file is replaced only when
// its mark says it is the tool's output and unchanged since (re-running
// render or web costs nothing); any other file (painted or saved by an
// editor, or another program's) only with the command's --force. A world
// file is replaced as ever: writing it from its source is what the
// converters are for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace varnholt::tool {

// The mark's text: this, then the digest in 16 lowercase hexadecimal digits.
inline constexpr std::string_view kDigestMark = "varnholt-digest:";
// The PNG text chunk's keyword, the GIF comment's and the property's name.
inline constexpr std::string_view kDigestKeyword = "varnholt-tool";

// The mark with its digits all 0, to be written where the mark goes and
// filled in by StampDigest once the file is whole.
std::string DigestPlaceholder();

// FNV-1a, 64 bits, as the digest is taken.
class DigestHasher {
 public:
  void Add(std::span<const std::uint8_t> bytes);
  void Add(std::string_view text);
  [[nodiscard]] std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

// "0123456789abcdef"
std::string DigestDigits(std::uint64_t digest);

// Fills the first placeholder in `bytes` with the digest of the whole file
// (read with the mark's digits as 0s; in a PNG also the 4 bytes of its
// chunk's CRC, which is then written). A file without a placeholder stays
// as it is.
void StampDigest(std::span<std::uint8_t> bytes);
void StampDigest(std::string& text);
// The same for a text changed after it was stamped: its first mark's
// digits are taken anew.
void RestampDigest(std::string& text);

// Whether `bytes` hold a mark whose digest is that of the bytes.
bool IsOwnUnchangedOutput(std::span<const std::uint8_t> bytes);

// The command line's --force: any existing output may be replaced.
void ReplaceMakersFiles(bool replace);
[[nodiscard]] bool ReplacingMakersFiles();

// For an output that exists as a regular file: a ToolError naming it and
// --force unless it is a world file, the tool's own unchanged output, or
// --force was given.
void GuardMakersFile(const std::filesystem::path& output);

}  // namespace varnholt::tool
