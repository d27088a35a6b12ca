#!/usr/bin/env bash
# A world as a project, through the editors' own writers: new-world, a cell
# painted and saved by Tiled (headless), a tile painted in the tileset
# picture by ImageMagick, build; the world's files are the old ones but for
# exactly what was painted. A broken source leaves the world as it was.
set -euo pipefail
build=$1
tool="$build/varnholt-tool"
work=$(mktemp -d /tmp/varnholt-project.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v tiled >/dev/null || { echo "SKIP: tiled is not installed"; exit 0; }
tiled_export() {
  env HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen \
    timeout 120 tiled --export-map "$@" >>tiled.log 2>&1 || fail "tiled $*: $(cat tiled.log)"
}

"$tool" new-world snow >/dev/null
cp -a snow before
out=$("$tool" build snow)
[ "$out" = "snow: the world is newer than its sources; nothing to build" ] || fail "a fresh build: $out"

# Tiled opens the map with its tileset and object layer, and writes it back
# after a cell (40, 30) is painted with tile 3.
tiled_export json snow/snow.tmx painted.tmj
python3 - <<'PY'
import json
m = json.load(open("painted.tmj"))
assert [l["type"] for l in m["layers"]] == ["tilelayer", "objectgroup"], m["layers"]
m["layers"][0]["data"][40 + 320 * 30] = 4  # gid 4: tile 3
m["tilesets"][0]["source"] = "snow/snow.tsx"
json.dump(m, open("painted.tmj", "w"))
PY
sleep 0.01
tiled_export tmx painted.tmj snow/snow.tmx
grep -q 'source="snow.tsx"' snow/snow.tmx || fail "Tiled's map names its tileset: $(head -5 snow/snow.tmx)"

# A pixel of tile 1 painted red, entry 4 of the palette, as an editor saves it.
convert snow/snow-tiles.png -fill '#aa0000' -draw 'point 21,5' snow/snow-tiles.png

out=$("$tool" build snow) || fail "build: $out"
grep -qx "snow/map.bsv: from snow/snow.tmx" <<<"$out" || fail "build says: $out"
grep -qx "snow/t0.til to t3.til: from snow/snow-tiles.png" <<<"$out" || fail "build says: $out"
python3 - <<'PY' || fail "the world's files after build"
def words(path):
    text = open(path, "rb").read().replace(b"\r\n", b",").decode()
    return [int(v) for v in text.split(",") if v.strip() != ""]
old = open("before/map.bsv", "rb").read()
new = open("snow/map.bsv", "rb").read()
diff = [i for i in range(len(old)) if old[i] != new[i]]
assert len(old) == len(new) and diff == [7 + 40 + 320 * 30] and new[diff[0]] == 3, diff
for t in (0, 2, 3):
    assert open(f"before/t{t}.til", "rb").read() == open(f"snow/t{t}.til", "rb").read(), t
a, b = words("before/t1.til"), words("snow/t1.til")
changed = [i for i in range(len(a)) if a[i] != b[i]]
# Pixel (5, 5) of tile 1 is the high byte of word 2 + 8 * 5 + 2 (item 3 + that).
assert changed == [3 + 2 + 8 * 5 + 2] and (b[changed[0]] & 0xFFFF) >> 8 == 4, changed
PY
for f in man.chr man.msk; do cmp -s before/$f snow/$f || fail "$f changed"; done
"$tool" check snow >/dev/null || fail "check of the built world"

# A broken source: the world stays, the source and the place are named.
cp -a snow kept
sleep 0.01
printf '<map width="3"' >snow/snow.tmx
status=0
"$tool" build snow >out 2>err || status=$?
[ "$status" = 1 ] || fail "build of a broken map: status $status"
grep -q "^varnholt-tool: snow/snow.tmx: line 1: " err || fail "broken map: $(cat err)"
for f in map.bsv t0.til t1.til man.chr; do cmp -s kept/$f snow/$f || fail "$f changed"; done
echo "project: passed"
