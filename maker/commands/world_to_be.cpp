/*
 * Builds in memory the world that a command is about to leave behind and runs the check on it.
 * Each world file comes from the command's new bytes, else from the folder, else from the demo
 * world, in that order. RefuseBrokenWorldFiles turns the report into a decision for converters,
 * which must call it before they write. The --allow-broken flag is kept here for the whole process
 * and has to be set before anything asks for it.
 */
#include "maker/commands/world_to_be.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "format/layout.h"
#include "format/world_names.h"
#include "maker/check/world_read.h"
#include "maker/outputs/tool_error.h"
#include "maker/worldgen/files.h"
#include "maker/worldgen/pictures.h"
#include "maker/worldgen/terrain.h"

namespace varnholt::tool {
namespace {

namespace fs = std::filesystem;

bool allow_broken = false;

// The demo world's file of that name, for a world file the directory lacks.
std::string StandIn(std::string_view name) {
  using namespace varnholt::worldgen;
  // The first entry of kWorldFiles is taken to be the map. Whatever matches none of the three
  // names must be a tile file with its digit second: "t2.til" gives '2' - '0' = 2.
  if (name == kWorldFiles[0]) return MapFileBytes(GenerateWorld().cells);
  if (name == "man.chr") return PictureFileBytes(ManFigure());
  if (name == "man.msk") return PictureFileBytes(ManMask());
  return PictureFileBytes(TilePicture(name[1] - '0'));
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// File k of the world to be, under the engine's own name for it.
void Hold(HeldWorldFile& file, std::size_t k, std::vector<std::uint8_t> bytes) {
  file.matches = {{std::string(kWorldFiles[k])}, std::string(kWorldFiles[k])};
  // The size is taken before the bytes are moved away.
  file.size = bytes.size();
  file.bytes = std::move(bytes);
}

}  // namespace

CheckReport CheckWorldToBe(const fs::path& dir, const std::vector<WorldFileBytes>& written) {
  // The folder's own files, read once; one that cannot be read from it (a
  // FIFO, a directory) is stood in for like a missing one.
  std::vector<std::string> replaced_names(written.size());
  std::transform(written.begin(), written.end(), replaced_names.begin(),
                 [](const WorldFileBytes& w) { return w.first; });
  HeldWorld present = ReadHeldWorld(dir, replaced_names, true);
  HeldWorld to_be;
  to_be.dir = dir;
  to_be.held_only = true;
  std::vector<std::string> stood_in;
  for (std::size_t k = 0; k < kWorldFiles.size(); ++k) {
    const std::string_view name = kWorldFiles[k];
    HeldWorldFile& file = to_be.files[k];
    // Case is ignored, so new bytes given for "MAP.BSV" also take the place of map.bsv.
    const auto replaced = std::find_if(written.begin(), written.end(), [name](const auto& w) {
      return SameNameIgnoringCase(w.first, name);
    });
    if (replaced != written.end()) {
      Hold(file, k, replaced->second);
    } else if (present.files[k].Opens() && present.files[k].read_error == 0) {
      HeldWorldFile& own = present.files[k];
      // Hold sets the size to the number of bytes held, so the size and the cut mark recorded on
      // reading are kept aside and put back afterwards.
      const std::uint64_t size = own.size;
      const bool cut = own.cut;
      Hold(file, k, std::move(own.bytes));
      file.size = size;
      file.cut = cut;
    } else {
      Hold(file, k, Bytes(StandIn(name)));
      stood_in.emplace_back(name);
    }
  }
  CheckReport report = CheckWorld(to_be);
  // Findings are matched by their whole file text, so the prefix must be spelled as the check
  // spells it: "w/" for folder w, giving "w/t2.til", and nothing for the current folder.
  const std::string to = dir.empty() || dir == "." ? "" : (dir / "").string();
  std::erase_if(report.findings, [&stood_in, &to](const Finding& f) {
    return std::any_of(stood_in.begin(), stood_in.end(),
                       [&f, &to](const std::string& n) { return f.file == to + n; });
  });
  return report;
}

void AllowBrokenWorldFiles(bool allow) { allow_broken = allow; }
bool BrokenWorldFilesAllowed() { return allow_broken; }

void RefuseBrokenWorldFiles(const fs::path& dir, const std::vector<WorldFileBytes>& written) {
  const CheckReport report = CheckWorldToBe(dir, written);
  const fs::path shown_dir = dir.empty() ? fs::path(".") : dir;
  std::vector<const Finding*> errors;
  for (const Finding& f : report.findings) {
    // Only errors in files being written count. One in another file of the folder does not stop
    // this command.
    const bool ours = std::any_of(written.begin(), written.end(), [&](const WorldFileBytes& w) {
      const fs::path file = shown_dir == "." ? fs::path(w.first) : shown_dir / w.first;
      return f.file == file.string();
    });
    if (f.error && ours) errors.push_back(&f);
  }
  if (errors.empty()) return;
  for (const Finding* f : errors) std::fprintf(stderr, "%s\n", FindingText(*f).c_str());
  // An error kept above matched an entry of `written`, so `written` has a first element here.
  const fs::path first =
      shown_dir == "." ? fs::path(written.front().first) : shown_dir / written.front().first;
  if (allow_broken) {
    std::fprintf(stderr, "varnholt-tool: %s: written all the same (--allow-broken)\n",
                 first.c_str());
    // Returning normally lets the caller go on and write; the findings have been printed all the
    // same.
    return;
  }
  std::fprintf(stderr,
               "varnholt-tool: %s: the engine would stop on this, so nothing is written "
               "(--allow-broken writes it all the same)\n",
               first.c_str());
  throw ExitStatus{1};
}

}  // namespace varnholt::tool
