// The X errors that the window's own end can leave behind.
//
// SDL wakes its event wait by sending the window a message through a second
// connection to the X server. When the event that ends the program (the
// prompt's key, the close button) arrives during such a wait, SDL sends that
// wake-up to itself and the program then destroys the window at once; the
// server may take the destroy first and answer the wake-up with BadWindow.
// Xlib's default handler prints such an error and ends the process with exit
// code 1, after a normal end. The error means nothing, as nobody is left to
// wake, so it is dropped; every other X error goes to the handler found.
//
// Implements: the handler installed before SDL's video and put back after.
// Lacks: anything where Xlib is not there (Wayland, no X).
#pragma once

namespace varnholt {

// Call before SDL's video starts: SDL chains to the handler it finds and puts
// it back when it shuts down. Does nothing where Xlib cannot be loaded.
void IgnoreLateWakeUpErrors();

// After SDL_Quit: the handler found by IgnoreLateWakeUpErrors is back.
void RestoreXErrorHandler();

}  // namespace varnholt
