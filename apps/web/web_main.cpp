// The page's program: the engine on the web host, with the world's files as
// bytes that page.js hands over before main.
#include <emscripten.h>

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "console/machine.h"
#include "engine/engine.h"
#include "engine/run.h"
#include "host/memory_files.h"
#include "host/web/web_host.h"

// Tells the page that the program has ended (apps/web/page.js).
EM_JS(void, varnholt_ended, (int code), { Module.varnholtEnded(code); });

namespace {
varnholt::WebHost* web_host = nullptr;
varnholt::Run* web_run = nullptr;

// The world's files as the page hands them over, until the host takes them.
varnholt::MemoryFiles::Entries& WorldFiles() {
  static varnholt::MemoryFiles::Entries files;
  return files;
}
}  // namespace

// Called by page.js. They never wait, so they may run while the program is
// suspended in one of its waits.
extern "C" {

// Room for the world file `name` of `size` bytes, which the page then
// fills; called before main, once for each file.
EMSCRIPTEN_KEEPALIVE std::byte* varnholt_world_file(const char* name, int size) {
  if (name == nullptr || size < 0) return nullptr;
  std::vector<std::byte>& bytes = WorldFiles()[name];
  bytes.assign(static_cast<std::size_t>(size), std::byte{0});
  return bytes.data();
}

// `character`: the code point the user's layout types with the key, 0 for
// none.
EMSCRIPTEN_KEEPALIVE int varnholt_key(int down, const char* code, int modifiers, int repeat,
                                      int character) {
  if (web_host == nullptr || code == nullptr) return 0;
  const char32_t typed = character > 0 ? static_cast<char32_t>(character) : 0;
  return web_host->KeyEvent(down != 0, std::string_view(code),
                            static_cast<std::uint32_t>(modifiers), repeat != 0, typed)
             ? 1
             : 0;
}

EMSCRIPTEN_KEEPALIVE void varnholt_focus_lost() {
  if (web_host != nullptr) web_host->FocusLost();
}

EMSCRIPTEN_KEEPALIVE void varnholt_focus_gained() {
  if (web_host != nullptr) web_host->FocusGained();
}

// A gamepad's raw state from the Gamepad API: `buttons` bit n for
// buttons[n].pressed of the standard mapping, `x` and `y` its axes 0 and 1.
// It and varnholt_pad_repeats return how many keys went down, repeats
// included.
EMSCRIPTEN_KEEPALIVE int varnholt_pad(int pad, int buttons, double x, double y) {
  if (web_host == nullptr) return 0;
  return web_host->PadRead(pad, varnholt::PadState{static_cast<std::uint32_t>(buttons),
                                                   static_cast<float>(x), static_cast<float>(y)});
}

EMSCRIPTEN_KEEPALIVE void varnholt_pad_gone(int pad) {
  if (web_host != nullptr) web_host->PadGone(pad);
}

// The held pad keys' repeats due now.
EMSCRIPTEN_KEEPALIVE int varnholt_pad_repeats() {
  return web_host == nullptr ? 0 : web_host->PadRepeats();
}

// Milliseconds until the next repeat, -1 while no pad key is held.
EMSCRIPTEN_KEEPALIVE double varnholt_pad_next_ms() {
  return web_host == nullptr ? -1 : web_host->PadNextRepeatMs();
}

#ifdef VARNHOLT_WEB_PROBES
// The test and benchmark build of the page only (varnholt-web-probes.html).

// For the page's benchmark (bench/web_bench.mjs): `count` whole redraws of
// the graphics screen, DrawView then DrawMan as the main loop makes them, in
// nanoseconds each. Only while the program idles on the graphics screen.
EMSCRIPTEN_KEEPALIVE double varnholt_bench_redraw(int count) {
  if (web_run == nullptr || web_host->DisplayMode() != 13 || count <= 0) return -1;
  const double start = emscripten_get_now();
  for (int i = 0; i < count; ++i) {
    varnholt::DrawView(*web_run);
    varnholt::DrawMan(*web_run);
  }
  return (emscripten_get_now() - start) * 1e6 / count;
}

// The program's standard output so far (the error report), for the page's
// tests.
EMSCRIPTEN_KEEPALIVE const char* varnholt_transcript() {
  return web_host == nullptr ? "" : web_host->Transcript().c_str();
}
#endif

}  // extern "C"

int main() {
  static varnholt::WebHost host(std::move(WorldFiles()));
  web_host = &host;
  // The page's calls above reach the run's state while the program waits.
  static varnholt::Run run(host);
  web_run = &run;
  const int code = varnholt::RunEngine(run);
  host.Present();
  varnholt_ended(code);
  return code;
}
