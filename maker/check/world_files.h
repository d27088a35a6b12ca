// Finding a world's files the way the engine does: by name, without regard
// to letter case (format/world_names.h).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnholt::tool {

using Warnings = std::vector<std::string>;

// The file in `directory` that the engine opens for `name`: the exact name,
// otherwise the first in byte order of those equal to it without regard to
// case. None is a ToolError; several add the check's warning to `warnings`.
std::filesystem::path FindWorldFile(const std::filesystem::path& directory, const std::string& name,
                                    Warnings& warnings);

// A map argument: a world directory (its map.bsv) or the map file itself.
std::filesystem::path MapFileOf(const std::filesystem::path& argument, Warnings& warnings);

// Prints "varnholt-tool: warning: ..." on standard error for each warning.
void PrintWarnings(const std::vector<std::string>& warnings);

}  // namespace varnholt::tool
