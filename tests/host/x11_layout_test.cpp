#include "host/x11_layout.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

TEST(X11Layout, KeysymsAsCharacters) {
  struct Case {
    std::uint64_t keysym = 0;
    char32_t want = 0;
  };
  const Case cases[] = {
      {0x0036, U'6'},
      {0x002D, U'-'},
      {0x0020, U' '},  // ASCII
      {0x00E9, U'\u00E9'},
      {0x00A7, U'\u00A7'},
      {0x00FF, U'\u00FF'},      // Latin-1
      {0x010020AC, U'\u20AC'},  // a Unicode keysym (the euro sign)
      {0x0000, 0},
      {0x001F, 0},
      {0x007F, 0},  // none
      {0xFF0D, 0},
      {0xFFE1, 0},
      {0xFE52, 0},  // Return, Shift, dead ^
      {0x00A0 - 1, 0},
      {0x01000000 + 0x20, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CharacterOfKeysym(c.keysym), c.want) << c.keysym;
}

}  // namespace
}  // namespace varnholt
