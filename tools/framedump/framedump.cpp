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
#include "host/dos_screen.h"
#include "host/frame.h"
#include "host/scripted_host.h"

int main(int argc, char** argv) {
  const bool prompt = argc == 5 && std::string(argv[4]) == "--prompt";
  if (argc != 4 && !prompt) {
    std::fputs("usage: framedump WORLD_DIR OUT.ppm (--title | KEYS [--prompt])\n", stderr);
    return 2;
  }
  const std::string keys = argv[3];
  varnholt::ScriptedHost host(argv[1]);
  host.SetStdoutRedirected(!prompt);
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
  if (prompt && host.PromptWaits() == 0) {
    std::fputs("framedump: the program did not stop at an error prompt\n", stderr);
    return 1;
  }
  if (prompt) std::fwrite(host.Stdout().data(), 1, host.Stdout().size(), stdout);
  varnholt::DisplayMemory shown = run->machine.Video;
  if (prompt && !host.DisplayOpen()) {
    varnholt::DosScreen dos;
    for (const char c : host.Stdout()) dos.Write(static_cast<std::uint8_t>(c));
    shown = varnholt::DisplayMemory{};
    shown.text = dos.Text();
  }
  const auto frame = varnholt::RenderLogicalFrame(shown);
  if (!varnholt::WritePpm(argv[2], frame, varnholt::kLogicalWidth, varnholt::kLogicalHeight)) {
    std::fputs("framedump: cannot write the picture\n", stderr);
    return 1;
  }
  return 0;
}
