// Two stacks on one thread that take turns: the front end's, which calls
// the core once a frame, and the program's, which runs the engine as it was
// written, from its start to its end, in its waits. The front end gives the
// program its turn by switching to the program's stack; the program gives
// it back at its next wait by switching back. No second thread runs: a
// turn costs two swapcontext calls (about a microsecond both ways, most of
// it the signal mask's two system calls), and the program's picture is
// made in the cache that drew it.
//
// The program's stack is 1 MiB, backed only where it is touched, with a
// guard page below it, so a runaway recursion faults instead of writing
// over the heap. The engine's deepest use of it, its error report's prompt
// included, is two pages, in the sanitizer's build too. With AddressSanitizer each switch is
// announced to it, so it knows which stack is live.
//
// Implements: the program started on its first turn, the turn given and
// yielded, the end (the program's function returned). Lacks: ending a
// program that never yields, which never happens: the host's waits all
// yield and its files are in memory (see LibretroHost).
#pragma once

#include <ucontext.h>

#include <cstddef>
#include <functional>

namespace varnholt {

class Turns {
 public:
  enum class Outcome {
    kYielded,  // the program waits for its next turn
    kEnded,    // the program has returned
  };

  Turns() = default;
  Turns(const Turns&) = delete;
  Turns& operator=(const Turns&) = delete;
  // Frees the program's stack, which must have ended or never had a turn:
  // what is left on it is not unwound.
  ~Turns();

  // Front end: makes the program's stack; the program runs on its first
  // turn. An exception must not leave `program`.
  void Start(std::function<void()> program);
  // Front end: runs the program until it yields or ends.
  Outcome Give();
  [[nodiscard]] bool Started() const { return stack_ != nullptr; }
  [[nodiscard]] bool Ended() const { return ended_; }

  // Program: gives the turn back and waits for the next one.
  void Yield();

 private:
  static constexpr std::size_t kStackBytes = std::size_t{1} << 20U;
  struct Context {
    ucontext_t context{};
  };
  static void Launch(unsigned high, unsigned low);
  // The program's first frame: runs it, marks the end, switches back.
  [[noreturn]] static void Entry(Turns* self);
  // Switches from `from` to `to`, telling the sanitizer of the stack to
  // come; `exiting` when `from` is never switched to again.
  void Switch(Context& from, Context& to, const void* to_bottom, std::size_t to_size, bool exiting);

  std::function<void()> program_;
  void* mapping_ = nullptr;  // the guard page and the stack
  void* stack_ = nullptr;
  Context front_end_;
  Context program_context_;
  bool ended_ = false;
  // The front end's stack, as the sanitizer reported it at the first switch.
  const void* front_end_bottom_ = nullptr;
  std::size_t front_end_size_ = 0;
};

}  // namespace varnholt
