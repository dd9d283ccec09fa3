#!/usr/bin/env bash
# The normal build's stamp (scripts/normal-build.sh), by which ./run.sh
# starts the panel without building: what counts as a change since the last
# good build, a file saved during a build, and a failed build.
#   normal_build_test.sh PROJECT_DIR
set -euo pipefail
project=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cd "$tree"
. "$project/scripts/normal-build.sh"
mkdir -p src .git build-asan dist
for file in src/panel.cpp .git/index build-asan/object.o dist/panel.deb; do
  echo x >"$file"
  touch -d '1 hour ago' "$file"
done
changed() { normal_build_changed && echo changed || echo unchanged; }

[ "$(changed)" = changed ] || fail "with no build yet, nothing counts as changed"

normal_build_stamped true
[ "$(changed)" = unchanged ] || fail "right after a good build the tree counts as changed"

# Build output, packages and the repository are not the tree's sources.
for file in .git/index build-asan/object.o dist/panel.deb "$normal_build/CMakeCache.txt"; do
  touch "$file"
  [ "$(changed)" = unchanged ] || fail "a change to $file counts as a change of the tree"
done

# A source saved while the build runs is a change the build may have
# missed: saved as it starts, in a build of over a second.
normal_build_stamped bash -c 'touch src/panel.cpp; sleep 1.5'
[ "$(changed)" = changed ] || fail "a source saved during the build does not count as changed"

# A failed build keeps the stamp of the good one before it (an hour ago),
# and its status.
touch -d '1 hour ago' src/panel.cpp
normal_build_stamped true
touch -d '1 hour ago' "$normal_build_stamp"
echo x >src/new-source.cpp
touch -d '30 minutes ago' src/new-source.cpp
build_status=0
normal_build_stamped false || build_status=$?
[ "$build_status" -ne 0 ] || fail "a failed build is reported as good"
[ "$(changed)" = changed ] || fail "after a failed build the source saved before it no longer counts"

exit $status
