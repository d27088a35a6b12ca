// One page of one world: the built web page (build-web/varnholt-web.html,
// made by scripts/web) with the world's seven files embedded, so the file
// works on its own from file:// or any web server.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/layout.h"

namespace varnholt::tool {

struct WorldFile {
  std::string name;  // as found in the directory
  std::vector<std::uint8_t> bytes;
};

// The entry of `directory` that the engine opens for `name`: the entry with
// exactly that name, otherwise the one equal to it ignoring ASCII case that
// sorts first byte-wise; nullopt when there is none.
std::optional<std::string> NameTheEngineOpens(const std::filesystem::path& directory,
                                              std::string_view name);

struct HeldWorld;

// The seven files of the world in `directory`; a ToolError names the first
// one missing, unreadable, not a regular file, or too large for a page.
// Each is read once: with `held`, the world as read comes back too, for
// the check and the engine (world_read.h).
std::vector<WorldFile> ReadWorldFiles(const std::filesystem::path& directory,
                                      HeldWorld* held = nullptr);

// The page with the files in its world block; a ToolError when `page` is
// not the varnholt web page (it has no world block, or more than one).
std::string EmbedWorld(std::string_view page, const std::vector<WorldFile>& files);

// The page's head: `title` for its title, `description` for its meta
// description (none when empty), `icon_png` for its icon (none when empty),
// all escaped for HTML. A ToolError when the page has not the one title of
// the varnholt web page.
std::string SetPageHead(std::string_view page, std::string_view title, std::string_view description,
                        const std::vector<std::uint8_t>& icon_png);

std::string Base64(const std::vector<std::uint8_t>& bytes);

}  // namespace varnholt::tool
