// varnholt-tool: the companion program for making worlds. It reads and draws
// with the engine's own loaders and redraw, on the scripted host, so what it
// reports and shows is what the engine would.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/varnholt-tool/commands.h"
#include "apps/varnholt-tool/run_command_line.h"
#include "host/standard_streams.h"
#include "maker/commands/shipped_files.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/tool_error.h"

namespace {

// What every command promises about the files it reads and writes.
constexpr const char* kFilesFooter =
    "Files: no output may be a file the command reads or a file of a world it reads;\n"
    "outputs go to temporary files beside them and all into place together, or none.\n"
    "An existing file other than the engine's (.bsv, .til, .chr, .msk) is replaced only\n"
    "when it is this tool's own output, unchanged since it wrote it, or with --force.\n"
    "Inputs must be regular files (a FIFO or a device is refused, never waited on).\n"
    "Limits: a PNG at most 4096 x 4096 pixels and 64 MiB, its size read from its header;\n"
    "a map from Tiled at most 64 MiB (a TMJ at most 4,000,000 values); record at most\n"
    "20,000 keys, written as it goes. SIGINT, SIGTERM and SIGHUP remove the temporary\n"
    "files; ones left by an earlier run are removed when older than a day.";

// `varnholt-tool help [COMMAND]` prints the same text as --help.
void AddHelpCommand(CLI::App& app) {
  auto* help = app.add_subcommand("help", "Show the commands, or the help of one command");
  auto topic = std::make_shared<std::string>();
  help->add_option("command", *topic, "The command to describe");
  help->callback([&app, topic] {
    if (topic->empty()) {
      // app.help() would describe the selected subcommand, this one.
      std::fputs(
          app.get_formatter()->make_help(&app, "varnholt-tool", CLI::AppFormatMode::Normal).c_str(),
          stdout);
      return;
    }
    for (const CLI::App* sub : app.get_subcommands({})) {
      if (sub->get_name() == *topic) {
        std::fputs(sub->help("varnholt-tool").c_str(), stdout);
        return;
      }
    }
    throw varnholt::tool::UsageError{"help: " + varnholt::tool::NotACommand(app, *topic)};
  });
}

int Main(int argc, char** argv) {
  varnholt::tool::InstallTemporaryCleanup();
  CLI::App app{
      "varnholt-tool: check, draw, record and convert varnholt worlds.\n"
      "A world is a directory holding map.bsv, the tiles t0.til to t3.til, the\n"
      "figure man.chr and its mask man.msk, and beside them the sources that\n"
      "new-world writes and build brings in.",
      "varnholt-tool"};
  app.set_version_flag("--version", std::string("varnholt-tool ") + varnholt::tool::ToolVersion(),
                       "Print the version and exit");
  app.require_subcommand(1);
  app.fallthrough(false);
  AddHelpCommand(app);
  varnholt::tool::AddCheckCommand(app);
  varnholt::tool::AddRenderCommands(app);
  varnholt::tool::AddNewWorldCommand(app);
  varnholt::tool::AddPictureCommands(app);
  varnholt::tool::AddMapCommands(app);
  varnholt::tool::AddTiledExtensionCommand(app);
  varnholt::tool::AddWebCommand(app);
  varnholt::tool::AddPlayCommand(app);
  varnholt::tool::AddPaletteCommand(app);
  varnholt::tool::AddBuildCommand(app);
  for (CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() != "help") command->footer(kFilesFooter);
  }
  // After the commands, which would inherit it.
  app.footer(varnholt::tool::ShippedFilesHelp());

  return varnholt::tool::RunCommandLine(app, argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  // First, so that no output file or pipe of a command lands on a closed 0, 1 or 2.
  varnholt::OpenClosedStandardStreams(varnholt::ClosedOutputs::kWritesFail);
  return varnholt::tool::GuardedMain(Main, argc, argv);
}
