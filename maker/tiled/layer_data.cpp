/*
 * Takes a tile layer's text to its cell numbers in three steps that the caller runs in order:
 * DecodeBase64, Decompress, GidsFromBytes. Decompress insists on an exact byte count, whichever
 * compression is named, so the last step can rely on whole cells. Failures are thrown as
 * ToolErrors that tell too much, too little and broken data apart where the format allows it.
 */
#include "maker/tiled/layer_data.h"

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include "maker/outputs/tool_error.h"
#include "maker/tiled/base64.h"

namespace varnholt::tool {
namespace {

// The largest window zlib knows, which also accepts streams made with a smaller one.
constexpr int kZlibWindow = 15;
constexpr int kGzipWindow = 15 + 16;  // zlib's way of asking for a gzip wrapper

std::string Count(std::size_t n) { return std::to_string(n); }

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& data, int window,
                                  std::size_t expected, const std::string& where,
                                  std::string_view kind) {
  // One byte more than expected tells a stream that holds too much.
  std::vector<std::uint8_t> out(expected + 1);
  z_stream stream{};
  if (inflateInit2(&stream, window) != Z_OK) throw ToolError{where + ": zlib cannot start"};
  // zlib's field is not const by default, but inflate does not write to its input.
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // One call is enough, because input and output space are both handed over whole. A correct
  // stream ends with Z_STREAM_END and leaves the spare byte unused.
  const int status = inflate(&stream, Z_FINISH);
  const std::size_t produced = out.size() - stream.avail_out;
  // Taken while the stream is still open, before inflateEnd releases its state.
  const std::string reason = stream.msg != nullptr ? stream.msg : "";
  inflateEnd(&stream);
  if (status == Z_STREAM_END && produced == expected) {
    out.resize(expected);
    return out;
  }
  // This must come before the Z_BUF_ERROR test: a stream that is too long fills the buffer and can
  // stop with that same status. If 256000 bytes are expected, 256001 produced means too much, not
  // an early end.
  if (status == Z_STREAM_END || produced > expected) {
    throw ToolError{where + ": the " + std::string(kind) + " data hold " +
                    (produced > expected ? "more than " + Count(expected) : Count(produced)) +
                    " bytes; 320 x 200 cells take " + Count(expected)};
  }
  if (status == Z_BUF_ERROR) {
    throw ToolError{where + ": the " + std::string(kind) + " data end early, after " +
                    Count(produced) + " of " + Count(expected) + " bytes"};
  }
  throw ToolError{where + ": the " + std::string(kind) + " data are broken: " +
                  (reason.empty() ? "not a " + std::string(kind) + " stream" : reason)};
}

std::vector<std::uint8_t> Unzstd(const std::vector<std::uint8_t>& data, std::size_t expected,
                                 const std::string& where) {
  std::vector<std::uint8_t> out(expected + 1);
  const std::size_t produced = ZSTD_decompress(out.data(), out.size(), data.data(), data.size());
  // The return value is either a size or an error code in the same type, so it means nothing as a
  // count until this test has passed.
  if (ZSTD_isError(produced) != 0) {
    if (ZSTD_getErrorCode(produced) == ZSTD_error_dstSize_tooSmall) {
      throw ToolError{where + ": the zstd data hold more than " + Count(expected) +
                      " bytes; 320 x 200 cells take " + Count(expected)};
    }
    throw ToolError{where +
                    ": the zstd data are broken: " + std::string(ZSTD_getErrorName(produced))};
  }
  // Catches streams that are too short and those exactly one byte too long, which still fit the
  // buffer; longer ones failed above.
  if (produced != expected) {
    throw ToolError{where + ": the zstd data hold " + Count(produced) +
                    " bytes; 320 x 200 cells take " + Count(expected)};
  }
  out.resize(expected);
  return out;
}

}  // namespace

std::vector<std::uint8_t> DecodeBase64(std::string_view text, const std::string& where) {
  Base64Decoded decoded = DecodeBase64Text(text);
  if (!decoded.ok) {
    // The offset counts from 0 and the message from 1. An offset equal to the text's length stands
    // for the end of the text, where there is no character to name.
    const std::size_t at = decoded.error_at;
    std::string what = at < text.size() ? "character " + Count(at + 1) + " of the data"
                                        : "the end of the data (missing or extra characters)";
    throw ToolError{where + ": broken base64 at " + what};
  }
  // A member of a local is not moved by a plain return, so std::move saves copying the bytes.
  return std::move(decoded.bytes);
}

std::vector<std::uint8_t> Decompress(const std::vector<std::uint8_t>& data,
                                     std::string_view compression, std::size_t expected,
                                     const std::string& where) {
  if (compression.empty()) {
    // No decoder checks the length on this path, so it is compared here.
    if (data.size() != expected) {
      throw ToolError{where + ": the base64 data hold " + Count(data.size()) +
                      " bytes; 320 x 200 cells take " + Count(expected)};
    }
    return data;
  }
  if (compression == "zlib") return Inflate(data, kZlibWindow, expected, where, "zlib");
  if (compression == "gzip") return Inflate(data, kGzipWindow, expected, where, "gzip");
  if (compression == "zstd") return Unzstd(data, expected, where);
  throw ToolError{where + ": unknown compression \"" + std::string(compression) +
                  "\" (Tiled writes zlib, gzip or zstd)"};
}

std::vector<std::uint32_t> GidsFromBytes(const std::vector<std::uint8_t>& bytes) {
  // The division drops one to three bytes left over at the end; a caller needing whole cells must
  // pass a multiple of 4.
  std::vector<std::uint32_t> gids(bytes.size() / 4);
  for (std::size_t i = 0; i < gids.size(); ++i) {
    // Each byte is widened before shifting so that the top one cannot overflow a signed int: 01 00
    // 00 80 gives 0x80000001, with the high bits kept.
    gids[i] = static_cast<std::uint32_t>(bytes[4 * i]) |
              (static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8) |
              (static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16) |
              (static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24);
  }
  return gids;
}

}  // namespace varnholt::tool
