/*
 * Drives the console's text services through a running machine and reads the outcome back from its
 * console state and display memory. Mode 0 results are character and attribute bytes in the text
 * page; mode 13 results are pixels of the plane, compared with the 8 x 8 ROM font. The tests share
 * the fixture's machine and host, so most begin with a clear screen or a mode switch to get a
 * known page and cursor. A refused call ends the program, which is why the loops over argument
 * ranges restart before each case.
 */
#include "console/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "base/palette.h"
#include "base/rom_font.h"
#include "tests/console/console_fixture.h"

namespace varnholt {
namespace {

// Rows and columns in these helpers count from 1, as in the services, while the offsets into
// display memory count from 0.
class TextTest : public ConsoleTest {
 protected:
  // Row r of the text page shows character 'A' + r - 1 in every cell, row 25
  // included, each in attribute r.
  void FillRows() {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        // A cell is two bytes, character first and attribute second. Row 2, column 1 gives (80 +
        // 0) * 2 = 160, the byte just after the 160 bytes of row 1.
        const auto at = static_cast<std::size_t>(((r - 1) * 80 + c - 1) * 2);
        Video().text[at] = static_cast<std::uint8_t>('A' + r - 1);
        Video().text[at + 1] = static_cast<std::uint8_t>(r);
      }
    }
  }

  // Reads characters only, so a match says nothing about attributes. The range has to stay within
  // one row: first + count - 1 is at most 80.
  std::string RowText(int row, int first, int count) {
    std::string text;
    for (int c = first; c < first + count; ++c) text.push_back(static_cast<char>(CharAt(row, c)));
    return text;
  }

  // The column can be one past the last, 81 in mode 0, when a full row has left its wrap pending.
  void ExpectCursor(int row, int column) {
    EXPECT_EQ(Console().cursor_row, row);
    EXPECT_EQ(Console().cursor_column, column);
  }

  // The 8 x 8 pixels of a mode 13 cell hold the glyph of `code` in `colour`
  // on colour 0.
  ::testing::AssertionResult CellShows(int row, int column, std::uint8_t code,
                                       std::uint8_t colour) {
    // Eight bytes per character, one for each pixel row: the glyph of 'A' (65) starts at byte 520.
    const std::uint8_t* glyph = RomFont8x8().data() + std::size_t{code} * 8;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The high bit is the leftmost pixel, hence the mask 80h moving right with x.
        const bool set = (glyph[y] & (0x80 >> x)) != 0;
        const std::uint8_t want = set ? colour : 0;
        // Cell (3, 5) covers pixels x 32 to 39 and y 16 to 23.
        const std::uint8_t got = PixelAt((column - 1) * 8 + x, (row - 1) * 8 + y);
        if (got != want) {
          return ::testing::AssertionFailure()
                 << "cell (" << row << ", " << column << ") pixel (" << x << ", " << y << ") is "
                 << int{got} << ", not " << int{want};
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
};

// The display opens on demand: before the first service it is closed and the cursor still counts
// as shown.
TEST_F(TextTest, FirstServiceOpensTheDisplayAndHidesTheCursor) {
  EXPECT_FALSE(host_->DisplayOpen());
  EXPECT_TRUE(Console().cursor_shown);
  ClearScreen(machine());
  EXPECT_TRUE(host_->DisplayOpen());
  EXPECT_TRUE(machine().StartUp.display_used);
  EXPECT_FALSE(Console().cursor_shown);
}

TEST_F(TextTest, StatusLineInMode13) {
  SetScreenMode(machine(), 13);
  MoveCursor(machine(), 1, 1);
  PrintText(machine(), "X:", false);
  PrintNumber(machine(), 7.0f, true);
  // The number brings its own spaces, one in place of a sign and one behind: "X:" and " 7 " make
  // five cells.
  const std::string cells = "X: 7 ";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_TRUE(CellShows(1, static_cast<int>(i) + 1, static_cast<std::uint8_t>(cells[i]), 15));
  }
  // The line end asked for with the number moves the cursor to column 1 of the next row; "X:"
  // alone leaves it in its row.
  ExpectCursor(2, 1);

  MoveCursor(machine(), 2, 1);
  PrintText(machine(), "Y:", false);
  PrintNumber(machine(), 312.0f, true);
  const std::string wide = "Y: 312 ";
  for (std::size_t i = 0; i < wide.size(); ++i) {
    EXPECT_TRUE(CellShows(2, static_cast<int>(i) + 1, static_cast<std::uint8_t>(wide[i]), 15));
  }
  ExpectCursor(3, 1);
}

// The numbers give "X: 100 " and then "X: 99 ", so cell 7 is a space whether it was kept or
// blanked. The letters that follow settle it: only an untouched cell can still show 'C' to 'H'.
TEST_F(TextTest, NothingClearsTheRestOfARow) {
  ClearScreen(machine());
  MoveCursor(machine(), 1, 1);
  PrintText(machine(), "X:", false);
  PrintNumber(machine(), 100.0f, false);
  MoveCursor(machine(), 1, 1);
  PrintText(machine(), "X:", false);
  PrintNumber(machine(), 99.0f, false);
  EXPECT_EQ(RowText(1, 1, 7), "X: 99  ");
  // The cell after the shorter number keeps the old trailing space, and the
  // cells beyond are as the first print left them.
  MoveCursor(machine(), 1, 1);
  PrintText(machine(), "ABCDEFGH", false);
  MoveCursor(machine(), 1, 1);
  PrintText(machine(), "xy", false);
  EXPECT_EQ(RowText(1, 1, 8), "xyCDEFGH");
}

// The screen is cleared before the colour is set, so the cell behind the text still has 07h and
// shows that only written cells take 1 * 16 + 15 = 1Fh.
TEST_F(TextTest, CharactersTakeTheCurrentAttribute) {
  ClearScreen(machine());
  SetColour(machine(), 15, 1);
  MoveCursor(machine(), 3, 10);
  PrintText(machine(), "Hi", false);
  EXPECT_EQ(CharAt(3, 10), 'H');
  EXPECT_EQ(AttributeAt(3, 10), 0x1F);
  EXPECT_EQ(AttributeAt(3, 11), 0x1F);
  EXPECT_EQ(AttributeAt(3, 12), 0x07);
  ExpectCursor(3, 12);
}

TEST_F(TextTest, SetColourAttributes) {
  struct Step {
    int foreground;
    int background;  // -1: omitted
    std::uint8_t attribute;
  };
  // Applied in order: an omitted background keeps the one before.
  const Step steps[] = {{15, 1, 0x1F}, {15, 0, 0x0F}, {4, 0, 0x04},  {2, -1, 0x02},  {7, 6, 0x67},
                        {9, -1, 0x69}, {16, 8, 0x80}, {23, 9, 0x97}, {31, 15, 0xFF}, {0, 0, 0x00}};
  // The attribute is built from the low four bits of the foreground, the low three bits of the
  // background in bits 4 to 6, and foreground bit 4 in bit 7. For (23, 9): 7, 1 * 16 and 80h make
  // 97h. For (16, 8) only bit 7 is left, 80h.
  for (const Step& step : steps) {
    if (step.background < 0) {
      SetColour(machine(), step.foreground);
    } else {
      SetColour(machine(), step.foreground, step.background);
    }
    EXPECT_EQ(Console().attribute, step.attribute) << step.foreground << ", " << step.background;
    // The foreground is remembered as given, 16 to 31 included, not cut to the four bits that the
    // attribute holds.
    EXPECT_EQ(Console().foreground, step.foreground);
  }
}

// Row 25 is checked too: clearing covers the whole page, unlike scrolling, which stops at row 24.
TEST_F(TextTest, ClearScreenBlanksEveryCellInTheAttribute) {
  FillRows();
  SetColour(machine(), 15, 1);
  MoveCursor(machine(), 12, 30);
  ClearScreen(machine());
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(CharAt(r, c), ' ') << r << ", " << c;
      ASSERT_EQ(AttributeAt(r, c), 0x1F) << r << ", " << c;
    }
  }
  ExpectCursor(1, 1);
}

// A real switch would blank the page, home the cursor and return the attribute to 07h. Text,
// cursor and colour are all set away from those defaults first, so any such reset would show.
TEST_F(TextTest, SelectingTheActiveModeChangesNothing) {
  ClearScreen(machine());
  MoveCursor(machine(), 2, 1);
  PrintText(machine(), "kept", false);
  SetColour(machine(), 15, 1);
  MoveCursor(machine(), 5, 7);
  const auto text = Video().text;
  const auto version = Video().version;
  SetScreenMode(machine(), 0);
  EXPECT_EQ(Video().text, text);
  EXPECT_EQ(Video().version, version);
  ExpectCursor(5, 7);
  EXPECT_EQ(Console().attribute, 0x1F);
}

// The colour of the default palette's first sixteen with these 6-bit
// components, by name rather than by number.
int TextColourNamed(std::array<int, 3> rgb) {
  // Gives the lowest matching index, or -1 if none of the sixteen entries has these components.
  // Entry i takes three bytes from 3 * i, in the order red, green, blue.
  const auto& palette = DefaultVgaPalette();
  for (int i = 0; i < 16; ++i) {
    const auto at = static_cast<std::size_t>(3 * i);
    if (palette[at] == rgb[0] && palette[at + 1] == rgb[1] && palette[at + 2] == rgb[2]) return i;
  }
  return -1;
}

// A mode switch sets up the mode as the video BIOS leaves it. Mode 13h: the
// 320 x 200 plane holds a grid of 8 x 8 characters, drawn in white and
// blanked in black, from the top left. Mode 03h: 80 x 25 cells, every one a
// space in light grey on black, attribute 07h, which later text takes too.
// Both scroll every row but the last.
TEST_F(TextTest, SwitchingModesTakesTheModeDefaults) {
  const int black = TextColourNamed({0, 0, 0});
  const int light_grey = TextColourNamed({42, 42, 42});
  const int white = TextColourNamed({63, 63, 63});
  constexpr int kGlyphSize = 8;  // RomFont8x8: eight rows of eight bits per character
  // The operand of sizeof is not evaluated, and for a reference it gives the size of the array
  // referred to: 2048 / 256 = 8. A font function that returned a span or pointer would break this
  // check.
  static_assert(sizeof(RomFont8x8()) / 256 == kGlyphSize);

  ClearScreen(machine());
  // Colour and cursor are moved off their defaults, so the values checked after the switch cannot
  // be leftovers.
  SetColour(machine(), 4, 1);
  MoveCursor(machine(), 7, 9);
  SetScreenMode(machine(), 13);
  EXPECT_EQ(Console().mode, 13);
  EXPECT_EQ(Video().mode, 13);
  EXPECT_EQ(Console().columns, 320 / kGlyphSize);
  EXPECT_EQ(Console().rows, 200 / kGlyphSize);
  EXPECT_EQ(Console().foreground, white);
  // In mode 13 the attribute serves as the colour for blanked pixels, and the drawing colour is
  // the foreground alone.
  EXPECT_EQ(Console().attribute, black);
  EXPECT_EQ(Console().scroll_top, 1);
  EXPECT_EQ(Console().scroll_bottom, Console().rows - 1);
  ExpectCursor(1, 1);
  PrintText(machine(), "G", false);
  EXPECT_TRUE(CellShows(1, 1, 'G', static_cast<std::uint8_t>(white)));

  // Text away from the top left gives the switch back to mode 0 both a cursor to home and a used
  // display to replace.
  MoveCursor(machine(), 20, 30);
  PrintText(machine(), "graphics", false);
  SetScreenMode(machine(), 0);
  constexpr int kTextColumns = 80;
  constexpr int kTextRows = 25;
  static_assert(DisplayMemory::kTextBytes == std::size_t{kTextColumns} * kTextRows * 2);
  const int bios_attribute = 16 * black + light_grey;
  EXPECT_EQ(bios_attribute, 0x07);
  EXPECT_EQ(Console().mode, 0);
  EXPECT_EQ(Video().mode, 0);
  EXPECT_EQ(Console().columns, kTextColumns);
  EXPECT_EQ(Console().rows, kTextRows);
  EXPECT_EQ(Console().foreground, light_grey);
  EXPECT_EQ(Console().background, black);
  EXPECT_EQ(Console().attribute, bios_attribute);
  EXPECT_EQ(Console().scroll_top, 1);
  EXPECT_EQ(Console().scroll_bottom, kTextRows - 1);
  ExpectCursor(1, 1);
  for (int r = 1; r <= kTextRows; ++r) {
    for (int c = 1; c <= kTextColumns; ++c) {
      ASSERT_EQ(CharAt(r, c), ' ');
      ASSERT_EQ(AttributeAt(r, c), bios_attribute);
    }
  }
  PrintText(machine(), "T", false);
  EXPECT_EQ(CharAt(1, 1), 'T');
  EXPECT_EQ(AttributeAt(1, 1), bios_attribute);
}

// The version counts published changes to the display. For a mode switch only a rise is required;
// for printing the step is exactly one per call, however long the text.
TEST_F(TextTest, AModeSwitchPublishesTheDisplay) {
  ClearScreen(machine());
  auto version = Video().version;
  SetScreenMode(machine(), 13);
  EXPECT_GT(Video().version, version);
  version = Video().version;
  SetScreenMode(machine(), 13);
  EXPECT_EQ(Video().version, version);
  MoveCursor(machine(), 3, 3);
  SetColour(machine(), 3);
  EXPECT_EQ(Video().version, version);  // nothing drawn
  PrintText(machine(), "abc", false);
  EXPECT_EQ(Video().version, version + 1);  // once per call, not per character
}

// The 80th character does not wrap by itself, so the line end is the only move down: the cursor
// lands on row 6, not 7.
TEST_F(TextTest, FullRowWithLineEndLeavesNoEmptyRow) {
  ClearScreen(machine());
  MoveCursor(machine(), 5, 1);
  PrintText(machine(), std::string(80, 'x'), true);
  EXPECT_EQ(RowText(5, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(RowText(6, 1, 80), std::string(80, ' '));
  ExpectCursor(6, 1);
}

// Column 81 means that the row is full and the wrap still to come; the next character makes it and
// then goes to column 1 of row 6.
TEST_F(TextTest, FullRowLeavesTheCursorWrapPending) {
  ClearScreen(machine());
  MoveCursor(machine(), 5, 1);
  PrintText(machine(), std::string(80, 'x'), false);
  ExpectCursor(5, 81);
  PrintText(machine(), "y", false);
  EXPECT_EQ(CharAt(6, 1), 'y');
  ExpectCursor(6, 2);
}

// From column c there are 81 - c cells left in the row. A text that needs more starts on the next
// row instead of being split, except when the cursor is already in column 1, where moving down
// would gain nothing.
TEST_F(TextTest, FitRule) {
  struct Case {
    int column;
    int length;
    int start_row;
    int start_column;
  };
  const Case cases[] = {
      {75, 10, 6, 1},   // does not fit the six cells left: next row
      {1, 10, 5, 1},    // fits
      {71, 10, 5, 71},  // exactly fills the row
      {72, 10, 6, 1},   // one cell short
      {5, 100, 6, 1},   // longer than a row: starts in column 1 of the next row
      {1, 100, 5, 1},   // longer than a row, already in column 1: written where it stands
  };
  for (const Case& c : cases) {
    ClearScreen(machine());
    MoveCursor(machine(), 5, c.column);
    PrintText(machine(), std::string(static_cast<std::size_t>(c.length), 'z'), false);
    const int end = (c.start_column - 1) + c.length;  // cells from column 1 of the start row
    EXPECT_EQ(CharAt(c.start_row, c.start_column), 'z') << c.column << " + " << c.length;
    if (c.start_row == 6) {
      EXPECT_EQ(CharAt(5, c.column), ' ');
    }
    // The divisions use end - 1 so that a full row stays on its own row. Column 71 with length 10
    // gives end 80: row 5, column 79 + 2 = 81, wrap pending. Column 5 with length 100 gives end
    // 100: row 6 + 1 = 7, column 19 + 2 = 21.
    EXPECT_EQ(Console().cursor_row, c.start_row + (end - 1) / 80);
    EXPECT_EQ(Console().cursor_column, (end - 1) % 80 + 2);
  }
}

// Sign space and digit alone would fit the two cells left at column 79; it is the trailing space
// that sends the whole number to the next row.
TEST_F(TextTest, NumberCountsItsTrailingSpaceForTheFitRule) {
  ClearScreen(machine());
  MoveCursor(machine(), 5, 79);
  PrintNumber(machine(), 5.0f, false);  // " 5 " needs three cells, two are left
  EXPECT_EQ(RowText(6, 1, 3), " 5 ");
  EXPECT_EQ(RowText(5, 79, 2), "  ");
  ExpectCursor(6, 4);

  MoveCursor(machine(), 5, 78);
  PrintNumber(machine(), 5.0f, false);  // exactly three cells
  EXPECT_EQ(RowText(5, 78, 3), " 5 ");
  ExpectCursor(5, 81);
}

// An empty text needs no cells, so even in the last column it does not trigger the move to the
// next row; the line end then moves down exactly one row.
TEST_F(TextTest, EmptyTextAlwaysFits) {
  ClearScreen(machine());
  MoveCursor(machine(), 5, 80);
  PrintText(machine(), "", false);
  ExpectCursor(5, 80);
  PrintText(machine(), "", true);
  ExpectCursor(6, 1);
  EXPECT_EQ(RowText(5, 1, 80), std::string(80, ' '));
}

TEST_F(TextTest, LineEndOnRows24And25ScrollsRowsOneTo24) {
  for (const int start_row : {24, 25}) {
    ClearScreen(machine());
    SetColour(machine(), 2, 3);
    FillRows();
    MoveCursor(machine(), start_row, 40);
    PrintText(machine(), "", true);
    // The loop stops at 23 because row 24 is filled with blanks, not from row 25. Row 1 now shows
    // 'B' in attribute 2, which was row 2.
    for (int r = 1; r <= 23; ++r) {
      ASSERT_EQ(CharAt(r, 1), 'A' + r) << "row " << r;  // the row below moved up
      ASSERT_EQ(AttributeAt(r, 80), r + 1) << "row " << r;
    }
    EXPECT_EQ(RowText(24, 1, 80), std::string(80, ' '));
    // The new row takes the current colours, 3 * 16 + 2 = 32h, not the attribute 24 that FillRows
    // gave row 24.
    EXPECT_EQ(AttributeAt(24, 1), 0x32);
    EXPECT_EQ(RowText(25, 1, 80), std::string(80, 'Y'));  // row 25 never scrolls
    ExpectCursor(24, 1);
  }
}

// "ab" fills row 24 to its end without scrolling, as the wrap stays pending. Only "c" scrolls,
// which carries "ab" up to row 23 before "c" is drawn in the blank row.
TEST_F(TextTest, WrappingOnRow24Scrolls) {
  ClearScreen(machine());
  FillRows();
  MoveCursor(machine(), 24, 79);
  PrintText(machine(), "ab", false);
  PrintText(machine(), "c", false);
  EXPECT_EQ(RowText(23, 79, 2), "ab");
  EXPECT_EQ(CharAt(24, 1), 'c');
  EXPECT_EQ(CharAt(24, 2), ' ');
  EXPECT_EQ(CharAt(25, 1), 'Y');
  ExpectCursor(24, 2);
}

TEST_F(TextTest, Mode13TextOverwritesTheWholeCell) {
  SetScreenMode(machine(), 13);
  // With colour 7 underneath, a glyph drawn without its background would leave 7s inside the cell,
  // and one drawn too wide or too high would overwrite the 7s around it.
  Video().plane.fill(7);
  SetColour(machine(), 200);
  MoveCursor(machine(), 3, 5);
  PrintText(machine(), "A", false);
  EXPECT_TRUE(CellShows(3, 5, 'A', 200));
  // Only that cell changed.
  EXPECT_EQ(PixelAt(31, 16), 7);
  EXPECT_EQ(PixelAt(40, 16), 7);
  EXPECT_EQ(PixelAt(32, 15), 7);
  EXPECT_EQ(PixelAt(32, 24), 7);
  MoveCursor(machine(), 3, 5);
  PrintText(machine(), " ", false);
  EXPECT_TRUE(CellShows(3, 5, ' ', 200));
}

TEST_F(TextTest, Mode13ScrollsPixelRows) {
  SetScreenMode(machine(), 13);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      Video().plane[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(y);
    }
  }
  MoveCursor(machine(), 25, 40);
  PrintText(machine(), "", true);
  for (int y = 0; y < 184; ++y) ASSERT_EQ(PixelAt(5, y), y + 8) << y;
  for (int y = 184; y < 192; ++y) ASSERT_EQ(PixelAt(300, y), 0) << y;
  for (int y = 192; y < 200; ++y) ASSERT_EQ(PixelAt(0, y), y) << y;
  ExpectCursor(24, 1);
}

TEST_F(TextTest, Mode13WrapsAtColumn40) {
  SetScreenMode(machine(), 13);
  MoveCursor(machine(), 1, 38);
  PrintText(machine(), "abcd", false);  // four characters, three cells left
  // Code 0 has a blank glyph, so this checks that all 64 pixels are 0: no part of the text was
  // drawn in the three cells left.
  EXPECT_TRUE(CellShows(1, 38, 0, 0));
  EXPECT_TRUE(CellShows(2, 1, 'a', 15));
  EXPECT_TRUE(CellShows(2, 4, 'd', 15));
  ExpectCursor(2, 5);
}

// Carriage return goes to column 1 and line feed goes down a row, so the first pair leads from (3,
// 10) to (4, 1). Neither byte draws anything, which the last check on cell (3, 10) confirms.
TEST_F(TextTest, ConsoleBytesFollowTheTeletype) {
  ClearScreen(machine());
  MoveCursor(machine(), 3, 10);
  for (const char c : std::string("\r\nAB\r\nC")) {
    WriteConsoleByte(machine(), static_cast<std::uint8_t>(c));
  }
  EXPECT_EQ(RowText(4, 1, 3), "AB ");
  EXPECT_EQ(CharAt(5, 1), 'C');
  ExpectCursor(5, 2);
  EXPECT_EQ(CharAt(3, 10), ' ');

  // A line feed keeps the column; on row 24 it scrolls.
  FillRows();
  MoveCursor(machine(), 24, 5);
  WriteConsoleByte(machine(), '\n');
  ExpectCursor(24, 5);
  // 'X' is the letter FillRows put in row 24, now one row up.
  EXPECT_EQ(CharAt(23, 1), 'X');
  EXPECT_EQ(RowText(24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(CharAt(25, 1), 'Y');

  // The last column wraps to the next row.
  MoveCursor(machine(), 10, 80);
  WriteConsoleByte(machine(), 'p');
  WriteConsoleByte(machine(), 'q');
  EXPECT_EQ(CharAt(10, 80), 'p');
  EXPECT_EQ(CharAt(11, 1), 'q');
}

TEST_F(TextTest, ReportDrawnAtTheCursorInTheWindow) {
  // Standard output on the console: the report goes to the window as well.
  host_->SetStdoutRedirected(false);
  host_->SetStdin("");  // no prompt wait
  StartUpSettings(machine());
  ClearScreen(machine());
  MoveCursor(machine(), 3, 1);
  // Row 0 is refused, and the error report is what should appear on the page. It starts in column
  // 1 of the row below the cursor.
  EXPECT_THROW(MoveCursor(machine(), 0, 1), ProgramExit);
  ASSERT_TRUE(host_->DisplayWasClosed());
  // The display memory can still be read after the window has closed, and holds what was last
  // shown.
  const DisplayMemory& shown = Video();
  std::string row4;
  for (int c = 0; c < 21; ++c) {
    // Here c counts from 0, and 3 * 80 skips the first three rows: row 4 starts at byte 480. The
    // 21 cells are the length of the message.
    row4.push_back(static_cast<char>(shown.text[static_cast<std::size_t>((3 * 80 + c) * 2)]));
  }
  EXPECT_EQ(row4, "Illegal function call");
}

// Row 25 can be reached by moving there although it does not scroll. The values 256 and 257 would
// become 0 and 1 if cut to a byte; 257 would then pass as row 1, so the range has to be checked on
// the full int.
TEST_F(TextTest, MoveCursorRanges) {
  struct Case {
    int mode;
    int row;
    int column;
    bool accepted;
  };
  const Case cases[] = {
      {0, 25, 1, true},   {0, 1, 80, true},   {0, 26, 1, false},  {0, 0, 1, false},
      {0, 1, 0, false},   {0, 1, 81, false},  {0, -1, 1, false},  {0, 1, -1, false},
      {0, 256, 1, false}, {0, 1, 256, false}, {0, 257, 1, false}, {13, 25, 40, true},
      {13, 1, 41, false}, {13, 26, 1, false}, {13, 1, 0, false},
  };
  for (const Case& c : cases) {
    Restart();
    SetScreenMode(machine(), c.mode);
    // A position that no case asks for, so that a refused move can be seen to have left the cursor
    // alone.
    MoveCursor(machine(), 2, 3);
    if (c.accepted) {
      MoveCursor(machine(), c.row, c.column);
      ExpectCursor(c.row, c.column);
    } else {
      ExpectIllegalFunctionCall([&] { MoveCursor(machine(), c.row, c.column); });
      EXPECT_EQ(Console().cursor_row, 2) << c.row << ", " << c.column;
      EXPECT_EQ(Console().cursor_column, 3) << c.row << ", " << c.column;
    }
  }
}

// Mode 0 takes foregrounds 0 to 31 and backgrounds 0 to 15. Mode 13 takes foregrounds 0 to 255 and
// refuses a background even when it is 0, so omitting it differs from passing 0.
TEST_F(TextTest, SetColourRanges) {
  struct Case {
    int mode;
    int foreground;
    int background;  // -1: omitted
    bool accepted;
  };
  const Case cases[] = {
      {0, 31, 15, true},    {0, 0, 0, true},     {0, 32, -1, false},  {0, 32, 0, false},
      {0, 0, 16, false},    {0, -1, -1, false},  {0, 0, -1, true},    {0, -1, 0, false},
      {0, 256, 0, false},   {0, 0, 256, false},  {13, 255, -1, true}, {13, 0, -1, true},
      {13, 256, -1, false}, {13, -1, -1, false}, {13, 15, 0, false},  {13, 15, 1, false},
  };
  for (const Case& c : cases) {
    Restart();
    SetScreenMode(machine(), c.mode);
    SetColour(machine(), 3);
    const auto set = [&] {
      if (c.background < 0) {
        SetColour(machine(), c.foreground);
      } else {
        SetColour(machine(), c.foreground, c.background);
      }
    };
    if (c.accepted) {
      set();
      EXPECT_EQ(Console().foreground, c.foreground);
    } else {
      ExpectIllegalFunctionCall(set);
      EXPECT_EQ(Console().foreground, 3) << c.mode << ": " << c.foreground << ", " << c.background;
      // The attribute left by the accepted SetColour(3): in mode 0 it is 3 on background 0, while
      // in mode 13 the foreground does not enter it.
      EXPECT_EQ(Console().attribute, c.mode == 13 ? 0 : 3);
    }
  }
}

// 256 and 269 are 0 and 13 plus 256: they would pass as the two real modes if only the low byte
// were looked at.
TEST_F(TextTest, OnlyModes0And13Exist) {
  for (const int mode : {1, 2, 3, 7, 12, 14, 19, -1, 256, 269}) {
    Restart();
    SetScreenMode(machine(), 13);
    MoveCursor(machine(), 4, 4);
    ExpectIllegalFunctionCall([this, mode] { SetScreenMode(machine(), mode); });
    EXPECT_EQ(Console().mode, 13) << mode;
    EXPECT_EQ(Video().mode, 13) << mode;
    EXPECT_EQ(Console().cursor_row, 4) << mode;
  }
}

TEST_F(TextTest, TheErrorNamesTheCallersLine) {
  // The call must stay on the source line directly after this one, since its position is computed
  // from here. The report gives it as four hexadecimal digits: 300 would read 0000:012C.
  const int line = __LINE__ + 1;
  ExpectIllegalFunctionCall([this] { MoveCursor(machine(), 0, 0); });
  char address[16];
  std::snprintf(address, sizeof address, "0000:%04X", line);
  EXPECT_NE(host_->Stdout().find(address), std::string::npos) << host_->Stdout();
}

}  // namespace
}  // namespace varnholt
