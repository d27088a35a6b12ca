// worldgen OUTDIR [--preview FILE.ppm] [--view FILE.ppm [X Y]]
//
// Writes the demo world into OUTDIR: map.bsv, t0.til to t3.til, man.chr and
// man.msk, the same bytes on every run. --preview draws the whole map one
// pixel per cell; --view draws the screen the engine shows at (X, Y), by
// default the start position (7, 6).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "format/layout.h"
#include "maker/worldgen/files.h"
#include "maker/worldgen/pictures.h"
#include "maker/worldgen/preview.h"
#include "maker/worldgen/terrain.h"

namespace {

using namespace varnholt::worldgen;
using varnholt::kFigureFile;
using varnholt::kFirstTileFile;
using varnholt::kMapFileIndex;
using varnholt::kMaskFile;
using varnholt::kTileSlots;
using varnholt::kWorldFiles;

int Usage() {
  std::fputs("usage: worldgen OUTDIR [--preview FILE.ppm] [--view FILE.ppm [X Y]]\n", stderr);
  return 2;
}

bool Fail(const std::string& path) {
  std::fprintf(stderr, "worldgen: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string out_dir;
  std::string preview_path;
  std::string view_path;
  int view_x = 7;
  int view_y = 6;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--preview" && k + 1 < args.size()) {
      preview_path = args[++k];
    } else if (args[k] == "--view" && k + 1 < args.size()) {
      view_path = args[++k];
      if (k + 2 < args.size() && args[k + 1].find_first_not_of("0123456789") == std::string::npos) {
        view_x = std::atoi(args[++k].c_str());
        view_y = std::atoi(args[++k].c_str());
      }
    } else if (out_dir.empty() && !args[k].starts_with("--")) {
      out_dir = args[k];
    } else {
      return Usage();
    }
  }
  if (out_dir.empty()) return Usage();
  std::error_code ignored;
  std::filesystem::create_directories(out_dir, ignored);  // a failure shows when writing

  const World world = GenerateWorld();
  bool ok = true;
  const std::string map_path = out_dir + "/" + std::string(kWorldFiles[kMapFileIndex]);
  if (!WriteMapFile(map_path, world.cells)) ok = Fail(map_path);
  for (int t = 0; t < static_cast<int>(kTileSlots); ++t) {
    const std::string path =
        out_dir + "/" + std::string(kWorldFiles[kFirstTileFile + static_cast<std::size_t>(t)]);
    if (!WritePictureFile(path, TilePicture(t))) ok = Fail(path);
  }
  const std::string figure_path = out_dir + "/" + std::string(kWorldFiles[kFigureFile]);
  const std::string mask_path = out_dir + "/" + std::string(kWorldFiles[kMaskFile]);
  if (!WritePictureFile(figure_path, ManFigure())) ok = Fail(figure_path);
  if (!WritePictureFile(mask_path, ManMask())) ok = Fail(mask_path);
  if (!preview_path.empty() && !WriteMapPreview(preview_path, world)) ok = Fail(preview_path);
  if (!view_path.empty() && !WriteViewPreview(view_path, world, view_x, view_y)) {
    ok = Fail(view_path);
  }
  return ok ? 0 : 1;
}
