#include "host/libretro/turns.h"

#include <utility>

namespace varnholt {
namespace {

// A hint to the processor that this is a spin-wait.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  asm volatile("yield");
#endif
}

}  // namespace

Turns::~Turns() {
  if (!thread_.joinable()) return;
  {
    // A program that never had a turn does not run at all.
    const std::lock_guard lock(mutex_);
    if (!running_) {
      abandoned_ = true;
      turn_ = Turn::kProgram;
      changed_.notify_all();
    }
  }
  thread_.join();
}

void Turns::Start(std::function<void()> program) {
  thread_ = std::thread([this, program = std::move(program)] { ProgramThread(program); });
}

void Turns::ProgramThread(const std::function<void()>& program) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return turn_ == Turn::kProgram; });
    if (abandoned_) return;
    running_ = true;
  }
  program();
  const std::lock_guard lock(mutex_);
  ended_ = true;
  turn_ = Turn::kFrontEnd;
  changed_.notify_all();
}

Turns::Outcome Turns::Give(std::chrono::milliseconds budget) {
  {
    const std::lock_guard lock(mutex_);
    if (ended_) return Outcome::kEnded;
    if (turn_ == Turn::kFrontEnd) {
      turn_ = Turn::kProgram;
      changed_.notify_all();
    }
  }
  // A short spin for a short turn, then a sleep for a long one.
  const auto spin_until = std::chrono::steady_clock::now() + kSpin;
  while (turn_.load(std::memory_order_acquire) != Turn::kFrontEnd &&
         std::chrono::steady_clock::now() < spin_until) {
    SpinPause();
  }
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, budget, [this] { return turn_ == Turn::kFrontEnd; })) {
    return Outcome::kBusy;
  }
  return ended_ ? Outcome::kEnded : Outcome::kYielded;
}

bool Turns::Ended() {
  const std::lock_guard lock(mutex_);
  return ended_;
}

void Turns::Yield() {
  std::unique_lock lock(mutex_);
  turn_ = Turn::kFrontEnd;
  changed_.notify_all();
  changed_.wait(lock, [this] { return turn_ == Turn::kProgram; });
}

}  // namespace varnholt
