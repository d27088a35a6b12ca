// The terminal before the window exists. Implements: raw reads of one byte,
// the flush of type-ahead, restoring the settings of the start. Lacks: any
// terminal output of its own.
#include "host/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varnholt {
namespace {

constexpr int kStdin = 0;

bool SetSettings(const termios& settings) {
  while (tcsetattr(kStdin, TCSANOW, &settings) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

termios RawSettings(const termios& settings) {
  termios raw = settings;
  // Every key arrives as its byte: no echo, no line editing, no signal keys
  // (Ctrl+C is 3), no flow control (Ctrl+S is 19), Enter is 13.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

Terminal::Terminal() {
  recorded_ = isatty(kStdin) == 1 && tcgetattr(kStdin, &recorded_settings_) == 0;
}

Terminal::~Terminal() { Restore(); }

void Terminal::Restore() {
  if (!recorded_) return;
  termios current{};
  if (tcgetattr(kStdin, &current) == 0 && SameSettings(current, recorded_settings_)) return;
  SetSettings(recorded_settings_);
}

std::optional<std::uint8_t> Terminal::ReadKey(int wake_fd) {
  termios before{};
  if (isatty(kStdin) != 1 || tcgetattr(kStdin, &before) != 0) return std::nullopt;
  tcflush(kStdin, TCIFLUSH);
  if (!SetSettings(RawSettings(before))) return std::nullopt;

  std::optional<std::uint8_t> key;
  for (;;) {
    pollfd fds[2] = {{kStdin, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    if (fds[0].revents == 0) continue;
    std::uint8_t byte = 0;
    const ssize_t count = read(kStdin, &byte, 1);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count == 1) key = byte;
    break;
  }
  SetSettings(before);
  return key;
}

}  // namespace varnholt
