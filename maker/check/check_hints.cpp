/*
 * Finds likely causes of a broken world from directory entries and pixel values alone, without
 * opening any of its files. Both directory questions share one pass over the entries and one test
 * for world file names; the spelling guess then ranks the remaining entries by edit distance. A
 * directory that cannot be opened counts as empty, so it yields no near name and holds no world
 * file. The mask test stands apart and reads pixels through the caller's two functions.
 */
#include "maker/check/check_hints.h"

#include <dirent.h>

#include <algorithm>
#include <vector>

#include "format/layout.h"
#include "format/world_names.h"

namespace varnholt::tool {
namespace {

constexpr std::size_t kMostEdits = 2;

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Edits (a letter changed, added, removed, or two neighbours swapped)
// between a and b, ignoring case.
std::size_t Distance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = Fold(a[i - 1]) == Fold(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two swapped neighbours cost one edit instead of two changes: for "mpa" against "map",
      // d[3][3] becomes d[1][1] + 1 = 1.
      if (i > 1 && j > 1 && Fold(a[i - 1]) == Fold(b[j - 2]) && Fold(a[i - 2]) == Fold(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

bool IsWorldFileName(std::string_view entry) {
  return std::any_of(kWorldFiles.begin(), kWorldFiles.end(),
                     [entry](std::string_view name) { return SameNameIgnoringCase(entry, name); });
}

template <class Each>
void ForEachEntry(const std::filesystem::path& dir, Each&& each) {
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") each(name);
  }
  ::closedir(listing);
}

}  // namespace

std::string NearName(const std::filesystem::path& dir, std::string_view name) {
  std::string best;
  // One past the limit, so an entry three edits away can only tie, and no name sorts before the
  // empty `best`.
  std::size_t best_distance = kMostEdits + 1;
  ForEachEntry(dir, [&](std::string_view entry) {
    // Each surplus letter costs at least one edit, so a longer entry is out of reach and needs no
    // table.
    if (IsWorldFileName(entry) || entry.size() > name.size() + kMostEdits) return;
    const std::size_t distance = Distance(entry, name);
    // The nearest, and of those the first in byte order: one answer
    // whatever order the directory lists them in.
    if (distance < best_distance || (distance == best_distance && entry < best)) {
      best_distance = distance;
      best = entry;
    }
  });
  return best;
}

bool HoldsNoWorldFile(const std::filesystem::path& dir) {
  bool any = false;
  ForEachEntry(dir, [&any](std::string_view entry) { any = any || IsWorldFileName(entry); });
  return !any;
}

bool MaskLooksInverted(const std::function<std::uint8_t(std::size_t)>& figure,
                       const std::function<std::uint8_t(std::size_t)>& mask) {
  std::size_t coloured = 0;
  for (std::size_t i = 0; i < kTilePixels; ++i) {
    const bool colour = figure(i) != 0;
    coloured += colour ? 1 : 0;
    if (mask(i) != (colour ? 255 : 0)) return false;
  }
  // A blank figure with an all-0 mask, or a full one with an all-255 mask, also passes the loop
  // but is not reported.
  return coloured != 0 && coloured != kTilePixels;
}

}  // namespace varnholt::tool
