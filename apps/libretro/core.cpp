// The libretro core: the program in a libretro front end such as RetroArch.
// The content is a world's map file, the other six files read beside it,
// names matched as the engine matches them; or a world folder packed as a
// .zip, read whole into memory when the game loads (host/libretro/
// world_archive.h). The front end calls
// retro_run once a frame; the program runs in its own loop on the host of
// host/libretro/libretro_host.h, which hands each frame's input to it and
// takes back the picture it leaves at its next wait.
//
// The picture is each screen at its own size: 640 x 400 for the text page,
// 320 x 200 for the graphics screen, told to the front end by a new
// geometry when the screen changes, both shown at the same aspect ratio
// (16:10, square pixels). The window does the same: it converts the
// plane's 64,000 pixels and lets the GPU double them; doubling them here
// would convert four times the pixels on every walking frame. The core has
// no sound and no saved states (the program keeps no state worth saving).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/run.h"
#include "format/layout.h"
#include "format/memory_image.h"
#include "host/libretro/libretro.h"
#include "host/libretro/libretro_host.h"
#include "host/libretro/world_archive.h"

namespace {

using varnholt::LibretroHost;

static_assert(LibretroHost::kMapFileBytes ==
                  varnholt::kMemoryImageHeaderBytes + varnholt::kMapBufferBytes,
              "the host reads all of the map file that LoadMap reads");

retro_environment_t environment = nullptr;
retro_video_refresh_t show_frame = nullptr;
retro_input_poll_t poll_input = nullptr;
retro_input_state_t input_state = nullptr;
retro_log_printf_t log_printf = nullptr;
bool can_dupe = false;

// The keyboard callback may come from any of the front end's threads.
std::mutex keys_mutex;
std::vector<varnholt::RetroKeyEvent> keys_typed;

// One loaded world: the host, then the run on it, which the host's program
// thread runs; the run goes first, once the program has ended.
struct Game {
  std::string path;
  std::optional<varnholt::ArchivedWorld> archive;  // a .zip's world, kept for a reset
  std::unique_ptr<LibretroHost> host;
  std::unique_ptr<varnholt::Run> run;
  varnholt::RetroPicture last_picture;
  bool shutdown_sent = false;
};
std::unique_ptr<Game> game;
// The screen size the front end was last told: the text page's when the
// content loads (retro_get_system_av_info), then each new geometry's; a
// reset keeps it.
int told_width = varnholt::kLogicalWidth;
int told_height = varnholt::kLogicalHeight;

void OnKey(bool down, unsigned keycode, std::uint32_t character, std::uint16_t modifiers) {
  const std::lock_guard lock(keys_mutex);
  // Bounded: a front end that calls but never runs a frame keeps a few.
  if (keys_typed.size() < 256) {
    keys_typed.push_back({down, keycode, static_cast<char32_t>(character), modifiers});
  }
}

void Log(retro_log_level level, const std::string& line) {
  if (log_printf != nullptr) {
    log_printf(level, "[varnholt] %s\n", line.c_str());
  } else {
    std::fprintf(stderr, "[varnholt] %s\n", line.c_str());
  }
}

// A screen of `width` x `height` pixels, at most the text page's; either
// screen fills the same 16:10 picture, with square pixels.
retro_game_geometry Geometry(int width, int height) {
  retro_game_geometry geometry{};
  geometry.base_width = static_cast<unsigned>(width);
  geometry.base_height = static_cast<unsigned>(height);
  geometry.max_width = varnholt::kLogicalWidth;
  geometry.max_height = varnholt::kLogicalHeight;
  geometry.aspect_ratio =
      static_cast<float>(varnholt::kLogicalWidth) / static_cast<float>(varnholt::kLogicalHeight);
  return geometry;
}

bool IsArchive(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return extension == ".zip";
}

// The program on the world at `path` (a map file, or an archive read
// before), running on its host from the first frame.
std::unique_ptr<Game> StartGame(const std::string& path,
                                std::optional<varnholt::ArchivedWorld> archive) {
  auto started = std::make_unique<Game>();
  started->path = path;
  if (archive) {
    started->host = std::make_unique<LibretroHost>(archive->files, archive->map_name);
    started->archive = std::move(archive);
  } else {
    const std::filesystem::path file(path);
    const std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : ".";
    started->host = std::make_unique<LibretroHost>(directory.string(), file.filename().string());
  }
  started->host->SetLineSink([](const std::string& line) { Log(RETRO_LOG_ERROR, line); });
  started->run = std::make_unique<varnholt::Run>(*started->host);
  varnholt::Run* run = started->run.get();
  started->host->Start([run] { varnholt::RunEngine(*run); });
  return started;
}

void EndGame() {
  if (game == nullptr) return;
  game->host->Close();
  game.reset();
  const std::lock_guard lock(keys_mutex);
  keys_typed.clear();
}

}  // namespace

extern "C" {

// NOLINTBEGIN(readability-identifier-naming)
unsigned retro_api_version() { return RETRO_API_VERSION; }

void retro_set_environment(retro_environment_t callback) {
  environment = callback;
  bool no_game = false;
  environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &no_game);
}

void retro_set_video_refresh(retro_video_refresh_t callback) { show_frame = callback; }
void retro_set_audio_sample(retro_audio_sample_t /*callback*/) {}
void retro_set_audio_sample_batch(retro_audio_sample_batch_t /*callback*/) {}
void retro_set_input_poll(retro_input_poll_t callback) { poll_input = callback; }
void retro_set_input_state(retro_input_state_t callback) { input_state = callback; }

void retro_init() {
  retro_log_callback logging{};
  log_printf = environment != nullptr && environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &logging)
                   ? logging.log
                   : nullptr;
  can_dupe = false;
  if (environment != nullptr) environment(RETRO_ENVIRONMENT_GET_CAN_DUPE, &can_dupe);
}

void retro_deinit() { EndGame(); }

void retro_get_system_info(retro_system_info* info) {
  *info = retro_system_info{};
  info->library_name = "Varnholt";
  info->library_version = VARNHOLT_VERSION;
  info->valid_extensions = "bsv|zip";
  info->need_fullpath = true;  // the other six files lie beside the map
  info->block_extract = true;  // a .zip is a world folder: the core reads it
}

void retro_get_system_av_info(retro_system_av_info* info) {
  *info = retro_system_av_info{};
  // The screen shown now: the title page's when the content has just
  // loaded; the graphics screen's 320 x 200 fits within the maximum.
  info->geometry = Geometry(told_width, told_height);
  info->timing.fps = static_cast<double>(LibretroHost::kFramesPerSecond);
  info->timing.sample_rate = 48000.0;  // no samples ever come: silence
}

void retro_set_controller_port_device(unsigned /*port*/, unsigned /*device*/) {}

bool retro_load_game(const retro_game_info* info) {
  if (info == nullptr || info->path == nullptr || environment == nullptr) return false;
  std::optional<varnholt::ArchivedWorld> archive;
  if (IsArchive(info->path)) {
    auto read = varnholt::ReadWorldArchive(info->path);
    if (auto* why = std::get_if<std::string>(&read)) {
      Log(RETRO_LOG_ERROR, std::string(info->path) + ": " + *why);
      return false;
    }
    archive = std::move(std::get<varnholt::ArchivedWorld>(read));
  }
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    Log(RETRO_LOG_ERROR, "the front end does not take XRGB8888 pictures");
    return false;
  }
  static const retro_input_descriptor kDescriptors[] = {
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Walk up (8)"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Walk down (2)"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Walk left (4)"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Walk right (6)"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Space"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Space"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Esc (leave)"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Esc (leave)"},
      {0, 0, 0, 0, nullptr},
  };
  environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS,
              const_cast<retro_input_descriptor*>(kDescriptors));
  retro_keyboard_callback keyboard{OnKey};
  environment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  EndGame();
  game = StartGame(info->path, std::move(archive));
  told_width = varnholt::kLogicalWidth;
  told_height = varnholt::kLogicalHeight;
  return true;
}

bool retro_load_game_special(unsigned /*type*/, const retro_game_info* /*info*/,
                             std::size_t /*count*/) {
  return false;
}

void retro_unload_game() { EndGame(); }

// The program from its start again, on the same world.
void retro_reset() {
  if (game == nullptr) return;
  const std::string path = game->path;
  std::optional<varnholt::ArchivedWorld> archive = std::move(game->archive);
  EndGame();
  game = StartGame(path, std::move(archive));
}

void retro_run() {
  if (game == nullptr) return;
  varnholt::FrameInput input;
  if (poll_input != nullptr) poll_input();
  if (input_state != nullptr) {
    for (unsigned id = 0; id <= RETRO_DEVICE_ID_JOYPAD_A; ++id) {
      if (input_state(0, RETRO_DEVICE_JOYPAD, 0, id) != 0) input.pad_buttons |= 1U << id;
    }
  }
  {
    const std::lock_guard lock(keys_mutex);
    input.keys.swap(keys_typed);
  }
  const bool running = game->host->RunFrame(input);
  const varnholt::RetroPicture picture = game->host->TakePicture();
  if (picture.pixels != nullptr) {
    game->last_picture = picture;
    if (picture.width != told_width || picture.height != told_height) {
      // The other screen: its size, within the maximum the front end has.
      told_width = picture.width;
      told_height = picture.height;
      retro_game_geometry geometry = Geometry(picture.width, picture.height);
      if (environment != nullptr) environment(RETRO_ENVIRONMENT_SET_GEOMETRY, &geometry);
    }
  }
  if (show_frame != nullptr) {
    // Unchanged: the front end shows its last frame again, if it can.
    const varnholt::RetroPicture shown =
        picture.pixels != nullptr || can_dupe ? picture : game->last_picture;
    if (shown.pixels != nullptr || can_dupe) {
      show_frame(shown.pixels, static_cast<unsigned>(told_width),
                 static_cast<unsigned>(told_height), static_cast<std::size_t>(told_width) * 4);
    }
  }
  if (!running && !game->shutdown_sent) {
    game->shutdown_sent = true;
    if (environment != nullptr) environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
  }
}

std::size_t retro_serialize_size() { return 0; }
bool retro_serialize(void* /*data*/, std::size_t /*size*/) { return false; }
bool retro_unserialize(const void* /*data*/, std::size_t /*size*/) { return false; }
void retro_cheat_reset() {}
void retro_cheat_set(unsigned /*index*/, bool /*enabled*/, const char* /*code*/) {}
unsigned retro_get_region() { return RETRO_REGION_NTSC; }
void* retro_get_memory_data(unsigned /*id*/) { return nullptr; }
std::size_t retro_get_memory_size(unsigned /*id*/) { return 0; }
// NOLINTEND(readability-identifier-naming)

}  // extern "C"
