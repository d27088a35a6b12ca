/*
 * Finds a default palette entry for each pixel of a picture given as 24-bit colours.
 * EntriesOfColours() looks each colour up in a table built on first use; a colour missing from it
 * leads to entry 0, an exception or the nearest entry, depending on the pixel's alpha and on
 * `nearest`. The loop only counts, and the warnings are put together from the counts after the
 * last pixel, so a call that throws for an unknown colour adds none.
 */
#include "maker/images/png_colours.h"

#include <cstdio>
#include <limits>
#include <map>
#include <unordered_map>

#include "maker/images/png_io.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

Rgb24 EntryColour(std::size_t entry) {
  const auto& rgb = DefaultPaletteRgb();
  return (Rgb24{rgb[3 * entry]} << 16) | (Rgb24{rgb[3 * entry + 1]} << 8) | rgb[3 * entry + 2];
}

// Colour to every entry that has it, lowest first.
const std::unordered_map<Rgb24, std::vector<std::uint8_t>>& EntriesByColour() {
  // Built at the first call and kept from then on. Going through the entries in rising order keeps
  // each list sorted, which front() and EntryList() depend on.
  static const auto table = [] {
    std::unordered_map<Rgb24, std::vector<std::uint8_t>> map;
    for (std::size_t i = 0; i < 256; ++i) {
      map[EntryColour(i)].push_back(static_cast<std::uint8_t>(i));
    }
    return map;
  }();
  return table;
}

// Tries all 256 entries and compares squared distances over red, green and blue, equally weighted.
// The largest possible sum is 3 * 255 * 255 = 195,075, well within an int.
std::uint8_t NearestEntry(Rgb24 colour) {
  const auto component = [](Rgb24 c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 256; ++i) {
    const Rgb24 entry = EntryColour(static_cast<std::size_t>(i));
    int distance = 0;
    for (const int shift : {16, 8, 0}) {
      const int d = component(colour, shift) - component(entry, shift);
      distance += d * d;
    }
    // Strictly less, so the lowest of equally near entries stays; "<=" would pick the highest.
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

std::string Hex(Rgb24 rgb) {
  // Exactly "#", six digits and the NUL; the mask below keeps higher bits from adding digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFU);
  return text;
}

// "0, 16 and 248 to 255".
std::string EntryList(const std::vector<std::uint8_t>& entries) {
  std::vector<std::string> runs;
  for (std::size_t i = 0; i < entries.size();) {
    // j stops at the last entry of the run that starts at i. The sum entries[j] + 1 is an int, so
    // 255 gives 256 and does not wrap to 0.
    std::size_t j = i;
    while (j + 1 < entries.size() && entries[j + 1] == entries[j] + 1) ++j;
    // A run of two stays a pair, 7 and 8 giving "7, 8"; "to" needs at least three entries.
    runs.push_back(std::to_string(entries[i]) +
                   (j == i ? "" : (j == i + 1 ? ", " : " to ") + std::to_string(entries[j])));
    i = j + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) out += i + 1 == runs.size() ? " and " : ", ";
    out += runs[i];
  }
  return out;
}

// Column, then row: at width 320, pixel 645 is (5, 2). The width must not be 0, as it divides.
std::string Place(std::size_t i, int width) {
  const auto w = static_cast<std::size_t>(width);
  return "(" + std::to_string(i % w) + ", " + std::to_string(i / w) + ")";
}

}  // namespace

std::vector<std::uint8_t> EntriesOfColours(std::span<const Rgb24> colours,
                                           std::span<const std::uint8_t> alpha, int width,
                                           const std::string& name, bool nearest, bool warn_shared,
                                           std::vector<std::string>& warnings) {
  const auto& table = EntriesByColour();
  std::vector<std::uint8_t> out(colours.size());
  std::map<Rgb24, std::size_t> shared;  // colour to the count of its pixels, in colour order
  std::unordered_map<Rgb24, std::uint8_t> moved_to;
  std::size_t moved = 0;
  std::size_t first_moved = 0;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // A non-empty `alpha` needs a value for every pixel, since it is indexed like `colours`.
    const bool cleared = !alpha.empty() && alpha[i] == 0;
    const auto found = table.find(colours[i]);
    if (found != table.end()) {
      out[i] = found->second.front();
      // A cleared pixel still gets the entry of its colour, but is left out of the warning's
      // count.
      if (found->second.size() > 1 && !cleared) ++shared[colours[i]];
      continue;
    }
    // Tested before `nearest`, so a cleared pixel neither throws nor counts as moved.
    if (cleared) {
      out[i] = 0;
      continue;
    }
    if (!nearest) {
      throw ToolError{name + ": pixel " + Place(i, width) + " has colour " + Hex(colours[i]) +
                      ", which is not in the default palette (--nearest takes the nearest "
                      "entry instead)"};
    }
    // The palette search runs once per distinct colour: try_emplace() reports `fresh` only at the
    // first sight of it, and the 0 it puts in is replaced at once.
    auto [entry, fresh] = moved_to.try_emplace(colours[i], 0);
    if (fresh) entry->second = NearestEntry(colours[i]);
    out[i] = entry->second;
    // Compares the count from before the increment, so only the first moved pixel sets
    // first_moved.
    if (moved++ == 0) first_moved = i;
  }
  if (warn_shared && shared.size() == 1) {
    const auto& [colour, count] = *shared.begin();
    // The lookup succeeds because a colour enters `shared` only after it was found in this same
    // table.
    const auto& entries = table.at(colour);
    warnings.push_back(name + ": colour " + Hex(colour) + " is entries " + EntryList(entries) +
                       " of the default palette; its " + std::to_string(count) +
                       (count == 1 ? " pixel takes" : " pixels take") + " entry " +
                       std::to_string(entries.front()) +
                       " (an indexed PNG in the default palette keeps its entries)");
  } else if (warn_shared && !shared.empty()) {
    std::size_t total = 0;
    std::string each;
    for (const auto& [colour, count] : shared) {
      total += count;
      each += (each.empty() ? "" : "; ") + Hex(colour) + ", entries " +
              EntryList(table.at(colour)) + ": " + std::to_string(count);
    }
    warnings.push_back(name + ": " + std::to_string(total) + " pixels have colours that several " +
                       "entries of the default palette share and take the lowest of them (" + each +
                       "; an indexed PNG in the default palette keeps its entries)");
  }
  if (moved > 0) {
    // The entry chosen in the loop is read back from `out`, with no second search.
    const std::uint8_t entry = out[first_moved];
    warnings.push_back(name + ": " + std::to_string(moved) +
                       (moved == 1 ? " pixel has a colour" : " pixels have colours") +
                       " not in the default palette and took the nearest entry; the first, " +
                       Place(first_moved, width) + ", " + Hex(colours[first_moved]) +
                       ", took entry " + std::to_string(entry) + ", " + Hex(EntryColour(entry)));
  }
  return out;
}

}  // namespace varnholt::tool
