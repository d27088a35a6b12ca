#!/usr/bin/env bash
# Where the keys come from, in the real window, for every kind of standard
# input a user or a launcher leaves: a terminal, a file, a pipe with keys,
# an open pipe that never speaks, /dev/null and a closed one, each with and
# without --keyboard. Redirected input drives the walk byte by byte and its
# end ends the program; --keyboard and a closed standard input take the keys
# from the window. Then the desktop entry's own Exec line started as a
# launcher starts it, and play --watch following a save whatever its
# standard input is.
build=$1
src=$2
source "$src/tests/e2e/lib.bash"

start_x
make_world
set_numlock off
expected_frame title --title
expected_frame start ""
expected_frame right 6
expected_frame at 66
expected_frame tile 66

# The engine ends on its own within a few seconds; sets $engine_exit.
wait_own_end() {
  for _ in $(seq 100); do
    kill -0 "$runner_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$runner_pid" 2>/dev/null && fail "$case_name: the program did not end by itself"
  wait_engine
}

# The walk by the window's keys: Space ends the title page, 6 steps right,
# Esc leaves; whatever standard input holds is not read.
walk_by_window() {
  expect_screen "$id" title
  press 65
  expect_screen "$id" start
  press 15
  expect_screen "$id" right
  press Escape
  wait_engine
}

# Standard input's keys x6 walk; the window's 6 does not.
walk_by_input() {
  expect_screen "$id" title
  press 65  # only the keyboard shortens the title's pause; x then ends it
  expect_screen "$id" right
  press 15
  sleep 0.3
  expect_screen "$id" right
  exec 6>&-  # the end of the input ends the program
  wait_own_end
}

# Standard input, ready to be given to the program: $input, and for a FIFO
# its writer opened on descriptor 6 once the program has started.
fifo_keys=
prepare_input() {  # kind
  input=
  fifo_keys=
  case $1 in
    terminal | closed) ;;
    file) printf 'x66\033' >"$work/keys.txt" && input=$work/keys.txt ;;
    devnull) input=/dev/null ;;
    pipe | silent)
      rm -f "$work/keys.fifo"
      mkfifo "$work/keys.fifo"
      input=$work/keys.fifo
      if [ "$1" = pipe ]; then fifo_keys='x6'; fi ;;
  esac
}

while read -r case_name kind option expect; do
  [ -n "$case_name" ] || continue
  prepare_input "$kind"
  args=()
  [ "$option" = - ] || args+=("$option")
  if [ "$kind" = closed ]; then
    PTY_STDIN_CLOSED=1 start_command "$build/varnholt" "${args[@]}"
  else
    PTY_STDIN_FILE=$input start_command "$build/varnholt" "${args[@]}"
  fi
  if [ "$kind" = pipe ] || [ "$kind" = silent ]; then
    # The only writer: the program's own open of the FIFO waits for it.
    exec 6>"$input"
    if [ -n "$fifo_keys" ]; then
      if [ "$option" = - ]; then printf '%s' "$fifo_keys" >&6; else printf 'x66\033' >&6; fi
    fi
  fi
  id=$(wait_window)
  case $expect in
    window) walk_by_window ;;
    input) walk_by_input ;;
    ends)  # an input that holds nothing more: the first read ends the program
      expect_screen "$id" title
      press 65
      wait_own_end ;;
    waits)  # a slow source: the program waits for it, the window's keys do nothing
      expect_screen "$id" title
      press 65 15
      sleep 0.5
      expect_screen "$id" title
      exec 6>&-
      wait_own_end ;;
  esac
  exec 6>&-
  [ "$engine_exit" = 0 ] || fail "$case_name: exit status $engine_exit"
  [ ! -s "$work/terminal.out" ] || fail "$case_name: printed $(od -c "$work/terminal.out" | head -5)"
  echo "key_source: $case_name: $expect"
done <<'CASES'
terminal          terminal -          window
terminal_keyboard terminal --keyboard window
file              file     -          ends
file_keyboard     file     --keyboard window
pipe              pipe     -          input
pipe_keyboard     pipe     --keyboard window
silent            silent   -          waits
silent_keyboard   silent   --keyboard window
devnull           devnull  -          ends
devnull_keyboard  devnull  --keyboard window
closed            closed   -          window
closed_keyboard   closed   --keyboard window
CASES

# The desktop entry as built: its Exec line started by gio launch with
# standard input on /dev/null, as a desktop's launcher starts it (gio needs
# no session bus for an entry that is not D-Bus activated). Only the program
# and the world's place are the build tree's; the arguments are the entry's.
entry="$build/packaging/org.varnholt.Varnholt.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ $exec_line =~ ^varnholt\ (.*)\ ([^ ]*/world)$ ]] || fail "the desktop entry's Exec line: $exec_line"
entry_args=${BASH_REMATCH[1]}
cat >"$work/launched.sh" <<EOF
#!/bin/sh
# The program as the entry names it; its pid and exit status for the test.
exec 3<&0
"$build/varnholt" "\$@" <&3 3<&- &
echo \$! >"$work/launched.pid"
wait \$!
echo \$? >"$work/launched.status"
EOF
chmod +x "$work/launched.sh"
sed "s|^Exec=.*|Exec=$work/launched.sh $entry_args $work/world|" "$entry" >"$work/launched.desktop"
case_name=desktop_entry
gio launch "$work/launched.desktop" </dev/null || fail "gio launch failed"
for _ in $(seq 100); do
  [ -s "$work/launched.pid" ] && break
  sleep 0.1
done
engine_pid=$(cat "$work/launched.pid")
input=$(readlink "/proc/$engine_pid/fd/0")
[ "$input" = /dev/null ] || fail "the launched program's standard input: $input"
id=$(wait_window)
expect_screen "$id" title
# Past the title page's pause (where the input of /dev/null would end the
# program), the page waits for a key and the walk goes on the window's keys.
sleep 5.5
kill -0 "$engine_pid" 2>/dev/null || fail "the launched program ended after the title page"
press 65
expect_screen "$id" start
press 15
expect_screen "$id" right
press Escape
for _ in $(seq 100); do
  [ -s "$work/launched.status" ] && break
  sleep 0.1
done
engine_pid=
[ "$(cat "$work/launched.status" 2>/dev/null)" = 0 ] ||
  fail "the launched program's status: $(cat "$work/launched.status" 2>/dev/null)"
echo "key_source: desktop_entry: window"

# play takes its keys from its window whatever its standard input, and with
# --watch follows a save: an open pipe that never speaks (an editor's run
# command), /dev/null (a launcher, nohup).
tool="$build/varnholt-tool"
cp "$work/world/t1.til" "$work/t1.orig"
"$tool" picture-to-png "$work/world/t2.til" -o "$work/t2.png"
for kind in silent devnull; do
  case_name=play_$kind
  cp "$work/t1.orig" "$work/world/t1.til"
  prepare_input "$kind"
  PTY_STDIN_FILE=$input start_command "$tool" play . --at 9,6 --watch
  if [ "$kind" = silent ]; then exec 6>"$input"; fi
  id=$(window_name='^varnholt' wait_window)
  expect_screen "$id" at
  "$tool" picture-from-png "$work/t2.png" -o "$work/world/t1.til"
  expected_frame tile 66
  ! cmp -s "$work/at.expected.ppm" "$work/tile.expected.ppm" || fail "the new tile is not in view"
  expect_screen "$id" tile
  press Escape
  wait_engine
  exec 6>&-
  [ "$engine_exit" = 0 ] || fail "$case_name: exit status $engine_exit"
  echo "key_source: $case_name: follows the save"
done

echo "key_source: passed"
