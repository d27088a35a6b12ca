// `varnholt-tool tiled-extension [--install]`: where the Tiled extension for
// map.bsv is, and its installation into Tiled's extensions folder.
//
// Installed, the extension lies in share/varnholt/tiled; run from the build,
// the tool takes build/tiled/varnholt-map.js (shipped_files.h).
#include "maker/commands/tiled_extension.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "maker/commands/shipped_files.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

namespace fs = std::filesystem;

fs::path ExtensionFile() {
  const DataPlace place = TiledExtensionPlace();
  if (place.found) return *place.found;
  throw ToolError{std::string("cannot find the Tiled extension ") + kTiledExtensionName +
                  " (looked for " + place.TriedList() + ")"};
}

// Tiled's extensions folder: $XDG_CONFIG_HOME/tiled/extensions, where an
// unset or empty XDG_CONFIG_HOME means ~/.config, as Tiled's Qt reads it.
fs::path ExtensionsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config != '\0') {
    return fs::path(config) / "tiled" / "extensions";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    throw ToolError{
        "cannot find Tiled's extensions folder: neither XDG_CONFIG_HOME nor HOME is set"};
  }
  return fs::path(home) / ".config" / "tiled" / "extensions";
}

void Install(const fs::path& extension) {
  const fs::path folder = ExtensionsFolder();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder)) {
    throw ToolError{folder.string() + ": cannot make Tiled's extensions folder" +
                    (error ? ": " + error.message() : std::string(": a file has that name"))};
  }
  const fs::path target = folder / kTiledExtensionName;
  // The extensions folder's varnholt-map.js is the extension's by its
  // place: an older copy, or one changed there, is replaced.
  ReplaceMakersFiles(true);
  Outputs outputs;
  outputs.Reads(extension);
  outputs.Put(target, ReadCappedFile(extension, kMostInputBytes));
  outputs.Commit();
  std::printf("installed the Tiled extension as %s\n", target.c_str());
}

}  // namespace

void TiledExtension(bool install) {
  const fs::path extension = ExtensionFile();
  if (install) {
    Install(extension);
  } else {
    std::printf("%s\n", extension.c_str());
  }
}

}  // namespace varnholt::tool
