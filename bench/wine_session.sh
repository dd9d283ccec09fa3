#!/usr/bin/env bash
# What bench.sh measures of the Windows build, all under one wineserver
# that stays up, in a booted prefix, after a warm-up run of each program:
# a fresh wineserver would be timed too.
#   wine_session.sh LINUX_BUILD RESULTS PAIRS [STARTUP_PAIRS]
# (PAIRS of gain-set runs; STARTUP_PAIRS of start-ups, PAIRS unless given)
# Needs an X display (bench.sh runs it under scripts/virtual-display.sh)
# and build-win/. Writes into RESULTS, each file only once it is whole
# (Wine's programs end their lines with CR LF: the CRs are dropped):
#   wine-gain.csv, linux-gain.csv   pair,platform,round,gain_set_us,bare_us,ratio,bare_error
#                       a gain set through the Windows stand-in under Wine and through
#                       the Linux one, a run of each in turns, each round of a run
#                       against its own bare round trips (bench/gain_set.cpp)
#   deadlines.csv       as `bench_gain_set deadlines` prints it, for both
#   win32-startup.csv   as bench/startup.sh prints it, the Win32 window against a bare
#                       dialog, both stripped as the packages ship them
#   win32-startup-manifest.csv  what,panel,bare: whether each carries the common
#                       controls 6 manifest
#   win32-window.csv    as bench/window_action_win32.cpp prints it
# and appends to loads.csv (part,start,end) the load average at each part's
# start and end.
set -uo pipefail
cd "$(dirname "$0")/.."
linux_build=$1
results=$2
pairs=$3
startup_pairs=${4:-$pairs}
. scripts/wine-env.sh
wine_up
trap wine_down EXIT
wine_setup "$PWD/build-win/locale"
export ZELCAM_WINE_WORK_DIR="$PWD/build-win/wine-work" ZELCAM_WINE_COM_DIR="$PWD/build-win/wine-work/com" \
       ZELCAM_SIM_UNIX_EXECUTABLE="$PWD/$linux_build/sim/bin/zelcam-sim"
status=0
load_now() { cut -d' ' -f1 /proc/loadavg; }
# part COMMAND...: runs it, noting the load at its start and end.
part() {
  local name=$1 before
  shift
  before=$(load_now)
  "$@"
  local result=$?
  echo "$name,$before,$(load_now)" >>"$results/loads.csv"
  return $result
}

# One run's CSV without its header.
gain_set() {
  if [ "$1" = wine ]; then
    (cd build-win/bench && wine ./bench_gain_set.exe ${2:-} 2>/dev/null) | tr -d '\r' | sed 1d
  else
    "$linux_build/bench/bench_gain_set" ${2:-} | sed 1d
  fi
}
gain_sets() {
  local pair platform lines
  for platform in wine linux; do
    echo "pair,platform,round,gain_set_us,bare_us,ratio,bare_error" >"$results/$platform-gain.csv.part"
  done
  for pair in $(seq "$pairs"); do
    for platform in wine linux; do
      lines=$(gain_set $platform) && [ -n "$lines" ] || return 1
      sed "s/^/$pair,/" <<<"$lines" >>"$results/$platform-gain.csv.part"
    done
  done
  mv "$results/wine-gain.csv.part" "$results/wine-gain.csv" &&
    mv "$results/linux-gain.csv.part" "$results/linux-gain.csv"
}
gain_set wine >/dev/null
gain_set linux >/dev/null
part wine-gain gain_sets ||
  { echo "The gain set under Wine failed: its lines are left out" >&2; status=1; }

deadlines() {
  { echo "platform,case,runs,taken,past_median_ms,past_p90_ms" &&
    gain_set wine deadlines && gain_set linux deadlines; } >"$results/deadlines.csv.part" &&
    mv "$results/deadlines.csv.part" "$results/deadlines.csv"
}
part deadlines deadlines ||
  { echo "The deadlines under Wine failed: their lines are left out" >&2; status=1; }

# The programs as the packages ship them, stripped: the test build's debug
# information is most of the panel's image, and Wine reads an image whole
# into memory (a tenth of the panel's memory at start).
win32_startup() {
  local dir="$results/win32"
  mkdir -p "$dir"
  i686-w64-mingw32-strip -o "$dir/Zel Camera Example.exe" "build-win/ui/win32/Zel Camera Example.exe" &&
    i686-w64-mingw32-strip -o "$dir/bare-dialog.exe" build-win/bench/bare-dialog.exe || return 1
  local exe has=()
  for exe in "$dir/Zel Camera Example.exe" "$dir/bare-dialog.exe"; do
    if grep -q "Microsoft.Windows.Common-Controls" "$exe"; then has+=(yes); else has+=(no); fi
  done
  printf 'what,panel,bare\nmanifest,%s,%s\n' "${has[0]}" "${has[1]}" >"$results/win32-startup-manifest.csv"
  bench/startup.sh "$linux_build/bench/map-timer" "$startup_pairs" "$dir/Zel Camera Example.exe" \
    "$dir/bare-dialog.exe" wine >"$results/win32-startup.csv.part" &&
    mv "$results/win32-startup.csv.part" "$results/win32-startup.csv"
}
part win32-startup win32_startup ||
  { echo "The Win32 start-up under Wine failed: its lines are left out" >&2; status=1; }

# The scripted camera library lies beside the tests.
win32_window() {
  (cd build-win/bench && WINEPATH="$(winepath -w ../tests)" wine ./bench_window_action.exe 2>/dev/null) |
    tr -d '\r' >"$results/win32-window.csv.part" && [ -s "$results/win32-window.csv.part" ] &&
    mv "$results/win32-window.csv.part" "$results/win32-window.csv"
}
part win32-window win32_window ||
  { echo "The Win32 window action under Wine failed: its lines are left out" >&2; status=1; }
rm -f "$results"/*.part
exit $status
