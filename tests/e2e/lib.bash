# Shared pieces of the end-to-end tests: a private X server, the engine on a
# pseudo-terminal, screenshots compared with the scripted host's frames.
# Sourced by the tests; $build and $src must be set.

set -euo pipefail

work=$(mktemp -d /tmp/varnholt-e2e.XXXXXX)

# In the sanitizer build the whole program runs with leak checking off: the
# X, GL and D-Bus libraries that SDL loads and unloads leave allocations
# behind that no suppression can name once they are unloaded. Our own code
# is leak-checked by the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb_pid=
engine_pid=
runner_pid=

cleanup() {
  if [ -n "$engine_pid" ]; then
    # A test that failed may have left it stopped, or it may not end: TERM,
    # then KILL after a while.
    kill -CONT "$engine_pid" 2>/dev/null || true
    kill "$engine_pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$engine_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$engine_pid" 2>/dev/null || true
  fi
  [ -n "$runner_pid" ] && wait "$runner_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${KEEP_E2E:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

start_x() {
  # Xvfb picks a free display itself; a server starting at the same moment
  # elsewhere may take the same one, and the loser exits: start again then.
  local attempt
  for attempt in 1 2 3; do
    : >"$work/display"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -s "$work/display" ] && break
      sleep 0.1
    done
    exec 3>&-
    sleep 0.3
    [ -s "$work/display" ] && kill -0 "$xvfb_pid" 2>/dev/null && break
    xvfb_pid=
  done
  [ -n "$xvfb_pid" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# A copy of the demo world, the engine's current directory.
make_world() {
  mkdir -p "$work/world"
  cp "$src"/world/map.bsv "$src"/world/*.til "$src"/world/man.* "$work/world/"
}

# Starts build/varnholt in $work/world on a pseudo-terminal.
start_engine() {
  start_command "$build/varnholt"
}

# Starts a command in $work/world on a pseudo-terminal, as start_engine
# starts the engine.
start_command() {  # command...
  export PTY_CHILD_PID_FILE="$work/engine.pid"
  (cd "$work/world" && python3 "$src/tests/e2e/pty_run.py" "$work/terminal.out" \
    "$@" >"$work/runner.out") &
  runner_pid=$!
  # Generous, as wait_window is: python and the program start slowly on a
  # loaded machine.
  for _ in $(seq 300); do
    [ -s "$work/engine.pid" ] && break
    sleep 0.05
  done
  engine_pid=$(cat "$work/engine.pid")
}

window_id() {
  xdotool search --sync --onlyvisible --name '^varnholt$' 2>/dev/null | head -n1
}

# The window named by the pattern $window_name, the program's by default.
wait_window() {
  local id=
  # Generous: a loaded CI machine with a software renderer starts slowly.
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "${window_name:-^varnholt\$}" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then
    local alive=no
    [ -n "$engine_pid" ] && kill -0 "$engine_pid" 2>/dev/null && alive=yes
    fail "${case_name:-}: no window appeared (engine running: $alive; runner: $(tr '\n' ' ' <"$work/runner.out" 2>/dev/null); terminal: $(od -c "$work/terminal.out" 2>/dev/null | head -5))"
  fi
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  echo "$id"
}

# Waits for the engine to end; sets $engine_exit and $engine_termios.
wait_engine() {
  wait "$runner_pid" || true
  runner_pid=
  engine_exit=$(sed -n 's/^exit=//p' "$work/runner.out")
  engine_termios=$(sed -n 's/^termios=//p' "$work/runner.out")
  engine_pid=
}

numlock_on() { xset q | grep -q 'Num Lock: *on'; }

set_numlock() {  # on | off
  local want=$1
  if { [ "$want" = on ] && ! numlock_on; } || { [ "$want" = off ] && numlock_on; }; then
    xdotool key 77
  fi
  sleep 0.1
  if [ "$want" = on ]; then numlock_on || fail "NumLock stays off"; else ! numlock_on || fail "NumLock stays on"; fi
}

# Keys by X keycode, so that the keypad keys are sent as they are and
# xdotool does not switch NumLock around them.
press() { xdotool key "$@"; }  # a single digit would be a key name: use names or two-digit codes

# The frame the scripted host draws for the same keys.
expected_frame() {  # name keys|--title
  "$build/tools/framedump/framedump" "$work/world" "$work/$1.expected.ppm" "$2"
}

# A screenshot of the window scaled back to the logical 640 x 400, as
# $work/NAME.ppm; fails quietly (status 1) when the window cannot be read.
logical_shot() {  # window name
  local id=$1 name=$2
  rm -f "$work/$name.png"
  # import can hang on a window that goes away while it reads it.
  timeout 10 import -window "$id" "$work/$name.png" 2>/dev/null || return 1
  [ -s "$work/$name.png" ] || return 1
  local geometry
  geometry=$(identify -format '%w %h' "$work/$name.png") || return 1
  local w=${geometry% *} h=${geometry#* }
  local scale=$(( w / 640 < h / 400 ? w / 640 : h / 400 ))
  [ "$scale" -ge 1 ] || return 1
  local ox=$(( (w - 640 * scale) / 2 )) oy=$(( (h - 400 * scale) / 2 ))
  convert "$work/$name.png" -crop "$((640 * scale))x$((400 * scale))+$ox+$oy" +repage \
    -sample 640x400! "$work/$name.ppm"
}

# Takes screenshots until one, scaled back to the logical 640 x 400, equals
# the expected frame; fails after a few seconds.
expect_screen() {  # window name
  local id=$1 name=$2 diff=
  for _ in $(seq 150); do
    if logical_shot "$id" "$name"; then
      diff=$(compare -metric AE "$work/$name.ppm" "$work/$name.expected.ppm" null: 2>&1 || true)
      [ "$diff" = 0 ] && return 0
    fi
    sleep 0.1
  done
  cp "$work/$name.png" "/tmp/varnholt-e2e-$name.png" 2>/dev/null || true
  fail "$name: the window differs from the expected frame in $diff pixels (see /tmp/varnholt-e2e-$name.png)"
}

# The window's close button: the WM_DELETE_WINDOW message that a window
# manager sends, straight from a small X client (no window manager runs).
close_window() {  # window
  python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

class Event(ctypes.Union):  # XEvent: 24 longs
    _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]

display = x.XOpenDisplay(None)
if not display:
    sys.exit("close_window: no display")
window = int(sys.argv[1])
event = Event()
event.message.type = 33  # ClientMessage
event.message.window = window
event.message.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.message.format = 32
event.message.l[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
event.message.l[1] = 0  # CurrentTime
if x.XSendEvent(display, window, 0, 0, ctypes.byref(event)) == 0:
    sys.exit("close_window: the message was not sent")
x.XFlush(display)
x.XCloseDisplay(display)
EOF
}

# The failing address of a call site as the report prints it, from its
# constant in base/call_sites.h (kName = CallSite::At(0xUUUU, 0xNNNN)).
site_address() {  # NAME
  local address
  address=$(sed -n "s/.* $1 = CallSite::At(0x\([0-9A-F]\{4\}\), 0x\([0-9A-F]\{4\}\));.*/\1:\2/p" \
    "$src/base/call_sites.h")
  [ "$(wc -w <<<"$address")" = 1 ] || fail "no constant $1 in base/call_sites.h"
  printf '%s' "$address"
}
