// Our own shared-memory image of the window on X11 (see x11_shm.h).
#include "host/x11_shm.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstring>

namespace varnholt {
namespace {

// One entry point of a library SDL has loaded, or null.
template <typename Function>
bool Load(void* library, const char* name, Function& function) {
  void* symbol = library != nullptr ? dlsym(library, name) : nullptr;
  if (symbol == nullptr) return false;
  std::memcpy(&function, &symbol, sizeof function);
  return true;
}

// Set while the server is asked to attach the segment: a server that cannot
// reach our memory (another machine's) refuses, and the refusal must not end
// the program.
bool attach_refused = false;
int OnAttachError(::Display* /*display*/, XErrorEvent* /*error*/) {
  attach_refused = true;
  return 0;
}

}  // namespace

struct X11ShmImage::State {
  void* xlib = nullptr;
  void* xext = nullptr;
  Status (*get_window_attributes)(::Display*, ::Window, XWindowAttributes*) = nullptr;
  GC (*create_gc)(::Display*, Drawable, unsigned long, XGCValues*) = nullptr;
  int (*free_gc)(::Display*, GC) = nullptr;
  int (*sync)(::Display*, Bool) = nullptr;
  int (*free)(void*) = nullptr;
  XErrorHandler (*set_error_handler)(XErrorHandler) = nullptr;
  Bool (*query_extension)(::Display*) = nullptr;
  XImage* (*create_image)(::Display*, Visual*, unsigned, int, char*, XShmSegmentInfo*, unsigned,
                          unsigned) = nullptr;
  Bool (*attach)(::Display*, XShmSegmentInfo*) = nullptr;
  Bool (*detach)(::Display*, XShmSegmentInfo*) = nullptr;
  Bool (*put_image)(::Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned,
                    Bool) = nullptr;

  ::Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool attached = false;

  bool LoadAll() {
    // The libraries SDL's X11 driver has loaded already: no new ones.
    xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    return Load(xlib, "XGetWindowAttributes", get_window_attributes) &&
           Load(xlib, "XCreateGC", create_gc) && Load(xlib, "XFreeGC", free_gc) &&
           Load(xlib, "XSync", sync) && Load(xlib, "XFree", free) &&
           Load(xlib, "XSetErrorHandler", set_error_handler) &&
           Load(xext, "XShmQueryExtension", query_extension) &&
           Load(xext, "XShmCreateImage", create_image) && Load(xext, "XShmAttach", attach) &&
           Load(xext, "XShmDetach", detach) && Load(xext, "XShmPutImage", put_image);
  }

  // The image and its segment, the GC kept.
  void FreeImage() {
    if (attached) {
      detach(display, &segment);
      sync(display, False);  // the server lets go before the memory goes
      attached = false;
    }
    if (image != nullptr) {
      image->data = nullptr;  // the segment's, not Xlib's
      free(image);
      image = nullptr;
    }
    if (segment.shmaddr != nullptr) {
      shmdt(segment.shmaddr);
      segment.shmaddr = nullptr;
    }
  }

  ~State() {
    if (display != nullptr) {
      FreeImage();
      if (gc != nullptr) free_gc(display, gc);
    }
    if (xext != nullptr) dlclose(xext);
    if (xlib != nullptr) dlclose(xlib);
  }
};

X11ShmImage::~X11ShmImage() { Close(); }

void X11ShmImage::Close() {
  delete state_;
  state_ = nullptr;
  pixels_ = nullptr;
  width_ = height_ = 0;
  pitch_ = 0;
}

bool X11ShmImage::Open(SDL_Window* window, int width, int height) {
  if (width < 1 || height < 1) {
    Close();
    return false;
  }
  if (state_ == nullptr) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
      return false;
    }
    state_ = new State;
    State& s = *state_;
    s.display = info.info.x11.display;
    s.window = info.info.x11.window;
    if (!s.LoadAll() || s.query_extension(s.display) != True) {
      Close();
      return false;
    }
    s.gc = s.create_gc(s.display, s.window, 0, nullptr);
    if (s.gc == nullptr) {
      Close();
      return false;
    }
  }
  State& s = *state_;
  s.FreeImage();
  pixels_ = nullptr;
  width_ = height_ = 0;
  XWindowAttributes attributes{};
  if (s.get_window_attributes(s.display, s.window, &attributes) == 0 ||
      attributes.visual == nullptr || attributes.visual->red_mask != 0x00FF0000UL ||
      attributes.visual->green_mask != 0x0000FF00UL ||
      attributes.visual->blue_mask != 0x000000FFUL) {
    Close();
    return false;
  }
  s.image = s.create_image(s.display, attributes.visual, static_cast<unsigned>(attributes.depth),
                           ZPixmap, nullptr, &s.segment, static_cast<unsigned>(width),
                           static_cast<unsigned>(height));
  // Our words as they are: 32 bits a pixel, in this machine's byte order.
  const int order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  if (s.image == nullptr || s.image->bits_per_pixel != 32 || s.image->byte_order != order ||
      s.image->bytes_per_line < width * 4) {
    Close();
    return false;
  }
  const auto bytes =
      static_cast<std::size_t>(s.image->bytes_per_line) * static_cast<std::size_t>(height);
  // Readable and writable by this user only: a local server grants a client
  // the access the segment gives that client's user. A server that cannot
  // tell refuses the attach below, and SDL's surface serves.
  s.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (s.segment.shmid < 0) {
    Close();
    return false;
  }
  void* address = shmat(s.segment.shmid, nullptr, 0);
  if (reinterpret_cast<std::intptr_t>(address) == -1) {  // shmat's failure
    shmctl(s.segment.shmid, IPC_RMID, nullptr);
    Close();
    return false;
  }
  s.segment.shmaddr = static_cast<char*>(address);
  s.segment.readOnly = False;
  s.image->data = s.segment.shmaddr;
  attach_refused = false;
  const XErrorHandler previous = s.set_error_handler(OnAttachError);
  s.attached = s.attach(s.display, &s.segment) == True;
  s.sync(s.display, False);
  s.set_error_handler(previous);
  // Marked for removal now: it goes when both sides have let go.
  shmctl(s.segment.shmid, IPC_RMID, nullptr);
  if (!s.attached || attach_refused) {
    s.attached = false;
    Close();
    return false;
  }
  pixels_ = static_cast<std::uint32_t*>(address);
  width_ = width;
  height_ = height;
  pitch_ = static_cast<std::size_t>(s.image->bytes_per_line) / sizeof(std::uint32_t);
  return true;
}

Pixels X11ShmImage::Target() const { return Pixels{pixels_, width_, height_, pitch_}; }

Pixels X11ShmImage::Packed(std::size_t offset, int width, int height) const {
  return Pixels{pixels_ + offset, width, height, static_cast<std::size_t>(width)};
}

void X11ShmImage::PutWhole() {
  if (!IsOpen()) return;
  State& s = *state_;
  s.put_image(s.display, s.window, s.gc, s.image, 0, 0, 0, 0, static_cast<unsigned>(width_),
              static_cast<unsigned>(height_), False);
}

void X11ShmImage::PutPacked(std::size_t offset, int x, int y, int width, int height) {
  if (!IsOpen() || width < 1 || height < 1) return;
  State& s = *state_;
  // The server learns a put's layout from the image's width and its
  // offset into the segment: a copy of the header describes the part.
  XImage part = *s.image;
  part.width = width;
  part.height = height;
  part.bytes_per_line = width * 4;
  part.data = reinterpret_cast<char*>(pixels_ + offset);
  s.put_image(s.display, s.window, s.gc, &part, 0, 0, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height), False);
}

bool X11ShmImage::Finish() {
  if (!IsOpen()) return false;
  state_->sync(state_->display, False);
  return true;
}

}  // namespace varnholt
