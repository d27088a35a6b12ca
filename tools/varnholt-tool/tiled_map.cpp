/*
 * Reads a Tiled map, as XML (TMX) or JSON (TMJ), into a MapFile, and writes a map and its tileset
 * as XML. Each reader parses the document, checks the map's size, takes the header properties,
 * lists the tilesets, picks one tile layer and collects its global tile ids. From there both share
 * ApplyHeader for the header values and CellsFromGids, which turns ids into tile numbers. The
 * readers differ mainly in how they name a place: by line for XML, by path and index for JSON.
 * Input that does not fit ends in a ToolError.
 */
#include "tools/varnholt-tool/tiled_map.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

#include "tools/varnholt-tool/layer_data.h"
#include "tools/varnholt-tool/tool_error.h"

namespace varnholt::tool {
namespace {

constexpr std::uint32_t kFlipFlags = 0xF0000000u;  // horizontal, vertical, diagonal, hex turn
// Each cell is a 32-bit id in a binary layer, so 64000 cells take 256000 bytes.
constexpr std::size_t kLayerBytes = kMapCellCount * 4;

// Names the place of cell i of the layer for a message.
using CellPlace = std::function<std::string(std::size_t)>;

// A firstgid of 0 also stands for one that the map lacks or that could not be read as a number.
struct Tileset {
  std::uint32_t firstgid = 0;
  std::string label;  // its source file or its name
};

// What a map's properties say about the map file's header.
struct HeaderProperties {
  // An empty value means the map has no such property; ApplyHeader then leaves that field of the
  // MapFile as it was.
  std::optional<long long> segment;
  std::optional<long long> offset;
  std::optional<long long> id;
};

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// All three values are checked before one is stored, so a refused map changes no field. The checks
// also keep the narrowing casts exact: an id of 256 would otherwise become 0.
void ApplyHeader(const HeaderProperties& header, MapFile& map, const std::string& where) {
  const auto check = [&where](const std::optional<long long>& value, const char* property,
                              long long highest) {
    if (value && (*value < 0 || *value > highest)) {
      throw ToolError{where + ": map property " + Quote(property) + " is " +
                      std::to_string(*value) + "; it must lie in 0 to " + std::to_string(highest)};
    }
  };
  check(header.segment, kSegmentProperty, 0xFFFF);
  check(header.offset, kOffsetProperty, 0xFFFF);
  check(header.id, kIdProperty, 0xFF);
  if (header.segment) map.segment = static_cast<std::uint16_t>(*header.segment);
  if (header.offset) map.offset = static_cast<std::uint16_t>(*header.offset);
  if (header.id) map.id = static_cast<std::uint8_t>(*header.id);
}

// Global tile ids to tile numbers through the first tileset.
void CellsFromGids(const std::vector<std::uint32_t>& gids, const std::vector<Tileset>& tilesets,
                   const CellPlace& place, std::vector<std::uint8_t>& cells) {
  // Two orders are needed. tilesets keeps the order of the document, where the front one holds the
  // engine's tiles; the sorted copy serves to find which tileset an id falls in.
  std::vector<Tileset> sorted = tilesets;
  std::sort(sorted.begin(), sorted.end(),
            [](const Tileset& a, const Tileset& b) { return a.firstgid < b.firstgid; });
  const std::uint32_t ours = tilesets.empty() ? 0 : tilesets.front().firstgid;
  // The first id past the engine's tileset: that of the next tileset, if
  // it comes before ours + 4.
  std::uint32_t next = UINT32_MAX;
  // Another tileset may start inside the engine's range. With first ids 1 and 3, next is 3, so
  // only ids 1 and 2 count as engine tiles and id 3 belongs to the other tileset.
  for (const Tileset& t : sorted) {
    if (t.firstgid > ours) {
      next = t.firstgid;
      break;
    }
  }
  // Both gids and cells must already have kMapCellCount elements, since they are used by index
  // here.
  for (std::size_t i = 0; i < kMapCellCount; ++i) {
    const std::uint32_t gid = gids[i];
    // Id 0 is a cell without a tile and becomes tile 0. With a firstgid of 1, ids 1 to 4 become
    // tiles 0 to 3, so ids 0 and 1 end up the same.
    if (gid == 0) {
      cells[i] = 0;
      continue;
    }
    // The flags share the 32 bits with the id, so they are tested before any range check. Id
    // 0x80000002 would otherwise look like a huge tile number instead of tile id 2 with a flip
    // flag.
    if ((gid & kFlipFlags) != 0) {
      char flags[16];
      std::snprintf(flags, sizeof flags, "0x%08X", gid & kFlipFlags);
      throw ToolError{place(i) + ": the tile is flipped or rotated (flags " + std::string(flags) +
                      "); the engine draws tiles only as they are"};
    }
    if (!tilesets.empty() && gid >= ours && gid < next && gid - ours <= kHighestTile) {
      cells[i] = static_cast<std::uint8_t>(gid - ours);
      continue;
    }
    // From here on the cell is refused, and the rest only finds the reason. The list is in
    // ascending order, so the last tileset that starts at or before the id owns it: with first ids
    // 1 and 5, id 7 belongs to the second.
    const Tileset* owner = nullptr;
    for (const Tileset& t : sorted) {
      if (t.firstgid <= gid) owner = &t;
    }
    if (owner == nullptr) {
      throw ToolError{place(i) + ": tile id " + std::to_string(gid) + " belongs to no tileset"};
    }
    if (owner->firstgid != ours) {
      throw ToolError{place(i) + ": tile id " + std::to_string(gid) + " is a tile of tileset " +
                      Quote(owner->label) + "; only the map's first tileset " +
                      Quote(tilesets.front().label) + " holds the engine's tiles"};
    }
    // What remains is an id in the first tileset beyond the engine's tiles: with firstgid 1, id 6
    // is reported as tile 5.
    throw ToolError{place(i) + ": tile " + std::to_string(gid - ours) + " of tileset " +
                    Quote(owner->label) + " has no engine tile; the engine has tiles 0 to 3"};
  }
}

// Passes the bytes to GidsFromBytes and adds no check of its own; the base64 branches of both
// readers come through here.
std::vector<std::uint32_t> CheckedGids(const std::vector<std::uint8_t>& decoded) {
  return GidsFromBytes(decoded);
}

// ---------------------------------------------------------------- TMX -----

class TmxReader {
 public:
  // text_ is a view of the caller's bytes, not a copy, so they must outlive the reader.
  TmxReader(std::span<const std::uint8_t> bytes, std::string name)
      : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name_(std::move(name)) {}

  MapFile Read(const std::string& layer_name) {
    // Naming the encoding keeps pugixml from guessing one and converting the text, since the
    // offsets it reports are used as positions in text_.
    const pugi::xml_parse_result parsed =
        document_.load_buffer(text_.data(), text_.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
      throw ToolError{At(static_cast<std::size_t>(parsed.offset)) +
                      ": not well-formed XML: " + parsed.description()};
    }
    const pugi::xml_node map = document_.child("map");
    if (!map) throw ToolError{name_ + ": not a Tiled map (no <map> element)"};
    // An absent attribute reads as 0, so a map that does not mention it counts as finite.
    if (map.attribute("infinite").as_int() != 0) {
      throw ToolError{At(map) +
                      ": <map> is infinite; a world is a fixed 320 x 200 cells (turn off "
                      "Infinite in the map's properties)"};
    }
    CheckSize(map, "<map>");

    MapFile result;
    HeaderProperties header;
    // pugixml answers a query on a missing node with an empty one, so a map without properties
    // simply skips this loop.
    for (const pugi::xml_node property : map.child("properties").children("property")) {
      const std::string_view key = property.attribute("name").as_string();
      // Points at the field the property fills, or at nothing for a property the tool does not
      // know, which is skipped. If a name occurs twice, the later value wins.
      std::optional<long long>* slot = key == kSegmentProperty  ? &header.segment
                                       : key == kOffsetProperty ? &header.offset
                                       : key == kIdProperty     ? &header.id
                                                                : nullptr;
      if (slot == nullptr) continue;
      const std::string_view value = property.attribute("value").as_string();
      long long number = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
      // The number must use up the whole value: "12x" stops after 12 and is refused, and so are an
      // empty value and a leading plus sign.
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
      // A tileset kept in its own file is labelled with that file's path, an embedded one with its
      // name. The order of the list matters, because CellsFromGids takes the front one as the
      // engine's.
      tilesets.push_back({tileset.attribute("firstgid").as_uint(),
                          source.empty() ? tileset.attribute("name").as_string() : source});
    }

    std::vector<pugi::xml_node> layers;
    CollectLayers(map, layers);
    const pugi::xml_node layer = ChooseLayer(layers, layer_name);
    // The layer carries its own width and height, so it is checked as well as the map.
    CheckSize(layer, "<layer> " + Quote(layer.attribute("name").as_string()));
    ReadLayer(layer, tilesets, result.cells);
    return result;
  }

 private:
  std::size_t LineOf(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    return static_cast<std::size_t>(std::count(
               text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n')) +
           1;
  }
  std::string At(std::size_t offset) const {
    return name_ + ": line " + std::to_string(LineOf(offset));
  }
  std::string At(const pugi::xml_node node) const {
    return At(static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0)));
  }

  void CheckSize(const pugi::xml_node node, const std::string& what) const {
    // A missing or non-numeric attribute reads as 0 and fails the comparison like a wrong size.
    const int width = node.attribute("width").as_int();
    const int height = node.attribute("height").as_int();
    if (width != kMapColumns || height != kMapRows) {
      throw ToolError{At(node) + ": " + what + " is " + std::to_string(width) + " x " +
                      std::to_string(height) + " cells; a world is 320 x 200"};
    }
  }

  // The tile layers of the map and of its groups, in document order.
  static void CollectLayers(const pugi::xml_node parent, std::vector<pugi::xml_node>& layers) {
    for (const pugi::xml_node child : parent.children()) {
      const std::string_view element = child.name();
      if (element == "layer") layers.push_back(child);
      // Descending at the point where the group stands keeps its layers in their place among the
      // others.
      if (element == "group") CollectLayers(child, layers);
    }
  }

  pugi::xml_node ChooseLayer(const std::vector<pugi::xml_node>& layers,
                             const std::string& wanted) const {
    // The list is made up front because several of the messages below show it.
    std::string list;
    for (const pugi::xml_node layer : layers) {
      if (!list.empty()) list += ", ";
      list += Quote(layer.attribute("name").as_string()) + " at line " +
              std::to_string(LineOf(static_cast<std::size_t>(layer.offset_debug())));
    }
    // Without a wanted name the map must have exactly one tile layer; with several, the choice is
    // left to the user instead of taking the first.
    if (wanted.empty()) {
      if (layers.empty()) throw ToolError{name_ + ": the map has no tile layer"};
      if (layers.size() > 1) {
        throw ToolError{name_ + ": the map has " + std::to_string(layers.size()) +
                        " tile layers (" + list + "); choose one with --layer NAME"};
      }
      return layers.front();
    }
    // Names in a map need not be unique, so the matches are collected and anything but exactly one
    // is refused.
    std::vector<pugi::xml_node> named;
    for (const pugi::xml_node layer : layers) {
      if (wanted == layer.attribute("name").as_string()) named.push_back(layer);
    }
    if (named.size() == 1) return named.front();
    if (named.empty()) {
      throw ToolError{
          name_ + ": no tile layer is named " + Quote(wanted) +
          (list.empty() ? std::string(" (the map has none)") : " (there are " + list + ")")};
    }
    throw ToolError{name_ + ": " + std::to_string(named.size()) + " tile layers are named " +
                    Quote(wanted) + " (" + list + "); rename all but one"};
  }

  // Gets the ids from whichever of the three storage forms the layer uses, then has CellsFromGids
  // convert them. Along with the ids it prepares place, which tells CellsFromGids how to name a
  // cell in a message.
  void ReadLayer(const pugi::xml_node layer, const std::vector<Tileset>& tilesets,
                 std::vector<std::uint8_t>& cells) const {
    const std::string label = "layer " + Quote(layer.attribute("name").as_string());
    const pugi::xml_node data = layer.child("data");
    if (!data) throw ToolError{At(layer) + ": " + label + " has no <data>"};
    if (data.child("chunk")) {
      throw ToolError{At(data.child("chunk")) + ": " + label +
                      " is stored in chunks, as in an infinite map; a world is a fixed 320 x 200 "
                      "cells"};
    }
    const std::string_view encoding = data.attribute("encoding").as_string();
    const std::string_view compression = data.attribute("compression").as_string();
    const pugi::xml_node text_node = data.first_child();
    const std::string_view text = data.child_value();
    // Where the text starts in the file. A position inside the text is added to it to get the line
    // for a message; without a text node the data element stands in.
    const std::size_t text_offset =
        text_node ? static_cast<std::size_t>(std::max<std::ptrdiff_t>(text_node.offset_debug(), 0))
                  : static_cast<std::size_t>(std::max<std::ptrdiff_t>(data.offset_debug(), 0));
    const std::string data_at = At(data) + ": " + label;

    std::vector<std::uint32_t> gids;
    // By default a cell is located by the line of the data element. The CSV branch replaces this
    // with the line of the number itself.
    CellPlace place = [&](std::size_t i) { return data_at + ", cell " + CellName(i); };
    if (encoding == "csv") {
      gids = ParseCsv(text, text_offset, label);
      place = [&, text, text_offset](std::size_t i) {
        // This searches the text again from its start, but place is called only to build an error
        // message, so a good map never pays for it.
        return At(text_offset + CsvTokenOffset(text, i)) + ": " + label + ", cell " + CellName(i);
      };
    } else if (encoding == "base64") {
      // The steps undo the encoding from the outside in: base64 to bytes, then the compression,
      // then four bytes to an id.
      gids =
          CheckedGids(Decompress(DecodeBase64(text, data_at), compression, kLayerBytes, data_at));
    } else if (encoding.empty()) {
      // Without an encoding each cell is an element of its own; one with no gid attribute reads as
      // 0, a cell without a tile.
      gids.reserve(kMapCellCount);
      for (const pugi::xml_node tile : data.children("tile"))
        gids.push_back(tile.attribute("gid").as_uint());
      if (gids.size() != kMapCellCount) {
        throw ToolError{data_at + " holds " + std::to_string(gids.size()) +
                        " <tile> elements; 320 x 200 cells take 64000"};
      }
    } else {
      throw ToolError{data_at + ": unknown encoding " + Quote(encoding) +
                      " (Tiled writes csv or base64)"};
    }
    CellsFromGids(gids, tilesets, place, cells);
  }

  // The numbers of a CSV layer, row after row, every one checked.
  std::vector<std::uint32_t> ParseCsv(std::string_view text, std::size_t text_offset,
                                      const std::string& label) const {
    // The number of ids read so far is also the index of the cell being read, which is how fail
    // names the cell.
    std::vector<std::uint32_t> gids;
    gids.reserve(kMapCellCount);
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    // This must not return: the code after each call relies on the condition having been ruled
    // out.
    const auto fail = [&](const char* at, const std::string& what) {
      throw ToolError{At(text_offset + static_cast<std::size_t>(at - text.data())) + ": " + label +
                      ", cell " + CellName(gids.size()) + ": " + what};
    };
    while (p != end && blank(*p)) ++p;
    if (p == end) fail(p, "the CSV data are empty; 320 x 200 cells take 64000 numbers");
    for (;;) {
      std::uint32_t gid = 0;
      // For an unsigned type from_chars takes digits only, so "-1" and "+1" are not tile ids, and
      // 4294967296 is reported as too large instead of wrapping to 0.
      const auto [after, error] = std::from_chars(p, end, gid);
      if (error == std::errc::result_out_of_range) fail(p, "the number does not fit 32 bits");
      if (error != std::errc{}) {
        // Finds the offending word to quote, up to a comma, a blank or 20 characters, so that
        // garbage does not flood the message.
        const char* stop = p;
        while (stop != end && *stop != ',' && !blank(*stop) && stop - p < 20) ++stop;
        fail(p,
             Quote(std::string_view(p, static_cast<std::size_t>(stop - p))) + " is not a tile id");
      }
      // Tested before the push, so the list stops growing at the size of a world however long the
      // text is.
      if (gids.size() == kMapCellCount)
        fail(p, "more than 64000 numbers; 320 x 200 cells take 64000");
      gids.push_back(gid);
      p = after;
      while (p != end && blank(*p)) ++p;
      // The text may end only after a number and any blanks. After a trailing comma the loop goes
      // round again, finds no digits and refuses the empty item.
      if (p == end) break;
      // A line end does not replace the comma: a row must end in one unless it is the last.
      if (*p != ',') fail(p, "a comma must follow each tile id");
      ++p;
      while (p != end && blank(*p)) ++p;
    }
    if (gids.size() != kMapCellCount) {
      throw ToolError{At(text_offset + text.size()) + ": " + label + ": the CSV data hold " +
                      std::to_string(gids.size()) + " numbers; 320 x 200 cells take 64000"};
    }
    return gids;
  }

  // Where the i-th number of CSV text starts.
  static std::size_t CsvTokenOffset(std::string_view text, std::size_t index) {
    // Passes index commas, then any blanks before the number. In "1,2,3" index 2 stops after the
    // second comma, at offset 4, where the 3 stands. It is used only after ParseCsv has accepted
    // the text, so the commas can be counted without checking.
    std::size_t at = 0;
    for (std::size_t commas = 0; commas < index && at < text.size(); ++at) {
      if (text[at] == ',') ++commas;
    }
    while (at < text.size() && (text[at] == '\n' || text[at] == ' ' || text[at] == '\r')) ++at;
    return at;
  }

  std::string_view text_;
  std::string name_;
  // The nodes used throughout are handles into this document, so it has to live as long as they
  // do.
  pugi::xml_document document_;
};

// ---------------------------------------------------------------- TMJ -----

class TmjReader {
 public:
  using json = nlohmann::json;

  explicit TmjReader(std::string name) : name_(std::move(name)) {}

  // The parsed values carry no line numbers, so messages after the parse name a place by its path,
  // such as layers[1].data[5].
  MapFile Read(std::span<const std::uint8_t> bytes, const std::string& layer_name) {
    json root;
    try {
      root = json::parse(bytes.begin(), bytes.end());
    } catch (const json::parse_error& e) {
      // Only a syntax error can give a position, the byte at which the parser stopped.
      throw ToolError{name_ + ": byte " + std::to_string(e.byte) + ": not well-formed JSON"};
    }
    if (!root.is_object() || root.value("type", std::string()) != "map") {
      throw ToolError{name_ + ": not a Tiled map (no \"type\": \"map\")"};
    }
    if (root.value("infinite", false)) {
      throw ToolError{name_ +
                      ": map: \"infinite\" is true; a world is a fixed 320 x 200 cells "
                      "(turn off Infinite in the map's properties)"};
    }
    CheckSize(root, "map");

    MapFile result;
    HeaderProperties header;
    const json& properties = Member(root, "properties");
    // Member gives a null value when the key is missing; the array test then ends the loop before
    // the first step.
    for (std::size_t i = 0; properties.is_array() && i < properties.size(); ++i) {
      const json& property = properties[i];
      const std::string key = String(property, "name");
      std::optional<long long>* slot = key == kSegmentProperty  ? &header.segment
                                       : key == kOffsetProperty ? &header.offset
                                       : key == kIdProperty     ? &header.id
                                                                : nullptr;
      if (slot == nullptr) continue;
      const json& value = Member(property, "value");
      // JSON numbers written with a fraction are refused even when whole, so 5.0 is not accepted
      // for 5.
      if (!value.is_number_integer()) {
        throw ToolError{name_ + ": properties[" + std::to_string(i) + "]: map property " +
                        Quote(key) + " is " + value.dump() + ", not a whole number"};
      }
      *slot = value.get<long long>();
    }
    ApplyHeader(header, result, name_ + ": map");

    std::vector<Tileset> tilesets;
    const json& sets = Member(root, "tilesets");
    for (std::size_t i = 0; sets.is_array() && i < sets.size(); ++i) {
      const std::string source = String(sets[i], "source");
      const json& firstgid = Member(sets[i], "firstgid");
      // The parser stores a non-negative integer as unsigned, so a negative, fractional or missing
      // firstgid becomes 0.
      tilesets.push_back({firstgid.is_number_unsigned() ? firstgid.get<std::uint32_t>() : 0u,
                          source.empty() ? String(sets[i], "name") : source});
    }

    std::vector<Layer> layers;
    CollectLayers(root, "layers", layers);
    // The result refers to an element of layers, so the list must not change after this.
    const Layer& layer = ChooseLayer(layers, layer_name);
    const std::string label = layer.path + " " + Quote(layer.name);
    CheckSize(*layer.node, label);
    if (Member(*layer.node, "chunks").is_array()) {
      throw ToolError{name_ + ": " + label +
                      " is stored in chunks, as in an infinite map; a world is a fixed 320 x 200 "
                      "cells"};
    }
    const std::string where = name_ + ": " + label;
    const json& data = Member(*layer.node, "data");
    std::vector<std::uint32_t> gids;
    if (data.is_array()) {
      // The length is checked first, so the loop below can index the array up to kMapCellCount.
      if (data.size() != kMapCellCount) {
        throw ToolError{where + ": \"data\" holds " + std::to_string(data.size()) +
                        " numbers; 320 x 200 cells take 64000"};
      }
      gids.resize(kMapCellCount);
      for (std::size_t i = 0; i < kMapCellCount; ++i) {
        // The comparison is made in 64 bits, before narrowing: 4294967296 would otherwise turn
        // into 0 and pass as an empty cell.
        if (!data[i].is_number_unsigned() || data[i].get<std::uint64_t>() > UINT32_MAX) {
          throw ToolError{where + ".data[" + std::to_string(i) + "], cell " + CellName(i) + ": " +
                          data[i].dump() + " is not a tile id"};
        }
        gids[i] = data[i].get<std::uint32_t>();
      }
    } else if (data.is_string()) {
      const std::string encoding = String(*layer.node, "encoding");
      // A string can only be encoded bytes, and base64 is the one encoding taken here; a missing
      // encoding is shown as an empty one.
      if (encoding != "base64") {
        throw ToolError{where + ": \"data\" is a string but \"encoding\" is " + Quote(encoding) +
                        ", not \"base64\""};
      }
      gids = CheckedGids(Decompress(DecodeBase64(data.get_ref<const std::string&>(), where),
                                    String(*layer.node, "compression"), kLayerBytes, where));
    } else {
      throw ToolError{where + ": no \"data\" of cells"};
    }
    // The place names an index into data for both forms, so for a base64 layer it means the cell's
    // index after decoding.
    CellsFromGids(
        gids, tilesets,
        [&where](std::size_t i) {
          return where + ".data[" + std::to_string(i) + "], cell " + CellName(i);
        },
        result.cells);
    return result;
  }

 private:
  struct Layer {
    // Points into the parsed document, which Read keeps alive while the layers are in use.
    const json* node = nullptr;
    std::string name;
    std::string path;  // "layers[2]" or "layers[1].layers[0]"
  };

  // Looks a key up without throwing or copying. A missing key, or an object that is not one, gives
  // a null value that lives for the whole program, so calls can be chained and the reference stays
  // valid.
  static const json& Member(const json& object, const char* key) {
    static const json kNull;
    if (!object.is_object()) return kNull;
    const auto found = object.find(key);
    return found == object.end() ? kNull : *found;
  }
  static std::string String(const json& object, const char* key) {
    const json& value = Member(object, key);
    // A value of another type counts as missing, so callers need only handle the empty string.
    return value.is_string() ? value.get<std::string>() : std::string();
  }
  static long long Integer(const json& object, const char* key) {
    const json& value = Member(object, key);
    // -1 can never equal a real size, so a missing or non-integer width fails CheckSize and shows
    // up in its message as -1.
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

  static void CollectLayers(const json& parent, const std::string& path,
                            std::vector<Layer>& layers) {
    const json& list = Member(parent, "layers");
    for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
      const std::string here = path + "[" + std::to_string(i) + "]";
      const std::string type = String(list[i], "type");
      if (type == "tilelayer") layers.push_back({&list[i], String(list[i], "name"), here});
      // The path grows with the depth, so a message can point at a layer inside nested groups.
      if (type == "group") CollectLayers(list[i], here + ".layers", layers);
    }
  }

  // Applies the same rules as the XML reader and returns a reference into layers, which must
  // outlive its use.
  const Layer& ChooseLayer(const std::vector<Layer>& layers, const std::string& wanted) const {
    std::string list;
    for (const Layer& layer : layers) {
      if (!list.empty()) list += ", ";
      list += Quote(layer.name) + " at " + layer.path;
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
      // A second match ends the search at once; the message still lists all the layers, since the
      // list was finished before.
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
};

// Makes text fit for an attribute value in double quotes, so single quotes can stay. Each
// character is looked at once, so the ampersand of an escape just written is not escaped again.
std::string EscapeXml(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

MapFile DecodeTiledMap(std::span<const std::uint8_t> bytes, const std::string& name,
                       TiledFormat format, const std::string& layer) {
  if (format == TiledFormat::kTmj) return TmjReader(name).Read(bytes, layer);
  return TmxReader(bytes, name).Read(layer);
}

// Writes the map so that DecodeTiledMap can read it back: one CSV layer, one tileset whose first
// id is 1, and the header as properties.
std::string EncodeTmx(const MapFile& map, const std::string& tileset_source) {
  std::string out;
  // Two characters a cell, a digit and its comma, plus room for the text around them.
  out.reserve(kMapCellCount * 2 + 1024);
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" "
      "width=\"320\" height=\"200\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" "
      "nextlayerid=\"2\" nextobjectid=\"1\">\n"
      " <properties>\n";
  // An id equal to kMemoryImageId is left out, so a reader keeps its MapFile's initial id.
  if (map.id != kMemoryImageId) {
    out += "  <property name=\"" + std::string(kIdProperty) + "\" type=\"int\" value=\"" +
           std::to_string(map.id) + "\"/>\n";
  }
  out += "  <property name=\"" + std::string(kOffsetProperty) + "\" type=\"int\" value=\"" +
         std::to_string(map.offset) + "\"/>\n";
  out += "  <property name=\"" + std::string(kSegmentProperty) + "\" type=\"int\" value=\"" +
         std::to_string(map.segment) + "\"/>\n";
  out += " </properties>\n";
  out += " <tileset firstgid=\"1\" source=\"" + EscapeXml(tileset_source) + "\"/>\n";
  out += " <layer id=\"1\" name=\"map\" width=\"320\" height=\"200\">\n  <data encoding=\"csv\">\n";
  for (std::size_t y = 0; y < kMapRows; ++y) {
    for (std::size_t x = 0; x < kMapColumns; ++x) {
      const std::uint8_t cell = map.cells[y * kMapColumns + x];
      // With a first id of 1, tile 3 is written as 4. A cell above kHighestTile has no tile in the
      // set and is written as 0. One character is enough only while kHighestTile stays at 8 or
      // below.
      out += cell <= kHighestTile ? static_cast<char>('1' + cell) : '0';
      // Rows end in a comma too, and only the very last number has none, which is the form
      // ParseCsv insists on.
      if (x + 1 < kMapColumns || y + 1 < kMapRows) out += ',';
    }
    out += '\n';
  }
  out += "</data>\n </layer>\n</map>\n";
  return out;
}

// Describes four tiles in a single row, so the image is 4 * 16 = 64 pixels wide and 16 high. These
// numbers must change together with the engine's number of tiles.
std::string EncodeTsx(const std::string& name, const std::string& image_source) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<tileset version=\"1.8\" name=\"" +
         EscapeXml(name) +
         "\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"4\" columns=\"4\">\n"
         " <image source=\"" +
         EscapeXml(image_source) +
         "\" width=\"64\" height=\"16\"/>\n"
         "</tileset>\n";
}

}  // namespace varnholt::tool
