#!/usr/bin/env bash
# Without X or Wayland the window cannot open: the program reports the mode
# as not available (error 5 at the first use of the display, the title's
# ClearScreen), ends with exit
# code 0 and says on standard error, in one line, why and what to do. It does
# not run on in a driver that shows nothing, unless SDL_VIDEODRIVER asks for
# one by name.
build=$1
src=$2
source "$src/tests/e2e/lib.bash"

make_world
site=$(site_address kTitleClear)  # the title page's first call
printf '\r\nIllegal function call in module VARNHOLT at address %s\r\n' "$site" >"$work/expected"

no_display() {  # extra environment... -> $work/out, $work/err, $status
  status=0
  (cd "$work/world" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" \
    timeout 20 "$build/varnholt" </dev/null >"$work/out" 2>"$work/err") || status=$?
}

check_refused() {  # what
  [ "$status" = 0 ] || fail "$1: exit code $status"
  cmp -s "$work/out" "$work/expected" ||
    fail "$1: standard output is $(od -An -c "$work/out" | head -n 4)"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$1: standard error is not one line: $(cat "$work/err")"
}

no_display
check_refused "no display"
grep -qx 'varnholt: no display: DISPLAY and WAYLAND_DISPLAY are unset; run under X or Wayland, or set SDL_VIDEODRIVER=offscreen' \
  "$work/err" || fail "no display: standard error says $(cat "$work/err")"

# A display that is named but does not answer is the same case.
no_display DISPLAY=:4095
check_refused "an X server that is not there"
grep -q '^varnholt: no display: cannot open DISPLAY=:4095.*set SDL_VIDEODRIVER=offscreen$' "$work/err" ||
  fail "dead display: standard error says $(cat "$work/err")"

# Asked for by name, the offscreen driver runs the program as before: the
# title page, then the end of the redirected input ends it normally.
no_display SDL_VIDEODRIVER=offscreen
[ "$status" = 0 ] || fail "offscreen: exit code $status"
[ ! -s "$work/out" ] || fail "offscreen: the program printed $(od -An -c "$work/out" | head -n 4)"
[ ! -s "$work/err" ] || fail "offscreen: standard error says $(cat "$work/err")"
echo "no_display: passed"
