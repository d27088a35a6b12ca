// varnholt: walk a 320 x 200 world in a window of 13 x 11 tiles.
#include "apps/varnholt/command_line.h"
#include "engine/run.h"
#include "host/sdl_host.h"

int main(int argc, char** argv) {
  const varnholt::CommandLine command = varnholt::ReadCommandLine(argc, argv);
  if (command.exit_status) return *command.exit_status;
  auto host = varnholt::MakeSdlHost(command.directory);
  return varnholt::RunEngine(*host);
}
