#!/usr/bin/env bash
# Start-up of the panel against a bare dialog from the same template: time
# from exec until the X server maps the window, and the peak resident
# memory once the first paint has settled (300 ms after the map). The two
# run in pairs, A B then B A, so both see the same machine and neither is
# always the one that runs second; the figures to keep are the median and
# 90th percentile of the pairwise ratios. Needs an X display (bench.sh runs
# it under scripts/virtual-display.sh).
#   startup.sh MAP_TIMER PAIRS PANEL BARE [LAUNCHER]
# (LAUNCHER: wine, for the Windows build). Prints CSV:
#   program,runs,median_ms,median_peak_kib,median_time_ratio,median_memory_ratio,p90_ms,p90_peak_kib,p90_time_ratio,p90_memory_ratio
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
for pair in $(seq "$pairs"); do
  if [ $((pair % 2)) -eq 1 ]; then
    a=$("$timer" "Zel Camera Example" 300 "${launcher[@]}" "$panel")
    b=$("$timer" "Bare Dialog" 300 "${launcher[@]}" "$bare")
  else
    b=$("$timer" "Bare Dialog" 300 "${launcher[@]}" "$bare")
    a=$("$timer" "Zel Camera Example" 300 "${launcher[@]}" "$panel")
  fi
  results+=("$a,$b")
done
printf '%s\n' "${results[@]}" | awk -F, -v pairs="$pairs" '
  # Nearest rank, as bench/percentiles.h has it.
  function percentile(values, n, fraction,   sorted, i, j, t, rank) {
    for (i = 1; i <= n; i++) sorted[i] = values[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
      t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
    }
    rank = int(fraction * n); if (rank < fraction * n) rank++; if (rank < 1) rank = 1
    return sorted[rank]
  }
  { n++; pm[n] = $1; pk[n] = $2; bm[n] = $3; bk[n] = $4; tr[n] = $1 / $3; kr[n] = $2 / $4 }
  END {
    print "program,runs,median_ms,median_peak_kib,median_time_ratio,median_memory_ratio,p90_ms,p90_peak_kib,p90_time_ratio,p90_memory_ratio"
    printf "panel,%d,%.1f,%d,%.3f,%.3f,%.1f,%d,%.3f,%.3f\n", pairs, percentile(pm, n, 0.5), percentile(pk, n, 0.5),
      percentile(tr, n, 0.5), percentile(kr, n, 0.5), percentile(pm, n, 0.9), percentile(pk, n, 0.9),
      percentile(tr, n, 0.9), percentile(kr, n, 0.9)
    printf "bare,%d,%.1f,%d,,,%.1f,%d,,\n", pairs, percentile(bm, n, 0.5), percentile(bk, n, 0.5),
      percentile(bm, n, 0.9), percentile(bk, n, 0.9)
  }'
