#!/usr/bin/env bash
# One version names one build: project() in CMakeLists.txt, the latest entry
# of debian/changelog and the latest heading of CHANGELOG.md must agree.
#
#   versions.sh SRC PROJECT_VERSION
set -euo pipefail
src=$1
project=$2
debian=$(sed -n '1s/^varnholt (\([^)]*\)) .*/\1/p' "$src/debian/changelog")
changes=$(sed -n 's/^## \(.*\)$/\1/p' "$src/CHANGELOG.md" | head -n 1)
status=0
[ -n "$debian" ] || { echo "FAIL: debian/changelog: no 'varnholt (VERSION)' on its first line" >&2; exit 1; }
if [ "$debian" != "$project" ]; then
  echo "FAIL: debian/changelog's latest entry is $debian, project() in CMakeLists.txt says $project" >&2
  status=1
fi
if [ "$changes" != "$project" ]; then
  echo "FAIL: CHANGELOG.md's latest heading is '## $changes', project() in CMakeLists.txt says $project" \
    "(the changes since the last release go under '## $project')" >&2
  status=1
fi
[ "$status" = 0 ] && echo "versions: $project in CMakeLists.txt, debian/changelog and CHANGELOG.md"
exit "$status"
