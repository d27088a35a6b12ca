// The mailbox's wake-up: the condition for a thread waiting without a
// window, SDL's event queue for one waiting in SDL_WaitEvent.
// Implements: the wake-up for both kinds of waiter. Lacks: any data of its
// own beyond the mailbox's fields.
#include "host/sdl_mailbox.h"

#include <SDL_events.h>

namespace varnholt {

void Mailbox::Wake() {
  changed.notify_all();
  if (wake_event != 0) {
    SDL_Event event{};
    event.type = wake_event;
    SDL_PushEvent(&event);
  }
}

}  // namespace varnholt
