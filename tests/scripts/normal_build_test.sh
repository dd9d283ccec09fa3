#!/usr/bin/env bash
# The normal build's stamp (scripts/normal-build.sh), by which ./run.sh
# starts the panel without building: what counts as a change since the last
# good build (the tree's content, not its files' times), a file saved
# during a build, and a failed build.
#   normal_build_test.sh PROJECT_DIR
set -euo pipefail
project=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cd "$tree"
# What the tree holds here, not what an outer ./test.sh was started on.
unset TREE_HASH
git init -q .
git config user.email test@example.invalid
git config user.name test
mkdir -p scripts src
cp "$project/scripts/normal-build.sh" "$project/scripts/tree-state.sh" scripts/
printf '/build/\n/build-*/\n/dist/\n' >.gitignore
echo 'int main() {}' >src/panel.cpp
git add -A && git commit -qm tree
. scripts/normal-build.sh
changed() { normal_build_changed && echo changed || echo unchanged; }

[ "$(changed)" = changed ] || fail "with no build yet, nothing counts as changed"

normal_build_stamped true
[ "$(changed)" = unchanged ] || fail "right after a good build the tree counts as changed"

# A file's time alone is no change: a fresh clone's files are all new.
touch -d '1 minute' src/panel.cpp scripts/normal-build.sh
[ "$(changed)" = unchanged ] || fail "a file touched without a change counts as a change"

# Build output, packages and the repository are not the tree's sources.
mkdir -p build-asan dist
for file in build-asan/object.o dist/panel.deb "$normal_build/CMakeCache.txt"; do
  echo x >"$file"
  [ "$(changed)" = unchanged ] || fail "a change to $file counts as a change of the tree"
done

# Each kind of change to the sources: an edit (staged or not), a new file,
# a removed one.
for change in "echo '// edited' >>src/panel.cpp" \
              "echo '// staged' >>src/panel.cpp && git add src/panel.cpp" \
              "echo 'int x;' >src/new-source.cpp" \
              "git rm -q src/panel.cpp"; do
  git stash -q -u 2>/dev/null || true
  normal_build_stamped true
  eval "$change"
  [ "$(changed)" = changed ] || fail "after \"$change\" the tree counts as unchanged"
  git reset -q --hard && git clean -qfd -e build -e build-asan -e dist
done

# A source saved while the build runs is a change the build may have
# missed.
normal_build_stamped bash -c "echo '// saved during the build' >>src/panel.cpp"
[ "$(changed)" = changed ] || fail "a source saved during the build does not count as changed"
git checkout -q src/panel.cpp

# A failed build keeps the stamp of the good one before it, and its status.
normal_build_stamped true
echo 'int y;' >src/new-source.cpp
build_status=0
normal_build_stamped false || build_status=$?
[ "$build_status" -ne 0 ] || fail "a failed build is reported as good"
[ "$(changed)" = changed ] || fail "after a failed build the source changed before it no longer counts"

exit $status
