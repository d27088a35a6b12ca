// The tool's mark on its own outputs and the palette files it writes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "maker/images/gif_io.h"
#include "maker/images/palette_file.h"
#include "maker/images/png_io.h"
#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"
#include "maker/tiled/tiled_map.h"
#include "tests/tool/converter_fixture.h"

namespace varnholt::tool {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> RecordedGif() {
  std::vector<std::uint8_t> gif;
  GifRecorder recorder(4, 2, 10, [&gif](std::span<const std::uint8_t> b) {
    gif.insert(gif.end(), b.begin(), b.end());
  });
  recorder.Add({4, 2, {0, 1, 2, 3, 4, 5, 6, 7}});
  recorder.Add({4, 2, {0, 1, 9, 3, 4, 5, 6, 7}});
  recorder.Finish();
  return gif;
}

// Every PNG chunk's CRC is right: the mark's was written after its digits.
bool ChunkCrcsHold(const std::vector<std::uint8_t>& png) {
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = (std::uint32_t{png[at]} << 24) |
                                 (std::uint32_t{png[at + 1]} << 16) |
                                 (std::uint32_t{png[at + 2]} << 8) | png[at + 3];
    if (at + 12 + length > png.size()) return false;
    const auto crc = static_cast<std::uint32_t>(crc32(0, &png[at + 4], length + 4));
    const std::size_t c = at + 8 + length;
    const std::uint32_t stored = (std::uint32_t{png[c]} << 24) | (std::uint32_t{png[c + 1]} << 16) |
                                 (std::uint32_t{png[c + 2]} << 8) | png[c + 3];
    if (crc != stored) return false;
    at = c + 4;
  }
  return at == png.size();
}

TEST(MakersFiles, EveryOutputOfTheToolCarriesAMarkThatAnyChangeBreaks) {
  const MapFile map = testing::FixtureMap();
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } outputs[] = {
      {"indexed PNG", EncodeIndexedPng({2, 2, {0, 1, 2, 3}}, {{"bsv-segment", "1"}})},
      {"RGBA PNG", EncodeRgbaPng(1, 1, std::vector<std::uint8_t>{1, 2, 3, 255})},
      {"GIF", RecordedGif()},
      {"TMX", Bytes(EncodeTmx(map, "w.tsx"))},
      {"TMJ", Bytes(EncodeTmj(map, "w.tsj"))},
      {"TSX", Bytes(EncodeTsx("w", "tiles.png"))},
      {"TSJ", Bytes(EncodeTsj("w", "tiles.png"))},
      {"GPL", PaletteFile("p.gpl")},
      {"palette swatch", PaletteFile("p.png")},
  };
  for (const auto& o : outputs) {
    SCOPED_TRACE(o.what);
    EXPECT_TRUE(IsOwnUnchangedOutput(o.bytes));
    // One byte changed at the start, in the middle and at the end, the
    // mark's own digits included, or one byte more: no longer ours.
    const std::string text(o.bytes.begin(), o.bytes.end());
    const std::size_t digits = text.find(kDigestMark) + kDigestMark.size();
    ASSERT_NE(digits, std::string::npos + kDigestMark.size());
    for (const std::size_t at :
         {std::size_t{0}, o.bytes.size() / 2, digits + 3, o.bytes.size() - 1}) {
      std::vector<std::uint8_t> edited = o.bytes;
      edited[at] ^= 0x20;
      EXPECT_FALSE(IsOwnUnchangedOutput(edited)) << "byte " << at;
    }
    std::vector<std::uint8_t> longer = o.bytes;
    longer.push_back('\n');
    EXPECT_FALSE(IsOwnUnchangedOutput(longer));
  }
  // The PNGs stay valid PNGs, and their mark is no text of the picture.
  EXPECT_TRUE(ChunkCrcsHold(outputs[0].bytes));
  EXPECT_TRUE(ChunkCrcsHold(outputs[1].bytes));
  EXPECT_EQ(DecodePngIndices(outputs[0].bytes, "m.png").text, (PngText{{"bsv-segment", "1"}}));
  // A file without a mark, or with the placeholder unfilled, is not ours.
  EXPECT_FALSE(IsOwnUnchangedOutput(Bytes("plain text\n")));
  EXPECT_FALSE(IsOwnUnchangedOutput(Bytes("# " + DigestPlaceholder() + "\n")));
}

// --- The palette files, each read by a reader as strict as an editor's ----

struct Colour {
  int r, g, b;
  bool operator==(const Colour&) const = default;
};

std::vector<Colour> Default() {
  const auto& rgb = DefaultPaletteRgb();
  std::vector<Colour> out;
  for (std::size_t i = 0; i < 256; ++i) out.push_back({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
  return out;
}

std::vector<std::string> Lines(const std::vector<std::uint8_t>& bytes, const std::string& end) {
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t next = text.find(end, at);
    if (next == std::string::npos) throw ToolError{"a last line without its end"};
    lines.push_back(text.substr(at, next - at));
    at = next + end.size();
  }
  return lines;
}

int Component(const std::string& text) {
  std::size_t used = 0;
  const int value = std::stoi(text, &used);
  if (used != text.size() || value < 0 || value > 255) throw ToolError{"component " + text};
  return value;
}

// GIMP's reader: the header, then "R G B<TAB>name" lines and # comments.
std::vector<Colour> ReadGpl(const std::vector<std::uint8_t>& bytes,
                            std::vector<std::string>& names) {
  const std::vector<std::string> lines = Lines(bytes, "\n");
  if (lines.size() < 3 || lines[0] != "GIMP Palette" || !lines[1].starts_with("Name: ") ||
      lines[2] != "Columns: 16") {
    throw ToolError{"not a GIMP palette header"};
  }
  std::vector<Colour> out;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    if (lines[i].starts_with("#")) continue;
    const std::size_t tab = lines[i].find('\t');
    if (tab != 11) throw ToolError{"line " + lines[i]};
    out.push_back({Component(lines[i].substr(0, 3)), Component(lines[i].substr(4, 3)),
                   Component(lines[i].substr(8, 3))});
    names.push_back(lines[i].substr(tab + 1));
  }
  if (out.size() != 256) throw ToolError{std::to_string(out.size()) + " entries"};
  return out;
}

std::vector<Colour> ReadHex(const std::vector<std::uint8_t>& bytes) {
  std::vector<Colour> out;
  for (const std::string& line : Lines(bytes, "\n")) {
    if (line.size() != 6 || line.find_first_not_of("0123456789abcdef") != std::string::npos) {
      throw ToolError{"line " + line};
    }
    out.push_back({std::stoi(line.substr(0, 2), nullptr, 16),
                   std::stoi(line.substr(2, 2), nullptr, 16),
                   std::stoi(line.substr(4, 2), nullptr, 16)});
  }
  if (out.size() != 256) throw ToolError{std::to_string(out.size()) + " entries"};
  return out;
}

// JASC-PAL: its magic, version and count on CR LF lines, then the count's
// "R G B" lines and nothing more.
std::vector<Colour> ReadJasc(const std::vector<std::uint8_t>& bytes) {
  const std::vector<std::string> lines = Lines(bytes, "\r\n");
  if (lines.size() < 3 || lines[0] != "JASC-PAL" || lines[1] != "0100") {
    throw ToolError{"not a JASC-PAL header"};
  }
  const auto count = static_cast<std::size_t>(std::stoi(lines[2]));
  if (count != 256 || lines.size() != 3 + count) throw ToolError{"count " + lines[2]};
  std::vector<Colour> out;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    std::istringstream words(lines[i]);
    std::string r, g, b, rest;
    words >> r >> g >> b;
    if (!words || (words >> rest)) throw ToolError{"line " + lines[i]};
    out.push_back({Component(r), Component(g), Component(b)});
  }
  return out;
}

TEST(Palette, EachFormatReadsBackAsTheDefaultPalette) {
  std::vector<std::string> names;
  EXPECT_EQ(ReadGpl(PaletteFile("p.gpl"), names), Default());
  EXPECT_EQ(ReadHex(PaletteFile("p.HEX")), Default());
  EXPECT_EQ(ReadJasc(PaletteFile("p.pal")), Default());
  // Entries that share a colour say so; the others do not.
  EXPECT_EQ(names[0], "entry 0 (shared: also 16, 248 to 255)");
  EXPECT_EQ(names[31], "entry 31 (shared: also 15)");
  EXPECT_EQ(names[250], "entry 250 (shared: also 0, 16, 248, 249, 251 to 255)");
  EXPECT_EQ(names[1], "entry 1");
  // The readers are strict: a wrong header or count fails.
  std::vector<std::uint8_t> gpl = PaletteFile("p.gpl");
  gpl.pop_back();
  gpl.erase(std::find(gpl.rbegin(), gpl.rend(), '\n').base(), gpl.end());  // 255 entries
  EXPECT_THROW(ReadGpl(gpl, names), ToolError);
  std::vector<std::uint8_t> pal = PaletteFile("p.pal");
  pal[15] = '5';  // a count of 255
  EXPECT_THROW(ReadJasc(pal), ToolError);
  EXPECT_THROW(PaletteFile("p.act"), UsageError);
}

TEST(Palette, TheSwatchIsEveryEntryInOrderAsImageMagickReadsIt) {
  testing::ScratchDir dir;
  const std::vector<std::uint8_t> png = PaletteFile("p.png");
  testing::WriteBytes(dir / "p.png", png);
  // Our reader keeps the indices: entry i at (i % 16, i / 16).
  const PngPixels read = DecodePngIndices(png, "p.png");
  ASSERT_EQ(read.image.width, 16);
  ASSERT_EQ(read.image.height, 16);
  for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(read.image.pixels[i], i);
  // ImageMagick's, by colour.
  const std::string command =
      "convert " + (dir / "p.png").string() + " rgb:" + (dir / "p.rgb").string();
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(testing::ReadBytes(dir / "p.rgb"), DefaultPaletteRgb());
}

}  // namespace
}  // namespace varnholt::tool
