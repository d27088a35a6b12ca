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

struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Call first thing in main, before any file, pipe, thread or library opens
// a descriptor.
ClosedStreams OpenClosedStandardStreams();

}  // namespace varnholt
