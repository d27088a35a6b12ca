/*
 * Resolves command arguments to world files by listing a directory and comparing lower-cased
 * names, so the outcome does not depend on whether the file system itself respects case. MapFileOf
 * decides whether an argument names a directory and passes that case to FindWorldFile, which
 * returns exactly one path or throws a ToolError.
 */
#include "tools/varnholt-tool/world_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "tools/varnholt-tool/tool_error.h"

namespace varnholt::tool {
namespace {

std::string Lower(std::string text) {
  // tolower is undefined for negative values, so each char is taken as unsigned char first.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Shown(const std::filesystem::path& directory) {
  return directory.empty() ? std::string(".") : directory.string();
}

}  // namespace

std::filesystem::path FindWorldFile(const std::filesystem::path& directory,
                                    const std::string& name) {
  // An empty path cannot be listed, so it stands for the current directory.
  const std::filesystem::path where = directory.empty() ? "." : directory;
  std::error_code error;
  std::filesystem::directory_iterator entries(where, error);
  if (error) throw ToolError{Shown(directory) + ": cannot list the directory: " + error.message()};
  std::vector<std::filesystem::path> found;
  const std::string wanted = Lower(name);
  for (const auto& entry : entries) {
    if (Lower(entry.path().filename().string()) == wanted) found.push_back(entry.path());
  }
  if (found.empty()) throw ToolError{Shown(directory) + ": no file " + name + " in the world"};
  if (found.size() > 1) {
    // Listing order is unspecified; sorting keeps the message the same between runs.
    std::sort(found.begin(), found.end());
    std::string names;
    for (const auto& path : found) names += " " + path.filename().string();
    throw ToolError{Shown(directory) + ": several files match " + name +
                    " without regard to case:" + names + "; keep one"};
  }
  return found.front();
}

std::filesystem::path MapFileOf(const std::filesystem::path& argument) {
  std::error_code error;
  // is_directory gives false on error, so a nonexistent path is returned unchecked as a map file.
  if (argument.empty() || std::filesystem::is_directory(argument, error)) {
    return FindWorldFile(argument, "map.bsv");
  }
  return argument;
}

void PrintWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "varnholt-tool: warning: %s\n", warning.c_str());
  }
}

}  // namespace varnholt::tool
