#!/usr/bin/env bash
# One stage of ./test.sh, as scripts/stages.mk runs it: the command's whole
# output into build/logs/NAME.log, its outcome into build/logs/NAME.result
# ("passed", "failed STATUS" or "skipped", then its seconds and processor
# seconds), and a line when it ends, with the whole log after it when it
# failed. A command may leave one line about itself in the file $STAGE_NOTE
# names (shown in the summary); it exits 77 when it cannot run here, and
# the stage is then skipped, never passed.
#   scripts/stage.sh NAME COMMAND [ARGUMENT...]
set -uo pipefail
name=$1; shift
logs=build/logs
mkdir -p "$logs"
export STAGE_LOG=$logs/$name.log STAGE_NOTE=$logs/$name.note
rm -f "$STAGE_NOTE" "$logs/$name.result"
TIMEFORMAT='%R %U %S'
status=0
{ time "$@" </dev/null >"$STAGE_LOG" 2>&1 || status=$?; } 2>"$logs/$name.time"
read -r seconds user system <"$logs/$name.time"
seconds=$(printf '%.1f' "$seconds")
cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.0f", u + s }')
case $status in
  0) outcome=passed ;;
  77) outcome=skipped ;;
  *) outcome="failed $status" ;;
esac
echo "$outcome $seconds $cpu" >"$logs/$name.result"
since=$(awk -v now="${EPOCHREALTIME/,/.}" -v start="${STAGES_START:-${EPOCHREALTIME/,/.}}" \
          'BEGIN { printf "%.1f", now - start }')
note=$(head -n 1 "$STAGE_NOTE" 2>/dev/null || true)
case $status in
  0) printf '[%6s s] %-12s passed in %s s\n' "$since" "$name" "$seconds" ;;
  77) printf '[%6s s] %-12s skipped: %s\n' "$since" "$name" "$note" ;;
  *) printf '[%6s s] %-12s FAILED (exit status %d) after %s s; its log, %s:\n' \
       "$since" "$name" "$status" "$seconds" "$STAGE_LOG"
     sed 's/^/  | /' "$STAGE_LOG"
     printf '  (end of the %s log)\n' "$name" ;;
esac
[ "$status" -eq 0 ] || [ "$status" -eq 77 ]
