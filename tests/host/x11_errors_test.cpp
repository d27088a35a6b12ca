// SDL wakes its event wait with a message sent to the window through a
// second X connection; when the window is destroyed right after the event
// that ended the program, the server can answer that message with BadWindow,
// and Xlib's default handler would end the process with exit code 1. That
// one error is dropped; every other X error reaches the handler found.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "host/sdl_host.h"
#include "host/sdl_x11_errors.h"
#include "tests/host/x11_errors_fixture.h"

namespace varnholt {

void IgnoreSystemLibraryLeaks(bool ignore);  // x11_window_fixture.cpp

namespace {

class XErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    IgnoreSystemLibraryLeaks(true);
    ignoring_leaks_ = true;
  }
  void TearDown() override {
    if (ignoring_leaks_) IgnoreSystemLibraryLeaks(false);
  }
  bool ignoring_leaks_ = false;
};

TEST_F(XErrors, TheLateWakeUpsErrorIsDroppedAndOthersPassOn) {
  const auto counts = ProvokeBadWindowErrors(&IgnoreLateWakeUpErrors, &RestoreXErrorHandler);
  if (!counts) GTEST_SKIP() << "no Xlib connection";
  EXPECT_EQ(counts->send_event, 0);
  EXPECT_EQ(counts->map_window, 1);
  EXPECT_EQ(counts->other, 0);
  EXPECT_TRUE(counts->recorder_back);
}

TEST_F(XErrors, WithoutTheHandlerTheProbeSeesBoth) {
  const auto counts = ProvokeBadWindowErrors([] {}, [] {});
  if (!counts) GTEST_SKIP() << "no Xlib connection";
  EXPECT_EQ(counts->send_event, 1);
  EXPECT_EQ(counts->map_window, 1);
}

// The host's own window: SDL chains its handler to ours while it runs and
// gives ours back when it shuts down, before it closes its connections.
TEST_F(XErrors, WhileTheHostsWindowIsOpen) {
  DisplayMemory memory;
  std::unique_ptr<SdlHost> host;
  const auto counts = ProvokeBadWindowErrors(
      [&] {
        host = std::make_unique<SdlHost>();
        ASSERT_TRUE(host->OpenDisplay(memory)) << SDL_GetError();
      },
      [&] { host.reset(); });
  if (!counts) GTEST_SKIP() << "no Xlib connection";
  EXPECT_EQ(counts->send_event, 0);
  EXPECT_EQ(counts->map_window, 1);
  EXPECT_EQ(counts->other, 0);
  EXPECT_TRUE(counts->recorder_back);
}

}  // namespace
}  // namespace varnholt
