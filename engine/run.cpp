#include "engine/run.h"

#include <memory>

#include "engine/engine.h"

namespace varnholt {

int RunEngine(Run& run) {
  try {
    RunProgram(run);
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
}

int RunEngine(Host& host) {
  // On the heap: the display memory and the file buffers are a few hundred
  // kilobytes, more than a small thread stack should hold.
  const auto run = std::make_unique<Run>(host);
  return RunEngine(*run);
}

}  // namespace varnholt
