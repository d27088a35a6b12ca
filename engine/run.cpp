#include "engine/run.h"

#include <memory>
#include <utility>

#include "engine/engine.h"

namespace varnholt {

namespace detail {
constinit thread_local World* bound_world = nullptr;
}  // namespace detail

ActiveRun::ActiveRun(Run& run)
    : machine_(run.machine),
      assets_(run.world),
      previous_world_(std::exchange(detail::bound_world, &run.world)) {}

ActiveRun::~ActiveRun() { detail::bound_world = previous_world_; }

int RunEngine(Run& run) {
  const ActiveRun bind(run);
  try {
    RunProgram();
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
