// The failing address a user sees is the code unit and the source line of
// the call that failed, so moving a call moves its address. This table pins
// the address of every call site that a world, a file or the display can make
// fail; a moved line fails the test, which then prints the whole table as it
// now is, ready to paste after review.
//
// The call sites no input can reach are listed apart (kUnreachable) with the
// reason. Both lists are checked against the sources: every call of a
// service that can stop the program, in the program's own files, is in one of
// them, and each pinned row names the file and line that hold its call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/ending.h"
#include "tests/engine/world_fixture.h"

namespace varnholt::testing {
namespace {

struct PinnedSite {
  const char* failure;  // how the test makes the call fail (Failures())
  int error;            // the error number reported
  const char* file;     // the file of the failing call
  int line;             // its line
  const char* call;     // the call's start on that line: the service's name and more
  const char* address;  // the address in the report, "UUUU:LLLL"
};

// clang-format off
const PinnedSite kPinned[] = {
    {"map.bsv: missing",               53, "assets/map_file.cpp",      11, "LoadMemoryImage(",                         "0011:000B"},
    {"map.bsv: a directory",           75, "assets/map_file.cpp",      11, "LoadMemoryImage(",                         "0011:000B"},
    {"map.bsv: six bytes",             54, "assets/map_file.cpp",      11, "LoadMemoryImage(",                         "0011:000B"},
    {"map.bsv: data short",            54, "assets/map_file.cpp",      11, "LoadMemoryImage(",                         "0011:000B"},
    {"t0.til: missing",                53, "assets/picture_files.cpp", 40, "OpenForInput(",                            "0012:0028"},
    {"t0.til: two items",              62, "assets/picture_files.cpp", 41, "ReadNumber(machine, kPictureFile, assets.Scratch)", "0012:0029"},
    {"t0.til: three items",            62, "assets/picture_files.cpp", 42, "ReadNumber(machine, kPictureFile, slot[w])", "0012:002A"},
    {"t0.til: a directory",            75, "assets/picture_files.cpp", 40, "OpenForInput(",                            "0012:0028"},
    {"t0.til: leading 1E+40",           6, "assets/picture_files.cpp", 41, "ReadNumber(machine, kPictureFile, assets.Scratch)", "0012:0029"},
    {"t1.til: missing",                53, "assets/picture_files.cpp", 40, "OpenForInput(",                            "0012:0028"},
    {"t1.til: two items",              62, "assets/picture_files.cpp", 41, "ReadNumber(machine, kPictureFile, assets.Scratch)", "0012:0029"},
    {"t1.til: three items",            62, "assets/picture_files.cpp", 42, "ReadNumber(machine, kPictureFile, slot[w])", "0012:002A"},
    {"t1.til: last word missing",      62, "assets/picture_files.cpp", 42, "ReadNumber(machine, kPictureFile, slot[w])", "0012:002A"},
    {"t2.til: missing",                53, "assets/picture_files.cpp", 40, "OpenForInput(",                            "0012:0028"},
    {"t2.til: two items",              62, "assets/picture_files.cpp", 41, "ReadNumber(machine, kPictureFile, assets.Scratch)", "0012:0029"},
    {"t2.til: three items",            62, "assets/picture_files.cpp", 42, "ReadNumber(machine, kPictureFile, slot[w])", "0012:002A"},
    {"t3.til: missing",                53, "assets/picture_files.cpp", 40, "OpenForInput(",                            "0012:0028"},
    {"t3.til: two items",              62, "assets/picture_files.cpp", 41, "ReadNumber(machine, kPictureFile, assets.Scratch)", "0012:0029"},
    {"t3.til: three items",            62, "assets/picture_files.cpp", 42, "ReadNumber(machine, kPictureFile, slot[w])", "0012:002A"},
    {"t3.til: word 32768",              6, "assets/picture_files.cpp", 42, "ReadNumber(machine, kPictureFile, slot[w])", "0012:002A"},
    {"t3.til: word 1.5%",              13, "assets/picture_files.cpp", 42, "ReadNumber(machine, kPictureFile, slot[w])", "0012:002A"},
    {"man.chr: missing",               53, "assets/picture_files.cpp", 50, "OpenForInput(machine, \"man.chr\"", "0012:0032"},
    {"man.chr: two items",             62, "assets/picture_files.cpp", 51, "ReadNumber(machine, kPictureFile, assets.Scratch)", "0012:0033"},
    {"man.chr: three items",           62, "assets/picture_files.cpp", 52, "ReadNumber(machine, kPictureFile, figure[w])", "0012:0034"},
    {"man.msk: missing",               53, "assets/picture_files.cpp", 56, "OpenForInput(machine, \"man.msk\"", "0012:0038"},
    {"man.msk: two items",             62, "assets/picture_files.cpp", 57, "ReadNumber(machine, kPictureFile, assets.Scratch)", "0012:0039"},
    {"man.msk: three items",           62, "assets/picture_files.cpp", 58, "ReadNumber(machine, kPictureFile, mask[w])", "0012:003A"},
    {"man.msk: byte 26 before last",   62, "assets/picture_files.cpp", 58, "ReadNumber(machine, kPictureFile, mask[w])", "0012:003A"},
    {"display unavailable",             5, "engine/title_screen.cpp",  48, "ClearScreen(machine)",                     "0004:0030"},
    {"cell 4 at the first tile",        9, "engine/view.cpp",          52, "ImageSlot(machine, TileImages",            "0002:0034"},
    {"cell 4 at a middle tile",         9, "engine/view.cpp",          52, "ImageSlot(machine, TileImages",            "0002:0034"},
    {"cell 255 at the last tile",       9, "engine/view.cpp",          52, "ImageSlot(machine, TileImages",            "0002:0034"},
    {"tile taller than the plane",      5, "engine/view.cpp",          51, "PutImage(machine, 16 * a",                 "0002:0033"},
    {"tile larger than its array",      5, "engine/view.cpp",          51, "PutImage(machine, 16 * a",                 "0002:0033"},
    {"mask taller than the plane",      5, "engine/view.cpp",          76, "PutImage(",                                "0002:004C"},
    {"figure taller than the plane",    5, "engine/view.cpp",          77, "PutImage(",                                "0002:004D"},
};
// clang-format on

// Calls that can stop the program in principle but that no world, file or
// display can make fail, each with the reason. A row stands for the calls of
// the file whose line holds its text, which starts with the service's name:
// every such call, or only the n-th of them.
struct UnreachableSite {
  const char* file;
  const char* call;
  int occurrence;  // 0: every one
  const char* reason;
};

// clang-format off
const UnreachableSite kUnreachable[] = {
    {"engine/driver.cpp",        "StopWithError(machine, kOutOfMemory)",  0, "allocating the three arrays (64 KB at most) does not fail on a host that runs the program"},
    {"engine/driver.cpp",        "ClearScreen(machine)",         0, "the title page has opened the display"},
    {"engine/driver.cpp",        "SetScreenMode(machine, 13)",   0, "a valid mode, the display open"},
    {"engine/title_screen.cpp",  "SetScreenMode(machine, 0)",    0, "a valid mode; the display opened by the first ClearScreen"},
    {"engine/title_screen.cpp",  "SetColour(",                   0, "colours in range for the text mode"},
    {"engine/title_screen.cpp",  "MoveCursor(",                  0, "rows and columns on the page"},
    {"engine/title_screen.cpp",  "PrintText(",                   0, "printing cannot fail once the display is open"},
    {"engine/title_screen.cpp",  "ClearScreen(machine)",         2, "the second ClearScreen: the display open"},
    {"engine/view.cpp",          "MoveCursor(",                  0, "rows 1 and 2, column 1 of the graphics mode"},
    {"engine/view.cpp",          "PrintText(",                   0, "printing cannot fail once the display is open"},
    {"engine/view.cpp",          "PrintNumber(",                 0, "printing cannot fail once the display is open"},
    {"engine/view.cpp",          "ImageSlot(machine, ManImages", 0, "slots 0 and 1 of two"},
    {"assets/picture_files.cpp", "CloseFile(machine, kPictureFile)", 0, "file number 1, in range"},
};
// clang-format on

// --- The failures ------------------------------------------------------------

using Spoil = std::function<void(TestWorld&, ScriptedHost&)>;

// A picture file that ends after the three leading items and `count` words
// (a blank line would be one more item, of value 0).
std::string WordsAfterLeadingItems(int count) {
  std::string text = "16,16,1\r\n";
  for (int i = 0; i < count; ++i) text += i == 0 ? "128" : i == 1 ? ",16" : ",0";
  return count == 0 ? text : text + "\r\n";
}

void PutCell(TestWorld& world, int x, int y, std::uint8_t tile) {
  world.cells[static_cast<std::size_t>(x + 320 * y)] = tile;
  world.WriteAll();
}

std::map<std::string, Spoil> Failures() {
  std::map<std::string, Spoil> all;
  all["map.bsv: missing"] = [](TestWorld& w, ScriptedHost&) { w.Remove("map.bsv"); };
  all["map.bsv: a directory"] = [](TestWorld& w, ScriptedHost&) {
    w.Remove("map.bsv");
    std::filesystem::create_directory(w.dir / "map.bsv");
  };
  all["map.bsv: six bytes"] = [](TestWorld& w, ScriptedHost&) {
    w.WriteFile("map.bsv", w.MapFileBytes().substr(0, 6));
  };
  all["map.bsv: data short"] = [](TestWorld& w, ScriptedHost&) {
    w.WriteFile("map.bsv", w.MapFileBytes().substr(0, 7 + 63999));
  };
  for (const std::string name : {"t0.til", "t1.til", "t2.til", "t3.til", "man.chr", "man.msk"}) {
    all[name + ": missing"] = [name](TestWorld& w, ScriptedHost&) { w.Remove(name); };
    all[name + ": two items"] = [name](TestWorld& w, ScriptedHost&) {
      w.WriteFile(name, "16,16\r\n");
    };
    all[name + ": three items"] = [name](TestWorld& w, ScriptedHost&) {
      w.WriteFile(name, WordsAfterLeadingItems(0));
    };
  }
  all["t0.til: a directory"] = [](TestWorld& w, ScriptedHost&) {
    w.Remove("t0.til");
    std::filesystem::create_directory(w.dir / "t0.til");
  };
  all["t0.til: leading 1E+40"] = [](TestWorld& w, ScriptedHost&) {
    w.WriteFile("t0.til", "1E+40,16,1\r\n128,16\r\n");
  };
  all["t1.til: last word missing"] = [](TestWorld& w, ScriptedHost&) {
    w.WriteFile("t1.til", WordsAfterLeadingItems(129));
  };
  all["t3.til: word 32768"] = [](TestWorld& w, ScriptedHost&) {
    w.WriteFile("t3.til", "16,16,1\r\n128,16,32768\r\n");
  };
  all["t3.til: word 1.5%"] = [](TestWorld& w, ScriptedHost&) {
    w.WriteFile("t3.til", "16,16,1\r\n128,16,1.5%\r\n");
  };
  all["man.msk: byte 26 before last"] = [](TestWorld& w, ScriptedHost&) {
    std::string text = PictureFileText(w.mask);
    text.insert(text.rfind(',') + 1, "\x1A");
    w.WriteFile("man.msk", text);
  };
  all["display unavailable"] = [](TestWorld&, ScriptedHost& host) {
    host.SetDisplayAvailable(false);
  };
  // The first view is centred on (7, 6): tiles (1, 1) to (13, 11).
  all["cell 4 at the first tile"] = [](TestWorld& w, ScriptedHost&) { PutCell(w, 1, 1, 4); };
  all["cell 4 at a middle tile"] = [](TestWorld& w, ScriptedHost&) { PutCell(w, 7, 6, 4); };
  all["cell 255 at the last tile"] = [](TestWorld& w, ScriptedHost&) { PutCell(w, 13, 11, 255); };
  all["tile taller than the plane"] = [](TestWorld& w, ScriptedHost&) {
    w.WriteFile("t0.til", PictureFileText(w.tiles[0], 128, 120));
  };
  // Tile 3 is the last slot of its array: 17 rows need 276 bytes of 260.
  all["tile larger than its array"] = [](TestWorld& w, ScriptedHost&) {
    w.WriteFile("t3.til", PictureFileText(w.tiles[3], 128, 17));
  };
  all["mask taller than the plane"] = [](TestWorld& w, ScriptedHost&) {
    w.WriteFile("man.msk", PictureFileText(w.mask, 128, 120));
  };
  all["figure taller than the plane"] = [](TestWorld& w, ScriptedHost&) {
    w.WriteFile("man.chr", PictureFileText(w.man, 128, 120));
  };
  return all;
}

struct Reported {
  int error = -1;
  std::string address;
};

Reported RunFailure(const Spoil& spoil) {
  TestWorld world;
  world.WriteAll();
  ScriptedHost host(world.dir.string());
  host.SetStdoutRedirected(true);
  host.QueueKey(Key(' ', 0x39));  // past the title page
  spoil(world, host);
  const RunOutcome outcome = RunWorld(host);
  Reported got;
  const std::optional<ErrorRecord>& error = outcome.run->machine.LastError;
  if (!error) return got;
  got.error = error->number;
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", error->segment, error->offset);
  got.address = address;
  // What the user sees is the report made of the same record.
  if (host.Stdout() != "\r\n" + ErrorReportLine(*error) + "\r\n") got.address += " (not reported)";
  return got;
}

// --- The sources -------------------------------------------------------------

std::string ReadSource(const std::string& file) {
  std::ifstream in(std::string(VARNHOLT_SOURCE_DIR) + "/" + file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

// Comments and the insides of string and character literals become spaces,
// line ends stay, so positions and line numbers are kept.
std::string CodeOnly(const std::string& text) {
  std::string code = text;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code.compare(i, 2, "//") == 0) {
      while (i < code.size() && code[i] != '\n') code[i++] = ' ';
    } else if (code[i] == '"' || code[i] == '\'') {
      const char quote = code[i++];
      while (i < code.size() && code[i] != quote && code[i] != '\n') {
        if (code[i] == '\\' && i + 1 < code.size()) code[i++] = ' ';
        code[i++] = ' ';
      }
    }
  }
  return code;
}

// The program's own source files: those of the engine, the assets and the
// console.
std::vector<std::string> ProgramSources() {
  std::vector<std::string> files;
  for (const char* layer : {"engine", "assets", "console"}) {
    const std::filesystem::path dir = std::filesystem::path(VARNHOLT_SOURCE_DIR) / layer;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() == ".cpp") {
        files.push_back(std::string(layer) + "/" + entry.path().filename().string());
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

const char* const kServiceHeaders[] = {
    "base/call_site.h",       "console/text.h",        "console/graphics.h",     "console/ending.h",
    "assets/file_services.h", "assets/memory_image.h", "assets/picture_files.h", "engine/engine.h",
};

// The services that take the caller's place as a defaulted last argument.
std::set<std::string> FailingServices() {
  std::set<std::string> names;
  const std::regex declaration(R"((\w+)\s*\([^;{]*CallSite\s+where\s*=\s*CallSite::Here)");
  for (const char* header : kServiceHeaders) {
    const std::string code = CodeOnly(ReadSource(header));
    for (std::sregex_iterator it(code.begin(), code.end(), declaration), end; it != end; ++it) {
      names.insert((*it)[1].str());
    }
  }
  return names;
}

struct CallSiteInSource {
  std::string file;
  int line = 0;
  std::string service;
};

// The top-level arguments of the call whose "(" is at `open`.
std::vector<std::string> Arguments(const std::string& code, std::size_t open) {
  std::vector<std::string> arguments(1);
  int depth = 0;
  for (std::size_t i = open; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '(' || c == '[' || c == '{') {
      if (depth++ == 0) continue;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) break;
    } else if (c == ',' && depth == 1) {
      arguments.emplace_back();
      continue;
    }
    if (depth >= 1) arguments.back() += c;
  }
  return arguments;
}

// An argument that passes a place on (a variable named for it, or a
// CallSite made or declared there) rather than leaving it to the default.
bool NamesASite(const std::string& argument) {
  static const std::regex site(R"(\s*((const\s+)?CallSite\b.*|\w*([Ww]here|[Ss]ite)\w*)\s*)");
  return std::regex_match(argument, site);
}

// Every call of a failing service in the program's sources that leaves its
// place to the default, which is then the line of the service's name.
std::vector<CallSiteInSource> DefaultedCalls() {
  const std::set<std::string> services = FailingServices();
  std::vector<CallSiteInSource> calls;
  const std::regex name(R"((^|[^\w:.>])(\w+)\s*\()");
  for (const std::string& file : ProgramSources()) {
    const std::string code = CodeOnly(ReadSource(file));
    for (std::sregex_iterator it(code.begin(), code.end(), name), end; it != end; ++it) {
      if (services.count((*it)[2].str()) == 0) continue;
      const auto at = static_cast<std::size_t>(it->position(2));
      const std::size_t open = code.find('(', at);
      const std::vector<std::string> arguments = Arguments(code, open);
      if (std::any_of(arguments.begin(), arguments.end(), NamesASite)) continue;
      const auto before = code.begin() + static_cast<std::ptrdiff_t>(at);
      const int line = 1 + static_cast<int>(std::count(code.begin(), before, '\n'));
      calls.push_back({file, line, (*it)[2].str()});
    }
  }
  return calls;
}

std::string SourceLine(const std::string& file, int line) {
  const std::vector<std::string> lines = Lines(ReadSource(file));
  if (line < 1 || static_cast<std::size_t>(line) > lines.size()) return {};
  return lines[static_cast<std::size_t>(line - 1)];
}

// The unit each program file declares, by its number.
std::map<int, std::string> FilesByUnit() {
  std::map<int, std::string> files;
  const std::regex unit(R"(#define VARNHOLT_CODE_UNIT 0x([0-9A-Fa-f]{4}))");
  for (const std::string& file : ProgramSources()) {
    const std::string text = ReadSource(file);
    std::smatch match;
    if (std::regex_search(text, match, unit)) files[std::stoi(match[1].str(), nullptr, 16)] = file;
  }
  return files;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// One row of kPinned as it is written above.
std::string RowText(const std::string& failure, int error, const std::string& file, int line,
                    const std::string& call, const std::string& address) {
  char text[512];
  std::snprintf(text, sizeof text, "    {%-33s %2d, %-27s %2d, %-43s %s},\n",
                (Quoted(failure) + ",").c_str(), error, (Quoted(file) + ",").c_str(), line,
                (Quoted(call) + ",").c_str(), Quoted(address).c_str());
  return text;
}

// --- The checks --------------------------------------------------------------

TEST(FailingAddresses, EveryPinnedCallSiteReportsItsAddress) {
  const std::map<std::string, Spoil> failures = Failures();
  const std::map<int, std::string> files = FilesByUnit();
  bool all_match = true;
  std::string actual_table;
  for (const PinnedSite& row : kPinned) {
    SCOPED_TRACE(row.failure);
    const auto failure = failures.find(row.failure);
    ASSERT_NE(failure, failures.end()) << "no way to make it fail";
    const Reported got = RunFailure(failure->second);
    EXPECT_EQ(got.error, row.error);
    EXPECT_EQ(got.address, row.address);
    all_match = all_match && got.error == row.error && got.address == row.address;

    unsigned unit = 0;
    unsigned line = 0;
    if (std::sscanf(got.address.c_str(), "%4x:%4x", &unit, &line) != 2) unit = line = 0;
    const auto file = files.find(static_cast<int>(unit));
    actual_table += RowText(row.failure, got.error, file == files.end() ? "?" : file->second,
                            static_cast<int>(line), row.call, got.address);
  }
  if (!all_match) ADD_FAILURE() << "The addresses reported now, as kPinned:\n" << actual_table;

  std::set<std::string> pinned;
  for (const PinnedSite& row : kPinned) pinned.insert(row.failure);
  for (const auto& [name, spoil] : failures) {
    EXPECT_EQ(pinned.count(name), 1U) << name << ": a failure without a pinned address";
  }
}

TEST(FailingAddresses, EachPinnedRowNamesTheLineOfItsCall) {
  const std::map<int, std::string> files = FilesByUnit();
  for (const PinnedSite& row : kPinned) {
    SCOPED_TRACE(row.failure);
    char address[16];
    const auto unit = std::find_if(files.begin(), files.end(),
                                   [&](const auto& entry) { return entry.second == row.file; });
    ASSERT_NE(unit, files.end()) << row.file << " declares no code unit";
    std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(unit->first),
                  static_cast<unsigned>(row.line));
    EXPECT_EQ(std::string(address), row.address);
    EXPECT_NE(SourceLine(row.file, row.line).find(row.call), std::string::npos)
        << row.file << ":" << row.line << " is: " << SourceLine(row.file, row.line);
  }
}

// A call added to the program, moved to another file, or reached by a new
// failure must be pinned or listed as unreachable; an unreachable one must
// not be one that the table shows failing.
TEST(FailingAddresses, EveryCallThatCanFailIsPinnedOrListedAsUnreachable) {
  const std::vector<CallSiteInSource> calls = DefaultedCalls();
  ASSERT_GT(calls.size(), 20U) << "the scan of the sources found too few calls";
  const auto names = [](const std::string& call, const CallSiteInSource& site) {
    return call.starts_with(site.service + "(") &&
           SourceLine(site.file, site.line).find(call) != std::string::npos;
  };
  std::map<const UnreachableSite*, int> seen;  // calls matched so far, per row
  std::set<const UnreachableSite*> used;
  for (const CallSiteInSource& call : calls) {
    const std::string where = call.file + ":" + std::to_string(call.line) + " " + call.service;
    const bool is_pinned = std::any_of(std::begin(kPinned), std::end(kPinned), [&](const auto& r) {
      return r.file == call.file && r.line == call.line && names(r.call, call);
    });
    bool listed = false;
    for (const UnreachableSite& entry : kUnreachable) {
      if (entry.file != call.file || !names(entry.call, call)) continue;
      const int nth = ++seen[&entry];
      if (entry.occurrence != 0 && entry.occurrence != nth) continue;
      listed = true;
      used.insert(&entry);
    }
    EXPECT_TRUE(is_pinned || listed) << where << " can fail but is neither pinned nor listed";
    EXPECT_FALSE(is_pinned && listed) << where << " is pinned and listed as unreachable";
  }
  for (const UnreachableSite& entry : kUnreachable) {
    EXPECT_EQ(used.count(&entry), 1U) << entry.file << ": no call matches " << entry.call;
  }
}

}  // namespace
}  // namespace varnholt::testing
