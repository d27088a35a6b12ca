// Implements: the handler that drops BadWindow of X_SendEvent and passes
// every other error on, loaded from the Xlib SDL loads. Lacks: any handling
// of other X errors (Xlib's own handler keeps them).
#include "host/sdl_x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <cstring>

namespace varnholt {
namespace {

using ErrorHandler = int (*)(::Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

// The library that SDL's X11 driver loads too: one instance, one handler.
void* xlib = nullptr;
SetErrorHandler set_error_handler = nullptr;
ErrorHandler found_handler = nullptr;

int OnXError(::Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return found_handler != nullptr ? found_handler(display, error) : 0;
}

}  // namespace

void IgnoreLateWakeUpErrors() {
  if (set_error_handler != nullptr) return;
  xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (xlib == nullptr) return;
  void* symbol = dlsym(xlib, "XSetErrorHandler");
  if (symbol == nullptr) {
    dlclose(xlib);
    xlib = nullptr;
    return;
  }
  std::memcpy(&set_error_handler, &symbol, sizeof set_error_handler);
  found_handler = set_error_handler(&OnXError);
}

void RestoreXErrorHandler() {
  if (set_error_handler == nullptr) return;
  set_error_handler(found_handler);
  set_error_handler = nullptr;
  found_handler = nullptr;
  dlclose(xlib);
  xlib = nullptr;
}

}  // namespace varnholt
