// The core's host on its own, with a display memory the test writes between
// frames as the program would: what the picture shows and at what size.
#include "host/libretro/libretro_host.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "host/frame.h"

namespace varnholt {
namespace {

// The plane comes at 320 x 200 through the colour registers as they are
// now, a step's change into the picture as it was, the text page at
// 640 x 400; an unchanged display gives no picture.
TEST(LibretroHost, PicturesTheDisplayAsItIsNow) {
  DisplayMemory memory;
  LibretroHost host(MemoryFiles::Entries{}, "map.bsv");
  host.Start([&] {
    host.OpenDisplay(memory);
    for (;;) host.WaitForEvent();
  });
  ASSERT_TRUE(host.RunFrame({}));  // the program opens the display and waits
  host.TakePicture();

  memory.mode = 13;
  memory.plane[0] = 1;
  const auto paint = [&](std::uint8_t red) {
    memory.palette[3] = red;
    ++memory.version;
    const RetroPicture picture = host.TakePicture();
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 200);
    return picture.pixels == nullptr ? 0U : picture.pixels[0];
  };
  EXPECT_EQ(paint(63), ArgbOf(63, 0, 0));
  EXPECT_EQ(paint(42), ArgbOf(42, 0, 0));  // a new colour for the same index
  EXPECT_EQ(host.TakePicture().pixels, nullptr);
  // A step's change alone, here the last pixel: the rest stays as it was.
  memory.plane[DisplayMemory::kPlaneBytes - 1] = 1;
  ++memory.version;
  const RetroPicture step = host.TakePicture();
  ASSERT_NE(step.pixels, nullptr);
  EXPECT_EQ(step.pixels[DisplayMemory::kPlaneBytes - 1], ArgbOf(42, 0, 0));
  EXPECT_EQ(step.pixels[DisplayMemory::kPlaneBytes - 2], ArgbOf(0, 0, 0));
  EXPECT_EQ(step.pixels[0], ArgbOf(42, 0, 0));

  memory.mode = 0;
  ++memory.version;
  const RetroPicture text = host.TakePicture();
  EXPECT_NE(text.pixels, nullptr);
  EXPECT_EQ(text.width, kLogicalWidth);
  EXPECT_EQ(text.height, kLogicalHeight);
  host.Close();
  EXPECT_TRUE(host.Ended());
}

}  // namespace
}  // namespace varnholt
