// The failing address a user sees is the code unit and the number of the
// call that failed, from the table of base/call_sites.h. This list pins the
// address of every failure that a world, a file or the display can cause;
// a changed address fails the test, which then prints the list as it now is.
//
// The table is checked against the sources: every call of a service that can
// stop the program, in the program's own files, passes one of its constants,
// each constant is passed by one call, in the file of its unit, and no two
// constants share an address.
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

#include "base/call_sites.h"
#include "console/ending.h"
#include "tests/engine/world_fixture.h"

namespace varnholt::testing {
namespace {

struct PinnedSite {
  const char* failure;  // how the test makes the call fail (Failures())
  int error;            // the error number reported
  CallSite site;        // the call's constant
  const char* address;  // the address in the report, "UUUU:NNNN"
};

// clang-format off
const PinnedSite kPinned[] = {
    {"map.bsv: missing",               53, sites::kMapFile,       "0011:000B"},
    {"map.bsv: a directory",           75, sites::kMapFile,       "0011:000B"},
    {"map.bsv: six bytes",             54, sites::kMapFile,       "0011:000B"},
    {"map.bsv: data short",            54, sites::kMapFile,       "0011:000B"},
    {"t0.til: missing",                53, sites::kTileOpen,      "0012:0028"},
    {"t0.til: two items",              62, sites::kTileLeading,   "0012:0029"},
    {"t0.til: three items",            62, sites::kTileWords,     "0012:002A"},
    {"t0.til: a directory",            75, sites::kTileOpen,      "0012:0028"},
    {"t0.til: leading 1E+40",          6, sites::kTileLeading,   "0012:0029"},
    {"t1.til: missing",                53, sites::kTileOpen,      "0012:0028"},
    {"t1.til: two items",              62, sites::kTileLeading,   "0012:0029"},
    {"t1.til: three items",            62, sites::kTileWords,     "0012:002A"},
    {"t1.til: last word missing",      62, sites::kTileWords,     "0012:002A"},
    {"t2.til: missing",                53, sites::kTileOpen,      "0012:0028"},
    {"t2.til: two items",              62, sites::kTileLeading,   "0012:0029"},
    {"t2.til: three items",            62, sites::kTileWords,     "0012:002A"},
    {"t3.til: missing",                53, sites::kTileOpen,      "0012:0028"},
    {"t3.til: two items",              62, sites::kTileLeading,   "0012:0029"},
    {"t3.til: three items",            62, sites::kTileWords,     "0012:002A"},
    {"t3.til: word 32768",             6, sites::kTileWords,     "0012:002A"},
    {"t3.til: word 1.5%",              13, sites::kTileWords,     "0012:002A"},
    {"man.chr: missing",               53, sites::kFigureOpen,    "0012:0032"},
    {"man.chr: two items",             62, sites::kFigureLeading, "0012:0033"},
    {"man.chr: three items",           62, sites::kFigureWords,   "0012:0034"},
    {"man.msk: missing",               53, sites::kMaskOpen,      "0012:0038"},
    {"man.msk: two items",             62, sites::kMaskLeading,   "0012:0039"},
    {"man.msk: three items",           62, sites::kMaskWords,     "0012:003A"},
    {"man.msk: byte 26 before last",   62, sites::kMaskWords,     "0012:003A"},
    {"display unavailable",            5, sites::kTitleClear,    "0004:0030"},
    {"cell 4 at the first tile",       9, sites::kTileSlot,      "0002:0034"},
    {"cell 4 at a middle tile",        9, sites::kTileSlot,      "0002:0034"},
    {"cell 255 at the last tile",      9, sites::kTileSlot,      "0002:0034"},
    {"tile taller than the plane",     5, sites::kTilePut,       "0002:0033"},
    {"tile larger than its array",     5, sites::kTilePut,       "0002:0033"},
    {"mask taller than the plane",     5, sites::kMaskPut,       "0002:004C"},
    {"figure taller than the plane",   5, sites::kFigurePut,     "0002:004D"},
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
  static const std::regex site(
      R"(\s*((const\s+)?CallSite\b.*|\w*([Ww]here|[Ss]ite)\w*|sites::k\w+)\s*)");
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

std::string AddressText(const CallSite& site) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(site.unit()),
                site.line());
  return address;
}

struct TableEntry {
  std::string name;
  int unit = 0;
  int number = 0;
};

// The constants of base/call_sites.h as written there.
std::vector<TableEntry> Table() {
  std::vector<TableEntry> entries;
  const std::string code = CodeOnly(ReadSource("base/call_sites.h"));
  const std::regex entry(
      R"(constexpr\s+CallSite\s+(k\w+)\s*=\s*CallSite::At\(0x([0-9A-Fa-f]{4}),\s*0x([0-9A-Fa-f]{4})\))");
  for (std::sregex_iterator it(code.begin(), code.end(), entry), end; it != end; ++it) {
    entries.push_back({(*it)[1].str(), std::stoi((*it)[2].str(), nullptr, 16),
                       std::stoi((*it)[3].str(), nullptr, 16)});
  }
  return entries;
}

// --- The checks --------------------------------------------------------------

TEST(FailingAddresses, EveryPinnedFailureReportsItsCallsAddress) {
  const std::map<std::string, Spoil> failures = Failures();
  bool all_match = true;
  std::string actual;
  for (const PinnedSite& row : kPinned) {
    SCOPED_TRACE(row.failure);
    EXPECT_EQ(AddressText(row.site), row.address) << "the constant's own address";
    const auto failure = failures.find(row.failure);
    ASSERT_NE(failure, failures.end()) << "no way to make it fail";
    const Reported got = RunFailure(failure->second);
    EXPECT_EQ(got.error, row.error);
    EXPECT_EQ(got.address, row.address);
    all_match = all_match && got.error == row.error && got.address == row.address;
    actual += std::string("    ") + row.failure + ": error " + std::to_string(got.error) + " at " +
              got.address + "\n";
  }
  if (!all_match) ADD_FAILURE() << "The failures reported now:\n" << actual;

  std::set<std::string> pinned;
  for (const PinnedSite& row : kPinned) pinned.insert(row.failure);
  for (const auto& [name, spoil] : failures) {
    EXPECT_EQ(pinned.count(name), 1U) << name << ": a failure without a pinned address";
  }
}

// A call added to the program takes a constant of its own; a constant
// belongs to the file of its unit, and an address to one call.
TEST(FailingAddresses, EveryCallThatCanFailPassesAConstantOfItsOwnFromTheTable) {
  ASSERT_GT(FailingServices().size(), 10U) << "the scan of the headers found too few services";
  const std::vector<CallSiteInSource> defaulted = DefaultedCalls();
  for (const CallSiteInSource& call : defaulted) {
    ADD_FAILURE() << call.file << ":" << call.line << " " << call.service
                  << " leaves its address to the line: pass a constant of base/call_sites.h";
  }

  const std::vector<TableEntry> table = Table();
  ASSERT_GT(table.size(), 30U) << "the scan of the table found too few constants";
  const std::map<int, std::string> files = FilesByUnit();
  std::set<std::pair<int, int>> addresses;
  for (const TableEntry& entry : table) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(addresses.insert({entry.unit, entry.number}).second) << "an address used twice";
    const auto file = files.find(entry.unit);
    ASSERT_NE(file, files.end()) << "no program file declares unit " << entry.unit;
    int uses = 0;
    for (const std::string& source : ProgramSources()) {
      const std::string code = CodeOnly(ReadSource(source));
      const std::regex use("sites::" + entry.name + "\\b");
      const auto count = std::distance(std::sregex_iterator(code.begin(), code.end(), use),
                                       std::sregex_iterator());
      EXPECT_TRUE(count == 0 || source == file->second) << "passed in " << source;
      uses += static_cast<int>(count);
    }
    EXPECT_EQ(uses, 1) << "passed by " << uses << " calls";
  }
}

}  // namespace
}  // namespace varnholt::testing
