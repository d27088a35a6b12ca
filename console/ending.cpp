#define VARNHOLT_CODE_UNIT 0x0023

#include "console/ending.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "base/error_numbers.h"
#include "console/text.h"

namespace varnholt {

namespace {

constexpr std::string_view kModuleName = "VARNHOLT";
constexpr std::string_view kPrompt = "Hit any key to return to system";
// The PC counted 200 x 1,000 steps before the prompt's key wait; a short
// sleep keeps the pause without burning the processor.
constexpr unsigned kPromptDelayMilliseconds = 100;

constexpr std::array<std::pair<ErrorNumber, std::string_view>, 17> kMessages{{
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of memory"},
    {kSubscriptOutOfRange, "Subscript out of range"},
    {kTypeMismatch, "Type mismatch"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad file mode"},
    {kFileAlreadyOpen, "File already open"},
    {kDeviceIoError, "Device I/O error"},
    {kInputPastEnd, "Input past end of file"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
}};

// Where standard output goes. Redirected, it is the file or pipe. On the
// console it is the window once the window is open (the PC drew it at the
// cursor), otherwise the terminal. The report line is also kept on the
// terminal while the window shows it, so it survives the window.
enum class Echo : bool { ConsoleOnly, AlsoTerminal };

void WriteOutput(Machine& m, std::uint8_t byte, Echo copy) {
  Host& host = m.host;
  const bool window = !m.StartUp.output_redirected && host.DisplayOpen();
  if (window) WriteConsoleByte(m, byte);
  if (!window || copy == Echo::AlsoTerminal) host.WriteStdout(byte);
}

void WriteOutput(Machine& m, std::string_view text, Echo copy = Echo::AlsoTerminal) {
  for (const char c : text) WriteOutput(m, static_cast<std::uint8_t>(c), copy);
}

void WriteLineEnd(Machine& m, Echo copy = Echo::AlsoTerminal) { WriteOutput(m, "\r\n", copy); }

void AppendHex4(std::string& out, std::uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

void WriteReport(Machine& m, const ErrorRecord& error) {
  WriteLineEnd(m);
  WriteOutput(m, ErrorReportLine(error));
  WriteLineEnd(m);
}

// Every file still open is closed: the host's handles, and the table's
// numbers are free again.
void CloseEveryFile(Machine& m) {
  m.host.CloseAllFiles();
  for (InputFile& file : m.Files) {
    file.open = false;
    file.handle = -1;
  }
}

// EndProgram from its step 3 on: the display, the hooks, the exit. The
// machine's memory stays as the end found it, for whoever owns the run to
// look at; the monitor goes back to what it showed at start.
[[noreturn]] void FinishEnding(Machine& m) {
  Host& host = m.host;
  if (m.StartUp.display_used) {
    host.CloseDisplay();
    m.StartUp.display_used = false;
  }
  host.RestoreMachine();
  host.Exit(0);
  std::abort();  // Exit does not return; a host that did would end here
}

}  // namespace

std::string_view ErrorMessage(ErrorNumber number) {
  for (const auto& [n, message] : kMessages) {
    if (n == number) return message;
  }
  return "Unprintable error";
}

std::string ErrorReportLine(const ErrorRecord& error) {
  std::string line(ErrorMessage(error.number));
  line += " in ";
  line += "module ";
  line += kModuleName;
  line += " at address ";
  AppendHex4(line, error.segment);
  line += ":";
  AppendHex4(line, error.offset);
  return line;
}

void StartUpSettings(Machine& m) {
  Host& host = m.host;
  m.StartUp = StartUpRecord{};
  m.StartUp.input_redirected = host.StdinRedirected();
  m.StartUp.output_redirected = host.StdoutRedirected();
  host.SetEndRequestHandler([&m] { EndProgram(m); });
}

void OpenDisplayFirstTime(Machine& m, CallSite where) {
  if (!m.host.OpenDisplay(m.Video)) StopWithError(m, kIllegalFunctionCall, where);
  m.StartUp.display_used = true;
}

void EndProgram(Machine& m) {
  CloseEveryFile(m);
  FinishEnding(m);
}

void StopWithError(Machine& m, ErrorNumber number, CallSite where) {
  Host& host = m.host;
  const FailingAddress address = AddressOf(where);
  m.LastError = ErrorRecord{number, address.segment, address.offset};
  WriteReport(m, *m.LastError);
  CloseEveryFile(m);
  if (!m.StartUp.input_redirected && !m.StartUp.output_redirected) {
    WriteLineEnd(m, Echo::ConsoleOnly);
    WriteOutput(m, kPrompt, Echo::ConsoleOnly);
    host.Delay(kPromptDelayMilliseconds);
    host.WaitForPromptKey();
    WriteLineEnd(m, Echo::ConsoleOnly);
  }
  FinishEnding(m);
}

}  // namespace varnholt
