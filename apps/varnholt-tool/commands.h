// The subcommands of varnholt-tool. Each Add* function registers its
// subcommands on the application and the code that runs them.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>

#include "apps/varnholt-tool/flags.h"
#include "maker/check/check_report.h"
#include "maker/check/world_check.h"
#include "maker/images/png_io.h"

namespace varnholt::tool {

void AddCheckCommand(CLI::App& app);     // check
void AddRenderCommands(CLI::App& app);   // render, record, world-png
void AddNewWorldCommand(CLI::App& app);  // new-world
void AddPictureCommands(
    CLI::App& app);                  // picture-from-png, picture-to-png, mask-from-png, tileset-png
void AddMapCommands(CLI::App& app);  // map-to-tiled, map-from-tiled, map-from-png, map-to-png
// tiled-extension
void AddTiledExtensionCommand(CLI::App& app);
void AddWebCommand(CLI::App& app);      // web
void AddPlayCommand(CLI::App& app);     // play
void AddPaletteCommand(CLI::App& app);  // palette
void AddBuildCommand(CLI::App& app);    // build

}  // namespace varnholt::tool
