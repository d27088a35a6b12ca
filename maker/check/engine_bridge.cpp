#include "maker/check/engine_bridge.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "assets/asset_buffers.h"
#include "assets/map_file.h"
#include "assets/picture_files.h"
#include "console/ending.h"
#include "console/text.h"
#include "engine/engine.h"
#include "engine/run.h"
#include "engine/world.h"
#include "host/forwarding_host.h"
#include "host/scripted_host.h"
#include "maker/check/world_read.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

// Each call of the bridge is a run of its own (engine/run.h): no call sees
// another's state. Run holds the whole machine, so it lives on the heap.
class EngineSession {
 public:
  explicit EngineSession(Host& host) : run_(std::make_unique<Run>(host)) {}

  [[nodiscard]] Run& run() const { return *run_; }

  // The start-up settings and the world's first state and arrays, as the
  // driver makes them; a given world's arrays then replace the loaded ones.
  void SetUp(const LoadedWorld* world = nullptr) {
    StartUpSettings(run_->machine);
    SetUpWorld(*run_);
    if (world != nullptr) PutArrays(*world, run_->world);
  }

  void TakeArrays(LoadedWorld& world) const {
    const World& w = run_->world;
    // An allocation that failed leaves its array and the later ones empty.
    if (w.MapBuffer == nullptr || w.TileImages == nullptr || w.ManImages == nullptr) return;
    world.map.assign(w.MapBuffer.get(), w.MapBuffer.get() + kMapBufferWords);
    world.tiles.assign(w.TileImages.get(), w.TileImages.get() + kBlockWords * kTileSlots);
    world.man.assign(w.ManImages.get(), w.ManImages.get() + kBlockWords * kManSlots);
  }

 private:
  std::unique_ptr<Run> run_;
};

// The error the run's machine recorded when it stopped, or nothing after a
// normal end.
std::optional<EngineStop> StopOf(const Machine& machine) {
  if (!machine.LastError) return std::nullopt;
  const ErrorRecord& error = *machine.LastError;
  return EngineStop{error.number, error.segment, error.offset,
                    std::string(ErrorMessage(error.number)), ErrorReportLine(error)};
}

// Redirected output: the report is written and the program goes on to its
// end at once, with no prompt to wait at.
void RedirectOutput(ScriptedHost& host) { host.SetStdoutRedirected(true); }

Screen CurrentScreen(const Run& run) {
  Screen screen;
  const DisplayMemory& video = run.machine.Video;
  screen.plane.assign(video.plane.begin(), video.plane.end());
  screen.pos_x = static_cast<int>(run.world.PosX);
  screen.pos_y = static_cast<int>(run.world.PosY);
  return screen;
}

// A camera on the display: every time the program polls the keyboard
// after changing the graphics plane, the plane is one frame.
class FrameCapturingHost final : public ForwardingHost {
 public:
  FrameCapturingHost(ScriptedHost& inner, Walk& walk, const FrameHandler& on_frame)
      : ForwardingHost(inner), walk_(walk), on_frame_(on_frame) {}

  bool OpenDisplay(const DisplayMemory& memory) override {
    memory_ = &memory;
    return inner_.OpenDisplay(memory);
  }
  void CloseDisplay() override {
    memory_ = nullptr;
    inner_.CloseDisplay();
  }
  // The run whose frames are taken.
  void Watch(const Run& run) { run_ = &run; }

  std::optional<KeyWord> TakeKey() override {
    Capture();
    return inner_.TakeKey();
  }

 private:
  void Capture() {
    if (run_ == nullptr || memory_ == nullptr || memory_->mode != 13 ||
        memory_->version == captured_version_) {
      return;
    }
    captured_version_ = memory_->version;
    Screen screen = CurrentScreen(*run_);
    ++walk_.redraws;
    if (on_frame_) {
      on_frame_(screen);
    } else {
      walk_.frames.push_back(screen);
    }
    walk_.last = std::move(screen);
  }

  Walk& walk_;
  const FrameHandler& on_frame_;

  const Run* run_ = nullptr;
  const DisplayMemory* memory_ = nullptr;
  std::uint64_t captured_version_ = ~std::uint64_t{0};
};

// Counts what the loaders read of each asset file.
//
// The engine reads a picture file until its 133 items end, which in a file
// of gigabytes of NULs (dropped) or blanks is the whole file: past
// kMostEngineReadBytes of one file the run is given up, named as such,
// since no world is worth minutes of reading.
constexpr std::uint64_t kMostEngineReadBytes = std::uint64_t{64} << 20;

class ReadCountingHost final : public ForwardingHost {
 public:
  ReadCountingHost(Host& inner, const HeldWorld& held) : ForwardingHost(inner), held_(held) {}

  OpenResult OpenFile(std::string_view name) override {
    const OpenResult opened = inner_.OpenFile(name);
    if (opened.error == 0) {
      const auto* asset = std::find(kWorldFiles.begin(), kWorldFiles.end(), name);
      if (asset != kWorldFiles.end()) {
        const auto k = static_cast<std::size_t>(asset - kWorldFiles.begin());
        open_.emplace_back(opened.handle, k);
        read_[k] = 0;
      }
    }
    return opened;
  }
  ReadResult ReadFile(int handle, std::span<std::byte> buffer) override {
    const ReadResult got = inner_.ReadFile(handle, buffer);
    for (const auto& [h, k] : open_) {
      if (h != handle) continue;
      read_[k] += got.count;
      if (read_[k] > kMostEngineReadBytes) {
        throw ToolError{ShownPath(k) + ": the engine reads more than " +
                        std::to_string(kMostEngineReadBytes) +
                        " bytes of it and its 133 items have not ended; the tool reads no "
                        "further"};
      }
    }
    return got;
  }
  void CloseFile(int handle) override {
    std::erase_if(open_, [handle](const auto& h) { return h.first == handle; });
    inner_.CloseFile(handle);
  }
  void CloseAllFiles() override {
    open_.clear();
    inner_.CloseAllFiles();
  }

 private:
  // File k as the engine opened it, for a message.
  [[nodiscard]] std::string ShownPath(std::size_t k) const {
    return (held_.dir / held_.Entry(k)).string();
  }

  const HeldWorld& held_;
  std::vector<std::pair<int, std::size_t>> open_;
  std::array<std::uint64_t, kWorldFiles.size()> read_{};
};

}  // namespace

std::string ErrorMessageOf(std::uint8_t number) { return std::string(ErrorMessage(number)); }

void PutArrays(const LoadedWorld& loaded, World& world) {
  std::copy_n(loaded.map.begin(), std::min(loaded.map.size(), kMapBufferWords),
              world.MapBuffer.get());
  std::copy_n(loaded.tiles.begin(), std::min(loaded.tiles.size(), kBlockWords * kTileSlots),
              world.TileImages.get());
  std::copy_n(loaded.man.begin(), std::min(loaded.man.size(), kBlockWords * kManSlots),
              world.ManImages.get());
}

LoadedWorld LoadWorld(const std::filesystem::path& dir, bool draw_start) {
  return LoadWorld(ReadHeldWorld(dir), draw_start);
}

LoadedWorld LoadWorld(const HeldWorld& held, bool draw_start) {
  LoadedWorld world;
  const std::unique_ptr<ScriptedHost> files = held.Host();
  ScriptedHost& inner = *files;
  RedirectOutput(inner);
  ReadCountingHost host(inner, held);
  EngineSession session(host);
  try {
    Run& run = session.run();
    session.SetUp();
    LoadMap(run.machine, run.world);
    world.files_loaded = 1;
    LoadTiles(run.machine, run.world);
    world.files_loaded = 5;
    LoadMan(run.machine, run.world);
    world.files_loaded = 7;
  } catch (const ProgramExit&) {
    world.stop = StopOf(session.run().machine);
  }
  session.TakeArrays(world);
  if (draw_start && !world.stop) {
    try {
      SetScreenMode(session.run().machine, 13);
      DrawView(session.run());
      DrawMan(session.run());
    } catch (const ProgramExit&) {
      world.start_stop = StopOf(session.run().machine);
    }
  }
  return world;
}

Screen RedrawAt(const LoadedWorld& world, int x, int y, std::optional<EngineStop>& stop) {
  ScriptedHost host;
  RedirectOutput(host);
  EngineSession session(host);
  stop.reset();
  try {
    Run& run = session.run();
    session.SetUp(&world);
    SetScreenMode(run.machine, 13);
    run.world.PosX = static_cast<float>(x);
    run.world.PosY = static_cast<float>(y);
    DrawView(run);
    DrawMan(run);
  } catch (const ProgramExit&) {
    stop = StopOf(session.run().machine);
  }
  return CurrentScreen(session.run());
}

Walk WalkWithKeys(const std::filesystem::path& dir, std::string_view keys,
                  const FrameHandler& on_frame, bool at_prompt) {
  return WalkWithKeys(ReadHeldWorld(dir), keys, on_frame, at_prompt);
}

Walk WalkWithKeys(const HeldWorld& held, std::string_view keys, const FrameHandler& on_frame,
                  bool at_prompt) {
  Walk walk;
  const std::unique_ptr<ScriptedHost> files = held.Host();
  ScriptedHost& inner = *files;
  if (!at_prompt) RedirectOutput(inner);
  FrameCapturingHost host(inner, walk, on_frame);
  // One key going down per tick: the BIOS buffer holds only 15 keys, and
  // the main loop takes each key in its own pass, as a person typing does.
  std::uint64_t tick = 1;
  inner.KeyDownAt(tick, static_cast<KeyWord>(' '));  // the title page's key
  for (const char c : keys) {
    inner.KeyDownAt(++tick, static_cast<KeyWord>(static_cast<unsigned char>(c)));
  }
  const auto run = std::make_unique<Run>(host);
  host.Watch(*run);
  try {
    RunEngine(*run);
    // The program ended: after Esc, or stopped with its report.
    walk.stop = StopOf(run->machine);
    walk.ended = !walk.stop;
  } catch (const ScriptEnded&) {
    // every key taken: the program idles on its last frame, or waits at
    // the error prompt for a key that never comes
    if (inner.PromptWaits() > 0) walk.stop = StopOf(run->machine);
  }
  if (walk.stop && inner.PromptWaits() > 0 && inner.PromptScreen().mode == 13) {
    const DisplayMemory& shown = inner.PromptScreen();
    Screen screen;
    screen.plane.assign(shown.plane.begin(), shown.plane.end());
    screen.pos_x = static_cast<int>(run->world.PosX);
    screen.pos_y = static_cast<int>(run->world.PosY);
    walk.prompt = std::move(screen);
  }
  return walk;
}

}  // namespace varnholt::tool
