// Whether this test program is built with AddressSanitizer: the long sweeps
// run a sample of their cases there, as the instrumented code is many times
// slower.
#pragma once

namespace varnholt::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace varnholt::testing
