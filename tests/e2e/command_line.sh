#!/usr/bin/env bash
# `varnholt [DIR]`, --help, --version and the argument errors: help and the
# version on standard output with status 0, every error one line on
# standard error with status 2, and neither opens a window (SDL's dummy
# driver would save a frame into the current directory). `varnholt DIR`
# reports a broken or unreadable world exactly as the program run in DIR.
build=$1
src=$2
source "$src/tests/e2e/lib.bash"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
mkdir -p "$work/cwd" "$work/frames"
make_world
: >"$work/a-file"

# run STATUS args...: the program in $work/cwd with a driver that saves every
# frame it presents; $out, $err and the frames it saved.
run() {
  local want=$1
  shift
  local got=0
  rm -f "$work"/cwd/*.bmp
  (cd "$work/cwd" && SDL_VIDEODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 \
    timeout 20 "$build/varnholt" "$@" <"$work/keys" >"$work/out" 2>"$work/err") || got=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  [ "$got" = "$want" ] || fail "varnholt $* exited $got, not $want (stderr: $err)"
}
no_window() {
  ! compgen -G "$work/cwd/*.bmp" >/dev/null || fail "varnholt $*: a window was opened"
}
printf '\033' >"$work/keys"

for help in --help -h "$work/world --help"; do
  # shellcheck disable=SC2086  # the last case is two words
  run 0 $help
  no_window "$help"
  [ -z "$err" ] || fail "$help: stderr: $err"
  grep -q '^usage: varnholt \[--help\] \[--version\] \[--keyboard\] \[DIR\]$' <<<"$out" || fail "$help: $out"
  for topic in 'Esc' 'map.bsv' 'man.msk' 'SDL_VIDEODRIVER' 'DISPLAY'; do
    grep -q "$topic" <<<"$out" || fail "$help names no $topic: $out"
  done
  # From the build tree the demo world is the source tree's.
  grep -qx "The demo world: $src/world" <<<"$out" || fail "$help: demo world: $out"
done
run 0 --version
no_window --version
[ "$out" = "varnholt $version" ] || fail "--version: $out"

# Every argument error: one line naming what is wrong, status 2.
while IFS='|' read -r name args message; do
  # shellcheck disable=SC2086
  args=${args//@/$work}
  run 2 $args
  no_window "$args"
  [ -z "$out" ] || fail "$name: stdout: $out"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$name: stderr is not one line: $err"
  [ "$err" = "${message//@/$work}" ] || fail "$name: stderr says: $err"
done <<'CASES'
unknown option|--frobnicate|varnholt: unknown option '--frobnicate' (usage: varnholt [--help] [--version] [--keyboard] [DIR])
unknown short option|-x @/world|varnholt: unknown option '-x' (usage: varnholt [--help] [--version] [--keyboard] [DIR])
two directories|@/world @/world|varnholt: one world directory at most, not '@/world' and '@/world' (usage: varnholt [--help] [--version] [--keyboard] [DIR])
missing directory|@/nothing|varnholt: @/nothing: no such directory
below a file|@/a-file/world|varnholt: @/a-file/world: no such directory
a file|@/a-file|varnholt: @/a-file: not a directory
CASES

# A world DIR is read as the current directory would be: the demo world
# walked from DIR gives the frames of the walk in DIR, a world lacking a
# file and one that cannot be read give the program's own report.
compare_report() {  # name world-dir: `varnholt DIR` against `cd DIR && varnholt`
  local name=$1 dir=$2
  (cd "$work/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ${as_user:-} \
    timeout 20 "$build/varnholt" "$dir" </dev/null >"$work/as_dir" 2>&1) || true
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ${as_user:-} \
    timeout 20 "$build/varnholt" </dev/null >"$work/in_dir" 2>&1) || true
  grep -q ' in module VARNHOLT at address ' "$work/as_dir" ||
    fail "$name: no report: $(od -An -c "$work/as_dir")"
  cmp -s "$work/as_dir" "$work/in_dir" ||
    fail "$name: varnholt DIR says $(od -An -c "$work/as_dir"), in DIR $(od -An -c "$work/in_dir")"
}
cp -r "$work/world" "$work/broken"
rm "$work/broken/man.msk"
compare_report "a missing file" "$work/broken"

# A missing file: the report on standard output exactly as ever, and one
# line on standard error naming the file, the folder and the ways on. The
# same for an empty folder, the current one or DIR.
hint_tail="walk the demo world with 'varnholt $src/world', make a world with 'varnholt-tool new-world DIR', or see 'varnholt --help'"
mkdir "$work/empty"
while IFS='|' read -r name cwd args file folder; do
  # shellcheck disable=SC2086
  (cd "${cwd//@/$work}" && SDL_VIDEODRIVER=dummy timeout 20 "$build/varnholt" ${args//@/$work} \
    </dev/null >"$work/out" 2>"$work/err") || fail "$name: exit status $?"
  grep -qx $'\r*File not found in module VARNHOLT at address [0-9A-F]*:[0-9A-F]*\r' "$work/out" ||
    fail "$name: the report: $(od -An -c "$work/out")"
  [ "$(cat "$work/err")" = "varnholt: no $file in ${folder//@/$work}; $hint_tail" ] ||
    fail "$name: standard error: $(cat "$work/err")"
done <<'CASES'
empty current folder|@/empty||map.bsv|@/empty
empty DIR|@/cwd|@/empty/|map.bsv|@/empty
a missing mask|@/cwd|@/broken|man.msk|@/broken
CASES
if [ "$(id -u)" = 0 ]; then
  # root reads any file: the unreadable world is read by an ordinary user.
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
  chmod 755 "$work" "$work/cwd"
fi
cp -r "$work/world" "$work/locked"
chmod 755 "$work/locked"
chmod 000 "$work/locked/map.bsv"
compare_report "an unreadable file" "$work/locked"
# A directory that cannot be searched cannot be entered: the program, asked
# to read it, reports it as its file services report a current directory
# that became unreadable.
chmod 755 "$work/locked/map.bsv"
chmod 000 "$work/locked"
report=$(cd "$work/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ${as_user:-} \
  timeout 20 "$build/varnholt" "$work/locked" </dev/null 2>/dev/null | tr -d '\r')
grep -qx 'Path/File access error in module VARNHOLT at address [0-9A-F]*:[0-9A-F]*' <<<"$report" ||
  fail "an unreadable directory: $report"
chmod 755 "$work/locked"
echo "command_line: passed"
