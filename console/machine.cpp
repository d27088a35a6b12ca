#include "console/machine.h"

#include <utility>

#include "base/palette.h"

namespace varnholt {

namespace detail {
constinit thread_local Machine* bound_machine = nullptr;
}  // namespace detail

Machine::Machine(Host& on) : host(on) {
  Video.palette = DefaultVgaPalette();
  // The host presents when the version differs from the one it last showed;
  // a fresh memory starts above the zero a host starts from.
  Video.version = 1;
}

ActiveMachine::ActiveMachine(Machine& machine)
    : previous_(std::exchange(detail::bound_machine, &machine)) {}

ActiveMachine::~ActiveMachine() { detail::bound_machine = previous_; }

}  // namespace varnholt
