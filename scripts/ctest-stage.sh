#!/usr/bin/env bash
# A test stage of ./test.sh (scripts/stages.mk): one tree's whole suite by
# its test preset, as many tests at once as there are processors; CTest's
# verdict is the stage's note.
#   scripts/ctest-stage.sh PRESET
set -uo pipefail
status=0
ctest --preset "$1" --parallel "$(nproc 2>/dev/null || echo 2)" || status=$?
if [ -n "${STAGE_LOG:-}" ] && [ -n "${STAGE_NOTE:-}" ]; then
  grep -a -m 1 -E '^[0-9]+% tests passed' "$STAGE_LOG" >"$STAGE_NOTE" || true
fi
exit "$status"
