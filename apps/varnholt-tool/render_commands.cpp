// render, record and world-png: pictures of what the engine draws.
#include <CLI/CLI.hpp>
#include <memory>

#include "apps/varnholt-tool/commands.h"
#include "maker/commands/render.h"

namespace varnholt::tool {

void AddRenderCommands(CLI::App& app) {
  {
    auto o = std::make_shared<RenderOptions>();
    auto* cmd = app.add_subcommand(
        "render",
        "Draw the screen the engine shows, as an indexed PNG in the default palette.\n"
        "With --at the centre cell is at X,Y (after the engine's limits, X 7 to 312 and\n"
        "Y 6 to 193); with --keys the screen is the one after those keys from the start;\n"
        "with neither, the first screen after the title page.");
    cmd->add_option("dir", o->dir, "The world directory (default: the current one)");
    auto* at = cmd->add_option("--at", o->at, "The centre cell, as X,Y");
    auto* keys = cmd->add_option(
        "--keys", o->keys,
        "Keys from the start: 8 up, 2 down, 4 left, 6 right, Esc (\\x1b) ends the walk, any other "
        "character only redraws; K*N presses K N times");
    at->excludes(keys);
    keys->excludes(at);
    cmd->add_option("-o,--output", o->output, "The PNG to write")->required();
    cmd->add_option("--scale", o->scale, "Enlarge each pixel to N x N")
        ->check(CLI::Range(1, kMostScale));
    cmd->add_flag("--stop-before-error", o->stop_before_error,
                  "When the keys reach an error, write nothing (by default the PNG is the\n"
                  "screen with the engine's report, and the status 1)");
    AddForceFlag(*cmd);
    cmd->callback([o] { Render(*o); });
  }
  {
    auto o = std::make_shared<RecordOptions>();
    auto* cmd = app.add_subcommand(
        "record",
        "Record a walk as an animated GIF: one frame per redraw of the engine, from the\n"
        "first screen after the title page to the screen after the last key. A walk that\n"
        "reaches an error ends on the screen with the engine's report and its prompt; the\n"
        "GIF is written, the report printed, and the status is 1.");
    cmd->add_option("dir", o->dir, "The world directory (default: the current one)");
    cmd->add_option(
           "--keys", o->keys,
           "The walk: 8 up, 2 down, 4 left, 6 right, Esc (\\x1b) ends it, any other character only "
           "redraws; K*N presses K N times")
        ->required();
    cmd->add_option("-o,--output", o->output, "The GIF to write")->required();
    cmd->add_option("--scale", o->scale, "Enlarge each pixel to N x N")
        ->check(CLI::Range(1, kMostScale));
    cmd->add_option("--delay", o->delay_ms,
                    "Milliseconds per frame, in GIF's steps of 10 ms (default 150)")
        ->check(CLI::Range(10, 655350));
    cmd->add_flag("--stop-before-error", o->stop_before_error,
                  "When the walk reaches an error, write nothing");
    AddForceFlag(*cmd);
    cmd->callback([o] { Record(*o); });
  }
  {
    auto o = std::make_shared<WorldPngOptions>();
    auto* cmd = app.add_subcommand(
        "world-png",
        "Draw the whole world with its tiles: 5,120 x 3,200 pixels, indexed, in the\n"
        "default palette. Cells above 3 have no tile and are drawn in colour 0.");
    cmd->add_option("dir", o->dir, "The world directory (default: the current one)");
    cmd->add_option("-o,--output", o->output, "The PNG to write")->required();
    cmd->add_flag("--cells", o->cells,
                  "One pixel per cell (320 x 200) in its tile's average colour: the palette "
                  "entry nearest to the mean red, green and blue of the tile's 256 pixels");
    AddForceFlag(*cmd);
    cmd->callback([o] { WorldPng(*o); });
  }
}

}  // namespace varnholt::tool
