// play's loop: the engine's own on the world in DIR, from a position of the
// author's choice, and with --watch the world reloaded into the running
// program whenever one of its files is saved, redrawn in place at the
// current position. The engine's program itself stays as it is; this is a
// second front end on the same routines, on any host (the window program
// varnholt-play gives it the real window).
#include "maker/commands/play.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "console/ending.h"
#include "console/text.h"
#include "engine/engine.h"
#include "engine/run.h"
#include "host/forwarding_host.h"
#include "maker/check/engine_bridge.h"
#include "maker/check/world_check.h"
#include "maker/commands/world_sources.h"
#include "maker/commands/world_watch.h"
#include "maker/outputs/tool_error.h"
#include "maker/render/keys.h"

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

// A save's verdict waits this many timer ticks (55 ms each) for the saves
// that follow it: a checkout rewriting the seven files, an editor saving
// several, is judged once when it is over. A save that loads is shown at
// once; only a refusal waits.
constexpr std::uint64_t kSettleTicks = 3;

// The world's folder as the title names it.
std::string FolderName(const std::string& dir) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(dir, error);
  if (error) return dir;
  path = path.lexically_normal();
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) {
    path = path.parent_path();
  }
  return path.string();
}

// "t1.til:8:1 Overflow" of the first error, for the window's title; the
// engine's own message when the checker names none.
std::string ShortFinding(const CheckReport& report, const std::optional<EngineStop>& stop) {
  for (const Finding& finding : report.findings) {
    if (!finding.error) continue;
    const std::string text = FindingText(finding);
    const std::size_t cut = text.find(": error: ");
    return (cut == std::string::npos ? finding.file : text.substr(0, cut)) + " " +
           ErrorMessageOf(finding.number);
  }
  return stop ? stop->message : "the engine would stop";
}

// The preview's watch over the world's saves, and what it tells: the
// window's title, and after a refusal the findings on standard error.
class Preview {
 public:
  Preview(Host& host, WorldWatch* watch, std::string dir,
          std::function<void(const std::string&)> title)
      : host_(host),
        watch_(watch),
        dir_(std::move(dir)),
        folder_(FolderName(dir_)),
        title_(std::move(title)) {
    Title("");
  }

  // Called at an empty poll: true when the world on screen changed and the
  // view is to be drawn again. Waits for a pending verdict's time too.
  bool Serve(World& world, bool may_wait) {
    if (watch_ == nullptr) return false;
    if (watch_->TakeChange()) return Reload(world);
    if (!verdict_tick_) return false;
    if (host_.TickCount() >= *verdict_tick_) {
      TellRefusal();
      return false;
    }
    if (may_wait) host_.WaitForKeyDown(*verdict_tick_);
    return false;
  }

  // Whether Serve has a deadline of its own (the loop must not sleep for ever).
  [[nodiscard]] bool Waiting() const { return verdict_tick_.has_value(); }

 private:
  // The world as saved now, if the checker finds nothing that would stop
  // the engine; otherwise its verdict waits for the saves that follow.
  bool Reload(World& world) {
    // A saved source is built into the world first (its files then reload
    // as any save of them does).
    try {
      BuildWorldForPlay(dir_);
    } catch (const ToolError& e) {
      std::fprintf(stderr, "varnholt-tool: play: %s; keeping the last world that loaded\n",
                   e.message.c_str());
      return false;
    }
    LoadedWorld loaded;
    CheckReport report;
    try {
      report = CheckWorld(dir_, &loaded);
    } catch (const ToolError& e) {  // the folder gone or unreadable for now
      std::fprintf(
          stderr,
          "varnholt-tool: %s\nvarnholt-tool: play: %s: keeping the last world that loaded\n",
          e.message.c_str(), dir_.c_str());
      return false;
    }
    if (report.Errors() > 0 || loaded.stop) {
      refusal_ = std::move(report);
      refusal_stop_ = loaded.stop;
      verdict_tick_ = host_.TickCount() + kSettleTicks;
      return false;
    }
    verdict_tick_.reset();
    PrintFindings(report);
    if (refused_) {
      std::fprintf(stderr, "varnholt-tool: play: %s: the world loaded again\n", dir_.c_str());
      refused_ = false;
      Title("");
    }
    PutArrays(loaded, world);
    return true;
  }

  void TellRefusal() {
    verdict_tick_.reset();
    PrintFindings(refusal_);
    std::fprintf(stderr, "varnholt-tool: play: %s: keeping the last world that loaded\n",
                 dir_.c_str());
    refused_ = true;
    Title("save refused: " + ShortFinding(refusal_, refusal_stop_));
  }

  void Title(const std::string& state) {
    if (!title_) return;
    title_("varnholt-tool play: " + folder_ + (state.empty() ? "" : ": " + state));
  }

  Host& host_;
  WorldWatch* watch_;
  std::string dir_;
  std::string folder_;
  std::function<void(const std::string&)> title_;
  CheckReport refusal_;
  std::optional<EngineStop> refusal_stop_;
  std::optional<std::uint64_t> verdict_tick_;
  bool refused_ = false;
};

// The driver's main loop, with the world's saves as a second source of
// events: a save redraws the view at the position where the walk stands.
[[noreturn]] void MainLoop(Run& run, Preview& preview) {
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
      reloaded = preview.Serve(world, empty_polls >= 2);
      if (reloaded) continue;
      if (empty_polls >= 2 && !preview.Waiting()) run.host.WaitForEvent();
    }
    if (reloaded) continue;
    HandleKey(world);
  }
}

}  // namespace

int Play(const PlayOptions& o, Host& host, const std::function<void()>& wake,
         const std::function<void(const std::string&)>& title) {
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
  Preview preview(host, watch.get(), o.dir, title);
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
    MainLoop(*run, preview);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  return code != 0 || !watched.reported ? code : 1;
}

}  // namespace varnholt::tool
