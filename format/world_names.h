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
  explicit NameMatcher(std::string_view name) : name_(name) {}
  void Consider(std::string_view entry);
  [[nodiscard]] NameMatches Result() const;
  // The entry the engine opens, without the full list.
  [[nodiscard]] const std::optional<std::string>& Chosen() const { return chosen_; }

 private:
  std::string name_;
  std::vector<std::string> entries_;
  std::optional<std::string> chosen_;
};

}  // namespace varnholt
