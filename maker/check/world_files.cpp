/*
 * Turns a world file's name, or a map argument, into the path to open. FindWorldFile offers each
 * directory entry to a NameMatcher and takes its choice; no match throws, while several only add a
 * warning. MapFileOf sends directories through that search and hands other paths back untouched.
 */
#include "maker/check/world_files.h"

#include <cstdio>
#include <system_error>

#include "format/layout.h"
#include "format/world_names.h"
#include "maker/check/world_check.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

std::string Shown(const std::filesystem::path& directory) {
  return directory.empty() ? std::string(".") : directory.string();
}

}  // namespace

std::filesystem::path FindWorldFile(const std::filesystem::path& directory, const std::string& name,
                                    Warnings& warnings) {
  // Only the listing needs the "."; the result is built on `directory` as given, so an empty one
  // yields a bare file name.
  const std::filesystem::path where = directory.empty() ? "." : directory;
  std::error_code error;
  std::filesystem::directory_iterator entries(where, error);
  if (error) throw ToolError{Shown(directory) + ": cannot list the directory: " + error.message()};
  NameMatcher matcher(name);
  for (const auto& entry : entries) matcher.Consider(entry.path().filename().string());
  const NameMatches matches = matcher.Result();
  if (!matches.chosen) throw ToolError{Shown(directory) + ": no file " + name + " in the world"};
  std::filesystem::path found = directory / *matches.chosen;
  if (auto several = SeveralMatchesFinding(found.string(), name, matches)) {
    warnings.push_back(WarningText(*several));
  }
  return found;
}

std::filesystem::path MapFileOf(const std::filesystem::path& argument, Warnings& warnings) {
  std::error_code error;
  // A path that cannot be examined counts as no directory and is returned as it stands, leaving
  // the failure to whoever opens it.
  if (argument.empty() || std::filesystem::is_directory(argument, error)) {
    return FindWorldFile(argument, std::string(kWorldFiles[kMapFileIndex]), warnings);
  }
  return argument;
}

void PrintWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "varnholt-tool: warning: %s\n", warning.c_str());
  }
}

}  // namespace varnholt::tool
