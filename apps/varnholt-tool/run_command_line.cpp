#include "apps/varnholt-tool/run_command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "apps/varnholt-tool/tool_error.h"

namespace varnholt::tool {

int RunCommandLine(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help on a subcommand and bad usage both arrive here.
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  } catch (const ToolError& e) {
    std::fprintf(stderr, "varnholt-tool: %s\n", e.message.c_str());
    return 1;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "varnholt-tool: %s\n", e.message.c_str());
    return 2;
  } catch (const ExitStatus& e) {
    return e.status;
  } catch (const std::bad_alloc&) {
    std::fputs("varnholt-tool: out of memory\n", stderr);
    return 1;
  } catch (const std::exception&) {
    std::fputs("varnholt-tool: internal error\n", stderr);
    return 1;
  }
  return 0;
}

namespace {

// A standard descriptor the tool was started without is held by /dev/null,
// opened for reading only: no file the tool opens takes its number, and a
// write to it fails, as a write to the closed descriptor would.
void HoldClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int held = ::open("/dev/null", O_RDONLY | O_NOCTTY);
      if (held >= 0 && held != fd) ::close(held);
    }
  }
}

// What standard output and standard error could not take (a full disk, a
// closed descriptor) fails the command: status 1, said on standard error
// when that still works.
int WithStandardStreamsChecked(int status) {
  const bool output_failed = std::ferror(stdout) != 0 || std::fflush(stdout) != 0;
  const int output_error = errno;
  if (output_failed) {
    std::fprintf(stderr, "varnholt-tool: cannot write standard output: %s\n",
                 std::strerror(output_error));
  }
  const bool error_failed = std::ferror(stderr) != 0 || std::fflush(stderr) != 0;
  if ((output_failed || error_failed) && status == 0) return 1;
  return status;
}

}  // namespace

int GuardedMain(int (*body)(int, char**), int argc, char** argv) {
  HoldClosedStandardDescriptors();
  int status = 1;
  try {
    status = body(argc, argv);
  } catch (...) {
    std::fputs("varnholt-tool: internal error\n", stderr);
  }
  return WithStandardStreamsChecked(status);
}

}  // namespace varnholt::tool
