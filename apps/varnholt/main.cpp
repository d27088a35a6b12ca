// varnholt: walk a 320 x 200 world in a window of 13 x 11 tiles.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "apps/varnholt/command_line.h"
#include "engine/run.h"
#include "host/sdl_host.h"
#include "host/standard_streams.h"

namespace {

// The directory the program reads, as the user would look for it.
std::string WorldFolder(const std::string& directory) {
  std::error_code error;
  std::filesystem::path path = directory.empty() ? std::filesystem::current_path(error)
                                                 : std::filesystem::absolute(directory, error);
  if (error) return directory.empty() ? "the current directory" : directory;
  path = path.lexically_normal();
  // "/a/b/" from "/a/b/." or "b/": the folder's own name without the slash.
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) {
    path = path.parent_path();
  }
  return path.string();
}

}  // namespace

int main(int argc, char** argv) {
  // First, so that nothing of ours can land on a closed 0, 1 or 2.
  const varnholt::ClosedStreams closed = varnholt::OpenClosedStandardStreams();
  const varnholt::CommandLine command = varnholt::ReadCommandLine(argc, argv);
  if (command.exit_status) return *command.exit_status;
  // A closed standard input is no input: the window's keys, as with --keyboard.
  const varnholt::KeySource keys = command.keyboard || closed.input
                                       ? varnholt::KeySource::kWindow
                                       : varnholt::KeySource::kRedirectedInput;
  varnholt::SdlHost host(command.directory, keys);
  host.SetMissingFileHint([&command](const std::string& name) {
    const std::string line = varnholt::MissingFileHint(name, WorldFolder(command.directory));
    std::fprintf(stderr, "%s\n", line.c_str());
  });
  return varnholt::RunEngine(host);
}
