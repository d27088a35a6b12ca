#!/usr/bin/env bash
# varnholt-tool play --watch in a real window: it starts at --at without the
# title page, follows the walk, and redraws in place when a tile and then the
# map are saved; a save that breaks the world prints check's findings and
# leaves the last good world on the screen, says so in the window's title,
# and a burst of saves gives one verdict; a save of the world's Tiled map
# or tileset picture is built into the world and shown, a broken one named.
# Each screenshot is compared with
# the frame the scripted host draws for the world as it then is.
build=$1
src=$2
source "$src/tests/e2e/lib.bash"

start_x
make_world
tool="$build/varnholt-tool"
set_numlock off

start_command "$tool" play . --at 9,6 --watch
id=$(window_name='^varnholt-tool play: ' wait_window)
# The title: the world's folder, and while a save is refused the reason.
expect_title() {  # title
  local got=
  for _ in $(seq 100); do
    got=$(xdotool getwindowname "$id" 2>/dev/null || true)
    [ "$got" = "$1" ] && return 0
    sleep 0.05
  done
  fail "the window's title is '$got', not '$1'"
}
verdicts() { grep -c 'keeping the last world that loaded' "$work/terminal.out" || true; }
# Waits up to 10 s for a line of play's output matching the pattern.
wait_output() {  # pattern
  for _ in $(seq 100); do
    grep -q "$1" "$work/terminal.out" && return 0
    sleep 0.1
  done
  return 1
}
expect_title "varnholt-tool play: $work/world"

# --at 9,6 is the screen the keys 6, 6 lead to from the start.
expected_frame at 66
expect_screen "$id" at
press 15  # main-row 6: (10, 6)
expected_frame walked 666
expect_screen "$id" walked

# A tile saved as the tool saves it (a temporary renamed into place).
"$tool" picture-to-png "$work/world/t2.til" -o "$work/t2.png"
"$tool" picture-from-png "$work/t2.png" -o "$work/world/t1.til"
expected_frame tile 666
! cmp -s "$work/walked.expected.ppm" "$work/tile.expected.ppm" || fail "the new tile is not in view"
expect_screen "$id" tile

# The map written in place, as an editor that truncates and writes does.
python3 - "$work/world/map.bsv" <<'PY'
import sys
cells = bytes((x // 3 + y) % 4 for y in range(200) for x in range(320))
with open(sys.argv[1], "wb") as f:
    f.write(bytes([0xFD, 0, 0, 0, 0, 0x00, 0xFA]) + cells)
PY
expected_frame map 666
! cmp -s "$work/tile.expected.ppm" "$work/map.expected.ppm" || fail "the new map looks the same"
expect_screen "$id" map

# A broken tile: the findings on standard error, the last good world stays.
printf '16,16,1\r\n128,16\r\n40000\r\n' >"$work/broken.til"
mv "$work/broken.til" "$work/world/t0.til"
wait_output 'keeping the last world that loaded' || true  # the findings below say what came
grep -q 't0.til:3:1: error: Overflow (6)' "$work/terminal.out" ||
  fail "no findings for the broken tile: $(cat "$work/terminal.out")"
expect_screen "$id" map
expect_title "varnholt-tool play: $work/world: save refused: t0.til:3:1 Overflow"

# Fixed again, with tile 3's picture: the world reloads.
cp "$work/world/t3.til" "$work/fixed.til"
mv "$work/fixed.til" "$work/world/t0.til"
expected_frame fixed 666
! cmp -s "$work/map.expected.ppm" "$work/fixed.expected.ppm" || fail "the fixed tile is not in view"
expect_screen "$id" fixed
expect_title "varnholt-tool play: $work/world"
[ "$(grep -cF 'varnholt-tool: play: .: the world loaded again' "$work/terminal.out")" = 1 ] ||
  fail "the reload after the refusal was not told once: $(cat "$work/terminal.out")"

# A burst, as a checkout rewrites the seven files: every file written in
# place at once, t0.til broken among them and then written good again, gives
# no verdict; the same burst ending broken gives one.
before=$(verdicts)
burst() {  # the last t0.til
  for f in map.bsv t1.til t2.til t3.til man.chr man.msk; do cp "$work/world/$f" "$work/$f.copy"; done
  cp "$work/broken.copy" "$work/world/t0.til"
  for f in map.bsv t1.til t2.til t3.til man.chr man.msk; do cp "$work/$f.copy" "$work/world/$f"; done
  cp "$1" "$work/world/t0.til"
}
printf '16,16,1\r\n128,16\r\n40000\r\n' >"$work/broken.copy"
cp "$work/world/t0.til" "$work/good.copy"
burst "$work/good.copy"
sleep 1
[ "$(verdicts)" = "$before" ] || fail "a burst that ends good printed a verdict: $(cat "$work/terminal.out")"
expect_screen "$id" fixed
burst "$work/broken.copy"
for _ in $(seq 100); do
  [ "$(verdicts)" != "$before" ] && break
  sleep 0.05
done
sleep 1
[ "$(verdicts)" = "$((before + 1))" ] ||
  fail "a burst ending broken gave $(( $(verdicts) - before )) verdicts: $(cat "$work/terminal.out")"
expect_title "varnholt-tool play: $work/world: save refused: t0.til:3:1 Overflow"
cp "$work/good.copy" "$work/world/t0.til"
expect_screen "$id" fixed

# The world's sources (world.tmx, world-tiles.png): a save of either is
# built into the world and shown, as build makes it (here in a copy).
mkdir "$work/expect"
cp "$work/world"/* "$work/expect/"
"$tool" map-to-tiled "$work/world" -o "$work/world/world.tmx" \
  --tiles-png "$work/world/world-tiles.png" --force
python3 - "$work/world/world.tmx" <<'PY'
import os, re, sys
path = sys.argv[1]
text = open(path).read()
start = text.index('<data encoding="csv">') + len('<data encoding="csv">')
end = text.index("</data>")
rows = ",\n".join(",".join(str(2 + (x // 7 + y // 5) % 2) for x in range(320)) for y in range(200))
# Saved as Tiled saves: a temporary renamed into place.
with open(path + ".new", "w") as f:
    f.write(text[:start] + "\n" + rows + "\n" + text[end:])
os.rename(path + ".new", path)
PY
"$tool" map-from-tiled "$work/world/world.tmx" -o "$work/expect/map.bsv"
"$build/tools/framedump/framedump" "$work/expect" "$work/tmx.expected.ppm" 666
! cmp -s "$work/fixed.expected.ppm" "$work/tmx.expected.ppm" || fail "the painted map looks the same"
expect_screen "$id" tmx

convert "$work/world/world-tiles.png" -fill '#aa0000' -draw 'rectangle 16,0 31,7' \
  "$work/painted.png"
mv "$work/painted.png" "$work/world/world-tiles.png"
"$tool" tileset-from-png "$work/world/world-tiles.png" -o "$work/expect"
"$build/tools/framedump/framedump" "$work/expect" "$work/tiles.expected.ppm" 666
! cmp -s "$work/tmx.expected.ppm" "$work/tiles.expected.ppm" || fail "the painted tile is not in view"
expect_screen "$id" tiles

# A broken source: named with its place, and the world stays as it was.
printf '<map width="3"' >"$work/world/world.tmx.new"
mv "$work/world/world.tmx.new" "$work/world/world.tmx"
wait_output 'world.tmx: line 1: .*keeping the last world that loaded' ||
  fail "no word of the broken map: $(cat "$work/terminal.out")"
cmp -s "$work/world/map.bsv" "$work/expect/map.bsv" || fail "the broken source changed map.bsv"
expect_screen "$id" tiles

press Escape
wait_engine
[ "$engine_exit" = 0 ] || fail "exit code $engine_exit"
echo "play_watch: passed"
