#!/usr/bin/env bash
# Start-up of the panel against a bare dialog from the same template: time
# from exec until the X server maps the window, and the peak resident
# memory once the first paint has settled (300 ms after the map). The two
# run in turns, A B A B, so both see the same machine; the figure to keep is
# the median of the pairwise ratios. Needs an X display (bench.sh runs it
# under xvfb-run).
#   startup.sh MAP_TIMER PAIRS PANEL BARE [LAUNCHER]
# (LAUNCHER: wine, for the Windows build). Prints CSV:
#   program,runs,median_ms,median_peak_kib,median_time_ratio,median_memory_ratio
set -euo pipefail
timer=$1
pairs=$2
panel=$3
bare=$4
launcher=(${5:-})

# One warm-up each, so neither profits from the other's page cache.
"$timer" "Zel Camera Example" 0 "${launcher[@]}" "$panel" >/dev/null
"$timer" "Bare Dialog" 0 "${launcher[@]}" "$bare" >/dev/null

results=()
for _ in $(seq "$pairs"); do
  a=$("$timer" "Zel Camera Example" 300 "${launcher[@]}" "$panel")
  b=$("$timer" "Bare Dialog" 300 "${launcher[@]}" "$bare")
  results+=("$a,$b")
done
printf '%s\n' "${results[@]}" | awk -F, -v pairs="$pairs" '
  function median(values, n,   sorted, i, j, t) {
    for (i = 1; i <= n; i++) sorted[i] = values[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
      t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
    }
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  { n++; pm[n] = $1; pk[n] = $2; bm[n] = $3; bk[n] = $4; tr[n] = $1 / $3; kr[n] = $2 / $4 }
  END {
    print "program,runs,median_ms,median_peak_kib,median_time_ratio,median_memory_ratio"
    printf "panel,%d,%.1f,%d,%.3f,%.3f\n", pairs, median(pm, n), median(pk, n), median(tr, n), median(kr, n)
    printf "bare,%d,%.1f,%d,,\n", pairs, median(bm, n), median(bk, n)
  }'
