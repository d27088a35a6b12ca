#!/usr/bin/env bash
# The installed programs, run from another directory with the source and
# build trees out of reach (a private mount hides them), so that any path
# into the checkout fails:
#
#   installed.sh BUILD SRC           installs BUILD into a temporary DESTDIR
#                                    and tests that installation
#   installed.sh BUILD SRC PREFIX    tests the installation under PREFIX (the
#                                    package installed in /usr)
#
# --help, --version, the tool loading no window library (only play's own
# program does), the demo world walked with keys from a pipe on SDL's
# dummy driver (the frames it saves equal those of the build tree's program),
# `varnholt-tool web` of the installed demo world opening in headless
# Chromium, `tiled-extension --install` into a fresh config folder, both
# manual pages, the documents, the desktop entry and the AppStream file; in a DESTDIR, the
# tool's message for a page or an extension that is not there.
build=$1
src=$2
prefix=${3:-}
source "$src/tests/e2e/lib.bash"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
staged=0
if [ -z "$prefix" ]; then
  DESTDIR=$work/root cmake --install "$build" >"$work/install.log" ||
    fail "cmake --install: $(cat "$work/install.log")"
  prefix=$work/root$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
  staged=1
fi
data=$prefix/share/varnholt
mkdir -p "$work/reference" "$work/here"
chmod 755 "$work"

# The demo world walked by the build tree's program, each frame it presents
# saved by SDL's dummy driver into the current directory: after the title
# page's five-second pause, one key at a time, the program idle in between.
keys() {
  sleep 6.5
  printf ' '
  for k in 6 6 2 2 4 8; do sleep 0.4; printf '%s' "$k"; done
  sleep 0.4
  printf '\033'
}
# The reference is the program started the old way, in a copy of the world,
# where the frames land too; the installed one is given the world as DIR.
cp "$src"/world/map.bsv "$src"/world/*.til "$src"/world/man.* "$work/reference/"
(cd "$work/reference" && keys | SDL_VIDEODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 timeout 30 \
  "$build/varnholt" >"$work/walk.out" 2>&1) || fail "the build tree's walk: $(cat "$work/walk.out")"
(cd "$work/reference" && md5sum -- *.bmp) >"$work/reference.md5"
[ "$(wc -l <"$work/reference.md5")" -ge 8 ] || fail "the build tree's walk saved $(wc -l <"$work/reference.md5") frames"

# What runs out of reach of the checkout. In a mount namespace of its own
# (a user namespace too when not root) the source and build trees are
# covered with empty directories; the script is handed over as an open file,
# the covered tree's path being gone.
cat >"$work/hidden.sh" <<'HIDDEN'
set -euo pipefail
prefix=$1 work=$2 version=$3 staged=$4
shift 4
for tree in "$@"; do mount -t tmpfs -o size=1m,mode=0755 none "$tree"; done
fail() { echo "FAIL: $*" >&2; exit 1; }
data=$prefix/share/varnholt
cd "$work/here"
for tree in "$@"; do [ -z "$(ls -A "$tree")" ] || fail "$tree is still in reach"; done

out=$("$prefix/bin/varnholt" --help)
grep -qx "The demo world: $data/world" <<<"$out" || fail "varnholt --help: $out"
[ "$("$prefix/bin/varnholt" --version)" = "varnholt $version" ] || fail "varnholt --version"
[ "$("$prefix/bin/varnholt-tool" --version)" = "varnholt-tool $version" ] || fail "varnholt-tool --version"
! ldd "$prefix/bin/varnholt-tool" | grep -q 'libSDL2' || fail "varnholt-tool loads SDL"
out=$("$prefix/bin/varnholt-tool" help)
for line in "the Tiled extension that tiled-extension installs: $data/tiled/varnholt-map.js" \
            "the demo world (varnholt DIR walks it): $data/world" \
            "the window that play opens: $prefix/libexec/varnholt/varnholt-play"; do
  grep -qxF "  $line" <<<"$out" || fail "varnholt-tool help does not say $line: $out"
done

# The walk: the frames of the build tree's program.
mkdir frames
(cd frames && keys | SDL_VIDEODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 timeout 30 \
  "$prefix/bin/varnholt" "$data/world" >../walk.out 2>&1) || fail "walk: $(cat walk.out)"
(cd frames && md5sum -- *.bmp) >installed.md5
cmp -s installed.md5 "$work/reference.md5" ||
  fail "the installed walk's frames differ: $(diff installed.md5 "$work/reference.md5")"

# play through its window program: at 9,6, where 6, 6 lead, then 2 from
# standard input as --stdin-keys takes it, each frame one of the walk's.
mkdir play-frames
(cd play-frames && (sleep 0.5; printf 2; sleep 0.4; printf '\033') |
  SDL_VIDEODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 timeout 30 \
  "$prefix/bin/varnholt-tool" play "$data/world" --at 9,6 --stdin-keys >../play.out 2>&1) ||
  fail "play: $(cat play.out)"
(cd play-frames && md5sum -- *.bmp) | awk '{ print $1 }' >play.md5
[ "$(wc -l <play.md5)" -ge 2 ] || fail "play saved $(wc -l <play.md5) frames"
while read -r sum; do
  grep -q "^$sum " "$work/reference.md5" || fail "a frame of play is none of the walk's"
done <play.md5

# The web page of the installed demo world.
if [ -f "$data/web/varnholt-web.html" ]; then
  "$prefix/bin/varnholt-tool" web "$data/world" -o "$work/page.html" >/dev/null
else
  echo "installed: no web page installed (build-web not built): the page is not tested"
fi

# The Tiled extension into a fresh config folder.
out=$(XDG_CONFIG_HOME=$work/config "$prefix/bin/varnholt-tool" tiled-extension --install)
[ "$out" = "installed the Tiled extension as $work/config/tiled/extensions/varnholt-map.js" ] ||
  fail "tiled-extension --install: $out"
cmp -s "$work/config/tiled/extensions/varnholt-map.js" "$data/tiled/varnholt-map.js" ||
  fail "the installed extension differs from the package's"

# The manual pages: rendered without a warning, every command of the tool in
# its page.
for page in varnholt varnholt-tool; do
  file=$(ls "$prefix/share/man/man1/$page.1"*)
  MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$file" >"$page.txt" 2>"$page.err" ||
    fail "man -l $file failed: $(cat "$page.err")"
  [ ! -s "$page.err" ] || fail "man -l $file: $(cat "$page.err")"
  grep -q "^NAME" "$page.txt" && grep -q "^SYNOPSIS" "$page.txt" || fail "$file: $(head "$page.txt")"
done
"$prefix/bin/varnholt-tool" help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' >commands
[ "$(wc -l <commands)" -ge 10 ] || fail "varnholt-tool help lists $(wc -l <commands) commands"
while read -r command; do
  grep -q "^   $command\$" varnholt-tool.txt || fail "varnholt-tool(1) has no section for $command"
done <commands
grep -q -- '--version' varnholt.txt || fail "varnholt(1) names no --version"

# Bash completion: the commands, then a command's options, from the tool.
source "$prefix/share/bash-completion/completions/varnholt-tool"
complete_words() {  # words...: COMPREPLY for the last word
  COMP_WORDS=("$prefix/bin/varnholt-tool" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _varnholt_tool
  echo "${COMPREPLY[*]}"
}
[ "$(complete_words map-to)" = "map-to-tiled map-to-png" ] || fail "completion of map-to: $(complete_words map-to)"
[ "$(complete_words render --sc)" = "--scale" ] || fail "completion of render --sc: $(complete_words render --sc)"
[ "$(complete_words help web)" = "web" ] || fail "completion of help web: $(complete_words help web)"
# What an argument is: a world a directory, a PNG a .png file (any case), a
# number nothing; and varnholt's own options and directory.
source "$prefix/share/bash-completion/completions/varnholt"
mkdir -p "$work/complete/world"
touch "$work/complete/"{a.png,B.PNG,c.til,d.gif}
pushd "$work/complete" >/dev/null
while IFS='|' read -r words want; do
  # shellcheck disable=SC2086  # the words of the command line
  got=$(complete_words $words "")
  [ "$got" = "$want" ] || fail "completion of '$words ': '$got', not '$want'"
done <<'CASES'
check|world
render world --scale|
render world --at|
render world -o|world a.png B.PNG
picture-from-png|world a.png B.PNG
picture-to-png|world c.til
record world -o|world d.gif
CASES
COMP_WORDS=(varnholt "")
COMP_CWORD=1
_varnholt
[ "${COMPREPLY[*]}" = world ] || fail "varnholt's completion of a directory: ${COMPREPLY[*]}"
COMP_WORDS=(varnholt --k)
_varnholt
[ "${COMPREPLY[*]}" = --keyboard ] || fail "varnholt's completion of --k: ${COMPREPLY[*]}"
popd >/dev/null

# The users' documents, compressed in the package as Debian's policy asks.
for doc in README.md tiled.md demo-world.md CHANGELOG.md copyright; do
  ls "$prefix/share/doc/varnholt/$doc"* >/dev/null 2>&1 || fail "no $doc in $prefix/share/doc/varnholt"
done

desktop-file-validate "$prefix/share/applications/org.varnholt.Varnholt.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.varnholt.Varnholt.metainfo.xml" >/dev/null ||
  fail "appstreamcli: $(appstreamcli validate --no-net "$prefix/share/metainfo/org.varnholt.Varnholt.metainfo.xml")"

# A staged installation can lose files: the tool names the file it looked
# for and where.
if [ "$staged" = 1 ]; then
  rm -f "$data/web/varnholt-web.html" "$data/tiled/varnholt-map.js" \
    "$prefix/libexec/varnholt/varnholt-play"
  err=$("$prefix/bin/varnholt-tool" play "$data/world" 2>&1) && fail "play without its window"
  [ "$err" = "varnholt-tool: play: cannot find the window program varnholt-play (looked for $prefix/libexec/varnholt/varnholt-play)" ] ||
    fail "play without its window: $err"
  err=$("$prefix/bin/varnholt-tool" web "$data/world" -o "$work/x.html" 2>&1) && fail "web without a page"
  [ "$err" = "varnholt-tool: cannot find the web page varnholt-web.html (looked for $data/web/varnholt-web.html); build it with scripts/web, or give --page" ] ||
    fail "web without a page: $err"
  err=$("$prefix/bin/varnholt-tool" tiled-extension 2>&1) && fail "tiled-extension without it"
  [ "$err" = "varnholt-tool: cannot find the Tiled extension varnholt-map.js (looked for $data/tiled/varnholt-map.js)" ] ||
    fail "tiled-extension without it: $err"
  [ ! -e "$work/x.html" ] || fail "web wrote a page without one to fill in"
fi
echo "hidden: passed"
HIDDEN

trees=("$src")
case $build in "$src"/*) ;; *) trees+=("$build") ;; esac
case $prefix in "$src"/* | "$build"/*) fail "the installation $prefix lies in the checkout" ;; esac
namespace=(unshare --mount --propagation private)
[ "$(id -u)" = 0 ] || namespace=(unshare --user --map-root-user --mount --propagation private)
export -f keys
"${namespace[@]}" bash /dev/fd/3 "$prefix" "$work" "$version" "$staged" "${trees[@]}" \
  3<"$work/hidden.sh" || fail "the installed programs (above)"

# The page written out of reach of the checkout, opened in the browser with
# the tests' driver from the checkout.
# VARNHOLT_REQUIRE_BROWSER=1 (CI's run of the package's autopkgtest) makes it
# a failure when the browser test cannot run.
if [ -f "$work/page.html" ] && [ ! -d "$src/tests/web/node_modules/puppeteer-core" ]; then
  [ "${VARNHOLT_REQUIRE_BROWSER:-0}" != 1 ] ||
    fail "puppeteer-core is not installed (scripts/web --test installs it)"
  echo "installed: puppeteer-core is not installed: the page is not opened in Chromium"
elif [ -f "$work/page.html" ]; then
  VARNHOLT_BUILD=$build node "$src/tests/e2e/installed_page.mjs" "$work/page.html" "$src/world" ||
    fail "the installed tool's page in Chromium"
fi
echo "installed: passed"
