#include "host/libretro/world_archive.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "format/layout.h"
#include "format/world_names.h"

namespace varnholt {
namespace {

constexpr std::string_view kMapName = kWorldFiles[kMapFileIndex];

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string Mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20U) + " MiB"; }

// Splits an entry's name into its folder (with the '/') and its own name;
// nullopt for a folder's own entry and for anything two folders deep.
std::optional<std::pair<std::string, std::string>> FolderAndName(std::string_view entry) {
  if (entry.empty() || entry.back() == '/') return std::nullopt;
  const std::size_t slash = entry.find('/');
  if (slash == std::string_view::npos) return std::pair{std::string(), std::string(entry)};
  if (entry.find('/', slash + 1) != std::string_view::npos) return std::nullopt;
  return std::pair{std::string(entry.substr(0, slash + 1)), std::string(entry.substr(slash + 1))};
}

}  // namespace

std::variant<ArchivedWorld, std::string> ReadWorldArchive(const std::string& path,
                                                          const ArchiveLimits& limits) {
  // The archive's directory is read whole when it opens: its size bounds
  // what that takes.
  std::error_code size_error;
  const std::uintmax_t archive_bytes = std::filesystem::file_size(path, size_error);
  if (!size_error && archive_bytes > limits.archive_bytes) {
    return "refused: the archive is larger than " + Mebibytes(limits.archive_bytes);
  }
  int error = 0;
  const std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
  if (archive == nullptr) {
    zip_error_t why;
    zip_error_init_with_code(&why, error);
    std::string line = "cannot read the archive: " + std::string(zip_error_strerror(&why));
    zip_error_fini(&why);
    return line;
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.entries) {
    return "refused: more than " + std::to_string(limits.entries) + " entries";
  }

  // The entries by folder: the top and the folders one below it.
  std::map<std::string, std::vector<std::pair<std::string, zip_uint64_t>>> folders;
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    const char* name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
    if (name == nullptr) continue;
    if (auto split = FolderAndName(name)) {
      folders[split->first].emplace_back(std::move(split->second), index);
    }
  }
  // The map by the engine's rule: at the top, else in the one folder that
  // holds one.
  std::vector<std::pair<std::string, std::string>> maps;  // folder, name
  for (const auto& [folder, entries] : folders) {
    NameMatcher matcher(kMapName, NameMatcher::Keep::kChosen);
    for (const auto& entry : entries) matcher.Consider(entry.first);
    if (matcher.Chosen()) maps.emplace_back(folder, *matcher.Chosen());
  }
  if (maps.empty()) return std::string("refused: no map.bsv at its top or in a folder at its top");
  if (maps.front().first.empty()) maps.resize(1);
  if (maps.size() > 1) {
    std::string line = "refused: several worlds, a map.bsv in each of";
    for (const auto& map : maps) line += " " + map.first;
    return line;
  }

  ArchivedWorld world{maps.front().first, maps.front().second, {}};
  // Every entry's size first, so that nothing is unpacked from an archive
  // whose sizes alone refuse it.
  struct Stored {
    std::string name;
    zip_uint64_t index = 0;
    zip_uint64_t size = 0;
  };
  std::vector<Stored> stored;
  std::uint64_t total = 0;
  for (const auto& [name, index] : folders[world.folder]) {
    const std::string where = world.folder + name;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
      return where + ": cannot read its size";
    }
    if (stat.size > limits.entry_bytes) {
      return "refused: " + where + " unpacks to more than " + Mebibytes(limits.entry_bytes);
    }
    total += stat.size;
    if (total > limits.folder_bytes) {
      return "refused: the world's files unpack to more than " + Mebibytes(limits.folder_bytes);
    }
    stored.push_back({name, index, stat.size});
  }
  for (const Stored& entry : stored) {
    const std::string where = world.folder + entry.name;
    const std::unique_ptr<zip_file_t, EntryCloser> file(
        zip_fopen_index(archive.get(), entry.index, 0));
    if (file == nullptr) {
      return where + ": " + zip_error_strerror(zip_get_error(archive.get()));
    }
    // One byte more than the stored size: an entry that unpacks to more
    // than it says is refused, whatever it says. Reading to its end checks
    // its checksum too.
    std::vector<std::byte> bytes(static_cast<std::size_t>(entry.size) + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
      const zip_int64_t n = zip_fread(file.get(), bytes.data() + got, bytes.size() - got);
      if (n < 0) return where + ": " + zip_file_strerror(file.get());
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got != entry.size) return "refused: " + where + " does not unpack to its stored size";
    bytes.pop_back();
    world.files.try_emplace(entry.name, std::move(bytes));
  }
  return world;
}

}  // namespace varnholt
