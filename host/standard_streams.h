// Standard input, output and error as the program finds them at its start.
//
// A program started with descriptor 0, 1 or 2 closed (`<&-`, a careless
// parent) would hand that number to the first file or pipe it opens, and
// then read its own pipe as its keys or write its report into a file of the
// world. OpenClosedStandardStreams puts /dev/null on each closed one before
// anything else is opened, and says which were closed: a closed standard
// input is no input at all, not an empty file of keys.
#pragma once

namespace varnholt {

// What a write to a closed standard output or error does afterwards. The
// engine's report to a closed output is simply not seen; the tool's
// commands promise their output, so a write there fails and the command
// says so with its status.
enum class ClosedOutputs { kWritesVanish, kWritesFail };

struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Call first thing in main, before any file, pipe, thread or library opens
// a descriptor.
ClosedStreams OpenClosedStandardStreams(ClosedOutputs outputs = ClosedOutputs::kWritesVanish);

}  // namespace varnholt
