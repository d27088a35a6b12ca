/*
 * Parses and runs the command line and turns what is thrown into an exit status. The commands are
 * CLI11 callbacks that run inside app.parse, so the handlers see their errors as well as the
 * parser's. GuardedMain is the outer net, for what is thrown before or outside that.
 */
#include "apps/varnholt-tool/run_command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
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
    // CLI11 has many codes for bad usage; they all become 2, while help keeps its 0.
    return status == 0 ? 0 : 2;
  } catch (const ToolError& e) {
    std::fprintf(stderr, "varnholt-tool: %s\n", e.message.c_str());
    return 1;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "varnholt-tool: %s\n", e.message.c_str());
    return 2;
  } catch (const ExitStatus& e) {
    // Silent, since the thrower has printed its own line, as ReportStop does.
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

int GuardedMain(int (*body)(int, char**), int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (...) {
    std::fputs("varnholt-tool: internal error\n", stderr);
    return 1;
  }
}

}  // namespace varnholt::tool
