// The shipped files' places: beside the executable when installed, in the
// build and source trees when run from the build.
#include "host/data_places.h"

#include <unistd.h>

#include <cstdint>
#include <system_error>

namespace varnholt {
namespace fs = std::filesystem;

std::string DataPlace::TriedList() const {
  std::string list;
  for (const fs::path& place : tried) {
    if (!list.empty()) list += ", ";
    list += place.string();
  }
  return list;
}

const BuildTree& ThisBuildTree() {
#ifdef VARNHOLT_BUILD_TREE
  static const BuildTree tree{VARNHOLT_SOURCE_TREE, VARNHOLT_BUILD_TREE};
#else
  static const BuildTree tree;
#endif
  return tree;
}

fs::path ExecutableDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

namespace {

enum class Kind : std::uint8_t { kRegularFile, kDirectory, kProgram };

bool Fits(const fs::path& candidate, Kind kind) {
  std::error_code error;
  switch (kind) {
    case Kind::kDirectory:
      return fs::is_directory(candidate, error);
    case Kind::kRegularFile:
      return fs::is_regular_file(candidate, error);
    case Kind::kProgram:
      return fs::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0;
  }
  return false;
}

// `installed` is relative to the executable's directory.
DataPlace Find(const fs::path& installed, const fs::path& build_dir,
               std::initializer_list<fs::path> in_build_tree, Kind kind) {
  DataPlace place;
  const fs::path exe = ExecutableDirectory();
  if (exe.empty()) return place;
  place.tried.push_back((exe / installed).lexically_normal());
  std::error_code error;
  if (!build_dir.empty() && fs::equivalent(exe, build_dir, error)) {
    place.tried.insert(place.tried.end(), in_build_tree.begin(), in_build_tree.end());
  }
  for (const fs::path& candidate : place.tried) {
    if (Fits(candidate, kind)) {
      place.found = candidate;
      break;
    }
  }
  return place;
}

}  // namespace

DataPlace FindData(std::string_view relative, const fs::path& build_dir,
                   std::initializer_list<fs::path> in_build_tree, bool want_directory) {
  // VARNHOLT_DATA_FROM_BIN: the installed data directory relative to the
  // installed programs' directory (../share/varnholt in the usual layout).
  return Find(fs::path(VARNHOLT_DATA_FROM_BIN) / relative, build_dir, in_build_tree,
              want_directory ? Kind::kDirectory : Kind::kRegularFile);
}

DataPlace FindProgram(std::string_view name, const fs::path& build_dir) {
  // VARNHOLT_LIBEXEC_FROM_BIN: ../libexec/varnholt in the usual layout.
  return Find(fs::path(VARNHOLT_LIBEXEC_FROM_BIN) / name, build_dir, {build_dir / name},
              Kind::kProgram);
}

}  // namespace varnholt
