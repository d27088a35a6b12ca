/*
 * Reads a Tiled map, TMX (XML) or TMJ (JSON), into a MapFile of 320 x 200 one-byte tiles, and
 * writes a MapFile as TMX or TMJ and the four-tile tileset as TSX or TSJ. Both readers take the
 * same path: cap the markup before parsing, check size and properties, gather the tilesets in file
 * order, walk the layers and groups, choose one tile layer, and pass its ids through GidMapper.
 * The first tileset counts as the engine's, so that order matters. Bad input is thrown as a
 * ToolError naming the place; lesser oddities go to the optional warnings list. The encoders stamp
 * the digest last.
 */
#include "maker/tiled/tiled_map.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

#include "maker/outputs/markup.h"
#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"
#include "maker/tiled/layer_data.h"
#include "maker/tiled/tiled_looks.h"

namespace varnholt::tool {
namespace {

constexpr std::uint32_t kFlipFlags = 0xF0000000u;  // horizontal, vertical, diagonal, hex turn
// 0x0FFFFFFF. A first id within it can be compared with a cell's id once the flip bits are masked
// off.
constexpr std::uint32_t kHighestFirstGid = ~kFlipFlags;
// Four bytes to a cell, so 256,000 for the 64,000 cells of a layer; the base64 branches of both
// readers hand it to Decompress.
constexpr std::size_t kLayerBytes = kMapCells * 4;
// Entities are decoded (a layer's name may hold &amp;); line ends are left
// as they are, since the CSV reader takes CR as a blank anyway.
constexpr unsigned kParseOptions = pugi::parse_minimal | pugi::parse_escapes;

// No map a person makes comes near these; a file past them is refused
// before it costs more than a few hundred megabytes or a second.
constexpr std::size_t kMostLayers = 10'000;  // layers and groups, of every kind
// A group at depth 100 is still read; one nested inside it is refused.
constexpr std::size_t kMostNesting = 100;    // groups in groups
// The XML parser's nodes and attributes take some 60 bytes each: their
// markers, "<" and "=", are counted before the parse. A map of 15 layers
// in Tiled's oldest encoding, one <tile gid="..."/> a cell, stays below.
constexpr std::size_t kMostXmlMarkers = 2'000'000;
// The layers a message lists by name.
constexpr std::size_t kLayersListed = 20;

// How often `byte` occurs: memchr skips the long runs of a layer's CSV
// between markup at memory speed.
std::size_t CountByte(std::span<const std::uint8_t> bytes, std::uint8_t byte) {
  std::size_t count = 0;
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const end = p + bytes.size();
  // An empty span may have a null data pointer; the test comes before memchr, so memchr does not
  // see it.
  while (p != end) {
    const void* found = std::memchr(p, byte, static_cast<std::size_t>(end - p));
    if (found == nullptr) break;
    ++count;
    // Goes on just past the hit; starting at the hit itself would find the same byte for ever.
    p = static_cast<const std::uint8_t*>(found) + 1;
  }
  return count;
}

// Shared by both readers: `where` already holds the file's name and the line (TMX) or the path of
// the entry (TMJ).
[[noreturn]] void TooManyLayers(const std::string& where) {
  throw ToolError{where + ": more than " + std::to_string(kMostLayers) +
                  " layers and groups; a world's map has far fewer (the tool reads at most that "
                  "many)"};
}
[[noreturn]] void NestedTooDeep(const std::string& where) {
  throw ToolError{where + ": groups nested more than " + std::to_string(kMostNesting) +
                  " deep; a world's map nests far fewer (the tool reads at most that many)"};
}

// Names the place of cell i of the layer for a message.
using CellPlace = std::function<std::string(std::size_t)>;

// A tileset's last id is not stored: its range runs up to the next higher firstgid among the map's
// tilesets, and GidMapper works that out.
struct Tileset {
  std::uint32_t firstgid = 0;
  std::string label;  // its source file or its name
};

// What a map's properties say about the map file's header.
struct HeaderProperties {
  // Empty means the map has no such property, which is different from 0: ApplyHeader then leaves
  // the MapFile's own initial value in place.
  std::optional<long long> segment;
  std::optional<long long> offset;
  std::optional<long long> id;
};

// For messages; quotes inside s are left as they are.
std::string Quote(std::string_view s) { return R"(")" + std::string(s) + R"(")"; }

// Copies the properties that are present into the map, after checking all three. `where` names the
// <map> element's line or, for TMJ, the map as a whole.
void ApplyHeader(const HeaderProperties& header, MapFile& map, const std::string& where) {
  const auto check = [&where](const std::optional<long long>& value, const char* property,
                              long long highest) {
    if (value && (*value < 0 || *value > highest)) {
      throw ToolError{where + ": map property " + Quote(property) + " is " +
                      std::to_string(*value) + "; it must lie in 0 to " + std::to_string(highest)};
    }
  };
  // The limits are those of the fields assigned below, 16 bits for segment and offset and 8 for
  // id. Without them a cast would cut silently: a segment of 65536 would become 0.
  check(header.segment, kSegmentProperty, 0xFFFF);
  check(header.offset, kOffsetProperty, 0xFFFF);
  check(header.id, kIdProperty, 0xFF);
  if (header.segment) map.segment = static_cast<std::uint16_t>(*header.segment);
  if (header.offset) map.offset = static_cast<std::uint16_t>(*header.offset);
  if (header.id) map.id = static_cast<std::uint8_t>(*header.id);
}

// Global tile ids to tile numbers through the map's first tileset.
class GidMapper {
 public:
  // Works out which ids are the engine's. With first ids 1 and 5, ours_ is 1, next is 5 and tiles_
  // is 4; with 1 and 3, tiles_ is 2, because id 3 belongs to the second tileset. The vector is
  // copied twice: the map's order tells which tileset is the engine's, the sorted order tells
  // where each one ends.
  explicit GidMapper(const std::vector<Tileset>& tilesets)
      : tilesets_(tilesets), sorted_(tilesets) {
    std::sort(sorted_.begin(), sorted_.end(),
              [](const Tileset& a, const Tileset& b) { return a.firstgid < b.firstgid; });
    // With no tileset, ours_ and tiles_ stay 0, and Tile accepts nothing but the empty id 0.
    if (tilesets.empty()) return;
    ours_ = tilesets.front().firstgid;
    // The engine's tiles end at ours + 4, or where the next tileset begins.
    std::uint64_t next = std::uint64_t{UINT32_MAX} + 1;
    // Sorted, so the first hit is the nearest start above ours_. If there is none, next stays
    // 2^32, one past the largest id; that needs 64 bits.
    for (const Tileset& t : sorted_) {
      if (t.firstgid > ours_) {
        next = t.firstgid;
        break;
      }
    }
    // next is greater than ours_ here, so the count is at least 1 and at most 4, and the cast
    // loses nothing.
    tiles_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(next - ours_, kHighestTile + 1));
  }

  // The tile of cell i; a ToolError at place(i) when its id has none. One
  // unsigned compare for a tile of ours.
  [[nodiscard]] std::uint8_t Tile(std::uint32_t gid, std::size_t i, const CellPlace& place) const {
    // An id below ours_ wraps to a huge number and fails the compare: with ours_ 1, id 0 gives
    // 0xFFFFFFFF. One test thus covers both ends of the range.
    const std::uint32_t local = gid - ours_;
    // The flag test still matters for a firstgid close to kHighestFirstGid: 0x0FFFFFFF + 1 is
    // 0x10000000, which lies within the four ids but has a flip bit set.
    if (local < tiles_ && (gid & kFlipFlags) == 0) return static_cast<std::uint8_t>(local);
    // Both readers refuse a firstgid of 0, so id 0 cannot be a tile of the first tileset. An empty
    // cell and the engine's tile 0 come out alike.
    if (gid == 0) return 0;  // an empty cell
    Reject(gid, i, place);
  }

  // The engine's tiles are ids first() .. first() + count() - 1.
  [[nodiscard]] std::uint32_t first() const { return ours_; }
  [[nodiscard]] std::uint32_t count() const { return tiles_; }

  // Reads and writes kMapCells entries through raw pointers with no check of length. Both vectors
  // must hold that many before the call; neither is resized here.
  void Map(const std::vector<std::uint32_t>& gids, const CellPlace& place,
           std::vector<std::uint8_t>& cells) const {
    // Raw pointers: a byte store could otherwise alias the vectors' own.
    const std::uint32_t* const in = gids.data();
    std::uint8_t* const out = cells.data();
    for (std::size_t i = 0; i < kMapCells; ++i) out[i] = Tile(in[i], i, place);
  }

 private:
  // Finds the message that fits an id Tile has refused. The order of the tests counts: ids with
  // flip bits are dealt with first, so the search for the owning tileset further down works on a
  // plain id.
  [[noreturn]] void Reject(std::uint32_t gid, std::size_t i, const CellPlace& place) const {
    // Flip bits on one of the engine's tiles are a flipped tile; on an id
    // past them that no other tileset begins below, they are only the top
    // bits of a number too large (1000000000 is no flipped tile).
    const std::uint32_t base = gid & ~kFlipFlags;
    // The subtraction wraps for a base below ours_, which would pass as past the tiles; the test
    // of base >= ours_ below sorts that case out. With a single tileset at 1, id 1000000000 is
    // 0x3B9ACA00: its base 0x0B9ACA00 is far past tile 3, so it is called too large. Id 0x80000001
    // has base 1, a tile of ours, and is called flipped.
    const bool past_ours = !tilesets_.empty() && base - ours_ >= tiles_ &&
                           std::none_of(sorted_.begin(), sorted_.end(), [&](const Tileset& t) {
                             return t.firstgid > ours_ && t.firstgid <= base;
                           });
    if ((gid & kFlipFlags) != 0 && past_ours && base >= ours_) {
      throw ToolError{place(i) + ": " + std::to_string(gid) +
                      " is a number too large for a tile id; the engine's tiles are ids " +
                      std::to_string(ours_) + " to " + std::to_string(ours_ + tiles_ - 1)};
    }
    if ((gid & kFlipFlags) != 0) {
      char flags[16];
      // "0x" and eight digits take ten characters and the end mark, so 16 are enough.
      std::snprintf(flags, sizeof flags, "0x%08X", gid & kFlipFlags);
      throw ToolError{place(i) + ": the tile is flipped or rotated (flags " + std::string(flags) +
                      "); the engine draws tiles only as they are"};
    }
    const Tileset* owner = nullptr;
    for (const Tileset& t : sorted_) {
      // The order is ascending, so the last match is the nearest start at or below the id: with
      // first ids 1, 5 and 20, id 7 belongs to the tileset at 5.
      if (t.firstgid <= gid) owner = &t;
    }
    // Either the map has no tileset or the id lies below the lowest firstgid.
    if (owner == nullptr) {
      throw ToolError{place(i) + ": tile id " + std::to_string(gid) + " belongs to no tileset"};
    }
    if (owner->firstgid != ours_) {
      throw ToolError{place(i) + ": tile id " + std::to_string(gid) + " is a tile of tileset " +
                      Quote(owner->label) + "; only the map's first tileset " +
                      Quote(tilesets_.front().label) + " holds the engine's tiles"};
    }
    // What is left are ids of the engine's own tileset past its fourth tile: with firstgid 1, id 6
    // is tile 5.
    throw ToolError{place(i) + ": tile " + std::to_string(gid - ours_) + " of tileset " +
                    Quote(owner->label) + " has no engine tile; the engine has tiles 0 to 3"};
  }

  // Must keep the file's order, as front() is taken for the engine's tileset here and in the
  // constructor.
  std::vector<Tileset> tilesets_;  // in the map's order: the first is the engine's
  std::vector<Tileset> sorted_;    // by firstgid
  std::uint32_t ours_ = 0;
  std::uint32_t tiles_ = 0;
};

// ---------------------------------------------------------------- TMX -----

class TmxReader {
 public:
  // `buffer` is parsed in place (the XML parser writes its string ends into
  // it), so where its lines end is noted first, for the messages: one bit
  // per byte, an eighth of the text whatever its lines.
  TmxReader(std::span<std::uint8_t> buffer, std::string name,
            std::vector<std::string>* warnings = nullptr)
      : buffer_(buffer),
        line_ends_(buffer.size() / 64 + 1),
        name_(std::move(name)),
        warnings_(warnings) {
    // An upper bound, not an exact count: closing tags, and "=" in the text of a base64 layer, are
    // counted as well.
    const std::size_t markers = CountByte(buffer, '<') + CountByte(buffer, '=');
    if (markers > kMostXmlMarkers) {
      throw ToolError{name_ + ": more than " + std::to_string(kMostXmlMarkers) +
                      " XML elements and attributes; a world's map holds far fewer (the tool "
                      "reads at most that many)"};
    }
    const std::uint8_t* const begin = buffer.data();
    const std::uint8_t* const end = begin + buffer.size();
    for (const std::uint8_t* p = begin; p != end;) {
      const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      if (lf == nullptr) break;
      const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - begin);
      // Byte 130 is bit 2 of word 2. The vector has size / 64 + 1 words, so even the offset just
      // past the last byte has a word to look in.
      line_ends_[at / 64] |= std::uint64_t{1} << (at % 64);
      p = static_cast<const std::uint8_t*>(lf) + 1;
    }
  }

  // To be called once for a reader, since the parse changes the buffer it works on. The checks go
  // from the map's frame inwards, and the cells are read last, when the tilesets are known.
  MapFile Read(const std::string& layer_name) {
    // The document's names and values point into buffer_ from here on, so the buffer must outlive
    // every use of a node. Naming UTF-8 keeps pugixml from converting the text into another
    // buffer, so the offsets it reports can be looked up in line_ends_.
    const pugi::xml_parse_result parsed = document_.load_buffer_inplace(
        buffer_.data(), buffer_.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed) {
      throw ToolError{At(static_cast<std::size_t>(parsed.offset)) +
                      ": not well-formed XML: " + parsed.description()};
    }
    const pugi::xml_node map = document_.child("map");
    if (!map) throw ToolError{name_ + ": not a Tiled map (no <map> element)"};
    // A missing attribute reads as 0, which is a map of fixed size.
    if (map.attribute("infinite").as_int() != 0) {
      throw ToolError{At(map) +
                      ": <map> is infinite; a world is a fixed 320 x 200 cells (turn off "
                      "Infinite in the map's properties)"};
    }
    CheckSize(map, "<map>");
    if (warnings_ != nullptr) {
      WarnOrientation(map.attribute("orientation").as_string(), At(map) + ": <map>", *warnings_);
      WarnTileSize(Number(map, "tilewidth"), Number(map, "tileheight"), At(map) + ": <map>",
                   *warnings_);
    }

    MapFile result;
    HeaderProperties header;
    // A map without <properties> gives a null node, whose children are an empty range. If a
    // property occurs twice, the later value stands.
    for (const pugi::xml_node property : map.child("properties").children("property")) {
      const std::string_view key = property.attribute("name").as_string();
      std::optional<long long>* slot = key == kSegmentProperty  ? &header.segment
                                       : key == kOffsetProperty ? &header.offset
                                       : key == kIdProperty     ? &header.id
                                                                : nullptr;
      // Properties of other names are the user's own; their values are not looked at.
      if (slot == nullptr) continue;
      const std::string_view value = property.attribute("value").as_string();
      long long number = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
      // The number must use up the whole value: "12x" stops at the x and "" has no digits, so both
      // are refused. from_chars also takes no leading blank or plus sign, and it reports a number
      // beyond long long as an error.
      if (error != std::errc{} || end != value.data() + value.size()) {
        throw ToolError{At(property) + ": map property " + Quote(key) + " is " + Quote(value) +
                        ", not a whole number"};
      }
      *slot = number;
    }
    ApplyHeader(header, result, At(map));

    std::vector<Tileset> tilesets;
    for (const pugi::xml_node tileset : map.children("tileset")) {
      const std::string source = tileset.attribute("source").as_string();
      // A missing firstgid reads as 0 and is refused with the zeros.
      const unsigned firstgid = tileset.attribute("firstgid").as_uint();
      if (firstgid == 0 || firstgid > kHighestFirstGid) {
        throw ToolError{At(tileset) + ": <tileset> has firstgid " +
                        Quote(tileset.attribute("firstgid").as_string()) +
                        "; tile ids start at 1 and have no flip bits"};
      }
      // Kept in document order, since GidMapper takes the first entry as the engine's tileset. The
      // label is the source where there is one, else the name.
      tilesets.push_back(
          {firstgid, source.empty() ? tileset.attribute("name").as_string() : source});
      // Only a tileset embedded in the map states its tile size here. One with a source keeps it
      // in its own file, which is not opened.
      if (warnings_ != nullptr && source.empty()) {
        WarnTileSize(Number(tileset, "tilewidth"), Number(tileset, "tileheight"),
                     At(tileset) + ": <tileset> " + Quote(tileset.attribute("name").as_string()),
                     *warnings_);
      }
    }

    std::vector<pugi::xml_node> layers;
    CollectLayers(map, layers);
    const pugi::xml_node layer = ChooseLayer(layers, layer_name);
    CheckSize(layer, "<layer> " + Quote(layer.attribute("name").as_string()));
    // Goes from the layer up through its groups, innermost first, and stops at <map>, because what
    // a group sets, such as an offset or opacity, acts on the layers inside it. With no warnings
    // list the loop does not start.
    for (pugi::xml_node node = layer; warnings_ != nullptr && node && node != map;
         node = node.parent()) {
      const LayerLooks looks{Number(node, "offsetx"),   Number(node, "offsety"),
                             Number(node, "opacity"),   Number(node, "parallaxx"),
                             Number(node, "parallaxy"), Text(node, "tintcolor")};
      WarnLayerLooks(
          looks, At(node) + ": <" + node.name() + "> " + Quote(node.attribute("name").as_string()),
          *warnings_);
    }
    // The cells are filled in place, and result is returned only when the whole layer has been
    // accepted.
    ReadLayer(layer, tilesets, result.cells);
    return result;
  }

 private:
  // Tells a missing attribute from one that is 0, so that the warnings can treat the two
  // differently.
  static std::optional<double> Number(const pugi::xml_node node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? std::optional<double>(attribute.as_double()) : std::nullopt;
  }
  static std::optional<std::string> Text(const pugi::xml_node node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? std::optional<std::string>(attribute.as_string()) : std::nullopt;
  }

  // 1 + the line ends before `offset`; only messages ask.
  [[nodiscard]] std::size_t LineOf(std::size_t offset) const {
    // Keeps the word index within line_ends_, whatever offset a message brings.
    offset = std::min(offset, buffer_.size());
    // A block is 64 words of 64 bits, that is 4096 bytes of the file: offset 10000 lies in word
    // 156 and so in block 2.
    const std::size_t block = offset / 64 / kWordsPerBlock;
    // The lines before each block of kWordsPerBlock words, counted as far
    // as a message has asked: all the messages together count the file's
    // line ends once.
    while (block_lines_.size() <= block) {
      // The last entry of block_lines_ is the count before the newest block known. Adding that
      // block's own line ends gives the entry after it, so the vector grows by one block a turn
      // until the wanted one is there.
      const std::size_t first = (block_lines_.size() - 1) * kWordsPerBlock;
      std::size_t lines = block_lines_.back();
      for (std::size_t w = first; w < first + kWordsPerBlock && w < line_ends_.size(); ++w) {
        lines += static_cast<std::size_t>(std::popcount(line_ends_[w]));
      }
      block_lines_.push_back(lines);
    }
    std::size_t line = 1 + block_lines_[block];
    // Whole words between the block's start and the offset: for offset 10000, words 128 to 155.
    for (std::size_t w = block * kWordsPerBlock; w < offset / 64; ++w) {
      line += static_cast<std::size_t>(std::popcount(line_ends_[w]));
    }
    if (offset % 64 != 0) {
      // The bits below the offset in its own word: 10000 % 64 is 16, so the mask is 0xFFFF. An LF
      // at the offset itself is left out, since it still belongs to the line it ends.
      const std::uint64_t below = (std::uint64_t{1} << (offset % 64)) - 1;
      line += static_cast<std::size_t>(std::popcount(line_ends_[offset / 64] & below));
    }
    return line;
  }
  // The line of position `at` of an element's text that starts at
  // `text_offset` of the file: the parser may have shortened the text's
  // line ends, so its own LFs are counted.
  [[nodiscard]] std::string AtInText(std::string_view text, std::size_t text_offset,
                                     std::size_t at) const {
    const std::string_view before = text.substr(0, at);
    return name_ + ": line " +
           std::to_string(LineOf(text_offset) +
                          static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')));
  }
  [[nodiscard]] std::string At(std::size_t offset) const {
    return name_ + ": line " + std::to_string(LineOf(offset));
  }
  [[nodiscard]] std::string At(const pugi::xml_node node) const {
    return At(static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0)));
  }

  void CheckSize(const pugi::xml_node node, const std::string& what) const {
    // A missing width or height reads as 0, so it is refused here too, and the message shows the
    // 0.
    const int width = node.attribute("width").as_int();
    const int height = node.attribute("height").as_int();
    if (width != kMapColumns || height != kMapRows) {
      throw ToolError{At(node) + ": " + what + " is " + std::to_string(width) + " x " +
                      std::to_string(height) + " cells; a world is 320 x 200"};
    }
  }

  // The tile layers of the map and of its groups, in document order. The
  // walk keeps no stack of its own; the count of layers and the depth of
  // groups are limited.
  void CollectLayers(const pugi::xml_node map, std::vector<pugi::xml_node>& layers) const {
    // Counts layers of every kind and groups, though only tile layers are collected: the cap
    // bounds the walk as well as the result.
    std::size_t seen = 0;
    std::size_t depth = 0;
    for (pugi::xml_node node = map.first_child(); node;) {
      const std::string_view element = node.name();
      const bool group = element == "group";
      if (group || element == "layer" || element == "objectgroup" || element == "imagelayer") {
        if (++seen > kMostLayers) TooManyLayers(At(node));
      }
      if (element == "layer") layers.push_back(node);
      // A group without children is not entered, so it does not count towards the depth; the walk
      // goes on to its sibling.
      if (group && node.first_child()) {
        if (++depth > kMostNesting) NestedTooDeep(At(node));
        node = node.first_child();
        continue;
      }
      // Climbs until a node has a next sibling. If a layer ends group B, and B ends group A, the
      // last entry of the map, it steps to B (depth 2 to 1), to A (1 to 0) and to the map. The map
      // is no group, so that last step leaves depth alone; otherwise the unsigned count would
      // wrap.
      while (node != map && !node.next_sibling()) {
        node = node.parent();
        if (node != map) --depth;
      }
      if (node == map) break;
      node = node.next_sibling();
    }
  }

  [[nodiscard]] pugi::xml_node ChooseLayer(const std::vector<pugi::xml_node>& layers,
                                           const std::string& wanted) const {
    // The layers and their lines, for a message.
    const auto list_layers = [&] {
      std::string list;
      for (std::size_t i = 0; i < layers.size(); ++i) {
        const pugi::xml_node layer = layers[i];
        if (!list.empty()) list += ", ";
        // Tested after the separator is added, so that "and 3 more" follows a comma. A map of 23
        // layers shows 20 names and then this.
        if (i == kLayersListed) {
          list += "and " + std::to_string(layers.size() - kLayersListed) + " more";
          break;
        }
        list += Quote(layer.attribute("name").as_string()) + " at line " +
                std::to_string(LineOf(static_cast<std::size_t>(layer.offset_debug())));
      }
      return list;
    };
    // Without a name the choice must be plain: exactly one tile layer in the whole map, groups
    // included.
    if (wanted.empty()) {
      if (layers.empty()) throw ToolError{name_ + ": the map has no tile layer"};
      if (layers.size() > 1) {
        throw ToolError{name_ + ": the map has " + std::to_string(layers.size()) +
                        " tile layers (" + list_layers() + "); choose one with --layer NAME"};
      }
      return layers.front();
    }
    // Gathers all matches rather than the first, since Tiled lets layers share a name and taking
    // one of them would be a guess. The message lists all the tile layers with their lines, so
    // that the user can find the doubles.
    std::vector<pugi::xml_node> named;
    for (const pugi::xml_node layer : layers) {
      if (wanted == layer.attribute("name").as_string()) named.push_back(layer);
    }
    if (named.size() == 1) return named.front();
    if (named.empty()) {
      throw ToolError{name_ + ": no tile layer is named " + Quote(wanted) +
                      (layers.empty() ? std::string(" (the map has none)")
                                      : " (there are " + list_layers() + ")")};
    }
    throw ToolError{name_ + ": " + std::to_string(named.size()) + " tile layers are named " +
                    Quote(wanted) + " (" + list_layers() + "); rename all but one"};
  }

  // Brings the three ways a TMX layer can be stored to the same cells. CSV goes straight into
  // them; base64 and <tile> elements first become a list of ids for GidMapper::Map.
  void ReadLayer(const pugi::xml_node layer, const std::vector<Tileset>& tilesets,
                 std::vector<std::uint8_t>& cells) const {
    const std::string label = "layer " + Quote(layer.attribute("name").as_string());
    const pugi::xml_node data = layer.child("data");
    if (!data) throw ToolError{At(layer) + ": " + label + " has no <data>"};
    // Looked for before the encoding, because in a chunked layer the ids sit in the <chunk>
    // elements and not directly under <data>.
    if (data.child("chunk")) {
      throw ToolError{At(data.child("chunk")) + ": " + label +
                      " is stored in chunks, as in an infinite map; a world is a fixed 320 x 200 "
                      "cells"};
    }
    const std::string_view encoding = data.attribute("encoding").as_string();
    const std::string_view compression = data.attribute("compression").as_string();
    const pugi::xml_node text_node = data.first_child();
    const std::string_view text = data.child_value();
    // Lines inside the text are counted from where the text starts. If <data> has no child, its
    // own offset stands in.
    const std::size_t text_offset =
        text_node ? static_cast<std::size_t>(std::max<std::ptrdiff_t>(text_node.offset_debug(), 0))
                  : static_cast<std::size_t>(std::max<std::ptrdiff_t>(data.offset_debug(), 0));
    const std::string data_at = At(data) + ": " + label;

    const GidMapper mapper(tilesets);
    std::vector<std::uint32_t> gids;
    const CellPlace place = [&](std::size_t i) { return data_at + ", cell " + CellName(i); };
    // This branch does without `place`: ParseCsv builds its own, which names the line of the
    // number itself instead of the line of <data>.
    if (encoding == "csv") {
      ParseCsv(text, text_offset, label, mapper, cells);
      return;
    } else if (encoding == "base64") {
      gids =
          GidsFromBytes(Decompress(DecodeBase64(text, data_at), compression, kLayerBytes, data_at));
    } else if (encoding.empty()) {
      gids.reserve(kMapCells);
      for (const pugi::xml_node tile : data.children("tile")) {
        // A <tile/> without a gid reads as 0, the empty cell.
        gids.push_back(tile.attribute("gid").as_uint());
      }
      // Map reads 64,000 ids without looking at the length, so the count must be right before it
      // runs.
      if (gids.size() != kMapCells) {
        throw ToolError{data_at + " holds " + std::to_string(gids.size()) +
                        " <tile> elements; 320 x 200 cells take 64000"};
      }
    } else {
      throw ToolError{data_at + ": unknown encoding " + Quote(encoding) +
                      " (Tiled writes csv or base64)"};
    }
    mapper.Map(gids, place, cells);
  }

  // The numbers of a CSV layer, row after row, every one checked. One pass
  // over the characters: this loop and the XML parse are all the time a
  // CSV map takes.
  void ParseCsv(std::string_view text, std::size_t text_offset, const std::string& label,
                const GidMapper& mapper, std::vector<std::uint8_t>& cells) const {
    // Called only when a cell is refused. The search for the number's offset starts again from the
    // front of the text, which costs nothing while the cells are good.
    const CellPlace place = [&](std::size_t i) {
      return AtInText(text, text_offset, CsvTokenOffset(text, i)) + ": " + label + ", cell " +
             CellName(i);
    };
    std::uint8_t* const out = cells.data();
    std::size_t count = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    const auto skip_blanks = [&] {
      while (p != end && blank(*p)) ++p;
    };
    skip_blanks();
    // Caught here, so that further down a text that ends where a number is due can only have ended
    // with a comma.
    if (p == end) CsvFail(text, text_offset, p, label, count, "the CSV data are empty");
    for (;;) {
      // Most cells of a world are one digit and a comma.
      {
        const char* q = p;
        std::size_t n = count;
        // The cast to unsigned char makes the digit test one compare: a comma minus '0' is -4,
        // which becomes 252. The length test guards q[1], and the test of n keeps the loop from
        // writing past the last cell.
        while (end - q >= 2 && q[1] == ',' && static_cast<unsigned char>(*q - '0') < 10 &&
               n != kMapCells) {
          out[n] = mapper.Tile(static_cast<std::uint32_t>(*q - '0'), n, place);
          ++n;
          q += 2;
        }
        // Hands the position and count back to the general path, which takes up whatever stopped
        // the loop: a line end, a longer number, the last number without a comma, or an error.
        p = q;
        count = n;
      }
      if (p != end && blank(*p)) skip_blanks();
      const char* const first = p;
      std::uint64_t value = 0;
      while (p != end && static_cast<unsigned char>(*p - '0') < 10) {
        value = value * 10 + static_cast<unsigned char>(*p - '0');
        // Tested after each digit, so value is at most UINT32_MAX before it is multiplied by ten
        // and cannot overflow its 64 bits, however long the number.
        if (value > UINT32_MAX) {
          CsvFail(text, text_offset, first, label, count, "the number does not fit 32 bits");
        }
        ++p;
      }
      if (p == first && (p == end || *p == ',')) {
        // A comma at the end names the cell before it, the last there is.
        CsvFail(text, text_offset, first, label, p == end && count > 0 ? count - 1 : count,
                p == end ? "the CSV data end with a comma after the last tile id"
                         : "two commas with no tile id between them");
      }
      // "1e9", "2x": the whole item is the bad tile id, in its own cell.
      const bool junk_follows = p != end && *p != ',' && !blank(*p);
      // Must come before the store below: with count at kMapCells, out[count] would lie past the
      // end. A sign also ends up here, since "-1" has no digit at its start.
      if (p == first || count == kMapCells || junk_follows) {
        // Takes the item up to the next comma or blank for the message, but no more than 20
        // characters of it.
        const char* stop = p;
        while (stop != end && *stop != ',' && !blank(*stop) && stop - first < 20) ++stop;
        CsvFail(text, text_offset, first, label, count,
                count == kMapCells
                    ? "more than 64000 numbers; 320 x 200 cells take 64000"
                    : Quote(std::string_view(first, static_cast<std::size_t>(stop - first))) +
                          " is not a tile id");
      }
      out[count] = mapper.Tile(static_cast<std::uint32_t>(value), count, place);
      ++count;
      // The usual case. Blanks after the comma, such as a row's line end, are skipped before the
      // next number.
      if (p != end && *p == ',') {
        ++p;
        if (p != end && blank(*p)) skip_blanks();
        continue;
      }
      // Blanks are allowed between a number and its comma, but not in place of the comma: "1 2"
      // stops at the 2. This is also how the loop ends, with a number last and perhaps blanks
      // after it.
      skip_blanks();
      if (p == end) break;
      if (*p != ',') {
        CsvFail(text, text_offset, p, label, count, "a comma must follow each tile id");
      }
      ++p;
      skip_blanks();
    }
    // Too many numbers were refused in the loop, so this means too few.
    if (count != kMapCells) {
      throw ToolError{AtInText(text, text_offset, text.size()) + ": " + label +
                      ": the CSV data hold " + std::to_string(count) +
                      " numbers; 320 x 200 cells take 64000"};
    }
  }

  // `at` must point into text or just past its end; the distance from the start gives the line.
  [[noreturn]] void CsvFail(std::string_view text, std::size_t text_offset, const char* at,
                            const std::string& label, std::size_t cell,
                            const std::string& what) const {
    throw ToolError{AtInText(text, text_offset, static_cast<std::size_t>(at - text.data())) + ": " +
                    label + ", cell " + CellName(cell) + ": " + what};
  }

  // Where the i-th number of CSV text starts.
  static std::size_t CsvTokenOffset(std::string_view text, std::size_t index) {
    // Passes `index` commas and then the blanks before the number. In "1,2," followed by a line
    // end and "3", index 2 stops after the second comma at offset 4, and the line end brings it to
    // 5.
    std::size_t at = 0;
    for (std::size_t commas = 0; commas < index && at < text.size(); ++at) {
      if (text[at] == ',') ++commas;
    }
    while (at < text.size() && (text[at] == '\n' || text[at] == ' ' || text[at] == '\r')) ++at;
    return at;
  }

  // Not owned. The nodes of document_ point into it after the parse, so it has to live as long as
  // the reader is used.
  std::span<std::uint8_t> buffer_;
  static constexpr std::size_t kWordsPerBlock = 64;
  std::vector<std::uint64_t> line_ends_;  // bit k: byte k of the file is an LF
  // LFs before each block of line_ends_, as far as LineOf has needed them.
  mutable std::vector<std::size_t> block_lines_{0};
  std::string name_;
  // May be null: the caller then wants no warnings. Not owned.
  std::vector<std::string>* warnings_;
  pugi::xml_document document_;
};

// ---------------------------------------------------------------- TMJ -----

// A parsed JSON value costs tens of bytes, an array or object of "[" or "{"
// nearly a hundred: counted before the parse, these caps keep the memory of
// any TMJ within a few hundred megabytes. A world's map with 60 layers of
// 320 x 200 cells stays under both.
constexpr std::size_t kMostJsonValues = 4'000'000;
// Objects and arrays have a lower cap than plain values because each costs more memory.
constexpr std::size_t kMostJsonContainers = 1'000'000;

// Reads a TMJ in the same steps as TmxReader. Messages cannot name a line, as the parsed values
// are not asked for their position; they name a byte while parsing and later a path such as
// layers[1].layers[0]. The input is only read, so it needs no copy.
class TmjReader {
 public:
  using json = nlohmann::json;

  // The document parser, its every failure named by the file and the byte
  // (a number beyond a double's range among them).
  class Parser : public nlohmann::detail::json_sax_dom_parser<json> {
   public:
    Parser(json& document, const std::string& name) : json_sax_dom_parser(document), name_(name) {}
    // Takes the place of the base's parse_error without being virtual: sax_parse is a template on
    // the handler's type and calls this one. It throws rather than returning false, which is why
    // Read can ignore the result of sax_parse.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
      if (error.id == 406) {  // out of range
        throw ToolError{name_ + ": byte " + std::to_string(position) + ": the number " +
                        token.substr(0, 40) +
                        " is beyond the range of the numbers JSON is read into"};
      }
      throw ToolError{name_ + ": byte " + std::to_string(position) + ": not well-formed JSON"};
    }

   private:
    // Refers to the reader's own name_, so a Parser must not outlive its reader.
    const std::string& name_;
  };

  explicit TmjReader(std::string name, std::vector<std::string>* warnings = nullptr)
      : name_(std::move(name)), warnings_(warnings) {}

  // Values are estimated by commas: in an array or object each value after the first has one
  // before it, so [1,2,3] counts two commas and one container. Broken JSON is no concern here; the
  // parser finds it afterwards.
  void CheckValueCount(std::span<const std::uint8_t> bytes) const {
    std::size_t separators = 0;
    std::size_t containers = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const std::uint8_t c = bytes[i];
      if (in_string) {
        // The byte after a backslash is skipped, so that an escaped quote does not end the string.
        // Otherwise the rest of the file would be read inside out, and commas in strings would
        // count.
        if (c == '\\') {
          ++i;
        } else if (c == '"') {
          in_string = false;
        }
      } else if (c == '"') {
        in_string = true;
      } else if (c == ',') {
        ++separators;
      } else if (c == '[' || c == '{') {
        ++containers;
      }
      if (separators > kMostJsonValues || containers > kMostJsonContainers) {
        throw ToolError{
            name_ + ": byte " + std::to_string(i + 1) + ": more than " +
            std::to_string(separators > kMostJsonValues ? kMostJsonValues : kMostJsonContainers) +
            (separators > kMostJsonValues ? " values" : " arrays and objects") +
            "; a world's map holds far fewer (the tool reads at most that many)"};
      }
    }
  }

  // The count must come first: its use is to refuse a file before the parse has spent memory on
  // it.
  MapFile Read(std::span<const std::uint8_t> bytes, const std::string& layer_name) {
    CheckValueCount(bytes);
    json root;
    Parser parser(root, name_);
    json::sax_parse(bytes.begin(), bytes.end(), &parser);
    // The test for an object must stay in front, since value() throws an exception of the
    // library's own on any other kind.
    if (!root.is_object() || root.value("type", std::string()) != "map") {
      throw ToolError{name_ + R"(: not a Tiled map (no "type": "map"))"};
    }
    if (root.value("infinite", false)) {
      throw ToolError{name_ + R"(: map: "infinite" is true; a world is a fixed 320 x 200 cells )"
                              "(turn off Infinite in the map's properties)"};
    }
    CheckSize(root, "map");
    if (warnings_ != nullptr) {
      WarnOrientation(String(root, "orientation"), name_ + ": map", *warnings_);
      WarnTileSize(Number(root, "tilewidth"), Number(root, "tileheight"), name_ + ": map",
                   *warnings_);
    }

    MapFile result;
    HeaderProperties header;
    const json& properties = Member(root, "properties");
    // A missing "properties" comes back from Member as null, which is no array, and the loop does
    // not run. As in TMX, the later of two properties of the same name stands.
    for (std::size_t i = 0; properties.is_array() && i < properties.size(); ++i) {
      const json& property = properties[i];
      const std::string key = String(property, "name");
      std::optional<long long>* slot = key == kSegmentProperty  ? &header.segment
                                       : key == kOffsetProperty ? &header.offset
                                       : key == kIdProperty     ? &header.id
                                                                : nullptr;
      if (slot == nullptr) continue;
      const json& value = Member(property, "value");
      // 3.0 is a floating-point value to the parser and is refused. An unsigned number too large
      // for long long turns negative in the conversion below, and ApplyHeader then refuses it.
      if (!value.is_number_integer()) {
        throw ToolError{name_ + ": properties[" + std::to_string(i) + "]: map property " +
                        Quote(key) + " is " + Shown(value) + ", not a whole number"};
      }
      *slot = value.get<long long>();
    }
    ApplyHeader(header, result, name_ + ": map");

    std::vector<Tileset> tilesets;
    const json& sets = Member(root, "tilesets");
    for (std::size_t i = 0; sets.is_array() && i < sets.size(); ++i) {
      const std::string source = String(sets[i], "source");
      const json& firstgid = Member(sets[i], "firstgid");
      // The parser stores integers without a minus sign as unsigned, so this turns away negative
      // ids, fractions and a missing firstgid. The upper limit is tested in 64 bits, before the id
      // is narrowed to 32.
      if (!firstgid.is_number_unsigned() || firstgid.get<std::uint64_t>() == 0 ||
          firstgid.get<std::uint64_t>() > kHighestFirstGid) {
        throw ToolError{name_ + ": tilesets[" + std::to_string(i) + "] has firstgid " +
                        Shown(firstgid) + "; tile ids start at 1 and have no flip bits"};
      }
      tilesets.push_back(
          {firstgid.get<std::uint32_t>(), source.empty() ? String(sets[i], "name") : source});
      if (warnings_ != nullptr && source.empty()) {
        WarnTileSize(
            Number(sets[i], "tilewidth"), Number(sets[i], "tileheight"),
            name_ + ": tilesets[" + std::to_string(i) + "] " + Quote(String(sets[i], "name")),
            *warnings_);
      }
    }

    std::vector<Layer> layers;
    std::vector<Group> groups;
    CollectLayers(root, layers, groups);
    // A reference into `layers`, which must not change from here on.
    const Layer& layer = ChooseLayer(layers, groups, layer_name);
    const std::string label = PathOf(groups, layer.group, layer.index) + " " + Quote(layer.name);
    CheckSize(*layer.node, label);
    if (warnings_ != nullptr) {
      WarnLayerLooks(LooksOf(*layer.node), name_ + ": " + label, *warnings_);
      // The groups it is in, outermost first.
      std::vector<const json*> around;
      for (std::size_t g = layer.group; g != kNoGroup; g = groups[g].parent) {
        around.insert(around.begin(), groups[g].node);
      }
      for (const json* group : around) {
        WarnLayerLooks(LooksOf(*group), name_ + ": group " + Quote(String(*group, "name")),
                       *warnings_);
      }
    }
    // Tested although "infinite" was false above, since a layer can hold chunks all the same and
    // then has no "data" to read.
    if (Member(*layer.node, "chunks").is_array()) {
      throw ToolError{name_ + ": " + label +
                      " is stored in chunks, as in an infinite map; a world is a fixed 320 x 200 "
                      "cells"};
    }
    const std::string where = name_ + ": " + label;
    const json& data = Member(*layer.node, "data");
    std::vector<std::uint32_t> gids;
    if (data.is_array()) {
      // The count is settled before any index is used, and Map relies on it too.
      if (data.size() != kMapCells) {
        throw ToolError{where + R"(: "data" holds )" + std::to_string(data.size()) +
                        " numbers; 320 x 200 cells take 64000"};
      }
      gids.resize(kMapCells);
      for (std::size_t i = 0; i < kMapCells; ++i) {
        // Compared in 64 bits: 4294967297 would otherwise be narrowed to 1 and pass for a tile.
        if (!data[i].is_number_unsigned() || data[i].get<std::uint64_t>() > UINT32_MAX) {
          throw ToolError{where + ".data[" + std::to_string(i) + "], cell " + CellName(i) + ": " +
                          Shown(data[i]) + " is not a tile id"};
        }
        gids[i] = data[i].get<std::uint32_t>();
      }
    } else if (data.is_string()) {
      const std::string encoding = String(*layer.node, "encoding");
      if (encoding != "base64") {
        throw ToolError{where + R"(: "data" is a string but "encoding" is )" + Quote(encoding) +
                        R"(, not "base64")"};
      }
      gids = GidsFromBytes(Decompress(DecodeBase64(data.get_ref<const std::string&>(), where),
                                      String(*layer.node, "compression"), kLayerBytes, where));
    } else {
      throw ToolError{where + R"(: no "data" of cells)"};
    }
    GidMapper(tilesets).Map(
        gids,
        [&where](std::size_t i) {
          return where + ".data[" + std::to_string(i) + "], cell " + CellName(i);
        },
        result.cells);
    return result;
  }

 private:
  // Marks the map's own list of layers; it also ends the walks from a group up through its
  // parents.
  static constexpr std::size_t kNoGroup = SIZE_MAX;
  // Groups name their parents by index and not by pointer, since the vector of groups may move
  // while it grows. `node` points into the parsed document, which must outlive it unchanged.
  struct Group {
    const json* node = nullptr;
    std::size_t parent = kNoGroup;  // the group it is in
    std::size_t index = 0;          // its place in that group's layers
  };
  struct Layer {
    const json* node = nullptr;
    std::string name;
    std::size_t group = kNoGroup;  // the innermost group it is in
    std::size_t index = 0;         // its place in that group's layers
  };

  // A value of another kind, say a string, counts as missing.
  static std::optional<double> Number(const json& object, const char* key) {
    const json& value = Member(object, key);
    return value.is_number() ? std::optional<double>(value.get<double>()) : std::nullopt;
  }
  static LayerLooks LooksOf(const json& node) {
    const json& tint = Member(node, "tintcolor");
    return {Number(node, "offsetx"),
            Number(node, "offsety"),
            Number(node, "opacity"),
            Number(node, "parallaxx"),
            Number(node, "parallaxy"),
            tint.is_string() ? std::optional<std::string>(tint.get<std::string>()) : std::nullopt};
  }

  // A number or string as it is written, anything else by its kind (an
  // array or object could nest deeper than a recursive print should go).
  static std::string Shown(const json& value) {
    if (value.is_number() || value.is_boolean() || value.is_null()) return value.dump();
    if (value.is_string()) return Quote(value.get_ref<const std::string&>().substr(0, 40));
    return std::string("an ") + value.type_name();
  }

  // Yields null for a missing key and for anything that is no object, so calls can follow one
  // another without checks. The static null is what lets it return a reference in those cases too.
  static const json& Member(const json& object, const char* key) {
    static const json kNull;
    if (!object.is_object()) return kNull;
    const auto found = object.find(key);
    return found == object.end() ? kNull : *found;
  }
  static std::string String(const json& object, const char* key) {
    const json& value = Member(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
  }
  // -1 is no possible size, so a missing width or height fails CheckSize and shows as -1 in the
  // message.
  static long long Integer(const json& object, const char* key) {
    const json& value = Member(object, key);
    return value.is_number_integer() ? value.get<long long>() : -1;
  }

  void CheckSize(const json& node, const std::string& what) const {
    const long long width = Integer(node, "width");
    const long long height = Integer(node, "height");
    if (width != kMapColumns || height != kMapRows) {
      throw ToolError{name_ + ": " + what + " is " + std::to_string(width) + " x " +
                      std::to_string(height) + " cells; a world is 320 x 200"};
    }
  }

  // The tile layers of the map and of its groups, in document order, with
  // a stack of the groups being walked rather than recursion. Each layer
  // names its innermost group; each group its own, so nothing is copied per
  // layer. The count of layers and the depth of groups are limited.
  void CollectLayers(const json& root, std::vector<Layer>& layers,
                     std::vector<Group>& groups) const {
    struct Level {
      const json* list;
      std::size_t next;
      std::size_t group;  // the group whose list it is; kNoGroup for the map's own
    };
    // Starts with the map's own list. A level is pushed for each group entered and popped when its
    // list is done.
    std::vector<Level> levels{{&Member(root, "layers"), 0, kNoGroup}};
    std::size_t seen = 0;
    while (!levels.empty()) {
      Level& level = levels.back();
      // A group without a "layers" array ends up here at once and is popped like a finished one.
      if (!level.list->is_array() || level.next >= level.list->size()) {
        levels.pop_back();
        continue;
      }
      // Moved on before the group is entered, so that the walk resumes behind it once its level is
      // popped.
      const std::size_t index = level.next++;
      const json& layer = (*level.list)[index];
      // Copied because `level` refers into `levels`, and the push_back below may move that vector.
      const std::size_t group = level.group;
      if (++seen > kMostLayers) TooManyLayers(name_ + ": " + PathOf(groups, group, index));
      const std::string type = String(layer, "type");
      if (type == "tilelayer") layers.push_back({&layer, String(layer, "name"), group, index});
      if (type == "group") {
        // The map's own list is the first level, so the size here is the depth the new group would
        // have: 100 passes, 101 is refused.
        if (levels.size() > kMostNesting) {
          NestedTooDeep(name_ + ": " + PathOf(groups, group, index));
        }
        // Entered into `groups` before its level is pushed, so that groups.size() - 1 is its own
        // index.
        groups.push_back({&layer, group, index});
        levels.push_back({&Member(layer, "layers"), 0, groups.size() - 1});
      }
    }
  }

  // "layers[2]" or "layers[1].layers[0]": entry `index` of the group's
  // layers (the map's with kNoGroup). At most the outer and the inner
  // levels are named, so that the paths stay short however deep they go.
  static std::string PathOf(const std::vector<Group>& groups, std::size_t group,
                            std::size_t index) {
    constexpr std::size_t kShown = 3;
    std::vector<std::size_t> indices{index};
    // Gathers the indices from the inside out; the loop below prints them in reverse. Entry 0 of
    // the group at layers[1] gives {0, 1} and then "layers[1].layers[0]".
    for (std::size_t g = group; g != kNoGroup; g = groups[g].parent) {
      indices.push_back(groups[g].index);
    }
    std::string path;
    const std::size_t depth = indices.size();
    for (std::size_t d = 0; d < depth; ++d) {
      // Up to six levels are written in full. With eight, d is 3 here, "(2 more groups)" is
      // written, and d is set to 4; the loop's own step makes it 5, the first of the three inner
      // levels.
      if (d == kShown && depth > 2 * kShown) {
        path += ".(" + std::to_string(depth - 2 * kShown) + " more groups)";
        d = depth - kShown - 1;
        continue;
      }
      path +=
          std::string(d == 0 ? "" : ".") + "layers[" + std::to_string(indices[depth - 1 - d]) + "]";
    }
    return path;
  }

  [[nodiscard]] const Layer& ChooseLayer(const std::vector<Layer>& layers,
                                         const std::vector<Group>& groups,
                                         const std::string& wanted) const {
    // Built in advance, as most of the messages below need it. It is empty exactly when there are
    // no tile layers, which the last message tests.
    std::string list;
    for (std::size_t i = 0; i < layers.size(); ++i) {
      if (!list.empty()) list += ", ";
      if (i == kLayersListed) {
        list += "and " + std::to_string(layers.size() - kLayersListed) + " more";
        break;
      }
      list += Quote(layers[i].name) + " at " + PathOf(groups, layers[i].group, layers[i].index);
    }
    if (wanted.empty()) {
      if (layers.empty()) throw ToolError{name_ + ": the map has no tile layer"};
      if (layers.size() > 1) {
        throw ToolError{name_ + ": the map has " + std::to_string(layers.size()) +
                        " tile layers (" + list + "); choose one with --layer NAME"};
      }
      return layers.front();
    }
    const Layer* found = nullptr;
    for (const Layer& layer : layers) {
      if (layer.name != wanted) continue;
      // A second layer of the wanted name ends the search: a name must fit just one.
      if (found != nullptr) {
        throw ToolError{name_ + ": several tile layers are named " + Quote(wanted) + " (" + list +
                        "); rename all but one"};
      }
      found = &layer;
    }
    if (found == nullptr) {
      throw ToolError{
          name_ + ": no tile layer is named " + Quote(wanted) +
          (list.empty() ? std::string(" (the map has none)") : " (there are " + list + ")")};
    }
    return *found;
  }

  std::string name_;
  std::vector<std::string>* warnings_;
};

}  // namespace

// Leaves the caller's bytes untouched. JSON is read straight from them, while the XML parser
// writes into its input and so gets a copy.
MapFile DecodeTiledMap(std::span<const std::uint8_t> bytes, const std::string& name,
                       TiledFormat format, const std::string& layer,
                       std::vector<std::string>* warnings) {
  if (format == TiledFormat::kTmj) return TmjReader(name, warnings).Read(bytes, layer);
  std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
  return TmxReader(buffer, name, warnings).Read(layer);
}

// Saves that copy, so a TMX is overwritten by the parse: the caller can no longer use the bytes as
// the file's text afterwards. A TMJ is left as it was.
MapFile DecodeTiledMapInPlace(std::span<std::uint8_t> bytes, const std::string& name,
                              TiledFormat format, const std::string& layer,
                              std::vector<std::string>* warnings) {
  if (format == TiledFormat::kTmj) return TmjReader(name, warnings).Read(bytes, layer);
  return TmxReader(bytes, name, warnings).Read(layer);
}

namespace {

// The layer's tile ids as CSV, one map row to a line: a cell's tile t is id
// t + 1 of the tileset (first id 1), a cell above 3 the empty id 0.
std::string CsvLayerData(const MapFile& map) {
  std::string data;
  // 64,000 digits, 63,999 commas and 200 line ends come to 128,199 characters, so the string does
  // not grow again.
  data.reserve(kMapCells * 2 + kMapRows);
  for (std::size_t y = 0; y < kMapRows; ++y) {
    for (std::size_t x = 0; x < kMapColumns; ++x) {
      const std::uint8_t cell = map.cells[y * kMapColumns + x];
      // Tile 0 is written as 1 and tile 3 as 4. A cell of 7 is written as 0 and would be read back
      // as tile 0.
      data += cell <= kHighestTile ? static_cast<char>('1' + cell) : '0';
      // A comma follows each cell but the very last, also at the end of a row. The same text
      // therefore serves as a CSV layer and as the inside of a JSON array, where a trailing comma
      // is not allowed.
      if (x + 1 < kMapColumns || y + 1 < kMapRows) data += ',';
    }
    data += '\n';
  }
  return data;
}

// The tool's mark in a TMX or TSX: a comment after the root element, which
// Tiled drops when it saves the file (it is then an editor's).
std::string DigestComment() {
  return "<!-- " + std::string(kDigestKeyword) + " " + DigestPlaceholder() + " -->\n";
}

}  // namespace

// The map's size, tile size and firstgid are written as fixed text. They must agree with what
// TmxReader checks and with the ids CsvLayerData writes.
std::string EncodeTmx(const MapFile& map, const std::string& tileset_source) {
  std::string out;
  out.reserve(kMapCells * 2 + 1024);
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      R"(<map version="1.8" orientation="orthogonal" renderorder="right-down" )"
      R"(width="320" height="200" tilewidth="16" tileheight="16" infinite="0" )"
      "nextlayerid=\"2\" nextobjectid=\"1\">\n"
      " <properties>\n";
  const auto property = [&out](std::string_view name, int value) {
    out += R"(  <property name=")" + std::string(name) + R"(" type="int" value=")" +
           std::to_string(value) + "\"/>\n";
  };
  // A map with this id gets no id property, and a reader then leaves the id at its initial value.
  // EncodeTmj does the same.
  if (map.id != kMemoryImageId) property(kIdProperty, map.id);
  property(kOffsetProperty, map.offset);
  property(kSegmentProperty, map.segment);
  out += " </properties>\n";
  // CsvLayerData counts tiles from id 1, so firstgid must stay 1. The path is escaped, since an
  // "&" or a quote in it would break the attribute.
  out += R"( <tileset firstgid="1" source=")" + EscapeMarkup(tileset_source) + "\"/>\n";
  out += " <layer id=\"1\" name=\"map\" width=\"320\" height=\"200\">\n  <data encoding=\"csv\">\n";
  out += CsvLayerData(map);
  out += "</data>\n </layer>\n</map>\n";
  out += DigestComment();
  // Comes after the last change to the text, as it does in the other encoders; whatever is to be
  // in the file must be added above.
  StampDigest(out);
  return out;
}

std::string EncodeTmj(const MapFile& map, const std::string& tileset_source) {
  using nlohmann::json;
  json properties = json::array();
  const auto property = [&properties](const char* name, int value) {
    properties.push_back({{"name", name}, {"type", "int"}, {"value", value}});
  };
  if (map.id != kMemoryImageId) property(kIdProperty, map.id);
  property(kOffsetProperty, map.offset);
  property(kSegmentProperty, map.segment);
  // JSON has no comments, so the mark is a property of the map here. Read looks for three names
  // only and passes over it.
  properties.push_back(
      {{"name", kDigestKeyword}, {"type", "string"}, {"value", DigestPlaceholder()}});
  const std::string data = CsvLayerData(map);
  // The layer's 64,000 ids are spliced in as text, one map row to a line.
  const json head = {{"type", "map"},
                     {"version", "1.8"},
                     {"orientation", "orthogonal"},
                     {"renderorder", "right-down"},
                     {"width", kMapColumns},
                     {"height", kMapRows},
                     {"tilewidth", 16},
                     {"tileheight", 16},
                     {"infinite", false},
                     {"nextlayerid", 2},
                     {"nextobjectid", 1},
                     {"compressionlevel", -1},
                     {"properties", properties},
                     {"tilesets", json::array({{{"firstgid", 1}, {"source", tileset_source}}})},
                     {"layers", json::array({{{"id", 1},
                                              {"name", "map"},
                                              {"type", "tilelayer"},
                                              {"width", kMapColumns},
                                              {"height", kMapRows},
                                              {"x", 0},
                                              {"y", 0},
                                              {"opacity", 1},
                                              {"visible", true},
                                              {"data", "@"}}})}};
  // The library keeps an object's keys sorted, so the file has them in alphabetical order and not
  // as listed above. dump also throws if a string, such as the tileset's path, is not valid UTF-8.
  std::string out = head.dump(1);
  // The first match is the layer's "data": "layers" is sorted before "properties" and "tilesets",
  // so a tileset path of "@" would come later in the text.
  const std::size_t at = out.find("\"@\"");
  // Replaces the three characters, quotes included, so the ids become an array and not a string.
  out.replace(at, 3, "[\n" + data + "]");
  out += '\n';
  StampDigest(out);
  return out;
}

// Four tiles of 16 pixels in one row make the image 64 x 16; the counts and sizes must be changed
// together. The four tiles match the engine's tiles 0 to 3, and the strings are escaped by dump.
std::string EncodeTsj(const std::string& name, const std::string& image_source) {
  const nlohmann::json tileset = {
      {"type", "tileset"},
      {"version", "1.8"},
      {"name", name},
      {"tilewidth", 16},
      {"tileheight", 16},
      {"tilecount", 4},
      {"columns", 4},
      {"margin", 0},
      {"spacing", 0},
      {"image", image_source},
      {"imagewidth", 64},
      {"imageheight", 16},
      {"properties",
       nlohmann::json::array(
           {{{"name", kDigestKeyword}, {"type", "string"}, {"value", DigestPlaceholder()}}})}};
  std::string out = tileset.dump(1) + "\n";
  StampDigest(out);
  return out;
}

// Describes the same tileset as EncodeTsj. Name and image path go into attributes and so are
// escaped, and the digest mark follows the root element as a comment.
std::string EncodeTsx(const std::string& name, const std::string& image_source) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      R"(<tileset version="1.8" name=")" +
      EscapeMarkup(name) +
      "\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"4\" columns=\"4\">\n"
      R"( <image source=")" +
      EscapeMarkup(image_source) +
      "\" width=\"64\" height=\"16\"/>\n"
      "</tileset>\n" +
      DigestComment();
  StampDigest(out);
  return out;
}

}  // namespace varnholt::tool
