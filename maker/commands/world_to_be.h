// A world as a command would leave it: the check of a world directory with
// some of its files replaced by the bytes a command is about to write, so
// that a converter refuses to write a file the check calls broken (unless
// --allow-broken) and says so before anything changes on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "maker/check/world_check.h"

namespace varnholt::tool {

// A world file's name (map.bsv, t0.til, ...) and the bytes about to be
// written to it.
using WorldFileBytes = std::pair<std::string, std::vector<std::uint8_t>>;

// check's report of `dir` as it would be with `written` in place, naming
// `dir`'s files: the engine loads it from memory, and nothing is written
// anywhere. A world file that `dir` lacks is stood in for by the demo
// world's, and nothing is said of it.
CheckReport CheckWorldToBe(const std::filesystem::path& dir,
                           const std::vector<WorldFileBytes>& written);

// The command line's --allow-broken for the converters that write world
// files.
void AllowBrokenWorldFiles(bool allow);
[[nodiscard]] bool BrokenWorldFilesAllowed();

// For a converter about to write `written` into `dir`: when check finds an
// error in one of those files, its findings on standard error and exit
// status 1 with nothing written, unless --allow-broken was given (then
// the findings alone).
void RefuseBrokenWorldFiles(const std::filesystem::path& dir,
                            const std::vector<WorldFileBytes>& written);

}  // namespace varnholt::tool
