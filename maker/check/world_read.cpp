#include "maker/check/world_read.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "base/error_numbers.h"
#include "host/posix_files.h"
#include "host/read_up_to.h"
#include "host/scripted_host.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

// One listing of the folder: the entries that match each world file, and
// those of them that the engine would wait on or read for ever, in the
// listing's order.
std::vector<std::string> ListFolder(const std::filesystem::path& dir, HeldWorld& world) {
  std::vector<std::string> special;
  std::vector<NameMatcher> matchers(kWorldFiles.begin(), kWorldFiles.end());
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return special;  // the engine's open reports it
  struct Closer {
    DIR* d;
    ~Closer() { ::closedir(d); }
  } closer{listing};
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    for (NameMatcher& matcher : matchers) matcher.Consider(name);
    const bool asset = std::any_of(kWorldFiles.begin(), kWorldFiles.end(),
                                   [name](auto file) { return SameNameIgnoringCase(name, file); });
    // Most file systems say what an entry is; links and the rest are looked up.
    if (!asset || entry->d_type == DT_REG || entry->d_type == DT_DIR) continue;
    struct stat info {};
    const std::string path = (dir / std::string(name)).string();
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      special.emplace_back(name);
    }
  }
  for (std::size_t k = 0; k < kWorldFiles.size(); ++k) {
    world.files[k].matches = matchers[k].Result();
  }
  return special;
}

}  // namespace

std::string HeldWorld::Entry(std::size_t k) const {
  return files[k].matches.chosen.value_or(std::string(kWorldFiles[k]));
}

bool HeldWorld::EngineReadsHeldBytes() const {
  if (held_only) return true;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const HeldWorldFile& file = files[k];
    if (file.open_error == kFileNotFound) continue;  // missing in memory too
    if (file.open_error != 0 || file.read_error != 0) return false;
    // The map is held as far as the engine can read it.
    if (file.cut && k != kMapFileIndex) return false;
  }
  return true;
}

MemoryFiles::Entries HeldWorld::Entries() const {
  MemoryFiles::Entries entries;
  for (std::size_t k = 0; k < files.size(); ++k) {
    if (!files[k].Opens()) continue;
    const auto* bytes = reinterpret_cast<const std::byte*>(files[k].bytes.data());
    entries.emplace(Entry(k), std::vector<std::byte>(bytes, bytes + files[k].bytes.size()));
  }
  return entries;
}

std::unique_ptr<ScriptedHost> HeldWorld::Host() const {
  if (EngineReadsHeldBytes()) return std::make_unique<ScriptedHost>(Entries());
  return std::make_unique<ScriptedHost>(dir.string());
}

HeldWorld ReadHeldWorld(const std::filesystem::path& dir, const std::vector<std::string>& unread,
                        bool skip_special) {
  HeldWorld world;
  world.dir = dir;
  const std::vector<std::string> special = ListFolder(dir, world);
  if (!special.empty() && !skip_special) {
    throw ToolError{(dir / special.front()).string() +
                    ": is not a regular file; the engine would wait on it or read it for ever"};
  }
  PosixFiles files(dir.string());
  for (std::size_t k = 0; k < kWorldFiles.size(); ++k) {
    HeldWorldFile& file = world.files[k];
    const bool left = std::any_of(unread.begin(), unread.end(), [k](const std::string& name) {
      return SameNameIgnoringCase(name, kWorldFiles[k]);
    });
    if (left || std::find(special.begin(), special.end(), world.Entry(k)) != special.end()) {
      file.open_error = kFileNotFound;
      continue;
    }
    const OpenResult opened = files.Open(kWorldFiles[k]);
    file.open_error = opened.error;
    if (opened.error != 0) continue;
    // The map's bound is only just above its usual size: room for it at
    // once. A picture file is a few kilobytes: its room grows with it.
    const bool map = k == kMapFileIndex;
    const ReadUpToResult read =
        map ? ReadUpTo(files, opened.handle, kMostHeldMapBytes, file.bytes, kMostHeldMapBytes + 1)
            : ReadUpTo(files, opened.handle, kMostAssetBytes, file.bytes);
    file.read_error = read.error;
    file.cut = read.more;
    files.Close(opened.handle);
    // Only a file longer than what is held needs its size looked up.
    file.size = file.bytes.size();
    if (file.cut) {
      std::error_code error;
      const std::uintmax_t size = std::filesystem::file_size(dir / world.Entry(k), error);
      if (!error) file.size = size;
    }
  }
  return world;
}

}  // namespace varnholt::tool
