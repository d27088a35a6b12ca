// The options several of the tool's commands, or both of its programs, take.
#include "apps/varnholt-tool/flags.h"

#include <CLI/CLI.hpp>

#include "maker/commands/world_to_be.h"
#include "maker/outputs/own_output.h"

namespace varnholt::tool {

// Defines options that several commands share, so that each has one spelling and one help text.
// AddNearestFlag and AddPlayOptions bind to fields the caller owns, which must live until parsing
// is over. The --force and --allow-broken flags need no storage: they call a setter during
// parsing, before the command's own callback runs.
void AddNearestFlag(CLI::App& command, PngReading& reading) {
  command.add_flag("--nearest", reading.nearest,
                   "Give a colour that is not in the default palette the nearest entry, and say\n"
                   "how many pixels moved, instead of refusing the PNG");
}

void AddForceFlag(CLI::App& command) {
  // The lambda runs only when the flag is given; without it the setting is left as it was, and
  // false is never passed.
  command.add_flag_callback(
      "--force", [] { ReplaceMakersFiles(true); },
      "Replace an existing output even when it is not this tool's own, unchanged\n"
      "since it wrote it (a file painted or saved by an editor, another program's)");
}

void AddAllowBrokenFlag(CLI::App& command) {
  command.add_flag_callback(
      "--allow-broken", [] { AllowBrokenWorldFiles(true); },
      "Write the file even when check finds in it an error that would stop the engine");
}

void AddPlayOptions(CLI::App& command, PlayOptions& o) {
  // Without DIR, o.dir keeps the value the caller's PlayOptions came with.
  command.add_option("dir", o.dir, "The world directory (default: the current one)");
  command.add_option("--at", o.at, "The centre cell to start at, as X,Y");
  command.add_flag("--watch", o.watch, "Reload the world whenever one of its files is saved");
  command.add_flag("--stdin-keys", o.stdin_keys,
                   "Take the keys from standard input, one byte a key, its end the end (as\n"
                   "varnholt takes redirected input); without it the keys are the window's");
}

}  // namespace varnholt::tool
