// `varnholt-tool tiled-extension [--install]`: where the Tiled extension for
// map.bsv is, and its installation into Tiled's extensions folder.
//
// The build keeps the extension at build/tiled/varnholt-map.js, beside this
// program's own build/varnholt-tool, so the tool looks for it next to its
// executable first and then in the source tree it was built from.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tools/varnholt-tool/commands.h"
#include "tools/varnholt-tool/output_file.h"
#include "tools/varnholt-tool/tool_error.h"

namespace varnholt::tool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExtensionName = "varnholt-map.js";

bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

fs::path ExtensionFile() {
  std::vector<fs::path> tried;
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (!error) tried.push_back(exe.parent_path() / "tiled" / kExtensionName);
  tried.push_back(fs::path(VARNHOLT_SOURCE_DIR) / "tools" / "tiled" / kExtensionName);
  for (const fs::path& path : tried) {
    if (IsRegularFile(path)) return path;
  }
  std::string places;
  for (const fs::path& path : tried) places += (places.empty() ? "" : ", ") + path.string();
  throw ToolError{std::string("cannot find the Tiled extension ") + kExtensionName +
                  " (looked for " + places + ")"};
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
  const fs::path target = folder / kExtensionName;
  WriteFileAtomically(target, ReadWholeFile(extension));
  std::printf("installed the Tiled extension as %s\n", target.c_str());
}

}  // namespace

void AddTiledExtensionCommand(CLI::App& app) {
  auto* command = app.add_subcommand(
      "tiled-extension",
      "Print where the Tiled extension for map.bsv is, or install it into Tiled");
  auto install = std::make_shared<bool>(false);
  command->add_flag("--install", *install,
                    "Copy it into Tiled's extensions folder, $XDG_CONFIG_HOME/tiled/extensions "
                    "(by default ~/.config/tiled/extensions)");
  command->callback([install] {
    const fs::path extension = ExtensionFile();
    if (*install) {
      Install(extension);
    } else {
      std::printf("%s\n", extension.c_str());
    }
  });
}

}  // namespace varnholt::tool
