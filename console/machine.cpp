#include "console/machine.h"

#include "base/palette.h"

namespace varnholt {

Machine::Machine(Host& on) : host(on) {
  Video.palette = DefaultVgaPalette();
  // The host presents when the version differs from the one it last showed;
  // a fresh memory starts above the zero a host starts from.
  Video.version = 1;
}

Machine::~Machine() { host.SetEndRequestHandler({}); }

}  // namespace varnholt
