#!/usr/bin/env bash
# varnholt-tool as a user runs it: exit statuses, the one-line messages,
# help on every command, check's JSON lines.
set -euo pipefail
build=$1
src=$2
tool="$build/varnholt-tool"
work=$(mktemp -d /tmp/varnholt-tool-cli.XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# status EXPECTED command...: runs it, keeps stdout and stderr in $out/$err.
status() {
  local want=$1
  shift
  local got=0
  "$@" >"$work/out" 2>"$work/err" || got=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  [ "$got" = "$want" ] || fail "$* exited $got, not $want (stderr: $err)"
}

status 0 "$tool" help
grep -q '^  check ' <<<"$out" || fail "help lists no check: $out"
for cmd in check render record world-png new-world; do
  status 0 "$tool" "$cmd" --help
  grep -q "^Usage: .*$cmd" <<<"$out" || fail "$cmd --help: $out"
  status 0 "$tool" help "$cmd"
  [ "$out" = "$("$tool" "$cmd" --help)" ] || fail "help $cmd differs from $cmd --help"
done

# The version, and the files the tool takes from its installation, here the
# build tree's.
status 0 "$tool" --version
[ "$out" = "varnholt-tool $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
  fail "--version: $out"
status 0 "$tool" help
grep -qx "  the Tiled extension that tiled-extension installs: $build/tiled/varnholt-map.js" <<<"$out" ||
  fail "help names no Tiled extension: $out"
grep -qx "  the demo world (varnholt DIR walks it): $src/world" <<<"$out" || fail "help: $out"

# Bad usage: 2, one line after "varnholt-tool: ", CLI11's own messages too.
: >"$work/x.file"
while IFS='|' read -r name args message; do
  # shellcheck disable=SC2086  # the arguments are words
  status 2 "$tool" ${args//@/$work}
  [ "$err" = "${message//@/$work}" ] || fail "$name: $err"
  [ -z "$out" ] || fail "$name: stdout: $out"
done <<'CASES'
a mistyped command|chek w|varnholt-tool: 'chek' is not a command; did you mean 'check'?
a command's beginning|rend w|varnholt-tool: 'rend' is not a command; did you mean 'render'?
no command near|frobnicate|varnholt-tool: 'frobnicate' is not a command; 'varnholt-tool help' lists them
help on no command|help chek|varnholt-tool: help: 'chek' is not a command; did you mean 'check'?
an unknown option first|--frob check|varnholt-tool: unknown option '--frob' (see 'varnholt-tool --help')
a command's unknown option|check --bogus|varnholt-tool: check: The following argument was not expected: --bogus (see 'varnholt-tool check --help')
options that exclude each other|render @ --at 1,1 --keys 6 -o @/x.png|varnholt-tool: render: --at excludes --keys (see 'varnholt-tool render --help')
a number out of range|render @ --at 1,1 --scale 0 -o @/x.png|varnholt-tool: render: --scale: Value 0 not in range 1 to 16 (see 'varnholt-tool render --help')
a required option|record @|varnholt-tool: record: --keys is required (see 'varnholt-tool record --help')
a missing folder|check @/nothing|varnholt-tool: @/nothing: no such directory
a file as the folder|check @/x.file|varnholt-tool: @/x.file: not a directory
CASES
# Alone, the tool prints its usage and its commands.
status 2 "$tool"
grep -q '^Usage: varnholt-tool' <<<"$err" && grep -q '^  check ' <<<"$err" || fail "no arguments: $err"
# render without --at or --keys draws the first screen, as --keys "" does.
status 0 "$tool" render "$src/world" -o "$work/first.png"
status 0 "$tool" render "$src/world" --keys "" -o "$work/keys.png"
cmp -s "$work/first.png" "$work/keys.png" || fail "render without --at or --keys is not the first screen"
rm "$work/first.png" "$work/keys.png"
# An output in a directory that does not exist names the directory.
status 1 "$tool" render "$src/world" -o "$work/none/x.png"
[ "$err" = "varnholt-tool: $work/none/x.png: no such directory $work/none" ] || fail "output folder: $err"
# Values an option cannot take are bad usage too, whichever command reads them.
status 2 "$tool" render "$src/world" --at "4;5" -o "$work/x.png"
[ "$err" = "varnholt-tool: --at: '4;5' is not a position X,Y of whole numbers" ] || fail "--at: $err"
status 2 "$tool" record "$src/world" --keys "6*0" -o "$work/x.gif"
status 2 "$tool" render "$src/world" --keys "*" -o "$work/x.png"
! grep -qi 'terminate\|what()' <<<"$err" || fail "an exception reached the user: $err"

# A failure: 1, one line "varnholt-tool: ...", nothing written.
status 1 "$tool" render "$src/world" --at 1,1 -o "$work"
[ "$err" = "varnholt-tool: $work: is a directory" ] || fail "directory as output: $err"
status 1 "$tool" render "$work/nothing" --at 1,1 -o "$work/x.png"
[ "$(wc -l <<<"$err")" = 1 ] && grep -q '^varnholt-tool: .*Path not found in module VARNHOLT' <<<"$err" ||
  fail "missing world: $err"
[ ! -e "$work/x.png" ] || fail "a failed render wrote its output"

# play without a display: the engine's report of the mode not available, status 1.
status 1 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$tool" play "$src/world" --at 9,6
grep -q '^Illegal function call in module VARNHOLT at address' <<<"$out" || fail "play without a display: $out"
[ "$err" = "varnholt-tool: play: no display: DISPLAY and WAYLAND_DISPLAY are unset; run under X or Wayland, or set SDL_VIDEODRIVER=offscreen" ] ||
  fail "play without a display says: $err"

# check: 0 for a world that runs, 1 for one that stops; JSON one object a line.
status 0 "$tool" check "$src/world"
status 0 "$tool" new-world "$work/w"
[ "$out" = "$work/w: the demo world's seven files and its sources, ready to change (paint the .tmx in Tiled and the PNGs in a pixel editor, then varnholt-tool build $work/w)" ] ||
  fail "new-world says: $out"
printf '16,16,1\r\n128,16\r\n40000\r\n' >"$work/w/t1.til"
pushd "$work/w" >/dev/null
status 1 "$tool" check
popd >/dev/null
grep -q '^t1.til:3:1: error: Overflow (6): 40000 does not fit a 16-bit word' <<<"$out" ||
  fail "check's finding: $out"
status 1 "$tool" check --json "$work/w"
python3 - "$work/out" <<'PY' || fail "check --json: $out"
import json, sys
lines = open(sys.argv[1]).read().splitlines()
objects = [json.loads(line) for line in lines]
first, summary = objects[0], objects[-1]
assert first["file"].endswith("t1.til") and first["line"] == 3 and first["column"] == 1, first
assert first["severity"] == "error" and first["error"] == 6 and first["message"] == "Overflow", first
assert summary["summary"] and summary["errors"] == 1 and not summary["runs"], summary
PY
# The README's pictures are what the tool makes today.
"$tool" record "$src/world" --keys "6 2*7 6*2 2*2 6*2 2 6*8 2 6*6 2 6*9 2 6*6 8*2 6*3" --scale 2 \
  --delay 120 -o "$work/walk.gif"
cmp -s "$work/walk.gif" "$src/docs/walk.gif" || fail "docs/walk.gif is not what record makes now"
"$tool" render "$src/world" --at 100,111 --scale 2 -o "$work/view.png"
cmp -s "$work/view.png" "$src/docs/view.png" || fail "docs/view.png is not what render makes now"
echo "cli: passed"
