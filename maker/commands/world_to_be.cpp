#include "maker/commands/world_to_be.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "format/layout.h"
#include "format/world_names.h"
#include "maker/check/world_files.h"
#include "maker/outputs/output_file.h"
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
  if (name == kWorldFiles[0]) return MapFileBytes(GenerateWorld().cells);
  if (name == "man.chr") return PictureFileBytes(ManFigure());
  if (name == "man.msk") return PictureFileBytes(ManMask());
  return PictureFileBytes(TilePicture(name[1] - '0'));
}

// A scratch directory, removed with its files at the end of the scope.
class Scratch {
 public:
  Scratch() {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    path_ = ((error ? fs::path("/tmp") : base) / "varnholt-check-XXXXXX").string();
    if (::mkdtemp(path_.data()) == nullptr) {
      throw ToolError{"cannot make a scratch directory for the check in " + base.string()};
    }
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  [[nodiscard]] const std::string& Path() const { return path_; }
  void Put(std::string_view name, std::span<const std::uint8_t> bytes) const {
    const std::string file = path_ + "/" + std::string(name);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw ToolError{file + ": cannot write the scratch copy for the check"};
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        ::close(fd);
        throw ToolError{file + ": cannot write the scratch copy for the check"};
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }

 private:
  std::string path_;
};

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

CheckReport CheckWorldToBe(const fs::path& dir, const std::vector<WorldFileBytes>& written) {
  const Scratch scratch;
  std::vector<std::string> stood_in;
  for (const std::string_view name : kWorldFiles) {
    const auto replaced = std::find_if(written.begin(), written.end(), [name](const auto& w) {
      return SameNameIgnoringCase(w.first, name);
    });
    if (replaced != written.end()) {
      scratch.Put(name, replaced->second);
      continue;
    }
    Warnings ignored;
    std::vector<std::uint8_t> bytes;
    bool found = false;
    try {
      bytes = ReadWholeFile(FindWorldFile(dir, std::string(name), ignored), kMostAssetBytes);
      found = true;
    } catch (const ToolError&) {
      found = false;
    }
    if (found) {
      scratch.Put(name, bytes);
    } else {
      scratch.Put(name, Bytes(StandIn(name)));
      stood_in.emplace_back(name);
    }
  }
  CheckReport report = CheckWorld(scratch.Path());
  // The scratch copies named as the directory's files.
  const std::string from = scratch.Path() + "/";
  const std::string to = dir.empty() || dir == "." ? "" : (dir / "").string();
  std::vector<Finding> kept;
  for (Finding& f : report.findings) {
    if (f.file.starts_with(from)) f.file = to + f.file.substr(from.size());
    if (f.file == scratch.Path()) f.file = dir.string();
    const bool of_stand_in = std::any_of(stood_in.begin(), stood_in.end(),
                                         [&f, &to](auto& n) { return f.file == to + n; });
    if (!of_stand_in) kept.push_back(std::move(f));
  }
  report.findings = std::move(kept);
  return report;
}

void AllowBrokenWorldFiles(bool allow) { allow_broken = allow; }
bool BrokenWorldFilesAllowed() { return allow_broken; }

void RefuseBrokenWorldFiles(const fs::path& dir, const std::vector<WorldFileBytes>& written) {
  const CheckReport report = CheckWorldToBe(dir, written);
  const fs::path shown_dir = dir.empty() ? fs::path(".") : dir;
  std::vector<const Finding*> errors;
  for (const Finding& f : report.findings) {
    const bool ours = std::any_of(written.begin(), written.end(), [&](const WorldFileBytes& w) {
      const fs::path file = shown_dir == "." ? fs::path(w.first) : shown_dir / w.first;
      return f.file == file.string();
    });
    if (f.error && ours) errors.push_back(&f);
  }
  if (errors.empty()) return;
  for (const Finding* f : errors) std::fprintf(stderr, "%s\n", FindingText(*f).c_str());
  const fs::path first =
      shown_dir == "." ? fs::path(written.front().first) : shown_dir / written.front().first;
  if (allow_broken) {
    std::fprintf(stderr, "varnholt-tool: %s: written all the same (--allow-broken)\n",
                 first.c_str());
    return;
  }
  std::fprintf(stderr,
               "varnholt-tool: %s: the engine would stop on this, so nothing is written "
               "(--allow-broken writes it all the same)\n",
               first.c_str());
  throw ExitStatus{1};
}

}  // namespace varnholt::tool
