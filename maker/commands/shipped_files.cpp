// The installed files' places, with the build tree's copies as the fallback
// of a tool run from the build.
#include "maker/commands/shipped_files.h"

#include <filesystem>
#include <string_view>

namespace varnholt::tool {
namespace {

namespace fs = std::filesystem;

// Both paths are bound during static initialisation, so the lookups below may not be called from
// another file's static initialiser, which could run first.
const fs::path& kSource = ThisBuildTree().source;
const fs::path& kBuild = ThisBuildTree().build;

// A missing file becomes text here rather than an error, so the help still prints in full with a
// partial installation.
std::string Line(std::string_view what, const DataPlace& place) {
  std::string line = "  " + std::string(what) + ": ";
  line += place.found ? place.found->string() : "missing (looked for " + place.TriedList() + ")";
  return line + "\n";
}

}  // namespace

const char* ToolVersion() { return VARNHOLT_VERSION; }

DataPlace WebPagePlace() {
  // The name carries the installed subfolder web/, while both fallbacks drop it: the page lies
  // directly in the build tree or in the source tree's build-web.
  return FindData(std::string("web/") + kWebPageName, kBuild,
                  {kBuild / kWebPageName, kSource / "build-web" / kWebPageName});
}

DataPlace TiledExtensionPlace() {
  return FindData(
      std::string("tiled/") + kTiledExtensionName, kBuild,
      {kBuild / "tiled" / kTiledExtensionName, kSource / "tools" / "tiled" / kTiledExtensionName});
}

// The fallback is the source tree's own folder, not a build copy.
DataPlace DemoWorldPlace() { return FindData("world", kBuild, {kSource / "world"}, true); }

// StartPlayWindow hands this path to execv, which does no PATH search.
DataPlace WindowProgramPlace() { return FindProgram(kWindowProgramName, kBuild); }

std::string ShippedFilesHelp() {
  return "Files it uses:\n" + Line("the web page that web fills in", WebPagePlace()) +
         Line("the Tiled extension that tiled-extension installs", TiledExtensionPlace()) +
         Line("the demo world (varnholt DIR walks it)", DemoWorldPlace()) +
         Line("the window that play opens", WindowProgramPlace());
}

}  // namespace varnholt::tool
