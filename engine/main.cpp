// varnholt: walk a 320 x 200 world in a window of 13 x 11 tiles.
#include "engine/engine.h"
#include "host/sdl_host.h"

int main() {
  auto host = varnholt::MakeSdlHost();
  varnholt::InstallHost(host.get());
  try {
    varnholt::RunProgram();
  } catch (const varnholt::ProgramExit& exit) {
    return exit.code;
  }
}
