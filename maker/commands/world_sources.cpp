/*
 * Names a world's sources after its folder, makes the bytes of a fresh set of them, and converts
 * newer sources back into world files. Build compares file times, converts what is newer in
 * memory, has CheckWorldToBe judge the result, and only then hands the bytes to Outputs, so a
 * failed conversion or check comes before Commit. BuildWorld and BuildWorldForPlay share that path
 * and differ in where they report and in how they treat a broken world. File times are the only
 * record of what is up to date.
 */
#include "maker/commands/world_sources.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "format/layout.h"
#include "maker/check/check_report.h"
#include "maker/check/world_files.h"
#include "maker/commands/converters.h"
#include "maker/commands/shipped_files.h"
#include "maker/images/palette_file.h"
#include "maker/images/png_io.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"
#include "maker/tiled/tiled_map.h"

namespace varnholt::tool {
namespace {

namespace fs = std::filesystem;

constexpr int kTilePx = kTileSide;

// The world folder's own name, also for "." and a trailing slash.
std::string FolderName(const fs::path& dir) {
  std::error_code error;
  fs::path path = fs::absolute(dir.empty() ? "." : dir, error).lexically_normal();
  // Both "w/" and "w/." normalize to a path ending in a slash, which has no filename, so the name
  // is taken one step up: /a/w/ gives /a/w and then "w". The root folder has no name even then and
  // falls back to "world".
  if (!path.has_filename()) path = path.parent_path();
  const std::string name = path.filename().string();
  return name.empty() ? "world" : name;
}

// The error code overload does not throw, so a path that cannot be looked up counts as absent.
bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

std::optional<fs::file_time_type> MTime(const fs::path& path) {
  std::error_code error;
  // A missing file comes back as nullopt here, which Newer reads differently for a source and for
  // a target.
  const fs::file_time_type time = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  return time;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The map in Tiled, with the start and the walk's range as objects in a
// layer of their own (Tiled shows them; the converters read tile layers
// only).
std::string SourceTmx(const MapFile& map, const std::string& tileset) {
  std::string tmx = EncodeTmx(map, tileset);
  const std::string ids = R"(nextlayerid="2" nextobjectid="1")";
  // The tile layer has layer id 1. The object layer added below takes id 2 and its objects take 1
  // and 2, so both counters must move on to 3. The text searched for must match what EncodeTmx
  // writes, or replace throws std::out_of_range.
  tmx.replace(tmx.find(ids), ids.size(), R"(nextlayerid="3" nextobjectid="3")");
  const auto px = [](int cells) { return std::to_string(cells * kTilePx); };
  // The start is a point at the centre of its cell, hence the added half tile, while the rectangle
  // begins at a cell's corner. Its range includes both ends, hence the + 1: cells 3 to 5 would be
  // 3 cells wide.
  const std::string objects = R"( <objectgroup id="2" name="varnholt">)"
                              "\n"
                              R"(  <object id="1" name="start" x=")" +
                              std::to_string(kMinPosX * kTilePx + kTilePx / 2) + R"(" y=")" +
                              std::to_string(kMinPosY * kTilePx + kTilePx / 2) +
                              "\">\n   <point/>\n  </object>\n"
                              R"(  <object id="2" name="the walk's centre cells" x=")" +
                              px(kMinPosX) + R"(" y=")" + px(kMinPosY) + R"(" width=")" +
                              px(kMaxPosX - kMinPosX + 1) + R"(" height=")" +
                              px(kMaxPosY - kMinPosY + 1) + "\"/>\n </objectgroup>\n";
  tmx.insert(tmx.find("</map>\n"), objects);
  // The edits above changed text that EncodeTmx had finished, so the digest has to be stamped
  // anew, after the last of them.
  RestampDigest(tmx);
  return tmx;
}

// A Tiled project of the world folder; with the extension's folder named,
// Tiled opens map.bsv itself without an installed copy.
std::string ProjectFile() {
  nlohmann::ordered_json project = {
      {"automappingRulesFile", ""}, {"commands", nlohmann::json::array()},
      {"extensionsPath", ""},       {"folders", {"."}},
      {"objectTypesFile", ""},      {"propertyTypes", nlohmann::json::array()}};
  const DataPlace extension = TiledExtensionPlace();
  if (extension.found) project["extensionsPath"] = extension.found->parent_path().string();
  // The placeholder must be in the JSON before it is dumped, since StampDigest works on the
  // finished text. Any change to the text belongs before the stamp.
  project[std::string(kDigestKeyword)] = DigestPlaceholder();
  std::string out = project.dump(4) + "\n";
  StampDigest(out);
  return out;
}

// Whether `source` is newer than the oldest of `targets` (or one is missing).
bool Newer(const fs::path& source, const std::vector<fs::path>& targets) {
  const auto made = MTime(source);
  // A source that does not exist is never newer, so Build can ask about each source without
  // testing for it first.
  if (!made) return false;
  for (const fs::path& target : targets) {
    const auto time = MTime(target);
    // One missing or older target is enough. With a source made at 10 and targets at 9 and 12, the
    // 9 makes this true. Equal times count as up to date.
    if (!time || *time < *made) return true;
  }
  return false;
}

// The world's file of that name in `dir` as the engine finds it, or the
// name itself for a file that is missing.
fs::path TargetOf(const fs::path& dir, const std::string& name) {
  Warnings ignored;
  try {
    return FindWorldFile(dir, name, ignored);
  } catch (const ToolError&) {
    // The plain name lets Newer find the target missing, and gives Build a path at which to create
    // it. Warnings from the lookup are dropped.
    return dir / name;
  }
}

}  // namespace

WorldSources SourcesOf(const fs::path& dir) {
  const std::string n = FolderName(dir);
  WorldSources s;
  s.map = dir / (n + ".tmx");
  // N.tmx wins when both maps exist. When neither does, the .tmx name stays, and Build's error
  // message shows it.
  if (!Exists(s.map) && Exists(dir / (n + ".tmj"))) s.map = dir / (n + ".tmj");
  s.tiles = dir / (n + "-tiles.png");
  s.figure = dir / "man.png";
  s.tileset = dir / (n + ".tsx");
  s.palette = dir / (n + ".gpl");
  s.project = dir / (n + ".tiled-project");
  return s;
}

std::vector<fs::path> ExistingSources(const fs::path& dir) {
  const WorldSources s = SourcesOf(dir);
  std::vector<fs::path> out;
  // The palette and the project are left out: Build converts neither, so a folder holding only
  // those has no sources.
  for (const fs::path& p : {s.map, s.tileset, s.tiles, s.figure}) {
    if (Exists(p)) out.push_back(p);
  }
  return out;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> SourceFiles(
    const fs::path& dir, const MapFile& map, const std::array<PicturePixels, 4>& tiles,
    const PicturePixels& figure, const PicturePixels& mask) {
  // Only bare file names go into the contents and the result: the map names the tileset and the
  // tileset names its picture relative to the folder they share.
  const WorldSources s = SourcesOf(dir);
  const std::string tsx = s.tileset.filename().string();
  const std::string png = s.tiles.filename().string();
  return {
      {s.tiles.filename().string(), EncodeIndexedPng(StripOfTiles(tiles))},
      {tsx, Bytes(EncodeTsx(s.tileset.stem().string(), png))},
      {s.map.filename().string(), Bytes(SourceTmx(map, tsx))},
      {s.figure.filename().string(), FigurePng(figure, mask, "man.chr", "man.msk")},
      {s.palette.filename().string(), PaletteFile(s.palette)},
      {s.project.filename().string(), Bytes(ProjectFile())},
  };
}

namespace {

enum class BuildFor : bool { kCommand, kPlay };

// Converts each source that is newer than its targets, checks the world that would result, and
// commits all the files together. `written` holds the engine's names with their bytes, and
// `brought` holds one line of report for each source used. An exception on the way leaves before
// Commit.
void Build(const fs::path& dir, BuildFor purpose) {
  const bool play = purpose == BuildFor::kPlay;
  std::FILE* const said = play ? stderr : stdout;
  std::error_code error;
  if (!fs::is_directory(dir, error)) throw ToolError{dir.string() + ": not a directory"};
  const WorldSources s = SourcesOf(dir);
  if (ExistingSources(dir).empty()) {
    throw ToolError{dir.string() + ": no sources to build from (" + s.map.filename().string() +
                    ", " + s.tiles.filename().string() + ", " + s.figure.filename().string() +
                    "); varnholt-tool new-world writes them beside a new world"};
  }
  Warnings warnings;
  std::vector<WorldFileBytes> written;
  std::vector<std::pair<std::string, fs::path>> brought;  // world file, source
  PngReading reading;
  reading.shared_matters = false;  // tiles and figure show any black as black

  // TargetOf finds the file under the name it has in the folder, so the time compared is that of
  // the file the engine opens.
  const fs::path map_file = TargetOf(dir, "map.bsv");
  if (Newer(s.map, {map_file})) {
    written.emplace_back("map.bsv", EncodeMapFile(ReadTiledMapFile(s.map, "", &warnings)));
    brought.emplace_back(map_file.string(), s.map);
  }
  std::vector<fs::path> tile_files;
  tile_files.reserve(4);
  for (int t = 0; t < 4; ++t) tile_files.push_back(TargetOf(dir, "t" + std::to_string(t) + ".til"));
  // One picture makes all four tiles, so a single older or missing tile file rebuilds the four of
  // them.
  if (Newer(s.tiles, tile_files)) {
    const PngPixels read = ReadPngIndices(
        s.tiles, {4 * kTileSide, kTileSide, "the tileset (four tiles side by side)"}, reading);
    warnings.insert(warnings.end(), read.warnings.begin(), read.warnings.end());
    const std::array<PicturePixels, 4> tiles = TilesOfStrip(read.image);
    for (std::size_t t = 0; t < 4; ++t) {
      written.emplace_back("t" + std::to_string(t) + ".til", EncodePictureFile(tiles[t]));
    }
    brought.emplace_back((dir / "t0.til").string() + " to t3.til", s.tiles);
  }
  const fs::path figure_file = TargetOf(dir, "man.chr");
  const fs::path mask_file = TargetOf(dir, "man.msk");
  // The figure and its mask come from the same picture and are always made as a pair.
  if (Newer(s.figure, {figure_file, mask_file})) {
    const PngPixels read = ReadPngIndices(s.figure, {kTileSide, kTileSide, "the figure"}, reading);
    warnings.insert(warnings.end(), read.warnings.begin(), read.warnings.end());
    const auto [figure, mask] = FigureAndMaskOfPng(read, s.figure.string(), warnings);
    written.emplace_back("man.chr", EncodePictureFile(figure));
    written.emplace_back("man.msk", EncodePictureFile(mask));
    brought.emplace_back(figure_file.string() + " and man.msk", s.figure);
  }
  PrintWarnings(warnings);
  // Nothing was newer. The command says so, while play stays quiet and goes on with the world as
  // it is.
  if (written.empty()) {
    if (!play) {
      std::printf("%s: the world is newer than its sources; nothing to build\n", dir.c_str());
    }
    return;
  }

  const CheckReport report = CheckWorldToBe(dir, written);
  if (play) {
    for (const Finding& f : report.findings) std::fprintf(stderr, "%s\n", FindingText(f).c_str());
    // For play any error ends the build here, whatever --allow-broken says. The refusal further
    // down therefore concerns the command alone.
    if (report.Errors() != 0) {
      throw ToolError{dir.string() +
                      ": the sources make a world the engine would stop on; "
                      "its files stay as they were"};
    }
  } else if (!report.findings.empty()) {
    PrintCheck(dir.string(), report, false);
  }
  if (report.Errors() != 0 && !BrokenWorldFilesAllowed()) {
    std::fprintf(stderr,
                 "varnholt-tool build: %s: the engine would stop on the world this makes, so "
                 "nothing is written (--allow-broken writes it all the same)\n",
                 dir.c_str());
    // The reason is already on standard error, so only the exit status is thrown.
    throw ExitStatus{1};
  }
  Outputs outputs;
  for (const auto& [world_file, source] : brought) outputs.Reads(source);
  // The target is looked up again so that the bytes go to the file the engine opens: with a
  // MAP.BSV in the folder, that name is used and not a second map.bsv.
  for (const auto& [name, bytes] : written) outputs.Put(TargetOf(dir, name), bytes);
  outputs.Commit();
  // Reported only after Commit has returned, so a commit that throws claims nothing.
  for (const auto& [world_file, source] : brought) {
    std::fprintf(said, "%s: from %s\n", world_file.c_str(), source.c_str());
  }
}

}  // namespace

void BuildWorld(const fs::path& dir) { Build(dir, BuildFor::kCommand); }

void BuildWorldForPlay(const fs::path& dir) {
  // A world without sources is normal for play, whereas Build would throw a ToolError for it.
  if (ExistingSources(dir).empty()) return;
  Build(dir, BuildFor::kPlay);
}

std::vector<std::string> SourceNames(const fs::path& dir) {
  const WorldSources s = SourcesOf(dir);
  // Both map names are listed, whichever exists now, because the other may appear while the watch
  // runs.
  const fs::path tmj = fs::path(s.map).replace_extension(".tmj");
  const fs::path tmx = fs::path(s.map).replace_extension(".tmx");
  return {tmx.filename().string(), tmj.filename().string(), s.tiles.filename().string(),
          s.figure.filename().string()};
}

void RefuseAWorldWithSources(const std::string& input) {
  if (ReplacingMakersFiles()) return;
  std::error_code error;
  // A map file stands for the folder it is in. A bare "map.bsv" gives an empty path, which
  // SourcesOf takes as the current folder and which is shown as "." below.
  const std::filesystem::path dir = std::filesystem::is_directory(input, error)
                                        ? std::filesystem::path(input)
                                        : std::filesystem::path(input).parent_path();
  const std::vector<std::filesystem::path> sources = ExistingSources(dir);
  if (sources.empty()) return;
  std::string list;
  for (const auto& source : sources) list += (list.empty() ? "" : ", ") + source.string();
  const std::string shown = dir.empty() ? "." : dir.string();
  throw ToolError{shown + ": the world has its sources (" + list +
                  "): paint those and run varnholt-tool build " + shown +
                  "; map-to-tiled writes nothing (--force writes the Tiled map all the same)"};
}

}  // namespace varnholt::tool
