// Builds the display adapter's fonts from PC-style console fonts.
//
//   make_rom_fonts OUT.cpp --8 FACE.psf... --16 FACE.psf... [--preview OUT.pgm]
//
// Each FACE is an uncompressed PSF1 or PSF2 font, 8 pixels wide, with a
// Unicode table. The faces of one height are searched in the order given;
// for every code of code page 437 the first face that has its own glyph for
// the character wins. A glyph that a face shares with another character of
// the set (a face that draws a double box line with the single one, say) is
// a stand-in and is taken only when no face has better. Characters that no
// 8-row face has are reduced from the 16-row result. OUT.cpp defines
// RomFont8x8 and RomFont8x16 of base/rom_font.h; the preview is a glyph sheet
// to look at.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"

namespace varnholt::font {
namespace {

using Glyph = std::vector<std::uint8_t>;  // one byte per row, leftmost pixel in bit 7

struct Face {
  std::string name;
  std::size_t height = 0;
  std::vector<Glyph> glyphs;
  std::map<char32_t, std::size_t> glyph_of;  // first glyph listed for a code point
  std::multimap<std::size_t, char32_t> points_of;
  std::map<std::size_t, char32_t> relabelled;  // glyph, the label the face gave it
};

// Debian's 8-row VGA faces label some of their glyphs with the wrong
// character: the Greek letters and mathematical signs of the PC set sit
// under other Greek letters' names, and the names alpha, Gamma, pi and so on
// point at box and sign glyphs. Each entry names a glyph by its index and by
// the label the face gives it, and the character the glyph draws. An entry
// whose label is not found is left out with a warning, so a mended face is
// read as it is.
struct Correction {
  std::string_view face;
  std::size_t glyph;
  char32_t label;
  char32_t draws;
};

constexpr std::array<Correction, 23> kCorrections = {{
    {"FullGreek-VGA8", 127, 0x03BC, 0x221E},  // infinity
    {"FullGreek-VGA8", 128, 0x03BD, 0x03C6},  // phi
    {"FullGreek-VGA8", 129, 0x03CB, 0x221A},  // square root
    {"FullGreek-VGA8", 227, 0x03C0, 0x2261},  // identical to
    {"FullGreek-VGA8", 229, 0x03C3, 0x2264},  // less-than or equal to
    {"FullGreek-VGA8", 231, 0x03C4, 0x2320},  // top half integral
    {"FullGreek-VGA8", 235, 0x03B4, 0x03A3},  // Sigma
    {"FullGreek-VGA8", 238, 0x03B5, 0x03C3},  // sigma
    {"FullGreek-VGA8", 282, 0x03B0, 0x03B1},  // alpha
    {"FullGreek-VGA8", 283, 0x03B2, 0x0393},  // Gamma
    {"FullGreek-VGA8", 284, 0x03B3, 0x03C0},  // pi
    {"FullGreek-VGA8", 286, 0x03B7, 0x03C4},  // tau
    {"FullGreek-VGA8", 287, 0x03B8, 0x03A6},  // Phi
    {"FullGreek-VGA8", 288, 0x03B9, 0x0398},  // Theta
    {"FullGreek-VGA8", 289, 0x03BA, 0x03A9},  // Omega
    {"FullGreek-VGA8", 290, 0x03BB, 0x03B4},  // delta
    {"FullGreek-VGA8", 291, 0x03BE, 0x03B5},  // epsilon
    {"FullGreek-VGA8", 292, 0x03BF, 0x2229},  // intersection
    {"FullGreek-VGA8", 294, 0x03C2, 0x2265},  // greater-than or equal to
    {"FullGreek-VGA8", 295, 0x03C5, 0x2321},  // bottom half integral
    {"FullGreek-VGA8", 296, 0x03C7, 0x2248},  // almost equal to
    {"FullGreek-VGA8", 298, 0x03C9, 0x2219},  // bullet operator
    {"FullGreek-VGA8", 300, 0x03CC, 0x207F},  // superscript n
}};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "make_rom_fonts: %s\n", message.c_str());
  std::exit(1);
}

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::string BaseName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void ReadGlyphs(Face& face, const std::vector<std::uint8_t>& bytes, std::size_t at,
                std::size_t count) {
  if (at + count * face.height > bytes.size()) Fail(face.name + ": glyphs cut short");
  for (std::size_t g = 0; g < count; ++g) {
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at + g * face.height);
    face.glyphs.emplace_back(first, first + static_cast<std::ptrdiff_t>(face.height));
  }
}

void Map(Face& face, char32_t point, std::size_t glyph) {
  face.glyph_of.emplace(point, glyph);
  face.points_of.emplace(glyph, point);
}

bool Labelled(const Face& face, std::size_t glyph, char32_t point) {
  const auto [first, last] = face.points_of.equal_range(glyph);
  return std::any_of(first, last, [point](const auto& entry) { return entry.second == point; });
}

void Correct(Face& face) {
  for (const Correction& correction : kCorrections) {
    if (correction.face != face.name) continue;
    if (!Labelled(face, correction.glyph, correction.label)) {
      std::fprintf(stderr, "make_rom_fonts: warning: %s glyph %zu no longer labelled U+%04X\n",
                   face.name.c_str(), correction.glyph, static_cast<unsigned>(correction.label));
      continue;
    }
    const auto label = face.glyph_of.find(correction.label);
    if (label != face.glyph_of.end() && label->second == correction.glyph) {
      face.glyph_of.erase(label);
    }
    face.glyph_of[correction.draws] = correction.glyph;
    face.relabelled[correction.glyph] = correction.label;
  }
}

// PSF1: 16-bit code points per glyph, FFFFh ends a glyph's list, FFFEh starts
// the character sequences, which a single-character lookup skips.
void ReadPsf1(Face& face, const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t mode = bytes[2];
  face.height = bytes[3];
  const std::size_t count = (mode & 0x01) != 0 ? 512 : 256;
  if ((mode & 0x02) == 0) Fail(face.name + ": no Unicode table");
  ReadGlyphs(face, bytes, 4, count);
  std::size_t at = 4 + count * face.height;
  bool sequence = false;
  for (std::size_t g = 0; g < count && at + 1 < bytes.size(); at += 2) {
    const char32_t value = bytes[at] | static_cast<char32_t>(bytes[at + 1]) << 8;
    if (value == 0xFFFF) {
      ++g;
      sequence = false;
    } else if (value == 0xFFFE) {
      sequence = true;
    } else if (!sequence) {
      Map(face, value, g);
    }
  }
}

// PSF2: UTF-8 per glyph, FFh ends a glyph's list, FEh starts the sequences.
void ReadPsf2(Face& face, const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 32) Fail(face.name + ": header cut short");
  const std::uint32_t header = Le32(bytes, 8);
  const std::uint32_t flags = Le32(bytes, 12);
  const std::uint32_t count = Le32(bytes, 16);
  const std::uint32_t size = Le32(bytes, 20);
  face.height = Le32(bytes, 24);
  if (Le32(bytes, 28) != 8 || size != face.height) Fail(face.name + ": not 8 pixels wide");
  if ((flags & 1) == 0) Fail(face.name + ": no Unicode table");
  ReadGlyphs(face, bytes, header, count);
  std::size_t at = header + std::size_t{count} * size;
  bool sequence = false;
  for (std::size_t g = 0; g < count && at < bytes.size();) {
    const std::uint8_t lead = bytes[at];
    if (lead == 0xFF) {
      ++g;
      sequence = false;
      ++at;
      continue;
    }
    if (lead == 0xFE) {
      sequence = true;
      ++at;
      continue;
    }
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > bytes.size()) break;
    char32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) point = point << 6 | (bytes[at + k] & 0x3Fu);
    if (!sequence) Map(face, point, g);
    at += length;
  }
}

Face LoadFace(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot open " + path);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  Face face;
  face.name = BaseName(path);
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    ReadPsf1(face, bytes);
  } else if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A &&
             bytes[3] == 0x86) {
    ReadPsf2(face, bytes);
  } else {
    Fail(path + ": not a PSF font");
  }
  Correct(face);
  return face;
}

struct Choice {
  Glyph glyph;
  std::string source;  // for the generated file's comments
  bool found = false;
};

std::vector<char32_t> PointsFor(std::size_t code) {
  std::vector<char32_t> points{kCp437[code]};
  for (const Alternative& alternative : kAlternatives) {
    if (alternative.code == code) points.push_back(alternative.point);
  }
  return points;
}

// True when the face draws another character of the set with this glyph.
bool Shared(const Face& face, std::size_t glyph, std::size_t code) {
  for (std::size_t other = 1; other < 255; ++other) {
    if (other == code) continue;
    const auto it = face.glyph_of.find(kCp437[other]);
    if (it != face.glyph_of.end() && it->second == glyph) return true;
  }
  return false;
}

std::string Describe(const Face& face, char32_t point, std::size_t glyph) {
  char text[64];
  std::snprintf(text, sizeof text, "U+%04X ", static_cast<unsigned>(point));
  std::string description = text + face.name;
  const auto relabelled = face.relabelled.find(glyph);
  if (relabelled != face.relabelled.end()) {
    std::snprintf(text, sizeof text, " glyph %zu (labelled U+%04X there)", glyph,
                  static_cast<unsigned>(relabelled->second));
    description += text;
  }
  return description;
}

Choice Choose(const std::vector<Face>& faces, std::size_t code) {
  std::optional<Choice> stand_in;
  for (const Face& face : faces) {
    for (const char32_t point : PointsFor(code)) {
      const auto it = face.glyph_of.find(point);
      if (it == face.glyph_of.end()) continue;
      Choice choice{face.glyphs[it->second], Describe(face, point, it->second), true};
      if (!Shared(face, it->second, code)) return choice;
      if (!stand_in) {
        choice.source += " (shared)";
        stand_in = choice;
      }
    }
  }
  return stand_in.value_or(Choice{});
}

bool Blank(std::uint8_t row) { return row == 0; }

// A 16-row glyph made into 8 rows: its inked rows keep their pixels, runs of
// equal rows give up rows until the drawing fits, and the drawing keeps its
// height in the cell (the 16-row face's rows 2 to 11 become rows 0 to 6).
Glyph Reduce(const Glyph& tall) {
  const auto first = std::find_if_not(tall.begin(), tall.end(), Blank);
  if (first == tall.end()) return Glyph(8, 0);
  const auto last = std::find_if_not(tall.rbegin(), tall.rend(), Blank).base();
  Glyph rows(first, last);
  const double centre =
      (static_cast<double>(first - tall.begin()) + static_cast<double>(last - tall.begin() - 1)) /
      2.0;
  while (rows.size() > 7) {
    // Drop one row of the longest run of equal rows.
    std::size_t best = 0;
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < rows.size();) {
      std::size_t j = i + 1;
      while (j < rows.size() && rows[j] == rows[i]) ++j;
      if (j - i > best_length) {
        best = i;
        best_length = j - i;
      }
      i = j;
    }
    if (best_length == 1) break;
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(best));
  }
  if (rows.size() > 8) {
    Glyph sampled;
    for (std::size_t k = 0; k < 8; ++k) sampled.push_back(rows[k * rows.size() / 8]);
    rows = sampled;
  }
  const double target = (centre - 2.0) * 6.0 / 9.0;
  const double top = target - static_cast<double>(rows.size() - 1) / 2.0;
  const auto limit = static_cast<double>(rows.size() <= 7 ? 7 - rows.size() : 0);
  const auto start = static_cast<std::size_t>(std::clamp(top + 0.5, 0.0, limit));
  Glyph cell(8, 0);
  std::copy(rows.begin(), rows.end(), cell.begin() + static_cast<std::ptrdiff_t>(start));
  return cell;
}

std::vector<Choice> BuildFont(const std::vector<Face>& faces, std::size_t height,
                              const std::vector<Choice>* taller) {
  std::vector<Choice> font(256, Choice{Glyph(height, 0), "blank", true});
  for (std::size_t code = 1; code < 255; ++code) {
    Choice choice = Choose(faces, code);
    if (!choice.found && taller != nullptr && (*taller)[code].found) {
      choice = {Reduce((*taller)[code].glyph), "reduced from " + (*taller)[code].source, true};
    }
    if (!choice.found) {
      std::fprintf(stderr, "make_rom_fonts: warning: no %zu-row glyph for code %02zXh\n", height,
                   code);
      choice = {Glyph(height, 0), "missing", false};
    }
    font[code] = choice;
  }
  return font;
}

void Emit(std::ostream& out, const std::vector<Choice>& font, std::size_t height,
          const std::string& function) {
  const std::string size = "256 * " + std::to_string(height);
  out << "const std::array<std::uint8_t, " << size << ">& " << function << "() {\n";
  out << "  static constexpr std::array<std::uint8_t, " << size << "> kGlyphs = {\n";
  for (std::size_t code = 0; code < 256; ++code) {
    out << "     ";
    for (const std::uint8_t row : font[code].glyph) {
      char byte[8];
      std::snprintf(byte, sizeof byte, " 0x%02X,", row);
      out << byte;
    }
    char label[16];
    std::snprintf(label, sizeof label, "  // %02zX ", code);
    out << label << font[code].source << "\n";
  }
  out << "  };\n  return kGlyphs;\n}\n\n";
}

// A 16 x 16 sheet of the glyphs, one pixel between cells, as a plain PGM.
void Preview(const std::string& path, const std::vector<Choice>& small,
             const std::vector<Choice>& tall) {
  const std::size_t width = 16 * 9 + 1;
  const std::size_t height = 16 * 9 + 1 + 16 * 17 + 1;
  std::vector<int> pixels(width * height, 128);
  auto draw = [&](const std::vector<Choice>& font, std::size_t rows, std::size_t top) {
    for (std::size_t code = 0; code < 256; ++code) {
      const std::size_t x0 = 1 + (code % 16) * 9;
      const std::size_t y0 = top + 1 + (code / 16) * (rows + 1);
      for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < 8; ++c) {
          const bool set = (font[code].glyph[r] & (0x80 >> c)) != 0;
          pixels[(y0 + r) * width + x0 + c] = set ? 255 : 0;
        }
      }
    }
  };
  draw(small, 8, 0);
  draw(tall, 16, 16 * 9 + 1);
  std::ofstream out(path);
  out << "P2\n" << width << " " << height << "\n255\n";
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    out << pixels[i] << ((i + 1) % width ? " " : "\n");
  }
}

int Run(int argc, char** argv) {
  if (argc < 2) Fail("usage: make_rom_fonts OUT.cpp --8 FACE... --16 FACE... [--preview OUT.pgm]");
  const std::string output = argv[1];
  std::vector<Face> small_faces;
  std::vector<Face> tall_faces;
  std::string preview;
  std::vector<Face>* target = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--8") {
      target = &small_faces;
    } else if (arg == "--16") {
      target = &tall_faces;
    } else if (arg == "--preview" && i + 1 < argc) {
      preview = argv[++i];
    } else if (target != nullptr) {
      target->push_back(LoadFace(arg));
    } else {
      Fail("a face before --8 or --16: " + arg);
    }
  }
  if (small_faces.empty() || tall_faces.empty()) Fail("need faces of 8 and of 16 rows");
  for (const Face& face : small_faces) {
    if (face.height != 8) Fail(face.name + " is not 8 rows high");
  }
  for (const Face& face : tall_faces) {
    if (face.height != 16) Fail(face.name + " is not 16 rows high");
  }
  const std::vector<Choice> tall = BuildFont(tall_faces, 16, nullptr);
  const std::vector<Choice> small = BuildFont(small_faces, 8, &tall);

  std::ostringstream text;
  text << "// Generated by tools/font/make_rom_fonts from the console fonts";
  for (const auto* faces : {&small_faces, &tall_faces}) {
    for (const Face& face : *faces) text << " " << face.name;
  }
  text << ".\n// Do not edit; code page 437 order, one byte per row, leftmost pixel in bit 7.\n";
  text << "#include \"base/rom_font.h\"\n\nnamespace varnholt {\n\n";
  Emit(text, small, 8, "RomFont8x8");
  Emit(text, tall, 16, "RomFont8x16");
  text << "}  // namespace varnholt\n";

  // Written through a temporary name so that a failed run leaves no half file.
  const std::string temporary = output + ".tmp";
  {
    std::ofstream out(temporary);
    out << text.str();
    if (!out) Fail("cannot write " + temporary);
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) Fail("cannot write " + output);
  if (!preview.empty()) Preview(preview, small, tall);
  return 0;
}

}  // namespace
}  // namespace varnholt::font

int main(int argc, char** argv) { return varnholt::font::Run(argc, argv); }
