// The base64 of layer data: what is decoded, what is refused and where.
#include "maker/tiled/base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "maker/commands/web_page.h"

namespace varnholt::tool {
namespace {

std::vector<std::uint8_t> BytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, DecodesGroupsPaddingAndTheBlanksTiledWritesAroundAndInside) {
  const struct {
    std::string text;
    std::string bytes;
  } cases[] = {
      {"", ""},
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TWFuTQ==", "ManM"},
      {"\n   TWFu\n   TWE=\n  ", "ManMa"},  // Tiled's layout of <data>
      {"\r\n\tTW Fu\r\n", "Man"},
      {"TQ= =  ", "M"},
      {"+/+/", "\xFB\xFF\xBF"},
  };
  for (const auto& c : cases) {
    const Base64Decoded decoded = DecodeBase64Text(c.text);
    EXPECT_TRUE(decoded.ok) << c.text;
    EXPECT_EQ(decoded.bytes, BytesOf(c.bytes)) << c.text;
  }
}

TEST(Base64, RefusesWhatNoEncoderWritesNamingThePlace) {
  const struct {
    std::string text;
    std::size_t at;
  } cases[] = {
      {"TWE", 3},       // a last group without its padding
      {"TQ", 2},        //
      {"T", 1},         // one digit can hold no byte
      {"TWFuT", 5},     //
      {"TQ=", 3},       // padding short of the group
      {"TQ===", 4},     // more padding than the group needs
      {"TWE==", 4},     //
      {"T===", 1},      // padding where a digit must be
      {"====", 0},      //
      {"TQ==TWFu", 4},  // data after the padding
      {"TWE=\n=", 5},   //
      {"TW-u", 2},      // the URL alphabet
      {"TW_u", 2},      //
      {"TWFu*", 4},     // outside every alphabet
      {"TWFu\v", 4},    // a blank that Tiled does not write
      {std::string("TW\0u", 4), 2},
      {"TWF\xC3\xA9", 3},  // a letter outside ASCII
      {"TR==", 1},         // bits beyond the last byte: R ends in 0001
      {"TWF=", 2},         // F ends in 01
  };
  for (const auto& c : cases) {
    const Base64Decoded decoded = DecodeBase64Text(c.text);
    EXPECT_FALSE(decoded.ok) << c.text;
    EXPECT_EQ(decoded.error_at, c.at) << c.text;
  }
}

TEST(Base64, WhatTheEncoderWritesDecodesToTheSameBytes) {
  std::mt19937 random(7);
  for (std::size_t size = 0; size <= 64; ++size) {
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const std::string text = Base64(bytes);
    EXPECT_EQ(text.size(), (size + 2) / 3 * 4);
    const Base64Decoded decoded = DecodeBase64Text(text);
    EXPECT_TRUE(decoded.ok) << text;
    EXPECT_EQ(decoded.bytes, bytes) << text;
  }
}

}  // namespace
}  // namespace varnholt::tool
