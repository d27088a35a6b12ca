// A world folder packed as a .zip, read into memory for the core: the
// folder that holds the map file (at the top of the archive or in one
// folder of it), its files by name, ready for MemoryFiles.
//
// Implements: the map found by the world's name rule, the entries of its
// folder (not those of folders below it), bounds on the archive's size
// (what its directory can take to hold), on the entries, on each
// entry's and the folder's unpacked bytes and a check of every entry's
// stored size and checksum, so a zip bomb is refused before it can fill
// memory. Lacks: encrypted entries, archives inside archives.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "host/memory_files.h"

namespace varnholt {

struct ArchiveLimits {
  std::uint64_t archive_bytes = 256U << 20U;  // the archive file itself
  std::uint64_t entries = 4096;               // in the whole archive
  std::uint64_t entry_bytes = 16U << 20U;     // one entry of the folder, unpacked
  std::uint64_t folder_bytes = 64U << 20U;    // the folder's entries together
};

struct ArchivedWorld {
  std::string folder;    // "" for the top, else the folder's name with its '/'
  std::string map_name;  // the map file's name in the folder
  MemoryFiles::Entries files;
};

// The world, or one line saying why the archive is refused.
std::variant<ArchivedWorld, std::string> ReadWorldArchive(const std::string& path,
                                                          const ArchiveLimits& limits = {});

}  // namespace varnholt
