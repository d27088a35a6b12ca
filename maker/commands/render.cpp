// render, record and world-png: pictures of what the engine draws.
#include "maker/commands/render.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "maker/check/check_report.h"
#include "maker/check/engine_bridge.h"
#include "maker/check/world_check.h"
#include "maker/check/world_files.h"
#include "maker/check/world_read.h"
#include "maker/commands/converters.h"
#include "maker/images/gif_io.h"
#include "maker/images/png_io.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/tool_error.h"
#include "maker/render/keys.h"
#include "maker/render/world_image.h"

namespace varnholt::tool {
namespace {

// A GIF frame per key: beyond this a recording is no longer a picture for a
// README or a report, and its file grows past a few hundred megabytes.
constexpr std::size_t kMostRecordedKeys = 20000;

// The world loaded as the engine loads it, from `held`, which it reads
// once; a world the engine would not load is an error carrying the
// engine's own report.
LoadedWorld LoadOrFail(const std::string& dir, HeldWorld& held) {
  LoadedWorld world;
  std::error_code error;
  held = ReadHeldWorld(dir);
  if (std::filesystem::is_directory(dir, error)) {
    PrintCheckWarnings(CheckWorld(held, &world));  // what the author should know, once
  } else {
    world = LoadWorld(held);  // the engine's own report of the missing path
  }
  if (world.stop) {
    throw ToolError{dir + ": the engine stops while loading: " + world.stop->report +
                    " (varnholt-tool check " + dir + " tells where)"};
  }
  return world;
}

std::string StopAfter(const Walk& walk) {
  return "the engine stops after " + std::to_string(walk.redraws) +
         " redraws: " + walk.stop->report;
}

// A walk that reached an error: the file written ends on the engine's
// report; say so, and end with status 1.
[[noreturn]] void ReportStop(const std::string& dir, const Walk& walk, const std::string& output) {
  std::fprintf(stderr, "varnholt-tool: %s: %s; %s ends with the report on the screen\n",
               dir.c_str(), StopAfter(walk).c_str(), output.c_str());
  throw ExitStatus{1};
}

}  // namespace

void Render(const RenderOptions& o) {
  Outputs outputs;
  outputs.ReadsWorld(o.dir);
  OutputStream& out = outputs.Open(o.output);
  Screen screen;
  if (!o.at.empty()) {
    const auto [x, y] = ParsePosition(o.at);
    HeldWorld held;
    const LoadedWorld world = LoadOrFail(o.dir, held);
    std::optional<EngineStop> stop;
    screen = RedrawAt(world, x, y, stop);
    if (stop) {
      throw ToolError{o.dir + ": at " + std::to_string(screen.pos_x) + "," +
                      std::to_string(screen.pos_y) + " the engine stops: " + stop->report};
    }
  } else {
    const std::string keys = ParseKeys(o.keys);
    HeldWorld held;
    LoadOrFail(o.dir, held);
    const Walk walk = WalkWithKeys(
        held, keys, [](const Screen&) {}, !o.stop_before_error);
    if (walk.stop && !walk.prompt) throw ToolError{o.dir + ": " + StopAfter(walk)};
    if (walk.stop) {
      out.Write(EncodeIndexedPng(ScaleImage(ScreenImage(*walk.prompt), o.scale)));
      outputs.Commit();
      ReportStop(o.dir, walk, o.output);
    }
    if (!walk.last) throw ToolError{o.dir + ": the engine drew no screen"};
    screen = *walk.last;
  }
  out.Write(EncodeIndexedPng(ScaleImage(ScreenImage(screen), o.scale)));
  outputs.Commit();
}

void Record(const RecordOptions& o) {
  const std::string keys = ParseKeys(o.keys);
  HeldWorld held;
  LoadOrFail(o.dir, held);
  if (keys.size() > kMostRecordedKeys) {
    throw UsageError{"record: " + std::to_string(keys.size()) +
                     " keys; a recording takes at most " + std::to_string(kMostRecordedKeys)};
  }
  Outputs outputs;
  outputs.ReadsWorld(o.dir);
  OutputStream& out = outputs.Open(o.output);
  const int hundredths = (o.delay_ms + 5) / 10;
  GifRecorder gif(kPlaneWidth * o.scale, kPlaneHeight * o.scale, hundredths,
                  [&out](std::span<const std::uint8_t> bytes) { out.Write(bytes); });
  const Walk walk = WalkWithKeys(
      held, keys,
      [&gif, &o](const Screen& screen) { gif.Add(ScaleImage(ScreenImage(screen), o.scale)); },
      !o.stop_before_error);
  if (walk.stop && !walk.prompt) throw ToolError{o.dir + ": " + StopAfter(walk)};
  if (walk.stop) gif.Add(ScaleImage(ScreenImage(*walk.prompt), o.scale));
  gif.Finish();
  outputs.Commit();
  if (walk.stop) ReportStop(o.dir, walk, o.output);
}

void WorldPng(const WorldPngOptions& o) {
  Outputs outputs;
  outputs.ReadsWorld(o.dir);
  OutputStream& out = outputs.Open(o.output);
  HeldWorld held;
  const LoadedWorld world = LoadOrFail(o.dir, held);
  const IndexedImage image = o.cells ? ComposeCellImage(world) : ComposeWorldImage(world);
  out.Write(EncodeIndexedPng(image));
  outputs.Commit();
  PrintWarnings(CellsAboveTilesWarning(std::span(MapBytes(world), kMapCells),
                                       (std::filesystem::path(o.dir) / kWorldFiles[0]).string(),
                                       "they are drawn in colour 0"));
}

}  // namespace varnholt::tool
