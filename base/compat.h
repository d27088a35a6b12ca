// The few C++20 library pieces that an older standard library lacks (the
// web build's libc++ has no std::bit_cast and no ranges algorithms). The
// shared code calls these; where the library has the real thing, they are
// just that.
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <version>

#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace varnholt {

template <class To, class From>
To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof(To));
  return to;
#endif
}

// std::ranges::find over a whole container.
template <class Range, class T>
auto FindIn(Range& range, const T& value) {
  return std::find(std::begin(range), std::end(range), value);
}

// std::ranges::equal of two whole ranges with a predicate.
template <class A, class B, class Predicate>
bool EqualRanges(const A& a, const B& b, Predicate predicate) {
  return std::equal(std::begin(a), std::end(a), std::begin(b), std::end(b), predicate);
}

}  // namespace varnholt
