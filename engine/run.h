// One run of the engine: the emulated PC (console/machine.h) and the world
// (engine/world.h) on the host that stands in for the hardware.
//
// A front end that just runs the program:
//
//   auto host = MakeSdlHost();
//   return RunEngine(*host);
//
// A tool that loads a world and draws one view with the engine's own
// routines makes a run and calls them on it as the driver does. Any failure
// ends inside StopWithError as a ProgramExit, with the report in the host's
// standard output:
//
//   #define VARNHOLT_CODE_UNIT 0x0000  // the tool's own unit, before the includes
//   ...
//   ScriptedHost host(directory);
//   host.SetStdoutRedirected(true);  // a report ends the run at once, no prompt
//   Run run(host);
//   try {
//     StartUpSettings(run.machine);
//     SetUpWorld(run);               // world state and the three arrays
//     LoadMap(run.machine, run.world);
//     LoadTiles(run.machine, run.world);
//     LoadMan(run.machine, run.world);
//     SetScreenMode(run.machine, 13);
//     run.world.PosX = 100;          // any cell; DrawView limits it
//     DrawView(run);
//     DrawMan(run);
//   } catch (const ProgramExit&) {
//     // host.Stdout() holds the report
//   }
//   // run.machine.Video.plane: the 320 x 200 palette indices
//
// The run's state stays readable after its end. Each run is independent of
// every other: two runs, one after the other or at once on two threads (each
// with its own host), share nothing. A host serves one run at a time.
#pragma once

#include "console/machine.h"
#include "engine/world.h"
#include "host/host.h"

namespace varnholt {

struct Run {
  explicit Run(Host& on) : host(on), machine(on) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Host& host;
  Machine machine;
  World world;
};

// Runs the whole program in the run (RunProgram). Returns the exit code
// once the program has ended; the run keeps its state. Exceptions other than
// the program's end (such as a scripted host's ScriptEnded) pass through.
int RunEngine(Run& run);

// The whole program in a run of its own on the host: the exit code.
int RunEngine(Host& host);

}  // namespace varnholt
