// varnholt-tool web [DIR] -o world.html: the world as one web page.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/varnholt-tool/commands.h"
#include "tools/varnholt-tool/output_file.h"
#include "tools/varnholt-tool/shipped_files.h"
#include "tools/varnholt-tool/tool_error.h"
#include "tools/varnholt-tool/web_page.h"

namespace varnholt::tool {

void AddWebCommand(CLI::App& app) {
  struct Options {
    std::string directory = ".";
    std::string output;
    std::string page;
  };
  // CLI11 keeps references to these members and runs the callback during parsing, after
  // AddWebCommand has returned. The callback's copy of the shared_ptr keeps them alive until then;
  // plain locals would be gone.
  auto options = std::make_shared<Options>();
  auto* web = app.add_subcommand(
      "web", "Write the world as one self-contained web page (open it, mail it, host it)");
  web->add_option("dir", options->directory, "The world's directory (default: the current one)");
  web->add_option("-o,--output", options->output, "The page to write, e.g. world.html")->required();
  web->add_option("--page", options->page,
                  "The built page to fill in (default: the installed one, or the web build's)");
  web->callback([options] {
    std::filesystem::path page = options->page;
    // An empty --page means the built page is searched for. When the search fails, the error lists
    // the places tried, and no output has been opened yet.
    if (page.empty()) {
      const DataPlace built = WebPagePlace();
      if (!built.found) {
        throw ToolError{std::string("cannot find the web page ") + kWebPageName + " (looked for " +
                        built.TriedList() + "); build it with scripts/web, or give --page"};
      }
      page = *built.found;
    }
    // The page and the world are declared as inputs before Open, so outputs knows them by the time
    // it gets the output path. Commit comes last: an exception while reading, embedding or writing
    // skips it.
    Outputs outputs;
    outputs.Reads(page);
    outputs.ReadsWorld(options->directory);
    OutputStream& out = outputs.Open(options->output);
    const std::vector<std::uint8_t> template_bytes = ReadWholeFile(page);
    const std::vector<WorldFile> files = ReadWorldFiles(options->directory);
    // The string_view only borrows template_bytes, so that vector must outlive this call.
    const std::string html =
        EmbedWorld(std::string_view(reinterpret_cast<const char*>(template_bytes.data()),
                                    template_bytes.size()),
                   files);
    out.Write(std::span(reinterpret_cast<const std::uint8_t*>(html.data()), html.size()));
    outputs.Commit();
    std::printf("%s: %zu bytes\n", options->output.c_str(), html.size());
  });
}

}  // namespace varnholt::tool
