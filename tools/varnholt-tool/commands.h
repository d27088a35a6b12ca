// The subcommands of varnholt-tool. Each Add* function registers its
// subcommands on the application and the code that runs them.
#pragma once

#include <CLI/CLI.hpp>

namespace varnholt::tool {

void AddCheckCommand(CLI::App& app);     // check
void AddRenderCommands(CLI::App& app);   // render, record, world-png
void AddNewWorldCommand(CLI::App& app);  // new-world
void AddWebCommand(CLI::App& app);       // web

}  // namespace varnholt::tool
