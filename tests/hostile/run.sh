#!/usr/bin/env bash
# Mistakes and hostile files against varnholt-tool, the engine and the Tiled
# extension: one table of cases, each run in a fresh copy of a small
# fixture, each checking the exit status, the message, that every file of
# the copy is byte for byte what it was, and its bounds of time and memory.
#
#   run.sh BUILD_DIR SOURCE_DIR [CASE...]    (all cases, or the named ones)
#
# A full file system is a small tmpfs where mounting is allowed (root), and
# otherwise the LD_PRELOAD stand-in tests/hostile/full_disk.cpp. Under the
# sanitizers (VARNHOLT_SANITIZED=1) the memory bounds are not applied: the
# sanitizers' shadow memory alone exceeds them. VARNHOLT_HOSTILE_NO_MOUNT=1
# takes the stand-in even where mounting works.
set -euo pipefail
build=$1
src=$(cd "$2" && pwd)
shift 2
only=("$@")
tool=$build/varnholt-tool
engine=$build/varnholt
work=$(mktemp -d /tmp/varnholt-hostile.XXXXXX)
mounted=()
started=()
cleanup() {
  local pid dir
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for dir in "${mounted[@]}"; do umount "$dir" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
ran=0

fail() {
  echo "FAIL: $case_name: $*" >&2
  failures=$((failures + 1))
}

# ------------------------------------------------------------ the fixture --

# The large hostile inputs, read by absolute path and never copied.
inputs=$work/inputs
mkdir -p "$inputs"
(cd "$inputs" && python3 "$src/tests/hostile/make_inputs.py")

fixture=$work/fixture
mkdir -p "$fixture"
cd "$fixture"
"$tool" new-world w >/dev/null
rm w/w.* w/w-tiles.png w/man.png # the seven files alone, a world without sources
"$tool" picture-to-png w/man.chr -o fig.png
"$tool" map-to-tiled w -o ok.tmx 2>/dev/null
mkdir d m m/dir
cp w/man.chr m/man.chr
echo '<html>not the page</html>' >page.html
ln -s w/t2.til link
ln w/t3.til hard.til
ln -s loop loop
mkfifo fifo.tmx fifo.png
printf 'the GIF that was there before' >old.gif
cp "$inputs/bomb.png" "$inputs/bomb-rgb.png" .
cd - >/dev/null

sanitized=${VARNHOLT_SANITIZED:-0}
tiled_ok=0
command -v tiled >/dev/null && [ -f "$build/tiled/varnholt-map.js" ] && tiled_ok=1

# A full file system at $1: a tmpfs of $2 KiB, or the stand-in.
full_prefix=()
make_full() {
  local dir kib=$2
  dir=$(realpath -m "$1")
  mkdir -p "$dir"
  if [ -z "${VARNHOLT_HOSTILE_NO_MOUNT:-}" ] && [ "$(id -u)" = 0 ] && mount -t tmpfs -o "size=${kib}k" tmpfs "$dir" 2>/dev/null; then
    mounted+=("$dir")
    full_prefix=()
  else
    # ASan wants to come first; the stand-in only wraps write(2).
    full_prefix=(env "LD_PRELOAD=$build/tests/libhostile_full_disk.so" "VARNHOLT_FULL_DIR=$dir"
                 "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
                 "VARNHOLT_FULL_AFTER=$((kib * 1024))")
  fi
}

# Every entry below the directory: type, name, size, and the bytes of a
# regular file (of one under 100 MiB: the sparse giants keep their size).
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%y %p %s %l\n' | sort &&
    find . -type f -size -100M -print0 | sort -z | xargs -0 -r sha256sum)
}

# ------------------------------------------------------------ one case -----
#
# run NAME STATUS SECONDS MEMORY_MB MESSAGE [SIGNAL_AFTER] -- COMMAND...
#   STATUS      the exit status (143: ended by SIGTERM)
#   SECONDS     the command must end within this (it is killed after it)
#   MEMORY_MB   its address space is capped here (prlimit --as); 0: no cap
#   MESSAGE     a text standard error must hold ("" for none at all)
#   SIGNAL_AFTER  seconds after which SIGTERM is sent; the command must
#               then end within SECONDS of the signal
# SETUP, when set, runs in the case's directory first; CHANGES names the
# paths the command may change (a stale temporary file it removes); EXPECT is
# a test that must hold afterwards; NEEDS_CAP=1 skips a case whose message
# comes from the memory cap when the cap cannot be applied.
run() {
  case_name=$1
  local status=$2 seconds=$3 memory=$4 message=$5
  shift 5
  local signal_after=
  if [ "$1" != -- ]; then signal_after=$1; shift; fi
  shift  # --
  if [ ${#only[@]} -gt 0 ] && [[ " ${only[*]} " != *" $case_name "* ]]; then return; fi
  if [ -n "${NEEDS_CAP:-}" ] && [ "$sanitized" = 1 ]; then
    echo "skipped: $case_name (it needs the memory cap)"
    SETUP= CHANGES= EXPECT= NEEDS_CAP=
    return
  fi
  ran=$((ran + 1))
  local dir=$work/cases/$case_name
  mkdir -p "$work/cases"
  cp -a "$fixture" "$dir"
  cd "$dir"
  full_prefix=()
  if [ -n "${SETUP:-}" ]; then eval "$SETUP"; fi
  local before
  before=$(snapshot "$dir" | grep -v -F -e "${CHANGES:-//none//}")
  # The sanitizers' shadow memory exceeds the caps, and they run slower.
  if [ "$sanitized" = 1 ]; then
    memory=0
    seconds=$((seconds * 5))
  fi
  local got=0 start end
  start=$(date +%s%N)
  if [ -n "$signal_after" ]; then
    (
      [ "$memory" = 0 ] || prlimit --pid $BASHPID --as=$((memory * 1048576))
      exec "${full_prefix[@]}" "$@"
    ) >"$work/out" 2>"$work/err" </dev/null &
    local pid=$!
    sleep "$signal_after"
    kill -0 "$pid" 2>/dev/null || fail "ended before the signal"
    kill -TERM "$pid" 2>/dev/null || true
    start=$(date +%s%N)
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt $((seconds * 20)) ]; do
      sleep 0.05
      waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null || true
      fail "still running ${seconds} s after SIGTERM"
    fi
    wait "$pid" || got=$?
  else
    (
      [ "$memory" = 0 ] || prlimit --pid $BASHPID --as=$((memory * 1048576))
      exec timeout -s KILL "$seconds" "${full_prefix[@]}" "$@"
    ) >"$work/out" 2>"$work/err" </dev/null || got=$?
    [ "$got" = 137 ] && fail "took longer than ${seconds} s"
  fi
  end=$(date +%s%N)
  local err
  err=$(cat "$work/err")
  [ "$got" = "$status" ] || fail "exit status $got, not $status (stderr: $err)"
  if [ -z "$message" ]; then
    [ -z "$err" ] || fail "said: $err"
  else
    [[ "$err" == *"$message"* ]] || fail "no '$message' in: $err"
  fi
  [[ "$err" != *"what()"* && "$err" != *"internal error"* && "$err" != *"rror: JS"* ]] ||
    fail "an internal failure: $err"
  local after
  after=$(snapshot "$dir" | grep -v -F -e "${CHANGES:-//none//}")
  [ "$before" = "$after" ] ||
    fail "files changed: $(diff <(echo "$before") <(echo "$after") | head -5 | tr '\n' ' ')"
  if [ -n "${EXPECT:-}" ] && ! (eval "$EXPECT"); then fail "afterwards: $EXPECT is false"; fi
  echo "ok: $case_name ($(((end - start) / 1000000)) ms)"
  cd "$work"
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null || true; done
  mounted=()
  [ -n "${KEEP:-}" ] || rm -rf "$dir"
  SETUP= CHANGES= EXPECT= NEEDS_CAP=
}

t=$tool
# Each command against a world file, or another input, as its output.
run world-png-onto-map 1 10 200 "w/map.bsv: is also the input w/map.bsv" -- $t world-png w -o w/map.bsv
run render-onto-map 1 10 200 "w/map.bsv: is also the input w/map.bsv" -- $t render w --at 9,9 -o w/map.bsv
run record-onto-tile 1 10 200 "w/t0.til: is also the input w/t0.til" -- $t record w --keys 66 -o w/t0.til
run tileset-png-onto-tile 1 10 200 "w/t1.til: is also the input w/t1.til" -- $t tileset-png w -o w/t1.til
run web-onto-map 1 10 200 "w/map.bsv: is also the input w/map.bsv" -- $t web w --page page.html -o w/map.bsv
run web-onto-its-page 1 10 200 "page.html: is also the input page.html" -- $t web w --page page.html -o page.html
run tiles-png-onto-tile 1 10 200 "w/t0.til: is also the input w/t0.til" -- $t map-to-tiled w -o x.tmx --tiles-png w/t0.til
run tileset-onto-figure 1 10 200 "w/man.chr: is also the input w/man.chr" -- $t map-to-tiled w -o x.tmx --tileset w/man.chr
run world-file-by-another-case 1 10 200 "w/MAP.BSV: is also the input w/map.bsv" -- $t world-png w -o w/MAP.BSV
run through-a-symlink 1 10 200 "link: is also the input w/t2.til" -- $t render w --at 9,9 -o link
run through-a-hard-link 1 10 200 "hard.til: is also the input w/t3.til" -- $t picture-to-png w/t3.til -o hard.til
run map-to-png-onto-a-tile 1 10 200 "w/t0.til: is also the input w/t0.til" -- $t map-to-png w -o w/t0.til
run map-onto-its-tiled-map 1 10 200 "ok.tmx: is also the input ok.tmx" -- $t map-from-tiled ok.tmx -o ok.tmx
# A directory as the second output: nothing is written.
run mask-into-a-directory 1 10 200 "m/dir: is a directory" -- $t mask-from-png fig.png -o m/man.chr --mask m/dir
run tiled-map-as-a-directory 1 10 200 "d: is a directory" -- $t map-to-tiled w -o d
# A full file system: no file is left half written, nor a world half made.
SETUP='make_full full 72' EXPECT='[ -z "$(ls -A full)" ]' \
  run new-world-on-a-full-disk 1 20 200 "No space left on device" -- $t new-world full/world
SETUP='make_full full 72; mkdir full/world' EXPECT='[ -z "$(ls -A full/world)" ]' \
  run new-world-into-an-empty-directory-on-a-full-disk 1 20 200 "No space left on device" -- $t new-world full/world
SETUP='make_full full 40; cp old.gif full/old.gif' EXPECT='[ "$(ls -A full)" = old.gif ]' \
  run record-onto-a-full-disk 1 60 400 "full/old.gif: cannot write: No space left on device" -- $t record w --keys '6*40' --scale 4 -o full/old.gif --force
# A directory named with a trailing slash is made whole, not left empty.
CHANGES='./nw' EXPECT='[ "$(ls nw | wc -l)" = 13 ]' \
  run new-world-with-a-trailing-slash 0 20 200 "" -- $t new-world nw/
# PNG headers that promise 900 million pixels fail before any is allocated.
run header-bomb-picture 1 10 100 "bomb.png: the picture is 30000 x 30000 pixels; a picture is 16 x 16" -- $t picture-from-png bomb.png -o out.til
run header-bomb-map 1 10 100 "bomb-rgb.png: the picture is 30000 x 30000 pixels; a map is 320 x 200" -- $t map-from-png bomb-rgb.png -o map.bsv
# Inputs that are no regular file are refused at once, never waited on.
run fifo-tiled-map 1 5 200 "fifo.tmx: is not a regular file" -- $t map-from-tiled fifo.tmx -o out.bsv
run fifo-png 1 5 200 "fifo.png: is not a regular file" -- $t map-from-png fifo.png -o out.bsv
run symlink-loop 1 5 200 "loop: cannot read: a loop of symbolic links" -- $t map-from-tiled loop -o out.bsv
SETUP='rm w/t1.til; ln -s t1.til w/t1.til' \
EXPECT='grep -q "w/t1.til: error: File not found (53): t1.til is a loop of symbolic links" "$work/out"' \
  run check-a-world-file-that-loops 1 10 200 "" -- $t check w
SETUP='rm w/t1.til; ln -s t1.til w/t1.til' \
  run web-of-a-world-file-that-loops 1 10 200 "w/t1.til: a loop of symbolic links" -- $t web w --page page.html -o out.html
# Huge inputs: refused by their size, or read within bounded memory.
SETUP='truncate -s $((64 * 1048576 + 1)) big.tmx' \
  run tiled-map-over-64-mib 1 10 200 "big.tmx: 67108865 bytes; a map from Tiled may have at most 67108864" -- $t map-from-tiled big.tmx -o out.bsv
SETUP="python3 -c 'import sys; sys.stdout.write(\"\\n\" * (60 << 20))' >lines.tmx" \
  run tiled-map-of-line-ends 1 20 400 "lines.tmx: line 62914560: not well-formed XML: No document element found" -- $t map-from-tiled lines.tmx -o out.bsv
NEEDS_CAP=1 SETUP="python3 -c 'import sys; sys.stdout.write(\"\\n\" * (60 << 20))' >lines.tmx" \
  run out-of-memory-names-the-file 1 20 60 "lines.tmx: out of memory while reading it" -- $t map-from-tiled lines.tmx -o out.bsv
SETUP="python3 -c 'import sys; sys.stdout.write(\"[\" * (20 << 20))' >brackets.tmj; sed -i '1s/^/{/' brackets.tmj" \
  run tmj-of-brackets 1 20 400 "more than 1000000 arrays and objects" -- $t map-from-tiled brackets.tmj -o out.bsv
# --- Outputs through links, and outputs that are streams ------------------
# A link is written through (its target replaced, the link kept); "-", a
# pipe and /dev/stdout are written to as they are, with no temporary file.
is_png() { [ "$(head -c 4 "$1" | tail -c 3)" = PNG ]; }
SETUP='mkdir site sl; echo old >site/map.png; ln -s ../site/map.png sl/map.png' \
CHANGES='./site/map.png' EXPECT='[ -L sl/map.png ] && is_png site/map.png' \
  run write-through-a-link 0 10 200 "" -- $t map-to-png w -o sl/map.png --force
SETUP='ln -s made.png dangling' CHANGES='./made.png' EXPECT='[ -L dangling ] && is_png made.png' \
  run write-through-a-dangling-link 0 10 200 "" -- $t map-to-png w -o dangling
SETUP='ln -s nowhere/x.png dangling' \
  run dangling-link-into-no-folder 1 10 200 "dangling: no such directory nowhere" -- $t map-to-png w -o dangling
SETUP='ln -s w/map.bsv to-map' \
  run link-onto-a-world-file 1 10 200 "to-map: is also the input w/map.bsv" -- $t render w --at 9,9 -o to-map
SETUP='ln -s ../w/T3.TIL m/to-tile' \
  run link-onto-a-world-file-by-another-case 1 10 200 "m/to-tile: is also the input w/t3.til" -- $t picture-to-png w/t3.til -o m/to-tile
run output-a-link-loop 1 10 200 "loop: cannot write: a loop of symbolic links" -- $t map-to-png w -o loop
EXPECT='is_png "$work/out"' run output-to-a-dash 0 10 200 "" -- $t map-to-png w -o -
EXPECT='is_png "$work/out"' run output-to-dev-stdout 0 10 200 "" -- $t map-to-png w -o /dev/stdout
SETUP='ln -s /dev/stdout out-link' EXPECT='is_png "$work/out" && [ -L out-link ]' \
  run output-to-a-link-to-dev-stdout 0 10 200 "" -- $t map-to-png w -o out-link
SETUP='mkfifo pipe.png; (cat pipe.png >"$work/piped") & started+=($!)' \
EXPECT='sleep 0.2; is_png "$work/piped"' \
  run output-to-a-fifo 0 10 200 "" -- $t map-to-png w -o pipe.png
run output-to-a-closed-stdout 1 10 200 "-: cannot write: Bad file descriptor" -- sh -c 'exec "$0" map-to-png w -o - >&-' "$t"
# As root, the system's /dev/stdout is a link the old code replaced: tried
# only in a private mount namespace with a /dev of its own.
private_dev=()
if unshare -m true 2>/dev/null; then
  private_dev=(unshare -m)
elif unshare -r -m true 2>/dev/null; then
  private_dev=(unshare -r -m)
fi
if [ ${#private_dev[@]} -gt 0 ]; then
  EXPECT='is_png "$work/out" && ! grep -q broken "$work/out"' \
    run dev-stdout-in-a-private-dev 0 10 200 "" -- "${private_dev[@]}" sh -c \
    'mount -t tmpfs tmpfs /dev && ln -s /proc/self/fd/1 /dev/stdout && "$0" map-to-png w -o /dev/stdout &&
     { [ -L /dev/stdout ] || echo broken; }' "$t"
else
  echo "skipped: dev-stdout-in-a-private-dev (no private mount namespace here)"
fi

# --- One name per world file ----------------------------------------------
run twin-name-of-an-input 1 10 200 "w/T1.TIL: is also the input w/t1.til" -- $t picture-to-png w/t1.til -o w/T1.TIL
SETUP='$t map-to-png w -o map.png' CHANGES='./w/map.bsv' \
EXPECT='[ ! -e w/MAP.BSV ] && [ "$(ls w | wc -l)" = 7 ]' \
  run twin-name-written-onto-the-engines 0 10 200 "w/MAP.BSV: written as w/map.bsv, the name the engine reads" -- $t map-from-png map.png -o w/MAP.BSV
SETUP='$t map-to-png w -o map.png; cp w/map.bsv w/Map.bsv' CHANGES='./w/map.bsv' \
EXPECT='cmp -s w/Map.bsv "$fixture/w/map.bsv"' \
  run twin-name-beside-two-spellings 0 10 200 "written as w/map.bsv" -- $t map-from-png map.png -o w/MAP.BSV

# --- Small files that must not cost gigabytes or minutes --------------------
# Each within 3 s and 300 MB (an address-space cap), whatever the file.
run tmx-of-500000-layers 1 3 300 "layers.tmx: line 10002: more than 10000 layers and groups" -- $t map-from-tiled "$inputs/layers.tmx" -o out.bsv
run tmx-of-nested-groups 1 3 300 "groups.tmx: line 2: groups nested more than 100 deep" -- $t map-from-tiled "$inputs/groups.tmx" -o out.bsv
run tmx-of-3-million-elements 1 3 300 "markup.tmx: more than 2000000 XML elements and attributes" -- $t map-from-tiled "$inputs/markup.tmx" -o out.bsv
run tmj-of-100000-layers 1 3 300 "layers.tmj: layers[10000]: more than 10000 layers and groups" -- $t map-from-tiled "$inputs/layers.tmj" -o out.bsv
run tmj-of-nested-groups 1 3 300 "(95 more groups).layers[0].layers[0].layers[0]: groups nested more than 100 deep" -- $t map-from-tiled "$inputs/groups.tmj" -o out.bsv
CHANGES='./out.til' EXPECT='[ -s out.til ]' \
  run png-of-400-text-bombs 0 3 300 "text-bomb.png: colour #000000" -- $t picture-from-png "$inputs/text-bomb.png" -o out.til
run png-of-a-256-mb-data-bomb 1 3 300 "data-bomb.png: its image data are" -- $t picture-from-png "$inputs/data-bomb.png" -o out.til
SETUP='truncate -s 8G w/map.bsv' CHANGES='./m.png' \
  run sparse-8-gib-map 0 3 300 "w/map.bsv: offset 64007: the 8589870585 bytes after the data are never read" -- $t map-to-png w -o m.png
SETUP='truncate -s 8G w/map.bsv' \
EXPECT='grep -q "the 8589870585 bytes after the data are never read" "$work/out"' \
  run check-of-a-sparse-8-gib-map 0 3 300 "" -- $t check w
SETUP='rm w/t1.til; truncate -s 4G w/t1.til' \
  run check-of-a-4-gib-tile-of-nuls 1 3 300 "w/t1.til: the engine reads more than 67108864 bytes of it" -- $t check w
SETUP='truncate -s 4G big-page.html' \
  run web-of-a-4-gib-page 1 3 300 "big-page.html: 4294967296 bytes; an input of this kind may have at most" -- $t web w --page big-page.html -o out.html

# --- Every failure named ----------------------------------------------------
run tmj-number-beyond-a-double 1 10 200 "huge-number.tmj: byte 79: the number 1e400" -- $t map-from-tiled "$inputs/huge-number.tmj" -o out.bsv
run check-onto-a-full-stdout 1 10 200 "cannot write standard output: No space left on device" -- sh -c 'exec "$0" check w >/dev/full' "$t"
run check-with-stdout-closed 1 10 200 "cannot write standard output: Bad file descriptor" -- sh -c 'exec "$0" check w >&-' "$t"
run help-onto-a-full-stdout 1 10 200 "cannot write standard output: No space left on device" -- sh -c 'exec "$0" render --help >/dev/full' "$t"
CHANGES='./out.til' \
  run warning-onto-a-full-stderr 1 10 200 "" -- sh -c 'exec "$0" picture-from-png "$1" -o out.til 2>/dev/full' "$t" "$inputs/text-bomb.png"

# --- play --watch follows its folder by name --------------------------------
CHANGES='./w' \
  run watch-a-renamed-folder 0 30 0 "" -- bash "$src/tests/hostile/watch_renamed.sh" "$t"

# SIGTERM during a long recording: the old target whole, no temporary left.
run sigterm-during-record 143 5 0 "" 1 -- $t record w --keys '6*4000' --scale 16 -o old.gif --force
# Stale temporary files of an earlier run, older than a day, are removed.
SETUP='touch -d "2 days ago" .out.png.varnholt-tmp-AbC123; touch .fresh.png.varnholt-tmp-XyZ789' \
CHANGES='out.png' EXPECT='[ -f out.png ] && [ ! -e .out.png.varnholt-tmp-AbC123 ] && [ -e .fresh.png.varnholt-tmp-XyZ789 ]' \
  run stale-temporaries 0 20 400 "" -- $t tileset-png w -o out.png
# The engine ends on SIGTERM within a second while it reads a picture file
# that never ends: a link to /dev/zero, a FIFO whose writer stays.
SETUP='rm w/t1.til; ln -s /dev/zero w/t1.til' EXPECT='[ ! -s "$work/out" ]' \
  run engine-on-an-endless-picture 0 1 0 "" 0.5 -- env -C w "$engine"
SETUP='rm w/t1.til; truncate -s 2G w/t1.til' EXPECT='[ ! -s "$work/out" ]' \
  run engine-on-a-2-gib-picture 0 1 0 "" 0.5 -- env -C w "$engine"
SETUP='rm w/t2.til; mkfifo w/t2.til; sleep 30 >w/t2.til & started+=($!)' EXPECT='[ ! -s "$work/out" ]' \
  run engine-on-a-fifo-that-never-ends 0 1 0 "" 0.5 -- env -C w "$engine"
# The Tiled extension, headless: a FIFO is never opened, a wrong map never saved.
if [ "$tiled_ok" = 1 ]; then
  tiled_env=(env QT_QPA_PLATFORM=offscreen "HOME=$work/home" "XDG_CONFIG_HOME=$work/config"
             "XDG_RUNTIME_DIR=$work/runtime")
  mkdir -p "$work/config/tiled/extensions" "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"
  cp "$build/tiled/varnholt-map.js" "$work/config/tiled/extensions/"
  SETUP='rm w/map.bsv; mkfifo w/map.bsv' \
    run tiled-opens-a-fifo-map 1 30 0 "map.bsv: is not a regular file" -- "${tiled_env[@]}" tiled --export-map tmx w/map.bsv out.tmx
  SETUP='rm w/map.bsv; mkfifo pipe.bsv; ln -s ../pipe.bsv w/map.bsv' \
    run tiled-opens-a-link-to-a-fifo 1 30 0 "map.bsv: is not a regular file" -- "${tiled_env[@]}" tiled --export-map tmx w/map.bsv out.tmx
  SETUP='rm w/map.bsv; ln -s ../d w/map.bsv' \
    run tiled-opens-a-link-to-a-directory 1 30 0 "map.bsv: is not a regular file" -- "${tiled_env[@]}" tiled --export-map tmx w/map.bsv out.tmx
  SETUP='rm w/map.bsv; ln -s /dev/zero w/map.bsv' \
    run tiled-opens-a-link-to-a-device 1 30 0 "map.bsv: is not a regular file" -- "${tiled_env[@]}" tiled --export-map tmx w/map.bsv out.tmx
  SETUP='sed -i "0,/,/s/^[0-9]*,/5,/" ok.tmx' \
    run tiled-saves-tile-4 1 30 0 "holds tile 4, which its tileset does not have" -- "${tiled_env[@]}" tiled --export-map varnholt ok.tmx w/map.bsv
  SETUP='sed -i "s/source=\"ok.tsx\"/source=\"gone.tsx\"/" ok.tmx' \
    run tiled-saves-with-its-tileset-missing 1 30 0 'the tileset "gone" has no tiles' -- "${tiled_env[@]}" tiled --export-map varnholt ok.tmx w/map.bsv
else
  echo "skipped: the Tiled cases (no tiled, or no extension in $build/tiled)"
fi

echo "$ran cases, $failures failures"
[ "$failures" = 0 ]
