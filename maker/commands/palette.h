// palette: the default palette written for a pixel editor, in the format
// the file's extension names (palette_file.h).
#pragma once

#include <string>

namespace varnholt::tool {

// Writes `output` (.gpl, .hex, .pal or .png) and says so; a file that holds
// these very bytes already is left as it is.
void WritePalette(const std::string& output);

}  // namespace varnholt::tool
