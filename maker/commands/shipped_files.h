// The files the tool takes from its installation: the web page that `web`
// fills in, the Tiled extension that `tiled-extension` installs, the demo
// world, and the window program that `play` starts. Installed, they lie under
// share/varnholt and libexec/varnholt beside the tool's bin/; run from the
// build tree, the build's copies are taken.
#pragma once

#include <string>

#include "host/data_places.h"

namespace varnholt::tool {

inline constexpr const char* kWebPageName = "varnholt-web.html";
inline constexpr const char* kTiledExtensionName = "varnholt-map.js";
inline constexpr const char* kWindowProgramName = "varnholt-play";

DataPlace WebPagePlace();
DataPlace TiledExtensionPlace();
DataPlace DemoWorldPlace();
DataPlace WindowProgramPlace();

// The version of the tool, as `--version` prints it after its name.
const char* ToolVersion();

// "what: PATH" lines for the help, a missing file named with where it was
// looked for.
std::string ShippedFilesHelp();

}  // namespace varnholt::tool
