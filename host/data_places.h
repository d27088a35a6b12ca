// Where the programs find the files they ship with (the demo world, the web
// page, the Tiled extension) and the programs they start.
//
// Installed, a file lies under <prefix>/share/varnholt and a program under
// <prefix>/libexec/varnholt, where <prefix> is the
// parent of the directory that holds the running executable, so that a
// staged (DESTDIR) or moved installation finds its own files and never
// another's. Run from the build tree, where the build or the source tree
// keeps it; those places are looked at only when the executable is the
// build tree's own, so an installed program never reaches into a checkout.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

struct DataPlace {
  std::optional<std::filesystem::path> found;
  std::vector<std::filesystem::path> tried;  // every place looked at, in order

  // "A, B" of the places tried, for a message.
  [[nodiscard]] std::string TriedList() const;
};

// The source and build trees of this build, the places of a program run from
// the build tree; both empty in a build made only to be installed (CMake's
// VARNHOLT_RUN_FROM_BUILD_TREE off), which then looks nowhere but its
// installation.
struct BuildTree {
  std::filesystem::path source;
  std::filesystem::path build;
};
const BuildTree& ThisBuildTree();

// The directory of the running executable; empty when it cannot be told.
std::filesystem::path ExecutableDirectory();

// The installed place of `relative` (a path below share/varnholt), then, when
// `build_dir` is not empty and the executable lies in it, each of `in_build_tree`. `want_directory`
// says whether a directory or a regular file is looked for.
DataPlace FindData(std::string_view relative, const std::filesystem::path& build_dir,
                   std::initializer_list<std::filesystem::path> in_build_tree,
                   bool want_directory = false);

// The installed place of the program `name` (in libexec/varnholt), then,
// when the executable lies in `build_dir`, build_dir/name: the first that
// is an executable regular file.
DataPlace FindProgram(std::string_view name, const std::filesystem::path& build_dir);

}  // namespace varnholt
