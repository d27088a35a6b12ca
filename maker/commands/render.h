// render, record and world-png: the exact screens the engine draws, as
// pictures, each written through Outputs.
#pragma once

#include <string>

namespace varnholt::tool {

// The largest --scale: each pixel drawn N x N.
inline constexpr int kMostScale = 16;

struct RenderOptions {
  std::string dir = ".";
  std::string at;
  std::string keys;
  std::string output;
  int scale = 1;
  bool stop_before_error = false;
};

struct RecordOptions {
  std::string dir = ".";
  std::string keys;
  std::string output;
  int scale = 1;
  int delay_ms = 150;
  bool stop_before_error = false;
};

struct WorldPngOptions {
  std::string dir = ".";
  std::string output;
  bool cells = false;
};

// The screen at --at, or after --keys from the start, or the first one,
// as an indexed PNG. A walk that reaches an error writes the screen with
// the engine's report and ends with status 1 (ExitStatus).
void Render(const RenderOptions& o);
// A walk as an animated GIF, one frame per redraw.
void Record(const RecordOptions& o);
// The whole world with its tiles, or with `cells` one pixel per cell.
void WorldPng(const WorldPngOptions& o);

}  // namespace varnholt::tool
