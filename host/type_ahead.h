// The BIOS keyboard type-ahead buffer: a ring of 16 words that holds 15 keys.
// A key that arrives while it is full is dropped, as on the PC.
//
// Implements: Put, Take, Clear and the full buffer's drop. Lacks: the BIOS
// buffer's address and pointers in memory (no program reads them).
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "host/host.h"

namespace varnholt {

class TypeAheadBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  // Returns false when the key was dropped.
  bool Put(KeyWord key) {
    const std::size_t next = (tail_ + 1) % kWords;
    if (next == head_) return false;
    words_[tail_] = key;
    tail_ = next;
    return true;
  }

  std::optional<KeyWord> Take() {
    if (Empty()) return std::nullopt;
    const KeyWord key = words_[head_];
    head_ = (head_ + 1) % kWords;
    return key;
  }

  [[nodiscard]] bool Empty() const { return head_ == tail_; }
  [[nodiscard]] std::size_t Size() const { return (tail_ + kWords - head_) % kWords; }
  void Clear() { head_ = tail_; }

 private:
  static constexpr std::size_t kWords = kCapacity + 1;
  std::array<KeyWord, kWords> words_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

}  // namespace varnholt
