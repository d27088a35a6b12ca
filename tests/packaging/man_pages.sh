#!/usr/bin/env bash
# The manual pages as man shows them at 80 columns: no warning from man or
# mandoc, no line wider than 80, every command of varnholt-tool with a
# section of its own and every option of each command's --help in that
# section, every option of varnholt's --help in its page.
#
#   man_pages.sh BUILD
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/varnholt-man.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=()
failed() { failures+=("$*"); }

for page in varnholt varnholt-tool; do
  file=$build/man/$page.1
  [ -s "$file" ] || { echo "FAIL: $file is missing" >&2; exit 1; }
  lint=$(mandoc -T lint -W warning "$file" 2>&1) || true
  [ -z "$lint" ] || failed "mandoc -T lint: $lint"
  MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$file" >"$work/$page.txt" 2>"$work/$page.err" ||
    failed "man -l $file failed: $(cat "$work/$page.err")"
  [ ! -s "$work/$page.err" ] || failed "man -l $file: $(cat "$work/$page.err")"
  wide=$(awk 'length > 80 { printf "line %d (%d columns): %s\n", NR, length, $0 }' "$work/$page.txt")
  [ -z "$wide" ] || failed "$page(1) is wider than 80 columns: $wide"
  for heading in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -qx "$heading" "$work/$page.txt" || failed "$page(1) has no $heading section"
  done
  grep -qE "^varnholt [0-9.]+ +[0-9]{4}-[0-9]{2}-[0-9]{2} " "$work/$page.txt" ||
    failed "$page(1) has no version and date in its footer: $(tail -n 1 "$work/$page.txt")"
done
grep -qx COMMANDS "$work/varnholt-tool.txt" || failed "varnholt-tool(1) has no COMMANDS section"

# The options a --help names in its option lines.
options_of() {
  sed -n '/^Options:/,/^$/p' | grep -oE '(^|[ ,])--?[a-zA-Z][a-zA-Z0-9-]*' | sed 's/^[ ,]//' | sort -u
}

"$build/varnholt" --help | options_of >"$work/varnholt.options"
[ -s "$work/varnholt.options" ] || failed "varnholt --help names no options"
while read -r option; do
  grep -qwF -- "$option" "$work/varnholt.txt" || failed "varnholt(1) does not describe the option $option"
done <"$work/varnholt.options"

"$build/varnholt-tool" help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' >"$work/commands"
[ "$(wc -l <"$work/commands")" -ge 10 ] || failed "varnholt-tool help lists $(wc -l <"$work/commands") commands"
while read -r command; do
  # The command's section: from its heading to the next heading.
  awk -v c="   $command" '$0 == c { on = 1; next } on && /^   [a-z][a-z-]*$/ { exit } on && /^[A-Z]/ { exit } on' \
    "$work/varnholt-tool.txt" >"$work/section"
  if [ ! -s "$work/section" ]; then
    failed "varnholt-tool(1) has no section for the command $command"
    continue
  fi
  "$build/varnholt-tool" "$command" --help | options_of | grep -vxE -- '-h|--help' >"$work/options" || true
  while read -r option; do
    grep -qwF -- "$option" "$work/section" ||
      failed "varnholt-tool(1) does not describe the option $option of the command $command"
  done <"$work/options"
done <"$work/commands"

if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "man pages: $(wc -l <"$work/commands") commands and their options, at most 80 columns, no warnings"
