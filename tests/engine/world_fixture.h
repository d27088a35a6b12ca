// A small world written to a temporary directory, and the plane that the
// engine should draw for it, computed independently of the engine.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/run.h"
#include "host/scripted_host.h"

namespace varnholt::testing {

using Picture = std::array<std::uint8_t, 256>;
using Plane = std::array<std::uint8_t, 320 * 200>;

// The text of a picture file: three leading items, then the block's 130
// words, one picture row per line, CR LF line ends.
std::string PictureFileText(const Picture& pixels, int width_bits = 128, int height = 16);

struct TestWorld {
  TestWorld();
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  std::filesystem::path dir;
  std::vector<std::uint8_t> cells;  // 64,000 cells, x + 320 * y
  std::array<Picture, 4> tiles{};
  Picture man{};
  Picture mask{};

  void WriteAll() const;
  void WriteFile(const std::string& name, const std::string& bytes) const;
  [[nodiscard]] std::string MapFileBytes() const;
  void Remove(const std::string& name) const;

  // The plane after DrawView and DrawMan at a position inside the limits.
  [[nodiscard]] Plane ExpectedPlane(int pos_x, int pos_y) const;
};

struct RunOutcome {
  bool exited = false;  // ProgramExit reached
  int exit_code = -1;
  bool idle = false;         // the script ran out while the program waited
  std::unique_ptr<Run> run;  // as the program left it

  [[nodiscard]] const World& world() const { return run->world; }
  [[nodiscard]] const DisplayMemory& video() const { return run->machine.Video; }
};

// Runs the whole program in a run of its own on the host until it ends or
// idles.
RunOutcome RunWorld(ScriptedHost& host);

// A fresh run on the host, on the heap (a run holds the whole machine), for
// tests that call the engine's routines one by one.
struct FreshRun {
  explicit FreshRun(ScriptedHost& host) : owned(std::make_unique<Run>(host)), run(*owned) {}
  std::unique_ptr<Run> owned;
  Run& run;
};

// The run loads its world and enters the graphics screen, as the driver
// does before the title page.
void LoadAndEnterGraphics(Run& run);

// TestWorld's files written out, a scripted host on them with standard
// output redirected, and a run that has loaded the world and entered the
// graphics screen.
struct GraphicsRun {
  GraphicsRun() : host(world.dir.string()) {
    world.WriteAll();
    host.SetStdoutRedirected(true);
    fresh.emplace(host);
    LoadAndEnterGraphics(fresh->run);
  }
  [[nodiscard]] Run& run() const { return fresh->run; }
  TestWorld world;
  ScriptedHost host;
  std::optional<FreshRun> fresh;
};

// Key words as the keyboard service gives them.
constexpr KeyWord Key(char c, std::uint8_t scan = 0) {
  return static_cast<KeyWord>((scan << 8) | static_cast<std::uint8_t>(c));
}

}  // namespace varnholt::testing
