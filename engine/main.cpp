// varnholt: walk a 320 x 200 world in a window of 13 x 11 tiles.
#include "engine/run.h"
#include "host/sdl_host.h"

int main() {
  auto host = varnholt::MakeSdlHost();
  return varnholt::RunEngine(*host);
}
