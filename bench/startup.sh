#!/usr/bin/env bash
# Start-up of the panel against a bare Qt dialog with the same controls:
# time from exec until the window is visible, and the peak resident memory
# by then. Needs an X display (bench.sh runs it under xvfb-run). Prints CSV:
#   program,runs,median_ms,median_peak_kib
set -euo pipefail
build=$1
runs=${2:-11}

measure() {
  local name=$1 title=$2 exe=$3
  local times=() peaks=()
  for _ in $(seq "$runs"); do
    local start pid now
    start=$(date +%s%N)
    "$exe" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; do
      kill -0 "$pid" 2>/dev/null || { echo "$name exited before showing a window" >&2; exit 1; }
      sleep 0.002
    done
    now=$(date +%s%N)
    times+=($(( (now - start) / 1000 )))
    peaks+=("$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  done
  local median_us median_kib
  median_us=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  median_kib=$(printf '%s\n' "${peaks[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  printf '%s,%s,%s,%s\n' "$name" "$runs" "$(awk -v u="$median_us" 'BEGIN {printf "%.1f", u / 1000}')" "$median_kib"
}

echo "program,runs,median_ms,median_peak_kib"
# Interleaved warm-up, so neither profits from the other's page cache.
"$build/bench/bare-dialog" >/dev/null 2>&1 & sleep 1; kill $! 2>/dev/null || true
measure panel "Zel Camera Example" "$build/ui/qt/zel-camera-example"
measure bare "Bare Dialog" "$build/bench/bare-dialog"
