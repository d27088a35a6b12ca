// varnholt-tool web [DIR] -o world.html: the world as one web page.
#include <CLI/CLI.hpp>
#include <memory>

#include "apps/varnholt-tool/commands.h"
#include "maker/commands/web.h"

namespace varnholt::tool {

void AddWebCommand(CLI::App& app) {
  auto options = std::make_shared<WebOptions>();
  auto* web = app.add_subcommand(
      "web", "Write the world as one self-contained web page (open it, mail it, host it)");
  web->add_option("dir", options->directory, "The world's directory (default: the current one)");
  web->add_option("-o,--output", options->output, "The page to write, e.g. world.html")->required();
  web->add_option("--page", options->page,
                  "The built page to fill in (default: the installed one, or the web build's)");
  web->add_option("--title", options->title, "The page's title (default: the world folder's name)");
  web->add_option("--description", options->description,
                  "The page's description for search "
                  "engines and link previews");
  web->add_flag("--allow-broken", options->allow_broken,
                "Write the page even when check finds that the engine would stop");
  AddForceFlag(*web);
  web->callback([options] { WriteWebPage(*options); });
}

}  // namespace varnholt::tool
