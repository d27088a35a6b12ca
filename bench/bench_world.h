// The demo world brought up by the engine's own start-up, for the
// benchmarks and the instruction counter.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/run.h"
#include "host/host.h"
#include "host/scripted_host.h"

namespace varnholt::bench {

inline std::string WorldDirectory() { return VARNHOLT_SOURCE_DIR "/world"; }

// Runs the program in `run` on `host` until it idles: the world is loaded by
// LoadMap, LoadTiles and LoadMan from the demo world's files, and the run
// keeps its state after the program unwinds.
inline void RunUntilIdle(ScriptedHost& host, Run& run, const char* what) {
  host.SetStdoutRedirected(true);
  try {
    RunEngine(run);
  } catch (const ScriptEnded&) {
    return;
  }
  std::fprintf(stderr, "the program ended before %s\n", what);
  std::exit(1);
}

// The graphics screen: the title page is passed with a space, mode 13 is
// entered and the first frame (X: 7, Y: 6) is drawn.
inline void EnterGraphicsScreen(ScriptedHost& host, Run& run) {
  host.KeyDownAt(0, KeyWord{0x3920});
  RunUntilIdle(host, run, "the graphics screen");
}

// The title page after its pause, waiting for a key.
inline void EnterTitlePage(ScriptedHost& host, Run& run) {
  RunUntilIdle(host, run, "the title page");
}

// One run on the demo world, on its graphics screen, made at the first call
// for the whole benchmark process.
struct DemoRun {
  DemoRun() : host(WorldDirectory()), run(host) { EnterGraphicsScreen(host, run); }
  ScriptedHost host;
  Run run;
};

inline Run& World() {
  static DemoRun demo;
  return demo.run;
}

}  // namespace varnholt::bench
