#include "host/libretro/turns.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define VARNHOLT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNHOLT_ASAN 1
#endif
#endif
#ifdef VARNHOLT_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace varnholt {
namespace {

std::size_t PageBytes() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

}  // namespace

Turns::~Turns() {
  if (mapping_ != nullptr) ::munmap(mapping_, kStackBytes + PageBytes());
}

void Turns::Start(std::function<void()> program) {
  program_ = std::move(program);
  // The stack's pages are only backed once the program touches them; the
  // lowest page stays inaccessible, the guard below a stack that grows down.
  const std::size_t guard = PageBytes();
  void* mapping = ::mmap(nullptr, kStackBytes + guard, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  if (::mprotect(mapping, guard, PROT_NONE) != 0) {
    ::munmap(mapping, kStackBytes + guard);
    throw std::bad_alloc();
  }
  mapping_ = mapping;
  stack_ = static_cast<char*>(mapping) + guard;
  getcontext(&program_context_.context);
  program_context_.context.uc_stack.ss_sp = stack_;
  program_context_.context.uc_stack.ss_size = kStackBytes;
  program_context_.context.uc_link = nullptr;  // Entry never returns: it switches back
  // makecontext passes ints only: the object's address in two halves.
  const auto self = reinterpret_cast<std::uintptr_t>(this);
  makecontext(&program_context_.context, reinterpret_cast<void (*)()>(&Turns::Launch), 2,
              static_cast<unsigned>(static_cast<std::uint64_t>(self) >> 32U),
              static_cast<unsigned>(self & 0xFFFF'FFFFU));
}

void Turns::Launch(unsigned high, unsigned low) {
  Entry(reinterpret_cast<Turns*>((static_cast<std::uintptr_t>(high) << 32U) | std::uintptr_t{low}));
}

void Turns::Entry(Turns* self) {
#ifdef VARNHOLT_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &self->front_end_bottom_, &self->front_end_size_);
#endif
  // Nothing above this frame can catch: an exception that gets here ends
  // the process, as it would end it at the top of a thread.
  try {
    self->program_();
  } catch (...) {
    std::terminate();
  }
  self->ended_ = true;
  self->Switch(self->program_context_, self->front_end_, self->front_end_bottom_,
               self->front_end_size_, true);
  std::terminate();  // never switched to again
}

void Turns::Switch(Context& from, Context& to, [[maybe_unused]] const void* to_bottom,
                   [[maybe_unused]] std::size_t to_size, [[maybe_unused]] bool exiting) {
#ifdef VARNHOLT_ASAN
  void* saved = nullptr;
  __sanitizer_start_switch_fiber(exiting ? nullptr : &saved, to_bottom, to_size);
#endif
  swapcontext(&from.context, &to.context);
#ifdef VARNHOLT_ASAN
  // Back on `from`'s stack: the stack switched away from is the other one.
  const void* other_bottom = nullptr;
  std::size_t other_size = 0;
  __sanitizer_finish_switch_fiber(saved, &other_bottom, &other_size);
  if (&from == &program_context_) {
    front_end_bottom_ = other_bottom;
    front_end_size_ = other_size;
  }
#endif
}

Turns::Outcome Turns::Give() {
  if (stack_ == nullptr || ended_) return ended_ ? Outcome::kEnded : Outcome::kYielded;
  Switch(front_end_, program_context_, stack_, kStackBytes, false);
  return ended_ ? Outcome::kEnded : Outcome::kYielded;
}

void Turns::Yield() {
  Switch(program_context_, front_end_, front_end_bottom_, front_end_size_, false);
}

}  // namespace varnholt
