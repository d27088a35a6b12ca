#include "host/sdl_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "host/frame.h"
#include "host/sdl_keys.h"
#include "host/sdl_x11_errors.h"

namespace varnholt {
namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::uint64_t kNanosecondsPerMillisecond = 1'000'000;
// While redirected input floods in, window events are still served this
// often.
constexpr std::uint64_t kServeIntervalNs = 2 * kNanosecondsPerMillisecond;

bool IsAltEnter(const SDL_KeyboardEvent& key) {
  return (key.keysym.scancode == SDL_SCANCODE_RETURN ||
          key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
         (key.keysym.mod & KMOD_ALT) != 0;
}

// Milliseconds to wait until `deadline_ns`, rounded up so that the wait
// never ends before it.
int MillisecondsUntil(std::uint64_t now_ns, std::uint64_t deadline_ns) {
  if (deadline_ns <= now_ns) return 0;
  const std::uint64_t ms =
      (deadline_ns - now_ns + kNanosecondsPerMillisecond - 1) / kNanosecondsPerMillisecond;
  return static_cast<int>(std::min<std::uint64_t>(ms, INT_MAX));
}

// Timestamps for the whole-process benchmarks (bench/run), off unless
// VARNHOLT_LATENCY_LOG names a file: when each key-down reached the host and
// when the present after it returned, when the first presents returned, and
// when the window began to close. Times are the monotonic clock in
// nanoseconds, the clock other programs read as CLOCK_MONOTONIC. Nothing is
// written until the end, so the measured paths only append to memory.
class LatencyLog {
 public:
  LatencyLog() {
    const char* path = std::getenv("VARNHOLT_LATENCY_LOG");
    if (path == nullptr || *path == '\0') return;
    path_ = path;
    keys_.reserve(1 << 16);
    presents_.reserve(kFirstPresents);
  }
  [[nodiscard]] bool On() const { return !path_.empty(); }
  void KeyDown(std::uint32_t sdl_ms) {
    if (On()) keys_.push_back({sdl_ms, Now(), 0});
  }
  void Presented(std::int16_t mode) {
    if (!On()) return;
    const std::uint64_t now = Now();
    if (presents_.size() < kFirstPresents) presents_.push_back({mode, now});
    for (; unpresented_ < keys_.size(); ++unpresented_) keys_[unpresented_].present_ns = now;
  }
  void Closing() {
    if (On() && closing_ns_ == 0) closing_ns_ = Now();
  }
  void Write() {
    if (!On() || written_) return;
    written_ = true;
    std::FILE* file = std::fopen(path_.c_str(), "w");
    if (file == nullptr) return;
    for (std::size_t i = 0; i < presents_.size(); ++i) {
      std::fprintf(file, "present %zu %d %llu\n", i + 1, presents_[i].mode,
                   static_cast<unsigned long long>(presents_[i].ns));
    }
    for (const Key& key : keys_) {
      std::fprintf(file, "key %u %llu %llu\n", key.sdl_ms,
                   static_cast<unsigned long long>(key.seen_ns),
                   static_cast<unsigned long long>(key.present_ns));
    }
    std::fprintf(file, "close %llu\n", static_cast<unsigned long long>(closing_ns_));
    std::fclose(file);
  }

 private:
  static constexpr std::size_t kFirstPresents = 8;
  struct Key {
    std::uint32_t sdl_ms;
    std::uint64_t seen_ns;
    std::uint64_t present_ns;
  };
  struct Present {
    int mode;
    std::uint64_t ns;
  };
  static std::uint64_t Now() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
  std::string path_;
  std::vector<Key> keys_;
  std::vector<Present> presents_;
  std::size_t unpresented_ = 0;
  std::uint64_t closing_ns_ = 0;
  bool written_ = false;
};

LatencyLog& Latency() {
  static LatencyLog log;
  return log;
}

}  // namespace

SdlHost::SdlHost()
    : signals_([this] {
        std::lock_guard lock(mailbox_.mutex);
        mailbox_.Wake();
      }),
      stdin_redirected_(isatty(kStdin) != 1),
      stdout_redirected_(isatty(kStdout) != 1),
      start_(std::chrono::steady_clock::now()) {}

SdlHost::~SdlHost() {
  CloseDisplay();
  RestoreMachine();
}

std::uint64_t SdlHost::ElapsedNanoseconds() const {
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

// --- Standard output ---------------------------------------------------------

void SdlHost::WriteStdout(std::uint8_t byte) {
  for (;;) {
    const ssize_t written = write(kStdout, &byte, 1);
    if (written == 1) return;
    if (written < 0 && errno == EINTR) continue;
    return;  // a closed pipe or a full disk: the byte is lost, as on the PC
  }
}

// --- Display -----------------------------------------------------------------

bool SdlHost::CreateTextures() {
  plane_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kPlaneWidth, kPlaneHeight);
  text_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kLogicalWidth, kLogicalHeight);
  uploaded_ = false;
  return plane_texture_ != nullptr && text_texture_ != nullptr;
}

bool SdlHost::OpenDisplay(const DisplayMemory& memory) {
  memory_ = &memory;
  if (window_ != nullptr) return true;
  // Our own handlers deal with SIGINT and SIGTERM; the joystick and other
  // subsystems stay off, so the event wait sleeps until something happens.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  IgnoreLateWakeUpErrors();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    RestoreXErrorHandler();
    memory_ = nullptr;
    return false;
  }
  sdl_started_ = true;

  SDL_Rect usable{0, 0, kLogicalWidth, kLogicalHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int scale = WindowScaleFor(usable.w, usable.h);
  window_ = SDL_CreateWindow("varnholt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kLogicalWidth * scale, kLogicalHeight * scale,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (window_ != nullptr && renderer_ == nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr ||
      SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight) != 0 ||
      SDL_RenderSetIntegerScale(renderer_, SDL_TRUE) != 0 || !CreateTextures()) {
    DestroyWindow();
    memory_ = nullptr;
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kLogicalWidth, kLogicalHeight);
  // Key events are all the program reads; no input method in between.
  SDL_StopTextInput();

  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
    refresh_ns_ = kNanosecondsPerSecond / static_cast<unsigned>(mode.refresh_rate);
  }
  const std::uint32_t wake = SDL_RegisterEvents(1);
  {
    std::lock_guard lock(mailbox_.mutex);
    mailbox_.wake_event = wake == static_cast<std::uint32_t>(-1) ? 0 : wake;
  }
  SDL_ShowWindow(window_);
  redraw_needed_ = true;
  Present();
  return true;
}

void SdlHost::DestroyWindow() {
  {
    std::lock_guard lock(mailbox_.mutex);
    mailbox_.wake_event = 0;
  }
  if (plane_texture_ != nullptr) SDL_DestroyTexture(plane_texture_);
  if (text_texture_ != nullptr) SDL_DestroyTexture(text_texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  plane_texture_ = text_texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdl_started_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    RestoreXErrorHandler();
    sdl_started_ = false;
  }
  uploaded_ = false;
  fullscreen_ = false;
  keyboard_.Reset();
}

void SdlHost::CloseDisplay() {
  if (window_ != nullptr) Latency().Closing();
  DestroyWindow();
  memory_ = nullptr;
}

void SdlHost::Upload() {
  // Converting straight into the locked texture is one pass over the
  // pixels; SDL_UpdateTexture would need a second, from a buffer of ours.
  const bool plane = memory_->mode == 13;
  SDL_Texture* texture = plane ? plane_texture_ : text_texture_;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
  auto* out = static_cast<std::uint32_t*>(pixels);
  const auto row = static_cast<std::size_t>(pitch) / sizeof(std::uint32_t);
  if (plane) {
    ConvertPlane(memory_->plane, MakeColourTable(memory_->palette), out, row);
  } else {
    RenderTextPage(memory_->text, out, row);
  }
  SDL_UnlockTexture(texture);
  uploaded_ = true;
  uploaded_version_ = memory_->version;
  uploaded_mode_ = memory_->mode;
}

void SdlHost::Present() {
  if (window_ == nullptr || memory_ == nullptr) return;
  const bool changed =
      !uploaded_ || memory_->version != uploaded_version_ || memory_->mode != uploaded_mode_;
  if (!changed && !redraw_needed_) return;
  if (changed) Upload();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, memory_->mode == 13 ? plane_texture_ : text_texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  Latency().Presented(memory_->mode);
  redraw_needed_ = false;
  presented_version_ = memory_->version;
  last_present_ns_ = ElapsedNanoseconds();
  ++presents_;
}

bool SdlHost::PresentDue() const { return ElapsedNanoseconds() - last_present_ns_ >= refresh_ns_; }

// --- Events ------------------------------------------------------------------

void SdlHost::EndOnRequest() {
  RequestEnd();
  Exit(0);  // no end handler installed: end all the same
}

void SdlHost::CheckEndRequest() {
  if (SignalGuard::EndRequested()) EndOnRequest();
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      EndOnRequest();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          EndOnRequest();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // SDL releases every key it thought held; the composition of an
          // Alt+keypad code is forgotten too, so nothing sticks.
          keyboard_.Reset();
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          redraw_needed_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      redraw_needed_ = true;
      uploaded_ = false;
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures are gone with the device.
      if (plane_texture_ != nullptr) SDL_DestroyTexture(plane_texture_);
      if (text_texture_ != nullptr) SDL_DestroyTexture(text_texture_);
      CreateTextures();
      redraw_needed_ = true;
      break;
    case SDL_KEYDOWN: {
      const SDL_KeyboardEvent& key = event.key;
      if (IsAltEnter(key)) {
        // The host's own key: never passed to the program.
        if (key.repeat == 0) {
          fullscreen_ = !fullscreen_;
          SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
          redraw_needed_ = true;
        }
        break;
      }
      if (IsKeyGoingDown(event)) {
        ++key_downs_;
        Latency().KeyDown(key.timestamp);
      }
      const std::optional<PcKey> pc_key = PcKeyOf(key.keysym.scancode);
      if (!pc_key) break;
      if (const auto word = keyboard_.KeyDown(*pc_key, ShiftStateOf(key.keysym.mod))) {
        buffer_.Put(*word);  // dropped when the buffer is full
      }
      break;
    }
    case SDL_KEYUP: {
      const SDL_KeyboardEvent& key = event.key;
      // A release that SDL makes up when the focus goes is no real one.
      if (SDL_GetKeyboardFocus() != window_) {
        keyboard_.Reset();
        break;
      }
      const std::optional<PcKey> pc_key = PcKeyOf(key.keysym.scancode);
      if (!pc_key) break;
      if (const auto word = keyboard_.KeyUp(*pc_key, ShiftStateOf(key.keysym.mod))) {
        buffer_.Put(*word);
      }
      break;
    }
    default:
      break;  // the wake event and everything else only end a wait
  }
}

void SdlHost::ServeEvents() {
  CheckEndRequest();
  if (window_ != nullptr) {
    SDL_Event event;
    while (window_ != nullptr && SDL_PollEvent(&event) != 0) HandleEvent(event);
  }
  last_serve_ns_ = ElapsedNanoseconds();
}

void SdlHost::WaitAndServe(int timeout_ms) {
  CheckEndRequest();
  if (window_ != nullptr) {
    SDL_Event event;
    const int got =
        timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
    if (got != 0) HandleEvent(event);
    ServeEvents();
    Present();  // exposure and resizing redraw at once
    return;
  }
  // No window: nothing can come but the end request (or the time-out).
  pollfd fd{signals_.EndFd(), POLLIN, 0};
  while (poll(&fd, 1, timeout_ms) < 0 && errno == EINTR) {
  }
  CheckEndRequest();
}

// --- Keyboard ----------------------------------------------------------------

std::optional<KeyWord> SdlHost::TakeKey() {
  ServeEvents();
  if (const auto key = buffer_.Take()) {
    // While keys keep coming, the screen follows at the display's rate.
    if (PresentDue()) Present();
    return key;
  }
  Present();  // idle: show what the program drew
  return std::nullopt;
}

void SdlHost::WaitForEvent() {
  Present();
  WaitAndServe(-1);
}

void SdlHost::DiscardTypeAhead() {
  ServeEvents();
  buffer_.Clear();
}

std::optional<std::uint8_t> SdlHost::ReadStdinByte() {
  if (stdin_position_ < stdin_chunk_.size()) {
    if (ElapsedNanoseconds() - last_serve_ns_ >= kServeIntervalNs) {
      ServeEvents();
      if (PresentDue()) Present();
    }
    return stdin_chunk_[stdin_position_++];
  }
  if (reader_ == nullptr) reader_ = std::make_unique<StdinReader>(mailbox_);
  for (;;) {
    ServeEvents();
    {
      std::unique_lock lock(mailbox_.mutex);
      if (!mailbox_.stdin_bytes.empty()) {
        stdin_chunk_.swap(mailbox_.stdin_bytes);
        mailbox_.stdin_bytes.clear();
        stdin_position_ = 0;
        mailbox_.changed.notify_all();  // room for the reader again
        break;
      }
      if (mailbox_.stdin_ended) return std::nullopt;
      if (window_ == nullptr) {
        mailbox_.changed.wait(lock, [this] {
          return !mailbox_.stdin_bytes.empty() || mailbox_.stdin_ended ||
                 SignalGuard::EndRequested();
        });
        continue;
      }
    }
    // A slow source: show the screen, then sleep until the reader's wake
    // event or a window event comes.
    Present();
    WaitAndServe(-1);
  }
  return stdin_chunk_[stdin_position_++];
}

// --- Timer -------------------------------------------------------------------

std::uint64_t SdlHost::TickCount() { return TicksAt(ElapsedNanoseconds()); }

void SdlHost::WaitForKeyDown(std::optional<std::uint64_t> until_tick) {
  ServeEvents();  // keys that went down before the call do not end the wait
  const std::uint64_t downs = key_downs_;
  Present();
  const std::optional<std::uint64_t> deadline_ns =
      until_tick ? std::optional{NanosecondsAtTick(*until_tick)} : std::nullopt;
  for (;;) {
    if (key_downs_ != downs) return;
    if (deadline_ns) {
      const std::uint64_t now = ElapsedNanoseconds();
      if (now >= *deadline_ns) return;
      WaitAndServe(MillisecondsUntil(now, *deadline_ns));
    } else {
      WaitAndServe(-1);
    }
  }
}

void SdlHost::Delay(unsigned milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1'000'000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void SdlHost::WaitForPromptKey() {
  if (window_ != nullptr) {
    Present();
    ServeEvents();
    buffer_.Clear();  // keys typed ahead of the prompt do not count
    while (buffer_.Empty()) WaitAndServe(-1);
    buffer_.Clear();  // the key is read and discarded
    return;
  }
  if (!terminal_.IsTerminal()) return;
  CheckEndRequest();
  terminal_.ReadKey(signals_.EndFd());
  CheckEndRequest();
}

// --- The end -----------------------------------------------------------------

void SdlHost::RestoreMachine() {
  if (restored_) return;
  restored_ = true;
  Latency().Write();
  if (reader_ != nullptr) reader_->Stop();
  terminal_.Restore();
  signals_.Restore();
}

void SdlHost::Exit(int code) { throw ProgramExit{code}; }

std::unique_ptr<Host> MakeSdlHost() { return std::make_unique<SdlHost>(); }

}  // namespace varnholt
