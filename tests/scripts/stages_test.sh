#!/usr/bin/env bash
# test.sh's stages as make runs them through scripts/stage.sh, and the
# summary of scripts/stage-summary.sh, on stages of their own: a stage's
# log and note, a failure's whole log, what it leaves unrun, a stage that
# cannot run counted as skipped (never passed), and the verdict.
#   stages_test.sh PROJECT_DIR
set -euo pipefail
project=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
cd "$work"
cat >stages.mk <<MAKE
stage := $project/scripts/stage.sh
quiet: ; @\$(stage) \$@ bash -c 'echo from quiet; echo "quiet note" >"\$\$STAGE_NOTE"'
broken: ; @\$(stage) \$@ bash -c 'echo "broken went wrong"; exit 3'
after-broken: broken ; @\$(stage) \$@ touch ran-after-broken
cannot: ; @\$(stage) \$@ bash -c 'echo "no tool here" >"\$\$STAGE_NOTE"; exit 77'
after-cannot: cannot ; @\$(stage) \$@ touch ran-after-cannot
MAKE
all="quiet broken after-broken cannot after-cannot"
make_status=0
make -f stages.mk -k -j4 --output-sync=target $all >out 2>&1 || make_status=$?
summary_status=0
STAGES_START=$EPOCHREALTIME "$project/scripts/stage-summary.sh" 0 "$all" "$all" >summary 2>&1 ||
  summary_status=$?
line() { grep -E "^  $1 " summary | tr -s ' '; }

[ "$make_status" -ne 0 ] || fail "a failed stage fails the run"
grep -q '^from quiet$' build/logs/quiet.log || fail "a stage's output is not in its log"
grep -q 'FAILED (exit status 3)' out || fail "a failed stage is not said to fail with its status"
grep -q '^  | broken went wrong$' out || fail "a failed stage's log is not shown"
! grep -q 'from quiet' out || fail "a passing stage's log is shown"
[ ! -e ran-after-broken ] || fail "a stage ran after the stage it needs failed"
[ -e ran-after-cannot ] || fail "a stage that needs a skipped one did not run"
line quiet | grep -q 'passed .* quiet note$' || fail "the summary lacks the passed stage and its note: $(line quiet)"
line broken | grep -q '^ broken failed ' || fail "the summary does not show the failure: $(line broken)"
line after-broken | grep -q 'not run' || fail "the summary does not say what did not run: $(line after-broken)"
line cannot | grep -q '^ cannot skipped .* no tool here$' ||
  fail "a stage that cannot run is not counted as skipped: $(line cannot)"
grep -q '^2 passed, 1 skipped, 2 did not pass\.$' summary || fail "the counts: $(tail -n 1 summary)"
[ "$summary_status" -ne 0 ] || fail "the summary passes a run with a failed stage"

# Passed and skipped stages alone make a passing run.
summary_status=0
"$project/scripts/stage-summary.sh" 0 "quiet cannot after-cannot" "quiet cannot after-cannot" >summary 2>&1 ||
  summary_status=$?
[ "$summary_status" -eq 0 ] || fail "passed and skipped stages fail the summary: $(cat summary)"

[ $status -eq 0 ] || { echo "--- make's output:"; cat out; echo "--- the summary:"; cat summary; }
exit $status
