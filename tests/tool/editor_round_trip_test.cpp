// The pixel editor as the client of our PNGs: each picture the tool writes,
// re-saved by ImageMagick in its own palette or at 16 bits a sample, comes
// back into the same world files. Skipped only where ImageMagick is not
// installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "maker/commands/converters.h"
#include "tests/tool/converter_fixture.h"

namespace varnholt::tool {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDir;

bool ConvertInstalled() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

// `convert from [options] to`; true when ImageMagick wrote the file.
bool Resave(const fs::path& from, const std::string& options, const fs::path& to) {
  const std::string command =
      "convert " + from.string() + " " + options + " " + to.string() + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 && fs::exists(to);
}

struct RoundTrip {
  const char* what;
  std::function<void(const fs::path& world, const fs::path& png)> out;
  std::function<void(const fs::path& png, const fs::path& world)> back;
  std::vector<const char*> files;  // the world files that must come back
};

TEST(EditorRoundTrip, ImageMagickResavesComeBackIntoTheSameWorld) {
  if (!ConvertInstalled()) GTEST_SKIP() << "ImageMagick is not installed";
  const std::vector<RoundTrip> trips = {
      {"picture",
       [](const fs::path& w, const fs::path& p) { PictureToPng(w / "t1.til", p); },
       [](const fs::path& p, const fs::path& w) { PictureFromPng(p, w / "t1.til"); },
       {"t1.til"}},
      {"figure",
       [](const fs::path& w, const fs::path& p) { FigureToPng(w, p); },
       [](const fs::path& p, const fs::path& w) { MaskFromPng(p, w / "man.chr", w / "man.msk"); },
       {"man.chr", "man.msk"}},
      {"tileset",
       [](const fs::path& w, const fs::path& p) { TilesetPng(w, p); },
       [](const fs::path& p, const fs::path& w) { TilesetFromPng(p, w); },
       {"t0.til", "t1.til", "t2.til", "t3.til"}},
      {"map",
       [](const fs::path& w, const fs::path& p) { MapToPng(w, p); },
       [](const fs::path& p, const fs::path& w) { MapFromPng(p, w / "map.bsv"); },
       {"map.bsv"}},
  };
  // Its own smallest palette, and RGBA of 16 bits a sample (with the gAMA
  // and cHRM chunks ImageMagick adds).
  for (const char* options : {"", "-define png:bit-depth=16 -define png:color-type=6"}) {
    for (const RoundTrip& trip : trips) {
      ScratchDir dir;
      const fs::path world = dir / "world";
      fs::create_directory(world);
      testing::MakeWorld(world);
      trip.out(world, dir / "ours.png");
      ASSERT_TRUE(Resave(dir / "ours.png", options, dir / "edited.png")) << trip.what;
      std::vector<std::vector<std::uint8_t>> before;
      for (const char* name : trip.files) {
        before.push_back(ReadBytes(world / name));
        fs::remove(world / name);
        testing::WriteBytes(world / name, {'x'});  // what came back, not what stayed
      }
      trip.back(dir / "edited.png", world);
      for (std::size_t i = 0; i < trip.files.size(); ++i) {
        EXPECT_EQ(ReadBytes(world / trip.files[i]), before[i])
            << trip.what << " " << trip.files[i] << " after convert " << options;
      }
    }
  }
}

}  // namespace
}  // namespace varnholt::tool
