// The 320 x 200, 256-colour graphics plane and its image blocks.
#pragma once

#include <cstdint>
#include <span>

#include "base/call_site.h"
#include "console/machine.h"

namespace varnholt {

// How an image pixel p combines with the plane pixel d under it.
enum class PutAction : std::uint8_t {
  Or = 0,      // d | p
  And = 1,     // d & p
  Invert = 2,  // ~p
  Copy = 3,    // p
  Xor = 4,     // d ^ p
};

// Entering mode 13: plane cleared, graphics state reset, default palette.
// Called by SetScreenMode.
void EnterMode13(Machine& machine);

// Draws the image block whose words run from block.front() to the end of
// the array that holds it. x and y go to the nearest integers, halves to
// even. Stops with error 5 in the text mode, or when the picture does not lie
// wholly inside the clip rectangle or claims more bytes than its array holds.
void PutImage(Machine& machine, float x, float y, std::span<const std::int16_t> block,
              PutAction action, CallSite where = CallSite::Here(VARNHOLT_CODE_UNIT));

}  // namespace varnholt
