// The SDL host: events, keys, waits and the end (see sdl_host.h). The
// window's drawing is host/sdl_screen.cpp, SDL's start host/sdl_video.cpp.
// Implements: the event loop, the keys into the type-ahead buffer, the waits
// on the tick, the presents' timing, redirected input, the end requests.
// Lacks: vertical sync, the mouse, sound.
#include "host/sdl_host.h"

#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

#include "host/sdl_keys.h"
#include "host/sdl_video.h"
#include "host/timer.h"
#include "host/x11_layout.h"

namespace varnholt {
namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::uint64_t kNanosecondsPerMillisecond = 1'000'000;
// While redirected input floods in, window events are still served this
// often.
constexpr std::uint64_t kServeIntervalNs = 2 * kNanosecondsPerMillisecond;
// Where the kernel puts the nodes of input devices, game controllers among
// them.
constexpr const char* kInputDevices = "/dev/input";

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

}  // namespace

SdlHost::SdlHost(std::string directory, KeySource keys)
    : files_(std::move(directory)),
      signals_([this] { Wake(); }),
      stdin_redirected_(keys == KeySource::kRedirectedInput && isatty(kStdin) != 1),
      stdout_redirected_(isatty(kStdout) != 1),
      start_(std::chrono::steady_clock::now()) {
  files_.SetEndFd(signals_.EndFd());
}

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
  // The report's first byte: the hint goes first, so that at a terminal it
  // stands above the report and its prompt.
  HintAtMissingFile();
  for (;;) {
    const ssize_t written = write(kStdout, &byte, 1);
    if (written == 1) return;
    if (written < 0 && errno == EINTR) continue;
    return;  // a closed pipe or a full disk: the byte is lost, as on the PC
  }
}

// --- Display -----------------------------------------------------------------

bool SdlHost::OpenDisplay(const DisplayMemory& memory) {
  memory_ = &memory;
  if (screen_.IsOpen()) return true;
  std::string why;
  if (!sdl_started_) {
    if (!StartVideo(why)) {
      memory_ = nullptr;
      TellWindowProblem(why);
      return false;
    }
    sdl_started_ = true;
  }
  if (!screen_.Open(why)) {
    DestroyWindow();
    memory_ = nullptr;
    TellWindowProblem(why);
    return false;
  }
  if (!window_title_.empty()) SDL_SetWindowTitle(screen_.Window(), window_title_.c_str());
  // Key events are all the program reads; no input method in between.
  SDL_StopTextInput();
  // Game controllers, by SDL's mapping database (its own, and what
  // SDL_GAMECONTROLLERCONFIG adds): each one present or plugged in later
  // arrives as an added device. Left to itself, SDL reads them in every
  // event pump: each event wait ends after 3 s at most for its look for new
  // devices, and while a controller is open the wait becomes a poll every
  // millisecond. The host reads them itself instead (ReadPadsIfDue): on a
  // timer while one is open, and for a while after the device directory
  // changes, which the watcher's thread reports.
  SDL_SetHintWithPriority(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    SDL_ClearError();
  } else {
    device_watch_ = std::make_unique<DeviceWatch>(kInputDevices, [this] {
      devices_changed_.store(true);
      Wake();
    });
  }
  // The X server's own key presses, for the characters of the user's layout.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
    pacing_.SetRefresh(static_cast<std::int64_t>(kNanosecondsPerSecond /
                                                 static_cast<unsigned>(mode.refresh_rate)));
  }
  const std::uint32_t wake = SDL_RegisterEvents(1);
  {
    std::lock_guard lock(mailbox_.mutex);
    mailbox_.wake_event = wake == static_cast<std::uint32_t>(-1) ? 0 : wake;
  }
  // Nothing is presented yet: the program draws its first screen at once
  // and presents it before it waits, which is the window's first picture.
  return true;
}

void SdlHost::DestroyWindow() {
  device_watch_.reset();  // its thread wakes the window's wait: it goes first
  devices_changed_.store(false);
  pad_reading_ = PadReading{};
  {
    std::lock_guard lock(mailbox_.mutex);
    mailbox_.wake_event = 0;
  }
  screen_.Close();
  for (const std::int32_t id : controllers_) {
    SDL_GameControllerClose(SDL_GameControllerFromInstanceID(id));
  }
  controllers_.clear();
  pad_keys_ = PadKeys{};
  if (sdl_started_) {
    StopVideo();
    sdl_started_ = false;
  }
  keyboard_.Reset();
}

void SdlHost::CloseDisplay() {
  if (screen_.IsOpen()) Time([](auto& hook) { hook.Closing(); });
  DestroyWindow();
  memory_ = nullptr;
}

void SdlHost::Present() {
  if (memory_ == nullptr || !screen_.Present(*memory_)) return;
  Time([this](auto& hook) { hook.Presented(memory_->mode, memory_->version); });
  pacing_.Presented(static_cast<std::int64_t>(ElapsedNanoseconds()));
  ++presents_;
}

bool SdlHost::PresentDue() const {
  return pacing_.Due(static_cast<std::int64_t>(ElapsedNanoseconds()));
}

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
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // SDL has read the window system's lock keys again: NumLock is
          // what the user sees on the keyboard's light.
          keyboard_.ResyncNumLock();
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
          screen_.RedrawNeeded();
          break;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          screen_.SizeChanged();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      screen_.TargetsReset();
      break;
    case SDL_RENDER_DEVICE_RESET:
      screen_.DeviceReset();
      break;
    case SDL_KEYDOWN: {
      const SDL_KeyboardEvent& key = event.key;
      const char32_t character = press_character_;
      press_character_ = 0;
      if (IsAltEnter(key)) {
        // The host's own key: never passed to the program.
        if (key.repeat == 0) screen_.ToggleFullscreen();
        break;
      }
      if (IsKeyGoingDown(event)) {
        ++key_downs_;
        Time([&key](auto& hook) { hook.KeyDown(key.timestamp); });
      }
      const std::optional<PcKey> pc_key = PcKeyOf(key.keysym.scancode);
      if (!pc_key) break;
      const PcShiftState state = ShiftStateOf(key.keysym.mod);
      if (const auto word = keyboard_.KeyDown(*pc_key, state, key.repeat != 0, character)) {
        buffer_.Put(*word);  // dropped when the buffer is full
      }
      break;
    }
    case SDL_KEYUP: {
      const SDL_KeyboardEvent& key = event.key;
      // A release that SDL makes up when the focus goes is no real one.
      if (SDL_GetKeyboardFocus() != screen_.Window()) {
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
    case SDL_SYSWMEVENT:
      // SDL passes each X event on just before the key event it makes of it.
      if (event.syswm.msg != nullptr) {
        press_character_ = X11PressCharacter(*event.syswm.msg).value_or(0);
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // `which` is the device index here, an instance id everywhere else.
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        controllers_.push_back(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)));
        pad_reading_.SetPadsOpen(true);
        pad_reading_.Used(ElapsedNanoseconds());
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      for (const PadKey& key : pad_keys_.Take(event, ElapsedNanoseconds())) PadKeyEvent(key);
      const auto it = std::find(controllers_.begin(), controllers_.end(), event.cdevice.which);
      if (it != controllers_.end()) {
        SDL_GameControllerClose(SDL_GameControllerFromInstanceID(*it));
        controllers_.erase(it);
      }
      pad_reading_.SetPadsOpen(!controllers_.empty());
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: {
      const std::uint64_t now = ElapsedNanoseconds();
      const std::vector<PadKey> keys = pad_keys_.Take(event, now);
      // Only a change of the keys is use: a stick trembling within its
      // dead zone lets the pad rest.
      if (!keys.empty()) pad_reading_.Used(now);
      for (const PadKey& key : keys) PadKeyEvent(key);
      break;
    }
    default:
      break;  // the wake event and everything else only end a wait
  }
}

void SdlHost::PadKeyEvent(const PadKey& key) {
  if (key.down) ++key_downs_;
  if (const auto word = keyboard_.PadKey(key.key, key.down, key.repeat)) buffer_.Put(*word);
}

void SdlHost::ServePadRepeats() {
  if (!pad_keys_.AnyHeld()) return;
  for (const PadKey& key : pad_keys_.DueRepeats(ElapsedNanoseconds())) PadKeyEvent(key);
}

void SdlHost::ReadPadsIfDue() {
  // Called for every key of a flood: without a pad or a change it reads
  // neither the clock nor writes the flag.
  if (devices_changed_.load(std::memory_order_relaxed) && devices_changed_.exchange(false)) {
    pad_reading_.DevicesChanged(ElapsedNanoseconds());
  }
  const std::optional<std::uint64_t> due = pad_reading_.NextReadNs();
  if (!due) return;
  const std::uint64_t now = ElapsedNanoseconds();
  if (*due > now) return;
  // The open controllers' state into events, and SDL's look for devices
  // that came or went (by udev's monitor or its own inotify).
  SDL_GameControllerUpdate();
  pad_reading_.Read(now);
}

void SdlHost::ServeEvents() {
  CheckEndRequest();
  if (screen_.IsOpen()) {
    ReadPadsIfDue();
    SDL_Event event;
    while (screen_.IsOpen() && SDL_PollEvent(&event) != 0) HandleEvent(event);
    ServePadRepeats();
  }
  last_serve_ns_ = ElapsedNanoseconds();
}

void SdlHost::WaitAndServe(int timeout_ms) {
  CheckEndRequest();
  if (screen_.IsOpen()) {
    // A held pad key's next repeat ends the wait, as a key would, and so
    // does the controllers' next reading.
    for (const auto due_ns : {pad_keys_.NextRepeatNs(), pad_reading_.NextReadNs()}) {
      if (!due_ns) continue;
      const int until_due = MillisecondsUntil(ElapsedNanoseconds(), *due_ns);
      timeout_ms = timeout_ms < 0 ? until_due : std::min(timeout_ms, until_due);
    }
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
  return TakeKeyPaced(
      buffer_, pacing_, [this] { return static_cast<std::int64_t>(ElapsedNanoseconds()); },
      [this] { Present(); });
}

void SdlHost::TellWindowProblem(const std::string& line) const {
  // The window's lines are written as the program's, "varnholt: ...".
  constexpr std::string_view kProgram = "varnholt: ";
  if (!message_prefix_.empty() && std::string_view(line).starts_with(kProgram)) {
    std::fprintf(stderr, "%s%s\n", message_prefix_.c_str(), line.c_str() + kProgram.size());
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void SdlHost::SetWindowTitle(std::string title) {
  window_title_ = std::move(title);
  if (screen_.IsOpen()) SDL_SetWindowTitle(screen_.Window(), window_title_.c_str());
}

void SdlHost::Wake() {
  std::lock_guard lock(mailbox_.mutex);
  mailbox_.Wake();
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
    // Each byte is a redraw of a microsecond or so: the clock is read once
    // every few bytes, which keeps the window served and the presents
    // following within a fraction of a millisecond of when they fall due.
    if (--bytes_until_clock_ == 0) {
      bytes_until_clock_ = kBytesPerClockRead;
      if (ElapsedNanoseconds() - last_serve_ns_ >= kServeIntervalNs) {
        ServeEvents();
        if (PresentDue()) Present();
      }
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
      if (!screen_.IsOpen()) {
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

void SdlHost::HintAtMissingFile() {
  if (missing_file_.empty() || !missing_file_hint_) return;
  const auto hint = std::move(missing_file_hint_);
  missing_file_hint_ = nullptr;
  hint(missing_file_);
}

void SdlHost::WaitForPromptKey() {
  if (screen_.IsOpen()) {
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
  Time([](auto& hook) { hook.Ending(); });
  if (reader_ != nullptr) reader_->Stop();
  terminal_.Restore();
  signals_.Restore();
}

void SdlHost::Exit(int code) { throw ProgramExit{code}; }

std::unique_ptr<Host> MakeSdlHost(std::string directory, KeySource keys) {
  return std::make_unique<SdlHost>(std::move(directory), keys);
}

}  // namespace varnholt
