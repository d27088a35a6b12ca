// The device directory's watcher on a scratch directory: what wakes it, a
// directory that appears later, and its stop while its thread waits.
#include "host/device_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

// Counts the watcher's calls, which come on its thread.
class Calls {
 public:
  std::function<void()> Callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  // Whether the count passes `seen` within a few seconds; the new count.
  bool MoreThan(int seen, int& now) {
    std::unique_lock lock(mutex_);
    const bool more =
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return count_ > seen; });
    now = count_;
    return more;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

class DeviceWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "varnholt-devices-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(DeviceWatchTest, NodesComingGoingAndSetUpWakeIt) {
  const fs::path input = root_ / "input";
  fs::create_directory(input);
  std::ofstream(root_ / "staged").put('x');
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a node created", [&] { std::ofstream(input / "event3").put('x'); }},
      {"its permissions set", [&] { fs::permissions(input / "event3", fs::perms::owner_all); }},
      {"a node renamed into place", [&] { fs::rename(root_ / "staged", input / "js0"); }},
      {"a node removed", [&] { fs::remove(input / "event3"); }},
  };
  Calls calls;
  const DeviceWatch watch(input.string(), calls.Callback());
  int seen = 0;
  for (const Case& c : cases) {
    c.change();
    EXPECT_TRUE(calls.MoreThan(seen, seen)) << c.what;
  }
}

TEST_F(DeviceWatchTest, ADirectoryThatAppearsLaterIsWatchedFromThen) {
  const fs::path input = root_ / "input";
  Calls calls;
  const DeviceWatch watch(input.string(), calls.Callback());
  std::ofstream(root_ / "not-input").put('x');  // another name in the parent
  int seen = 0;
  fs::create_directory(input);
  ASSERT_TRUE(calls.MoreThan(seen, seen)) << "the directory appearing";
  std::ofstream(input / "event0").put('x');
  ASSERT_TRUE(calls.MoreThan(seen, seen)) << "a node in it";
  // Removed and made again: still watched.
  fs::remove_all(input);
  ASSERT_TRUE(calls.MoreThan(seen, seen)) << "the directory removed";
  fs::create_directory(input);
  std::ofstream(input / "event1").put('x');
  EXPECT_TRUE(calls.MoreThan(seen, seen)) << "a node in the new directory";
}

TEST_F(DeviceWatchTest, StopsWhileItsThreadWaits) {
  Calls calls;
  {
    // Neither the directory nor its parent exists: nothing to watch, and
    // still a clean start and stop.
    const DeviceWatch watch((root_ / "no" / "input").string(), calls.Callback());
  }
  const fs::path input = root_ / "input";
  fs::create_directory(input);
  {
    const DeviceWatch watch(input.string(), calls.Callback());
    std::ofstream(input / "event0").put('x');
    int seen = 0;
    ASSERT_TRUE(calls.MoreThan(0, seen));
    // The thread is back in its wait now: the destructor ends it (a hang
    // here is the test's time-out).
  }
}

}  // namespace
}  // namespace varnholt
