// Reading and writing whole files for the tool's commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace varnholt::tool {

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so a reader sees the old file or the whole new one
// and never a part. A new file gets the usual permissions (0666 less the
// umask), a replaced one keeps its own. On any failure the temporary file is
// removed, `path` is untouched and a ToolError names the file. A `path` that
// is a directory is refused.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The whole contents of a regular file, or its first `most` bytes; a
// ToolError naming the file when it is missing, is a directory or cannot be
// read.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path,
                                        std::size_t most = SIZE_MAX);

}  // namespace varnholt::tool
