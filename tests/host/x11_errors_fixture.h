// X errors provoked on purpose (x11_errors_fixture.cpp), for the tests of
// the handler that drops the error of SDL's late wake-up.
#pragma once

#include <functional>
#include <optional>

namespace varnholt {

struct XErrorCounts {
  int send_event = 0;  // BadWindow for a SendEvent
  int map_window = 0;  // BadWindow for a MapWindow
  int other = 0;
  bool recorder_back = false;  // the recording handler was current again at the end
};

// Installs a handler that records X errors, then runs `install`. A window
// is made and destroyed on one connection; a second connection then sends it
// a client message, as SDL's wake-up does, and maps it. `remove` runs, and
// the handler found at the start is put back. The counts are what reached
// the recording handler. nullopt where Xlib or the display cannot be had.
std::optional<XErrorCounts> ProvokeBadWindowErrors(const std::function<void()>& install,
                                                   const std::function<void()>& remove);

}  // namespace varnholt
