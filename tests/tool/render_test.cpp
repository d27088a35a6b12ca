/*
 * Holds the tool's pictures against the engine itself: the same keys are played through
 * testing::RunEngine and the 320 x 200 planes must agree byte for byte. A FixtureWorld supplies
 * the map, tiles and figure, and its Cell, TilePixel and FigurePixel predict single pixels. The
 * library calls RedrawAt, WalkWithKeys and the Compose functions are tested directly, while
 * RunTool drives the commands, whose PNG and GIF files are read back. A walk starts at (7, 6), so
 * reaching (x, y) takes x - 7 keys to the right and y - 6 down. Changes to a world have to be made
 * before it is loaded or walked.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include "apps/varnholt-tool/commands.h"
#include "engine/run.h"
#include "host/scripted_host.h"
#include "maker/check/engine_bridge.h"
#include "maker/images/png_io.h"
#include "maker/outputs/tool_error.h"
#include "maker/render/world_image.h"
#include "tests/tool/engine_run.h"
#include "tests/tool/tool_fixture.h"

namespace varnholt::tool {
namespace {

using testing::FixtureWorld;

// Runs one command line of the tool in this process.
void RunTool(const std::vector<std::string>& args) {
  CLI::App app;
  AddRenderCommands(app);
  std::vector<const char*> argv = {"varnholt-tool"};
  for (const auto& a : args) argv.push_back(a.c_str());
  // The first argument is the program name, which the parser skips. Nothing is caught here:
  // ToolError, UsageError and ExitStatus pass through to the test, which relies on them to see how
  // a command ended.
  app.parse(static_cast<int>(argv.size()), argv.data());
}

// Goes right first, then down: Keys(2, 1) is "662". Neither count may be negative, as the cast
// would turn it into a huge length.
std::string Keys(int right, int down) {
  return std::string(static_cast<std::size_t>(right), '6') +
         std::string(static_cast<std::size_t>(down), '2');
}

std::vector<std::uint8_t> Plane(const testing::EngineRun& run) {
  return {run.plane.begin(), run.plane.end()};
}

// The plane at the error prompt as framedump --prompt shows it: the keys
// typed ahead, standard output on the console, the run left waiting.
std::vector<std::uint8_t> PromptPlane(const std::filesystem::path& dir, const std::string& keys) {
  ScriptedHost host(dir.string());
  host.SetStdoutRedirected(false);
  host.QueueKey(static_cast<KeyWord>(' '));
  for (const char c : keys) host.QueueKey(static_cast<KeyWord>(c));
  const auto run = std::make_unique<Run>(host);
  try {
    // This is the engine's own entry point, not testing::RunEngine. It leaves by ScriptEnded when
    // the queued keys run out at the prompt; a normal return means that the prompt was never
    // reached.
    RunEngine(*run);
    ADD_FAILURE() << "the program ended";
  } catch (const ScriptEnded&) {
    EXPECT_EQ(host.PromptWaits(), 1);
  }
  // The run was created outside the try block, so its screen can still be read after the
  // exception.
  return {run->machine.Video.plane.begin(), run->machine.Video.plane.end()};
}

// Each frame of a GIF painted over the one before.
std::vector<std::vector<std::uint8_t>> GifCanvases(const std::filesystem::path& path, int width,
                                                   int height) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  // DGifSlurp loads every frame into SavedImages, which the loops below index. On failure the
  // caller gets no canvases and its check of their number fails.
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  EXPECT_EQ(gif->SWidth, width);
  EXPECT_EQ(gif->SHeight, height);
  std::vector<std::vector<std::uint8_t>> canvases;
  // One canvas lives through all frames, and a copy is kept after each. A frame that covers only
  // part of the screen thus keeps the earlier pixels around it.
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(width * height), 0);
  for (int f = 0; f < gif->ImageCount; ++f) {
    const SavedImage& image = gif->SavedImages[f];
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        // A frame's raster has its own width and starts at Left, Top of the screen, so the two
        // sides need different row lengths.
        canvas[static_cast<std::size_t>(d.Left + x + width * (d.Top + y))] =
            image.RasterBits[x + d.Width * y];
      }
    }
    canvases.push_back(canvas);
  }
  DGifCloseFile(gif, &error);
  return canvases;
}

// The screen at a position equals the plane of the engine's own run
// walked there, clamped positions included; the window's corner tiles and
// the figure over the centre are the fixture's cells and pictures.
TEST(Render, AtAPositionEqualsTheEnginesPlaneWalkedThere) {
  FixtureWorld world;
  const LoadedWorld loaded = LoadWorld(world.dir());
  ASSERT_FALSE(loaded.stop);
  struct Case {
    int x, y;          // asked for
    int pos_x, pos_y;  // after DrawView's limits
  };
  // The limits 7 to 312 and 6 to 193 keep the window of 13 x 11 cells inside the 320 x 200 map: at
  // 312 it shows columns 306 to 318, at 193 rows 188 to 198.
  for (const Case c :
       {Case{7, 6, 7, 6}, Case{0, -40, 7, 6}, Case{30, 17, 30, 17}, Case{999, 300, 312, 193}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    std::optional<EngineStop> stop;
    const Screen screen = RedrawAt(loaded, c.x, c.y, stop);
    ASSERT_FALSE(stop);
    EXPECT_EQ(screen.pos_x, c.pos_x);
    EXPECT_EQ(screen.pos_y, c.pos_y);
    // The number of keys comes from the clamped position, so (999, 300) is compared with a walk of
    // 305 steps right and 187 down.
    const auto walked = testing::RunEngine(world.dir(), Keys(c.pos_x - 7, c.pos_y - 6));
    EXPECT_EQ(screen.plane, Plane(walked));

    // The plane is stored row by row, 320 pixels each. The window's tiles are 16 x 16 and start at
    // (56, 12), so the centre tile, six across and five down, is at (152, 92) and the last one at
    // (248, 172).
    const auto pixel = [&screen](int x, int y) {
      return screen.plane[static_cast<std::size_t>(x + 320 * y)];
    };
    // Top-left tile (56, 12) shows cell (PosX - 6, PosY - 5); pixel (3, 1) of it.
    EXPECT_EQ(pixel(56 + 3, 12 + 1),
              FixtureWorld::TilePixel(FixtureWorld::Cell(c.pos_x - 6, c.pos_y - 5), 3, 1));
    // Bottom-right tile (248, 172): cell (PosX + 6, PosY + 5), pixel (15, 14).
    EXPECT_EQ(pixel(248 + 15, 172 + 14),
              FixtureWorld::TilePixel(FixtureWorld::Cell(c.pos_x + 6, c.pos_y + 5), 15, 14));
    // Inside the figure its own colour; outside it the centre cell's tile.
    EXPECT_EQ(pixel(152 + 4, 92 + 10), FixtureWorld::FigurePixel(4, 10));
    EXPECT_EQ(pixel(152 + 12, 92 + 3),
              FixtureWorld::TilePixel(FixtureWorld::Cell(c.pos_x, c.pos_y), 12, 3));
  }
}

TEST(Render, WalkGivesOneFramePerRedrawAsTheEngineDrawsThem) {
  FixtureWorld world;
  const std::string keys = "66x2448";  // x only redraws
  const Walk walk = WalkWithKeys(world.dir(), keys);
  ASSERT_FALSE(walk.stop);
  // The opening screen comes before the first key, so seven keys give eight frames.
  ASSERT_EQ(walk.frames.size(), keys.size() + 1);
  for (std::size_t k = 0; k <= keys.size(); ++k) {
    SCOPED_TRACE(k);
    // Frame k must equal a fresh engine run given only the first k keys, so an error in one step
    // cannot hide behind a later redraw.
    EXPECT_EQ(walk.frames[k].plane, Plane(testing::RunEngine(world.dir(), keys.substr(0, k))));
  }
  EXPECT_EQ(walk.frames[2].pos_x, 9);
  EXPECT_EQ(walk.frames[4].pos_y, 7);
  // Two steps right and one down are undone by 4, 4 and 8, which brings the walk back to its
  // start.
  EXPECT_EQ(walk.frames.back().pos_x, 7);
  EXPECT_EQ(walk.frames.back().pos_y, 6);
  EXPECT_EQ(walk.frames[2].plane, walk.frames[3].plane);  // the x redraw
}

TEST(Render, WalkThatMeetsABadCellStopsWithTheEnginesReport) {
  FixtureWorld world;
  world.SetMapCell(21, 3, 5);  // comes into view at PosX 15
  const Walk walk = WalkWithKeys(world.dir(), Keys(20, 0));
  ASSERT_TRUE(walk.stop);
  EXPECT_EQ(walk.stop->number, 9);
  // The window reaches six columns to the right, so column 21 appears at 21 - 6 = 15. The eighth
  // key leads there, and the redraw that fails is not among the frames; the other twelve keys are
  // never used.
  EXPECT_EQ(walk.frames.size(), 8U);  // PosX 7 to 14 drawn in full
  EXPECT_EQ(walk.stop->report, testing::RunEngine(world.dir(), Keys(20, 0)).report);
}

TEST(Render, WalkToAnErrorEndsOnTheScreenAtThePrompt) {
  FixtureWorld world;
  world.SetMapCell(21, 3, 5);  // comes into view at PosX 15
  const std::string keys = Keys(10, 0);
  // The last argument asks for the screen at the error prompt as well, which is returned in
  // walk.prompt and not among the frames.
  const Walk walk = WalkWithKeys(world.dir(), keys, {}, true);
  ASSERT_TRUE(walk.stop);
  EXPECT_EQ(walk.stop->number, 9);
  EXPECT_EQ(walk.frames.size(), 8U);
  ASSERT_TRUE(walk.prompt);
  const std::vector<std::uint8_t> expected = PromptPlane(world.dir(), keys);
  EXPECT_EQ(walk.prompt->plane, expected);
  EXPECT_NE(walk.prompt->plane, walk.frames.back().plane);  // the report is drawn
  // The step to 15 had been taken before the drawing failed, so the prompt's position is one past
  // that of the last frame.
  EXPECT_EQ(walk.prompt->pos_x, 15);

  // record: the frames, then the prompt's screen; the report; status 1.
  testing::ScratchDir out;
  try {
    RunTool({"record", world.dir().string(), "--keys", keys, "-o", (out / "w.gif").string()});
    ADD_FAILURE() << "no exit status";
  } catch (const ExitStatus& e) {
    // The status arrives as an exception, yet the GIF has been written by then and is read below.
    EXPECT_EQ(e.status, 1);
  }
  const auto canvases = GifCanvases(out / "w.gif", 320, 200);
  // Eight complete frames and the prompt's screen: index 7 is the last good redraw, index 8 the
  // prompt.
  ASSERT_EQ(canvases.size(), 9U);
  EXPECT_EQ(canvases[7], walk.frames[7].plane);
  EXPECT_EQ(canvases[8], expected);

  // render --keys: the prompt's screen.
  EXPECT_THROW(
      RunTool({"render", world.dir().string(), "--keys", keys, "-o", (out / "k.png").string()}),
      ExitStatus);
  EXPECT_EQ(ReadPngIndices(out / "k.png").image.pixels, expected);

  // --stop-before-error: refused, nothing written.
  for (const char* command : {"record", "render"}) {
    EXPECT_THROW(RunTool({command, world.dir().string(), "--keys", keys, "--stop-before-error",
                          "-o", (out / "x").string()}),
                 ToolError)
        << command;
  }
  // Both commands were given the same output path, so one check covers the two.
  EXPECT_FALSE(std::filesystem::exists(out / "x"));
}

TEST(Render, CommandWritesTheScreenAsAScaledIndexedPng) {
  FixtureWorld world;
  testing::ScratchDir out;
  RunTool({"render", world.dir().string(), "--at", "40,50", "--scale", "3", "-o",
           (out / "v.png").string()});
  const PngPixels png = ReadPngIndices(out / "v.png");
  ASSERT_EQ(png.image.width, 960);
  ASSERT_EQ(png.image.height, 600);
  // Position 40,50 is 33 steps right and 44 down from the start at 7,6.
  const auto walked = testing::RunEngine(world.dir(), Keys(33, 44));
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 960; ++x) {
      // Whole-number division maps each 3 x 3 block to one screen pixel: (959, 599) comes from
      // (319, 199). ASSERT stops at the first difference instead of reporting up to 576000 of
      // them.
      ASSERT_EQ(png.image.pixels[static_cast<std::size_t>(x + 960 * y)],
                walked.plane[static_cast<std::size_t>(x / 3 + 320 * (y / 3))])
          << x << "," << y;
    }
  }
  // The form key*count repeats a key, so this is the same walk as Keys(33, 44). Without --scale
  // the picture has the size of the plane.
  RunTool({"render", world.dir().string(), "--keys", "6*33 2*44", "-o", (out / "k.png").string()});
  EXPECT_EQ(ReadPngIndices(out / "k.png").image.pixels, Plane(walked));
}

TEST(Render, BadRequestsAreClearErrorsAndWriteNothing) {
  FixtureWorld world;
  testing::ScratchDir out;
  const std::string png = (out / "v.png").string();
  EXPECT_THROW(RunTool({"render", world.dir().string(), "--at", "4;5", "-o", png}), UsageError);
  EXPECT_THROW(RunTool({"render", world.dir().string(), "--keys", "6*0", "-o", png}), UsageError);
  // The output path is an existing directory, which cannot be written as a file.
  EXPECT_THROW(RunTool({"render", world.dir().string(), "--at", "4,5", "-o", out.path().string()}),
               ToolError);
  // Set only now, so that the requests above fail for their own reasons and not because of the
  // map.
  world.SetMapCell(100, 100, 4);
  try {
    RunTool({"render", world.dir().string(), "--at", "100,100", "-o", png});
    FAIL() << "no error";
  } catch (const ToolError& e) {
    EXPECT_NE(e.message.find("at 100,100 the engine stops: Subscript out of range in module"),
              std::string::npos)
        << e.message;
  }
  // Also covers the earlier requests, as they all aimed at this directory.
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

// The GIF's frames, each painted over the one before, are the walk's
// screens, enlarged; every frame carries the delay.
TEST(Record, GifFramesAreTheRedrawsInOrder) {
  FixtureWorld world;
  testing::ScratchDir out;
  const std::string keys = "6628";
  RunTool({"record", world.dir().string(), "--keys", keys, "--scale", "2", "--delay", "250", "-o",
           (out / "w.gif").string()});
  int error = 0;
  GifFileType* gif = DGifOpenFileName((out / "w.gif").c_str(), &error);
  // This handle serves for the header, colour map and delays; GifCanvases opens the file a second
  // time for the pixels.
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  const Walk walk = WalkWithKeys(world.dir(), keys);
  ASSERT_EQ(gif->ImageCount, static_cast<int>(walk.frames.size()));
  ASSERT_EQ(gif->SWidth, 640);
  ASSERT_EQ(gif->SHeight, 400);
  const auto& rgb = DefaultPaletteRgb();
  ASSERT_EQ(gif->SColorMap->ColorCount, 256);
  EXPECT_EQ(gif->SColorMap->Colors[15].Red, rgb[45]);
  // Green of entry 100 is byte 3 * 100 + 1 = 301, as red of entry 15 is byte 45.
  EXPECT_EQ(gif->SColorMap->Colors[100].Green, rgb[301]);
  const auto canvases = GifCanvases(out / "w.gif", 640, 400);
  ASSERT_EQ(canvases.size(), walk.frames.size());
  for (int f = 0; f < gif->ImageCount; ++f) {
    SCOPED_TRACE(f);
    const auto k = static_cast<std::size_t>(f);
    EXPECT_EQ(canvases[k], ScaleImage(ScreenImage(walk.frames[k]), 2).pixels);
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK);
    // GIF counts delays in hundredths of a second, so 250 milliseconds become 25.
    EXPECT_EQ(control.DelayTime, 25);
  }
  DGifCloseFile(gif, &error);
}

TEST(WorldPng, EveryCellIsItsTileAndCellsAboveThreeAreColourZero) {
  FixtureWorld world;
  // The tiles are numbered 0 to 3, so 4 has no picture. The engine stops at such a cell, but the
  // world image paints it in colour 0.
  world.SetMapCell(318, 1, 4);
  const LoadedWorld loaded = LoadWorld(world.dir());
  const IndexedImage image = ComposeWorldImage(loaded);
  ASSERT_EQ(image.width, 5120);
  ASSERT_EQ(image.height, 3200);
  const auto pixel = [&image](int x, int y) {
    return image.pixels[static_cast<std::size_t>(x) + 5120 * static_cast<std::size_t>(y)];
  };
  // The four corners catch wrong limits; the pair (17, 3) and (3, 17), like the tile pixel (2, 9),
  // catches swapped axes.
  for (const auto& [cx, cy] : {std::pair{0, 0}, {319, 0}, {0, 199}, {319, 199}, {17, 3}, {3, 17}}) {
    for (const auto& [i, j] : {std::pair{0, 0}, {15, 0}, {2, 9}, {15, 15}}) {
      EXPECT_EQ(pixel(16 * cx + i, 16 * cy + j),
                FixtureWorld::TilePixel(FixtureWorld::Cell(cx, cy), i, j))
          << cx << "," << cy << " " << i << "," << j;
    }
  }
  EXPECT_EQ(pixel(16 * 318 + 5, 16 + 5), 0);
}

TEST(WorldPng, CellsTakeTheNearestPaletteColourToTheTilesMean) {
  std::array<std::uint8_t, 256> tile{};
  tile.fill(40);
  EXPECT_EQ(AverageColour(tile), 40);
  // Half black, half white: mean 127.5 grey; the nearest entry is grey
  // 32 (130 on the 8-bit scale), entry 25.
  for (std::size_t i = 0; i < 128; ++i) tile[i] = 0, tile[128 + i] = 15;
  EXPECT_EQ(AverageColour(tile), 25);
  // Entry 16 is black like 0: the lowest entry wins a tie.
  tile.fill(16);
  EXPECT_EQ(AverageColour(tile), 0);

  FixtureWorld world;
  // Each tile gets one colour of its own, entries 100 to 103, so a cell's pixel shows which tile
  // it was averaged from. This needs entries without a lower twin, because a tie goes to the
  // lowest.
  for (int t = 0; t < 4; ++t) {
    world.SetText("t" + std::to_string(t) + ".til",
                  FixtureWorld::PictureText(
                      std::vector<std::uint8_t>(256, static_cast<std::uint8_t>(100 + t))));
  }
  const IndexedImage cells = ComposeCellImage(LoadWorld(world.dir()));
  ASSERT_EQ(cells.width, 320);
  ASSERT_EQ(cells.height, 200);
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {5, 190}, {190, 5}}) {
    EXPECT_EQ(cells.pixels[static_cast<std::size_t>(x + 320 * y)], 100 + FixtureWorld::Cell(x, y));
  }
}

TEST(WorldPng, ABlockThatIsNot16By16IsRefused) {
  FixtureWorld world;
  std::string text = FixtureWorld::PictureText(FixtureWorld::TilePixels(2));
  // The block's width is given in bits at 8 to a pixel, so 64 means 8 pixels, as the message says.
  // If PictureText wrote its sizes differently, find would miss and replace would throw.
  world.SetText("t2.til", text.replace(text.find("128,16"), 6, "64,16"));
  try {
    ComposeWorldImage(LoadWorld(world.dir()));
    FAIL() << "no error";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message, "t2.til: the block is 8 x 16 pixels; a world picture needs 16 x 16 tiles");
  }
}

}  // namespace
}  // namespace varnholt::tool
