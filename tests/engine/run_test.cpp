// Runs share nothing: one after the other, nested, or at once on two threads
// with two scripted hosts.
#include "engine/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "assets/file_services.h"
#include "console/ending.h"
#include "console/text.h"
#include "engine/engine.h"
#include "tests/engine/world_fixture.h"

namespace varnholt::testing {
namespace {

// A world other than TestWorld's: other cells, other tile colours.
void MakeOther(TestWorld& world) {
  for (std::size_t i = 0; i < world.cells.size(); ++i) {
    world.cells[i] = static_cast<std::uint8_t>((i / 320 + 3 * (i % 320)) % 4);
  }
  for (std::size_t t = 0; t < 4; ++t) {
    for (std::size_t i = 0; i < 256; ++i) {
      world.tiles[t][i] = static_cast<std::uint8_t>(140 + 20 * t + i % 17);
    }
  }
}

TEST(Runs, OneAfterTheOtherTheSecondStartsFresh) {
  TestWorld world;
  world.WriteAll();
  {
    ScriptedHost host(world.dir.string());
    host.SetStdoutRedirected(true);
    const FreshRun first(host);
    varnholt::Run& run = first.run;
    LoadAndEnterGraphics(run);
    run.world.PosX = 100;
    run.world.LastKey = "6";
    run.world.QuitFlag = 1;
    DrawView(run);
    DrawMan(run);
    OpenForInput(run.machine, "t0.til", 1);  // left open when the run goes
  }

  ScriptedHost host(world.dir.string());
  host.SetStdoutRedirected(true);
  const FreshRun second(host);
  const World& fresh = second.run.world;
  Machine& machine = second.run.machine;
  EXPECT_EQ(fresh.PosX, 6);
  EXPECT_EQ(fresh.PosY, 6);
  EXPECT_EQ(fresh.QuitFlag, 0);
  EXPECT_EQ(fresh.LastKey, "");
  EXPECT_EQ(fresh.MapFileName, "map.bsv");
  EXPECT_EQ(fresh.MapBuffer, nullptr);
  EXPECT_EQ(machine.Console.mode, 0);
  EXPECT_EQ(machine.Video.mode, 0);
  EXPECT_EQ(machine.Console.foreground, 7);
  EXPECT_FALSE(machine.StartUp.display_used);
  EXPECT_FALSE(host.DisplayOpen());
  EXPECT_TRUE(std::all_of(machine.Video.plane.begin(), machine.Video.plane.end(),
                          [](std::uint8_t pixel) { return pixel == 0; }));
  EXPECT_TRUE(std::none_of(machine.Files.begin(), machine.Files.end(),
                           [](const InputFile& file) { return file.open; }));

  // File number 1 is free: the first run's open file is not this run's.
  StartUpSettings(machine);
  OpenForInput(machine, "t0.til", 1);
  CloseFile(machine, 1);
  EXPECT_EQ(host.Stdout(), "");

  SetUpWorld(second.run);
  const auto* map = fresh.MapBuffer.get();
  EXPECT_TRUE(std::all_of(map, map + kMapBufferWords, [](std::int16_t w) { return w == 0; }));
}

// The end request goes to the run that set it up, and to no run once that
// run is gone: a host may outlive its runs.
TEST(Runs, AHostForgetsTheEndRequestHandlerOfARunThatIsGone) {
  ScriptedHost host;
  {
    const FreshRun gone(host);
    StartUpSettings(gone.run.machine);
  }
  host.CloseRequestAt(1);
  EXPECT_THROW(host.WaitForKeyDown(2), ProgramExit);  // the host's own end
  EXPECT_FALSE(host.MachineRestored());               // not the gone run's EndProgram
}

// Two threads redraw their own worlds in lockstep: each step both draw at
// the same time, each at its own position, and each plane must be its own.
TEST(Runs, TwoAtOnceInLockstepEachDrawTheirOwnWorld) {
  TestWorld worlds[2];
  MakeOther(worlds[1]);
  for (const TestWorld& world : worlds) world.WriteAll();
  constexpr int kSteps = 40;
  std::barrier step(2);
  std::vector<std::string> failures[2];

  const auto walk = [&](int which) {
    ScriptedHost host(worlds[which].dir.string());
    host.SetStdoutRedirected(true);
    const FreshRun fresh(host);
    varnholt::Run& run = fresh.run;
    LoadAndEnterGraphics(run);
    World& world = run.world;
    // The first walks right from column 20, the second down from row 30.
    world.PosX = which == 0 ? 20 : 50;
    world.PosY = which == 0 ? 40 : 30;
    for (int i = 0; i < kSteps; ++i) {
      step.arrive_and_wait();
      if (which == 0) {
        world.PosX = world.PosX + 1;
      } else {
        world.PosY = world.PosY + 1;
      }
      DrawView(run);
      DrawMan(run);
      step.arrive_and_wait();
      const int x = static_cast<int>(world.PosX);
      const int y = static_cast<int>(world.PosY);
      if (run.machine.Video.plane != worlds[which].ExpectedPlane(x, y)) {
        failures[which].push_back("step " + std::to_string(i) + " at " + std::to_string(x) + ", " +
                                  std::to_string(y));
      }
    }
    if (!host.Stdout().empty()) failures[which].push_back("report: " + host.Stdout());
  };
  std::thread other(walk, 1);
  walk(0);
  other.join();
  for (int which = 0; which < 2; ++which) {
    EXPECT_TRUE(failures[which].empty()) << "run " << which << ": " << failures[which].front();
  }
}

// The whole program on two threads, each on its own host with its own world
// and keys, the second on redirected standard input; both start together
// and redraw a few hundred times.
TEST(Runs, TwoWholeProgramsAtOnceEndWithTheirOwnState) {
  TestWorld worlds[2];
  MakeOther(worlds[1]);
  for (const TestWorld& world : worlds) world.WriteAll();
  constexpr int kRight = 290;
  constexpr int kDown = 170;
  ScriptedHost first(worlds[0].dir.string());
  first.QueueKey(Key(' ', 0x39));
  for (int i = 0; i < kRight; ++i) {
    first.KeyDownAt(static_cast<std::uint64_t>(i + 1), Key('6', 0x07));
  }
  ScriptedHost second(worlds[1].dir.string());
  second.SetStdin(" " + std::string(kDown, '2') + "\x1b");

  RunOutcome outcomes[2];
  std::latch start(2);
  std::thread other([&] {
    start.arrive_and_wait();
    outcomes[1] = RunWorld(second);
  });
  start.arrive_and_wait();
  outcomes[0] = RunWorld(first);
  other.join();

  ASSERT_TRUE(outcomes[0].idle);
  EXPECT_EQ(outcomes[0].world().PosX, 7 + kRight);
  EXPECT_EQ(outcomes[0].world().PosY, 6);
  EXPECT_TRUE(outcomes[0].video().plane == worlds[0].ExpectedPlane(7 + kRight, 6));
  ASSERT_TRUE(outcomes[1].exited);
  EXPECT_EQ(outcomes[1].exit_code, 0);
  EXPECT_EQ(outcomes[1].world().PosX, 7);
  EXPECT_EQ(outcomes[1].world().PosY, 6 + kDown);
  EXPECT_EQ(outcomes[1].world().QuitFlag, 1);
  EXPECT_TRUE(outcomes[1].video().plane == worlds[1].ExpectedPlane(7, 6 + kDown));
  EXPECT_EQ(first.Stdout(), "");
  EXPECT_EQ(second.Stdout(), "");
}

}  // namespace
}  // namespace varnholt::testing
