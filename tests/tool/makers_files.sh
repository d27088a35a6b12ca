#!/usr/bin/env bash
# A maker's own files: every command that writes a file other than a world
# file, run onto an existing one. A file that is not the tool's own output
# (an editor's, another program's) is refused, naming it and --force, with
# its bytes and inode unchanged and nothing else written; --force replaces
# it; the tool's own output, unchanged since, is replaced without asking;
# once edited, it is refused again.
set -euo pipefail
build=$1
tool="$build/varnholt-tool"
work=$(mktemp -d /tmp/varnholt-makers-files.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
printf 'painted by hand\n' >"$work/hand"
cd "$work/in"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$tool" new-world w >/dev/null
rm w/w.* w/w-tiles.png w/man.png # the seven files alone: map-to-tiled takes no world with sources
printf '<html><head><title>varnholt</title></head><body><script type="application/json" id="varnholt-world"></script></body></html>' >page.html

# name | the command, writing to the name
cases=(
  "view.png|render w --at 100,111 -o view.png"
  "keys.png|render w --keys 666 -o keys.png"
  "walk.gif|record w --keys 6*3 -o walk.gif"
  "world.png|world-png w --cells -o world.png"
  "tile.png|picture-to-png w/t1.til -o tile.png"
  "man.png|figure-to-png w -o man.png"
  "tiles.png|tileset-png w -o tiles.png"
  "cells.png|map-to-png w -o cells.png"
  "m.tmx|map-to-tiled w -o m.tmx --tileset m1.tsx --tiles-png m1.png"
  "m2.tsx|map-to-tiled w -o m2.tmx --tileset m2.tsx --tiles-png m2.png"
  "m3.png|map-to-tiled w -o m3.tmx --tileset m3.tsx --tiles-png m3.png"
  "j.tmj|map-to-tiled w -o j.tmj --tileset j.tsj --tiles-png j.png"
  "k.tsj|map-to-tiled w -o k.tmj --tileset k.tsj --tiles-png k.png"
  "w.html|web w --page page.html -o w.html"
  "p.gpl|palette -o p.gpl"
  "p.png|palette -o p.png"
  "p.hex|palette -o p.hex"
  "p.pal|palette -o p.pal"
)

for c in "${cases[@]}"; do
  name=${c%%|*}
  read -r -a args <<<"${c#*|}"
  cp ../hand "$name"
  before=$(ls -A | sort)
  inode=$(stat -c %i "$name")
  status=0
  "$tool" "${args[@]}" >../out 2>../err || status=$?
  [ "$status" = 1 ] || fail "${args[*]} onto a maker's $name: status $status"
  grep -q "^varnholt-tool: $name: already exists and is not varnholt-tool's own output .*--force replaces it$" ../err ||
    fail "${args[*]}: said $(cat ../err)"
  cmp -s "$name" ../hand || fail "${args[*]}: $name changed"
  [ "$(stat -c %i "$name")" = "$inode" ] || fail "${args[*]}: $name replaced"
  [ "$(ls -A | sort)" = "$before" ] || fail "${args[*]}: wrote $(comm -13 <(echo "$before") <(ls -A | sort))"

  "$tool" "${args[@]}" --force >../out 2>../err || fail "${args[*]} --force: $(cat ../err)"
  ! cmp -s "$name" ../hand || fail "${args[*]} --force left $name"
  # The tool's own output, unchanged: replaced without asking (the palette
  # files without a mark are left as they are, being the same bytes).
  cp "$name" own
  "$tool" "${args[@]}" >../out 2>../err || fail "${args[*]} onto its own $name: $(cat ../err)"
  cmp -s "$name" own || fail "${args[*]}: its own $name came out different"
  case $name in
    *.hex | *.pal) continue ;;
  esac
  # Edited since: a maker's file again.
  printf 'x' >>"$name"
  status=0
  "$tool" "${args[@]}" >../out 2>../err || status=$?
  [ "$status" = 1 ] || fail "${args[*]} onto its edited $name: status $status"
done

# The tool's own output through a link: recognised, and written through it.
"$tool" render w --at 50,50 -o view.png --force
cp view.png at50.png
ln -s view.png link.png
"$tool" render w --at 60,60 -o link.png || fail "render onto a link to its own output"
[ -L link.png ] && ! cmp -s view.png at50.png || fail "the link's file was not written through"

# A file of the engine's formats is written from its source as ever.
"$tool" tileset-png w -o strip.png
printf 'my own tile\r\n' >own.til
"$tool" picture-from-png tile.png -o w/t1.til || fail "picture-from-png onto the world's tile"
"$tool" picture-from-png tile.png -o own.til || fail "picture-from-png onto a picture file"
echo "makers-files: passed"
