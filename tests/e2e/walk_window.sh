#!/usr/bin/env bash
# Walks the demo world in a real window: the title page, the graphics
# screen, the main row and the keypad with NumLock on and off, the main
# row on a French (AZERTY) layout, and Esc.
build=$1
src=$2
source "$src/tests/e2e/lib.bash"

start_x
make_world
expected_frame title --title
expected_frame start ""
expected_frame right "6"
expected_frame keypad "662"
expected_frame azerty "6626"

set_numlock off   # Xvfb starts with NumLock off; be sure of it
start_engine
id=$(wait_window)
expect_screen "$id" title

press 65          # space ends the title page
expect_screen "$id" start

press 15          # main-row 6
expect_screen "$id" right

set_numlock on
press 85 88       # keypad 6 and 2 with NumLock on: digits
expect_screen "$id" keypad

set_numlock off
press 85 80       # keypad 6 and 8 with NumLock off: arrows, which only redraw
sleep 0.3
expect_screen "$id" keypad

# AZERTY: the 6 key types '-' (a redraw), with Shift it types 6 (a step
# right), as a French keyboard driver gives them.
if setxkbmap -display "$DISPLAY" fr 2>/dev/null; then
  sleep 0.2
  press 15
  sleep 0.3
  expect_screen "$id" keypad
  press shift+15
  expect_screen "$id" azerty
  setxkbmap -display "$DISPLAY" us
  sleep 0.2
else
  echo "walk_window: no French layout to switch to; its steps skipped"
fi

press Escape      # Esc
wait_engine
[ "$engine_exit" = 0 ] || fail "exit code $engine_exit"
[ "$engine_termios" = same ] || fail "terminal settings changed"
[ -z "$(xdotool search --name '^varnholt$' 2>/dev/null || true)" ] || fail "the window is still there"
[ ! -s "$work/terminal.out" ] || fail "the normal end printed: $(od -c "$work/terminal.out" | head)"
echo "walk_window: passed"
