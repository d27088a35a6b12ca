/*
 * Stamps a digest into a file's own bytes and later uses it to decide whether that file may be
 * overwritten. A writer puts DigestPlaceholder's text into its output; StampDigest, run on the
 * finished bytes, finds the first mark, hashes the file with the digits read as '0' and writes the
 * result over them. IsOwnUnchangedOutput repeats the hash and compares, so stamping and checking
 * must hide the same bytes. GuardMakersFile throws unless that check passes, the name is exempt or
 * the replace flag, shared by the whole process, is set.
 */
#include "maker/outputs/own_output.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

#include "format/layout.h"
#include "format/world_names.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

constexpr std::size_t kDigits = 16;
constexpr std::size_t kCrcBytes = 4;
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A file larger than this is no output of ours that a mark could name (the
// largest, a web page, is a few megabytes).
constexpr std::size_t kMostMarkedBytes = kMostInputBytes;

constexpr std::array<std::string_view, 4> kEngineExtensions = {".bsv", ".til", ".chr", ".msk"};

bool replace_makers_files = false;

bool IsPng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

// Where the first mark's digits begin, or npos.
std::size_t DigitsAt(std::span<const std::uint8_t> bytes) {
  const auto found =
      std::search(bytes.begin(), bytes.end(), kDigestMark.begin(), kDigestMark.end());
  if (found == bytes.end()) return std::string_view::npos;
  const auto at = static_cast<std::size_t>(found - bytes.begin()) + kDigestMark.size();
  // A mark cut off by the end of the file, with fewer than 16 bytes after it, counts as no mark,
  // so callers may read all the digits unchecked.
  return at + kDigits <= bytes.size() ? at : std::string_view::npos;
}

// The bytes the digest is taken over: the mark's digits (and a PNG's CRC
// after them) read as 0.
std::uint64_t DigestOf(std::span<const std::uint8_t> bytes, std::size_t digits) {
  // A PNG's CRC covers the digits and so can be written only after the digest is known; it has to
  // stay out of the digest as well.
  const std::size_t hidden = IsPng(bytes) ? kDigits + kCrcBytes : kDigits;
  // The cap matters for a PNG that ends inside the CRC. DigitsAt has already made sure that the
  // digits themselves fit.
  const std::size_t end = std::min(bytes.size(), digits + hidden);
  DigestHasher hasher;
  hasher.Add(bytes.first(digits));
  std::array<std::uint8_t, kDigits + kCrcBytes> zeros{};
  // The digits are hashed as the character '0', the CRC as bytes of value 0.
  std::fill_n(zeros.begin(), kDigits, '0');
  hasher.Add(std::span(zeros).first(end - digits));
  hasher.Add(bytes.subspan(end));
  return hasher.Value();
}

void PutCrc(std::span<std::uint8_t> bytes, std::size_t digits) {
  // keyword, NUL, mark: the chunk's data, after its length and type.
  const std::size_t data = digits - kDigestMark.size() - kDigestKeyword.size() - 1;
  if (data < 8 + 8 || digits + kDigits + kCrcBytes > bytes.size()) return;
  const std::size_t type = data - 4;
  // The CRC covers the chunk's type and data but not its length, and the mark has to end the data.
  // With digits at 100 the data start at 70 and the type at 66, so 50 bytes are summed and the CRC
  // goes to 116 to 119.
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, bytes.data() + type, static_cast<uInt>(digits + kDigits - type)));
  for (std::size_t i = 0; i < kCrcBytes; ++i) {
    // PNG stores numbers with the high byte first: the shifts are 24, 16, 8, 0.
    bytes[digits + kDigits + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  }
}

}  // namespace

std::string DigestPlaceholder() { return std::string(kDigestMark) + std::string(kDigits, '0'); }

// The state carries over between calls, so feeding a file in pieces gives the same value as
// feeding it whole; DigestOf depends on this. FNV-1a needs the XOR before the multiplication,
// which wraps at 64 bits.
void DigestHasher::Add(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    value_ ^= byte;
    value_ *= 0x100000001b3ULL;
  }
}

void DigestHasher::Add(std::string_view text) {
  Add(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string DigestDigits(std::uint64_t digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(kDigits, '0');
  // The highest four bits come first (shift 60, down to 0), and leading zeros are kept, so the
  // text fills the placeholder exactly.
  for (std::size_t i = 0; i < kDigits; ++i) out[i] = kHex[(digest >> (60 - 4 * i)) & 0xF];
  return out;
}

void StampDigest(std::span<std::uint8_t> bytes) {
  const std::size_t digits = DigitsAt(bytes);
  if (digits == std::string_view::npos) return;
  const std::string text = DigestDigits(DigestOf(bytes, digits));
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(digits));
  // The digits must be in place first, since the CRC is taken over them.
  if (IsPng(bytes)) PutCrc(bytes, digits);
}

void StampDigest(std::string& text) {
  StampDigest(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
}

void RestampDigest(std::string& text) {
  const std::size_t at = text.find(kDigestMark);
  if (at == std::string::npos || at + kDigestMark.size() + kDigits > text.size()) return;
  // The replacement is as long as what it replaces, so nothing after the mark moves.
  text.replace(at + kDigestMark.size(), kDigits, kDigits, '0');
  StampDigest(text);
}

bool IsOwnUnchangedOutput(std::span<const std::uint8_t> bytes) {
  const std::size_t digits = DigitsAt(bytes);
  if (digits == std::string_view::npos) return false;
  const std::string written(reinterpret_cast<const char*>(bytes.data() + digits), kDigits);
  return written == DigestDigits(DigestOf(bytes, digits));
}

void ReplaceMakersFiles(bool replace) { replace_makers_files = replace; }
bool ReplacingMakersFiles() { return replace_makers_files; }

// Returning means the file may be written and throwing means it may not, so this has to run before
// the output is opened for writing. It does not itself test whether the file exists.
void GuardMakersFile(const std::filesystem::path& output) {
  if (replace_makers_files) return;
  // A file in the engine's formats, a world's file or its copy, is written
  // from its source: that is what the converters are for.
  const std::string name = output.filename().string();
  const std::string extension = output.extension().string();
  if (std::any_of(kWorldFiles.begin(), kWorldFiles.end(),
                  [&name](std::string_view world) { return SameNameIgnoringCase(name, world); }) ||
      std::any_of(
          kEngineExtensions.begin(), kEngineExtensions.end(),
          [&extension](std::string_view e) { return SameNameIgnoringCase(extension, e); })) {
    return;
  }
  bool own = false;
  try {
    own = IsOwnUnchangedOutput(ReadWholeFile(output, kMostMarkedBytes + 1));
  } catch (const ToolError&) {
    own = false;  // unreadable: nothing says it is ours
  }
  if (own) return;
  throw ToolError{output.string() +
                  ": already exists and is not varnholt-tool's own output unchanged since it "
                  "wrote it (an editor's save, or another program's file); --force replaces it"};
}

}  // namespace varnholt::tool
