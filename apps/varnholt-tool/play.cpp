// play's loop: the engine's own on the world in DIR, from a position of the
// author's choice, and with --watch the world reloaded into the running
// program whenever one of its files is saved, redrawn in place at the
// current position. The engine's program itself stays as it is; this is a
// second front end on the same routines, on any host (the window program
// varnholt-play gives it the real window).
#include "apps/varnholt-tool/play.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "apps/varnholt-tool/engine_bridge.h"
#include "apps/varnholt-tool/keys.h"
#include "apps/varnholt-tool/tool_error.h"
#include "apps/varnholt-tool/world_check.h"
#include "apps/varnholt-tool/world_sources.h"
#include "apps/varnholt-tool/world_watch.h"
#include "console/ending.h"
#include "console/text.h"
#include "engine/engine.h"
#include "engine/run.h"
#include "host/forwarding_host.h"

namespace varnholt::tool {
namespace {

void PrintFindings(const CheckReport& report) {
  for (const Finding& finding : report.findings) {
    std::fprintf(stderr, "%s\n", FindingText(finding).c_str());
  }
}

// Notes whether the engine wrote its error report: the engine's exit code
// is 0 after every ending, the tool's is 1 after a failure.
class ReportWatch final : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  void WriteStdout(std::uint8_t byte) override {
    reported = true;
    inner_.WriteStdout(byte);
  }
  bool reported = false;
};

// The world as saved now, if the checker finds nothing that would stop the
// engine; otherwise its findings, and the world on screen stays.
bool Reload(const std::string& dir, World& world) {
  // A saved source is built into the world first (its files then reload
  // as any save of them does).
  try {
    BuildWorldForPlay(dir);
  } catch (const ToolError& e) {
    std::fprintf(stderr, "varnholt-tool: play: %s; keeping the last world that loaded\n",
                 e.message.c_str());
    return false;
  }
  LoadedWorld loaded;
  CheckReport report;
  try {
    report = CheckWorld(dir, &loaded);
  } catch (const ToolError& e) {  // the folder gone or unreadable for now
    std::fprintf(stderr,
                 "varnholt-tool: %s\nvarnholt-tool: play: %s: keeping the last world that loaded\n",
                 e.message.c_str(), dir.c_str());
    return false;
  }
  PrintFindings(report);
  if (report.Errors() > 0) {
    std::fprintf(stderr, "varnholt-tool: play: %s: keeping the last world that loaded\n",
                 dir.c_str());
    return false;
  }
  if (loaded.stop) return false;
  PutArrays(loaded, world);
  return true;
}

// The driver's main loop, with the world's saves as a second source of
// events: a save redraws the view at the position where the walk stands.
[[noreturn]] void MainLoop(Run& run, WorldWatch* watch, const std::string& dir) {
  World& world = run.world;
  for (;;) {
    DrawView(run);
    DrawMan(run);
    bool reloaded = false;
    // As the driver polls: the first empty poll never sleeps.
    for (int empty_polls = 1; !reloaded; ++empty_polls) {
      world.LastKey = PollKey(run.machine);
      if (!world.LastKey.empty()) break;
      if (world.QuitFlag == 1) EndProgram(run.machine);
      if (watch != nullptr && watch->TakeChange()) {
        reloaded = Reload(dir, world);
        continue;
      }
      if (empty_polls >= 2) run.host.WaitForEvent();
    }
    if (reloaded) continue;
    HandleKey(world);
  }
}

}  // namespace

int Play(const PlayOptions& o, Host& host, const std::function<void()>& wake) {
  std::optional<std::pair<int, int>> at;
  if (!o.at.empty()) at = ParsePosition(o.at);
  // check's findings once, before the window: what a world in the making
  // should tell its author.
  LoadedWorld first;
  std::error_code error;
  if (std::filesystem::is_directory(o.dir, error)) {
    PrintFindings(CheckWorld(o.dir, &first));
  } else {
    first = LoadWorld(o.dir);
  }
  if (first.stop) {
    throw ToolError{o.dir + ": the engine stops while loading: " + first.stop->report};
  }
  ReportWatch watched(host);
  const auto run = std::make_unique<Run>(watched);
  std::unique_ptr<WorldWatch> watch;
  if (o.watch) watch = std::make_unique<WorldWatch>(o.dir, wake, SourceNames(o.dir));
  int code = 0;
  try {
    StartUpSettings(run->machine);
    SetUpWorld(*run);
    PutArrays(first, run->world);
    if (!at) TitleScreen(run->machine);
    ClearScreen(run->machine);
    SetScreenMode(run->machine, 13);
    if (at) {
      run->world.PosX = static_cast<float>(at->first);
      run->world.PosY = static_cast<float>(at->second);
    }
    MainLoop(*run, watch.get(), o.dir);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  return code != 0 || !watched.reported ? code : 1;
}

void AddPlayOptions(CLI::App& command, PlayOptions& o) {
  command.add_option("dir", o.dir, "The world directory (default: the current one)");
  command.add_option("--at", o.at, "The centre cell to start at, as X,Y");
  command.add_flag("--watch", o.watch, "Reload the world whenever one of its files is saved");
}

}  // namespace varnholt::tool
