// The map converters: map file <-> TMX/TMJ and <-> PNG, on the asymmetric
// fixture, and the errors a bad input gives.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "maker/check/engine_bridge.h"
#include "maker/commands/converters.h"
#include "maker/images/png_io.h"
#include "maker/tiled/layer_data.h"
#include "maker/tiled/tiled_map.h"
#include "tests/tool/converter_fixture.h"

namespace varnholt::tool {
namespace {

using testing::Base64;
using testing::Deflate;
using testing::ErrorOf;
using testing::FixtureCell;
using testing::FixtureGids;
using testing::FixtureMap;
using testing::GidBytes;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
// The view borrows the string's bytes, so the string must live until the decoder returns.
std::span<const std::uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A TMX of the fixture whose <data> element is replaced.
std::string TmxWithData(const std::string& data_element, const std::string& map_attributes = "") {
  std::string tmx = EncodeTmx(FixtureMap(), "world.tsx");
  const std::size_t begin = tmx.find("<data");
  const std::size_t end = tmx.find("</data>") + 7;
  tmx.replace(begin, end - begin, data_element);
  if (!map_attributes.empty()) tmx.replace(tmx.find("<map "), 5, "<map " + map_attributes + " ");
  return tmx;
}

// An empty layer name leaves the choice to the decoder, which takes the map's tile layer if there
// is just one and reports an error if there are several.
MapFile DecodeTmx(const std::string& tmx, const std::string& layer = "") {
  return DecodeTiledMap(Span(tmx), "w.tmx", TiledFormat::kTmx, layer);
}

TEST(MapFormat, FixtureCellsLandAtTheirOffsetsAndTheHeaderIsKept) {
  const std::vector<std::uint8_t> bytes = EncodeMapFile(FixtureMap());
  // 7 header bytes and 320 x 200 = 64000 cells. The header is the identifying byte, then segment,
  // offset and length as 16-bit words, low byte first.
  ASSERT_EQ(bytes.size(), 64007U);
  EXPECT_EQ(bytes[0], 0xFD);
  EXPECT_EQ(bytes[1] | (bytes[2] << 8), 0x9000);
  EXPECT_EQ(bytes[3] | (bytes[4] << 8), 0x1234);
  EXPECT_EQ(bytes[5] | (bytes[6] << 8), 64000);
  // Cell (x, y) lies at 7 + x + 320 y, so (0, 199) is at 7 + 63680. The values differ between (1,
  // 0) and (0, 1), so swapped axes would show up here.
  EXPECT_EQ(bytes[7 + 0], 1);      // (0, 0)
  EXPECT_EQ(bytes[7 + 1], 2);      // (1, 0)
  EXPECT_EQ(bytes[7 + 319], 3);    // (319, 0)
  EXPECT_EQ(bytes[7 + 320], 3);    // (0, 1)
  EXPECT_EQ(bytes[7 + 63680], 2);  // (0, 199)
  EXPECT_EQ(bytes[7 + 63999], 1);  // (319, 199)
  Warnings warnings;
  const MapFile back = DecodeMapFile(bytes, "map.bsv", &warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(EncodeMapFile(back), bytes);
}

TEST(MapFormat, ShortFilesAreErrorsAndOddLengthsWarn) {
  std::vector<std::uint8_t> full = EncodeMapFile(FixtureMap());
  // Six bytes is one short of the header, the longest file that can fail this way.
  EXPECT_EQ(ErrorOf([&] { DecodeMapFile(std::vector<std::uint8_t>(6), "m.bsv"); }),
            "m.bsv: error: Bad file mode (54): the file has 6 bytes, fewer than its 7-byte header");
  // 1007 bytes are the header and 1000 cells, while the length field still says 64000. A file that
  // promises more than it holds is an error, unlike the honest short length further down.
  std::vector<std::uint8_t> cut(full.begin(), full.begin() + 1007);
  EXPECT_EQ(ErrorOf([&] { DecodeMapFile(cut, "m.bsv"); }),
            "m.bsv: offset 5: error: Bad file mode (54): the length field says 64000 data "
            "bytes, but only 1000 follow");

  // Length 1000: the engine loads 1000 cells and leaves the rest 0.
  std::vector<std::uint8_t> short_length = cut;
  // 1000 is 03E8h, stored as E8h 03h. The first cell that is not in the file is 1000 = 3 x 320 +
  // 40, hence the (40, 3) in the warning.
  short_length[5] = 1000 & 0xFF;
  short_length[6] = 1000 >> 8;
  short_length.push_back(26);  // an end-of-file byte after the data
  Warnings warnings;
  const MapFile loaded = DecodeMapFile(short_length, "m.bsv", &warnings);
  EXPECT_EQ(loaded.cells[999], FixtureCell(999 % 320, 999 / 320));
  EXPECT_EQ(loaded.cells[1000], 0);
  EXPECT_EQ(warnings, (Warnings{"m.bsv: offset 5: the length field is 1000, not 64000: the cells "
                                "from (40, 3) on are not in the file and stay 0 (tile 0)"}));

  // A length beyond the buffer: the engine reads what fits, and the bytes
  // after the 64000 cells are not kept.
  std::vector<std::uint8_t> beyond = full;
  // The length becomes 65535 while only 64002 data bytes follow. That is no error here, because
  // the 64000 cells are all present. Encoding the result gives the original file, so the length
  // goes back to 64000 and the two added bytes are gone.
  beyond[5] = 0xFF;
  beyond[6] = 0xFF;
  beyond.insert(beyond.end(), {9, 9});
  warnings.clear();
  EXPECT_EQ(EncodeMapFile(DecodeMapFile(beyond, "m.bsv", &warnings)), full);
  EXPECT_EQ(warnings.size(), 1U);
}

TEST(MapToTiled, FixtureGoesToTmxAndBackByteForByte) {
  ScratchDir dir;
  testing::MakeWorld(dir.path());
  // The two empty paths leave the tileset and its picture to their default names: w.tsx after the
  // map, and tiles.png.
  EXPECT_TRUE(MapToTiled(dir.path(), {dir / "w.tmx", {}, {}}).empty());

  const std::string tmx = Text(ReadBytes(dir / "w.tmx"));
  EXPECT_NE(tmx.find(R"(<tileset firstgid="1" source="w.tsx"/>)"), std::string::npos);
  // Tiled shows the header words as decimal integers: 9000h is 36864 and 1234h is 4660. Without
  // these properties the way back could not restore the header byte for byte.
  EXPECT_NE(tmx.find(R"(name="bsv-segment" type="int" value="36864")"), std::string::npos);
  EXPECT_NE(tmx.find(R"(name="bsv-offset" type="int" value="4660")"), std::string::npos);
  // Row 0 starts with the gids of tiles 1 and 2, row 1 with tile 3.
  EXPECT_NE(tmx.find("<data encoding=\"csv\">\n2,3,"), std::string::npos);
  EXPECT_NE(Text(ReadBytes(dir / "w.tsx")).find(R"(<image source="tiles.png" width="64")"),
            std::string::npos);

  // The tileset picture is the four tiles side by side.
  const PngPixels tiles = ReadPngIndices(dir / "tiles.png");
  ASSERT_EQ(tiles.image.width, 64);
  ASSERT_EQ(tiles.image.height, 16);
  // Tile t starts at column 16 t of a picture 64 pixels wide. Pixel (3, 1) of tile 2 is therefore
  // at 64 + 32 + 3 = 99 in the strip and at 16 + 3 = 19 in the single tile.
  for (int t = 0; t < 4; ++t) {
    PictureToPng(dir / ("t" + std::to_string(t) + ".til"), dir / "one.png");
    const PngPixels one = ReadPngIndices(dir / "one.png");
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        ASSERT_EQ(tiles.image.pixels[static_cast<std::size_t>(y * 64 + t * 16 + x)],
                  one.image.pixels[static_cast<std::size_t>(y * 16 + x)])
            << "tile " << t << " pixel (" << x << ", " << y << ")";
      }
    }
  }

  MapFromTiled(dir / "w.tmx", dir / "back.bsv", "");
  EXPECT_EQ(ReadBytes(dir / "back.bsv"), ReadBytes(dir / "map.bsv"));

  // And the engine's LoadMap puts cell (x, y) of the map it wrote at byte
  // x + 320 y.
  std::filesystem::rename(dir / "back.bsv", dir / "map.bsv");
  // The converted map has just taken the place of the original in this world, so the cells
  // compared below come from the converter's output and not from the fixture's own file.
  const LoadedWorld world = LoadWorld(dir.path());
  // This has to stop the test, not just note a failure, since the lines after it read the cells of
  // a loaded world.
  ASSERT_FALSE(world.stop.has_value()) << world.stop->report;
  const std::uint8_t* cells = MapBytes(world);
  EXPECT_EQ(std::vector<std::uint8_t>(cells, cells + 64000), FixtureMap().cells);
}

TEST(MapToTiled, TmjAndTsjByTheirNamesAndNoOtherKind) {
  ScratchDir dir;
  testing::MakeWorld(dir.path());
  // The extension of each name picks its format, XML or JSON. The picture's path is left empty and
  // falls back to tiles.png, as the tileset's image field shows.
  EXPECT_TRUE(MapToTiled(dir.path(), {dir / "w.tmj", dir / "set.tsj", {}}).empty());
  const nlohmann::json tmj = nlohmann::json::parse(Text(ReadBytes(dir / "w.tmj")));
  EXPECT_EQ(tmj["type"], "map");
  EXPECT_EQ(tmj["tilesets"][0]["source"], "set.tsj");
  // The JSON data are compared as gids, which are tile numbers plus the firstgid of 1, with 0 kept
  // for an empty cell.
  EXPECT_EQ(tmj["layers"][0]["data"].get<std::vector<std::uint32_t>>(), testing::FixtureGids());
  const nlohmann::json tsj = nlohmann::json::parse(Text(ReadBytes(dir / "set.tsj")));
  EXPECT_EQ(tsj["image"], "tiles.png");
  EXPECT_EQ(tsj["tilecount"], 4);
  MapFromTiled(dir / "w.tmj", dir / "back.bsv", "");
  EXPECT_EQ(ReadBytes(dir / "back.bsv"), ReadBytes(dir / "map.bsv"));

  EXPECT_EQ(ErrorOf([&] {
              MapToTiled(dir.path(), {dir / "w.xml", {}, {}});
            }),
            (dir / "w.xml").string() + ": name a .tmx (XML) or .tmj (JSON) map");
  // The map's name is fine here and only the tileset's is refused. That v.tmx does not exist
  // afterwards shows the names are settled before the first file is written.
  EXPECT_EQ(ErrorOf([&] {
              MapToTiled(dir.path(), {dir / "v.tmx", dir / "v.json", {}});
            }),
            (dir / "v.json").string() + ": name a .tsx (XML) or .tsj (JSON) tileset");
  EXPECT_FALSE(std::filesystem::exists(dir / "w.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir / "v.tmx"));
}

TEST(MapToTiled, DemoWorldGoesToTmxAndBackByteForByte) {
  ScratchDir dir;
  // The demo world goes the same way as the fixture, so a real map's header and cells are covered
  // as well as made-up ones.
  EXPECT_TRUE(MapToTiled(testing::SourceDir() / "world", {dir / "world.tmx", {}, {}}).empty());
  MapFromTiled(dir / "world.tmx", dir / "map.bsv", "");
  EXPECT_EQ(ReadBytes(dir / "map.bsv"), ReadBytes(testing::SourceDir() / "world" / "map.bsv"));
}

TEST(MapToTiled, CellsAboveThreeBecomeEmptyCellsWithOneWarning) {
  ScratchDir dir;
  MapFile map = FixtureMap();
  // Values 4 and up have no tile. The two cells chosen are 2 x 320 + 5 = 645 and the very last
  // one, so the count, the position of the first and the end of the map are all covered.
  map.cells[320 * 2 + 5] = 7;  // (5, 2)
  map.cells[320 * 199 + 319] = 200;
  map.id = 0x00;  // an identifying byte the engine ignores, kept all the same
  testing::MakeWorld(dir.path(), map);
  // The folders are made beforehand, since a missing one is an error when a file is written. Each
  // reference is relative to the file that holds it: the map names ts/set.tsx, while the tileset
  // names img/t.png and not ts/img/t.png.
  std::filesystem::create_directories(dir / "ts" / "img");
  const Warnings warnings = MapToTiled(
      dir / "map.bsv", {dir / "w.tmx", dir / "ts" / "set.tsx", dir / "ts" / "img" / "t.png"});
  // The check's warning of the first byte, then the cells'.
  ASSERT_EQ(warnings.size(), 2U);
  EXPECT_NE(warnings[0].find("offset 0: the first byte is 00h, not FDh"), std::string::npos)
      << warnings[0];
  EXPECT_EQ(warnings[1], (dir / "map.bsv").string() +
                             ": 2 cells hold values above 3, which no tile has; the first is "
                             "cell (5, 2), value 7; they are written as empty cells, which read "
                             "back as 0");
  const std::string tmx = Text(ReadBytes(dir / "w.tmx"));
  EXPECT_NE(tmx.find(R"(source="ts/set.tsx")"), std::string::npos);
  EXPECT_NE(Text(ReadBytes(dir / "ts" / "set.tsx")).find(R"(source="img/t.png")"),
            std::string::npos);

  const MapFile back = ReadTiledMapFile(dir / "w.tmx", "");
  // The wanted map has the two cells set to 0 and keeps the identifying byte 00h. Comparing the
  // encoded files covers the header as well as the cells.
  map.cells[320 * 2 + 5] = 0;
  map.cells[320 * 199 + 319] = 0;
  EXPECT_EQ(EncodeMapFile(back), EncodeMapFile(map));
}

TEST(MapToTiled, RefusesToOverwriteItsInputOrToNameOneFileTwice) {
  ScratchDir dir;
  testing::MakeWorld(dir.path());
  // map.bsv is not the name of a .tmx or .tmj map either, yet the message is about the input. The
  // clash is thus found before the extension is judged, and the user learns of the greater danger.
  EXPECT_NE(ErrorOf([&] {
              MapToTiled(dir.path(), {dir / "map.bsv", {}, {}});
            }).find("is also the input"),
            std::string::npos);
  // Tileset and picture share the name x, which has no known extension; here too the clash is what
  // gets reported.
  EXPECT_NE(ErrorOf([&] {
              MapToTiled(dir.path(), {dir / "w.tmx", dir / "x", dir / "x"});
            }).find("named for two of"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(dir / "map.bsv"), EncodeMapFile(FixtureMap()));
  EXPECT_FALSE(std::filesystem::exists(dir / "w.tmx"));
}

TEST(MapFromTiled, EveryLayerEncodingGivesTheFixture) {
  const std::vector<std::uint8_t> raw = GidBytes(FixtureGids());
  std::string xml_tiles = "<data>\n";
  for (const std::uint32_t g : FixtureGids()) {
    xml_tiles += R"(<tile gid=")" + std::to_string(g) + "\"/>\n";
  }
  xml_tiles += "</data>";
  const std::vector<std::uint8_t> zstd = testing::Zstd(raw);
  // The number given to Deflate is zlib's window size: 15 writes a zlib wrapper, and adding 16 to
  // make 31 writes a gzip one. The plain base64 case has line breaks and spaces around its text,
  // as an editor writes it, and the decoder must skip them.
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"base64", "<data encoding=\"base64\">\n   " + Base64(raw) + "\n  </data>"},
      {"zlib",
       R"(<data encoding="base64" compression="zlib">)" + Base64(Deflate(raw, 15)) + "</data>"},
      {"gzip",
       R"(<data encoding="base64" compression="gzip">)" + Base64(Deflate(raw, 31)) + "</data>"},
      {"zstd", R"(<data encoding="base64" compression="zstd">)" + Base64(zstd) + "</data>"},
      {"xml", xml_tiles},
  };
  const std::vector<std::uint8_t> expected = EncodeMapFile(FixtureMap());
  for (const auto& c : cases) {
    // The whole files are compared, so the header properties must survive whatever the encoding of
    // the layer.
    EXPECT_EQ(EncodeMapFile(DecodeTmx(TmxWithData(c.data))), expected) << c.name;
  }
  // An empty cell (gid 0) is tile 0 whatever the tileset's firstgid.
  std::vector<std::uint32_t> gids = FixtureGids();
  // The tile is the gid less the firstgid: tile 1 had gid 2 with firstgid 1 and has 11 with
  // firstgid 10. Gid 0 is outside this rule, as 0 - 10 is no tile.
  for (std::uint32_t& g : gids) g += 9;  // firstgid 10
  gids[7] = 0;
  std::string tmx = TmxWithData(R"(<data encoding="base64" compression="zlib">)" +
                                Base64(Deflate(GidBytes(gids), 15)) + "</data>");
  tmx.replace(tmx.find(R"(firstgid="1")"), 12, R"(firstgid="10")");
  MapFile want = FixtureMap();
  want.cells[7] = 0;
  EXPECT_EQ(DecodeTmx(tmx).cells, want.cells);
}

TEST(MapFromTiled, TmjInEachFormGivesTheFixture) {
  // The layer sits inside a group with an object group beside it, so the decoder has to look into
  // the one and pass over the other. Both arguments are pasted in as they are: properties must end
  // with its own comma or be empty, and layer_fields must not end with one.
  const auto tmj = [](const std::string& layer_fields, const std::string& properties) {
    return R"({"type":"map","width":320,"height":200,"infinite":false,)"
           R"("tilewidth":16,"tileheight":16,"orientation":"orthogonal",)" +
           properties +
           R"("tilesets":[{"firstgid":1,"source":"w.tsx"}],)"
           R"("layers":[{"type":"group","name":"g","layers":[{"type":"tilelayer",)"
           R"("name":"map","width":320,"height":200,)" +
           layer_fields + R"(}]},{"type":"objectgroup","name":"o"}]})";
  };
  std::string csv = R"("data":[)";
  for (const std::uint32_t g : FixtureGids()) csv += std::to_string(g) + ",";
  // The loop leaves a comma after the last gid; it becomes the closing bracket.
  csv.back() = ']';
  const std::string zlib = R"("encoding":"base64","compression":"zlib","data":")" +
                           Base64(Deflate(GidBytes(FixtureGids()), 15)) + R"(")";
  const std::string header = R"("properties":[{"name":"bsv-segment","type":"int","value":36864},)"
                             R"({"name":"bsv-offset","type":"int","value":4660}],)";
  for (const std::string& fields : {csv, zlib}) {
    const std::string text = tmj(fields, header);
    EXPECT_EQ(EncodeMapFile(DecodeTiledMap(Span(text), "w.tmj", TiledFormat::kTmj, "")),
              EncodeMapFile(FixtureMap()));
  }
  // Without the properties, a new map's header words are 0.
  const std::string plain = tmj(csv, "");
  // A map made from scratch in Tiled has no header properties. It still gets the identifying byte
  // FDh, while segment and offset start at 0.
  const MapFile fresh = DecodeTiledMap(Span(plain), "w.tmj", TiledFormat::kTmj, "");
  EXPECT_EQ(fresh.segment, 0);
  EXPECT_EQ(fresh.offset, 0);
  EXPECT_EQ(fresh.id, 0xFD);

  std::string flipped = csv;
  // 2147483650 is 80000000h + 2, the gid 2 that was there with the top bit set. The message must
  // show the flag alone and not a tile number in the billions.
  flipped.replace(flipped.find('[') + 1, 1, "2147483650");  // cell 0: gid 2, flipped
  EXPECT_EQ(ErrorOf([&] {
              const std::string text = tmj(flipped, "");
              DecodeTiledMap(Span(text), "w.tmj", TiledFormat::kTmj, "");
            }),
            R"(w.tmj: layers[0].layers[0] "map".data[0], cell (0, 0): the tile is flipped or )"
            "rotated (flags 0x80000000); the engine draws tiles only as they are");
  // The text breaks off after 39 bytes, so the parser wants the next key at byte 40. Only the
  // first 14 characters are compared, because the words after the position are the parser's own.
  EXPECT_EQ(ErrorOf([&] {
              const std::string text = R"({"type":"map","width":320,"height":200,)";
              DecodeTiledMap(Span(text), "w.tmj", TiledFormat::kTmj, "");
            }).substr(0, 14),
            "w.tmj: byte 40");
}

TEST(MapFromTiled, BadMapsNameTheElementOrTheCell) {
  const std::string csv_begin = "<data encoding=\"csv\">\n";
  std::string csv_rows;  // the fixture's rows, as EncodeTmx writes them
  {
    const std::string tmx = EncodeTmx(FixtureMap(), "world.tsx");
    const std::size_t at = tmx.find(csv_begin) + csv_begin.size();
    csv_rows = tmx.substr(at, tmx.find("</data>") - at);
  }
  const auto csv = [&](const std::string& rows) {
    return TmxWithData(csv_begin + rows + "</data>");
  };
  const auto with_cell = [&](std::size_t cell, const std::string& value) {
    std::string rows = csv_rows;
    std::size_t at = 0;
    for (std::size_t i = 0; i < cell; ++i) at = rows.find(',', at) + 1;
    if (rows[at] == '\n') ++at;
    rows.replace(at, rows.find(',', at) - at, value);
    return csv(rows);
  };
  // Turns each line break into CR LF. The case that uses it expects the same line number as its
  // twin, so the pair must count as one line and the CR must not stick to a tile id.
  const auto crlf = [](const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  std::vector<std::uint8_t> raw = GidBytes(FixtureGids());
  const std::string zlib64 = Base64(Deflate(raw, 15));
  std::string two_layers = csv(csv_rows);
  two_layers.replace(two_layers.find("</map>"), 6,
                     " <layer id=\"2\" name=\"top\" width=\"320\" height=\"200\">\n"
                     R"(  <data encoding="base64">)" +
                         Base64(GidBytes(std::vector<std::uint32_t>(64000, 4))) +
                         "</data>\n </layer>\n</map>\n");
  std::string other_tileset = with_cell(321, "6");
  other_tileset.replace(other_tileset.find(" <layer"), 0,
                        " <tileset firstgid=\"5\" source=\"o.tsx\"/>\n");

  // Numbers worth tracing: 3221225473 is C0000001h, gid 1 with two flip flags; 1000000000 is
  // 3B9ACA00h, which has bits in the flag range too but must be called too large, not flipped. Gid
  // 5 less firstgid 1 is tile 4, the first without an engine tile. Where a case searches one
  // string for an offset to use in another, the two are alike up to the data element, so the
  // offset fits both.
  const struct {
    const char* what;
    std::string tmx;
    std::string layer;
    std::string message;
  } cases[] = {
      {"size",
       TmxWithData(csv_begin + csv_rows + "</data>")
           .replace(TmxWithData("").find(R"(width="320")"), 11, R"(width="100")"),
       "", "w.tmx: line 2: <map> is 100 x 200 cells; a world is 320 x 200"},
      {"infinite", TmxWithData(csv_begin + csv_rows + "</data>", R"(infinite="1")"), "",
       "w.tmx: line 2: <map> is infinite; a world is a fixed 320 x 200 cells (turn off Infinite "
       "in the map's properties)"},
      {"flip", with_cell(323, "3221225473"), "",
       R"(w.tmx: line 11: layer "map", cell (3, 1): the tile is flipped or rotated (flags )"
       "0xC0000000); the engine draws tiles only as they are"},
      {"tile 4", with_cell(640, "5"), "",
       R"(w.tmx: line 12: layer "map", cell (0, 2): tile 4 of tileset "world.tsx" has no )"
       "engine tile; the engine has tiles 0 to 3"},
      {"tile 4, CR LF", crlf(with_cell(640, "5")), "",
       R"(w.tmx: line 12: layer "map", cell (0, 2): tile 4 of tileset "world.tsx" has no )"
       "engine tile; the engine has tiles 0 to 3"},
      {"other tileset", other_tileset, "",
       R"(w.tmx: line 12: layer "map", cell (1, 1): tile id 6 is a tile of tileset "o.tsx"; )"
       R"(only the map's first tileset "world.tsx" holds the engine's tiles)"},
      {"two layers", two_layers, "",
       R"(w.tmx: the map has 2 tile layers ("map" at line 8, "top" at line 212); choose one )"
       "with --layer NAME"},
      {"no such layer", two_layers, "nope",
       R"(w.tmx: no tile layer is named "nope" (there are "map" at line 8, "top" at line )"
       "212)"},
      {"csv short", csv(csv_rows.substr(0, csv_rows.rfind(','))), "",
       R"(w.tmx: line 209: layer "map": the CSV data hold 63999 numbers; 320 x 200 cells take )"
       "64000"},
      {"csv trailing comma", csv(csv_rows + ","), "",
       R"(w.tmx: line 210: layer "map", cell (319, 199): the CSV data end with a comma after )"
       "the last tile id"},
      {"csv empty place", with_cell(2, ""), "",
       R"(w.tmx: line 10: layer "map", cell (2, 0): two commas with no tile id between them)"},
      {"csv word", with_cell(2, "x7"), "",
       R"(w.tmx: line 10: layer "map", cell (2, 0): "x7" is not a tile id)"},
      {"csv number with a tail, first cell", with_cell(0, "1e9"), "",
       R"(w.tmx: line 10: layer "map", cell (0, 0): "1e9" is not a tile id)"},
      {"csv number with a tail", with_cell(323, "2x"), "",
       R"(w.tmx: line 11: layer "map", cell (3, 1): "2x" is not a tile id)"},
      {"too large, flip bits set", with_cell(323, "1000000000"), "",
       R"(w.tmx: line 11: layer "map", cell (3, 1): 1000000000 is a number too large for a )"
       "tile id; the engine's tiles are ids 1 to 4"},
      {"base64",
       TmxWithData(R"(<data encoding="base64" compression="zlib">)" + zlib64.substr(0, 10) + "*" +
                   zlib64.substr(11) + "</data>"),
       "", R"(w.tmx: line 9: layer "map": broken base64 at character 11 of the data)"},
      {"zlib",
       TmxWithData(R"(<data encoding="base64" compression="zlib">)" + Base64(Deflate(raw, 31)) +
                   "</data>"),
       "", R"(w.tmx: line 9: layer "map": the zlib data are broken: incorrect header check)"},
      {"zlib cut",
       TmxWithData(R"(<data encoding="base64" compression="zlib">)" + Base64([&] {
                     // Half of a good stream: its header is right, so the decoder has to notice
                     // that the data stop too soon. The case before it fails sooner, as gzip data
                     // given as zlib have the wrong header.
                     auto d = Deflate(raw, 15);
                     d.resize(d.size() / 2);
                     return d;
                   }()) +
                   "</data>"),
       "", R"(w.tmx: line 9: layer "map": the zlib data end early)"},
      {"raw size", TmxWithData(R"(<data encoding="base64">)" + Base64({1, 0, 0, 0}) + "</data>"),
       "",
       R"(w.tmx: line 9: layer "map": the base64 data hold 4 bytes; 320 x 200 cells take )"
       "256000"},
      {"chunks",
       TmxWithData(R"(<data encoding="csv"><chunk x="0" y="0" width="16" )"
                   R"(height="16">1</chunk></data>)"),
       "", R"(w.tmx: line 9: layer "map" is stored in chunks)"},
      {"not xml", R"(<map width="320")", "", "w.tmx: line 1: not well-formed XML"},
      {"firstgid",
       std::string(csv(csv_rows))
           .replace(csv(csv_rows).find(R"(firstgid="1")"), 12, R"(firstgid="0")"),
       "", R"(w.tmx: line 7: <tileset> has firstgid "0"; tile ids start at 1)"},
  };
  for (const auto& c : cases) {
    const std::string message = ErrorOf([&] { DecodeTmx(c.tmx, c.layer); });
    // Only as much of the message is compared as the case gives, so a case may leave off the end,
    // such as the parser's own words or advice that follows. The full message is printed on a
    // mismatch.
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.what << ": " << message;
  }
  // With --layer the other layer is read: all tile 3.
  EXPECT_EQ(DecodeTmx(two_layers, "top").cells, std::vector<std::uint8_t>(64000, 3));
}

TEST(MapFromTiled, GroupsNestAHundredDeepAndNoDeeper) {
  // Groups around the one tile layer, in TMX and in TMJ: 100 levels are
  // read, 101 refused with the place named.
  std::string csv = "[";
  for (const std::uint32_t g : FixtureGids()) csv += std::to_string(g) + ",";
  csv.back() = ']';
  for (const int depth : {100, 101}) {
    SCOPED_TRACE(depth);
    std::string tmx = EncodeTmx(FixtureMap(), "w.tsx");
    std::string open_groups;
    std::string close_groups;
    for (int i = 0; i < depth; ++i) open_groups += "<group>";
    for (int i = 0; i < depth; ++i) close_groups += "</group>";
    tmx.replace(tmx.find(" <layer"), 0, open_groups);
    tmx.replace(tmx.find("</map>"), 0, close_groups);

    std::string tmj = R"({"type":"map","width":320,"height":200,"tilesets":[{"firstgid":1,)"
                      R"("source":"w.tsx"}],"layers":)";
    // Each pass opens an array with one group and leaves its layers field waiting for the next;
    // the closing loop adds one "}]" for each. At 101 levels the path in the message has 3 steps,
    // 95 left out and 3 more, which makes 101.
    for (int i = 0; i < depth; ++i) tmj += R"([{"type":"group","layers":)";
    tmj += R"([{"type":"tilelayer","name":"deep","width":320,"height":200,"data":)" + csv + "}]";
    for (int i = 0; i < depth; ++i) tmj += "}]";
    tmj += "}";
    const auto tmj_cells = [&] {
      // The layer is asked for by name, so the name must be found at the full depth as well.
      return DecodeTiledMap(Span(tmj), "w.tmj", TiledFormat::kTmj, "deep").cells;
    };
    if (depth == 100) {
      EXPECT_EQ(DecodeTmx(tmx).cells, FixtureMap().cells);
      EXPECT_EQ(tmj_cells(), FixtureMap().cells);
    } else {
      EXPECT_EQ(ErrorOf([&] { DecodeTmx(tmx); }),
                "w.tmx: line 8: groups nested more than 100 deep; a world's map nests far fewer "
                "(the tool reads at most that many)");
      EXPECT_EQ(ErrorOf(tmj_cells),
                "w.tmj: layers[0].layers[0].layers[0].(95 more groups).layers[0].layers[0]."
                "layers[0]: groups nested more than 100 deep; a world's map nests far fewer (the "
                "tool reads at most that many)");
    }
  }
}

TEST(MapFromTiled, LayerListsInMessagesStopAtTwenty) {
  // 10,000 layers and groups are read; the message naming them lists 20.
  std::string tmx = EncodeTmx(FixtureMap(), "w.tsx");
  std::string empty_layers;
  for (int i = 0; i < 9999; ++i) empty_layers += "<layer name=\"e\"/>\n";
  tmx.replace(tmx.find(" <layer"), 0, empty_layers);
  const std::string message = ErrorOf([&] { DecodeTmx(tmx); });
  EXPECT_NE(message.find("w.tmx: the map has 10000 tile layers (\"e\" at line 8, \"e\" at line 9,"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("\"e\" at line 27, and 9980 more); choose one with --layer NAME"),
            std::string::npos)
      << message;
  tmx.replace(tmx.find(" <layer"), 0, "<layer/>");
  EXPECT_EQ(
      ErrorOf([&] { DecodeTmx(tmx); }),
      "w.tmx: line 10007: more than 10000 layers and groups; a world's map has far fewer (the "
      "tool reads at most that many)");
}

TEST(MapFromTiled, HeaderPropertiesAreCheckedAndTheIdByteComesBack) {
  std::string tmx = EncodeTmx(FixtureMap(), "w.tsx");
  MapFile odd = FixtureMap();
  // An identifying byte other than FDh has to travel through the TMX, or the file written back
  // would differ from the one read.
  odd.id = 7;
  const std::string with_id = EncodeTmx(odd, "w.tsx");
  EXPECT_EQ(DecodeTmx(with_id).id, 7);
  // 65536 is one more than a 16-bit header word can hold. It has as many digits as the old value,
  // so the 13 characters replaced match in length.
  tmx.replace(tmx.find(R"(value="36864")"), 13, R"(value="65536")");
  EXPECT_EQ(ErrorOf([&] { DecodeTmx(tmx); }),
            R"(w.tmx: line 2: map property "bsv-segment" is 65536; it must lie in 0 to 65535)");
  tmx.replace(tmx.find(R"(value="65536")"), 13, R"(value="9x")");
  EXPECT_EQ(ErrorOf([&] { DecodeTmx(tmx); }),
            R"(w.tmx: line 5: map property "bsv-segment" is "9x", not a whole number)");
}

// Each look Tiled gives a map that the engine does not, in TMX and in TMJ:
// the cells still convert, with one warning naming the element.
TEST(MapFromTiled, WarnsOfWhatMakesTiledsPictureDiffer) {
  // Text that is not found is noted as a failure and handed back unchanged, since replacing at
  // npos would throw and end the test without naming it.
  const auto replace = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const std::string tmx = EncodeTmx(FixtureMap(), "w.tsx");
  // The tag is left open at the end, so a case can add attributes by appending them.
  const std::string layer = R"(<layer id="1" name="map")";
  struct Case {
    std::string tmx;
    std::vector<std::string> warnings;
  };
  // The second case spells out the values that change nothing, such as opacity 1 and a white tint,
  // and must stay silent. Where only one axis is given, the message fills in the other: offset 0,
  // parallax 1. The group's offset is reported against the group, although it is the layer inside
  // it that Tiled shifts.
  const std::vector<Case> cases = {
      {tmx, {}},
      {replace(tmx, layer, layer + R"( opacity="1" tintcolor="#FFFFFF" parallaxx="1")"), {}},
      {replace(replace(tmx, R"(orientation="orthogonal")", R"(orientation="isometric")"),
               R"(tilewidth="16")", R"(tilewidth="32")"),
       {"w.tmx: line 2: <map>: the orientation is isometric; the engine lays its cells out in "
        "plain rows (orthogonal), so Tiled's picture is not the world's",
        "w.tmx: line 2: <map>: tiles of 32 x 16 pixels; the engine's tiles are 16 x 16, so "
        "Tiled's picture is not the world's"}},
      {replace(tmx, layer,
               layer + R"( offsetx="8" opacity="0.5" tintcolor="#ff0000" parallaxy="0.5")"),
       {"w.tmx: line 8: <layer> \"map\": is offset by (8, 0) pixels; Tiled draws it shifted, "
        "the engine draws every cell in its place",
        "w.tmx: line 8: <layer> \"map\": has opacity 0.5; Tiled draws it see-through, the "
        "engine draws its tiles opaque",
        "w.tmx: line 8: <layer> \"map\": has the tint colour #ff0000; Tiled colours its tiles, "
        "the engine draws them as they are",
        "w.tmx: line 8: <layer> \"map\": has the parallax factor (1, 0.5); Tiled scrolls it "
        "apart from the map, the engine has one plane"}},
      {replace(replace(tmx, " " + layer, R"( <group name="g" offsety="-4">)" + layer), "</layer>",
               "</layer></group>"),
       {"w.tmx: line 8: <group> \"g\": is offset by (0, -4) pixels; Tiled draws it shifted, "
        "the engine draws every cell in its place"}},
      {replace(tmx, R"(<tileset firstgid="1" source="w.tsx"/>)",
               R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8"/>)"),
       {"w.tmx: line 7: <tileset> \"t\": tiles of 8 x 8 pixels; the engine's tiles are 16 x "
        "16, so Tiled's picture is not the world's"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    // A look that differs is no error: in each case the cells must be the fixture's, and the
    // warnings come in the order listed.
    EXPECT_EQ(DecodeTiledMap(Span(c.tmx), "w.tmx", TiledFormat::kTmx, "", &warnings).cells,
              FixtureMap().cells);
    EXPECT_EQ(warnings, c.warnings);
  }

  // The same looks in a TMJ, a group around the layer.
  nlohmann::json tmj = nlohmann::json::parse(EncodeTmj(FixtureMap(), "w.tsx"));
  tmj["orientation"] = "hexagonal";
  // This refers into tmj itself. The assignment to the layers below first copies the object into
  // the new group and then replaces the array it lives in, so the reference must not be used after
  // that.
  nlohmann::json& map_layer = tmj["layers"][0];
  map_layer["opacity"] = 0.25;
  map_layer["parallaxx"] = 3;
  tmj["layers"] = nlohmann::json::array(
      {{{"type", "group"}, {"name", "g"}, {"tintcolor", "#80ffffff"}, {"layers", {map_layer}}}});
  std::vector<std::string> warnings;
  const std::string text = tmj.dump();
  EXPECT_EQ(DecodeTiledMap(Span(text), "w.tmj", TiledFormat::kTmj, "", &warnings).cells,
            FixtureMap().cells);
  // The order is part of the check: the map's own warning, then those of the inner layer, then the
  // group's around it.
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "w.tmj: map: the orientation is hexagonal; the engine lays its cells out in plain "
                "rows (orthogonal), so Tiled's picture is not the world's",
                "w.tmj: layers[0].layers[0] \"map\": has opacity 0.25; Tiled draws it "
                "see-through, the engine draws its tiles opaque",
                "w.tmj: layers[0].layers[0] \"map\": has the parallax factor (3, 1); Tiled "
                "scrolls it apart from the map, the engine has one plane",
                "w.tmj: group \"g\": has the tint colour #80ffffff; Tiled colours its tiles, the "
                "engine draws them as they are"}));
}

TEST(MapPng, MapToPngAndBackKeepTheCells) {
  ScratchDir dir;
  MapFile map = FixtureMap();
  // 320 x 100 is cell (0, 100), in the first column. The PNG holds the cell values as palette
  // indices, so 9 needs no tile to be stored and is not turned into 0 as in the TMX.
  map.cells[320 * 100 + 0] = 9;  // a border cell's value above 3 survives too
  testing::MakeWorld(dir.path(), map);
  EXPECT_TRUE(MapToPng(dir.path(), dir / "cells.png").empty());
  const PngPixels png = ReadPngIndices(dir / "cells.png");
  ASSERT_EQ(png.image.width, 320);
  ASSERT_EQ(png.image.height, 200);
  EXPECT_EQ(png.image.pixels, map.cells);

  // Writing the picture gave no warning; the value above 3 is reported when the picture is turned
  // back into a map, and the cell is kept all the same.
  const Warnings warnings = MapFromPng(dir / "cells.png", dir / "back.bsv");
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_NE(warnings[0].find("1 cell holds a value above 3, which no tile has; the first is "
                             "cell (0, 100), value 9"),
            std::string::npos)
      << warnings[0];
  // The header words travel as text chunks.
  EXPECT_EQ(png.text, (PngText{{"bsv-segment", "36864"}, {"bsv-offset", "4660"}}));
  EXPECT_EQ(ReadBytes(dir / "back.bsv"), EncodeMapFile(map));
  // The second picture must match the first byte for byte, text chunks included, so nothing is
  // lost on the way through the map file.
  MapToPng(dir / "back.bsv", dir / "again.png");
  EXPECT_EQ(ReadBytes(dir / "again.png"), ReadBytes(dir / "cells.png"));

  WriteBytes(dir / "bad.png", EncodeIndexedPng({320, 200, map.cells}, {{"bsv-offset", "65536"}}));
  EXPECT_EQ(ErrorOf([&] { MapFromPng(dir / "bad.png", dir / "x.bsv"); }),
            (dir / "bad.png").string() +
                ": text chunk bsv-offset is \"65536\"; it must be a whole number from 0 to 65535");
  // 200 x 320 also makes 64000 pixels, so a check of the pixel count alone would take this picture
  // and scramble the rows.
  WriteBytes(dir / "tall.png", EncodeIndexedPng({200, 320, std::vector<std::uint8_t>(64000)}));
  EXPECT_EQ(ErrorOf([&] { MapFromPng(dir / "tall.png", dir / "x.bsv"); }),
            (dir / "tall.png").string() + ": the picture is 200 x 320 pixels; a map is 320 x 200");
  // Both refusals above were to write x.bsv; a bad picture must be turned down before the output
  // file appears.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.bsv"));
}

}  // namespace
}  // namespace varnholt::tool
