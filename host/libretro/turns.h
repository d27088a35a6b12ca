// Two threads that take turns: the front end's, which calls the core once a
// frame, and the program's, which runs the engine as it was written, from
// its start to its end, blocking in its waits. Only one of them runs at a
// time: the front end gives the program its turn and waits until the
// program gives it back at its next wait (or ends), so the two never touch
// the machine's state at once, and every hand-over orders what one wrote
// before what the other reads.
//
// A frame's turn is mostly a few microseconds of work, so the front end
// first spins a little while for the turn to come back, and only then
// sleeps: it then takes one wake-up of a sleeping thread a frame, not two.
//
// Implements: the program's thread started on its first turn, the turn given
// and yielded, the end, a turn that overruns its time (a read that blocks)
// left running until it yields. Lacks: ending a program that never yields
// (the host makes its blocking reads give way; see LibretroHost).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace varnholt {

class Turns {
 public:
  enum class Outcome {
    kYielded,  // the program waits for its next turn
    kEnded,    // the program has returned
    kBusy,     // the program still runs: its turn overran the time given
  };

  Turns() = default;
  Turns(const Turns&) = delete;
  Turns& operator=(const Turns&) = delete;
  // Joins the program's thread, which must have ended or never had a turn.
  ~Turns();

  // Front end: makes the program's thread, which waits for its first turn.
  void Start(std::function<void()> program);
  // Front end: gives the program its turn (unless it still has the last
  // one) and waits until it yields, ends, or `budget` has passed.
  Outcome Give(std::chrono::milliseconds budget);
  [[nodiscard]] bool Started() const { return thread_.joinable(); }
  // Front end, at any time: whether the program has returned.
  [[nodiscard]] bool Ended();

  // Program: gives the turn back and waits for the next one.
  void Yield();

 private:
  enum class Turn { kFrontEnd, kProgram };
  // How long the front end spins before it sleeps: longer than a walking
  // frame's turn, far shorter than a frame.
  static constexpr std::chrono::microseconds kSpin{200};
  void ProgramThread(const std::function<void()>& program);

  std::mutex mutex_;
  std::condition_variable changed_;
  // Written under the mutex; read without it by the front end's short spin.
  std::atomic<Turn> turn_ = Turn::kFrontEnd;
  bool running_ = false;  // the program has had its first turn
  bool ended_ = false;
  bool abandoned_ = false;  // ended before its first turn
  std::thread thread_;
};

}  // namespace varnholt
