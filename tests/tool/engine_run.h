// The engine itself, run on the scripted host as the program runs, for the
// tool's tests to compare with: what it reports and what it shows.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace varnholt::tool::testing {

struct EngineRun {
  std::string report;  // the report line of the error the run recorded, empty when none
  std::array<std::uint8_t, 64000> plane{};  // the plane as the run left it
  int redraws = 0;
};

// Starts the program in `dir`, takes the title page's key, then `keys`, one
// key going down per tick, and lets it idle or end.
EngineRun RunEngine(const std::filesystem::path& dir, const std::string& keys);

}  // namespace varnholt::tool::testing
