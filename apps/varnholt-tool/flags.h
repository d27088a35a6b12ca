// The options several of the tool's commands, or both of its programs, take.
#pragma once

#include "maker/commands/play.h"
#include "maker/images/png_io.h"

namespace CLI {
class App;
}

namespace varnholt::tool {

// --nearest, for every command that reads a PNG by colour.
void AddNearestFlag(CLI::App& command, PngReading& reading);
// --force: any existing output may be replaced (ReplaceMakersFiles).
void AddForceFlag(CLI::App& command);
// --allow-broken, for the converters that write world files
// (AllowBrokenWorldFiles).
void AddAllowBrokenFlag(CLI::App& command);
// DIR, --at, --watch and --stdin-keys on `command`, stored into `options`:
// the tool's play command and the window program take the same arguments.
void AddPlayOptions(CLI::App& command, PlayOptions& options);

}  // namespace varnholt::tool
