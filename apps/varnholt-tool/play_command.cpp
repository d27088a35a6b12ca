// play: the world maker's preview in the real window. The window and
// everything it loads (SDL, the display's and the sound's libraries) live
// in a program of their own, varnholt-play, which this command starts in its
// place: every other command of the tool starts without them.
#include <CLI/CLI.hpp>
#include <memory>

#include "apps/varnholt-tool/commands.h"
#include "maker/commands/play.h"
#include "maker/commands/play_window.h"

namespace varnholt::tool {

void AddPlayCommand(CLI::App& app) {
  auto o = std::make_shared<PlayOptions>();
  auto* cmd = app.add_subcommand(
      "play",
      "Walk the world in DIR in the real window, with the engine's own loop: the\n"
      "preview of a world in the making. With --at the walk starts at X,Y, without\n"
      "the title page; with --watch a save of any of the world's files reloads it and\n"
      "redraws the view where the walk stands; a save that breaks the world prints\n"
      "check's findings on standard error and keeps the last good world on screen.");
  AddPlayOptions(*cmd, *o);
  cmd->callback([o] { StartPlayWindow(*o); });
}

}  // namespace varnholt::tool
