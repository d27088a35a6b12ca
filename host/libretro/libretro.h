// The part of the libretro API (version 1, RETRO_API_VERSION 1) that the
// varnholt core uses: the entry points a front end such as RetroArch calls,
// the callbacks it hands the core, and the numbers of the environment
// commands, devices, buttons, keys and formats, written from the API's
// documentation with the values the API fixes. Debian ships no development
// package for it; the libretro API itself is MIT-licensed.
//
// Implements: the structs and callback types of a software-rendered core
// with fixed-size content paths, the RetroPad and the keyboard. Lacks:
// hardware rendering, audio callbacks beyond their types, core options,
// disk control, subsystems, memory maps (the core uses none).
#pragma once

#include <cstddef>
#include <cstdint>

// NOLINTBEGIN(readability-identifier-naming, modernize-*)
extern "C" {

inline constexpr unsigned RETRO_API_VERSION = 1;

// --- Devices and their inputs ---------------------------------------------
inline constexpr unsigned RETRO_DEVICE_NONE = 0;
inline constexpr unsigned RETRO_DEVICE_JOYPAD = 1;
inline constexpr unsigned RETRO_DEVICE_KEYBOARD = 3;

inline constexpr unsigned RETRO_DEVICE_ID_JOYPAD_B = 0;  // the south face button
inline constexpr unsigned RETRO_DEVICE_ID_JOYPAD_Y = 1;
inline constexpr unsigned RETRO_DEVICE_ID_JOYPAD_SELECT = 2;
inline constexpr unsigned RETRO_DEVICE_ID_JOYPAD_START = 3;
inline constexpr unsigned RETRO_DEVICE_ID_JOYPAD_UP = 4;
inline constexpr unsigned RETRO_DEVICE_ID_JOYPAD_DOWN = 5;
inline constexpr unsigned RETRO_DEVICE_ID_JOYPAD_LEFT = 6;
inline constexpr unsigned RETRO_DEVICE_ID_JOYPAD_RIGHT = 7;
inline constexpr unsigned RETRO_DEVICE_ID_JOYPAD_A = 8;  // the east face button

inline constexpr unsigned RETRO_REGION_NTSC = 0;
inline constexpr unsigned RETRO_MEMORY_SAVE_RAM = 0;

// --- Environment commands ------------------------------------------------------
inline constexpr unsigned RETRO_ENVIRONMENT_GET_CAN_DUPE = 3;       // bool*
inline constexpr unsigned RETRO_ENVIRONMENT_SHUTDOWN = 7;           // nullptr
inline constexpr unsigned RETRO_ENVIRONMENT_SET_PIXEL_FORMAT = 10;  // const retro_pixel_format*
inline constexpr unsigned RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS =
    11;  // const retro_input_descriptor*
inline constexpr unsigned RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK =
    12;  // const retro_keyboard_callback*
inline constexpr unsigned RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME = 18;  // const bool*
inline constexpr unsigned RETRO_ENVIRONMENT_GET_LOG_INTERFACE = 27;    // retro_log_callback*
inline constexpr unsigned RETRO_ENVIRONMENT_SET_GEOMETRY = 37;         // const retro_game_geometry*

enum retro_pixel_format {
  RETRO_PIXEL_FORMAT_0RGB1555 = 0,
  RETRO_PIXEL_FORMAT_XRGB8888 = 1,
  RETRO_PIXEL_FORMAT_RGB565 = 2,
  RETRO_PIXEL_FORMAT_UNKNOWN = 0x7fffffff
};

enum retro_log_level {
  RETRO_LOG_DEBUG = 0,
  RETRO_LOG_INFO = 1,
  RETRO_LOG_WARN = 2,
  RETRO_LOG_ERROR = 3,
  RETRO_LOG_DUMMY = 0x7fffffff
};

// --- Keys (RETRO_DEVICE_KEYBOARD and the keyboard callback) ---------------------
// SDL 1.2's key symbols: the printable keys by their unshifted US character.
enum retro_key {
  RETROK_UNKNOWN = 0,
  RETROK_BACKSPACE = 8,
  RETROK_TAB = 9,
  RETROK_CLEAR = 12,
  RETROK_RETURN = 13,
  RETROK_PAUSE = 19,
  RETROK_ESCAPE = 27,
  RETROK_SPACE = 32,
  RETROK_EXCLAIM = 33,
  RETROK_QUOTEDBL = 34,
  RETROK_HASH = 35,
  RETROK_DOLLAR = 36,
  RETROK_AMPERSAND = 38,
  RETROK_QUOTE = 39,
  RETROK_LEFTPAREN = 40,
  RETROK_RIGHTPAREN = 41,
  RETROK_ASTERISK = 42,
  RETROK_PLUS = 43,
  RETROK_COMMA = 44,
  RETROK_MINUS = 45,
  RETROK_PERIOD = 46,
  RETROK_SLASH = 47,
  RETROK_0 = 48,
  RETROK_9 = 57,
  RETROK_COLON = 58,
  RETROK_SEMICOLON = 59,
  RETROK_LESS = 60,
  RETROK_EQUALS = 61,
  RETROK_GREATER = 62,
  RETROK_QUESTION = 63,
  RETROK_AT = 64,
  RETROK_LEFTBRACKET = 91,
  RETROK_BACKSLASH = 92,
  RETROK_RIGHTBRACKET = 93,
  RETROK_CARET = 94,
  RETROK_UNDERSCORE = 95,
  RETROK_BACKQUOTE = 96,
  RETROK_a = 97,
  RETROK_z = 122,
  RETROK_LEFTBRACE = 123,
  RETROK_BAR = 124,
  RETROK_RIGHTBRACE = 125,
  RETROK_TILDE = 126,
  RETROK_DELETE = 127,
  RETROK_KP0 = 256,
  RETROK_KP9 = 265,
  RETROK_KP_PERIOD = 266,
  RETROK_KP_DIVIDE = 267,
  RETROK_KP_MULTIPLY = 268,
  RETROK_KP_MINUS = 269,
  RETROK_KP_PLUS = 270,
  RETROK_KP_ENTER = 271,
  RETROK_KP_EQUALS = 272,
  RETROK_UP = 273,
  RETROK_DOWN = 274,
  RETROK_RIGHT = 275,
  RETROK_LEFT = 276,
  RETROK_INSERT = 277,
  RETROK_HOME = 278,
  RETROK_END = 279,
  RETROK_PAGEUP = 280,
  RETROK_PAGEDOWN = 281,
  RETROK_F1 = 282,
  RETROK_F10 = 291,
  RETROK_F11 = 292,
  RETROK_F12 = 293,
  RETROK_F15 = 296,
  RETROK_NUMLOCK = 300,
  RETROK_CAPSLOCK = 301,
  RETROK_SCROLLOCK = 302,
  RETROK_RSHIFT = 303,
  RETROK_LSHIFT = 304,
  RETROK_RCTRL = 305,
  RETROK_LCTRL = 306,
  RETROK_RALT = 307,
  RETROK_LALT = 308,
  RETROK_RMETA = 309,
  RETROK_LMETA = 310,
  RETROK_LSUPER = 311,
  RETROK_RSUPER = 312,
  RETROK_MODE = 313,
  RETROK_COMPOSE = 314,
  RETROK_HELP = 315,
  RETROK_PRINT = 316,
  RETROK_SYSREQ = 317,
  RETROK_BREAK = 318,
  RETROK_MENU = 319,
  RETROK_POWER = 320,
  RETROK_EURO = 321,
  RETROK_UNDO = 322,
  RETROK_OEM_102 = 323,
  RETROK_LAST,
  RETROK_DUMMY = 0x7fffffff
};

enum retro_mod {
  RETROKMOD_NONE = 0x0000,
  RETROKMOD_SHIFT = 0x01,
  RETROKMOD_CTRL = 0x02,
  RETROKMOD_ALT = 0x04,
  RETROKMOD_META = 0x08,
  RETROKMOD_NUMLOCK = 0x10,
  RETROKMOD_CAPSLOCK = 0x20,
  RETROKMOD_SCROLLOCK = 0x40,
  RETROKMOD_DUMMY = 0x7fffffff
};

// --- Structs ---------------------------------------------------------------------
struct retro_system_info {
  const char* library_name;
  const char* library_version;
  const char* valid_extensions;  // "bsv": extensions without dots, parted by bars
  bool need_fullpath;            // the core opens the content itself
  bool block_extract;
};

struct retro_game_geometry {
  unsigned base_width;
  unsigned base_height;
  unsigned max_width;
  unsigned max_height;
  float aspect_ratio;  // 0 or less: base_width / base_height
};

struct retro_system_timing {
  double fps;
  double sample_rate;
};

struct retro_system_av_info {
  retro_game_geometry geometry;
  retro_system_timing timing;
};

struct retro_game_info {
  const char* path;
  const void* data;
  std::size_t size;
  const char* meta;
};

struct retro_input_descriptor {
  unsigned port;
  unsigned device;
  unsigned index;
  unsigned id;
  const char* description;  // nullptr ends the array
};

using retro_log_printf_t = void (*)(retro_log_level level, const char* fmt, ...);
struct retro_log_callback {
  retro_log_printf_t log;
};

// Called by the front end, on its own thread, for each key going down or up.
using retro_keyboard_event_t = void (*)(bool down, unsigned keycode, std::uint32_t character,
                                        std::uint16_t key_modifiers);
struct retro_keyboard_callback {
  retro_keyboard_event_t callback;
};

// --- Callbacks the front end hands the core ----------------------------------------
using retro_environment_t = bool (*)(unsigned cmd, void* data);
// data nullptr: the last frame again (when GET_CAN_DUPE says so).
using retro_video_refresh_t = void (*)(const void* data, unsigned width, unsigned height,
                                       std::size_t pitch);
using retro_audio_sample_t = void (*)(std::int16_t left, std::int16_t right);
using retro_audio_sample_batch_t = std::size_t (*)(const std::int16_t* data, std::size_t frames);
using retro_input_poll_t = void (*)();
using retro_input_state_t = std::int16_t (*)(unsigned port, unsigned device, unsigned index,
                                             unsigned id);

}  // extern "C"
// NOLINTEND(readability-identifier-naming, modernize-*)
