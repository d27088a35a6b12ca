// Reads numbers from text files through numbered slots in the Machine: OpenForInput claims a slot,
// ReadNumber takes items from it and CloseFile frees it. Each ReadNumber puts a short-lived
// FileSource over the slot, from which CollectItem gathers the text of one item, and converts that
// to the target's type. Buffer and position stay in the slot, so the next call goes on where the
// last one stopped. Failures go to StopWithError with the caller's CallSite.
#define VARNHOLT_CODE_UNIT 0x0013

#include "assets/file_services.h"

#include <array>
#include <cstddef>

#include "base/error_numbers.h"
#include "console/ending.h"
#include "console/machine.h"
#include "format/layout.h"
#include "format/number_reader.h"

namespace varnholt {
namespace {

bool InRange(int file_number) { return file_number >= 1 && file_number <= kHighestFileNumber; }

InputFile& OpenFileFor(Machine& machine, int file_number, const CallSite& where) {
  // The index below is not checked again, so this relies on StopWithError not returning.
  if (!InRange(file_number)) StopWithError(machine, kBadFileNameOrNumber, where);
  InputFile& file = machine.Files[static_cast<std::size_t>(file_number)];
  if (!file.open) StopWithError(machine, kBadFileNameOrNumber, where);
  return file;
}

// The characters of an open file, refilling its buffer as they are taken.
class FileSource {
 public:
  FileSource(Machine& machine, InputFile& file, const CallSite& where)
      : machine_(machine), file_(file), where_(where) {}

  int Peek() {
    if (file_.ended) return kEndOfInput;
    // A fresh slot has position and filled both 0, so the first Peek after opening reads the file
    // too.
    if (file_.position == file_.filled && !Refill()) return kEndOfInput;
    const auto byte = static_cast<std::uint8_t>(file_.buffer[file_.position]);
    // The mark ends the file even when bytes follow it; it is never skipped, and ended makes the
    // end permanent.
    if (byte == kEndOfFileMark) {
      file_.ended = true;
      return kEndOfInput;
    }
    return byte;
  }
  // Moves only over a character already in the buffer, so Peek has to come first.
  void Skip() {
    if (!file_.ended && file_.position < file_.filled) ++file_.position;
  }

 private:
  bool Refill() {
    const ReadResult got = machine_.host.ReadFile(file_.handle, file_.buffer);
    if (got.error != 0) {
      StopWithError(machine_,
                    got.error == kPermissionDenied ? kPermissionDenied : kPathFileAccessError,
                    where_);
    }
    file_.position = 0;
    file_.filled = got.count;
    // A read of no bytes without an error is the end of the file.
    if (got.count == 0) file_.ended = true;
    return got.count != 0;
  }

  Machine& machine_;
  InputFile& file_;
  const CallSite& where_;
};

Conversion ReadItem(Machine& machine, int file_number, const CallSite& where) {
  FileSource source(machine, OpenFileFor(machine, file_number, where), where);
  const std::optional<std::string> item = CollectItem(source);
  if (!item) StopWithError(machine, kInputPastEnd, where);
  const Conversion number = ConvertItem(*item);
  if (number.error != 0) StopWithError(machine, number.error, where);
  return number;
}

}  // namespace

void OpenForInput(Machine& machine, std::string_view name, int file_number, CallSite where) {
  if (!InRange(file_number)) StopWithError(machine, kBadFileNameOrNumber, where);
  InputFile& file = machine.Files[static_cast<std::size_t>(file_number)];
  if (file.open) StopWithError(machine, kFileAlreadyOpen, where);
  const OpenResult opened = machine.host.OpenFile(name);
  // The slot is changed only after this check, so a failed open leaves it free.
  if (opened.error != 0) StopWithError(machine, opened.error, where);
  file.open = true;
  file.ended = false;
  file.handle = opened.handle;
  file.position = 0;
  file.filled = 0;
}

void ReadNumber(Machine& machine, int file_number, float& target, CallSite where) {
  const StoredSingle stored = StoreSingle(ReadItem(machine, file_number, where).value);
  // Checked before the assignment, so a number that does not fit leaves target as it was.
  if (stored.error != 0) StopWithError(machine, stored.error, where);
  target = stored.value;
}

void ReadNumber(Machine& machine, int file_number, std::int16_t& target, CallSite where) {
  const StoredWord stored = StoreWord(ReadItem(machine, file_number, where).value);
  if (stored.error != 0) StopWithError(machine, stored.error, where);
  target = stored.value;
}

void CloseFile(Machine& machine, int file_number, CallSite where) {
  if (!InRange(file_number)) StopWithError(machine, kBadFileNameOrNumber, where);
  InputFile& file = machine.Files[static_cast<std::size_t>(file_number)];
  // Makes a second close harmless; a number out of range is still an error.
  if (!file.open) return;
  machine.host.CloseFile(file.handle);
  file.open = false;
  file.handle = -1;
}

}  // namespace varnholt
