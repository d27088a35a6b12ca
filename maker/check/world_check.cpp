/*
 * Checks a world held in memory and lists what stops the engine as errors and the rest as
 * warnings, setting its own reading of the files against runs of the engine. Checker::Run loads
 * the world through the engine first, then checks the map, the six pictures and the figure with
 * its mask, and last works out where drawing would fail. The picture checks fill pictures_, which
 * the figure check and the drawing check read afterwards, so the order of these steps matters. For
 * map cells and tiles the arithmetic proposes a position and RedrawAt has to confirm it before a
 * finding is added. CheckMapFile and CheckPictureFile judge a single file's bytes without a
 * Checker, and PlaceOf, FindingText and FindingJson put a finding into words.
 */
#include "maker/check/world_check.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "base/error_numbers.h"
#include "format/block_fit.h"
#include "format/memory_image.h"
#include "format/number_reader.h"
#include "format/world_names.h"
#include "maker/check/check_hints.h"
#include "maker/check/world_read.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

// Where a memory image's length field starts: bytes 5 and 6 of the header.
constexpr std::size_t kLengthFieldOffset = 5;

// Cells above 3 in view are listed one by one up to this many.
constexpr std::size_t kMostCellsListed = 20;

// Quotes an item's text for a message. The limit is tested before a character is added and counts
// the escaped form, so 24 plain characters appear whole, a 25th turns into "...", and an escape
// begun at 23 may run a little past the limit.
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
      // Four characters and the terminator fit in the buffer. The cast matters: a plain char may
      // be negative, and %X would then print eight digits instead of two.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return "'" + out + "'";
}

// Whether the engine's number reader finds a digit in an item's text:
// without one it reads 0, whatever the text says ("abc", "-", an empty item).
bool HasDigits(std::string_view text) {
  // An item of nothing but blanks has no first character to judge and so has no digit.
  std::size_t i = text.find_first_not_of(" \t\n");
  if (i == std::string_view::npos) return false;
  const auto is = [&text](std::size_t at, std::string_view set) {
    return at < text.size() && set.find(text[at]) != std::string_view::npos;
  };
  // After & comes an optional H or O, then an optional sign, then at least one digit of that base.
  // "&H1F" and "&17" pass; "&HG" and "&8" do not, since G is not hexadecimal and 8 is not octal.
  if (text[i] == '&') {
    ++i;
    std::string_view digits = "01234567";
    if (is(i, "hH")) {
      digits = "0123456789abcdefABCDEF";
      ++i;
    } else if (is(i, "oO")) {
      ++i;
    }
    if (is(i, "+-")) ++i;
    return is(i, digits);
  }
  // Blanks are skipped even between the characters, so "- 5" has a digit. One sign is allowed and
  // must come before the point; "+-5" and ".-5" end the search with false before the 5 is reached.
  bool sign = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c >= '0' && c <= '9') return true;
    if ((c == '+' || c == '-') && !sign && !point) {
      sign = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return false;
}

// Items the engine reads without complaint but not as their author meant:
// text that is no number, read as 0, and fractions, rounded into a word.
struct ItemForms {
  // The first_ fields are indices counted from 0 and mean something only when the count beside
  // them is not 0.
  std::size_t not_numbers = 0;
  std::size_t first_not_number = 0;
  std::size_t fractions = 0;
  std::size_t first_fraction = 0;
  double first_fraction_value = 0;
};

// Goes through the items the engine reads, at most kPictureItems, and puts an item under one
// heading at most: text without a digit is counted and left before the test for fractions.
ItemForms FindItemForms(const PictureScan& scan) {
  ItemForms forms;
  for (std::size_t i = 0; i < scan.items.size() && i < kPictureItems; ++i) {
    const std::string& text = scan.items[i].text;
    if (!HasDigits(text)) {
      // The count is compared before it goes up, so the index is kept for the first such item
      // alone.
      if (forms.not_numbers++ == 0) forms.first_not_number = i;
      continue;
    }
    if (i < 3) continue;  // the leading numbers are never used
    // Only a point or an exponent makes a fraction; hexadecimal and octal
    // forms are whole.
    if (text.find_first_of(".eEdD") == std::string::npos || text.find('&') != std::string::npos) {
      continue;
    }
    // A point or an exponent is only a hint; the converted value decides. "1E2" gets this far but
    // is 100 and is passed over, while "2.5" differs from its rounded value 2 and is counted.
    const Conversion number = ConvertItem(text);
    if (number.error == 0 && number.value != std::nearbyint(number.value) &&
        std::fabs(number.value) < 32768.5) {
      if (forms.fractions++ == 0) {
        forms.first_fraction = i;
        forms.first_fraction_value = number.value;
      }
    }
  }
  return forms;
}

// Adds at most two warnings, one for each kind of item, naming the first of the kind and the
// number of them. `add` must return the finding it made, because the position is set on it in the
// same statement.
template <class Add>
void AddItemFormWarnings(const PictureScan& scan, const Add& add) {
  const ItemForms forms = FindItemForms(scan);
  const auto item_name = [&scan](std::size_t i) {
    return "item " + std::to_string(i + 1) + ", " + Shown(scan.items[i].text);
  };
  if (forms.not_numbers != 0) {
    add(false, 0,
        std::to_string(forms.not_numbers) + (forms.not_numbers == 1 ? " item is" : " items are") +
            " not a number, which the engine reads as 0; the first is " +
            item_name(forms.first_not_number))
        .at = scan.At(scan.items[forms.first_not_number].offset);
  }
  if (forms.fractions != 0) {
    // The message shows the word that StoreWord gives for the value, so 2.5 is reported as stored
    // as 2.
    const StoredWord stored = StoreWord(forms.first_fraction_value);
    add(false, 0,
        std::to_string(forms.fractions) +
            (forms.fractions == 1 ? " word is a fraction" : " words are fractions") +
            ", which the engine rounds to the nearest whole number (halves to even); the "
            "first is " +
            item_name(forms.first_fraction) + ", stored as " + std::to_string(stored.value))
        .at = scan.At(scan.items[forms.first_fraction].offset);
  }
}

// Whole numbers below 1e15 are written with all their digits, at most 15 and a sign, so that 40000
// does not turn into an exponent form. Other values get nine significant digits, which keeps the
// text well inside the buffer.
std::string NumberText(double value) {
  char text[40];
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
  // `word` is true for the block's items, which go into 16-bit words, and false for the three
  // leading numbers, which are held to single precision. A type mismatch is tested first because
  // its cause is the suffix, not the size of the value.
  std::string detail;
  if (error == kTypeMismatch) {
    detail = Shown(text) +
             ": a % suffix needs a whole number from -32768 to 32767, an & suffix a whole "
             "number that fits 32 bits";
  } else if (word) {
    // A value that is not finite, or is 1e300 or more, tells the reader nothing as a number, so
    // the item's own text is quoted in its place.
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
  // A bare LF does not end an item, so two lines can end up in one text; without this hint the
  // quoted item would look like nothing in the file.
  if (text.find('\n') != std::string::npos) {
    detail += " (the item runs on over a bare LF line end)";
  }
  return detail;
}

// A centre cell of the window. Steps adds the distances from the start in x and in y, which is the
// number of single-cell moves needed to get there.
struct Position {
  int x = 0;
  int y = 0;
  [[nodiscard]] int Steps() const { return (x - kMinPosX) + (y - kMinPosY); }
};

// Whether every cell of the run names a tile (0 to 3): eight cells at a
// time, their bits above 1 gathered into one word.
bool OnlyTileNumbers(const std::uint8_t* begin, const std::uint8_t* end) {
  // 0xFC keeps the bits of a byte above the lowest two: 3 (binary 11) leaves nothing, 4 (binary
  // 100) leaves a bit. The mask is the same in every byte, so byte order does not matter, and the
  // cells left over at the end can be gathered into the lowest byte.
  constexpr std::uint64_t kAboveTiles = 0xFCFC'FCFC'FCFC'FCFCU;
  std::uint64_t bits = 0;
  const std::uint8_t* cell = begin;
  for (; end - cell >= 8; cell += 8) {
    std::uint64_t eight = 0;
    // Copying the bytes avoids reading a 64-bit word from an address that may not be aligned for
    // one.
    std::memcpy(&eight, cell, sizeof eight);
    bits |= eight;
  }
  for (; cell != end; ++cell) bits |= *cell;
  return (bits & kAboveTiles) == 0;
}

// Fewer steps win, then the smaller y, then the smaller x. An equal position is not better, so the
// first one found stays and the findings come out the same on every run.
bool Better(const Position& p, const std::optional<Position>& best) {
  if (!best) return true;
  if (p.Steps() != best->Steps()) return p.Steps() < best->Steps();
  return p.y != best->y ? p.y < best->y : p.x < best->x;
}

// The position nearest the start (fewest key presses) from which cell
// (x, y) is drawn at a window place where `fit` fails.
std::optional<Position> FirstFailingPosition(int x, int y, const WindowFit& fit) {
  // These are the centres whose window takes in the cell, cut to the centres the walk can reach.
  // When nothing is left between the low and the high bound, the cell cannot be seen.
  const int lo_x = std::max(kMinPosX, x - kWindowHalfColumns);
  const int hi_x = std::min(kMaxPosX, x + kWindowHalfColumns);
  const int lo_y = std::max(kMinPosY, y - kWindowHalfRows);
  const int hi_y = std::min(kMaxPosY, y + kWindowHalfRows);
  if (lo_x > hi_x || lo_y > hi_y) return std::nullopt;  // never in view
  std::optional<Position> best;
  // Steps grows with both coordinates, so the corner of the two low bounds is the nearest position
  // there is.
  if (fit.everywhere) return Position{lo_x, lo_y};
  // Column a = x - PosX >= a0 wants PosX <= x - a0; likewise for rows.
  if (fit.a0 <= 6 && lo_x <= x - fit.a0) best = Position{lo_x, lo_y};
  // The smaller PosX is, the further right the cell lies in the window, so if lo_x does not fail,
  // no larger PosX does. With a0 = 6, a cell at x = 100 fails for PosX up to 94, and lo_x has to
  // be within that. The row test leads to the same corner, so it adds a position only where the
  // column test gave none.
  if (fit.b0 <= 5 && lo_y <= y - fit.b0) {
    const Position p{lo_x, lo_y};
    if (Better(p, best)) best = p;
  }
  // Empty here means that the cell can come into view, but at no place where the block fails.
  return best;
}

// What is kept of a picture for the checks that need more than one file. A picture that could not
// be read keeps words_ok false, and the later steps then leave its words alone.
struct PictureResult {
  bool readable = false;
  bool words_ok = false;  // all 133 items read and stored: `words` is the block
  std::array<std::int16_t, kBlockWords> words{};
  PictureScan scan;
};

// The file's place in the loading order is not known here; Checker::Take fills it in when it
// gathers the findings.
Finding MakeFinding(const std::string& name, bool error, ErrorNumber number, std::string detail) {
  Finding f;
  f.error = error;
  f.file = name;
  f.number = number;
  f.detail = std::move(detail);
  return f;
}

// Serves for one check: Run gives its report away and TakeWorld gives the loaded world away, so
// Run comes first and neither is called twice. The held world is kept by reference and must
// outlive the checker.
class Checker {
 public:
  explicit Checker(const HeldWorld& held) : held_(held), dir_(held.dir) {}

  CheckReport Run() {
    // This has to come first, since EngineRead and EngineWords judge the files by what the load
    // left in world_. Asking for the start screen as well saves a separate redraw later.
    world_ = LoadWorld(held_, true);
    report_.load_stop = world_.stop;

    for (std::size_t k = 0; k < kWorldFiles.size(); ++k) CheckCaseDuplicates(k);
    CheckMap();
    for (std::size_t k = 1; k < kWorldFiles.size(); ++k) CheckPicture(k);
    CheckFigureAndMask();
    // Three cases: a world that loaded is checked with its own arrays and first screen; one that
    // stopped after the map is checked with a probe world; one that stopped at the map itself has
    // no cells to draw, and the drawing check is left out.
    if (!world_.stop) {
      CheckDrawing(world_, world_.start_stop, true);
    } else if (world_.files_loaded >= 1) {
      const LoadedWorld probe = ProbeWorld();
      std::optional<EngineStop> start;
      RedrawAt(probe, kMinPosX, kMinPosY, start);
      CheckDrawing(probe, start, false);
    }
    // Runs after all the checks, because it looks for an error that explains the engine's stop,
    // and before the sort, because it may add a finding. The sort is stable, so within a file the
    // findings stay in the order they were made.
    ReconcileLoadStop();
    // In the order the engine reads the files, as the engine would meet them.
    std::stable_sort(
        report_.findings.begin(), report_.findings.end(),
        [](const Finding& a, const Finding& b) { return a.file_order < b.file_order; });
    // A member is not moved by a plain return, so the move is written out; report_ is not to be
    // used after it.
    return std::move(report_);
  }

  // The world as LoadWorld gave it (the bytes of its files taken for the
  // check).
  LoadedWorld TakeWorld() { return std::move(world_); }

 private:
  // ReconcileLoadStop compares these names with the findings' file names, so both must be built
  // here in the same form.
  [[nodiscard]] std::string ShownName(std::size_t k) const {
    std::string entry = ShownEntry(k);
    if (dir_ == ".") return entry;
    return (dir_ / entry).string();
  }

  // The reference points into the vector of findings and holds only until the next one is added;
  // callers fill in positions before that.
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
  std::optional<std::span<const std::uint8_t>> ReadAsset(std::size_t k) {
    // Gives a view of the held bytes, not a copy. A file the engine cannot open is an error with
    // the engine's number; one that opens but could not be read for the check is a warning, since
    // that says nothing about the engine.
    const HeldWorldFile& file = held_.files[k];
    if (!file.Opens()) {
      std::string detail;
      std::error_code loop;
      // status follows links, and a loop of them comes back as type none with ELOOP. It is tested
      // before the missing-file case, or the user would be told that an entry plainly in the
      // folder is not there.
      if (std::filesystem::status(dir_ / ShownEntry(k), loop).type() ==
              std::filesystem::file_type::none &&
          loop.value() == ELOOP) {
        detail = ShownEntry(k) + " is a loop of symbolic links";
      } else if (file.open_error == kFileNotFound) {
        detail = "there is no " + std::string(kWorldFiles[k]) +
                 " (names are matched without regard to case)";
        // A similar name is the better hint, so making a new world is suggested only when there is
        // none and the folder holds no world file at all.
        if (const std::string near = NearName(dir_, kWorldFiles[k]); !near.empty()) {
          detail += "; did you mean " + near + "?";
        } else if (HoldsNoWorldFile(dir_)) {
          detail += "; the folder holds no world: varnholt-tool new-world " + dir_.string() +
                    " makes one";
        }
      } else {
        detail = "the engine cannot open it";
        std::error_code ignored;
        if (std::filesystem::is_directory(dir_ / ShownEntry(k), ignored)) {
          detail = "it is a directory";
        }
      }
      Add(true, k, file.open_error, detail);
      return std::nullopt;
    }
    if (file.read_error != 0) {
      Add(false, k, 0,
          "cannot be read for the check: " + ShownName(k) + ": " + ErrorMessageOf(file.read_error));
      return std::nullopt;
    }
    return file.bytes;
  }

  // The block of picture file k as the engine's loader stored it, when the
  // engine read the file without stopping.
  [[nodiscard]] const std::int16_t* EngineWords(std::size_t k) const {
    // The tiles lie one after another in one array and the figure and mask in another, 130 words
    // each. The third tile therefore starts at word 260 of tiles, and the mask at word 130 of man.
    if (!EngineRead(k)) return nullptr;
    if (k < kFirstTileFile + kTileSlots) {
      return world_.tiles.data() + kBlockWords * (k - kFirstTileFile);
    }
    return world_.man.data() + kBlockWords * (k - kFirstTileFile - kTileSlots);
  }

  [[nodiscard]] std::string ShownEntry(std::size_t k) const { return held_.Entry(k); }

  void CheckCaseDuplicates(std::size_t k) {
    if (auto f = SeveralMatchesFinding(ShownName(k), kWorldFiles[k], held_.files[k].matches)) {
      Take(k, {std::move(*f)});
    }
  }

  // The functions that check a single file do not know its place in the loading order, so it is
  // written into their findings here, ready for the sort in Run.
  void Take(std::size_t k, std::vector<Finding> findings) {
    for (Finding& f : findings) {
      f.file_order = k;
      report_.findings.push_back(std::move(f));
    }
  }

  // The file's full size goes along with the bytes because fewer bytes than that may be held, and
  // the count of trailing bytes needs the real size.
  void CheckMap() {
    const auto bytes = ReadAsset(0);
    if (!bytes) return;
    Take(0, CheckMapFile(ShownName(0), *bytes, held_.files[0].size));
  }

  // File k has its result at k - 1, since file 0 is the map. The words and the scan are kept even
  // when findings arise, for the checks of figure, mask and drawing.
  void CheckPicture(std::size_t k) {
    PictureResult& result = pictures_[k - 1];
    const auto bytes = ReadAsset(k);
    if (!bytes) return;
    PictureCheck check = CheckPictureFile(ShownName(k), *bytes, held_.files[k].cut, EngineWords(k));
    result.readable = true;
    result.words_ok = check.words_ok;
    result.words = check.reading.words;
    result.scan = std::move(check.scan);
    Take(k, std::move(check.findings));
  }

  // words_ok is tested first, since the words of a picture that stopped the reader may be
  // incomplete.
  static bool Is16By16(const PictureResult& p) { return p.words_ok && IsBlock16(p.words); }
  // A word holds two pixels, the even one in its low byte, after the two words of the size. Pixel
  // 5 is the high byte of word 2 + 5 / 2 = 4.
  static std::uint8_t Pixel(const PictureResult& p, std::size_t i) {
    const auto word = static_cast<std::uint16_t>(p.words[2 + i / 2]);
    return static_cast<std::uint8_t>(i % 2 == 0 ? word & 0xFF : word >> 8);
  }
  // The item that holds pixel i of a 16 x 16 block.
  static TextPosition PixelItem(const PictureResult& p, std::size_t i) {
    // Three leading numbers and the two size words come before the pixels, so pixel 5 is in item 3
    // + 2 + 2 = 7, counted from 0.
    return p.scan.At(p.scan.items[kLeadingItems + 2 + i / 2].offset);
  }

  void CheckFigureAndMask() {
    const PictureResult& figure = pictures_[kFigureFile - 1];
    const PictureResult& mask = pictures_[kMaskFile - 1];
    // The screen shows (tile AND mask) OR figure, so 0 clears the tile and 255 keeps it, while a
    // value between them keeps some of its bits: tile colour 12 AND mask 10 gives 8.
    if (Is16By16(mask)) {
      std::size_t count = 0;
      std::size_t first = 0;
      for (std::size_t i = 0; i < kTilePixels; ++i) {
        const std::uint8_t m = Pixel(mask, i);
        // The pixel is tested before the count goes up, so `first` is the first odd pixel in
        // reading order. Pixel 37 is shown as (37 % 16, 37 / 16) = (5, 2).
        if (m != 0 && m != 255 && count++ == 0) first = i;
      }
      if (count != 0) {
        Add(false, kMaskFile, 0,
            "mask pixels that are neither 0 nor 255: " + std::to_string(count) + "; the first, (" +
                std::to_string(first % 16) + ", " + std::to_string(first / 16) + "), is " +
                std::to_string(Pixel(mask, first)) +
                ": there the screen shows the tile's colour AND the mask, a colour of neither")
            .at = PixelItem(mask, first);
      }
    }
    if (Is16By16(mask) && Is16By16(figure) &&
        MaskLooksInverted([&](std::size_t i) { return Pixel(figure, i); },
                          [&](std::size_t i) { return Pixel(mask, i); })) {
      Add(false, 6, 0,
          "the mask looks inverted: it is 255 under the figure's colours and 0 around them, "
          "where the engine takes 0 for the figure and 255 for the tile; varnholt-tool "
          "figure-to-png " +
              dir_.string() +
              " --inverted-mask -o man.png draws the figure as meant, and mask-from-png man.png "
              "-o man.chr --mask man.msk writes it back the right way round")
          .at = PixelItem(mask, 0);
      // With the mask the wrong way round, the next check would count the figure's own pixels
      // again, so the one finding stands for them.
      return;
    }
    if (Is16By16(mask) && Is16By16(figure)) {
      std::size_t count = 0;
      std::size_t first = 0;
      for (std::size_t i = 0; i < kTilePixels; ++i) {
        // Here the OR lays the figure's colour over a tile that was not cleared: tile colour 1
        // under mask 255 with figure colour 4 shows 5.
        if (Pixel(mask, i) != 0 && Pixel(figure, i) != 0 && count++ == 0) first = i;
      }
      if (count != 0) {
        Add(false, kFigureFile, 0,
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
    // The new findings are marked by index because the vector may move as it grows. The mark lets
    // ReconcileLoadStop tell these errors from those of loading.
    const std::size_t first = report_.findings.size();
    DrawingFindings(w, start_stop, the_start_is_the_engines);
    for (std::size_t i = first; i < report_.findings.size(); ++i) {
      report_.findings[i].when_drawn = true;
    }
  }

  void DrawingFindings(const LoadedWorld& w, const std::optional<EngineStop>& start_stop,
                       bool the_start_is_the_engines) {
    // The figure: the mask (And) first, then the figure (Or), at the centre.
    const WindowFit mask = FitInWindow(std::span(w.man).subspan(kBlockWords));
    // A block is measured against the words from its start to the end of its array, not just its
    // own slot: 260 for the figure, 130 for the mask and 390 for the second tile. The calls of
    // BlockProblem below must pass the same numbers.
    const WindowFit figure = FitInWindow(w.man);
    std::array<WindowFit, kTileSlots> tiles;
    for (std::size_t t = 0; t < kTileSlots; ++t) {
      tiles[t] = FitInWindow(std::span(w.tiles).subspan(kBlockWords * t));
    }

    // A cell above 3 fails wherever it shows.
    WindowFit no_tile;
    no_tile.everywhere = true;
    // For each tile number, the nearest failing position found so far and the cell that leads to
    // it.
    std::array<std::optional<Position>, kTileSlots> tile_first;
    std::array<std::pair<int, int>, kTileSlots> tile_cell{};
    std::size_t cells_listed = 0;
    std::size_t cells_more = 0;
    const bool any_tile_fails = std::any_of(
        tiles.begin(), tiles.end(), [](const WindowFit& fit) { return fit.FailsSomewhere(); });
    for (int y = 1; y <= kMapRows - 2; ++y) {
      const std::uint8_t* row = MapBytes(w) + kMapColumns * y;
      // Most rows of most worlds hold only tiles that fit everywhere.
      if (!any_tile_fails && OnlyTileNumbers(row + 1, row + kMapColumns - 1)) continue;
      for (int x = 1; x <= kMapColumns - 2; ++x) {
        const std::uint8_t v = row[x];
        // This must come before `tiles` is indexed with v, since it has entries for 0 to 3 only.
        if (v > 3) {
          const auto at = FirstFailingPosition(x, y, no_tile);
          if (!at) continue;
          // A listed cell costs a redraw by the engine. A map full of such cells could need
          // thousands, so past the limit they are counted without being confirmed.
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
          // The place in the file is the header plus the cell's index: cell (10, 2) is at 7 + 10 +
          // 320 * 2 = 657.
          f.offset = kMemoryImageHeaderBytes + static_cast<std::size_t>(x + kMapColumns * y);
          f.cell = {x, y};
          f.position = {at->x, at->y};
          continue;
        }
        if (!tiles[v].FailsSomewhere()) continue;
        const auto at = FirstFailingPosition(x, y, tiles[v]);
        // A tile may fail in many cells; keeping the nearest gives one finding and one redraw for
        // a tile, however often the map uses it.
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

    for (std::size_t t = 0; t < kTileSlots; ++t) {
      if (!tile_first[t]) continue;
      const Position at = *tile_first[t];
      std::optional<EngineStop> stop;
      RedrawAt(w, at.x, at.y, stop);
      // The engine has the last word: if it draws this screen without stopping, the tile gets no
      // finding.
      if (!stop) continue;
      const auto [cx, cy] = tile_cell[t];
      Finding& f =
          Add(true, 1 + t, kIllegalFunctionCall,
              BlockProblem(tiles[t], kBlockWords * (kTileSlots - t)) + "; it is drawn for cell (" +
                  std::to_string(cx) + ", " + std::to_string(cy) + ") from position (" +
                  std::to_string(at.x) + ", " + std::to_string(at.y) + ") on");
      f.position = {at.x, at.y};
      AtHeader(f, 1 + t);
    }

    // The start: the engine's first redraw, whatever the analysis says.
    const std::optional<EngineStop>& stop = start_stop;
    // A probe world's first screen is not one the engine would show, so it does not go into the
    // report as the start's stop.
    if (the_start_is_the_engines) report_.start_stop = stop;
    // (0, 0) is the centre of the window, where the figure stands on every screen, so one test of
    // each block settles it for all positions.
    const bool man_fails = mask.Fails(0, 0) || figure.Fails(0, 0);
    if (man_fails) {
      // The mask is drawn before the figure, so when both fail, the mask is the one that stops the
      // engine and gets the finding.
      const bool mask_first = mask.Fails(0, 0);
      const std::size_t k = mask_first ? 6 : 5;
      Finding& f =
          Add(true, k, kIllegalFunctionCall,
              BlockProblem(mask_first ? mask : figure, mask_first ? kBlockWords : 2 * kBlockWords) +
                  "; it is drawn at (152, 92) on every screen");
      f.position = {kMinPosX, kMinPosY};
      AtHeader(f, k);
    }
    if (stop) {
      // An error already tied to the start position, whether from a cell, a tile, the figure or
      // the mask, accounts for the stop; a general finding is added only when there is none.
      const bool explained =
          std::any_of(report_.findings.begin(), report_.findings.end(), [](const Finding& f) {
            return f.error && f.position && f.position->first == kMinPosX &&
                   f.position->second == kMinPosY;
          });
      if (!explained) {
        Finding& f =
            Add(true, 0, stop->number, "the first screen stops the engine: " + stop->report);
        f.file = dir_.string();
        // One past the last file, so that a finding about the whole folder sorts after those about
        // its files.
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
    const auto put = [this](std::vector<std::int16_t>& array, std::size_t slot, std::size_t k) {
      const PictureResult& p = pictures_[k - 1];
      std::int16_t* block = array.data() + kBlockWords * slot;
      if (p.words_ok) {
        std::copy(p.words.begin(), p.words.end(), block);
      } else {
        // The block gets a width of 8 * 16 = 128 bits and a height of 16, and its pixels stay 0.
        // Only the size matters to the drawing check, so the picture that stopped the loaders
        // brings no drawing error of its own.
        block[0] = 8 * kTileSide;  // width in bits
        block[1] = kTileSide;
      }
    };
    // The arrays need their full size before `put` runs, since it writes into them in place and
    // does not make them longer.
    probe.tiles.assign(kBlockWords * kTileSlots, 0);
    probe.man.assign(kBlockWords * kManSlots, 0);
    for (std::size_t t = 0; t < kTileSlots; ++t) put(probe.tiles, t, kFirstTileFile + t);
    put(probe.man, 0, kFigureFile);
    put(probe.man, 1, kMaskFile);
    return probe;
  }

  // Meant for a block that is known to fail. The last answer is reached by ruling out the others:
  // a block with a proper size that its array holds can only fail by reaching past the screen.
  static std::string BlockProblem(const WindowFit& fit, std::size_t words) {
    const std::string size =
        std::to_string(fit.size.width) + " x " + std::to_string(fit.size.height);
    if (fit.size.width < 1 || fit.size.height < 1) {
      return "the block is " + size + " pixels, less than one pixel";
    }
    if (!BlockHeldWhole(fit.size, words)) {
      return "the block claims " + size + " pixels, more than its array holds";
    }
    return "the block is " + size + " pixels and reaches past the edge of the screen";
  }

  // Points at the item that holds the width. A picture replaced by a plain block in the probe
  // world has no such item to rely on, so its finding gets no position.
  void AtHeader(Finding& f, std::size_t k) const {
    const PictureResult& p = pictures_[k - 1];
    if (p.words_ok) f.at = p.scan.At(p.scan.items[kLeadingItems].offset);
  }

  // The engine's loaders stopped: the first error in the order of the
  // files must be the same error; otherwise say what the engine said.
  void ReconcileLoadStop() {
    // Only the first loading error in file order counts, since the engine stops at the first it
    // meets. With the same number nothing is added; with another, the engine's report is added for
    // that file; without any such error, it is added for the folder.
    if (!world_.stop) return;
    for (std::size_t k = 0; k < kWorldFiles.size(); ++k) {
      const std::string name = ShownName(k);
      for (const Finding& f : report_.findings) {
        if (f.error && !f.when_drawn && f.file == name) {
          if (f.number == world_.stop->number) return;
          // Adding may move the vector this loop runs over, so the function has to return at once.
          Add(true, k, world_.stop->number, "the engine stops here: " + world_.stop->report);
          return;
        }
      }
    }
    Finding& f =
        Add(true, 0, world_.stop->number, "the engine stops while loading: " + world_.stop->report);
    f.file = dir_.string();
    f.file_order = kWorldFiles.size();
  }

  const HeldWorld& held_;
  std::filesystem::path dir_;
  LoadedWorld world_;
  // Picture file k is at k - 1.
  std::array<PictureResult, 6> pictures_;
  CheckReport report_;
};

}  // namespace

// One match or none needs no word. The warning lists the entries that match and names the one the
// engine takes, as it may not be the one the user edits.
std::optional<Finding> SeveralMatchesFinding(const std::string& shown, std::string_view name,
                                             const NameMatches& matches) {
  if (matches.entries.size() < 2) return std::nullopt;
  std::string list;
  for (const auto& e : matches.entries) list += (list.empty() ? "" : ", ") + e;
  return MakeFinding(shown, false, 0,
                     "several files match " + std::string(name) + " without regard to case (" +
                         list + "); the engine reads " + matches.chosen.value_or(""));
}

// A header or data cut short stops the check at once, because the later tests rely on a length
// that the file really has. The findings after that are warnings, and several may be given for one
// file.
std::vector<Finding> CheckMapFile(const std::string& name, std::span<const std::uint8_t> bytes,
                                  std::uint64_t file_size) {
  std::vector<Finding> findings;
  const MemoryImage image = DecodeMemoryImage(bytes, kMapBufferBytes);
  const std::size_t length = image.header.length;
  if (image.failure && bytes.size() < kMemoryImageHeaderBytes) {
    findings.push_back(MakeFinding(
        name, true, image.failure->error,
        "the file has " + std::to_string(bytes.size()) + " bytes, fewer than its 7-byte header"));
    return findings;
  }
  if (image.failure) {
    findings.push_back(
        MakeFinding(name, true, image.failure->error,
                    "the length field says " + std::to_string(length) + " data bytes, but only " +
                        std::to_string(bytes.size() - kMemoryImageHeaderBytes) + " follow"));
    findings.back().offset = kLengthFieldOffset;
    return findings;
  }
  // The engine ignores the first byte, which marks a memory image; the
  // tools keep another one as it is.
  if (!bytes.empty() && bytes[0] != kMemoryImageId) {
    // Two digits, an h and the terminator fit; 254 is shown as FEh.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02Xh", bytes[0]);
    findings.push_back(MakeFinding(
        name, false, 0,
        std::string("the first byte is ") + hex +
            ", not FDh: the engine loads the map all the same (map-to-tiled and Tiled's "
            "extension keep the byte as the map property bsv-id)"));
    findings.back().offset = 0;
  }
  if (length != kMapCells) {
    std::string detail = "the length field is " + std::to_string(length) + ", not 64000: ";
    if (length < kMapCells) {
      // The first missing cell has the length as its index: 1000 bytes reach up to cell (1000 %
      // 320, 1000 / 320) = (40, 3).
      detail += "the cells from (" + std::to_string(length % kMapColumns) + ", " +
                std::to_string(length / kMapColumns) +
                ") on are not in the file and stay 0 (tile 0)";
    } else {
      detail += "the bytes after the map's 64000 cells are never shown";
      if (length > kMapBufferBytes) {
        detail += ", and those beyond the engine's buffer of 64002 bytes are never read";
      }
    }
    findings.push_back(MakeFinding(name, false, 0, detail));
    findings.back().offset = kLengthFieldOffset;
  }
  // Before a short length the bytes that follow are the cells it leaves out.
  // What was not read of the file counts too, however large it is.
  const std::uint64_t trailing =
      file_size > bytes.size() ? file_size - kMemoryImageHeaderBytes - length : image.trailing;
  // A file of 64010 bytes with a length of 64000 has 64010 - 7 - 64000 = 3 bytes after its data.
  // With a shorter length the warning about the length already covers them.
  if (trailing != 0 && length >= kMapCells) {
    findings.push_back(
        MakeFinding(name, false, 0,
                    "the " + std::to_string(trailing) + " bytes after the data are never read"));
    findings.back().offset = kMemoryImageHeaderBytes + length;
  }
  return findings;
}

// Scans the text, then leaves at the first of three failures: an item that cannot be stored, a
// text cut by the check's own limit, or too few items. Only a picture that passes all three has
// words_ok set and goes on to the warnings about its form and size.
PictureCheck CheckPictureFile(const std::string& name, std::span<const std::uint8_t> bytes,
                              bool cut, const std::int16_t* engine_words) {
  PictureCheck check;
  check.scan = ScanPicture(bytes);
  const PictureScan& scan = check.scan;
  // The reference is good until the next finding is added, which is why the position is set in the
  // same statement as the call.
  const auto add = [&](bool error, ErrorNumber number, std::string detail) -> Finding& {
    check.findings.push_back(MakeFinding(name, error, number, std::move(detail)));
    return check.findings.back();
  };

  if (scan.bare_lf_count != 0) {
    add(false, 0,
        "bare LF line ends (an LF with no CR before it): " + std::to_string(scan.bare_lf_count) +
            "; the engine reads the text on both sides of each as one item; end the lines "
            "with CR LF")
        .at = scan.At(scan.first_bare_lf);
  }

  // The values as the engine's reader of numbers gives them, up to the
  // first the engine would stop at.
  if (engine_words != nullptr) {
    // When the engine has loaded the picture, its stored words are taken as they are, so the check
    // cannot disagree with it about a value.
    std::copy_n(engine_words, kBlockWords, check.reading.words.begin());
  } else {
    check.reading = ReadPictureItems(scan);
  }
  const PictureReading& reading = check.reading;
  // A failing item inside the scanned ones is a text that cannot be stored. An index past them
  // means that the items ran out, which the next two cases deal with.
  if (reading.error != 0 && reading.failing_item < scan.items.size()) {
    const ScannedItem& item = scan.items[reading.failing_item];
    add(true, reading.error,
        ItemProblem(item.text, reading.error, reading.failing_item >= kLeadingItems, reading.value))
        .at = scan.At(item.offset);
    return check;
  }
  // The end met here is that of the bytes read, not of the file, so it cannot be said that the
  // engine would stop; this is a warning, and words_ok stays false.
  if (reading.error != 0 && cut) {
    add(false, 0,
        "the file is larger than the check reads (" + std::to_string(kMostAssetBytes) +
            " bytes) and its first 133 items do not fit in them");
    return check;
  }
  if (reading.error != 0) {
    std::string detail = "the file ends after " + std::to_string(scan.items.size()) +
                         (scan.items.size() == 1 ? " item" : " items") +
                         "; the engine reads 133 (3 leading numbers, then the block's 130 "
                         "words)";
    // Both notes explain why a file that looks long enough has too few items: the text ended
    // early, or lines were joined.
    if (scan.end_mark) detail += "; a byte 26 (Ctrl-Z) ends the file for the engine";
    if (scan.bare_lf_count != 0) detail += "; its bare LF line ends join lines into one item";
    add(true, reading.error, detail).at = scan.At(scan.end);
    return check;
  }
  check.words_ok = true;
  AddItemFormWarnings(scan, add);

  // What the file's text and block hold beyond what the loader needs.
  if (scan.last_text_item > kPictureItems) {
    // When the scan ran to the limit, the file may hold more items than were counted, and the
    // message then says "at least".
    const bool more = scan.end >= kMostAssetBytes;
    add(false, 0,
        "the file holds " + std::string(more ? "at least " : "") + std::to_string(scan.item_count) +
            " items; the engine reads the first 133 and never the rest")
        .at = scan.At(scan.first_extra);
  }
  const std::int16_t width_bits = reading.words[0];
  const std::int16_t height = reading.words[1];
  // The size can still come to 16 x 16 when the width is not 128: 130 bits are 16 whole bytes and
  // 2 bits over, and the message names those 2.
  if (IsBlock16(reading.words)) {
    if (width_bits != 128) {
      add(false, 0,
          "WidthBits is " + std::to_string(width_bits) +
              ": the engine draws the block 16 pixels wide and ignores the " +
              std::to_string(width_bits - 128) + " bits beyond them; a 16 x 16 picture has 128")
          .at = scan.At(scan.items[kLeadingItems].offset);
    }
  } else if (width_bits != 128 || height != 16) {
    add(false, 0,
        "the block is " + std::to_string(width_bits / 8) + " x " + std::to_string(height) +
            " pixels (WidthBits " + std::to_string(width_bits) + ", Height " +
            std::to_string(height) + "); the engine's pictures are 16 x 16 (128, 16)")
        .at = scan.At(scan.items[kLeadingItems].offset);
  }
  return check;
}

std::string WarningText(const Finding& f) { return PlaceOf(f) + ": " + f.detail; }

std::size_t CheckReport::Errors() const {
  return static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.error; }));
}

// Taken as the rest, so the two counts add up to the number of findings.
std::size_t CheckReport::Warnings() const { return findings.size() - Errors(); }

CheckReport CheckWorld(const std::filesystem::path& dir, LoadedWorld* loaded) {
  // With an error code, a path that is missing or cannot be examined gives false and not an
  // exception, and the same message serves for both.
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) {
    throw ToolError{dir.string() + ": not a directory"};
  }
  // The world read here is a temporary that lives until the call is finished, which is long enough
  // for the reference the checker keeps.
  return CheckWorld(ReadHeldWorld(dir), loaded);
}

CheckReport CheckWorld(const HeldWorld& held, LoadedWorld* loaded) {
  Checker checker(held);
  CheckReport report = checker.Run();
  // The world is taken after Run, which reads it throughout. A null `loaded` means that the caller
  // wants the report alone.
  if (loaded != nullptr) *loaded = checker.TakeWorld();
  return report;
}

// Adds the parts the finding has and leaves out the others: a text position gives "name:3:7", a
// map cell "name: offset 657, cell (10, 2)".
std::string PlaceOf(const Finding& f) {
  std::string place = f.file;
  if (f.at) place += ":" + std::to_string(f.at->line) + ":" + std::to_string(f.at->column);
  if (f.offset) place += ": offset " + std::to_string(*f.offset);
  if (f.cell) {
    place +=
        ", cell (" + std::to_string(f.cell->first) + ", " + std::to_string(f.cell->second) + ")";
  }
  return place;
}

// A warning shows no number or engine message, since the engine reports nothing for it.
std::string FindingText(const Finding& f) {
  const std::string place = PlaceOf(f);
  if (!f.error) return place + ": warning: " + f.detail;
  return place + ": error: " + ErrorMessageOf(f.number) + " (" + std::to_string(f.number) +
         "): " + f.detail;
}

// Parts that the finding lacks are left out, not written as null, so a reader has to test for the
// key. The keys keep the order in which they are set here.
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
  // Written on one line. A file name may hold bytes that are not UTF-8; the handler replaces them,
  // where the default would throw and lose the finding.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace varnholt::tool
