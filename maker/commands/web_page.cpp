#include "maker/commands/web_page.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "format/world_names.h"
#include "maker/check/world_read.h"
#include "maker/outputs/markup.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

// The world block of the page (apps/web/shell.html): its text is replaced.
constexpr std::string_view kBlockStart = R"(<script type="application/json" id="varnholt-world">)";
constexpr std::string_view kBlockEnd = "</script>";
// The page's title as built, which the tool replaces.
constexpr std::string_view kBuiltTitle = "<title>varnholt</title>";

// The engine reads 64,007 bytes of the map and 133 numbers of a picture;
// a file far beyond that is no world file.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{16} << 20;

}  // namespace

std::optional<std::string> NameTheEngineOpens(const std::filesystem::path& directory,
                                              std::string_view name) {
  std::error_code error;
  if (std::filesystem::exists(directory / std::string(name), error)) return std::string(name);
  NameMatcher matcher(name, NameMatcher::Keep::kChosen);
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    matcher.Consider(it->path().filename().string());
  }
  return matcher.Chosen();
}

std::vector<WorldFile> ReadWorldFiles(const std::filesystem::path& directory, HeldWorld* held) {
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error)) {
    throw ToolError{directory.string() + ": not a directory"};
  }
  std::vector<WorldFile> files;
  for (const std::string_view name : kWorldFiles) {
    const std::optional<std::string> found = NameTheEngineOpens(directory, name);
    if (!found) {
      throw ToolError{(directory / std::string(name)).string() +
                      ": missing (a world needs map.bsv, t0.til to t3.til, man.chr and man.msk)"};
    }
    const std::filesystem::path path = directory / *found;
    if (!std::filesystem::is_regular_file(path, error)) {
      throw ToolError{path.string() + (error.value() == ELOOP ? ": a loop of symbolic links"
                                                              : ": not a regular file")};
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > kMaxFileBytes) {
      throw ToolError{path.string() + ": too large for a world file (" + std::to_string(size) +
                      " bytes)"};
    }
    files.push_back({*found, {}});
  }
  // The page holds every byte of a file; a file longer than the tool holds
  // of it is read again, whole.
  HeldWorld read = ReadHeldWorld(directory);
  for (std::size_t k = 0; k < files.size(); ++k) {
    const HeldWorldFile& file = read.files[k];
    const bool whole =
        file.Opens() && file.read_error == 0 && !file.cut && read.Entry(k) == files[k].name;
    files[k].bytes = whole ? file.bytes : ReadWholeFile(directory / files[k].name);
  }
  if (held != nullptr) *held = std::move(read);
  return files;
}

std::string Base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (const std::size_t left = bytes.size() - i; left > 0) {
    const unsigned v = (unsigned{bytes[i]} << 16) | (left == 2 ? unsigned{bytes[i + 1]} << 8 : 0U);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += left == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string EmbedWorld(std::string_view page, const std::vector<WorldFile>& files) {
  const std::size_t start = page.find(kBlockStart);
  if (start == std::string_view::npos ||
      page.find(kBlockStart, start + kBlockStart.size()) != std::string_view::npos) {
    throw ToolError{"the page template is not the varnholt web page (no single world block)"};
  }
  const std::size_t content = start + kBlockStart.size();
  const std::size_t end = page.find(kBlockEnd, content);
  if (end == std::string_view::npos) {
    throw ToolError{"the page template is not the varnholt web page (the world block is open)"};
  }
  // Names are the seven world names in some letter case and base64 has
  // neither quotes nor '<': the block needs no escaping.
  std::string block = R"({"files":{)";
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) block += ',';
    block += '"' + files[i].name + "\":\"" + Base64(files[i].bytes) + '"';
  }
  block += "}}";
  std::string out;
  out.reserve(page.size() + block.size());
  out.append(page.substr(0, content));
  out.append(block);
  out.append(page.substr(end));
  return out;
}

std::string SetPageHead(std::string_view page, std::string_view title, std::string_view description,
                        const std::vector<std::uint8_t>& icon_png) {
  const std::size_t at = page.find(kBuiltTitle);
  if (at == std::string_view::npos ||
      page.find(kBuiltTitle, at + kBuiltTitle.size()) != std::string_view::npos) {
    throw ToolError{"the page template is not the varnholt web page (no single title)"};
  }
  // The tool's mark first, so that it is the page's first; web fills it in.
  // Then the title and the description for the browser, search engines and
  // link previews (Open Graph, the summary card); the icon for the tab and
  // for a phone's home screen.
  const std::string shown_title = EscapeMarkup(title);
  std::string head = R"(<meta name="generator" content=")" + std::string(kDigestKeyword) + " " +
                     DigestPlaceholder() + "\">\n<title>" + shown_title + "</title>";
  head += "\n<meta property=\"og:title\" content=\"" + shown_title + "\">";
  head += "\n<meta name=\"twitter:title\" content=\"" + shown_title + "\">";
  if (!description.empty()) {
    const std::string shown = EscapeMarkup(description);
    head += "\n<meta name=\"description\" content=\"" + shown + "\">";
    head += "\n<meta property=\"og:description\" content=\"" + shown + "\">";
    head += "\n<meta name=\"twitter:description\" content=\"" + shown + "\">";
  }
  if (!icon_png.empty()) {
    const std::string icon = "data:image/png;base64," + Base64(icon_png);
    head += "\n<link rel=\"icon\" type=\"image/png\" href=\"" + icon + "\">";
    head += "\n<link rel=\"apple-touch-icon\" href=\"" + icon + "\">";
  }
  std::string out;
  out.reserve(page.size() + head.size());
  out.append(page.substr(0, at));
  out.append(head);
  out.append(page.substr(at + kBuiltTitle.size()));
  return out;
}

}  // namespace varnholt::tool
