/*
 * Checks a world directory against what the engine would do with it and turns each problem into a
 * finding, an error or a warning. Checker::Run loads the world with the engine's loaders, then
 * goes over the map and the pictures itself to find the place in the file behind a stop. The
 * drawing checks work out from block sizes and map cells where a redraw should fail, and most of
 * them are confirmed by a redraw there. The steps share the loaded world, the matched file names
 * and the decoded pictures, so their order in Run matters. The finished report can be printed as
 * text or as JSON.
 */
#include "tools/varnholt-tool/world_check.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "format/number_reader.h"
#include "tools/varnholt-tool/output_file.h"
#include "tools/varnholt-tool/tool_error.h"

namespace varnholt::tool {
namespace {

// Error numbers as the engine counts them. ReconcileLoadStop compares a finding's number with the
// one the loaders stopped on, so a wrong value here would add a second, contradicting finding.
constexpr std::uint8_t kTypeMismatch = 13;
constexpr std::uint8_t kIllegalFunctionCall = 5;
constexpr std::uint8_t kSubscriptOutOfRange = 9;
constexpr std::uint8_t kBadFileMode = 54;
constexpr std::uint8_t kInputPastEnd = 62;
constexpr std::uint8_t kFileNotFound = 53;
constexpr std::size_t kHeaderBytes = 7;
// The length a full map has in its header: 64000 is 0xFA00, stored low byte first as 00 FA.
constexpr std::size_t kMapDataBytes = 64000;
// Cells above 3 in view are listed one by one up to this many.
constexpr std::size_t kMostCellsListed = 20;

// The window's top-left tile lands at (56, 12); tile (a, b) at
// (152 + 16a, 92 + 16b); the figure at (152, 92).
constexpr int kCentreX = 152;
constexpr int kCentreY = 92;

// Folds only a to z, whatever the locale; bytes above 127 must match exactly.
constexpr char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

// The directory's entries that match each asset name without regard to
// case, and the one the engine's file service opens: the exact name when
// it is there, otherwise the first match in byte order.
struct NameMatches {
  std::vector<std::string> entries;
  std::string opened;
};

// The result has one slot for each entry of kWorldFiles, in the same order. If the directory
// cannot be opened the slots stay empty, and ShownEntry then falls back to the standard name.
std::array<NameMatches, kWorldFiles.size()> ListAssets(const std::filesystem::path& dir) {
  std::array<NameMatches, kWorldFiles.size()> matches;
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return matches;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    for (std::size_t k = 0; k < kWorldFiles.size(); ++k) {
      if (SameIgnoringCase(name, kWorldFiles[k])) matches[k].entries.emplace_back(name);
    }
  }
  ::closedir(listing);
  for (std::size_t k = 0; k < kWorldFiles.size(); ++k) {
    auto& m = matches[k];
    // readdir gives entries in no particular order, so the sort is what makes front() the first
    // match in byte order. Capitals come before small letters there.
    std::sort(m.entries.begin(), m.entries.end());
    const auto exact = std::find(m.entries.begin(), m.entries.end(), kWorldFiles[k]);
    if (exact != m.entries.end()) {
      m.opened = *exact;
    } else if (!m.entries.empty()) {
      m.opened = m.entries.front();
    }
  }
  return matches;
}

// Quotes text from a file so that it stays on one line and printable. The limit is tested before
// each character and counts escapes at their written length: 24 plain characters are shown whole,
// a 25th turns into "...", and a four-character hex escape may carry the text a little past 24.
std::string Shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (out.size() >= 24) {
      out += "...";
      break;
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return "'" + out + "'";
}

std::string NumberText(double value) {
  char text[40];
  // Whole numbers below 1e15 are written out in full, so 40000 gives "40000" and 1e15 gives
  // "1e+15". A NaN fails the first comparison and takes the %.9g branch.
  if (std::fabs(value) < 1e15 && value == std::floor(value)) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.9g", value);
  }
  return text;
}

// Why the item's text cannot be stored, in the terms of the error the
// engine gives for it.
std::string ItemProblem(const std::string& text, std::uint8_t error, bool word, double value) {
  std::string detail;
  if (error == kTypeMismatch) {
    detail = Shown(text) +
             ": a % suffix needs a whole number from -32768 to 32767, an & suffix a whole "
             "number that fits 32 bits";
  } else if (word) {
    detail = std::isfinite(value) && std::fabs(value) < 1e300
                 ? NumberText(value) +
                       " does not fit a 16-bit word (-32768 to 32767; &H8000 "
                       "to &HFFFF give the negative words)"
                 : Shown(text) + " is beyond double precision";
  } else {
    detail = std::isfinite(value) && std::fabs(value) < 1e300
                 ? NumberText(value) + " is beyond single precision"
                 : Shown(text) + " is beyond double precision";
  }
  // A lone LF does not end an item, so two lines may have been joined into this one. Without the
  // hint the quoted text would look puzzling.
  if (text.find('\n') != std::string::npos) {
    detail += " (the item runs on over a bare LF line end)";
  }
  return detail;
}

// A block is drawn from its top-left corner, so moving it right or down can only bring it closer
// to the edge. Two thresholds are therefore enough: once column a0 fails, the columns to its right
// fail too, and the same goes for rows from b0.
struct BlockFit {
  bool everywhere = false;  // fails wherever it is drawn
  int a0 = 7;               // fails in window columns a >= a0 (7: none)
  int b0 = 6;               // fails in window rows b >= b0 (6: none)
  int w = 0;
  int h = 0;
  [[nodiscard]] bool Fails(int a, int b) const { return everywhere || a >= a0 || b >= b0; }
  [[nodiscard]] bool FailsSomewhere() const { return everywhere || a0 <= 6 || b0 <= 5; }
};

// Where PutImage refuses the block: outside the plane, below one pixel, or
// more pixels than its array holds from the block's start.
BlockFit FitOf(const std::int16_t* block, std::size_t words_to_end) {
  BlockFit fit;
  fit.w = block[0] / 8;
  fit.h = block[1];
  // The sizes are tested for being below 1 first, so a negative one never reaches the unsigned
  // product. The 4 is the two header words in bytes: a 16 x 16 block takes 4 + 256 = 260 bytes, or
  // 130 words.
  fit.everywhere =
      fit.w < 1 || fit.h < 1 || 4 + std::size_t(fit.w) * std::size_t(fit.h) > 2 * words_to_end;
  // Only the right and bottom edges need a test, as the window starts at (56, 12) and nothing
  // begins left of or above the screen. A block 80 pixels wide ends at 232 + 79 = 311 in column 5
  // but at 248 + 79 = 327 in column 6, so a0 becomes 6.
  for (int a = -6; a <= 6; ++a) {
    if (kCentreX + 16 * a + fit.w - 1 > 319) {
      fit.a0 = a;
      break;
    }
  }
  for (int b = -5; b <= 5; ++b) {
    if (kCentreY + 16 * b + fit.h - 1 > 199) {
      fit.b0 = b;
      break;
    }
  }
  return fit;
}

// A place of the walk. Steps counts the moves from the start at (kMinPosX, kMinPosY), one axis at
// a time.
struct Position {
  int x = 0;
  int y = 0;
  [[nodiscard]] int Steps() const { return (x - kMinPosX) + (y - kMinPosY); }
};

// Equal step counts are settled by the smaller y, then the smaller x, so the choice does not
// depend on luck. Equal positions give false, which lets the cell found first stay.
bool Better(const Position& p, const std::optional<Position>& best) {
  if (!best) return true;
  if (p.Steps() != best->Steps()) return p.Steps() < best->Steps();
  return p.y != best->y ? p.y < best->y : p.x < best->x;
}

// The position nearest the start (fewest key presses) from which cell
// (x, y) is drawn at a window place where `fit` fails.
std::optional<Position> FirstFailingPosition(int x, int y, const BlockFit& fit) {
  const int lo_x = std::max(kMinPosX, x - 6);
  const int hi_x = std::min(kMaxPosX, x + 6);
  const int lo_y = std::max(kMinPosY, y - 5);
  const int hi_y = std::min(kMaxPosY, y + 5);
  if (lo_x > hi_x || lo_y > hi_y) return std::nullopt;  // never in view
  std::optional<Position> best;
  if (fit.everywhere) return Position{lo_x, lo_y};
  // Column a = x - PosX >= a0 wants PosX <= x - a0; likewise for rows.
  if (fit.a0 <= 6 && lo_x <= x - fit.a0) best = Position{lo_x, lo_y};
  if (fit.b0 <= 5 && lo_y <= y - fit.b0) {
    const Position p{lo_x, lo_y};
    if (Better(p, best)) best = p;
  }
  return best;
}

struct PictureResult {
  bool readable = false;
  bool words_ok = false;  // all 133 items read and stored: `words` is the block
  std::array<std::int16_t, kSlotWords> words{};
  PictureScan scan;
};

// Made for one Run: the report and the loaded files' bytes are moved out along the way, so a
// second call on the same object would find them gone.
class Checker {
 public:
  explicit Checker(std::filesystem::path dir) : dir_(std::move(dir)) {}

  CheckReport Run() {
    std::error_code error;
    if (!std::filesystem::is_directory(dir_, error)) {
      throw ToolError{dir_.string() + ": not a directory"};
    }
    world_ = LoadWorld(dir_, true);
    report_.load_stop = world_.stop;
    // Must come before the first finding is added, because Add takes the shown file name from
    // names_.
    names_ = ListAssets(dir_);

    for (std::size_t k = 0; k < kWorldFiles.size(); ++k) CheckCaseDuplicates(k);
    CheckMap();
    // Fills pictures_, which CheckFigureAndMask, ProbeWorld and AtHeader read afterwards.
    for (std::size_t k = 1; k < kWorldFiles.size(); ++k) CheckPicture(k);
    CheckFigureAndMask();
    if (!world_.stop) {
      CheckDrawing(world_, world_.start_stop, true);
    } else if (world_.files_loaded >= 1) {
      const LoadedWorld probe = ProbeWorld();
      std::optional<EngineStop> start;
      RedrawAt(probe, kMinPosX, kMinPosY, start);
      CheckDrawing(probe, start, false);
    }
    ReconcileLoadStop();
    // In the order the engine reads the files, as the engine would meet them.
    std::stable_sort(
        report_.findings.begin(), report_.findings.end(),
        [](const Finding& a, const Finding& b) { return a.file_order < b.file_order; });
    return std::move(report_);
  }

 private:
  [[nodiscard]] std::string ShownName(std::size_t k) const {
    std::string entry = ShownEntry(k);
    if (dir_ == ".") return entry;
    return (dir_ / entry).string();
  }

  // Callers use the returned reference to fill in the place. It points into the findings vector,
  // so it is good only until the next Add, which may move the elements. Warnings pass 0 as the
  // number.
  Finding& Add(bool error, std::size_t k, std::uint8_t number, std::string detail) {
    Finding f;
    f.error = error;
    f.file = ShownName(k);
    f.file_order = k;
    f.number = number;
    f.detail = std::move(detail);
    report_.findings.push_back(std::move(f));
    return report_.findings.back();
  }

  // Whether the engine's loaders got past file k: then it opened and read it.
  [[nodiscard]] bool EngineRead(std::size_t k) const {
    return !world_.stop || k < world_.files_loaded;
  }

  // The file's bytes, or an error finding with the engine's error for
  // opening it.
  std::optional<std::vector<std::uint8_t>> ReadAsset(std::size_t k) {
    if (world_.bytes[k]) return std::move(world_.bytes[k]);
    if (!EngineRead(k)) {
      const OpenProbe probe = ProbeOpen(dir_, kWorldFiles[k]);
      if (probe.error != 0) {
        std::string detail;
        std::error_code loop;
        // A chain of links that never ends makes status fail with ELOOP. It is tested first
        // because the engine's error number alone would not tell the user about the links.
        if (std::filesystem::status(dir_ / ShownEntry(k), loop).type() ==
                std::filesystem::file_type::none &&
            loop.value() == ELOOP) {
          detail = ShownEntry(k) + " is a loop of symbolic links";
        } else if (probe.error == kFileNotFound) {
          detail = "there is no " + std::string(kWorldFiles[k]) +
                   " (names are matched without regard to case)";
        } else {
          detail = "the engine cannot open it";
          std::error_code ignored;
          if (std::filesystem::is_directory(dir_ / ShownEntry(k), ignored)) {
            detail = "it is a directory";
          }
        }
        Add(true, k, probe.error, detail);
        return std::nullopt;
      }
    }
    try {
      return ReadWholeFile(dir_ / ShownEntry(k), kMostAssetBytes);
    } catch (const ToolError& e) {
      // Opening the file gave no engine error here, so a failed read only limits the check and is
      // a warning.
      Add(false, k, 0, "cannot be read for the check: " + e.message);
      return std::nullopt;
    }
  }

  [[nodiscard]] std::string ShownEntry(std::size_t k) const {
    return names_[k].opened.empty() ? std::string(kWorldFiles[k]) : names_[k].opened;
  }

  void CheckCaseDuplicates(std::size_t k) {
    const auto& entries = names_[k].entries;
    if (entries.size() < 2) return;
    std::string list;
    for (const auto& e : entries) list += (list.empty() ? "" : ", ") + e;
    Add(false, k, 0,
        "several files match " + std::string(kWorldFiles[k]) + " without regard to case (" + list +
            "); the engine reads " + names_[k].opened);
  }

  void CheckMap() {
    const auto bytes = ReadAsset(0);
    if (!bytes) return;
    const std::size_t size = bytes->size();
    if (size < kHeaderBytes) {
      Add(true, 0, kBadFileMode,
          "the file has " + std::to_string(size) + " bytes, fewer than its 7-byte header");
      return;
    }
    // The length is a 16-bit field at bytes 5 and 6, low byte first: 00 FA gives 250 * 256 =
    // 64000. It is widened before the shift and can be at most 65535.
    const std::size_t length = std::size_t{(*bytes)[5]} | (std::size_t{(*bytes)[6]} << 8);
    const std::size_t follow = size - kHeaderBytes;
    // A length beyond the buffer does not ask for more than the buffer takes, so only that many
    // bytes have to follow the header.
    const std::size_t wanted = std::min(length, kMapBufferSize);
    if (follow < wanted) {
      Finding& f = Add(true, 0, kBadFileMode,
                       "the length field says " + std::to_string(length) +
                           " data bytes, but only " + std::to_string(follow) + " follow");
      f.offset = 5;
      return;
    }
    if (length != kMapDataBytes) {
      std::string detail = "the length field is " + std::to_string(length) + ", not 64000: ";
      if (length < kMapDataBytes) {
        // Cells are stored row by row from index 0, so the length is also the index of the first
        // missing cell; remainder and quotient by the map width give its x and y.
        detail += "the cells from (" + std::to_string(length % kMapWidth) + ", " +
                  std::to_string(length / kMapWidth) +
                  ") on are not in the file and stay 0 (tile 0)";
      } else {
        detail += "the bytes after the map's 64000 cells are never shown";
      }
      Add(false, 0, 0, detail).offset = 5;
    }
  }

  void CheckPicture(std::size_t k) {
    PictureResult& result = pictures_[k - 1];
    const auto bytes = ReadAsset(k);
    if (!bytes) return;
    result.readable = true;
    // A file that fills the reading limit may go on beyond it, so too few items in it do not prove
    // that the engine would run out. That case ends in a warning below instead of error 62.
    const bool cut = bytes->size() >= kMostAssetBytes;
    result.scan = ScanPicture(*bytes);
    const PictureScan& scan = result.scan;

    if (scan.bare_lf_count != 0) {
      Add(false, k, 0,
          "bare LF line ends (an LF with no CR before it): " + std::to_string(scan.bare_lf_count) +
              "; the engine reads the text on both sides of each as one item; end the lines "
              "with CR LF")
          .at = scan.At(scan.first_bare_lf);
    }

    // A file the loaders read in full holds the block they stored.
    if (!world_.stop || k < world_.files_loaded) {
      if (scan.items.size() >= kPictureItems) {
        // Tiles are files 1 to kTiles and fill world_.tiles in order. The next two share
        // world_.man, the figure in slot 0 and the mask in slot 1; file 3, for example, is tile
        // slot 2.
        const std::vector<std::int16_t>& array = k <= kTiles ? world_.tiles : world_.man;
        const std::size_t slot = k <= kTiles ? k - 1 : k - 1 - kTiles;
        std::copy_n(array.begin() + static_cast<std::ptrdiff_t>(kSlotWords * slot), kSlotWords,
                    result.words.begin());
        result.words_ok = true;
        CheckBlockText(k, result);
        return;
      }
    }

    // The values as the engine's number reader gives them, item by item,
    // up to the first the engine would stop at.
    for (std::size_t i = 0; i < scan.items.size(); ++i) {
      const ScannedItem& item = scan.items[i];
      const Conversion number = ConvertItem(item.text);
      // The first three items are stored as singles and the rest as 16-bit words, so item 3
      // becomes words[0], the width in bits, and item 4 words[1], the height. The index i - 3
      // stays inside the block only while scan.items holds at most 133 items.
      const bool word = i >= 3;
      std::uint8_t error = number.error;
      if (error == 0) {
        if (word) {
          const StoredWord stored = StoreWord(number.value);
          error = stored.error;
          result.words[i - 3] = stored.value;
        } else {
          error = StoreSingle(number.value).error;
        }
      }
      if (error != 0) {
        Add(true, k, error, ItemProblem(item.text, error, word, number.value)).at =
            scan.At(item.offset);
        // The engine would stop here too, so later items are not judged. words_ok stays false,
        // which keeps the half-filled block from being used by the later checks.
        return;
      }
    }
    if (scan.items.size() < kPictureItems && cut) {
      Add(false, k, 0,
          "the file is larger than the check reads (" + std::to_string(kMostAssetBytes) +
              " bytes) and its first 133 items do not fit in them");
      return;
    }
    if (scan.items.size() < kPictureItems) {
      std::string detail = "the file ends after " + std::to_string(scan.items.size()) +
                           (scan.items.size() == 1 ? " item" : " items") +
                           "; the engine reads 133 (3 leading numbers, then the block's 130 "
                           "words)";
      if (scan.ctrl_z) detail += "; a byte 26 (Ctrl-Z) ends the file for the engine";
      if (scan.bare_lf_count != 0) detail += "; its bare LF line ends join lines into one item";
      Add(true, k, kInputPastEnd, detail).at = scan.At(scan.end);
      return;
    }
    result.words_ok = true;
    CheckBlockText(k, result);
  }

  // What the file's text and block hold beyond what the loader needs.
  void CheckBlockText(std::size_t k, const PictureResult& result) {
    const PictureScan& scan = result.scan;
    if (scan.last_text_item > kPictureItems) {
      const bool cut = scan.end >= kMostAssetBytes;
      Add(false, k, 0,
          "the file holds " + std::string(cut ? "at least " : "") +
              std::to_string(scan.item_count) +
              " items; the engine reads the first 133 and never the rest")
          .at = scan.At(scan.first_extra);
    }
    const std::int16_t width_bits = result.words[0];
    const std::int16_t height = result.words[1];
    if (width_bits != 128 || height != 16) {
      Add(false, k, 0,
          "the block is " + std::to_string(width_bits / 8) + " x " + std::to_string(height) +
              " pixels (WidthBits " + std::to_string(width_bits) + ", Height " +
              std::to_string(height) + "); the engine's pictures are 16 x 16 (128, 16)")
          .at = scan.At(scan.items[3].offset);
    }
  }

  // Pixel and PixelItem take 16 pixels a row and 256 in all for granted, so this test has to pass
  // before either is used.
  static bool Is16By16(const PictureResult& p) {
    return p.words_ok && p.words[0] == 128 && p.words[1] == 16;
  }
  // Two pixels share a word, the left one in the low byte, after the two header words. Pixel 17,
  // at (1, 1), is the high byte of words[10]; a word of -256 is 0xFF00 and holds the pixels 0 and
  // 255.
  static std::uint8_t Pixel(const PictureResult& p, std::size_t i) {
    const auto word = static_cast<std::uint16_t>(p.words[2 + i / 2]);
    return static_cast<std::uint8_t>(i % 2 == 0 ? word & 0xFF : word >> 8);
  }
  // The item that holds pixel i of a 16 x 16 block.
  static TextPosition PixelItem(const PictureResult& p, std::size_t i) {
    return p.scan.At(p.scan.items[3 + 2 + i / 2].offset);
  }

  void CheckFigureAndMask() {
    const PictureResult& figure = pictures_[4];
    const PictureResult& mask = pictures_[5];
    if (Is16By16(mask)) {
      std::size_t count = 0;
      std::size_t first = 0;
      for (std::size_t i = 0; i < 256; ++i) {
        const std::uint8_t m = Pixel(mask, i);
        // The count goes up only when the tests before it hold, and first is set on the first such
        // pixel alone.
        if (m != 0 && m != 255 && count++ == 0) first = i;
      }
      if (count != 0) {
        // Mask 255 keeps the tile's colour and 0 clears it. A value in between mixes bits: tile 15
        // AND mask 60 gives 12, which is neither.
        Add(false, 6, 0,
            "mask pixels that are neither 0 nor 255: " + std::to_string(count) + "; the first, (" +
                std::to_string(first % 16) + ", " + std::to_string(first / 16) + "), is " +
                std::to_string(Pixel(mask, first)) +
                ": there the screen shows the tile's colour AND the mask, a colour of neither")
            .at = PixelItem(mask, first);
      }
    }
    if (Is16By16(mask) && Is16By16(figure)) {
      std::size_t count = 0;
      std::size_t first = 0;
      for (std::size_t i = 0; i < 256; ++i) {
        // Where the mask is not 0 some of the tile is left, and the figure is ORed onto it: tile 1
        // under mask 255 with figure 4 shows 5. The figure needs 0 outside its shape for the tile
        // to come through unchanged.
        if (Pixel(mask, i) != 0 && Pixel(figure, i) != 0 && count++ == 0) first = i;
      }
      if (count != 0) {
        Add(false, 5, 0,
            "figure pixels with colour where the mask lets the tile show: " +
                std::to_string(count) + "; the first, (" + std::to_string(first % 16) + ", " +
                std::to_string(first / 16) + "), is " + std::to_string(Pixel(figure, first)) +
                " over mask " + std::to_string(Pixel(mask, first)) +
                ": there the screen shows tile AND mask OR figure, a mix of the two")
            .at = PixelItem(figure, first);
      }
    }
  }

  // Where the engine stops when the walk gets there, found from the
  // blocks' sizes and the map and confirmed by the engine's redraw at that
  // position.
  void CheckDrawing(const LoadedWorld& w, const std::optional<EngineStop>& start_stop,
                    bool the_start_is_the_engines) {
    // The mark is set on whatever was added from this index on. ReconcileLoadStop needs it to tell
    // these errors from those of loading.
    const std::size_t first = report_.findings.size();
    DrawingFindings(w, start_stop, the_start_is_the_engines);
    for (std::size_t i = first; i < report_.findings.size(); ++i) {
      report_.findings[i].when_drawn = true;
    }
  }

  void DrawingFindings(const LoadedWorld& w, const std::optional<EngineStop>& start_stop,
                       bool the_start_is_the_engines) {
    // The figure: the mask (And) first, then the figure (Or), at the centre.
    const BlockFit mask = FitOf(w.man.data() + kSlotWords, kSlotWords);
    const BlockFit figure = FitOf(w.man.data(), 2 * kSlotWords);
    std::array<BlockFit, kTiles> tiles;
    for (std::size_t t = 0; t < kTiles; ++t) {
      tiles[t] = FitOf(w.tiles.data() + kSlotWords * t, kSlotWords * (kTiles - t));
    }

    // A cell above 3 fails wherever it shows.
    BlockFit no_tile;
    no_tile.everywhere = true;
    std::array<std::optional<Position>, kTiles> tile_first;
    std::array<std::pair<int, int>, kTiles> tile_cell{};
    std::size_t cells_listed = 0;
    std::size_t cells_more = 0;
    // When all four tiles fit everywhere, a row needs a closer look only if it holds a cell above
    // 3.
    const bool any_tile_fails = std::any_of(
        tiles.begin(), tiles.end(), [](const BlockFit& fit) { return fit.FailsSomewhere(); });
    for (int y = 1; y <= kMapHeight - 2; ++y) {
      const std::uint8_t* row = MapBytes(w) + kMapWidth * y;
      // Most rows of most worlds hold only tiles that fit everywhere.
      if (!any_tile_fails &&
          std::all_of(row + 1, row + kMapWidth - 1, [](std::uint8_t v) { return v <= 3; })) {
        continue;
      }
      for (int x = 1; x <= kMapWidth - 2; ++x) {
        const std::uint8_t v = row[x];
        if (v > 3) {
          const auto at = FirstFailingPosition(x, y, no_tile);
          if (!at) continue;
          // The limit is tested before the redraw, so it also bounds how many redraws a map full
          // of bad cells can cost. Cells past it are counted without being confirmed.
          if (cells_listed == kMostCellsListed) {
            ++cells_more;
            continue;
          }
          std::optional<EngineStop> stop;
          RedrawAt(w, at->x, at->y, stop);
          if (!stop) continue;  // the engine draws it: nothing to report
          ++cells_listed;
          Finding& f = Add(true, 0, kSubscriptOutOfRange,
                           "the cell holds " + std::to_string(v) +
                               ", which names no tile (0 to 3); it comes into view at position (" +
                               std::to_string(at->x) + ", " + std::to_string(at->y) + ")");
          // The offset counts from the start of the file, so the header's 7 bytes come on top of
          // the cell's index.
          f.offset = kHeaderBytes + static_cast<std::size_t>(x + kMapWidth * y);
          f.cell = {x, y};
          f.position = {at->x, at->y};
          continue;
        }
        if (!tiles[v].FailsSomewhere()) continue;
        const auto at = FirstFailingPosition(x, y, tiles[v]);
        // Each tile number keeps only the failing cell that the walk reaches first, which gives
        // one finding per picture rather than one per cell.
        if (at && Better(*at, tile_first[v])) {
          tile_first[v] = at;
          tile_cell[v] = {x, y};
        }
      }
    }
    if (cells_more != 0) {
      Add(true, 0, kSubscriptOutOfRange,
          std::to_string(cells_more) + " more cells above 3 come into view");
    }

    for (std::size_t t = 0; t < kTiles; ++t) {
      if (!tile_first[t]) continue;
      const Position at = *tile_first[t];
      std::optional<EngineStop> stop;
      // The size analysis is only a prediction; if the engine draws this position without a stop,
      // nothing is reported.
      RedrawAt(w, at.x, at.y, stop);
      if (!stop) continue;
      const auto [cx, cy] = tile_cell[t];
      Finding& f =
          Add(true, 1 + t, kIllegalFunctionCall,
              BlockProblem(tiles[t], kSlotWords * (kTiles - t)) + "; it is drawn for cell (" +
                  std::to_string(cx) + ", " + std::to_string(cy) + ") from position (" +
                  std::to_string(at.x) + ", " + std::to_string(at.y) + ") on");
      f.position = {at.x, at.y};
      AtHeader(f, 1 + t);
    }

    // The start: the engine's first redraw, whatever the analysis says.
    const std::optional<EngineStop>& stop = start_stop;
    if (the_start_is_the_engines) report_.start_stop = stop;
    const bool man_fails = mask.Fails(0, 0) || figure.Fails(0, 0);
    if (man_fails) {
      // The mask is drawn before the figure, so when both fail the engine stops at the mask and
      // only that file is named.
      const bool mask_first = mask.Fails(0, 0);
      const std::size_t k = mask_first ? 6 : 5;
      Finding& f =
          Add(true, k, kIllegalFunctionCall,
              BlockProblem(mask_first ? mask : figure, mask_first ? kSlotWords : 2 * kSlotWords) +
                  "; it is drawn at (152, 92) on every screen");
      f.position = {kMinPosX, kMinPosY};
      AtHeader(f, k);
    }
    if (stop) {
      // An error already placed at the start position accounts for the stop. Without one the
      // engine's own report is passed on for the directory, so a stop on the first screen never
      // goes unmentioned.
      const bool explained =
          std::any_of(report_.findings.begin(), report_.findings.end(), [](const Finding& f) {
            return f.error && f.position && f.position->first == kMinPosX &&
                   f.position->second == kMinPosY;
          });
      if (!explained) {
        Finding& f =
            Add(true, 0, stop->number, "the first screen stops the engine: " + stop->report);
        f.file = dir_.string();
        f.file_order = kWorldFiles.size();
        f.position = {kMinPosX, kMinPosY};
      }
    }
  }

  // A world whose pictures stop the loaders still has a map: its cells are
  // checked as they would draw once the pictures load, each picture as the
  // engine's reader gives it, or a plain 16 x 16 block where it stops.
  [[nodiscard]] LoadedWorld ProbeWorld() const {
    LoadedWorld probe;
    probe.map = world_.map;
    // Relies on the arrays having been sized and zeroed first. The plain block sets only its two
    // header words, and its pixels stay 0.
    const auto put = [this](std::vector<std::int16_t>& array, std::size_t slot, std::size_t k) {
      const PictureResult& p = pictures_[k - 1];
      std::int16_t* block = array.data() + kSlotWords * slot;
      if (p.words_ok) {
        std::copy(p.words.begin(), p.words.end(), block);
      } else {
        block[0] = 128;
        block[1] = 16;
      }
    };
    probe.tiles.assign(kSlotWords * kTiles, 0);
    probe.man.assign(kSlotWords * 2, 0);
    for (std::size_t t = 0; t < kTiles; ++t) put(probe.tiles, t, 1 + t);
    put(probe.man, 0, 5);
    put(probe.man, 1, 6);
    return probe;
  }

  // Asks in the same order as FitOf, so the first reason that applies is named. With one slot of
  // room, an 80 x 3 block takes 4 + 240 = 244 of 260 bytes and is left with the last message: it
  // fails only at the edge.
  static std::string BlockProblem(const BlockFit& fit, std::size_t words) {
    const std::string size = std::to_string(fit.w) + " x " + std::to_string(fit.h);
    if (fit.w < 1 || fit.h < 1) return "the block is " + size + " pixels, less than one pixel";
    if (4 + std::size_t(fit.w) * std::size_t(fit.h) > 2 * words) {
      return "the block claims " + size + " pixels, more than its array holds";
    }
    return "the block is " + size + " pixels and reaches past the edge of the screen";
  }

  void AtHeader(Finding& f, std::size_t k) const {
    const PictureResult& p = pictures_[k - 1];
    // Item 3 is the block's width, the first header word. It is sure to exist only when all the
    // items were read.
    if (p.words_ok) f.at = p.scan.At(p.scan.items[3].offset);
  }

  // The engine's loaders stopped: the first error in the order of the
  // files must be the same error; otherwise say what the engine said.
  void ReconcileLoadStop() {
    // Files are taken in loading order, and only the first one with a loading error counts, as the
    // engine gets no further. If the numbers agree the stop is explained. If they differ, the
    // engine's report is added for the same file. The return after Add is needed, since the loop
    // must not go on over a vector that has just grown.
    if (!world_.stop) return;
    for (std::size_t k = 0; k < kWorldFiles.size(); ++k) {
      const std::string name = ShownName(k);
      for (const Finding& f : report_.findings) {
        if (f.error && !f.when_drawn && f.file == name) {
          if (f.number == world_.stop->number) return;
          Add(true, k, world_.stop->number, "the engine stops here: " + world_.stop->report);
          return;
        }
      }
    }
    // The check found no loading error of its own, so the stop cannot be tied to a file and is
    // reported for the directory, sorted to the end.
    Finding& f =
        Add(true, 0, world_.stop->number, "the engine stops while loading: " + world_.stop->report);
    f.file = dir_.string();
    f.file_order = kWorldFiles.size();
  }

  std::filesystem::path dir_;
  LoadedWorld world_;
  std::array<NameMatches, kWorldFiles.size()> names_;
  std::array<PictureResult, 6> pictures_;
  CheckReport report_;
};

}  // namespace

std::size_t CheckReport::Errors() const {
  return static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.error; }));
}

std::size_t CheckReport::Warnings() const { return findings.size() - Errors(); }

CheckReport CheckWorld(const std::filesystem::path& dir) { return Checker(dir).Run(); }

// Builds the place from whatever is known, in a fixed order: line and column, then byte offset,
// then cell. A warning has no number, so the engine's message and number appear for errors only.
std::string FindingText(const Finding& f) {
  std::string place = f.file;
  if (f.at) place += ":" + std::to_string(f.at->line) + ":" + std::to_string(f.at->column);
  if (f.offset) place += ": offset " + std::to_string(*f.offset);
  if (f.cell) {
    place +=
        ", cell (" + std::to_string(f.cell->first) + ", " + std::to_string(f.cell->second) + ")";
  }
  if (!f.error) return place + ": warning: " + f.detail;
  return place + ": error: " + ErrorMessageOf(f.number) + " (" + std::to_string(f.number) +
         "): " + f.detail;
}

// The ordered type keeps the keys in the order they are set here, and places that are not known
// are left out rather than written as null.
std::string FindingJson(const Finding& f) {
  nlohmann::ordered_json j;
  j["file"] = f.file;
  if (f.at) {
    j["line"] = f.at->line;
    j["column"] = f.at->column;
  }
  if (f.offset) j["offset"] = *f.offset;
  if (f.cell) j["cell"] = {f.cell->first, f.cell->second};
  if (f.position) j["position"] = {f.position->first, f.position->second};
  j["severity"] = f.error ? "error" : "warning";
  if (f.error) {
    j["error"] = f.number;
    j["message"] = ErrorMessageOf(f.number);
  }
  j["detail"] = f.detail;
  j["text"] = FindingText(f);
  // Indent -1 keeps the object on one line. File names and quoted text need not be valid UTF-8;
  // with the replace handler bad bytes become U+FFFD, where the default would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace varnholt::tool
