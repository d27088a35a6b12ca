// web: the world as one self-contained web page, the built page filled in
// with the world's files, its title, description and icon.
#pragma once

#include <string>

namespace varnholt::tool {

struct WebOptions {
  std::string directory = ".";
  std::string output;
  std::string page;
  std::string title;
  std::string description;
  bool allow_broken = false;
};

// Writes the page; a world the engine would stop on gets check's findings
// and no page (status 1), unless `allow_broken`.
void WriteWebPage(const WebOptions& o);

}  // namespace varnholt::tool
