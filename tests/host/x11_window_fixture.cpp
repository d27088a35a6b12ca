// The X11 window behind an SDL window, for the window tests' X tools. Kept
// apart because the X headers define macros (None, Status) that clash with
// the test framework.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstring>

namespace varnholt {

unsigned long X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return 0;
  }
  return info.info.x11.window;
}

// The root window of the window's screen, from the Xlib that SDL loaded.
unsigned long RootWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return 0;
  }
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (xlib == nullptr) return 0;
  using DefaultRootWindow = ::Window (*)(::Display*);
  DefaultRootWindow root = nullptr;
  if (void* symbol = dlsym(xlib, "XDefaultRootWindow")) std::memcpy(&root, &symbol, sizeof root);
  const unsigned long id = root != nullptr ? root(info.info.x11.display) : 0;
  dlclose(xlib);
  return id;
}

}  // namespace varnholt

// LeakSanitizer and the system's X, GL and D-Bus libraries: they keep a few
// blocks for good (locale and connection tables, driver caches), and as they
// are built without frame pointers their stacks cannot be told from ours.
// The window tests therefore switch leak checking off on their thread while
// they run; the host's own code is checked by the tests without a window.
extern "C" {
__attribute__((weak)) void __lsan_disable();  // NOLINT(bugprone-reserved-identifier): LSan's API
__attribute__((weak)) void __lsan_enable();   // NOLINT(bugprone-reserved-identifier)
}

namespace varnholt {

void IgnoreSystemLibraryLeaks(bool ignore) {
  if (ignore && __lsan_disable != nullptr) __lsan_disable();
  if (!ignore && __lsan_enable != nullptr) __lsan_enable();
}

}  // namespace varnholt
