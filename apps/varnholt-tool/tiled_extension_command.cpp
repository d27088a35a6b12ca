// `varnholt-tool tiled-extension [--install]`: where the Tiled extension for
// map.bsv is, and its installation into Tiled's extensions folder.
#include <CLI/CLI.hpp>
#include <memory>

#include "apps/varnholt-tool/commands.h"
#include "maker/commands/tiled_extension.h"

namespace varnholt::tool {

void AddTiledExtensionCommand(CLI::App& app) {
  auto* command = app.add_subcommand(
      "tiled-extension",
      "Print where the Tiled extension for map.bsv is, or install it into Tiled");
  auto install = std::make_shared<bool>(false);
  command->add_flag("--install", *install,
                    "Copy it into Tiled's extensions folder, $XDG_CONFIG_HOME/tiled/extensions "
                    "(by default ~/.config/tiled/extensions)");
  command->callback([install] { TiledExtension(*install); });
}

}  // namespace varnholt::tool
