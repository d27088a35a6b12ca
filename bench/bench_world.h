// The demo world brought up by the engine's own start-up, for the
// benchmarks and the instruction counter.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "host/host.h"
#include "host/scripted_host.h"

namespace varnholt::bench {

inline std::string WorldDirectory() { return VARNHOLT_SOURCE_DIR "/world"; }

// Runs the program on `host` until it idles: the world is loaded by LoadMap,
// LoadTiles and LoadMan from the demo world's files, and the arrays stay
// allocated after the run unwinds.
inline void RunUntilIdle(ScriptedHost& host, const char* what) {
  host.SetStdoutRedirected(true);
  InstallHost(&host);
  try {
    RunProgram();
  } catch (const ScriptEnded&) {
    return;
  } catch (const ProgramExit&) {
  }
  std::fprintf(stderr, "the program ended before %s\n", what);
  std::exit(1);
}

// The graphics screen: the title page is passed with a space, mode 13 is
// entered and the first frame (X: 7, Y: 6) is drawn.
inline void EnterGraphicsScreen(ScriptedHost& host) {
  host.KeyDownAt(0, KeyWord{0x3920});
  RunUntilIdle(host, "the graphics screen");
}

// The title page after its pause, waiting for a key.
inline void EnterTitlePage(ScriptedHost& host) { RunUntilIdle(host, "the title page"); }

// One scripted host on the demo world, on its graphics screen, for the whole
// benchmark process; installed on each call.
inline ScriptedHost& World() {
  static ScriptedHost host(WorldDirectory());
  static const bool entered = [] {
    EnterGraphicsScreen(host);
    return true;
  }();
  (void)entered;
  InstallHost(&host);
  return host;
}

}  // namespace varnholt::bench
