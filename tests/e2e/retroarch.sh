#!/usr/bin/env bash
# The libretro core in Debian's RetroArch, in a private X server with a
# private configuration (no audio, no menu or notifications, integer
# scaling at 1x, no smoothing): it loads the demo world, shows the title
# page, walks with the RetroPad (keyboard binds, sent as real X key events)
# and with the keyboard through the core's PC keyboard, each screen equal to
# framedump's frame, and RetroArch ends when Start ends the program; then
# the same world as a .zip. The core gives the graphics screen at 320 x 200
# and the text page at 640 x 400: in the 640 x 400 window the integer
# scaling doubles the plane, which must then equal framedump's frame of the
# plane doubled, pixel for pixel.
build=$1
src=$2
if [ "${3:-}" = --sanitized ]; then
  echo "retroarch: skipped: RetroArch cannot load a core built with the sanitizers"
  exit 77
fi
source "$src/tests/e2e/lib.bash"

if ! command -v retroarch >/dev/null; then
  echo "retroarch: skipped: Debian's retroarch is not installed (apt-get install retroarch)"
  exit 77
fi
core=$build/apps/libretro/varnholt_libretro.so
[ -f "$core" ] || fail "no core at $core"

start_x
make_world
expected_frame title --title
expected_frame start ""
expected_frame walk "62"
expected_frame typed "6262"
expected_frame keypad "62626"

mkdir -p "$work/home"
cat >"$work/retroarch.cfg" <<CFG
config_save_on_exit = "false"
core_info_cache_enable = "false"
libretro_info_path = "$build/apps/libretro"
audio_driver = "null"
audio_enable = "false"
video_driver = "gl"
input_driver = "x"
input_joypad_driver = "null"
video_fullscreen = "false"
video_scale = "1.000000"
video_scale_integer = "true"
video_smooth = "false"
video_shader_enable = "false"
video_font_enable = "false"
menu_enable_widgets = "false"
vrr_runloop_enable = "true"
pause_nonactive = "false"
suspend_screensaver_enable = "false"
load_dummy_on_core_shutdown = "false"
input_exit_emulator = "nul"
input_menu_toggle = "nul"
input_player1_up = "up"
input_player1_down = "down"
input_player1_left = "left"
input_player1_right = "right"
input_player1_a = "x"
input_player1_start = "enter"
input_player1_select = "nul"
CFG

# Bounded: a RetroArch that does not end is killed after a minute (and at
# once by the cleanup when a check fails). Sets id to its window.
start_retroarch() {  # content log
  HOME=$work/home XDG_CONFIG_HOME=$work/home timeout 60 retroarch --verbose \
    --config="$work/retroarch.cfg" -L "$core" "$1" >"$2" 2>&1 &
  engine_pid=$!
  id=
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --class retroarch 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no RetroArch window: $(tail -5 "$2")"
  grep -q 'Loading dynamic libretro core from: "'"$core"'"' "$2" ||
    fail "RetroArch did not load the core: $(tail -5 "$2")"
}

# Start ends the program, and the core ends RetroArch.
end_on_start() {  # log
  hold Return
  for _ in $(seq 100); do
    kill -0 "$engine_pid" 2>/dev/null || break
    sleep 0.1
  done
  ! kill -0 "$engine_pid" 2>/dev/null || fail "RetroArch did not end after Start"
  status=0
  wait "$engine_pid" || status=$?
  engine_pid=
  [ "$status" = 0 ] || fail "RetroArch ended with status $status: $(tail -5 "$1")"
  grep -q 'SHUTDOWN' "$1" || fail "the core did not ask to shut down"
}

start_retroarch "$work/world/map.bsv" "$work/retroarch.log"

# A key held for a tenth of a second: longer than a frame, so the RetroPad's
# poll sees it, shorter than the half second after which it repeats.
hold() {  # key
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

expect_screen "$id" title
hold x            # A: Space ends the title page
expect_screen "$id" start
hold Right        # the d-pad
hold Down
expect_screen "$id" walk
hold 6            # the keyboard, through the PC keyboard
hold 2
expect_screen "$id" typed
set_numlock on
hold 85           # the keypad's 6 with NumLock on: a digit
expect_screen "$id" keypad

end_on_start "$work/retroarch.log"

# The same world packed as a .zip, in a folder of the archive: RetroArch
# hands the archive itself to the core, which reads it.
python3 - "$work/world" "$work/world.zip" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as archive:
    for name in sorted(os.listdir(sys.argv[1])):
        archive.write(os.path.join(sys.argv[1], name), "world/" + name)
PY
start_retroarch "$work/world.zip" "$work/retroarch-zip.log"
expect_screen "$id" title
hold x
expect_screen "$id" start
end_on_start "$work/retroarch-zip.log"
echo "retroarch: passed"
