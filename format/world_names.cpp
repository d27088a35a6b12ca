/*
 * Folds ASCII letters only and keeps a running best match, so the choice is the same whatever
 * order the entries arrive in.
 */
#include "format/world_names.h"

#include <algorithm>

#include "base/compat.h"

namespace varnholt {
namespace {

constexpr char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return EqualRanges(a, b, [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

void NameMatcher::Consider(std::string_view entry) {
  if (!SameNameIgnoringCase(entry, name_)) return;
  if (keep_every_match_) entries_.emplace_back(entry);
  // The exact name wins; among the others the first in byte order.
  if (chosen_ && *chosen_ == name_) return;
  // For the name "map", "Map" is replaced by "MAP", as 'A' sorts before 'a', and either by "map".
  if (!chosen_ || entry == name_ || entry < *chosen_) chosen_ = std::string(entry);
}

NameMatches NameMatcher::Result() const {
  NameMatches matches{entries_, chosen_};
  std::sort(matches.entries.begin(), matches.entries.end());
  return matches;
}

}  // namespace varnholt
