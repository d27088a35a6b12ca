// Finding a world's files the way the engine does: by name, without regard
// to letter case.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnholt::tool {

// The file in `directory` whose name equals `name` without regard to case.
// None, or several that differ only in case, is a ToolError.
std::filesystem::path FindWorldFile(const std::filesystem::path& directory,
                                    const std::string& name);

// A map argument: a world directory (its map.bsv) or the map file itself.
std::filesystem::path MapFileOf(const std::filesystem::path& argument);

// Prints "varnholt-tool: warning: ..." on standard error for each warning.
void PrintWarnings(const std::vector<std::string>& warnings);

}  // namespace varnholt::tool
