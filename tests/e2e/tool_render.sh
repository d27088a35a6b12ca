#!/usr/bin/env bash
# varnholt-tool render against the real window: the engine walked with the
# keyboard in an SDL window shows exactly the picture the tool renders for
# the same keys, and for the position they lead to.
build=$1
src=$2
source "$src/tests/e2e/lib.bash"

start_x
make_world
tool="$build/varnholt-tool"
"$tool" render "$work/world" --keys 6628 --scale 2 -o "$work/keys.png"
"$tool" render "$work/world" --at 9,6 --scale 2 -o "$work/at.png"
cmp -s "$work/keys.png" "$work/at.png" || fail "render --keys 6628 and --at 9,6 differ"
convert "$work/keys.png" "$work/walked.expected.ppm"

set_numlock off
start_engine
id=$(wait_window)
press 65          # space ends the title page
press 15 15 11 17 # main-row 6, 6, 2, 8
expect_screen "$id" walked

press Escape
wait_engine
[ "$engine_exit" = 0 ] || fail "exit code $engine_exit"
echo "tool_render: passed"
