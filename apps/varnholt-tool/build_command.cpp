// build: the world's sources brought into its files.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "apps/varnholt-tool/commands.h"
#include "maker/commands/world_sources.h"

namespace varnholt::tool {

// Registers the build subcommand and leaves the work to BuildWorld. Parsing stores the directory,
// then the callback runs BuildWorld on it, or on "." when none was given.
void AddBuildCommand(CLI::App& app) {
  // Shared, because parsing happens after this function has returned: the option holds a reference
  // to the string, and the callback's copy of the pointer keeps it alive.
  auto dir = std::make_shared<std::string>(".");
  auto* cmd = app.add_subcommand(
      "build",
      "Bring the world's sources into its files: every source newer than the world\n"
      "file it makes (the map from DIR/N.tmx or N.tmj, the tiles t0.til to t3.til from\n"
      "N-tiles.png, man.chr and man.msk from man.png; N is the folder's name, as\n"
      "new-world writes them), all or nothing. The world it would make is checked\n"
      "first: check's findings are printed, and a world the engine would stop on is\n"
      "not written unless --allow-broken is given. Says what it brought in.");
  cmd->add_option("dir", *dir, "The world directory (default: the current one)");
  AddAllowBrokenFlag(*cmd);
  cmd->callback([dir] { BuildWorld(*dir); });
}

}  // namespace varnholt::tool
