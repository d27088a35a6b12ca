// render, record and world-png: pictures of what the engine draws.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/varnholt-tool/commands.h"
#include "apps/varnholt-tool/converters.h"
#include "apps/varnholt-tool/engine_bridge.h"
#include "apps/varnholt-tool/gif_io.h"
#include "apps/varnholt-tool/keys.h"
#include "apps/varnholt-tool/output_file.h"
#include "apps/varnholt-tool/own_output.h"
#include "apps/varnholt-tool/png_io.h"
#include "apps/varnholt-tool/tool_error.h"
#include "apps/varnholt-tool/world_check.h"
#include "apps/varnholt-tool/world_files.h"
#include "apps/varnholt-tool/world_image.h"
#include "apps/varnholt-tool/world_read.h"

namespace varnholt::tool {
namespace {

// The bound holds for render's and record's --scale through CLI::Range in AddRenderCommands;
// Render and Record multiply by the scale without checking it again.
constexpr int kMostScale = 16;
// A GIF frame per key: beyond this a recording is no longer a picture for a
// README or a report, and its file grows past a few hundred megabytes.
constexpr std::size_t kMostRecordedKeys = 20000;

// The world loaded as the engine loads it, from `held`, which it reads
// once; a world the engine would not load is an error carrying the
// engine's own report.
LoadedWorld LoadOrFail(const std::string& dir, HeldWorld& held) {
  LoadedWorld world;
  std::error_code error;
  // Filled before either branch, so the checker, the loader and the walk a caller runs afterwards
  // all use the same bytes, even if a file is saved in between.
  held = ReadHeldWorld(dir);
  // With the error code this call doesn't throw: a path that can't be examined counts as no
  // directory and goes to LoadWorld.
  if (std::filesystem::is_directory(dir, error)) {
    PrintCheckWarnings(CheckWorld(held, &world));  // what the author should know, once
  } else {
    world = LoadWorld(held);  // the engine's own report of the missing path
  }
  // Both branches meet here, so a world that is returned never has a stop set and callers needn't
  // test for one.
  if (world.stop) {
    throw ToolError{dir + ": the engine stops while loading: " + world.stop->report +
                    " (varnholt-tool check " + dir + " tells where)"};
  }
  return world;
}

// Needs walk.stop to be set, since it is dereferenced unchecked; the callers test it first.
std::string StopAfter(const Walk& walk) {
  return "the engine stops after " + std::to_string(walk.redraws) +
         " redraws: " + walk.stop->report;
}

// A walk that reached an error: the file written ends on the engine's
// report; say so, and end with status 1.
[[noreturn]] void ReportStop(const std::string& dir, const Walk& walk, const std::string& output) {
  std::fprintf(stderr, "varnholt-tool: %s: %s; %s ends with the report on the screen\n",
               dir.c_str(), StopAfter(walk).c_str(), output.c_str());
  // RunCommandLine turns this into the exit status without printing more, so the line above is all
  // the user sees. Nothing after a call to ReportStop runs, which is why callers commit their
  // output first.
  throw ExitStatus{1};
}

// CLI11 fills the fields while parsing. An empty `at` means the walk from the start, and `keys`
// empty as well means the first screen.
struct RenderOptions {
  std::string dir = ".";
  std::string at;
  std::string keys;
  std::string output;
  int scale = 1;
  bool stop_before_error = false;
};

// Gets one screen in one of two ways, a single redraw at a position or the last screen of a walk,
// and encodes it. A walk that ends on the engine's report writes that screen instead and leaves
// through ReportStop.
void Render(const RenderOptions& o) {
  Outputs outputs;
  // The world is named as an input before the output is opened, so Outputs knows what the command
  // reads when it is given the file to write.
  outputs.ReadsWorld(o.dir);
  OutputStream& out = outputs.Open(o.output);
  Screen screen;
  if (!o.at.empty()) {
    const auto [x, y] = ParsePosition(o.at);
    HeldWorld held;
    const LoadedWorld world = LoadOrFail(o.dir, held);
    std::optional<EngineStop> stop;
    screen = RedrawAt(world, x, y, stop);
    // The message takes the position from the screen, not from x and y, because the engine's
    // limits may have moved it.
    if (stop) {
      throw ToolError{o.dir + ": at " + std::to_string(screen.pos_x) + "," +
                      std::to_string(screen.pos_y) + " the engine stops: " + stop->report};
    }
  } else {
    const std::string keys = ParseKeys(o.keys);
    HeldWorld held;
    // The returned world is dropped on purpose: the call prints the warnings, throws if loading
    // stops, and fills `held`, from which the walk starts afresh.
    LoadOrFail(o.dir, held);
    // The callback does nothing because only the final screen matters here. The last argument asks
    // for the screen with the engine's report, which comes back in walk.prompt.
    const Walk walk = WalkWithKeys(
        held, keys, [](const Screen&) {}, !o.stop_before_error);
    // A stop without a prompt is the --stop-before-error case: the throw leaves before any Write
    // or Commit.
    if (walk.stop && !walk.prompt) throw ToolError{o.dir + ": " + StopAfter(walk)};
    if (walk.stop) {
      out.Write(EncodeIndexedPng(ScaleImage(ScreenImage(*walk.prompt), o.scale)));
      outputs.Commit();
      ReportStop(o.dir, walk, o.output);
    }
    // A walk may end without a stop and without a redraw; this keeps the next line from
    // dereferencing an empty value.
    if (!walk.last) throw ToolError{o.dir + ": the engine drew no screen"};
    screen = *walk.last;
  }
  out.Write(EncodeIndexedPng(ScaleImage(ScreenImage(screen), o.scale)));
  outputs.Commit();
}

struct RecordOptions {
  std::string dir = ".";
  std::string keys;
  std::string output;
  int scale = 1;
  int delay_ms = 150;
  bool stop_before_error = false;
};

// Turns each redraw into a GIF frame as the walk goes, passing the encoded bytes straight on to
// the output, so this function never holds the whole recording.
void Record(const RecordOptions& o) {
  const std::string keys = ParseKeys(o.keys);
  HeldWorld held;
  LoadOrFail(o.dir, held);
  // Counted after ParseKeys has expanded repeats, so 6*20000 is accepted and 6*20001 refused. The
  // test comes before the output is opened.
  if (keys.size() > kMostRecordedKeys) {
    throw UsageError{"record: " + std::to_string(keys.size()) +
                     " keys; a recording takes at most " + std::to_string(kMostRecordedKeys)};
  }
  Outputs outputs;
  outputs.ReadsWorld(o.dir);
  OutputStream& out = outputs.Open(o.output);
  // GIF counts delays in hundredths of a second, so milliseconds are rounded to the nearest ten:
  // 150 gives 15, 14 gives 1 and 15 gives 2.
  const int hundredths = (o.delay_ms + 5) / 10;
  // The size must match the frames added below, which is why both use o.scale. The lambda refers
  // to `out`, so `out` has to outlive the recorder.
  GifRecorder gif(kPlaneWidth * o.scale, kPlaneHeight * o.scale, hundredths,
                  [&out](std::span<const std::uint8_t> bytes) { out.Write(bytes); });
  const Walk walk = WalkWithKeys(
      held, keys,
      [&gif, &o](const Screen& screen) { gif.Add(ScaleImage(ScreenImage(screen), o.scale)); },
      !o.stop_before_error);
  // Frames may have been recorded by now; leaving without Finish and Commit is how
  // --stop-before-error writes no GIF.
  if (walk.stop && !walk.prompt) throw ToolError{o.dir + ": " + StopAfter(walk)};
  // The report's screen must be added before Finish closes the GIF, and Commit must precede
  // ReportStop, which throws.
  if (walk.stop) gif.Add(ScaleImage(ScreenImage(*walk.prompt), o.scale));
  gif.Finish();
  outputs.Commit();
  if (walk.stop) ReportStop(o.dir, walk, o.output);
}

struct WorldPngOptions {
  std::string dir = ".";
  std::string output;
  bool cells = false;
};

void WorldPng(const WorldPngOptions& o) {
  Outputs outputs;
  outputs.ReadsWorld(o.dir);
  OutputStream& out = outputs.Open(o.output);
  HeldWorld held;
  const LoadedWorld world = LoadOrFail(o.dir, held);
  // A cell is one pixel with --cells, otherwise a whole tile of 16 x 16: 320 x 200 cells become
  // 5,120 x 3,200 pixels.
  const IndexedImage image = o.cells ? ComposeCellImage(world) : ComposeWorldImage(world);
  out.Write(EncodeIndexedPng(image));
  outputs.Commit();
  // Comes after Commit, so the warning about cells without a tile is given only for a picture that
  // was written.
  PrintWarnings(CellsAboveTilesWarning(std::span(MapBytes(world), kMapCells),
                                       (std::filesystem::path(o.dir) / kWorldFiles[0]).string(),
                                       "they are drawn in colour 0"));
}

}  // namespace

// The callbacks run inside app.parse, after this function has returned. Each captures its
// shared_ptr by value, which keeps alive the options that CLI11 writes into by reference.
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
    // Giving both is a parse error, so Render can choose its path by looking at o.at alone.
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
    // The bounds fit the GIF delay field of 16 bits: 10 ms becomes 1 and 655350 ms becomes 65535,
    // its largest value.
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
