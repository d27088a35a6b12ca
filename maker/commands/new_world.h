// new-world: the demo world and its sources written into a folder, as a
// start for a world of one's own.
#pragma once

#include <string>

namespace varnholt::tool {

struct NewWorldOptions {
  std::string dir;
  bool force = false;
  int fill = -1;  // the demo world's map
};

// Writes the world's seven files and its sources into `o.dir`: a new
// directory whole or not at all, an existing one only without world files
// in it, or with `force` all of them replaced together.
void NewWorld(const NewWorldOptions& o);

}  // namespace varnholt::tool
