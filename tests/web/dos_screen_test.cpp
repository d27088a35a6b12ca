#include "host/dos_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace varnholt {
namespace {

void Write(DosScreen& screen, std::string_view text) {
  for (const char c : text) screen.Write(static_cast<std::uint8_t>(c));
}

// Row `row` (0-based) as text, trailing blanks dropped.
std::string Row(const DosScreen& screen, int row) {
  std::string text;
  for (int column = 0; column < DosScreen::kColumns; ++column) {
    text.push_back(
        static_cast<char>(screen.Text()[static_cast<std::size_t>(row * 160 + column * 2)]));
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(DosScreen, StartsBlankInGreyOnBlack) {
  const DosScreen screen;
  for (std::size_t i = 0; i < screen.Text().size(); i += 2) {
    ASSERT_EQ(screen.Text()[i], ' ');
    ASSERT_EQ(screen.Text()[i + 1], 0x07);
  }
  EXPECT_EQ(screen.CursorRow(), 0);
  EXPECT_EQ(screen.CursorColumn(), 0);
}

TEST(DosScreen, TheReportAndPromptLandAsOnThePc) {
  DosScreen screen;
  Write(screen,
        "\r\nFile not found in module VARNHOLT at address 0011:0012\r\n\r\n"
        "Hit any key to return to system");
  EXPECT_EQ(Row(screen, 0), "");
  EXPECT_EQ(Row(screen, 1), "File not found in module VARNHOLT at address 0011:0012");
  EXPECT_EQ(Row(screen, 2), "");
  EXPECT_EQ(Row(screen, 3), "Hit any key to return to system");
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 31);
}

TEST(DosScreen, ControlBytesMoveTheCursorOnly) {
  DosScreen screen;
  Write(screen, "abc\bX\a\rY");
  EXPECT_EQ(Row(screen, 0), "YbX");
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(DosScreen, WrapsAfterColumn80AndScrollsAtTheBottom) {
  DosScreen screen;
  Write(screen, std::string(80, 'a'));
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 0);
  Write(screen, "b");
  EXPECT_EQ(Row(screen, 1), "b");
  for (int i = 0; i < 24; ++i) Write(screen, "\n");
  // Two rows went off the top: the row of b is now row 0, and the last row
  // is blank, with the cursor on it.
  EXPECT_EQ(Row(screen, 0), "b");
  EXPECT_EQ(Row(screen, 24), "");
  EXPECT_EQ(screen.CursorRow(), 24);
  const std::uint64_t version = screen.Version();
  Write(screen, "\r");
  EXPECT_EQ(screen.Version(), version);  // moving the cursor changes nothing shown
}

}  // namespace
}  // namespace varnholt
