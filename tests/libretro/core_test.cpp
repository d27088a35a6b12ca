// The core through the libretro API, as a front end calls it: a small front
// end that loads the built varnholt_libretro.so, runs frames with the
// RetroPad's buttons and keyboard events, and compares the pictures it is
// given with the frames tools/framedump draws on the scripted host.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/libretro/libretro.h"

namespace {

namespace fs = std::filesystem;

// The text page's size, and the frames' as framedump draws them; the
// graphics screen comes at half of it.
constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 400;

struct Size {
  unsigned width = 0;
  unsigned height = 0;
  bool operator==(const Size&) const = default;
};

// RGB bytes, row by row, as a PPM holds them.
using Picture = std::vector<std::uint8_t>;

// The front end's state, which the plain callbacks reach.
struct FrontEnd {
  std::vector<Picture> shown;    // one per frame, at 640 x 400; empty for a repeated frame
  std::vector<Size> sizes;       // the size of each picture given
  std::vector<Size> geometries;  // each new geometry's base size
  std::uint32_t buttons = 0;     // held, bit n for RETRO_DEVICE_ID_JOYPAD n
  retro_keyboard_event_t keyboard = nullptr;
  retro_pixel_format format = RETRO_PIXEL_FORMAT_0RGB1555;
  bool no_game = true;
  int shutdowns = 0;
  std::vector<std::string> descriptions;
  std::string log;  // what the core wrote to the front end's log
};
FrontEnd* front = nullptr;

__attribute__((format(printf, 2, 3))) void LogLine(retro_log_level /*level*/, const char* format,
                                                   ...) {
  std::va_list args;
  va_start(args, format);
  char line[1024];
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  front->log += line;
}

bool Environment(unsigned cmd, void* data) {
  switch (cmd) {
    case RETRO_ENVIRONMENT_GET_CAN_DUPE:
      *static_cast<bool*>(data) = true;
      return true;
    case RETRO_ENVIRONMENT_SHUTDOWN:
      ++front->shutdowns;
      return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      front->format = *static_cast<const retro_pixel_format*>(data);
      return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
      for (auto* d = static_cast<const retro_input_descriptor*>(data); d->description != nullptr;
           ++d) {
        front->descriptions.emplace_back(d->description);
      }
      return true;
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
      front->keyboard = static_cast<const retro_keyboard_callback*>(data)->callback;
      return true;
    case RETRO_ENVIRONMENT_SET_GEOMETRY: {
      const auto* geometry = static_cast<const retro_game_geometry*>(data);
      front->geometries.push_back({geometry->base_width, geometry->base_height});
      EXPECT_EQ(geometry->max_width, kWidth);  // ignored by the front end: as first told
      EXPECT_EQ(geometry->max_height, kHeight);
      EXPECT_FLOAT_EQ(geometry->aspect_ratio, 1.6F);
      return true;
    }
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = LogLine;
      return true;
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
      front->no_game = *static_cast<const bool*>(data);
      return true;
    default:
      return false;
  }
}

void Video(const void* data, unsigned width, unsigned height, std::size_t pitch) {
  // The size the front end was last told, the text page's or half of it;
  // the smaller is drawn doubled, as the front end scales it.
  const Size told = front->geometries.empty() ? Size{kWidth, kHeight} : front->geometries.back();
  EXPECT_EQ((Size{width, height}), told);
  EXPECT_TRUE((Size{width, height} == Size{kWidth, kHeight} ||
               Size{width, height} == Size{kWidth / 2, kHeight / 2}))
      << width << " x " << height;
  Picture picture;
  if (data != nullptr && width != 0 && kWidth % width == 0 && kHeight / height == kWidth / width) {
    const unsigned scale = kWidth / width;
    picture.reserve(std::size_t{3} * kWidth * kHeight);
    for (unsigned y = 0; y < kHeight; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(data) +
                                                               y / scale * pitch);
      for (unsigned x = 0; x < kWidth; ++x) {
        const std::uint32_t pixel = row[x / scale];
        picture.push_back(static_cast<std::uint8_t>(pixel >> 16));
        picture.push_back(static_cast<std::uint8_t>(pixel >> 8));
        picture.push_back(static_cast<std::uint8_t>(pixel));
      }
    }
    front->sizes.push_back({width, height});
  }
  front->shown.push_back(std::move(picture));
}

void InputPoll() {}
std::int16_t InputState(unsigned port, unsigned device, unsigned /*index*/, unsigned id) {
  if (port != 0 || device != RETRO_DEVICE_JOYPAD || id >= 32) return 0;
  return (front->buttons >> id & 1U) != 0 ? 1 : 0;
}

// A directory of its own under the temporary directory, removed with it:
// the tests run in parallel, with each other and with other checkouts'.
class ScratchDir {
 public:
  ScratchDir() {
    std::string name = (fs::path(::testing::TempDir()) / "varnholt-libretro-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = name;
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  [[nodiscard]] const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// framedump's frame for KEYS (or --title), as RGB bytes.
Picture Framedump(const fs::path& world, const std::string& keys, bool prompt = false) {
  const ScratchDir scratch;
  const fs::path out = scratch.Path() / "expected.ppm";
  const std::string command = std::string("'") + VARNHOLT_FRAMEDUMP + "' '" + world.string() +
                              "' '" + out.string() + "' '" + keys + "'" +
                              (prompt ? " --prompt >/dev/null" : "");
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream file(out, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string header = "P6\n640 400\n255\n";
  if (bytes.compare(0, header.size(), header) != 0) return {};
  return {bytes.begin() + static_cast<std::ptrdiff_t>(header.size()), bytes.end()};
}

// Equal pictures, or how many pixels differ (gtest would print them all).
::testing::AssertionResult Same(const Picture& shown, const Picture& expected) {
  if (shown.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << "sizes " << shown.size() << " and " << expected.size() << " bytes";
  }
  std::size_t differ = 0;
  for (std::size_t i = 0; i + 2 < shown.size(); i += 3) {
    if (shown[i] != expected[i] || shown[i + 1] != expected[i + 1] ||
        shown[i + 2] != expected[i + 2]) {
      ++differ;
    }
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differ << " pixels differ";
}

// The core, loaded afresh for each test.
class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    front = &state_;
    handle_ = dlopen(VARNHOLT_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    Bind(set_environment_, "retro_set_environment");
    Bind(set_video_, "retro_set_video_refresh");
    Bind(set_poll_, "retro_set_input_poll");
    Bind(set_state_, "retro_set_input_state");
    Bind(init_, "retro_init");
    Bind(deinit_, "retro_deinit");
    Bind(load_, "retro_load_game");
    Bind(unload_, "retro_unload_game");
    Bind(run_, "retro_run");
    Bind(reset_, "retro_reset");
    Bind(system_info_, "retro_get_system_info");
    Bind(av_info_, "retro_get_system_av_info");
    Bind(serialize_size_, "retro_serialize_size");
    Bind(api_version_, "retro_api_version");
    set_environment_(Environment);
    set_video_(Video);
    set_poll_(InputPoll);
    set_state_(InputState);
    init_();
  }

  void TearDown() override {
    if (handle_ == nullptr) return;
    if (loaded_) unload_();
    deinit_();
    dlclose(handle_);
    front = nullptr;
  }

  template <typename F>
  void Bind(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(handle_, name));
    ASSERT_NE(function, nullptr) << name;
  }

  bool Load(const fs::path& map) {
    const std::string path = map.string();
    retro_game_info game{path.c_str(), nullptr, 0, nullptr};
    state_.geometries.clear();  // the front end reads the new content's geometry
    loaded_ = load_(&game);
    return loaded_;
  }

  // Runs `count` frames.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) run_();
  }
  // One frame with the buttons held, then one with them released.
  void Tap(std::uint32_t buttons) {
    state_.buttons = buttons;
    run_();
    state_.buttons = 0;
    run_();
  }
  void Key(bool down, unsigned keycode, char32_t character, std::uint16_t modifiers = 0) {
    ASSERT_NE(state_.keyboard, nullptr);
    state_.keyboard(down, keycode, static_cast<std::uint32_t>(character), modifiers);
  }
  void Type(unsigned keycode, char32_t character, std::uint16_t modifiers = 0) {
    Key(true, keycode, character, modifiers);
    Key(false, keycode, 0, modifiers);
    run_();
  }
  // The picture the front end shows now: the last one given.
  [[nodiscard]] Picture Showing() const {
    Picture last;
    for (const Picture& p : state_.shown) {
      if (!p.empty()) last = p;
    }
    return last;
  }
  [[nodiscard]] int PicturesGiven() const {
    int count = 0;
    for (const Picture& p : state_.shown) count += p.empty() ? 0 : 1;
    return count;
  }

  const fs::path world_ = fs::path(VARNHOLT_SOURCE_DIR) / "world";
  FrontEnd state_;
  void* handle_ = nullptr;
  bool loaded_ = false;
  void (*set_environment_)(retro_environment_t) = nullptr;
  void (*set_video_)(retro_video_refresh_t) = nullptr;
  void (*set_poll_)(retro_input_poll_t) = nullptr;
  void (*set_state_)(retro_input_state_t) = nullptr;
  void (*init_)() = nullptr;
  void (*deinit_)() = nullptr;
  bool (*load_)(const retro_game_info*) = nullptr;
  void (*unload_)() = nullptr;
  void (*run_)() = nullptr;
  void (*reset_)() = nullptr;
  void (*system_info_)(retro_system_info*) = nullptr;
  void (*av_info_)(retro_system_av_info*) = nullptr;
  std::size_t (*serialize_size_)() = nullptr;
  unsigned (*api_version_)() = nullptr;
};

constexpr std::uint32_t Button(unsigned id) { return std::uint32_t{1} << id; }
// The key symbol of a printable key: its unshifted US character.
constexpr unsigned Sym(char c) { return static_cast<unsigned char>(c); }

TEST_F(Core, DescribesItselfAsAFrontEndNeedsIt) {
  EXPECT_EQ(api_version_(), RETRO_API_VERSION);
  EXPECT_FALSE(state_.no_game);
  retro_system_info info{};
  system_info_(&info);
  EXPECT_STREQ(info.library_name, "Varnholt");
  EXPECT_STREQ(info.valid_extensions, "bsv|zip");
  EXPECT_TRUE(info.need_fullpath);
  retro_system_av_info av{};
  av_info_(&av);
  EXPECT_EQ(av.geometry.base_width, kWidth);
  EXPECT_EQ(av.geometry.base_height, kHeight);
  EXPECT_EQ(av.geometry.max_width, kWidth);
  EXPECT_EQ(av.geometry.max_height, kHeight);
  EXPECT_DOUBLE_EQ(av.timing.fps, 60.0);
  EXPECT_EQ(serialize_size_(), 0U);
  // No content, no game.
  EXPECT_FALSE(load_(nullptr));
  retro_game_info no_path{nullptr, nullptr, 0, nullptr};
  EXPECT_FALSE(load_(&no_path));
}

// The title page, Space from A, a walk with the d-pad and its repeat, the
// end on Start: every picture is framedump's.
TEST_F(Core, WalksWithTheRetroPadToFramedumpsFrames) {
  ASSERT_TRUE(Load(world_ / "map.bsv"));
  EXPECT_EQ(state_.format, RETRO_PIXEL_FORMAT_XRGB8888);
  EXPECT_EQ(state_.descriptions.size(), 8U);
  Frames(1);
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "--title")));
  // Nothing changes while nothing is pressed: the front end repeats the
  // frame, and the core converts nothing.
  Frames(30);
  EXPECT_EQ(PicturesGiven(), 1);

  Tap(Button(RETRO_DEVICE_ID_JOYPAD_A));
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "")));
  // The graphics screen at its own size, told once as it first shows.
  EXPECT_EQ(state_.sizes, (std::vector<Size>{{kWidth, kHeight}, {kWidth / 2, kHeight / 2}}));
  EXPECT_EQ(state_.geometries, (std::vector<Size>{{kWidth / 2, kHeight / 2}}));
  retro_system_av_info av{};
  av_info_(&av);  // asked again, as a front end may: the screen shown now
  EXPECT_EQ((Size{av.geometry.base_width, av.geometry.base_height}),
            (Size{kWidth / 2, kHeight / 2}));
  EXPECT_EQ(av.geometry.max_width, kWidth);

  // Right held: a step at once, the next after 30 frames (half a second),
  // then one every 6 frames (a tenth).
  state_.buttons = Button(RETRO_DEVICE_ID_JOYPAD_RIGHT);
  Frames(1);
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "6")));
  Frames(29);
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "6")));
  Frames(1);
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "66")));
  Frames(6);
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "666")));
  state_.buttons = 0;
  Frames(20);
  Tap(Button(RETRO_DEVICE_ID_JOYPAD_DOWN));
  Tap(Button(RETRO_DEVICE_ID_JOYPAD_LEFT));
  Tap(Button(RETRO_DEVICE_ID_JOYPAD_UP));
  Tap(Button(RETRO_DEVICE_ID_JOYPAD_B));  // the south button is Space too
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "666248 ")));
  EXPECT_EQ(state_.shutdowns, 0);

  Tap(Button(RETRO_DEVICE_ID_JOYPAD_START));
  EXPECT_EQ(state_.shutdowns, 1);
  Frames(3);  // a front end may run a frame or two more: nothing happens
  EXPECT_EQ(state_.shutdowns, 1);
}

// The keyboard goes through the PC keyboard: the keypad walks with NumLock
// on and gives arrows (ignored) with it off, the main row walks, Esc leaves.
TEST_F(Core, TypesThroughThePcKeyboard) {
  ASSERT_TRUE(Load(world_ / "map.bsv"));
  Frames(1);
  Type(Sym('x'), U'x');  // ends the title page
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "")));
  Type(RETROK_KP0 + 6, U'6', RETROKMOD_NUMLOCK);
  Type(RETROK_KP0 + 2, U'2', RETROKMOD_NUMLOCK);
  Type(RETROK_KP0 + 6, 0);  // NumLock off: Right, which only redraws
  Type(RETROK_RIGHT, 0);
  Type(Sym('6'), U'6');
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "626")));
  // A held key repeats as the front end repeats its key-down.
  Key(true, Sym('2'), U'2');
  Frames(1);
  Key(true, Sym('2'), U'2');
  Frames(1);
  Key(false, Sym('2'), 0);
  Frames(1);
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "62622")));
  Type(RETROK_ESCAPE, 27);
  EXPECT_EQ(state_.shutdowns, 1);
}

// The title page waits 91 ticks, 300 frames at 60 a second; a key typed
// while the world loads does not shorten it, and it is the one that ends
// the page when the pause is over.
TEST_F(Core, TheTitlePausesFiveSecondsOfFrames) {
  ASSERT_TRUE(Load(world_ / "map.bsv"));
  Key(true, Sym('x'), U'x');
  Key(false, Sym('x'), 0);
  Frames(299);
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "--title")));
  Frames(1);
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "")));
}

// A broken world shows the report and its prompt as the window does: on
// the screen the program started on when a file fails to load (as the page
// shows it), over the graphics screen when a cell above 3 comes into view;
// a key ends the program, and the core asks the front end to close.
TEST_F(Core, ShowsTheErrorReportAndEndsOnAKey) {
  struct Case {
    const char* what;
    const char* missing;  // a file left out, or nullptr
    bool bad_cell;        // cell (1, 1) holds 7, in the first view
  };
  for (const Case& c :
       {Case{"a missing tile", "t1.til", false}, Case{"a cell of 7", nullptr, true}}) {
    SCOPED_TRACE(c.what);
    const ScratchDir scratch;
    const fs::path& broken = scratch.Path();
    for (const char* name :
         {"map.bsv", "t0.til", "t1.til", "t2.til", "t3.til", "man.chr", "man.msk"}) {
      if (c.missing == nullptr || std::string(name) != c.missing) {
        fs::copy_file(world_ / name, broken / name);
      }
    }
    if (c.bad_cell) {
      std::fstream map(broken / "map.bsv", std::ios::in | std::ios::out | std::ios::binary);
      map.seekp(7 + 1 + 320 * 1);
      map.put(7);
    }
    state_ = FrontEnd{};
    ASSERT_TRUE(Load(broken / "map.bsv"));
    Frames(1);
    Tap(Button(RETRO_DEVICE_ID_JOYPAD_A));  // the title page's key, or the prompt's too soon
    Frames(10);
    EXPECT_TRUE(Same(Showing(), Framedump(broken, "", true)));
    EXPECT_EQ(state_.shutdowns, 0);
    Tap(Button(RETRO_DEVICE_ID_JOYPAD_A));
    EXPECT_EQ(state_.shutdowns, 1);
    unload_();
    loaded_ = false;
  }
}

// The content is the map the user chose, whatever its name; the other
// files are found beside it by the engine's rule, without regard to case.
TEST_F(Core, ReadsTheChosenMapAndItsSiblings) {
  const ScratchDir scratch;
  const fs::path& dir = scratch.Path();
  fs::copy_file(world_ / "map.bsv", dir / "Castle.BSV");
  for (const char* name : {"t0.til", "t1.til", "t2.til", "t3.til", "man.chr", "man.msk"}) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fs::copy_file(world_ / name, dir / upper);
  }
  ASSERT_TRUE(Load(dir / "Castle.BSV"));
  Frames(1);
  Tap(Button(RETRO_DEVICE_ID_JOYPAD_A));
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "")));
}

// An archive of named entries (a name ending in '/' is a folder's own
// entry), written with libzip as an archiver would.
void WriteZip(const fs::path& path,
              const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr) << error;
  for (const auto& [name, bytes] : entries) {
    if (name.back() == '/') {
      ASSERT_GE(zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8), 0);
      continue;
    }
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
  }
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {(std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()};
}

const char* const kWorldFiles[] = {"map.bsv", "t0.til",  "t1.til", "t2.til",
                                   "t3.til",  "man.chr", "man.msk"};

// A world folder packed as a .zip plays as the folder does, its map at the
// archive's top or in a folder of it, found by the engine's rule; what
// lies beside the folder or below it is left alone.
TEST_F(Core, PlaysAWorldFolderPackedAsAZip) {
  struct Case {
    const char* what;
    std::string folder;  // where the world's files lie
    bool upper;          // their names in upper case
  };
  for (const Case& c : {Case{"at the top", "", false}, Case{"in a folder", "Mine/", true}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, std::string>> entries = {{"README.md", "a world"}};
    if (!c.folder.empty()) entries.emplace_back(c.folder, "");
    for (const char* name : kWorldFiles) {
      std::string stored = name;
      if (c.upper) {
        for (char& ch : stored) {
          ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
      }
      entries.emplace_back(c.folder + stored, ReadAll(world_ / name));
    }
    // A tile of another world, deeper down, and another folder without a map.
    entries.emplace_back(c.folder + "old/t0.til", "0,0,0");
    entries.emplace_back("Other/t0.til", "0,0,0");
    const ScratchDir scratch;
    const fs::path zip = scratch.Path() / "Mine.ZIP";
    WriteZip(zip, entries);
    state_ = FrontEnd{};
    ASSERT_TRUE(Load(zip)) << state_.log;
    Frames(1);
    EXPECT_TRUE(Same(Showing(), Framedump(world_, "--title")));
    Tap(Button(RETRO_DEVICE_ID_JOYPAD_A));
    Type(Sym('6'), U'6');
    Type(Sym('2'), U'2');
    EXPECT_TRUE(Same(Showing(), Framedump(world_, "62")));
    reset_();  // the same world again, from the bytes read at the load
    Frames(1);
    Tap(Button(RETRO_DEVICE_ID_JOYPAD_A));
    EXPECT_TRUE(Same(Showing(), Framedump(world_, "")));
    unload_();
    loaded_ = false;
  }
}

// An archive the core cannot serve fails the load with one line in the
// front end's log, and unpacks nothing it need not: an entry or a folder
// too big to hold, too many entries, no world or several.
TEST_F(Core, RefusesAZipItCannotServe) {
  const std::string map = ReadAll(world_ / "map.bsv");
  const std::string zeros(std::size_t{17} << 20U, '\0');  // deflates to 17 KiB
  const std::string fifteen(std::size_t{15} << 20U, '\0');
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i <= 4096; ++i) many.emplace_back("f" + std::to_string(i), "");
  std::vector<std::pair<std::string, std::string>> big_folder = {{"map.bsv", map}};
  for (int i = 0; i < 5; ++i) big_folder.emplace_back("t" + std::to_string(i) + ".til", fifteen);
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"no map", {{"w/t0.til", "1"}, {"w/a/map.bsv", map}}, "no map.bsv at its top or in a folder"},
      {"a bomb", {{"w/map.bsv", map}, {"w/t0.til", zeros}}, "w/t0.til unpacks to more than 16 MiB"},
      {"a folder too big", big_folder, "the world's files unpack to more than 64 MiB"},
      {"too many entries", many, "more than 4096 entries"},
      {"two worlds", {{"a/map.bsv", map}, {"b/MAP.BSV", map}}, "several worlds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchDir scratch;
    const fs::path zip = scratch.Path() / "w.zip";
    WriteZip(zip, c.entries);
    state_ = FrontEnd{};
    EXPECT_FALSE(Load(zip));
    EXPECT_NE(state_.log.find(zip.string() + ": "), std::string::npos) << state_.log;
    EXPECT_NE(state_.log.find(c.logged), std::string::npos) << state_.log;
    Frames(1);  // nothing runs
    EXPECT_EQ(PicturesGiven(), 0);
  }
  // A bomb that lies: an entry that says it holds 1,000 bytes and unpacks
  // to 17 MiB (its sizes patched in the local header and the directory).
  {
    const ScratchDir scratch;
    const fs::path zip = scratch.Path() / "lies.zip";
    WriteZip(zip, {{"map.bsv", map}, {"t0.til", zeros}});
    std::string bytes = ReadAll(zip);
    const auto patch = [&bytes](std::string_view signature, std::size_t size_at) {
      for (std::size_t at = bytes.find(signature); at != std::string::npos;
           at = bytes.find(signature, at + 1)) {
        if (bytes.compare(at + size_at + 4 + 4, 6, "t0.til") == 0 ||       // local: name at 30
            bytes.compare(at + 46, 6, "t0.til") == 0) {                    // directory: name at 46
          bytes.replace(at + size_at, 4, std::string("\xE8\x03\0\0", 4));  // 1,000
        }
      }
    };
    patch(std::string_view("PK\x03\x04", 4), 22);  // a local header's unpacked size
    patch(std::string_view("PK\x01\x02", 4), 24);  // the directory's
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
    state_ = FrontEnd{};
    EXPECT_FALSE(Load(zip));
    EXPECT_NE(state_.log.find("t0.til does not unpack to its stored size"), std::string::npos)
        << state_.log;
  }
  // Not an archive at all, and a file too big to be a world's archive (a
  // sparse one: nothing of it is read).
  const ScratchDir scratch;
  std::ofstream(scratch.Path() / "map.zip", std::ios::binary) << map;
  state_ = FrontEnd{};
  EXPECT_FALSE(Load(scratch.Path() / "map.zip"));
  EXPECT_NE(state_.log.find("cannot read the archive"), std::string::npos) << state_.log;
  std::ofstream(scratch.Path() / "huge.zip", std::ios::binary) << map;
  fs::resize_file(scratch.Path() / "huge.zip", std::uintmax_t{257} << 20U);
  state_ = FrontEnd{};
  EXPECT_FALSE(Load(scratch.Path() / "huge.zip"));
  EXPECT_NE(state_.log.find("the archive is larger than 256 MiB"), std::string::npos) << state_.log;
}

// Unloading in any wait ends the program at once; a reset starts it again.
TEST_F(Core, UnloadsAndResetsInAnyWait) {
  ASSERT_TRUE(Load(world_ / "map.bsv"));
  unload_();  // before its first frame: the program never starts
  ASSERT_TRUE(Load(world_ / "map.bsv"));
  Frames(1);  // the title page's pause
  reset_();
  Frames(1);
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "--title")));
  Tap(Button(RETRO_DEVICE_ID_JOYPAD_A));  // the main loop's idle wait
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "")));
  reset_();  // from the graphics screen: the title page's size is told again
  Frames(1);
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "--title")));
  EXPECT_EQ(state_.geometries.back(), (Size{kWidth, kHeight}));
  Tap(Button(RETRO_DEVICE_ID_JOYPAD_A));
  unload_();
  loaded_ = false;
  EXPECT_EQ(state_.shutdowns, 0);         // the front end ended it: nothing to report
  ASSERT_TRUE(Load(world_ / "map.bsv"));  // and a new world loads as the first did
  Frames(1);
  EXPECT_TRUE(Same(Showing(), Framedump(world_, "--title")));
}

// A world is read whole when it loads, so the program never waits on a
// file in the front end's frame: a picture file that never ends (a FIFO
// whose writer stays) gives what came within the load's time, and the
// program runs on that, here the whole tile file, there nothing at all,
// which the engine reports as it reports an empty file.
TEST_F(Core, AFileThatNeverEndsIsReadForTheLoadsTimeOnly) {
  for (const bool written : {true, false}) {
    SCOPED_TRACE(written ? "the tiles written" : "nothing written");
    const ScratchDir scratch;
    const fs::path& dir = scratch.Path();
    const ScratchDir empty_tiles;  // the world as the engine then sees it
    for (const char* name : {"map.bsv", "t1.til", "t2.til", "t3.til", "man.chr", "man.msk"}) {
      fs::copy_file(world_ / name, dir / name);
      fs::copy_file(world_ / name, empty_tiles.Path() / name);
    }
    std::ofstream(empty_tiles.Path() / "t0.til").close();
    ASSERT_EQ(mkfifo((dir / "t0.til").c_str(), 0600), 0);
    const int writer = open((dir / "t0.til").c_str(), O_RDWR | O_CLOEXEC);  // stays open
    ASSERT_GE(writer, 0);
    if (written) {
      const std::string tiles = ReadAll(world_ / "t0.til");  // less than the pipe holds
      ASSERT_EQ(write(writer, tiles.data(), tiles.size()), static_cast<ssize_t>(tiles.size()));
    }
    state_ = FrontEnd{};
    ASSERT_TRUE(Load(dir / "map.bsv"));
    close(writer);
    Frames(1);
    if (written) {
      EXPECT_TRUE(Same(Showing(), Framedump(world_, "--title")));
    } else {
      Tap(Button(RETRO_DEVICE_ID_JOYPAD_A));
      Frames(10);
      EXPECT_TRUE(Same(Showing(), Framedump(empty_tiles.Path(), "", true)));
    }
    unload_();
    loaded_ = false;
    EXPECT_EQ(state_.shutdowns, 0);
  }
}

}  // namespace
