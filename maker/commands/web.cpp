// web: the world as one web page.
#include "maker/commands/web.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "maker/check/check_report.h"
#include "maker/check/engine_bridge.h"
#include "maker/check/world_check.h"
#include "maker/check/world_read.h"
#include "maker/commands/shipped_files.h"
#include "maker/commands/web_page.h"
#include "maker/images/png_io.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"
#include "maker/render/world_image.h"

namespace varnholt::tool {
namespace {

// The figure's square on the first screen, where its start tile lies.
constexpr int kFigureLeft = kCentreX;
constexpr int kFigureTop = kCentreY;
constexpr int kFigureSize = kTileSide;
constexpr int kIconScale = 2;

// The page's icon: the figure on its start tile as the first screen shows
// it, twice its size; none when the first screen stops the engine.
std::vector<std::uint8_t> FigureIcon(const LoadedWorld& world) {
  if (world.stop) return {};
  std::optional<EngineStop> stop;
  const Screen screen = RedrawAt(world, kMinPosX, kMinPosY, stop);
  if (stop) return {};
  IndexedImage figure{kFigureSize, kFigureSize, {}};
  figure.pixels.reserve(kFigureSize * kFigureSize);
  for (int y = kFigureTop; y < kFigureTop + kFigureSize; ++y) {
    const auto row = screen.plane.begin() + y * kPlaneWidth + kFigureLeft;
    figure.pixels.insert(figure.pixels.end(), row, row + kFigureSize);
  }
  return EncodeIndexedPng(ScaleImage(figure, kIconScale));
}

// The world folder's own name, also for "." and a trailing slash.
std::string FolderName(const std::string& directory) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(directory, error).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  const std::string name = path.filename().string();
  return name.empty() ? "varnholt" : name;
}

}  // namespace

void WriteWebPage(const WebOptions& o) {
  std::filesystem::path page = o.page;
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
  outputs.ReadsWorld(o.directory);
  // A world the engine would stop on is not shared by mistake: check's
  // findings, and no page, unless asked for.
  HeldWorld held;
  const std::vector<WorldFile> files = ReadWorldFiles(o.directory, &held);
  LoadedWorld loaded;
  const CheckReport report = CheckWorld(held, &loaded);
  if (report.Errors() == 0) PrintCheckWarnings(report);
  if (report.Errors() != 0) {
    PrintCheck(o.directory, report, false);
    if (!o.allow_broken) {
      std::fprintf(stderr,
                   "varnholt-tool web: %s: the engine would stop on this world, so no page is "
                   "written (--allow-broken writes it all the same)\n",
                   o.directory.c_str());
      throw ExitStatus{1};
    }
  }
  OutputStream& out = outputs.Open(o.output);
  const std::vector<std::uint8_t> template_bytes = ReadCappedFile(page, kMostInputBytes);
  const std::string title = o.title.empty() ? FolderName(o.directory) : o.title;
  std::string html =
      EmbedWorld(SetPageHead(std::string_view(reinterpret_cast<const char*>(template_bytes.data()),
                                              template_bytes.size()),
                             title, o.description, FigureIcon(loaded)),
                 files);
  StampDigest(html);
  out.Write(std::span(reinterpret_cast<const std::uint8_t*>(html.data()), html.size()));
  outputs.Commit();
  // Standard output may be the page itself.
  if (o.output != "-") {
    std::printf("%s: %zu bytes\n", o.output.c_str(), html.size());
  }
}

}  // namespace varnholt::tool
