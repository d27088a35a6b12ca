#include "apps/varnholt-tool/run_command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

// The edit distance of two names: insertions, deletions, substitutions and
// swaps of two neighbours, each one step.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The command a mistyped name most likely meant: the nearest within two
// steps, or one it begins.
std::optional<std::string> NearestCommand(const CLI::App& app, std::string_view typed) {
  std::optional<std::string> best;
  std::size_t best_distance = 3;
  for (const CLI::App* command : app.get_subcommands({})) {
    const std::string& name = command->get_name();
    std::size_t distance = Distance(typed, name);
    if (typed.size() >= 2 && name.starts_with(typed)) distance = std::min<std::size_t>(distance, 1);
    if (distance < best_distance) {
      best_distance = distance;
      best = name;
    }
  }
  return best;
}

bool IsCommand(const CLI::App& app, std::string_view word) {
  const std::vector<const CLI::App*> commands = app.get_subcommands({});
  return std::any_of(commands.begin(), commands.end(),
                     [word](const CLI::App* command) { return command->get_name() == word; });
}

constexpr std::string_view kTool = "varnholt-tool";

// The command whose line this is: "varnholt-tool check", or the window
// program's "varnholt-tool play".
std::string CommandName(const CLI::App& app) {
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  return chosen.empty() ? app.get_name() : std::string(kTool) + " " + chosen.front()->get_name();
}

// "varnholt-tool: check: ", as the command's messages begin.
std::string Prefix(const std::string& command) {
  std::string prefix = std::string(kTool) + ": ";
  if (command.size() > kTool.size() + 1 && command.starts_with(kTool)) {
    prefix += command.substr(kTool.size() + 1) + ": ";
  }
  return prefix;
}

// Before CLI11 reads the line of a program with commands: no arguments at
// all (the usage and the commands), or a first word that is no command.
std::optional<int> CheckCommandWord(CLI::App& app, int argc, char** argv) {
  if (app.get_subcommands({}).empty()) return std::nullopt;
  if (argc <= 1) {
    std::fputs(
        app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal).c_str(),
        stderr);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help" || word == "-h" || word == "--version") return std::nullopt;
    if (word.starts_with("-")) {
      // The program's own options are those three; CLI11 would answer that a
      // command is required.
      std::fprintf(stderr, "varnholt-tool: unknown option '%s' (see 'varnholt-tool --help')\n",
                   argv[i]);
      return 2;
    }
    if (IsCommand(app, word)) return std::nullopt;
    std::fprintf(stderr, "varnholt-tool: %s\n", NotACommand(app, word).c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace

std::string NotACommand(const CLI::App& app, std::string_view word) {
  std::string line = "'" + std::string(word) + "' is not a command; ";
  if (const auto nearest = NearestCommand(app, word)) {
    line += "did you mean '" + *nearest + "'?";
  } else {
    line += "'varnholt-tool help' lists them";
  }
  return line;
}

int RunCommandLine(CLI::App& app, int argc, char** argv) {
  if (const auto status = CheckCommandWord(app, argc, argv)) return *status;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here too, and print as CLI11 prints them.
    if (e.get_exit_code() == 0) return app.exit(e);
    const std::string command = CommandName(app);
    std::fprintf(stderr, "%s%s (see '%s --help')\n", Prefix(command).c_str(), e.what(),
                 command.c_str());
    return 2;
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
  int status = 1;
  try {
    status = body(argc, argv);
  } catch (...) {
    std::fputs("varnholt-tool: internal error\n", stderr);
  }
  return WithStandardStreamsChecked(status);
}

}  // namespace varnholt::tool
