// A world folder read once: the seven files the engine opens, each found by
// the engine's name rule and read through the engine's own file service, so
// that the tool's checks and the engine's loaders work on the same bytes
// and nothing is opened twice. The engine then runs on those bytes
// (ScriptedHost over MemoryFiles), and a converter's world-to-be is the
// same record with the files it is about to write put in.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/layout.h"
#include "format/memory_image.h"
#include "format/world_names.h"
#include "host/memory_files.h"
#include "maker/check/engine_bridge.h"

namespace varnholt {
class ScriptedHost;
}

namespace varnholt::tool {

struct HeldWorldFile {
  NameMatches matches;              // the folder's entries that match the name
  std::uint8_t open_error = 0;      // the engine's error for opening it; 0: it opens
  std::uint8_t read_error = 0;      // the engine's error for reading it, after `bytes`
  std::vector<std::uint8_t> bytes;  // its first bytes, as many as the tool keeps
  std::uint64_t size = 0;           // the file's size; past `bytes` counted, not read
  bool cut = false;                 // `bytes` is the start of a larger file

  [[nodiscard]] bool Opens() const { return open_error == 0; }
};

struct HeldWorld {
  std::filesystem::path dir;  // as named to the user
  std::array<HeldWorldFile, kWorldFiles.size()> files;
  // The bytes are all the world there is (one about to be written): the
  // engine reads them, even a file cut short, and never the folder.
  bool held_only = false;

  // The entry the engine opens for file k, as it is named in the folder.
  [[nodiscard]] std::string Entry(std::size_t k) const;
  // Whether the engine reads from these bytes exactly what it reads from
  // the folder: every file either opens and is held whole, or is missing.
  // A file that opens with another error, fails a read or is larger than
  // the tool keeps is left to the engine to read from the folder, unless
  // the world is held only.
  [[nodiscard]] bool EngineReadsHeldBytes() const;
  // The files that open, as the engine's memory file service takes them.
  [[nodiscard]] MemoryFiles::Entries Entries() const;
  // A scripted host whose files are these bytes, or the folder when the
  // engine must read it itself (EngineReadsHeldBytes).
  [[nodiscard]] std::unique_ptr<ScriptedHost> Host() const;
};

// The bytes kept of a picture file: kMostAssetBytes; the engine's 133 items
// lie in the first few kilobytes of any world an editor wrote.
// Of the map, every byte the engine can read: the header and the most data
// a length field can name.
inline constexpr std::size_t kMostHeldMapBytes = kMemoryImageHeaderBytes + 0xFFFF;

// Reads the world in `dir`: one listing of the folder and one open of each
// file the engine opens. An asset that is not a regular file (a FIFO, a
// device), on which the engine would wait or read for ever, is a ToolError.
// The files named in `unread` (a command's outputs) are listed but not
// opened: they stay missing in the record; with `skip_special`, so does a
// file that is not a regular one, instead of the ToolError.
HeldWorld ReadHeldWorld(const std::filesystem::path& dir,
                        const std::vector<std::string>& unread = {}, bool skip_special = false);

}  // namespace varnholt::tool
