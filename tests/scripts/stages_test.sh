#!/usr/bin/env bash
# test.sh's stage runner (scripts/stages.sh) on stages of its own: order,
# a failure's whole log and what it skips, the test runs at once, the build
# stages' priority and shared job pool, and an interrupted run.
#   stages_test.sh PROJECT_DIR
set -euo pipefail
project=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# Runs the stages that the script named declares, in $work; its output in
# $work/out, its exit status in $work/status.
run() {
  rm -rf "$work/logs" "$work/marks"
  mkdir -p "$work/marks"
  (
    cd "$work"
    set +e
    bash -c 'set -euo pipefail; . "$1/scripts/stages.sh"; stage_log_dir=$2/logs; . "$3"; run_stages' \
      _ "$project" "$work" "$1" >"$work/out" 2>&1
    echo $? >"$work/status"
  )
}
ran() { [ -e "$work/marks/$1" ]; }

# Order and failures: a stage starts once what it needs has passed; a failed
# stage's log is shown whole, what needs it (and what needs that) is
# skipped, and the rest still runs.
cat >"$work/order.sh" <<'EOF'
mark() { touch "marks/$1"; }
needs_mark() { [ -e "marks/$1" ] || { echo "$2 started before $1 had passed"; return 1; }; mark "$2"; }
broken() { echo "first line of the broken stage"; echo "its last line" >&2; return 3; }
stage first build -- mark first
stage second test first -- needs_mark first second
stage broken build -- broken
stage after-broken test broken -- mark after-broken
stage after-after test after-broken -- mark after-after
stage independent build -- mark independent
EOF
run order.sh
[ "$(cat "$work/status")" = 1 ] || fail "a failed stage leaves the run with status $(cat "$work/status"), not 1"
for stage in first second independent; do
  ran "$stage" || fail "stage $stage did not run"
  grep -qE "^  $stage +passed" "$work/out" || fail "the summary does not show $stage as passed"
done
for stage in after-broken after-after; do
  ran "$stage" && fail "stage $stage ran although a stage it needs failed"
  grep -qE "^  $stage +skipped" "$work/out" || fail "the summary does not show $stage as skipped"
done
grep -q 'second started before' "$work/out" && fail "a stage started before the one it needs had passed"
grep -q 'broken .*FAILED (exit status 3)' "$work/out" || fail "the failure and its status are not reported"
for line in "first line of the broken stage" "its last line"; do
  grep -qF "| $line" "$work/out" || fail "the failed stage's log is not shown whole (\"$line\" is missing)"
done
[ "$(tail -n 1 "$work/out")" = "3 of 6 stages did not pass." ] ||
  fail "the run does not end with the count of stages that did not pass: $(tail -n 1 "$work/out")"

# A stage that needs one that does not exist is refused before anything runs.
cat >"$work/unknown.sh" <<'EOF'
stage lone test nowhere -- touch marks/lone
EOF
run unknown.sh
[ "$(cat "$work/status")" = 2 ] || fail "a stage needing an unknown one leaves status $(cat "$work/status"), not 2"
ran lone && fail "a stage needing an unknown one ran"

# With one test slot, test stages take turns: each holds a folder for as
# long as it runs.
cat >"$work/slots.sh" <<'EOF'
stage_test_slots=1
hold() { mkdir marks/held || { echo "two test stages at once"; return 1; }; sleep 0.3; rmdir marks/held; }
stage one test -- hold
stage two test -- hold
stage three test -- hold
EOF
run slots.sh
[ "$(cat "$work/status")" = 0 ] || fail "with one test slot, test stages overlapped: $(cat "$work/out")"

# Build stages run at a lower priority and their makes share one pool of
# stage_jobs jobs (one more for each make beside the first); test stages
# run at the run's own priority, outside the pool.
cat >"$work/Makefile" <<'EOF'
JOBS := $(addprefix job,1 2 3 4 5 6)
all: $(JOBS)
$(JOBS):
	@touch running/$(TAG)$@; ls running | wc -l >>concurrency; sleep 0.3; rm running/$(TAG)$@
EOF
cat >"$work/pool.sh" <<'EOF'
stage_jobs=3
priority() { echo "$(nice) ${MAKEFLAGS:-no pool}" >"marks/$1"; }
stage compile-a build -- make -s TAG=a
stage compile-b build -- make -s TAG=b
stage build-priority build -- priority build-priority
stage test-priority test -- priority test-priority
EOF
mkdir -p "$work/running"
rm -f "$work/concurrency"
run pool.sh
[ "$(cat "$work/status")" = 0 ] || fail "the pool's stages failed: $(cat "$work/out")"
most=$(sort -n "$work/concurrency" | tail -n 1)
[ "$(wc -l <"$work/concurrency")" = 12 ] || fail "the two makes did not run their twelve jobs"
[ "$most" -le 4 ] || fail "$most jobs ran at once from a pool of 3 shared by two makes"
[ "$most" -ge 2 ] || fail "the makes ran one job at a time: the pool gave them nothing"
base=$(nice)
read -r build_priority build_pool <"$work/marks/build-priority"
read -r test_priority test_pool <"$work/marks/test-priority"
[ "$build_priority" -gt "$base" ] || fail "a build stage runs at priority $build_priority, not below $base"
[ "$test_priority" = "$base" ] || fail "a test stage runs at priority $test_priority, not $base"
[[ $build_pool == *--jobserver-auth=* ]] || fail "a build stage's make gets no pool ($build_pool)"
[ "$test_pool" = "no pool" ] || fail "a test stage's make gets the pool ($test_pool)"

# An interrupted run ends every stage's processes, their children too.
cat >"$work/stop.sh" <<'EOF'
stage sleeper build -- bash -c 'sleep 300 & echo $! >marks/sleeper; wait'
stage test-sleeper test -- bash -c 'sleep 300 & echo $! >marks/test-sleeper; wait'
EOF
rm -rf "$work/logs" "$work/marks"
mkdir -p "$work/marks"
(cd "$work" && exec bash -c 'set -euo pipefail; . "$1/scripts/stages.sh"; stage_log_dir=$2/logs; . "$2/stop.sh"; run_stages' \
   _ "$project" "$work" >"$work/out" 2>&1) &
runner=$!
for _ in $(seq 100); do
  [ -s "$work/marks/sleeper" ] && [ -s "$work/marks/test-sleeper" ] && break
  sleep 0.1
done
kill -TERM "$runner"
wait "$runner" && fail "an interrupted run reports success"
for stage in sleeper test-sleeper; do
  pid=$(cat "$work/marks/$stage")
  # A process killed is gone once its parent has reaped it.
  for _ in $(seq 100); do
    [ -e "/proc/$pid" ] && [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" != Z ] || break
    sleep 0.1
  done
  if [ -e "/proc/$pid" ] && [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" != Z ]; then
    fail "the $stage stage's process outlived the interrupted run"
    kill "$pid" 2>/dev/null || true
  fi
done

exit $status
