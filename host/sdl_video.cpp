// Starting SDL's video, refusing a display that shows nothing (see
// sdl_video.h).
// Implements: the hints, the drivers offered to SDL, the refusal of the
// blind ones, the reason line, the X server's extensions. Lacks: choosing
// among the real drivers (SDL's order stands).
#include "host/sdl_video.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host/sdl_x11_errors.h"

namespace varnholt {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// SDL's error text on one line.
std::string OneLine(const char* text) {
  std::string line = text != nullptr ? text : "";
  for (char& c : line) {
    if (std::iscntrl(static_cast<unsigned char>(c)) != 0) c = ' ';
  }
  return line;
}

// SDL's drivers without a picture anyone sees: offscreen, and dummy (with
// its evdev variant).
bool IsBlind(std::string_view driver) {
  return SameIgnoringCase(driver, "offscreen") || SameIgnoringCase(driver, "dummy") ||
         SameIgnoringCase(driver, "evdev");
}

constexpr const char* kWhatToDo = "run under X or Wayland, or set SDL_VIDEODRIVER=offscreen";

std::string NoDisplayReason(const char* sdl_error) {
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    return std::string("varnholt: no display: DISPLAY and WAYLAND_DISPLAY are unset; ") + kWhatToDo;
  }
  std::string line = "varnholt: no display: cannot open";
  if (Set("DISPLAY")) line += std::string(" DISPLAY=") + std::getenv("DISPLAY");
  if (Set("WAYLAND_DISPLAY")) {
    line += std::string(" WAYLAND_DISPLAY=") + std::getenv("WAYLAND_DISPLAY");
  }
  if (sdl_error != nullptr && *sdl_error != '\0') line += " (" + OneLine(sdl_error) + ")";
  return line + "; " + kWhatToDo;
}

}  // namespace

bool VideoDriverNamed(const char* env_value, std::string_view driver) {
  if (env_value == nullptr) return false;
  std::string_view list(env_value);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (SameIgnoringCase(list.substr(0, comma), driver)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

bool StartVideo(std::string& why) {
  // Our own handlers deal with SIGINT and SIGTERM; the joystick and other
  // subsystems stay off, so the event wait sleeps until something happens.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (!Set("SDL_VIDEODRIVER")) {
    // SDL's own order, without the drivers that show nothing and without
    // those whose display is not named: probing Wayland without a socket
    // prints a complaint of libwayland's of its own.
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
      const std::string_view name = SDL_GetVideoDriver(i);
      if (IsBlind(name) || (name == "x11" && !Set("DISPLAY")) ||
          (name == "wayland" && !Set("WAYLAND_DISPLAY"))) {
        continue;
      }
      if (!drivers.empty()) drivers += ',';
      drivers += name;
    }
    if (drivers.empty()) {
      why = NoDisplayReason(nullptr);
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // SDL's X11 driver opens an input method, and Xlib's built-in one parses
  // the locale's whole compose table for it (some 10 ms of the start). The
  // program reads keys by position and never text, so the table is empty
  // unless the user names one.
  if (!Set("XCOMPOSEFILE")) setenv("XCOMPOSEFILE", "/dev/null", 0);
  IgnoreLateWakeUpErrors();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = NoDisplayReason(SDL_GetError());
    SDL_Quit();
    RestoreXErrorHandler();
    return false;
  }
  // Without X or Wayland SDL falls back to drivers that show nothing; a
  // program waiting in such a window for keys nobody can type would seem to
  // hang. They are taken only when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && IsBlind(driver) &&
      !VideoDriverNamed(std::getenv("SDL_VIDEODRIVER"), driver)) {
    why = NoDisplayReason(nullptr);
    StopVideo();
    return false;
  }
  return true;
}

void StopVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  RestoreXErrorHandler();
}

bool XServerHasDirectRendering(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;  // not X: the GL renderer's string decides
  }
  // The library SDL's X11 driver has loaded already.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (xlib == nullptr) return true;
  using QueryExtension = int (*)(::Display*, const char*, int*, int*, int*);
  QueryExtension query = nullptr;
  void* symbol = dlsym(xlib, "XQueryExtension");
  if (symbol != nullptr) std::memcpy(&query, &symbol, sizeof query);
  bool direct = symbol == nullptr;  // cannot ask: assume a GPU may be there
  for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (query != nullptr && query(info.info.x11.display, name, &opcode, &event, &error) != 0) {
      direct = true;
    }
  }
  dlclose(xlib);
  return direct;
}

}  // namespace varnholt
