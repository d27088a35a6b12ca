// The redraw's short route (plain 16 x 16 copies, the figure in one pass)
// against the general route of PutImage calls, side by side on the same
// worlds and keys, in an engine built with the switch between them. Every
// frame the program shows, the console and graphics state with it, the
// error report with its address, and the screen at the prompt must be the
// same on both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "console/machine.h"
#include "console/text.h"
#include "engine/engine.h"
#include "engine/run.h"
#include "engine/view_short.h"
#include "engine/world.h"
#include "host/forwarding_host.h"
#include "tests/engine/world_fixture.h"

namespace varnholt::testing {
namespace {

constexpr KeyWord kSpace = Key(' ', 0x39);

// What the program shows and holds at one moment.
struct Frame {
  std::string state;  // console, graphics and world state, as text
  std::int16_t mode = 0;
  std::vector<std::uint8_t> plane;
  std::vector<std::uint8_t> text;
  std::vector<std::uint8_t> palette;
  std::uint64_t version = 0;
};

std::string DescribeState(const Run& run) {
  std::ostringstream out;
  const ConsoleState& c = run.machine.Console;
  const GraphicsState& g = run.machine.Graphics;
  const World& w = run.world;
  out << "console mode " << c.mode << " grid " << int{c.columns} << "x" << int{c.rows} << " scroll "
      << int{c.scroll_top} << "-" << int{c.scroll_bottom} << " cursor " << int{c.cursor_row} << ","
      << int{c.cursor_column} << " colours " << int{c.foreground} << "/" << int{c.background}
      << " attribute " << int{c.attribute} << " shown " << c.cursor_shown << "; graphics clip "
      << g.clip_min_x << "-" << g.clip_max_x << " x " << g.clip_min_y << "-" << g.clip_max_y
      << " point " << g.current_x << "," << g.current_y << "; world " << w.PosX << "," << w.PosY
      << " quit " << w.QuitFlag;
  return out.str();
}

Frame TakeFrame(const Run& run) {
  const DisplayMemory& video = run.machine.Video;
  return {DescribeState(run),
          video.mode,
          {video.plane.begin(), video.plane.end()},
          {video.text.begin(), video.text.end()},
          {video.palette.begin(), video.palette.end()},
          video.version};
}

// The scripted host, keeping a frame at every poll for a key (the program
// has finished a redraw there) and one as the end found the console, before
// the end resets it.
class RecordingHost final : public ForwardingHost {
 public:
  explicit RecordingHost(const std::string& dir) : ForwardingHost(script_), script_(dir) {}
  ScriptedHost& Script() { return script_; }
  std::vector<Frame> frames;
  const Run* run = nullptr;  // the run whose frames are kept

  void CloseDisplay() override {
    frames.push_back(TakeFrame(*run));
    inner_.CloseDisplay();
  }
  std::optional<KeyWord> TakeKey() override {
    frames.push_back(TakeFrame(*run));
    return inner_.TakeKey();
  }
  std::optional<std::uint8_t> ReadStdinByte() override {
    frames.push_back(TakeFrame(*run));
    return inner_.ReadStdinByte();
  }

 private:
  ScriptedHost script_;
};

struct Scenario {
  std::string name;
  std::function<void(TestWorld&)> make;  // the world's cells and pictures
  std::vector<KeyWord> keys;             // queued behind the title page's key
  std::optional<std::string> stdin_bytes;
  // Run on the graphics screen once the keys are used up: changes to the
  // state the engine never makes itself, then DrawView and DrawMan again.
  std::function<void(varnholt::Run&)> then_redraw;
};

struct Outcome {
  std::vector<Frame> frames;
  std::string stdout_text;
  int prompt_waits = 0;
  Frame prompt;
};

Outcome RunScenario(const Scenario& scenario, const TestWorld& world, bool general_only) {
  RecordingHost host(world.dir.string());
  host.Script().QueueKey(kSpace);
  for (const KeyWord key : scenario.keys) host.Script().QueueKey(key);
  if (scenario.stdin_bytes) host.Script().SetStdin(" " + *scenario.stdin_bytes);
  Run run(host);
  GeneralRoutesOnly = general_only;
  struct Reset {
    ~Reset() { GeneralRoutesOnly = false; }
  } reset;
  host.run = &run;
  bool idle = false;
  try {
    RunEngine(run);
  } catch (const ScriptEnded&) {
    idle = true;
  }
  if (idle && scenario.then_redraw && run.machine.Video.mode == 13) {
    try {
      scenario.then_redraw(run);
      DrawView(run);
      DrawMan(run);
      host.frames.push_back(TakeFrame(run));
    } catch (const ProgramExit&) {
    } catch (const ScriptEnded&) {
    }
  }

  Outcome outcome;
  outcome.frames = std::move(host.frames);
  outcome.stdout_text = host.Script().Stdout();
  outcome.prompt_waits = host.Script().PromptWaits();
  const DisplayMemory& prompt = host.Script().PromptScreen();
  outcome.prompt = {"",
                    prompt.mode,
                    {prompt.plane.begin(), prompt.plane.end()},
                    {prompt.text.begin(), prompt.text.end()},
                    {prompt.palette.begin(), prompt.palette.end()},
                    0};
  return outcome;
}

// The first difference between two frames, or empty.
std::string Difference(const Frame& fast, const Frame& general) {
  if (fast.state != general.state) {
    return "state\n  short:   " + fast.state + "\n  general: " + general.state;
  }
  if (fast.mode != general.mode) return "display mode";
  for (std::size_t i = 0; i < fast.plane.size(); ++i) {
    if (fast.plane[i] != general.plane[i]) {
      return "plane pixel (" + std::to_string(i % 320) + ", " + std::to_string(i / 320) +
             "): short " + std::to_string(fast.plane[i]) + ", general " +
             std::to_string(general.plane[i]);
    }
  }
  if (fast.text != general.text) return "text page";
  if (fast.palette != general.palette) return "palette";
  return {};
}

// What both routes agreed on, for the cases to check that they did what
// they meant to: whether the short route was taken at all (it publishes a
// window's 143 tiles as one change of the display version, the general route
// as 143), the standard output and the prompts.
struct Agreed {
  bool short_route = false;
  bool last_redraw_short = false;  // the same for the last frame alone
  std::string stdout_text;
  int prompt_waits = 0;
};

Agreed ExpectSameOnBothRoutes(const Scenario& scenario) {
  SCOPED_TRACE(scenario.name);
  TestWorld world;
  if (scenario.make) scenario.make(world);
  world.WriteAll();
  if (scenario.make) scenario.make(world);  // a second pass may spoil the files written

  const Outcome fast = RunScenario(scenario, world, false);
  const Outcome general = RunScenario(scenario, world, true);

  EXPECT_EQ(fast.frames.size(), general.frames.size());
  if (fast.frames.size() != general.frames.size() || fast.frames.empty()) return {};
  for (std::size_t i = 0; i < fast.frames.size(); ++i) {
    const std::string difference = Difference(fast.frames[i], general.frames[i]);
    EXPECT_EQ(difference, "") << "frame " << i << " of " << fast.frames.size();
    if (!difference.empty()) return {};
    // The host presents on the version: a changed plane comes with a new one.
    if (i > 0 && fast.frames[i].plane != fast.frames[i - 1].plane) {
      EXPECT_NE(fast.frames[i].version, fast.frames[i - 1].version) << "frame " << i;
    }
  }
  EXPECT_EQ(fast.stdout_text, general.stdout_text);
  EXPECT_EQ(fast.prompt_waits, general.prompt_waits);
  EXPECT_EQ(Difference(fast.prompt, general.prompt), "") << "the screen at the prompt";
  const auto changes = [](const Outcome& outcome) {
    return outcome.frames.back().version - outcome.frames.front().version;
  };
  const std::size_t n = fast.frames.size();
  const auto last_change = [n](const Outcome& outcome) {
    return n < 2 ? 0 : outcome.frames[n - 1].version - outcome.frames[n - 2].version;
  };
  return {changes(fast) < changes(general), last_change(fast) < last_change(general),
          fast.stdout_text, fast.prompt_waits};
}

// Returns how many of the scenarios took the short route.
int RunAll(const std::vector<Scenario>& scenarios) {
  int short_routes = 0;
  for (const Scenario& scenario : scenarios) {
    short_routes += ExpectSameOnBothRoutes(scenario).short_route ? 1 : 0;
  }
  return short_routes;
}

std::string Bytes(const std::vector<KeyWord>& keys) {
  std::string bytes;
  for (const KeyWord key : keys) bytes.push_back(static_cast<char>(key & 0xFF));
  return bytes;
}

// --- Worlds -------------------------------------------------------------------

std::function<void(TestWorld&)> RandomCells(unsigned seed) {
  return [seed](TestWorld& world) {
    std::mt19937 random(seed);
    for (auto& cell : world.cells) cell = static_cast<std::uint8_t>(random() % 4);
  };
}

std::function<void(TestWorld&)> CellAt(int x, int y, std::uint8_t value) {
  return [=](TestWorld& world) { world.cells[static_cast<std::size_t>(x + 320 * y)] = value; };
}

// A picture file whose header says width_bits x height, over the usual 256
// pixels: written after the world, replacing the good file.
std::function<void(TestWorld&)> Header(const std::string& file, int width_bits, int height) {
  return [=](TestWorld& world) {
    const Picture& pixels = file == "man.chr" ? world.man
                            : file == "man.msk"
                                ? world.mask
                                : world.tiles[static_cast<std::size_t>(file[1] - '0')];
    world.WriteFile(file, PictureFileText(pixels, width_bits, height));
  };
}

std::vector<KeyWord> Repeat(char key, int count) {
  return std::vector<KeyWord>(static_cast<std::size_t>(count), Key(key));
}

std::vector<KeyWord> Join(std::initializer_list<std::vector<KeyWord>> parts) {
  std::vector<KeyWord> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// --- The cases ------------------------------------------------------------------

TEST(ShortRoute, RandomWalksAndTheEdgeClampsDrawEveryFrameAsTheGeneralRoute) {
  std::vector<Scenario> scenarios;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 random(seed);
    const char moves[] = {'8', '2', '4', '6', '6', '2', 'a', '\r'};
    std::vector<KeyWord> keys;
    keys.reserve(250);
    for (int i = 0; i < 250; ++i) keys.push_back(Key(moves[random() % 8]));
    scenarios.push_back({"walk " + std::to_string(seed), RandomCells(seed), {}, Bytes(keys), {}});
  }
  // Into every limit: left and up from the start, then to the far corner
  // and past it, then back.
  scenarios.push_back(
      {"clamps",
       RandomCells(9),
       {},
       Bytes(Join({Repeat('4', 3), Repeat('8', 3), Repeat('6', 310), Repeat('2', 192),
                   Repeat('6', 3), Repeat('2', 3), Repeat('4', 2), Repeat('8', 2)})),
       {}});
  // Keys from the keyboard (its buffer holds 15), Esc among them and one
  // typed ahead of the poll that would have ended the program.
  scenarios.push_back({"keyboard",
                       {},
                       Join({Repeat('6', 3), Repeat('2', 3), {Key('4'), Key('\x1b'), Key('8')}}),
                       {},
                       {}});
  EXPECT_EQ(RunAll(scenarios), static_cast<int>(scenarios.size()));
}

TEST(ShortRoute, CellsAboveThreeStopAtTheSameTileWithTheSameAddress) {
  // The first frame shows columns 1 to 13 and rows 1 to 11 around (7, 6).
  std::vector<Scenario> scenarios = {
      {"first tile", CellAt(1, 1, 4), {}, {}, {}},
      {"last tile", CellAt(13, 11, 255), {}, {}, {}},
      {"centre tile", CellAt(7, 6, 128), {}, {}, {}},
      {"brought in by a step right", CellAt(14, 6, 4), Repeat('6', 3), {}, {}},
      {"brought in by steps down",
       CellAt(20, 12, 9),
       Join({Repeat('6', 7), Repeat('2', 4)}),
       {},
       {}},
      // Redirected input: the report, but no prompt.
      {"redirected input", CellAt(14, 11, 4), {}, std::string("6"), {}},
      // Column 0 and row 0 are never shown, whatever they hold.
      {"never shown",
       [](TestWorld& w) {
         CellAt(0, 3, 200)(w);
         CellAt(5, 0, 200)(w);
       },
       Join({Repeat('4', 2), Repeat('8', 2), Repeat('2', 1)}),
       {},
       {}},
  };
  for (const Scenario& scenario : scenarios) {
    const Agreed agreed = ExpectSameOnBothRoutes(scenario);
    const bool shown = scenario.name != "never shown";
    EXPECT_EQ(agreed.stdout_text.find("Subscript out of range") != std::string::npos, shown)
        << scenario.name << ": " << agreed.stdout_text;
    EXPECT_EQ(agreed.prompt_waits, shown && !scenario.stdin_bytes ? 1 : 0) << scenario.name;
  }
}

TEST(ShortRoute, BlocksOtherThan16By16TakeTheGeneralRoute) {
  std::vector<Scenario> scenarios;
  const std::vector<KeyWord> walk = {Key('6'), Key('2'), Key('6')};
  // Widths 15, 16 with two spare bits, 17, 0 and below; heights 15, 17, 0.
  const std::pair<int, int> headers[] = {{127, 16},  {130, 16}, {136, 16}, {0, 16},
                                         {-128, 16}, {128, 15}, {128, 17}, {128, 0}};
  for (const char* file : {"t0.til", "t3.til", "man.chr", "man.msk"}) {
    for (const auto& [width_bits, height] : headers) {
      scenarios.push_back(
          {std::string(file) + " " + std::to_string(width_bits) + "x" + std::to_string(height),
           Header(file, width_bits, height),
           walk,
           {},
           {}});
    }
  }
  RunAll(scenarios);
}

// States the engine never reaches by itself, set on the graphics screen
// before one more DrawView and DrawMan.
Scenario Then(const std::string& name, std::function<void(varnholt::Run&)> change) {
  return {name, RandomCells(5), {Key('6'), Key('2')}, {}, std::move(change)};
}

TEST(ShortRoute, OddFigurePositionsClipRectanglesAndTheTextModeAsTheGeneralRoute) {
  std::vector<Scenario> scenarios;
  // Halves round to even, and a window that reaches beyond the plane on any
  // side stops with error 5 at its first tile outside.
  const float xs[] = {151.5F, 150.5F, 152.5F, 151.0F, 151.49999F, 100.25F, 207.5F,       208.5F,
                      209.5F, 55.5F,  96.5F,  95.5F,  -0.0F,      1e9F,    std::nanf("")};
  for (const float x : xs) {
    scenarios.push_back(Then("ManScreenX " + std::to_string(x),
                             [x](varnholt::Run& run) { run.world.ManScreenX = x; }));
  }
  // Those whose window fits the plane draw it by the short route.
  for (const float x : {150.5F, 152.5F, 151.0F, 100.25F, 208.5F, 95.5F}) {
    const Agreed agreed = ExpectSameOnBothRoutes(
        Then("fitting", [x](varnholt::Run& run) { run.world.ManScreenX = x; }));
    EXPECT_TRUE(agreed.last_redraw_short) << "ManScreenX " << x;
  }
  const float ys[] = {91.5F, 92.5F, 90.5F, 103.5F, 104.5F, 105.5F, 80.5F, 79.5F, 1e9F};
  for (const float y : ys) {
    scenarios.push_back(Then("ManScreenY " + std::to_string(y),
                             [y](varnholt::Run& run) { run.world.ManScreenY = y; }));
  }
  struct Clip {
    std::int16_t min_x, max_x, min_y, max_y;
  };
  const Clip clips[] = {{56, 263, 12, 187}, {57, 263, 12, 187}, {56, 262, 12, 187},
                        {56, 263, 13, 187}, {56, 263, 12, 186}, {0, 319, 100, 199},
                        {160, 100, 0, 199}};
  for (const Clip& clip : clips) {
    scenarios.push_back(Then("clip " + std::to_string(clip.min_x) + "-" +
                                 std::to_string(clip.max_x) + " x " + std::to_string(clip.min_y) +
                                 "-" + std::to_string(clip.max_y),
                             [clip](varnholt::Run& run) {
                               GraphicsState& graphics = run.machine.Graphics;
                               graphics.clip_min_x = clip.min_x;
                               graphics.clip_max_x = clip.max_x;
                               graphics.clip_min_y = clip.min_y;
                               graphics.clip_max_y = clip.max_y;
                             }));
  }
  scenarios.push_back(Then("text mode", [](varnholt::Run& run) { SetScreenMode(run.machine, 0); }));
  scenarios.push_back(Then("display not yet used",
                           [](varnholt::Run& run) { run.machine.StartUp.display_used = false; }));
  scenarios.push_back(
      Then("position between cells", [](varnholt::Run& run) { run.world.PosX = 100.5F; }));
  scenarios.push_back(Then("position below the limits", [](varnholt::Run& run) {
    run.world.PosX = -40;
    run.world.PosY = -3;
  }));
  scenarios.push_back(
      Then("another colour", [](varnholt::Run& run) { SetColour(run.machine, 200); }));
  scenarios.push_back(Then("tile header changed in memory",
                           [](varnholt::Run& run) { run.world.TileImages[130 * 2] = 120; }));
  scenarios.push_back(Then("tile pixels changed in memory",
                           [](varnholt::Run& run) { run.world.TileImages[130 + 40] = -1; }));
  scenarios.push_back(Then("mask header changed in memory",
                           [](varnholt::Run& run) { run.world.ManImages[130 + 1] = 15; }));
  scenarios.push_back(Then("a cell changed in memory", [](varnholt::Run& run) {
    World& world = run.world;
    reinterpret_cast<std::uint8_t*>(world.MapBuffer.get())[100 + 320 * 111] = 7;
    world.PosX = 100;
    world.PosY = 111;
  }));
  RunAll(scenarios);
}

// --- Writes between redraws --------------------------------------------------------

// A picture of w x h pixels in colours no tile of the worlds here uses.
void Put(Machine& machine, float x, float y, int w, int h, PutAction action = PutAction::Copy) {
  std::vector<std::int16_t> block{static_cast<std::int16_t>(8 * w), static_cast<std::int16_t>(h)};
  for (int i = 0; i < (w * h + 1) / 2; ++i) {
    block.push_back(static_cast<std::int16_t>(0x0B0A + 0x0101 * (i % 5)));
  }
  PutImage(machine, x, y, block, action);
}

void Print(Machine& machine, int row, int column, const std::string& text, bool end_line = false) {
  MoveCursor(machine, row, column);
  PrintText(machine, text, end_line);
}

// Writes and changes made on the graphics screen between redraws after a
// short walk; each followed by a redraw whose frame is kept.
Scenario Steps(const std::string& name, std::vector<std::function<void(varnholt::Run&)>> steps) {
  return {name,
          RandomCells(5),
          {Key('6'), Key('2')},
          {},
          [steps = std::move(steps)](varnholt::Run& run) {
            for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
              steps[i](run);
              DrawView(run);
              DrawMan(run);
              dynamic_cast<RecordingHost&>(run.host).frames.push_back(TakeFrame(run));
            }
            steps.back()(run);  // and the redraw of every then_redraw
          }};
}

const std::function<void(varnholt::Run&)> kNothing = [](varnholt::Run&) {};
const std::function<void(varnholt::Run&)> kRight = [](varnholt::Run& run) {
  run.world.PosX = run.world.PosX + 1;
};
const std::function<void(varnholt::Run&)> kLeft = [](varnholt::Run& run) {
  run.world.PosX = run.world.PosX + -1;
};
const std::function<void(varnholt::Run&)> kDown = [](varnholt::Run& run) {
  run.world.PosY = run.world.PosY + 1;
};

std::function<void(varnholt::Run&)> Both(std::function<void(varnholt::Run&)> first,
                                         std::function<void(varnholt::Run&)> second) {
  return [first = std::move(first), second = std::move(second)](varnholt::Run& run) {
    first(run);
    second(run);
  };
}

std::int16_t& TilePixels(Run& run, std::size_t tile, std::size_t word) {
  return run.world.TileImages[kBlockWords * tile + 2 + word];
}

TEST(ShortRoute, WritesBetweenRedrawsAreDrawnOverAsByTheGeneralRoute) {
  // The window spans x 56 to 263 and y 12 to 187; the figure is at (152, 92).
  const std::vector<Scenario> scenarios = {
      Steps("the same position, again and again", {kNothing, kNothing, kNothing}),
      Steps("a walk back and forth", {kRight, kLeft, kRight, kDown, kLeft, kLeft}),
      Steps("pictures inside the window",
            {[](varnholt::Run& run) { Put(run.machine, 100, 50, 16, 16); },
             [](varnholt::Run& run) { Put(run.machine, 61.5F, 13, 37, 5, PutAction::Xor); },
             [](varnholt::Run& run) { Put(run.machine, 152, 92, 16, 16, PutAction::Invert); },
             Both([](varnholt::Run& run) { Put(run.machine, 200, 150, 3, 3); }, kRight),
             [](varnholt::Run& run) { Put(run.machine, 248, 172, 16, 16, PutAction::Or); }}),
      Steps("a picture beside the window",
            {[](varnholt::Run& run) { Put(run.machine, 0, 120, 40, 40); }, kNothing, kRight}),
      Steps("text inside the window",
            {[](varnholt::Run& run) { Print(run.machine, 12, 10, "inside"); },
             [](varnholt::Run& run) { Print(run.machine, 3, 30, "the top row of tiles"); },
             Both([](varnholt::Run& run) { Print(run.machine, 22, 7, "and the bottom"); }, kDown)}),
      Steps("text beside and below the window",
            {[](varnholt::Run& run) { Print(run.machine, 20, 1, "out"); },
             [](varnholt::Run& run) { Print(run.machine, 25, 1, "row 25"); }, kRight}),
      Steps("text that scrolls the plane",
            {[](varnholt::Run& run) { Print(run.machine, 24, 1, "scroll", true); }, kNothing,
             [](varnholt::Run& run) { Print(run.machine, 24, 38, "wraps and scrolls"); }}),
      Steps("ClearScreen", {[](varnholt::Run& run) { ClearScreen(run.machine); }, kNothing,
                            Both([](varnholt::Run& run) { ClearScreen(run.machine); }, kRight)}),
      Steps("the text mode and back", {[](varnholt::Run& run) {
                                         SetScreenMode(run.machine, 0);
                                         SetScreenMode(run.machine, 13);
                                       },
                                       kNothing}),
      Steps("a tile's pixels changed and changed back",
            {[](varnholt::Run& run) { TilePixels(run, 1, 40) ^= 0x5A5A; },
             [](varnholt::Run& run) { TilePixels(run, 1, 40) ^= 0x5A5A; },
             Both([](varnholt::Run& run) { TilePixels(run, 3, 0) = -1; }, kRight),
             [](varnholt::Run& run) { TilePixels(run, 0, 127) = 0x0102; }}),
      Steps("a cell changed under the window",
            {[](varnholt::Run& run) {
               World& world = run.world;
               auto* cells = reinterpret_cast<std::uint8_t*>(world.MapBuffer.get());
               const auto at = static_cast<std::size_t>(world.PosX + 3 + 320 * (world.PosY - 2));
               cells[at] = static_cast<std::uint8_t>((cells[at] + 1) % 4);
             },
             kNothing}),
      Steps("the figure moved and moved back",
            {[](varnholt::Run& run) { run.world.ManScreenX = 150.5F; },
             [](varnholt::Run& run) { run.world.ManScreenX = 151.5F; },
             [](varnholt::Run& run) { run.world.ManScreenY = 99.5F; },
             [](varnholt::Run& run) { run.world.ManScreenY = 91.5F; }}),
      // Drawing the same figure over itself changes nothing; another one
      // must be drawn over the tile alone. Row 7 of the figure opens to
      // show the tile under it, then the figure's pixels change.
      Steps("the figure's pictures changed",
            {[](varnholt::Run& run) {
               for (std::size_t word = 58; word < 62; ++word) {
                 run.world.ManImages[word] = 0;
                 run.world.ManImages[kBlockWords + word] = -1;
               }
             },
             [](varnholt::Run& run) { run.world.ManImages[2 + 100] ^= 0x3C3C; }, kNothing}),
      Steps("a clip rectangle that still holds the window, and the whole plane again",
            {[](varnholt::Run& run) { run.machine.Graphics.clip_min_x = 50; },
             [](varnholt::Run& run) { run.machine.Graphics.clip_min_x = 0; }}),
  };
  for (const Scenario& scenario : scenarios) {
    const Agreed agreed = ExpectSameOnBothRoutes(scenario);
    EXPECT_TRUE(agreed.last_redraw_short) << scenario.name;
    EXPECT_EQ(agreed.stdout_text, "") << scenario.name;
  }
  // A step onto a cell above 3 after redraws that left most tiles as they
  // were: the same tiles, the same error at the same tile.
  const Agreed stopped = ExpectSameOnBothRoutes(
      Steps("a step onto a cell above 3",
            {kNothing, [](varnholt::Run& run) { Put(run.machine, 100, 50, 16, 16); },
             Both(
                 [](varnholt::Run& run) {
                   World& world = run.world;
                   const auto at = static_cast<std::size_t>(world.PosX + 7 + 320 * world.PosY);
                   reinterpret_cast<std::uint8_t*>(world.MapBuffer.get())[at] = 4;
                 },
                 kRight),
             kLeft}));
  EXPECT_NE(stopped.stdout_text.find("Subscript out of range"), std::string::npos)
      << stopped.stdout_text;
}

}  // namespace
}  // namespace varnholt::testing
