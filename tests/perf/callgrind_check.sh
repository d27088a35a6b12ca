#!/usr/bin/env bash
# Instruction counts of one redraw on a walk (every tile drawn) and of one
# plane conversion under callgrind, against the figures
# recorded in bench/callgrind_baseline.txt. Fails when any has grown by more
# than 10 %.
#
#   callgrind_check.sh COUNT_REDRAW BASELINE BUILD_TYPE COMPILER_ID
#   callgrind_check.sh COUNT_REDRAW BASELINE BUILD_TYPE COMPILER_ID --record
#   callgrind_check.sh --skip REASON
#
# Exit 77 means skipped. The counts come from two runs of count_redraw with
# different numbers of calls; their difference, divided by the difference in
# calls, is the cost of one call without the start-up and the warm-up.
set -euo pipefail

skip() {
  echo "SKIPPED: $*"
  exit 77
}

[ "${1:-}" = --skip ] && skip "${2:-}"
[ $# -ge 4 ] || { echo "usage: $0 COUNT_REDRAW BASELINE BUILD_TYPE COMPILER_ID [--record]" >&2; exit 2; }
counter=$1 baseline=$2 build_type=$3 compiler=$4 mode=${5:-check}
limit_percent=10

command -v valgrind >/dev/null || skip "valgrind is not installed (scripts/install-deps installs it)"
command -v callgrind_annotate >/dev/null || skip "callgrind_annotate is not installed"
[ -x "$counter" ] || { echo "no counter at $counter" >&2; exit 2; }

if [ "$mode" != --record ]; then
  [ -r "$baseline" ] || { echo "no baseline at $baseline" >&2; exit 1; }
  read -r _ want_type want_compiler < <(grep '^build ' "$baseline")
  if [ "$want_type" != "$build_type" ] || [ "$want_compiler" != "$compiler" ]; then
    skip "the baseline is for $want_type $want_compiler, this build is $build_type $compiler"
  fi
fi

work=$(mktemp -d /tmp/varnholt-callgrind.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Inclusive instructions of a function over the whole run.
inclusive() {  # out-file function
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
    awk -v f="$2" 'index($0, ":" f " ") || index($0, ":" f "\t") || $NF ~ (":" f "$") {
      gsub(",", "", $1); print $1; exit }'
}

run() {  # name redraws conversions
  valgrind --tool=callgrind --callgrind-out-file="$work/$1.out" "$counter" "$2" "$3" \
    >"$work/$1.log" 2>&1 || { cat "$work/$1.log" >&2; echo "callgrind run failed" >&2; exit 1; }
}

small_r=100 large_r=500 small_c=10 large_c=50
run small $small_r $small_c
run large $large_r $large_c

per_call() {  # function small large
  local a b
  a=$(inclusive "$work/small.out" "$1")
  b=$(inclusive "$work/large.out" "$1")
  [ -n "$a" ] && [ -n "$b" ] || { echo "no figure for $1 in the callgrind output" >&2; exit 1; }
  echo $(( (b - a) / ($3 - $2) ))
}

redraw=$(per_call count_redraws $small_r $large_r)
convert=$(per_call count_conversions $small_c $large_c)
echo "instructions per redraw:       $redraw"
echo "instructions per conversion:   $convert"

if [ "$mode" = --record ]; then
  cat >"$baseline" <<RECORD
# Instructions per call under callgrind (tests/perf/callgrind_check.sh on
# bench/count_redraw), recorded with: callgrind_check.sh ... --record
# The figures hold for this build type and compiler only.
build $build_type $compiler
redraw $redraw
convert $convert
RECORD
  echo "recorded in $baseline"
  exit 0
fi


status=0
for name in redraw convert; do
  recorded=$(awk -v n="$name" '$1 == n { print $2 }' "$baseline")
  [ -n "$recorded" ] || { echo "FAIL: no figure for $name in $baseline"; status=1; continue; }
  measured=${!name}
  limit=$(( recorded + recorded * limit_percent / 100 ))
  change=$(awk -v m="$measured" -v r="$recorded" 'BEGIN { printf "%+.1f", (m - r) * 100 / r }')
  if [ "$measured" -gt "$limit" ]; then
    echo "FAIL: $name takes $measured instructions, $change % against the recorded $recorded (limit +$limit_percent %)"
    status=1
  else
    echo "ok: $name $measured instructions, $change % against the recorded $recorded"
    if [ "$measured" -lt $(( recorded - recorded * limit_percent / 100 )) ]; then
      echo "    (well below the record: record the new figure with --record)"
    fi
  fi
done
exit $status
