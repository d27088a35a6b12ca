// The machine inside a libretro front end (RetroArch and others): the front
// end owns the loop and calls the core once a frame; the program keeps its
// own loop and its waits, on a stack of its own that the front end's
// thread switches to for the program's turn (host/libretro/turns.h). A wait of the
// program (the idle poll's, the title page's pause, the error prompt's, a
// delay) is the end of its turn: the frame's picture is what the display
// memory holds then.
//
// Time is the front end's frames: the timer ticks 1,193,182 / 65,536 times
// for each 60 frames, so the title page's 91 ticks last 300 frames, five
// seconds at 60 frames a second. Keys come from the front end's keyboard
// events, through the same PC keyboard as the window's, and from the
// RetroPad (host/libretro/retro_pad.h). Standard output is the DOS screen
// the program started on, as in the web page: a report made before the
// display opens is shown there, with its prompt.
//
// The world is read into memory when the host is made (a folder's files by
// host/read_ahead_files.h, an archive's by world_archive.h): the program
// runs on the front end's thread, which a read that waits on a FIFO or a
// device must never hold.
//
// The picture is the screen at its own size: the text page's 640 x 400
// pixels, the plane's 320 x 200, converted as the window converts it (the
// front end scales it, as the window's renderer does). The picture stays
// the core's between frames, so a step converts only the 8 x 8 squares of
// the plane it changed, as the window's drawing on its surface does.
//
// Implements: the Host interface, the frame's input, the frame's picture
// in XRGB8888 converted only when it changed, the end on request. Lacks: redirected standard input,
// sound, the mouse.
#pragma once

#include <array>
#include <bitset>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/layout.h"
#include "host/dos_screen.h"
#include "host/files.h"
#include "host/frame.h"
#include "host/host.h"
#include "host/libretro/retro_pad.h"
#include "host/libretro/turns.h"
#include "host/memory_files.h"
#include "host/pc_keyboard.h"
#include "host/type_ahead.h"
#include "host/window_scale.h"

namespace varnholt {

// A key of the front end's keyboard callback.
struct RetroKeyEvent {
  bool down = false;
  unsigned keycode = 0;         // RETROK_*
  char32_t character = 0;       // what the layout types with it, 0 for none
  std::uint16_t modifiers = 0;  // RETROKMOD_*
};

// What the front end read for one frame.
struct FrameInput {
  std::uint32_t pad_buttons = 0;  // bit n: RETRO_DEVICE_ID_JOYPAD n held
  std::vector<RetroKeyEvent> keys;
};

// A frame's picture: XRGB8888 (the ARGB colours of frame.h as they
// stand), rows of `width` pixels.
struct RetroPicture {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

class LibretroHost final : public Host {
 public:
  static constexpr std::uint64_t kFramesPerSecond = 60;
  // The longest the world's files take to read when the host is made (a
  // FIFO or a device gives what came by then).
  static constexpr std::chrono::milliseconds kReadBudget{1000};
  // The most read of the map file: all LoadMap reads of it, a memory
  // image's 7-byte header and the map buffer (checked against the format
  // by the core).
  static constexpr std::size_t kMapFileBytes = 7 + kMapBufferBytes;
  // The most read of a picture file: an archive entry's bound.
  static constexpr std::size_t kPictureFileBytes = std::size_t{16} << 20U;

  // Files are read from `directory`, now; the map file the program opens
  // is `map_name` there (the content the user chose, whatever its name),
  // the other files are matched as the engine matches them.
  LibretroHost(const std::string& directory, std::string map_name);
  // Files are read from `files` in memory (a world unpacked from an
  // archive); the map file is `map_name` among them.
  LibretroHost(MemoryFiles::Entries files, std::string map_name);
  LibretroHost(const LibretroHost&) = delete;
  LibretroHost& operator=(const LibretroHost&) = delete;
  // Ends the program if it still runs (Close).
  ~LibretroHost() override;

  // --- The front end's side ---------------------------------------------------
  // Makes the program's stack; it first runs in the first frame.
  void Start(std::function<void()> program);
  // One frame: the frame's input into the keyboard, the program's turn if
  // it waits for something that came. Returns false once the program has
  // ended.
  bool RunFrame(const FrameInput& input);
  // The frame's picture, or one of no pixels when it is the last one
  // given unchanged (the front end shows that one again).
  RetroPicture TakePicture();
  // Ends the program as the window's close button would: its last turn.
  void Close();
  [[nodiscard]] bool Ended() const { return turns_.Ended(); }
  // What the program wrote to standard output (the error report).
  [[nodiscard]] const std::string& Transcript() const { return transcript_; }
  // Each line of standard output as it is written, for the front end's log.
  void SetLineSink(std::function<void(const std::string&)> sink) { line_sink_ = std::move(sink); }
  [[nodiscard]] std::uint64_t Frame() const { return frame_; }
  // The turns the program had: a frame with nothing for it gives none.
  [[nodiscard]] std::uint64_t TurnsGiven() const { return turns_given_; }

  // --- Host (the program's turn) -----------------------------------------------
  [[nodiscard]] bool StdinRedirected() const override { return false; }
  [[nodiscard]] bool StdoutRedirected() const override { return false; }
  void WriteStdout(std::uint8_t byte) override;
  bool OpenDisplay(const DisplayMemory& memory) override;
  [[nodiscard]] bool DisplayOpen() const override { return memory_ != nullptr; }
  void CloseDisplay() override { memory_ = nullptr; }
  void Present() override {}  // the frame shows the memory when the turn ends
  std::optional<KeyWord> TakeKey() override;
  void WaitForEvent() override;
  std::optional<std::uint8_t> ReadStdinByte() override { return std::nullopt; }
  void DiscardTypeAhead() override { buffer_.Clear(); }
  std::uint64_t TickCount() override;
  void WaitForKeyDown(std::optional<std::uint64_t> until_tick) override;
  void Delay(unsigned milliseconds) override;
  void WaitForPromptKey() override;
  OpenResult OpenFile(std::string_view name) override;
  ReadResult ReadFile(int handle, std::span<std::byte> buffer) override;
  void CloseFile(int handle) override { files_->Close(handle); }
  void CloseAllFiles() override { files_->CloseAll(); }
  void RestoreMachine() override {}
  [[noreturn]] void Exit(int code) override;

 private:
  [[nodiscard]] std::uint64_t NowNs() const;
  void KeyEvent(const RetroKeyEvent& event);
  void PadKey(const RetroPadKey& key);
  // The end of the program's turn, until input comes or `until_ns` is
  // reached; ends the program when the front end asks.
  void EndTurn(std::optional<std::uint64_t> until_ns = std::nullopt);
  void CheckEndRequest();
  // Converts the display memory (or the DOS screen) when it changed since
  // the picture was last made.
  void UpdatePicture();
  // One changed part of the plane into the picture and into the plane as
  // pictured.
  void ConvertPart(const IndexRect& part);
  // The squares compared, as the window compares them on its surface.
  static constexpr int kChangeSquare = 8;

  Turns turns_;
  std::unique_ptr<Files> files_;
  const std::string map_name_;
  DosScreen dos_;
  std::string transcript_;
  std::string line_;
  std::function<void(const std::string&)> line_sink_;

  // Written by the front end between the program's turns.
  TypeAheadBuffer buffer_;
  PcKeyboard keyboard_;
  RetroPadKeys pad_;
  std::uint64_t key_downs_ = 0;
  std::uint64_t frame_ = 0;       // the frames run so far; the clock
  std::uint64_t frame_seen_ = 0;  // the clock as the program sees it
  std::uint64_t inputs_ = 0;      // key events and pad keys so far
  std::uint64_t turns_given_ = 0;
  std::bitset<512> keys_held_;  // by RETROK_*, for the repeats

  // Written by the program at the end of its turn.
  std::optional<std::uint64_t> wake_at_ns_;
  std::uint64_t inputs_seen_ = 0;  // the inputs at the end of its last turn

  bool end_requested_ = false;  // by Close

  const DisplayMemory* memory_ = nullptr;
  // The colour registers' table, made again only when they change (a walk
  // never changes them).
  std::array<std::uint8_t, std::size_t{256} * 3> table_palette_{};
  ColourTable colours_{};
  bool colours_made_ = false;
  std::vector<std::uint32_t> picture_;  // room for the larger screen
  // The plane as the picture shows it, while the picture shows the plane:
  // a step then converts only the squares it changed.
  bool plane_pictured_ = false;
  std::array<std::uint8_t, DisplayMemory::kPlaneBytes> pictured_plane_{};
  std::vector<IndexRect> changed_;
  int picture_width_ = 0;
  int picture_height_ = 0;
  // What the picture shows: the display or the DOS screen, its mode and
  // version.
  bool pictured_display_ = false;
  std::int16_t pictured_mode_ = -1;
  std::uint64_t pictured_version_ = ~std::uint64_t{0};
  bool picture_fresh_ = false;  // made since the front end last took it
};

}  // namespace varnholt
