// new-world: the demo world, as a start for a world of one's own.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "apps/varnholt-tool/commands.h"
#include "maker/commands/new_world.h"

namespace varnholt::tool {

// Registers new-world, which writes either the demo world or a world of one tile. All choices are
// gathered in one NewWorldOptions, which the callback passes whole to NewWorld. With neither
// --blank nor --fill, the fill field keeps its initial value.
void AddNewWorldCommand(CLI::App& app) {
  auto o = std::make_shared<NewWorldOptions>();
  auto* cmd = app.add_subcommand(
      "new-world",
      "Write the demo world (map.bsv, t0.til to t3.til, man.chr, man.msk) into DIR,\n"
      "made if it is missing, as a start for a world of your own, with its sources\n"
      "beside it (N is DIR's name): N.tmx, the map for Tiled over the tileset N.tsx and\n"
      "its picture N-tiles.png, with the start and the walk's range in an object layer;\n"
      "man.png, the figure and its mask; N.gpl, the palette; N.tiled-project, a Tiled\n"
      "project that loads the extension. varnholt-tool build DIR brings edited sources\n"
      "into the world. A directory that already holds one of the world files is left\n"
      "alone unless --force is given.");
  cmd->add_option("dir", o->dir, "The directory to write the world into")->required();
  // Stored in the options rather than set through AddForceFlag, so it reaches NewWorld as part of
  // its argument.
  cmd->add_flag("--force", o->force, "Replace the world files and sources that are already there");
  auto* blank = cmd->add_flag_callback(
      "--blank", [o] { o->fill = 0; }, "A blank world: every cell tile 0");
  // The range includes both ends: 3 is taken, 4 is refused while parsing, before NewWorld runs.
  // --blank writes 0 to the same field, so the two exclude each other and the order on the command
  // line cannot decide the result.
  cmd->add_option("--fill", o->fill, "A world of one tile: every cell tile N (0 to 3)")
      ->check(CLI::Range(0, 3))
      ->excludes(blank);
  cmd->callback([o] { NewWorld(*o); });
}

}  // namespace varnholt::tool
