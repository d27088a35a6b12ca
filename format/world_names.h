// Finding a world's file by name without regard to letter case, as the
// engine's file service finds it: the entry of exactly that name when there
// is one, otherwise the first of those equal to it ignoring ASCII case, in
// byte order. All the matches are kept, for a tool to warn that several
// entries differ only in case.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

bool SameNameIgnoringCase(std::string_view a, std::string_view b);

struct NameMatches {
  std::vector<std::string> entries;   // every match, in byte order
  std::optional<std::string> chosen;  // the one the engine opens
};

// Fed the directory's entries one by one.
class NameMatcher {
 public:
  // What is kept of the matches: the engine opening a file needs the chosen
  // one alone; a tool's warning needs them all.
  enum class Keep : bool { kChosen, kEveryMatch };

  explicit NameMatcher(std::string_view name, Keep keep = Keep::kEveryMatch)
      : name_(name), keep_every_match_(keep == Keep::kEveryMatch) {}
  void Consider(std::string_view entry);
  // The matches; `entries` is empty when only the chosen one is kept.
  [[nodiscard]] NameMatches Result() const;
  // The entry the engine opens.
  [[nodiscard]] const std::optional<std::string>& Chosen() const { return chosen_; }

 private:
  std::string name_;
  bool keep_every_match_;
  std::vector<std::string> entries_;
  std::optional<std::string> chosen_;
};

}  // namespace varnholt
