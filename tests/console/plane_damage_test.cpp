// The machine's record of where the plane was written: every byte a console
// service changes on the plane lies inside a rectangle it recorded.
#include "console/plane_damage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "console/text.h"
#include "tests/console/console_fixture.h"
#include "tests/console/damage_queries.h"

namespace varnholt {
namespace {

using testing::Holds;
using testing::Meets;

// A 16 x 16 block (or any other size) of pixels that differ from the
// scribbled plane under them, and from each other.
std::vector<std::int16_t> Block(int w, int h) {
  std::vector<std::int16_t> block{static_cast<std::int16_t>(8 * w), static_cast<std::int16_t>(h)};
  for (int i = 0; i < (w * h + 1) / 2; ++i) {
    block.push_back(static_cast<std::int16_t>(0x9D3B + 0x0701 * i));
  }
  return block;
}

struct Case {
  std::string name;
  std::function<void(Machine&)> before;  // sets the scene; its writes are not looked at
  std::function<void(Machine&)> write;
};

void Put(Machine& m, float x, float y, int w, int h, PutAction action) {
  const std::vector<std::int16_t> block = Block(w, h);
  PutImage(m, x, y, block, action);
}

class PlaneDamageTest : public ConsoleTest {
 protected:
  // The case's writes on a plane of varied pixels, with the damage cleared
  // before them: the pixels that changed, each of which the damage must hold.
  void ExpectChangesInsideDamage(const Case& c) {
    SCOPED_TRACE(c.name);
    Restart();
    SetScreenMode(machine(), 13);
    if (c.before) c.before(machine());
    for (std::size_t i = 0; i < Video().plane.size(); ++i) {
      Video().plane[i] = static_cast<std::uint8_t>(1 + i * 7 % 251);
    }
    machine().Damage.Clear();
    const auto before = Video().plane;
    c.write(machine());
    int changed = 0;
    int outside = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const auto i = static_cast<std::size_t>(x + 320 * y);
        if (Video().plane[i] == before[i]) continue;
        ++changed;
        if (!Holds(machine().Damage, x, y)) {
          if (outside++ == 0) ADD_FAILURE() << "pixel (" << x << ", " << y << ") not in the damage";
        }
      }
    }
    EXPECT_GT(changed, 0) << "the case wrote nothing";
    EXPECT_EQ(outside, 0);
  }
};

TEST_F(PlaneDamageTest, EveryServiceThatWritesThePlaneRecordsWhereItWrote) {
  const auto clip = [](std::int16_t x0, std::int16_t x1, std::int16_t y0, std::int16_t y1) {
    return [=](Machine& m) {
      m.Graphics.clip_min_x = x0;
      m.Graphics.clip_max_x = x1;
      m.Graphics.clip_min_y = y0;
      m.Graphics.clip_max_y = y1;
    };
  };
  const auto at_row = [](int row, int column) {
    return [=](Machine& m) { MoveCursor(m, row, column); };
  };
  const std::vector<Case> cases = {
      {"PutImage Or", {}, [](Machine& m) { Put(m, 100.5F, 37, 16, 16, PutAction::Or); }},
      {"PutImage And", {}, [](Machine& m) { Put(m, 101.5F, 37, 16, 16, PutAction::And); }},
      {"PutImage Invert", {}, [](Machine& m) { Put(m, 0, 0, 16, 16, PutAction::Invert); }},
      {"PutImage Copy", {}, [](Machine& m) { Put(m, 304, 184, 16, 16, PutAction::Copy); }},
      {"PutImage Xor", {}, [](Machine& m) { Put(m, 57, 12, 16, 16, PutAction::Xor); }},
      {"PutImage of another size", {}, [](Machine& m) { Put(m, 211, 99, 37, 5, PutAction::Copy); }},
      {"PutImage into the corner of a clip rectangle", clip(40, 90, 50, 60),
       [](Machine& m) { Put(m, 81, 53, 10, 8, PutAction::Copy); }},
      {"ClearScreen", {}, [](Machine& m) { ClearScreen(m); }},
      {"characters", at_row(7, 3), [](Machine& m) { PrintText(m, "X:", false); }},
      {"a number, as the status lines print it", at_row(2, 3),
       [](Machine& m) { PrintNumber(m, 193, true); }},
      {"characters by the general route", at_row(2, 1),
       [](Machine& m) {
         m.GeneralRoutesOnly = true;
         PrintText(m, "Y: 6", false);
         m.GeneralRoutesOnly = false;
       }},
      {"a line that wraps", at_row(9, 35),
       [](Machine& m) { PrintText(m, "a long line of text", false); }},
      {"a line end that scrolls", at_row(24, 1), [](Machine& m) { PrintText(m, "last", true); }},
      {"a text that scrolls from row 25", at_row(25, 39),
       [](Machine& m) { PrintText(m, "wrap", false); }},
      {"LineEnd on the last row", at_row(24, 5), [](Machine& m) { LineEnd(m); }},
      {"console bytes that scroll", at_row(24, 38),
       [](Machine& m) {
         for (const char c : std::string("ab\r\ncd")) {
           WriteConsoleByte(m, static_cast<std::uint8_t>(c));
         }
       }},
      {"the text mode and back",
       {},
       [](Machine& m) {
         SetScreenMode(m, 0);
         SetScreenMode(m, 13);
       }},
  };
  for (const Case& c : cases) ExpectChangesInsideDamage(c);
}

TEST(PlaneDamage, KeepsRectanglesApartUntilTheyRunOutThenGrowsTheLast) {
  PlaneDamage damage;
  // Eight characters along one row, one call each, are one rectangle.
  for (int x = 0; x < 64; x += 8) damage.Add({x, 8, x + 7, 15});
  EXPECT_EQ(damage.Count(), 1U);
  EXPECT_TRUE(Holds(damage, 63, 15));
  EXPECT_FALSE(Holds(damage, 64, 15));
  EXPECT_FALSE(Holds(damage, 0, 16));
  // A gap between two rectangles stays out of the record.
  damage.Add({152, 92, 167, 107});
  EXPECT_EQ(damage.Count(), 2U);
  EXPECT_FALSE(Meets(damage, {64, 16, 151, 91}));
  EXPECT_TRUE(Meets(damage, {167, 107, 170, 110}));
  for (int i = 0; i < 10; ++i) damage.Add({10 * i, 150 + i, 10 * i + 1, 150 + i});
  EXPECT_EQ(damage.Count(), PlaneDamage::kRects);
  // Whatever no longer fitted went into the last rectangle.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Holds(damage, 10 * i + 1, 150 + i)) << i;
  damage.Clear();
  EXPECT_EQ(damage.Count(), 0U);
  EXPECT_FALSE(Holds(damage, 0, 8));
}

}  // namespace
}  // namespace varnholt
