// varnholt-tool web [DIR] -o world.html: the world as one web page.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "apps/varnholt-tool/commands.h"
#include "apps/varnholt-tool/engine_bridge.h"
#include "apps/varnholt-tool/output_file.h"
#include "apps/varnholt-tool/own_output.h"
#include "apps/varnholt-tool/png_io.h"
#include "apps/varnholt-tool/shipped_files.h"
#include "apps/varnholt-tool/tool_error.h"
#include "apps/varnholt-tool/web_page.h"
#include "apps/varnholt-tool/world_check.h"
#include "apps/varnholt-tool/world_image.h"
#include "apps/varnholt-tool/world_read.h"

namespace varnholt::tool {
namespace {

// The figure's square on the first screen, where its start tile lies.
constexpr int kFigureLeft = kCentreX;
constexpr int kFigureTop = kCentreY;
// The figure fills one tile, so the square cut out of the screen is a tile's side both ways.
constexpr int kFigureSize = kTileSide;
constexpr int kIconScale = 2;

// The page's icon: the figure on its start tile as the first screen shows
// it, twice its size; none when the first screen stops the engine.
std::vector<std::uint8_t> FigureIcon(const LoadedWorld& world) {
  // A world that stopped while loading can still get here through --allow-broken; the empty result
  // then stands for no icon, and the page is written all the same.
  if (world.stop) return {};
  std::optional<EngineStop> stop;
  const Screen screen = RedrawAt(world, kMinPosX, kMinPosY, stop);
  if (stop) return {};
  IndexedImage figure{kFigureSize, kFigureSize, {}};
  figure.pixels.reserve(kFigureSize * kFigureSize);
  for (int y = kFigureTop; y < kFigureTop + kFigureSize; ++y) {
    // The plane is stored row by row, so row y begins at y * kPlaneWidth. Appending kFigureSize
    // pixels from each row in turn packs the square without gaps, as the image expects.
    const auto row = screen.plane.begin() + y * kPlaneWidth + kFigureLeft;
    figure.pixels.insert(figure.pixels.end(), row, row + kFigureSize);
  }
  return EncodeIndexedPng(ScaleImage(figure, kIconScale));
}

// The world folder's own name, also for "." and a trailing slash.
std::string FolderName(const std::string& directory) {
  // With the error code a failure doesn't throw but gives an empty path, which ends in the
  // fallback name below.
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(directory, error).lexically_normal();
  // A normalised path that ends in a slash has no filename, so the slash is dropped first:
  // "/worlds/isle/" becomes "/worlds/isle" and gives "isle". The root directory still has no name
  // and gives "varnholt".
  if (!path.has_filename()) path = path.parent_path();
  const std::string name = path.filename().string();
  return name.empty() ? "varnholt" : name;
}

}  // namespace

// The work is done in the callback, in a fixed order: find the page, read and check the world, and
// only then open the output and fill the page in. The shared options outlive this function because
// the callback holds them.
void AddWebCommand(CLI::App& app) {
  struct Options {
    std::string directory = ".";
    std::string output;
    std::string page;
    std::string title;
    std::string description;
    bool allow_broken = false;
  };
  auto options = std::make_shared<Options>();
  auto* web = app.add_subcommand(
      "web", "Write the world as one self-contained web page (open it, mail it, host it)");
  web->add_option("dir", options->directory, "The world's directory (default: the current one)");
  web->add_option("-o,--output", options->output, "The page to write, e.g. world.html")->required();
  web->add_option("--page", options->page,
                  "The built page to fill in (default: the installed one, or the web build's)");
  web->add_option("--title", options->title, "The page's title (default: the world folder's name)");
  web->add_option("--description", options->description,
                  "The page's description for search "
                  "engines and link previews");
  web->add_flag("--allow-broken", options->allow_broken,
                "Write the page even when check finds that the engine would stop");
  AddForceFlag(*web);
  web->callback([options] {
    std::filesystem::path page = options->page;
    // A page given with --page is taken as it stands; the search runs only without one, and its
    // failure lists the places tried.
    if (page.empty()) {
      const DataPlace built = WebPagePlace();
      if (!built.found) {
        throw ToolError{std::string("cannot find the web page ") + kWebPageName + " (looked for " +
                        built.TriedList() + "); build it with scripts/web, or give --page"};
      }
      page = *built.found;
    }
    Outputs outputs;
    outputs.Reads(page);
    outputs.ReadsWorld(options->directory);
    // A world the engine would stop on is not shared by mistake: check's
    // findings, and no page, unless asked for.
    HeldWorld held;
    // One read serves both uses: `files` goes into the page and `held` to the checker, so what is
    // embedded is what was checked.
    const std::vector<WorldFile> files = ReadWorldFiles(options->directory, &held);
    LoadedWorld loaded;
    const CheckReport report = CheckWorld(held, &loaded);
    // Just one of the two printers runs: warnings alone for a world that loads, the whole report
    // for one with errors.
    if (report.Errors() == 0) PrintCheckWarnings(report);
    if (report.Errors() != 0) {
      PrintCheck(options->directory, report, false);
      if (!options->allow_broken) {
        std::fprintf(stderr,
                     "varnholt-tool web: %s: the engine would stop on this world, so no page is "
                     "written (--allow-broken writes it all the same)\n",
                     options->directory.c_str());
        // Thrown before outputs.Open, so a refused world leaves the output file untouched. The
        // status is passed on without a further message.
        throw ExitStatus{1};
      }
    }
    OutputStream& out = outputs.Open(options->output);
    const std::vector<std::uint8_t> template_bytes = ReadCappedFile(page, kMostInputBytes);
    const std::string title =
        options->title.empty() ? FolderName(options->directory) : options->title;
    // The head is filled in first and the world's files are embedded in the result. SetPageHead
    // gets only a view of the template, so template_bytes must live until this statement is done.
    std::string html = EmbedWorld(
        SetPageHead(std::string_view(reinterpret_cast<const char*>(template_bytes.data()),
                                     template_bytes.size()),
                    title, options->description, FigureIcon(loaded)),
        files);
    // The digest goes in last, once the title, icon and world are in place; a change to the page
    // after this line would no longer be covered by it.
    StampDigest(html);
    out.Write(std::span(reinterpret_cast<const std::uint8_t*>(html.data()), html.size()));
    outputs.Commit();
    // Standard output may be the page itself.
    if (options->output != "-") {
      std::printf("%s: %zu bytes\n", options->output.c_str(), html.size());
    }
  });
}

}  // namespace varnholt::tool
