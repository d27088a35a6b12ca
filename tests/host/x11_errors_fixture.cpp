// Xlib is loaded as SDL loads it, and its headers stay in this file, away
// from the test framework (they define None, Status and the like).
#include "tests/host/x11_errors_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <cstring>

namespace varnholt {
namespace {

// Record's only way to reach the counts, since an Xlib error handler is given no pointer of the
// caller's. It points at a local of ProvokeBadWindowErrors, so it has to be null again before that
// function returns.
XErrorCounts* counting = nullptr;

// Returning at all is what keeps the process alive: Xlib ignores the value, but its default
// handler exits.
int Record(::Display* /*display*/, XErrorEvent* error) {
  if (counting == nullptr) return 0;
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
    ++counting->send_event;
  } else if (error->error_code == BadWindow && error->request_code == X_MapWindow) {
    ++counting->map_window;
  } else {
    ++counting->other;
  }
  return 0;
}

// dlsym gives an object pointer; copying its bytes avoids a cast to a function pointer. A missing
// symbol stays null for Complete to find.
template <typename Function>
Function Load(void* library, const char* name) {
  Function function = nullptr;
  void* symbol = dlsym(library, name);
  if (symbol != nullptr) std::memcpy(&function, &symbol, sizeof function);
  return function;
}

// decltype does not evaluate its operand, so the X headers supply the signatures while nothing
// here has to be linked against libX11.
struct Xlib {
  explicit Xlib(void* library)
      : open(Load<decltype(&XOpenDisplay)>(library, "XOpenDisplay")),
        close(Load<decltype(&XCloseDisplay)>(library, "XCloseDisplay")),
        root(Load<decltype(&XDefaultRootWindow)>(library, "XDefaultRootWindow")),
        create(Load<decltype(&XCreateSimpleWindow)>(library, "XCreateSimpleWindow")),
        destroy(Load<decltype(&XDestroyWindow)>(library, "XDestroyWindow")),
        map(Load<decltype(&XMapWindow)>(library, "XMapWindow")),
        send(Load<decltype(&XSendEvent)>(library, "XSendEvent")),
        sync(Load<decltype(&XSync)>(library, "XSync")),
        set_error_handler(Load<decltype(&XSetErrorHandler)>(library, "XSetErrorHandler")) {}
  [[nodiscard]] bool Complete() const {
    return open && close && root && create && destroy && map && send && sync && set_error_handler;
  }
  decltype(&XOpenDisplay) open;
  decltype(&XCloseDisplay) close;
  decltype(&XDefaultRootWindow) root;
  decltype(&XCreateSimpleWindow) create;
  decltype(&XDestroyWindow) destroy;
  decltype(&XMapWindow) map;
  decltype(&XSendEvent) send;
  decltype(&XSync) sync;
  decltype(&XSetErrorHandler) set_error_handler;
};

}  // namespace

std::optional<XErrorCounts> ProvokeBadWindowErrors(const std::function<void()>& install,
                                                   const std::function<void()>& remove) {
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  const Xlib x(library);
  ::Display* owner = x.Complete() ? x.open(nullptr) : nullptr;
  ::Display* waker = owner != nullptr ? x.open(nullptr) : nullptr;
  // A null waker covers a missing symbol, a failed first connection and a failed second one; only
  // in the last case is there an owner to close.
  if (waker == nullptr) {
    if (owner != nullptr) x.close(owner);
    dlclose(library);
    return std::nullopt;
  }

  XErrorCounts counts;
  // Record has to be current before install runs, so that the handler installed there finds Record
  // as its predecessor.
  const XErrorHandler found = x.set_error_handler(&Record);
  counting = &counts;
  install();

  const Window window = x.create(owner, x.root(owner), 0, 0, 1, 1, 0, 0, 0);
  x.sync(owner, False);
  x.destroy(owner, window);
  x.sync(owner, False);  // gone before the other connection names it
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.format = 32;
  x.send(waker, window, False, NoEventMask, &event);
  x.map(waker, window);
  // X errors arrive asynchronously. This round trip makes the replies to both requests reach the
  // handler before remove takes it away.
  x.sync(waker, False);

  remove();
  // XSetErrorHandler returns the handler it replaces, which is Record only if remove put it back.
  counts.recorder_back = x.set_error_handler(found) == &Record;
  counting = nullptr;
  x.close(waker);
  x.close(owner);
  dlclose(library);
  return counts;
}

}  // namespace varnholt
