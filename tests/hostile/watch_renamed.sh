#!/usr/bin/env bash
# play --watch w, on a pseudo-terminal with SDL's offscreen driver: the
# folder w renamed away, a broken tile saved there (not watched any more),
# then a new folder named w with a broken tile of its own: the findings
# must name the new folder's tile, and standard error must say that the
# watch followed the name. Run in a directory holding the world w.
#   watch_renamed.sh TOOL
set -euo pipefail
tool=$1
aside=$PWD/w.watch  # the script's own files
mkdir "$aside"
err=$aside/play.err
: >"$err"
# The pseudo-terminal's input is a FIFO this script holds open and never
# writes: no key comes, and the watch is the only thing that happens.
mkfifo "$aside/keys"
SDL_VIDEODRIVER=offscreen script -qfec \
  "exec timeout 20 '$tool' play w --at 9,9 --watch 2>'$err'" /dev/null <"$aside/keys" >/dev/null 2>&1 &
player=$!
exec 3>"$aside/keys"
# Ending script hangs up the terminal, which ends play.
trap 'kill "$player" 2>/dev/null || true; wait "$player" 2>/dev/null || true' EXIT
broken() { printf '16,16,1\r\n128,16\r\n40000\r\n' >"$1"; }
wait_for() {
  for _ in $(seq 100); do
    grep -q -F -- "$1" "$err" && return 0
    sleep 0.1
  done
  echo "no '$1' on standard error: $(cat "$err")" >&2
  exit 1
}
# Watching once a broken save is seen; the world it starts on is whole.
cp w/t3.til "$aside/good.til"
sleep 1
# A refused save's verdict waits a moment for the saves that follow it, so
# the saves here come slower than that.
for _ in $(seq 40); do
  broken w/t3.til.new && mv w/t3.til.new w/t3.til
  grep -q 'keeping the last world' "$err" && break
  grep -q 'stops while loading' "$err" && { echo "play did not start: $(cat "$err")" >&2; exit 1; }
  sleep 0.5
done
cp "$aside/good.til" w/t3.til
wait_for "w/t3.til:3:1: error: Overflow (6)"
mv w w.old
wait_for "w: the folder was renamed or removed; watching for a folder of that name"
broken w.old/t1.til
mkdir w.new
cp w.old/* w.new/
cp w.old/t0.til w.new/t1.til
broken w.new/t2.til
mv w.new w
wait_for "w: another folder has the name now; watching it"
wait_for "w/t2.til:3:1: error: Overflow (6)"
if grep -q -F "w/t1.til:3:1" "$err"; then
  echo "the renamed folder's tile was reported: $(cat "$err")" >&2
  exit 1
fi
