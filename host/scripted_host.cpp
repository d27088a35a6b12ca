// The scripted host for tests. Implements: the virtual clock, the queued keys
// and key-downs, the strings for standard input and output. Lacks: real
// time and any window.
#include "host/scripted_host.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "host/posix_files.h"

namespace varnholt {

ScriptedHost::ScriptedHost(std::string directory)
    : files_(std::make_unique<PosixFiles>(std::move(directory))) {}

ScriptedHost::ScriptedHost(MemoryFiles::Entries files)
    : files_(std::make_unique<MemoryFiles>(std::move(files))) {}

void ScriptedHost::QueueKey(KeyWord key) { buffer_.Put(key); }

void ScriptedHost::KeyDownAt(std::uint64_t tick, std::optional<KeyWord> key) {
  events_.push_back({tick, false, key});
}

void ScriptedHost::CloseRequestAt(std::uint64_t tick) { events_.push_back({tick, true, {}}); }

void ScriptedHost::SetStdin(std::string bytes) {
  stdin_ = std::move(bytes);
  stdin_position_ = 0;
}

bool ScriptedHost::OpenDisplay(const DisplayMemory& memory) {
  if (!display_available_) return false;
  memory_ = &memory;
  presented_version_ = ~std::uint64_t{0};  // new memory: its first state is news
  return true;
}

void ScriptedHost::CloseDisplay() {
  if (memory_ != nullptr) display_closed_ = true;
  memory_ = nullptr;
}

void ScriptedHost::Present() {
  if (memory_ == nullptr || memory_->version == presented_version_) return;
  presented_version_ = memory_->version;
  ++presents_;
}

void ScriptedHost::Deliver(const Event& event) {
  if (event.close) {
    RequestEnd();
    Exit(0);  // no handler installed: end all the same
  }
  if (event.key) buffer_.Put(*event.key);
}

bool ScriptedHost::DeliverDue() {
  bool key_down = false;
  while (!events_.empty() && events_.front().tick <= now_) {
    const Event event = events_.front();
    events_.pop_front();
    if (!event.close) key_down = true;
    Deliver(event);
  }
  return key_down;
}

std::optional<KeyWord> ScriptedHost::TakeKey() {
  DeliverDue();
  if (buffer_.Empty()) {
    Present();
    return std::nullopt;
  }
  return buffer_.Take();
}

void ScriptedHost::WaitForEvent() {
  Present();
  if (events_.empty()) throw ScriptEnded{};
  now_ = std::max(now_, events_.front().tick);
  DeliverDue();
}

std::optional<std::uint8_t> ScriptedHost::ReadStdinByte() {
  DeliverDue();
  if (!stdin_ || stdin_position_ >= stdin_->size()) return std::nullopt;
  return static_cast<std::uint8_t>((*stdin_)[stdin_position_++]);
}

void ScriptedHost::WaitForKeyDown(std::optional<std::uint64_t> until_tick) {
  DeliverDue();  // keys that came before the call do not end the wait
  Present();
  const std::uint64_t start = now_;
  if (!events_.empty() && (!until_tick || events_.front().tick < *until_tick)) {
    now_ = std::max(now_, events_.front().tick);
    const Event event = events_.front();
    events_.pop_front();
    Deliver(event);
  } else if (until_tick) {
    now_ = std::max(now_, *until_tick);
  } else {
    throw ScriptEnded{};
  }
  last_wait_ticks_ = now_ - start;
}

void ScriptedHost::WaitForPromptKey() {
  Present();
  ++prompt_waits_;
  if (memory_ != nullptr) prompt_screen_ = *memory_;
  DeliverDue();
  buffer_.Clear();
  // Any key going down after the discard ends the wait; it is not kept.
  if (events_.empty()) throw ScriptEnded{};
  const Event event = events_.front();
  events_.pop_front();
  now_ = std::max(now_, event.tick);
  if (event.close) Deliver(event);
}

void ScriptedHost::Exit(int code) { throw ProgramExit{code}; }

}  // namespace varnholt
