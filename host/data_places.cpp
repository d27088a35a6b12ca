// The shipped files' places: beside the executable when installed, in the
// build and source trees when run from the build.
#include "host/data_places.h"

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

fs::path ExecutableDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

DataPlace FindData(std::string_view relative, const fs::path& build_dir,
                   std::initializer_list<fs::path> in_build_tree, bool want_directory) {
  DataPlace place;
  const fs::path exe = ExecutableDirectory();
  if (exe.empty()) return place;
  // VARNHOLT_DATA_FROM_BIN: the installed data directory relative to the
  // installed programs' directory (../share/varnholt in the usual layout).
  place.tried.push_back((exe / VARNHOLT_DATA_FROM_BIN / relative).lexically_normal());
  std::error_code error;
  if (!build_dir.empty() && fs::equivalent(exe, build_dir, error)) {
    place.tried.insert(place.tried.end(), in_build_tree.begin(), in_build_tree.end());
  }
  for (const fs::path& candidate : place.tried) {
    const bool fits =
        want_directory ? fs::is_directory(candidate, error) : fs::is_regular_file(candidate, error);
    if (fits) {
      place.found = candidate;
      break;
    }
  }
  return place;
}

}  // namespace varnholt
