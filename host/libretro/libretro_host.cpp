#include "host/libretro/libretro_host.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "format/layout.h"
#include "format/world_names.h"
#include "host/libretro/retro_keys.h"
#include "host/read_ahead_files.h"
#include "host/timer.h"

namespace varnholt {
namespace {

constexpr std::uint64_t kNsPerMs = 1'000'000;

bool IsMapName(std::string_view name) {
  return SameNameIgnoringCase(name, kWorldFiles[kMapFileIndex]);
}

// The world's files in `directory`, read now: the map by its own name, the
// others by the engine's names.
std::unique_ptr<Files> ReadWorld(const std::string& directory, const std::string& map_name) {
  std::vector<ReadAheadFiles::Wanted> wanted;
  wanted.push_back({map_name, LibretroHost::kMapFileBytes});
  for (std::size_t i = 0; i < kWorldFiles.size(); ++i) {
    if (i != kMapFileIndex) {
      wanted.push_back({std::string(kWorldFiles[i]), LibretroHost::kPictureFileBytes});
    }
  }
  return std::make_unique<ReadAheadFiles>(directory, wanted, LibretroHost::kReadBudget);
}

}  // namespace

LibretroHost::LibretroHost(const std::string& directory, std::string map_name)
    : files_(ReadWorld(directory, map_name)), map_name_(std::move(map_name)) {}

LibretroHost::LibretroHost(MemoryFiles::Entries files, std::string map_name)
    : files_(std::make_unique<MemoryFiles>(std::move(files))), map_name_(std::move(map_name)) {}

LibretroHost::~LibretroHost() { Close(); }

// --- The front end's side --------------------------------------------------

void LibretroHost::Start(std::function<void()> program) {
  turns_.Start([program = std::move(program)] {
    try {
      program();
    } catch (const ProgramExit&) {
      // An end outside the run's own handler (an end requested before it
      // installed one): the program has ended all the same.
    }
  });
}

std::uint64_t LibretroHost::NowNs() const {
  // 1e9 / 60 nanoseconds a frame, exactly: 50,000,000 / 3.
  static_assert(kFramesPerSecond == 60);
  return frame_seen_ * 50'000'000 / 3;
}

bool LibretroHost::RunFrame(const FrameInput& input) {
  ++frame_;
  if (!turns_.Started() || turns_.Ended()) return false;
  // The program waits: its state is the front end's until the next turn.
  frame_seen_ = frame_;
  const std::uint64_t now = NowNs();
  for (const RetroKeyEvent& key : input.keys) KeyEvent(key);
  for (const RetroPadKey& key : pad_.Update(input.pad_buttons, now)) PadKey(key);
  const bool due = wake_at_ns_ && now >= *wake_at_ns_;
  if (turns_given_ != 0 && inputs_ == inputs_seen_ && !due && !end_requested_) return true;
  ++turns_given_;
  return turns_.Give() != Turns::Outcome::kEnded;
}

void LibretroHost::KeyEvent(const RetroKeyEvent& event) {
  // A character alone (the second of a composed pair) is no key.
  if (event.keycode == 0) return;
  ++inputs_;
  if (event.down) ++key_downs_;  // every key going down ends the title's pause
  const std::optional<PcKey> key = PcKeyOfRetroKey(event.keycode);
  if (!key) return;
  const PcShiftState state = ShiftStateOfRetro(event.modifiers);
  const bool held = event.keycode < keys_held_.size() && keys_held_[event.keycode];
  if (event.keycode < keys_held_.size()) keys_held_[event.keycode] = event.down;
  const std::optional<KeyWord> word = event.down
                                          ? keyboard_.KeyDown(*key, state, held, event.character)
                                          : keyboard_.KeyUp(*key, state);
  if (word) buffer_.Put(*word);  // dropped when the buffer is full
}

void LibretroHost::PadKey(const RetroPadKey& key) {
  ++inputs_;
  if (key.down) ++key_downs_;
  if (const auto word = keyboard_.PadKey(key.key, key.down, key.repeat)) buffer_.Put(*word);
}

void LibretroHost::UpdatePicture() {
  const bool display = memory_ != nullptr;
  const std::uint64_t version = display ? memory_->version : dos_.Version();
  const std::int16_t mode = display ? memory_->mode : std::int16_t{0};
  if (display == pictured_display_ && version == pictured_version_ && mode == pictured_mode_) {
    return;
  }
  picture_.resize(std::size_t{kLogicalWidth} * kLogicalHeight);
  if (display && mode == 13) {
    bool whole = !plane_pictured_;
    if (!colours_made_ || memory_->palette != table_palette_) {
      colours_ = MakeColourTable(memory_->palette);
      table_palette_ = memory_->palette;
      colours_made_ = true;
      whole = true;
    }
    if (whole) {
      ConvertPlane(memory_->plane, colours_, picture_.data(), kPlaneWidth);
      pictured_plane_ = memory_->plane;
      plane_pictured_ = true;
    } else {
      ChangedRects(pictured_plane_.data(), memory_->plane.data(), kPlaneWidth, kPlaneHeight,
                   kChangeSquare, changed_);
      for (const IndexRect& part : changed_) ConvertPart(part);
    }
    picture_width_ = kPlaneWidth;
    picture_height_ = kPlaneHeight;
  } else {
    RenderTextPage(display ? memory_->text : dos_.Text(), picture_.data(), kLogicalWidth);
    plane_pictured_ = false;
    picture_width_ = kLogicalWidth;
    picture_height_ = kLogicalHeight;
  }
  pictured_display_ = display;
  pictured_version_ = version;
  pictured_mode_ = mode;
  picture_fresh_ = true;
}

void LibretroHost::ConvertPart(const IndexRect& part) {
  ConvertPlaneArea(memory_->plane, colours_, part, picture_.data(), kPlaneWidth);
  // What the picture now shows of the plane, for the next step's changes.
  const auto first = static_cast<std::size_t>(part.first_column);
  const auto count = static_cast<std::size_t>(part.end_column - part.first_column);
  for (int r = part.first_row; r < part.end_row; ++r) {
    const std::size_t at = static_cast<std::size_t>(r) * kPlaneWidth + first;
    std::memcpy(pictured_plane_.data() + at, memory_->plane.data() + at, count);
  }
}

RetroPicture LibretroHost::TakePicture() {
  UpdatePicture();  // after the program's end: the screen it went back to
  if (!picture_fresh_) return {};
  picture_fresh_ = false;
  return {picture_.data(), picture_width_, picture_height_};
}

void LibretroHost::Close() {
  end_requested_ = true;
  // A program that never had a turn never runs (Turns' destructor).
  if (turns_given_ == 0) return;
  // Its next wait sees the request and ends it; the end's own waits (a
  // prompt) see it too.
  while (!turns_.Ended()) turns_.Give();
}

// --- The program's side ------------------------------------------------------

void LibretroHost::CheckEndRequest() {
  if (!end_requested_) return;
  RequestEnd();  // the normal end, EndProgram, which exits
  Exit(0);       // no end handler installed: end all the same
}

void LibretroHost::EndTurn(std::optional<std::uint64_t> until_ns) {
  CheckEndRequest();
  wake_at_ns_ = until_ns;
  inputs_seen_ = inputs_;
  UpdatePicture();
  turns_.Yield();
  CheckEndRequest();
}

void LibretroHost::WriteStdout(std::uint8_t byte) {
  dos_.Write(byte);
  transcript_.push_back(static_cast<char>(byte));
  if (byte == '\n' || byte == '\r') {
    if (!line_.empty() && line_sink_) line_sink_(line_);
    line_.clear();
  } else {
    line_.push_back(static_cast<char>(byte));
  }
}

bool LibretroHost::OpenDisplay(const DisplayMemory& memory) {
  memory_ = &memory;
  return true;
}

std::optional<KeyWord> LibretroHost::TakeKey() { return buffer_.Take(); }

void LibretroHost::WaitForEvent() { EndTurn(); }

std::uint64_t LibretroHost::TickCount() { return TicksAt(NowNs()); }

void LibretroHost::WaitForKeyDown(std::optional<std::uint64_t> until_tick) {
  const std::uint64_t downs = key_downs_;  // keys before the call do not count
  const std::optional<std::uint64_t> deadline_ns =
      until_tick ? std::optional{NanosecondsAtTick(*until_tick)} : std::nullopt;
  for (;;) {
    if (key_downs_ != downs) return;
    if (until_tick && TickCount() >= *until_tick) return;
    EndTurn(deadline_ns);
  }
}

void LibretroHost::Delay(unsigned milliseconds) {
  const std::uint64_t until = NowNs() + milliseconds * kNsPerMs;
  while (NowNs() < until) EndTurn(until);
}

void LibretroHost::WaitForPromptKey() {
  buffer_.Clear();  // keys typed ahead of the prompt do not count
  while (buffer_.Empty()) EndTurn();
  buffer_.Clear();  // the key is read and discarded
}

OpenResult LibretroHost::OpenFile(std::string_view name) {
  CheckEndRequest();
  return files_->Open(IsMapName(name) && !map_name_.empty() ? std::string_view(map_name_) : name);
}

ReadResult LibretroHost::ReadFile(int handle, std::span<std::byte> buffer) {
  CheckEndRequest();
  const ReadResult got = files_->Read(handle, buffer);
  CheckEndRequest();
  return got;
}

void LibretroHost::Exit(int code) { throw ProgramExit{code}; }

}  // namespace varnholt
