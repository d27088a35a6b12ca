#!/usr/bin/env bash
# Every way the program ends, run as a user would: on a pseudo-terminal, with
# a window on a private X server where one is needed. For each ending: exit
# code 0, the terminal's settings as they were, no process left in the
# program's session, no window left, and exactly the bytes the program wrote
# to the terminal (the terminal does not turn LF into CR LF here, so what
# the program wrote is what is compared).
#
#   endings.sh BUILD_DIR SOURCE_DIR [CASE...]   (no CASE: all of them)
build=$1
src=$2
shift 2
source "$src/tests/e2e/lib.bash"

readonly prompt="Hit any key to return to system"

# --- The table ---------------------------------------------------------------
# name | ending | spoiled world | message of the report | failing call site
# The call site is the name of its constant in base/call_sites.h.
map_site=kMapFile
tile_open_site=kTileOpen
tile_word_site=kTileWords
figure_word_site=kFigureWords
mask_word_site=kMaskWords
view_site=kTileSlot

cases=(
  "esc_in_main_loop            | esc           | -              |                        |"
  "close_on_title              | close_title   | -              |                        |"
  "close_in_main_loop          | close_main    | -              |                        |"
  "stdin_file_ends_on_title    | stdin_ends    | -              |                        |"
  "stdin_file_ends_in_loop     | stdin_ends:66 | -              |                        |"
  "sigterm_on_title            | signal_title:TERM | -          |                        |"
  "sighup_on_title             | signal_title:HUP  | -          |                        |"
  "sigterm_in_main_loop        | signal_main:TERM  | -          |                        |"
  "sighup_in_main_loop         | signal_main:HUP   | -          |                        |"
  "sigint_and_ctrl_c_ignored   | sigint        | -              |                        |"
  "missing_map                 | prompt        | missing_map    | File not found         | $map_site"
  "short_map                   | prompt        | short_map      | Bad file mode          | $map_site"
  "missing_t2                  | prompt        | missing_t2     | File not found         | $tile_open_site"
  "picture_of_132_items        | prompt        | items_132      | Input past end of file | $tile_word_site"
  "word_overflow               | prompt        | overflow       | Overflow               | $figure_word_site"
  "type_mismatch               | prompt        | type_mismatch  | Type mismatch          | $mask_word_site"
  "ctrl_c_at_terminal_prompt   | prompt_ctrl_c | missing_map    | File not found         | $map_site"
  "sigterm_at_terminal_prompt  | prompt_signal:TERM | missing_t2 | File not found        | $tile_open_site"
  "sighup_at_terminal_prompt   | prompt_signal:HUP  | short_map  | Bad file mode         | $map_site"
  "stdout_to_file_load_error   | stdout_file   | missing_map    | File not found         | $map_site"
  "stdout_to_file_overflow     | stdout_file   | overflow       | Overflow               | $figure_word_site"
  "stdin_file_load_error       | stdin_file    | missing_t2     | File not found         | $tile_open_site"
  "sigterm_waiting_for_stdin   | stdin_slow:TERM   | -          |                        |"
  "cell_4_in_view              | window_prompt | cell_4         | Subscript out of range | $view_site"
  "close_at_window_prompt      | window_close  | cell_4         | Subscript out of range | $view_site"
  "sigterm_at_window_prompt    | window_signal:TERM | cell_4    | Subscript out of range | $view_site"
  "stdout_to_file_cell_4       | window_stdout_file | cell_4    | Subscript out of range | $view_site"
  "stdin_file_cell_4           | window_stdin_file  | cell_4    | Subscript out of range | $view_site"
)

# --- Spoiled worlds ----------------------------------------------------------
spoil_missing_map() { rm "$1/map.bsv"; }
spoil_short_map() { truncate -s 1007 "$1/map.bsv"; }  # shorter than its length field
spoil_missing_t2() { rm "$1/t2.til"; }
spoil_items_132() {  # the last number of t1.til dropped
  python3 - "$1/t1.til" <<'EOF'
import sys
text = open(sys.argv[1], "rb").read()
open(sys.argv[1], "wb").write(text[:text.rindex(b",")] + b"\r\n")
EOF
}
spoil_overflow() { printf '0,0,0,128,16,32768\r\n' >"$1/man.chr"; }
spoil_type_mismatch() { printf '0,0,0,128,1.5%%\r\n' >"$1/man.msk"; }
# Cell (14, 6) holds 4: out of view at the start, brought in by one step right.
spoil_cell_4() {
  printf '\x04' | dd of="$1/map.bsv" bs=1 seek=$((7 + 14 + 320 * 6)) conv=notrunc status=none
}

# --- The failing address -------------------------------------------------------
# The call's constant in base/call_sites.h (tests/e2e/lib.bash).
address_of() { site_address "$1"; }  # NAME

# --- Running one case --------------------------------------------------------
poll_until() {  # seconds description command...
  local seconds=$1 what=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "$case_name: $what"
    sleep 0.05
  done
}

runner_gone() { ! kill -0 "$runner_pid" 2>/dev/null; }

running() {  # the program exists and has not ended
  local state
  state=$(awk '{print $3}' "/proc/$engine_pid/stat" 2>/dev/null) && [ "$state" != Z ]
}

# The program keeps running for a while (it waits, or ignored what came).
stays_running() {  # seconds what
  local end=$((SECONDS + $1))
  while [ "$SECONDS" -lt "$end" ]; do
    running || fail "$case_name: the program ended after $2"
    sleep 0.1
  done
  sleep 0.3
  running || fail "$case_name: the program ended after $2"
}

stopped() { [ "$(awk '{print $3}' "/proc/$engine_pid/stat" 2>/dev/null)" = T ]; }

same_bytes() { cmp -s "$1" "$2"; }

show_bytes() { od -An -c "$1" | head -n 8; }

expect_bytes() {  # actual expected what
  same_bytes "$1" "$2" ||
    fail "$case_name: $3 differ; wrote:
$(show_bytes "$1")
expected:
$(show_bytes "$2")"
}

terminal_raw() { stty -F "$(cat "$case_dir/tty")" -a 2>/dev/null | grep -qw -- -icanon; }
reading_raw() {
  running || fail "$case_name: the program ended at the prompt without a key typed after it"
  terminal_raw
}
no_window() { [ -z "$(xdotool search --name '^varnholt$' 2>/dev/null || true)" ]; }

# A fresh copy of the world, spoiled as the case says.
begin_case() {  # name spoil
  case_name=$1
  case_spoil=$2
  case_dir="$work/cases/$1"
  mkdir -p "$case_dir/world"
  cp "$src"/world/map.bsv "$src"/world/*.til "$src"/world/man.* "$case_dir/world/"
  [ "$2" = - ] || "spoil_$2" "$case_dir/world"
  mkfifo "$case_dir/keys"
  : >"$case_dir/expected.terminal"
}

# Starts the program in the case's world on a new terminal; arguments are
# further settings of pty_run.py (NAME=value).
launch() {
  (cd "$case_dir/world" &&
    env PTY_CHILD_PID_FILE="$case_dir/pid" PTY_SLAVE_NAME_FILE="$case_dir/tty" \
      PTY_RAW_OUTPUT=1 PTY_INPUT_FIFO="$case_dir/keys" "$@" \
      python3 "$src/tests/e2e/pty_run.py" "$case_dir/terminal.out" "$build/varnholt" \
      >"$case_dir/runner.out" 5>&- 6>&-) &
  runner_pid=$!
  poll_until 10 "the program did not start" test -s "$case_dir/pid"
  engine_pid=$(cat "$case_dir/pid")
  exec 5<>"$case_dir/keys"
}

type_on_terminal() { printf '%b' "$1" >&5; }

# The ending's checks, once the program has ended (or should end on its own).
finish_case() {
  poll_until 20 "the program did not end" runner_gone
  wait "$runner_pid" || fail "$case_name: pty_run failed: $(cat "$case_dir/runner.out")"
  runner_pid=
  exec 5>&-
  local exit termios before after
  exit=$(sed -n 's/^exit=//p' "$case_dir/runner.out")
  termios=$(sed -n 's/^termios=//p' "$case_dir/runner.out")
  before=$(sed -n 's/^termios_before=//p' "$case_dir/runner.out")
  after=$(sed -n 's/^termios_after=//p' "$case_dir/runner.out")
  [ "$exit" = 0 ] || fail "$case_name: exit code $exit"
  [ "$termios" = same ] && [ -n "$before" ] && [ "$before" = "$after" ] ||
    fail "$case_name: terminal settings changed: $before -> $after"
  local left
  left=$(pgrep -s "$engine_pid" 2>/dev/null || true)
  [ -z "$left" ] || fail "$case_name: processes left in the program's session: $left"
  engine_pid=
  no_window || fail "$case_name: a window is left"
  expect_bytes "$case_dir/terminal.out" "$case_dir/expected.terminal" "the terminal's bytes"
  echo "ok: $case_name"
}

# The report as the program writes it: line end, report line, line end.
expected_report() {  # message site
  printf '\r\n%s in module VARNHOLT at address %s\r\n' "$1" "$(address_of "$2")"
}

# A missing file's line on standard error, which the program writes as its
# report begins; nothing for other failures.
expected_hint() {
  local file
  case $case_spoil in
    missing_map) file=map.bsv ;;
    missing_t2) file=t2.til ;;
    *) return 0 ;;
  esac
  printf "varnholt: no %s in %s; walk the demo world with 'varnholt %s', make a world with 'varnholt-tool new-world DIR', or see 'varnholt --help'\n" \
    "$file" "$(cd "$case_dir/world" && pwd -P)" "$src/world"
}

# Title page and graphics screen, as the scripted host draws them.
on_title() { expect_screen "$1" title; }
on_graphics() { expect_screen "$1" start; }
# A key while the title's pause runs ends it; the graphics screen follows.
past_title() {
  on_title "$1"
  press space
  on_graphics "$1"
}

# The prompt drawn in the window at the cursor: the report fills text rows 4
# and 5 of the 40-column grid, the prompt row 7; both begin in the left
# margin (logical x 0 to 111), which nothing else draws below the status
# lines.
margin_has_text() {  # window row
  logical_shot "$1" prompt || return 1
  local lit
  lit=$(convert "$work/prompt.ppm" -crop "112x16+0+$((16 * ($2 - 1)))" +repage \
    -format '%[fx:maxima]' info:)
  [ "$lit" = 1 ]
}
window_prompt_shown() {
  running || fail "$case_name: the program ended before its prompt in the window was seen"
  margin_has_text "$1" 4 && margin_has_text "$1" 7
}

# --- The endings ---------------------------------------------------------------
ending_esc() {
  launch
  local id
  id=$(wait_window)
  past_title "$id"
  press Escape
  finish_case
}

ending_close_title() {
  launch
  local id
  id=$(wait_window)
  on_title "$id"
  close_window "$id"
  finish_case
}

ending_close_main() {
  launch
  local id
  id=$(wait_window)
  past_title "$id"
  close_window "$id"
  finish_case
}

# Redirected input: only a key going down in the window shortens the title's
# pause; the title then takes the file's first byte, the loop the rest, and
# the end of the file ends the program.
ending_stdin_ends() {  # file contents
  printf '%s' "$1" >"$case_dir/stdin"
  launch PTY_STDIN_FILE="$case_dir/stdin"
  local id
  id=$(wait_window)
  on_title "$id"
  press Shift_L
  finish_case
}

# Redirected input from a source that is slow to deliver: the program waits
# for its next byte, and an end request still ends that wait.
ending_stdin_slow() {  # signal
  mkfifo "$case_dir/stdin"
  exec 6<>"$case_dir/stdin"  # a writer that never writes
  launch PTY_STDIN_FILE="$case_dir/stdin"
  local id
  id=$(wait_window)
  on_title "$id"
  press Shift_L
  printf 'x' >&6  # the title's key
  on_graphics "$id"
  stays_running 0 "the first byte of standard input"
  kill -s "$1" "$engine_pid"
  finish_case
  exec 6>&-
}

ending_signal_title() {  # signal
  launch
  local id
  id=$(wait_window)
  on_title "$id"
  kill -s "$1" "$engine_pid"
  finish_case
}

ending_signal_main() {  # signal
  launch
  local id
  id=$(wait_window)
  past_title "$id"
  kill -s "$1" "$engine_pid"
  finish_case
}

# Break checking is off: SIGINT and Ctrl+C end nothing. Ctrl+C typed on the
# terminal, which is not in raw mode while the window is open, becomes SIGINT
# through the terminal, which echoes it as ^C; in the window it is the key
# code 3, which the main loop takes and ignores with one redraw.
ending_sigint() {
  launch
  local id
  id=$(wait_window)
  on_title "$id"
  kill -s INT "$engine_pid"
  stays_running 0 "SIGINT on the title page"
  past_title "$id"
  kill -s INT "$engine_pid"
  type_on_terminal '\003'
  press ctrl+c
  stays_running 0 "SIGINT and Ctrl+C in the main loop"
  on_graphics "$id"
  press Escape
  printf '^C' >"$case_dir/expected.terminal"
  finish_case
}

# A failed load on the console: the report and the prompt on the terminal,
# no window. A key typed before the program started is discarded; the wait
# goes on until a key typed after the prompt, read raw.
at_terminal_prompt() {  # message site
  launch PTY_TYPEAHEAD=x
  # The terminal echoes what is typed ahead, before the program writes.
  { printf 'x'; expected_hint; expected_report "$1" "$2"; printf '\r\n%s' "$prompt"; } \
    >"$case_dir/expected.terminal"
  poll_until 10 "no prompt on the terminal" same_bytes "$case_dir/terminal.out" \
    "$case_dir/expected.terminal"
  poll_until 10 "the prompt does not read the terminal raw" reading_raw
  no_window || fail "$case_name: a window opened for a failed load"
}

ending_prompt() {
  at_terminal_prompt "$1" "$2"
  stays_running 0 "the key typed ahead"
  expect_bytes "$case_dir/terminal.out" "$case_dir/expected.terminal" "the prompt's bytes"
  type_on_terminal k
  printf '\r\n' >>"$case_dir/expected.terminal"
  finish_case
}

ending_prompt_ctrl_c() {
  at_terminal_prompt "$1" "$2"
  kill -s INT "$engine_pid"
  stays_running 0 "SIGINT at the prompt"
  type_on_terminal '\003'  # raw: the byte 3 is the key
  printf '\r\n' >>"$case_dir/expected.terminal"
  finish_case
}

# An end request at the prompt: the normal end, which prints nothing more.
ending_prompt_signal() {  # signal message site
  at_terminal_prompt "$2" "$3"
  kill -s "$1" "$engine_pid"
  finish_case
}

# Standard output to a file: the report goes there, no prompt, no wait.
ending_stdout_file() {
  launch PTY_STDOUT_FILE="$case_dir/stdout"
  expected_report "$1" "$2" >"$case_dir/expected.stdout"
  expected_hint >"$case_dir/expected.terminal"
  finish_case
  expect_bytes "$case_dir/stdout" "$case_dir/expected.stdout" "the bytes of standard output"
}

# Standard input from a file, output on the terminal: the report, no prompt.
ending_stdin_file() {
  : >"$case_dir/stdin"
  launch PTY_STDIN_FILE="$case_dir/stdin"
  { expected_hint; expected_report "$1" "$2"; } >"$case_dir/expected.terminal"
  finish_case
}

# A failure in the main loop: the report goes to the terminal and is drawn
# in the window with the prompt; the window's key ends the wait. The step
# that fails and a key after it are queued while the program is stopped, so
# both are pending when it goes on: the second is typed ahead of the prompt
# and must be discarded.
at_window_prompt() {  # message site
  launch
  local id
  id=$(wait_window)
  past_title "$id"
  kill -s STOP "$engine_pid"
  poll_until 10 "the program does not stop" stopped
  press 15 x  # main-row 6, then x
  kill -s CONT "$engine_pid"
  expected_report "$1" "$2" >"$case_dir/expected.terminal"
  poll_until 10 "no report on the terminal" same_bytes "$case_dir/terminal.out" \
    "$case_dir/expected.terminal"
  poll_until 10 "no prompt in the window" window_prompt_shown "$id"
  window=$id
}

ending_window_prompt() {
  at_window_prompt "$1" "$2"
  stays_running 0 "the key typed ahead of the window's prompt"
  press k
  finish_case
}

ending_window_close() {
  at_window_prompt "$1" "$2"
  close_window "$window"
  finish_case
}

ending_window_signal() {  # signal message site
  at_window_prompt "$2" "$3"
  kill -s "$1" "$engine_pid"
  finish_case
}

ending_window_stdout_file() {
  launch PTY_STDOUT_FILE="$case_dir/stdout"
  local id
  id=$(wait_window)
  past_title "$id"
  press 15
  expected_report "$1" "$2" >"$case_dir/expected.stdout"
  finish_case
  expect_bytes "$case_dir/stdout" "$case_dir/expected.stdout" "the bytes of standard output"
}

# Standard input from a file: the failure in the main loop is reported on the
# terminal (and in the window), then the program ends without a prompt.
ending_window_stdin_file() {
  printf 'x6' >"$case_dir/stdin"  # the title's key, then one step right
  launch PTY_STDIN_FILE="$case_dir/stdin"
  local id
  id=$(wait_window)
  on_title "$id"
  press Shift_L
  expected_report "$1" "$2" >"$case_dir/expected.terminal"
  finish_case
}

# --- Main ----------------------------------------------------------------------
trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; printf '%s' "${s%"${s##*[![:space:]]}"}"; }

start_x
mkdir -p "$work/world" "$work/cases"
make_world
expected_frame title --title
expected_frame start ""
set_numlock off

declare -A address_by_site=()
ran=0
for row in "${cases[@]}"; do
  IFS='|' read -r name ending spoil message site <<<"$row"
  name=$(trim "$name") ending=$(trim "$ending") spoil=$(trim "$spoil")
  message=$(trim "$message") site=$(trim "$site")
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  kind=${ending%%:*}
  arg=
  [ "$kind" = "$ending" ] || arg=${ending#*:}
  begin_case "$name" "$spoil"
  args=()
  [ -z "$arg" ] && [ "$kind" != stdin_ends ] || args+=("$arg")
  [ -z "$message" ] || args+=("$message" "$site")
  "ending_$kind" "${args[@]}"
  ran=$((ran + 1))

  # Every report: four and four upper-case hex digits, one address per call
  # site, and different call sites different addresses.
  if [ -n "$message" ]; then
    out="$case_dir/terminal.out"
    [ -s "$case_dir/expected.stdout" ] && out="$case_dir/stdout"
    printed=$(grep -ao 'at address [0-9A-F]\{4\}:[0-9A-F]\{4\}'$'\r' "$out" | cut -c12-20)
    [ -n "$printed" ] || fail "$name: no address of the form XXXX:XXXX"
    known=${address_by_site[$site]:-}
    [ -z "$known" ] || [ "$known" = "$printed" ] ||
      fail "$name: $printed, but $known at the same call site before"
    address_by_site[$site]=$printed
  fi
done
[ "$ran" -gt 0 ] || fail "no case ran"
distinct=$(printf '%s\n' "${address_by_site[@]}" | sort -u | wc -l)
[ "$distinct" = "${#address_by_site[@]}" ] ||
  fail "different call sites share an address: ${address_by_site[*]}"
echo "endings: $ran passed, 0 failed"
