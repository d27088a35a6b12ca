// The SDL host with its window, under a real X display (Xvfb will do):
// what the window shows, the keys that arrive through X, the host's own
// keys, and the waits. Skipped when there is no display. The tests take a
// lock file so that parallel test processes do not fight over the focus.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "host/frame.h"
#include "host/sdl_host.h"
#include "host/sdl_video.h"
#include "tests/host/sdl_host_probe.h"

namespace varnholt {

// x11_window_fixture.cpp
unsigned long X11WindowOf(SDL_Window* window);
unsigned long RootWindowOf(SDL_Window* window);
void IgnoreSystemLibraryLeaks(bool ignore);

namespace {

int end_requests = 0;
void CountEndRequest() { ++end_requests; }

bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

class SdlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    // One lock per X server: test runs on other servers do not wait.
    std::string server = display;
    for (char& c : server) {
      if (c == ':' || c == '/') c = '_';
    }
    const std::string lock_name = "/tmp/varnholt-window-tests-" + server + ".lock";
    lock_ = open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Bounded, so that a test process left hanging cannot stall the rest.
    for (int i = 0; lock_ >= 0 && i < 600 && flock(lock_, LOCK_EX | LOCK_NB) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    IgnoreSystemLibraryLeaks(true);
    ignoring_leaks_ = true;
    memory_.mode = 0;
    const std::string title = "window test";
    for (std::size_t i = 0; i < title.size(); ++i) {
      memory_.text[2 * (80 + i)] = static_cast<std::uint8_t>(title[i]);
      memory_.text[2 * (80 + i) + 1] = 0x1F;
    }
    host_ = std::make_unique<SdlHost>();
    ASSERT_TRUE(host_->OpenDisplay(memory_)) << SDL_GetError();
    end_requests = 0;
    host_->SetEndRequestHandler(&CountEndRequest);
  }
  void TearDown() override {
    host_.reset();
    if (ignoring_leaks_) IgnoreSystemLibraryLeaks(false);
    if (lock_ >= 0) close(lock_);
  }

  [[nodiscard]] unsigned long WindowId() const { return X11WindowOf(SdlHostProbe::Window(*host_)); }

  void Focus() {
    const std::string command = "xdotool windowfocus --sync " + std::to_string(WindowId());
    ASSERT_EQ(std::system(command.c_str()), 0);
    host_->WaitForKeyDown(host_->TickCount() + 2);  // let the focus event arrive
  }

  static void Xdotool(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
  }

  // The next key word within about two seconds.
  std::optional<KeyWord> NextKey() {
    const std::uint64_t give_up = host_->TickCount() + 36;
    while (host_->TickCount() < give_up) {
      if (const auto key = host_->TakeKey()) return key;
      host_->WaitForKeyDown(host_->TickCount() + 2);
    }
    return std::nullopt;
  }

  // The window's pixels as the X server has them.
  std::vector<std::uint32_t> Screenshot(int& width, int& height) const {
    const std::string path = "/tmp/varnholt-window-test-" + std::to_string(getpid()) + ".ppm";
    const std::string command =
        "import -window " + std::to_string(WindowId()) + " -depth 8 ppm:" + path + " 2>/dev/null";
    std::vector<std::uint32_t> pixels;
    if (std::system(command.c_str()) != 0) return pixels;
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    file >> magic >> width >> height >> maxval;
    file.get();
    const std::string data((std::istreambuf_iterator<char>(file)), {});
    std::remove(path.c_str());
    if (magic != "P6" || maxval != 255) return pixels;
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (data.size() < 3 * count) return pixels;
    pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      pixels[i] = 0xFF000000U |
                  static_cast<std::uint32_t>(static_cast<unsigned char>(data[3 * i])) << 16 |
                  static_cast<std::uint32_t>(static_cast<unsigned char>(data[3 * i + 1])) << 8 |
                  static_cast<unsigned char>(data[3 * i + 2]);
    }
    return pixels;
  }

  // Whether the window shows the logical frame, scaled by a whole factor,
  // centred (the smaller half of the spare room left and above), with black
  // all round.
  ::testing::AssertionResult ShowsTheMemory() {
    const std::vector<std::uint32_t> expected = RenderLogicalFrame(memory_);
    std::string why;
    for (int attempt = 0; attempt < 20; ++attempt) {
      int width = 0;
      int height = 0;
      const auto shot = Screenshot(width, height);
      if (shot.empty()) return ::testing::AssertionFailure() << "no screenshot";
      const int scale = std::min(width / kLogicalWidth, height / kLogicalHeight);
      const int left = (width - scale * kLogicalWidth) / 2;
      const int top = (height - scale * kLogicalHeight) / 2;
      std::size_t wrong = 0;
      std::size_t wrong_border = 0;
      std::string first_wrong;
      if (scale < 1) {
        why = "window " + std::to_string(width) + "x" + std::to_string(height);
      } else {
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            const std::uint32_t got = shot[static_cast<std::size_t>(y * width + x)];
            const int lx = x - left;
            const int ly = y - top;
            if (lx < 0 || ly < 0 || lx >= scale * kLogicalWidth || ly >= scale * kLogicalHeight) {
              if (got != 0xFF000000U && wrong_border++ == 0 && first_wrong.empty()) {
                first_wrong = " (first at " + std::to_string(x) + "," + std::to_string(y) + ")";
              }
              continue;
            }
            const auto at = static_cast<std::size_t>((ly / scale) * kLogicalWidth + lx / scale);
            if (got != expected[at] && wrong++ == 0 && first_wrong.empty()) {
              first_wrong = " (first at " + std::to_string(x) + "," + std::to_string(y) + ")";
            }
          }
        }
        if (wrong == 0 && wrong_border == 0) return ::testing::AssertionSuccess();
        why = std::to_string(wrong) + " pixels differ, " + std::to_string(wrong_border) +
              " of the letterbox are not black, in " + std::to_string(width) + "x" +
              std::to_string(height) + first_wrong;
      }
      host_->WaitForKeyDown(host_->TickCount() + 1);
    }
    return ::testing::AssertionFailure() << why;
  }

  int lock_ = -1;
  bool ignoring_leaks_ = false;
  DisplayMemory memory_;
  std::unique_ptr<SdlHost> host_;
};

TEST_F(SdlWindow, OpensShownResizableAtAWholeFactor) {
  SDL_Window* window = SdlHostProbe::Window(*host_);
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "varnholt");
  const std::uint32_t flags = SDL_GetWindowFlags(window);
  EXPECT_NE(flags & SDL_WINDOW_SHOWN, 0U);
  EXPECT_NE(flags & SDL_WINDOW_RESIZABLE, 0U);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width % kLogicalWidth, 0);
  EXPECT_EQ(width / kLogicalWidth, height / kLogicalHeight);
  EXPECT_EQ(height % kLogicalHeight, 0);
}

TEST_F(SdlWindow, ShowsTheTextPageAndThenThePlane) {
  if (!HaveTool("import")) GTEST_SKIP() << "no import (imagemagick)";
  EXPECT_TRUE(ShowsTheMemory());

  memory_.mode = 13;
  for (std::size_t i = 0; i < memory_.plane.size(); ++i) {
    memory_.plane[i] = static_cast<std::uint8_t>((i % 320) / 20 + 16 * ((i / 320) / 25));
  }
  for (std::size_t i = 0; i < memory_.palette.size(); ++i) {
    memory_.palette[i] = static_cast<std::uint8_t>((i * 5) & 63);
  }
  ++memory_.version;
  EXPECT_FALSE(host_->TakeKey());  // idle: presents
  EXPECT_TRUE(ShowsTheMemory());

  // A small change, as a step of the walk makes: only it is drawn again.
  for (std::size_t y = 150; y < 163; ++y) {
    for (std::size_t x = 301; x < 320; ++x) memory_.plane[y * 320 + x] = 4;
  }
  ++memory_.version;
  EXPECT_FALSE(host_->TakeKey());
  EXPECT_TRUE(ShowsTheMemory());
}

// Every route to the window, in a window that is no whole multiple of the
// picture: the server has no direct rendering under Xvfb, so by default the
// host scales into a shared-memory image of its own; SDL_FRAMEBUFFER_
// ACCELERATION set by the user makes it use SDL's window surface, and
// SDL_RENDER_DRIVER SDL's renderer. On each, the plane whole, then a change
// in squares cut by the plane's right and bottom edges and one inside (the
// parts a step sends alone), then the text page.
TEST_F(SdlWindow, EveryRouteShowsTheMemoryLetterboxed) {
  if (!HaveTool("import")) GTEST_SKIP() << "no import (imagemagick)";
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  Saved saved[] = {{"SDL_RENDER_DRIVER", false, ""}, {"SDL_FRAMEBUFFER_ACCELERATION", false, ""}};
  for (Saved& s : saved) {
    const char* value = std::getenv(s.name);
    s.set = value != nullptr;
    s.value = s.set ? value : "";
  }
  const bool chosen_by_host = !saved[0].set && !saved[1].set;
  struct Route {
    const char* render_driver;
    const char* framebuffer_acceleration;
    const char* name;  // when the host chooses
  };
  const Route routes[] = {
      {nullptr, nullptr, "surface"}, {nullptr, "0", "surface"}, {"opengl", nullptr, "opengl"}};
  for (const Route& route : routes) {
    SCOPED_TRACE(std::string("SDL_RENDER_DRIVER=") +
                 (route.render_driver ? route.render_driver : "") +
                 " SDL_FRAMEBUFFER_ACCELERATION=" +
                 (route.framebuffer_acceleration ? route.framebuffer_acceleration : ""));
    host_->CloseDisplay();
    for (int i = 0; i < 2; ++i) {
      const char* value = i == 0 ? route.render_driver : route.framebuffer_acceleration;
      if (value != nullptr) {
        setenv(saved[i].name, value, 1);
      } else if (saved[i].set) {
        setenv(saved[i].name, saved[i].value.c_str(), 1);
      } else {
        unsetenv(saved[i].name);
      }
    }
    memory_.mode = 13;
    for (std::size_t i = 0; i < memory_.plane.size(); ++i) {
      memory_.plane[i] = static_cast<std::uint8_t>((i % 320) ^ (i / 320));
    }
    for (std::size_t i = 0; i < memory_.palette.size(); ++i) {
      memory_.palette[i] = static_cast<std::uint8_t>((i * 7) & 63);
    }
    ++memory_.version;
    ASSERT_TRUE(host_->OpenDisplay(memory_));
    if (route.render_driver != nullptr) {
      EXPECT_EQ(SdlHostProbe::Screen(*host_).Route(), PresentRoute::kRenderer);
      EXPECT_EQ(SdlHostProbe::Screen(*host_).RouteName(), route.render_driver);
    } else if (chosen_by_host && !XServerHasDirectRendering(SdlHostProbe::Window(*host_))) {
      EXPECT_EQ(SdlHostProbe::Screen(*host_).Route(), PresentRoute::kSurface);
      EXPECT_EQ(SdlHostProbe::Screen(*host_).RouteName(), route.name);
    }
    SDL_SetWindowSize(SdlHostProbe::Window(*host_), 2 * kLogicalWidth + 37,
                      2 * kLogicalHeight + 91);
    for (int i = 0; i < 5; ++i) host_->WaitForKeyDown(host_->TickCount() + 1);
    EXPECT_TRUE(ShowsTheMemory());
    for (std::size_t y = 0; y < 200; ++y) {
      for (std::size_t x = 0; x < 320; ++x) {
        const bool edge = (x >= 317 && y < 9) || (y >= 197 && x < 11);
        const bool inside = x >= 150 && x < 157 && y >= 60 && y < 75;
        if (edge || inside) memory_.plane[y * 320 + x] = static_cast<std::uint8_t>(200 + x % 7);
      }
    }
    ++memory_.version;
    EXPECT_FALSE(host_->TakeKey());  // idle: presents
    EXPECT_TRUE(ShowsTheMemory());
    memory_.mode = 0;
    ++memory_.version;
    EXPECT_FALSE(host_->TakeKey());
    EXPECT_TRUE(ShowsTheMemory());
  }
  for (const Saved& s : saved) {
    if (s.set) {
      setenv(s.name, s.value.c_str(), 1);
    } else {
      unsetenv(s.name);
    }
  }
}

// The PC's Ctrl+NumLock is Pause and leaves NumLock alone; X toggles its own
// NumLock. The host keeps the PC's until the window gains the focus again.
TEST_F(SdlWindow, CtrlNumLockLeavesTheKeypadAloneUntilTheFocusReturns) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "no xdotool";
  Focus();
  Xdotool("key KP_Up");
  const auto first = NextKey();
  ASSERT_TRUE(first);
  Xdotool("keydown Control_L key Num_Lock keyup Control_L");
  Xdotool("key KP_Up");
  const auto second = NextKey();
  Xdotool("key ctrl+c");  // a key whose word is known: nothing came in between
  const auto marker = NextKey();
  // The focus goes to the root window and comes back: X's NumLock counts.
  Xdotool("windowfocus --sync " + std::to_string(RootWindowOf(SdlHostProbe::Window(*host_))));
  host_->WaitForKeyDown(host_->TickCount() + 2);
  Focus();
  Xdotool("key KP_Up");
  const auto third = NextKey();
  Xdotool("key Num_Lock");  // X's NumLock back as it was
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first) << "Ctrl+NumLock changed the keypad";
  EXPECT_EQ(marker, KeyWord{0x2E03});
  ASSERT_TRUE(third);
  EXPECT_EQ(*third, *first == 0x4838 ? 0x4800 : 0x4838) << "the focus did not bring X's NumLock";
}

TEST_F(SdlWindow, KeysArriveAsTheBiosGivesThem) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "no xdotool";
  Focus();
  struct Step {
    const char* keys;
    KeyWord word;
  };
  const Step steps[] = {
      {"a", 0x1E61},         {"shift+a", 0x1E41},  {"ctrl+c", 0x2E03},    {"alt+x", 0x2D00},
      {"Escape", 0x011B},    {"F1", 0x3B00},       {"shift+F12", 0x8800}, {"Up", 0x48E0},
      {"ctrl+Left", 0x73E0}, {"KP_Enter", 0xE00D}, {"8", 0x0938},
  };
  for (const Step& step : steps) {
    Xdotool(std::string("key ") + step.keys);
    const auto word = NextKey();
    ASSERT_TRUE(word) << step.keys;
    EXPECT_EQ(*word, step.word) << step.keys;
  }
}

// X reports the keypad's keys by the same keycode whatever NumLock says; the
// host reads NumLock from each event.
TEST_F(SdlWindow, KeypadFollowsNumLock) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "no xdotool";
  Focus();
  Xdotool("key KP_Up");
  auto first = NextKey();
  ASSERT_TRUE(first);
  Xdotool("key Num_Lock");
  Xdotool("key KP_Up");
  auto second = NextKey();
  ASSERT_TRUE(second);
  Xdotool("key Num_Lock");  // back as it was
  // One of the two had NumLock on, the other off.
  const bool on_first = *first == 0x4838;
  EXPECT_EQ(*first, on_first ? 0x4838 : 0x4800);
  EXPECT_EQ(*second, on_first ? 0x4800 : 0x4838);
}

TEST_F(SdlWindow, LoneModifierIsAKeyDownWithoutAKey) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "no xdotool";
  Focus();
  const std::uint64_t before = SdlHostProbe::KeyDowns(*host_);
  std::thread presser([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(std::system("xdotool key shift"), 0);
  });
  const std::uint64_t give_up = host_->TickCount() + 90;
  host_->WaitForKeyDown(give_up);
  presser.join();
  EXPECT_LT(host_->TickCount(), give_up) << "the key ended the wait";
  EXPECT_GT(SdlHostProbe::KeyDowns(*host_), before);
  EXPECT_FALSE(host_->TakeKey());
}

TEST_F(SdlWindow, AltEnterTogglesFullscreenAndIsNoKey) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "no xdotool";
  Focus();
  Xdotool("key alt+Return");
  for (int i = 0;
       i < 20 && (SDL_GetWindowFlags(SdlHostProbe::Window(*host_)) & SDL_WINDOW_FULLSCREEN) == 0;
       ++i) {
    EXPECT_FALSE(host_->TakeKey());
    host_->WaitForKeyDown(host_->TickCount() + 1);
  }
  EXPECT_NE(SDL_GetWindowFlags(SdlHostProbe::Window(*host_)) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0U);
  Xdotool("key a");
  EXPECT_EQ(NextKey(), KeyWord{0x1E61}) << "nothing came before the next key";
}

TEST_F(SdlWindow, PromptDiscardsTypeAheadAndTakesTheNextKey) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "no xdotool";
  Focus();
  const std::uint64_t before = SdlHostProbe::KeyDowns(*host_);
  Xdotool("key a");
  while (SdlHostProbe::KeyDowns(*host_) == before) host_->WaitForKeyDown(host_->TickCount() + 2);
  std::thread presser([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(std::system("xdotool key b c"), 0);
  });
  host_->WaitForPromptKey();
  presser.join();
  // 'a' was typed ahead and discarded, 'b' ended the wait; only 'c' is left.
  EXPECT_EQ(NextKey(), KeyWord{0x2E63});
  EXPECT_FALSE(host_->TakeKey());
}

TEST_F(SdlWindow, CloseButtonIsTheNormalEnd) {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(SdlHostProbe::Window(*host_));
  SDL_PushEvent(&close);
  EXPECT_THROW(host_->TakeKey(), ProgramExit);
  EXPECT_EQ(end_requests, 1);
}

// Standard input on a pipe filled by a thread, for floods of redirected
// bytes while the window is open. The host's reader thread drains the pipe
// on its own, so the writer finishes whatever the test reads.
class PipeFlood {
 public:
  explicit PipeFlood(std::size_t bytes) {
    if (pipe(pipe_) != 0) return;
    saved_stdin_ = dup(0);
    dup2(pipe_[0], 0);
    writer_ = std::thread([this, bytes] {
      const std::string data(bytes, '6');
      std::size_t done = 0;
      while (done < data.size()) {
        const ssize_t n = write(pipe_[1], data.data() + done, data.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      close(pipe_[1]);
    });
  }
  PipeFlood(const PipeFlood&) = delete;
  PipeFlood& operator=(const PipeFlood&) = delete;
  // Call after the host is gone, so that its reader no longer reads fd 0.
  ~PipeFlood() {
    if (writer_.joinable()) writer_.join();
    if (saved_stdin_ >= 0) {
      dup2(saved_stdin_, 0);
      close(saved_stdin_);
    }
    if (pipe_[0] >= 0) close(pipe_[0]);
  }
  [[nodiscard]] bool Ready() const { return saved_stdin_ >= 0; }

 private:
  int pipe_[2] = {-1, -1};
  int saved_stdin_ = -1;
  std::thread writer_;
};

// About a microsecond of the program's own work per byte, as a redraw takes.
void WorkAMicrosecond() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(1);
  while (std::chrono::steady_clock::now() < until) {
  }
}

TEST_F(SdlWindow, AFloodOfRedirectedBytesIsPresentedAtMostOncePerRefresh) {
  constexpr std::size_t kBytes = 150'000;
  PipeFlood flood(kBytes);
  ASSERT_TRUE(flood.Ready());
  SDL_DisplayMode mode{};
  const std::int64_t refresh_ns = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0
                                      ? 1'000'000'000 / mode.refresh_rate
                                      : 16'666'667;
  const int presents_before = SdlHostProbe::Presents(*host_);
  const auto start = std::chrono::steady_clock::now();
  std::size_t read = 0;
  while (const auto byte = host_->ReadStdinByte()) {
    ++read;
    memory_.text[0] = static_cast<std::uint8_t>(*byte + read % 2);  // a new screen each byte
    ++memory_.version;
    WorkAMicrosecond();
  }
  const auto elapsed_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
  const int presents = SdlHostProbe::Presents(*host_) - presents_before;
  host_.reset();
  EXPECT_EQ(read, kBytes);
  EXPECT_GE(presents, 2) << "the screen follows the keys while they flow, in "
                         << elapsed_ns / 1'000'000 << " ms";
  EXPECT_LE(presents, elapsed_ns / refresh_ns + 1)
      << "presents in " << elapsed_ns / 1'000'000 << " ms";
}

TEST_F(SdlWindow, CloseButtonEndsAFloodOfRedirectedBytes) {
  constexpr std::size_t kBytes = 200'000;
  PipeFlood flood(kBytes);
  ASSERT_TRUE(flood.Ready());
  std::size_t read = 0;
  bool ended = false;
  try {
    while (host_->ReadStdinByte()) {
      if (++read == 1000) {
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = SDL_GetWindowID(SdlHostProbe::Window(*host_));
        SDL_PushEvent(&close);
      }
      WorkAMicrosecond();
    }
  } catch (const ProgramExit& exit) {
    ended = exit.code == 0;
  }
  host_.reset();
  EXPECT_TRUE(ended) << "all " << read << " bytes read, the close never served";
  EXPECT_EQ(end_requests, 1);
  EXPECT_LT(read, kBytes);
}

// A game controller plugged in while the window is open (SDL's virtual
// one: no device node is needed), read by the host itself on its timer.
TEST_F(SdlWindow, AControllerPluggedInLaterWalksThroughTheWait) {
  const char* auto_update = SDL_GetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);
  ASSERT_NE(auto_update, nullptr);
  EXPECT_STREQ(auto_update, "0") << "SDL reads the controllers in its own event pump";
  EXPECT_EQ(SdlHostProbe::NextPadReadNs(*host_), std::nullopt) << "reads without a pad";
  SDL_VirtualJoystickDesc pad{};
  pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  pad.naxes = SDL_CONTROLLER_AXIS_MAX;
  pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  pad.name = "window test pad";
  const int index = SDL_JoystickAttachVirtualEx(&pad);
  ASSERT_GE(index, 0) << SDL_GetError();
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  host_->WaitForKeyDown(host_->TickCount() + 2);  // the host opens it
  ASSERT_EQ(SdlHostProbe::Controllers(*host_), 1U);
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
  ASSERT_NE(joystick, nullptr) << "not opened by the host";
  EXPECT_NE(SdlHostProbe::NextPadReadNs(*host_), std::nullopt);

  struct Press {
    SDL_GameControllerButton button;
    KeyWord word;
  };
  const Press presses[] = {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0736},
                           {SDL_CONTROLLER_BUTTON_A, 0x3920},
                           {SDL_CONTROLLER_BUTTON_START, 0x011B}};
  for (const Press& press : presses) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, press.button, SDL_PRESSED), 0);
    // Only the host's reading turns the press into an event: the wait,
    // with nothing else to end it, ends at the key.
    const std::uint64_t give_up = host_->TickCount() + 36;
    const std::uint64_t downs = SdlHostProbe::KeyDowns(*host_);
    host_->WaitForKeyDown(give_up);
    EXPECT_LT(host_->TickCount(), give_up) << press.word;
    EXPECT_EQ(SdlHostProbe::KeyDowns(*host_), downs + 1) << press.word;
    EXPECT_EQ(host_->TakeKey(), std::optional<KeyWord>{press.word});
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, press.button, SDL_RELEASED), 0);
  }
  // Unplugged: the host closes it and stops reading.
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  host_->WaitForKeyDown(host_->TickCount() + 2);
  EXPECT_EQ(SdlHostProbe::Controllers(*host_), 0U);
  EXPECT_EQ(SdlHostProbe::NextPadReadNs(*host_), std::nullopt);
  EXPECT_FALSE(host_->TakeKey());
}

TEST_F(SdlWindow, CloseDisplayAndOpenAgain) {
  host_->CloseDisplay();
  EXPECT_FALSE(host_->DisplayOpen());
  EXPECT_FALSE(host_->TakeKey());
  ASSERT_TRUE(host_->OpenDisplay(memory_));
  EXPECT_TRUE(host_->DisplayOpen());
}

}  // namespace
}  // namespace varnholt
