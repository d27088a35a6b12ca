// `varnholt [DIR]`: help, version and argument errors, before the program.
#include "apps/varnholt/command_line.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/data_places.h"

namespace varnholt {
namespace {

// Turns the argument list into a CommandLine and settles whatever ends the run before the engine
// starts. ReadCommandLine scans the arguments from left to right, and exit_status carries the
// verdict: main returns it when it is set and goes on when it is empty. The help text and the
// missing-file hint take the demo world from the same lookup, so both name the same place.
constexpr const char* kUsage = "usage: varnholt [--help] [--version] [--keyboard] [DIR]";

// Callers must test `found` before using it, since the lookup can come back without a place.
DataPlace DemoWorld() {
  const BuildTree& tree = ThisBuildTree();
  return FindData("world", tree.build, {tree.source / "world"}, true);
}

void PrintHelp() {
  const DataPlace world = DemoWorld();
  const std::string world_text =
      world.found ? world.found->string() : "not found (looked in " + world.TriedList() + ")";
  // The two %s take kUsage and then world_text. The text is a format string, so a literal percent
  // sign added to it must be doubled.
  std::printf(
      "%s\n"
      "\n"
      "Walk a world of 320 x 200 cells in a window of 13 x 11 tiles, on an\n"
      "emulated PC screen. DIR holds the world's seven files; without DIR the\n"
      "current directory does, exactly as the program has always read them.\n"
      "\n"
      "Options:\n"
      "  -h, --help     show this help and exit\n"
      "  --version      show the version and exit\n"
      "  --keyboard     take the keys from the window only, whatever standard\n"
      "                 input is (the desktop entry starts the program so)\n"
      "\n"
      "Keys:\n"
      "  8 2 4 6        one cell up, down, left, right (main row, or the keypad\n"
      "                 with NumLock on)\n"
      "  Esc            leave, after the keys already typed\n"
      "  Alt+Enter      window or fullscreen\n"
      "Without --keyboard, standard input redirected from a file, a pipe or a device\n"
      "such as /dev/null gives the keys instead, one byte a key; its end ends the\n"
      "program. A closed standard input gives none: the keys come from the window.\n"
      "\n"
      "Files (names matched without regard to case):\n"
      "  map.bsv        the map, one byte per cell naming tile 0 to 3\n"
      "  t0.til .. t3.til, man.chr, man.msk\n"
      "                 the four tiles, the figure and its mask (text picture files)\n"
      "A file that is missing or malformed ends the program with a one-line report\n"
      "on standard output; the exit status is 0 after every ending of the program.\n"
      "\n"
      "The demo world: %s\n"
      "\n"
      "Environment:\n"
      "  DISPLAY, WAYLAND_DISPLAY   the display the window opens on\n"
      "  SDL_VIDEODRIVER            an SDL video driver by name (offscreen and dummy\n"
      "                             show nothing and are taken only when named)\n"
      "  SDL_RENDER_DRIVER          SDL's renderer for the window\n"
      "  SDL_FRAMEBUFFER_ACCELERATION=0  draw into SDL's window surface instead\n"
      "\n"
      "Exit status: 0 when the program ran, 2 for a bad command line.\n"
      "See also varnholt-tool(1), which makes and checks worlds.\n",
      kUsage, world_text.c_str());
}

// Returns the status as well as printing, so that a caller can store it in exit_status in one
// statement.
int UsageError(const std::string& what) {
  std::fprintf(stderr, "varnholt: %s (%s)\n", what.c_str(), kUsage);
  return 2;
}

// A DIR that does not name a directory is refused here; one that cannot be
// examined (a parent without search permission) is left to the program,
// whose file services report it as they would for the current directory.
std::optional<int> CheckDirectory(const std::string& directory) {
  struct stat status {};
  // stat follows symbolic links, so a link to a directory passes as one.
  if (::stat(directory.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return std::nullopt;
    std::fprintf(stderr, "varnholt: %s: not a directory\n", directory.c_str());
    return 2;
  }
  // Saved at once, because the printing below may change errno.
  const int error = errno;
  if (error == EACCES) return std::nullopt;
  // ENOTDIR means that an earlier part of the path is a file, as in "map.bsv/x"; a path that is
  // itself a file was reported above.
  if (error == ENOENT || error == ENOTDIR) {
    std::fprintf(stderr, "varnholt: %s: no such directory\n", directory.c_str());
  } else {
    std::fprintf(stderr, "varnholt: %s: %s\n", directory.c_str(), std::strerror(error));
  }
  return 2;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // Kept apart from line.directory, so that an empty argument still counts as a DIR; stat then
  // refuses it, and it does not pass for the current directory.
  bool have_directory = false;
  bool options_end = false;
  // The first argument that settles the outcome wins: "--help --bogus" prints the help with status
  // 0, "--bogus --help" ends with 2.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Only the first "--" is consumed; after it "-x", or another "--", is taken as a directory.
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && (arg == "--help" || arg == "-h")) {
      PrintHelp();
      line.exit_status = 0;
      return line;
    } else if (!options_end && arg == "--version") {
      std::printf("varnholt %s\n", VARNHOLT_VERSION);
      line.exit_status = 0;
      return line;
    } else if (!options_end && arg == "--keyboard") {
      line.keyboard = true;
    } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
      line.exit_status = UsageError("unknown option '" + std::string(arg) + "'");
      return line;
    } else if (have_directory) {
      line.exit_status = UsageError("one world directory at most, not '" + line.directory +
                                    "' and '" + std::string(arg) + "'");
      return line;
    } else {
      line.directory = arg;
      have_directory = true;
    }
  }
  // Checked after the loop, so "nowhere --help" still prints the help. A usable directory leaves
  // exit_status empty.
  if (have_directory) line.exit_status = CheckDirectory(line.directory);
  return line;
}

// Returns the line without a newline, which main adds when it prints.
std::string MissingFileHint(const std::string& name, const std::string& directory) {
  std::string hint = "varnholt: no " + name + " in " + directory + "; ";
  const DataPlace world = DemoWorld();
  if (world.found) hint += "walk the demo world with 'varnholt " + world.found->string() + "', ";
  hint += "make a world with 'varnholt-tool new-world DIR', or see 'varnholt --help'";
  return hint;
}

}  // namespace varnholt
