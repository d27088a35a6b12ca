// framedump: runs the engine on the scripted host and writes the picture the
// window would show, as a PPM of 640 x 400 pixels.
//
//   framedump WORLD_DIR OUT.ppm --title       the title page, no key pressed
//   framedump WORLD_DIR OUT.ppm KEYS          the graphics screen after the
//                                             title's key and then KEYS, one
//                                             character per key
//
// The end-to-end tests compare these frames with screenshots of the window.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/run.h"
#include "host/frame.h"
#include "host/scripted_host.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: framedump WORLD_DIR OUT.ppm (--title | KEYS)\n", stderr);
    return 2;
  }
  const std::string keys = argv[3];
  varnholt::ScriptedHost host(argv[1]);
  host.SetStdoutRedirected(true);
  if (keys != "--title") {
    host.QueueKey(static_cast<varnholt::KeyWord>(' '));
    for (const char c : keys) {
      host.QueueKey(static_cast<varnholt::KeyWord>(static_cast<unsigned char>(c)));
    }
  }
  const auto run = std::make_unique<varnholt::Run>(host);
  try {
    varnholt::RunEngine(*run);
    std::fputs("framedump: the program ended before the picture\n", stderr);
    std::fputs(host.Stdout().c_str(), stderr);
    return 1;
  } catch (const varnholt::ScriptEnded&) {
    // idle: the picture stands
  }
  const auto frame = varnholt::RenderLogicalFrame(run->machine.Video);
  if (!varnholt::WritePpm(argv[2], frame, varnholt::kLogicalWidth, varnholt::kLogicalHeight)) {
    std::fputs("framedump: cannot write the picture\n", stderr);
    return 1;
  }
  return 0;
}
