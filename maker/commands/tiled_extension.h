// tiled-extension: the Tiled extension for map.bsv, found where the tool's
// shipped files lie (shipped_files.h), and its copy in Tiled's extensions
// folder.
#pragma once

namespace varnholt::tool {

// Prints where the extension is, or with `install` copies it into Tiled's
// extensions folder ($XDG_CONFIG_HOME/tiled/extensions, by default
// ~/.config/tiled/extensions) and says where.
void TiledExtension(bool install);

}  // namespace varnholt::tool
