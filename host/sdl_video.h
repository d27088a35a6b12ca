// SDL's video subsystem for the one window: started with the host's hints,
// refused when SDL could only fall back to a driver that shows nothing.
//
// Implements: the video subsystem alone (a joystick subsystem would wake the
// event wait on its own), SDL's signal handlers off, no screensaver block;
// the offscreen and dummy drivers only when SDL_VIDEODRIVER names them; the
// one line for standard error that says why no window can open and what to
// do; whether the X server offers direct rendering. Lacks: any choice among
// real drivers (SDL's order and SDL_VIDEODRIVER decide).
#pragma once

#include <string>
#include <string_view>

struct SDL_Window;

namespace varnholt {

// Starts SDL's video. On failure nothing is left started and `why` holds the
// line for standard error (no line end).
bool StartVideo(std::string& why);
void StopVideo();

// Whether SDL_VIDEODRIVER (a comma-separated list, as SDL reads it) names
// `driver`, ignoring case.
bool VideoDriverNamed(const char* env_value, std::string_view driver);

// Whether the X server of an x11 window offers direct rendering (DRI2, DRI3
// or NV-GLX): without it any GL is a software rasteriser or indirect.
bool XServerHasDirectRendering(SDL_Window* window);

}  // namespace varnholt
