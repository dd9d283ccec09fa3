#!/usr/bin/env bash
# The summary that ends ./test.sh: each stage's outcome, time, processor
# time and note, from what scripts/stage.sh left in build/logs/. A stage
# that was asked for and has no outcome did not run, as a stage it needs
# did not pass. Fails unless every stage asked for passed or was skipped.
#   scripts/stage-summary.sh LOAD_AT_START "ALL STAGES" "STAGES ASKED FOR"
set -uo pipefail
load_before=$1
read -ra all_stages <<<"$2"
read -ra asked <<<"$3"
logs=build/logs
elapsed=$(awk -v now="${EPOCHREALTIME/,/.}" -v start="${STAGES_START:-${EPOCHREALTIME}}" \
            'BEGIN { gsub(/,/, ".", start); printf "%.1f", now - start }')
echo
echo "== Stages, $elapsed s in all (load average $load_before at the start," \
     "$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo '?') at the end; logs in $logs/)"
passed=0 skipped=0 failed=0
for stage in "${all_stages[@]}"; do
  note=$(head -n 1 "$logs/$stage.note" 2>/dev/null || true)
  if [ -f "$logs/$stage.result" ]; then
    read -r outcome _ <"$logs/$stage.result"
    read -r seconds cpu < <(awk '{ print $(NF - 1), $NF }' "$logs/$stage.result")
    case $outcome in
      passed) passed=$((passed + 1)) ;;
      skipped) skipped=$((skipped + 1)) ;;
      *) failed=$((failed + 1)) ;;
    esac
    line=$(printf '  %-16s %-7s %7.1f s %6s s cpu  %s' "$stage" "$outcome" "$seconds" "$cpu" "$note")
  elif [[ " ${asked[*]} " == *" $stage "* ]]; then
    failed=$((failed + 1))
    line=$(printf '  %-16s %s' "$stage" "not run: a stage it needs did not pass")
  else
    continue
  fi
  echo "${line%"${line##*[! ]}"}"
done
echo "$passed passed, $skipped skipped, $failed did not pass."
[ "$failed" -eq 0 ]
