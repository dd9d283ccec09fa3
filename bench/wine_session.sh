#!/usr/bin/env bash
# What bench.sh measures of the Windows build, all under one wineserver
# that stays up, in a booted prefix, after a warm-up run of each program:
# a fresh wineserver would be timed too.
#   wine_session.sh LINUX_BUILD RESULTS PAIRS
# Needs an X display (bench.sh runs it under xvfb-run) and build-win/.
# Writes into RESULTS, each file only once it is whole:
#   wine-gain.csv       pair,wine_us,wine_bare_us,wine_bare_ratio,wine_bare_error,linux_us,linux_bare_us,linux_bare_ratio
#                       a gain set through the Windows stand-in under Wine and through
#                       the Linux one, run in turns, each against its own bare round trip
#   win32-startup.csv   as bench/startup.sh prints it, the Win32 window against a bare dialog
#   win32-window.csv    as bench/window_action_win32.cpp prints it
set -uo pipefail
cd "$(dirname "$0")/.."
linux_build=$1
results=$2
pairs=$3
. scripts/wine-env.sh
wine_up
trap wine_down EXIT
wine_setup "$PWD/build-win/locale"
export ZELCAM_WINE_WORK_DIR="$PWD/build-win/wine-work" ZELCAM_WINE_COM_DIR="$PWD/build-win/wine-work/com" \
       ZELCAM_SIM_UNIX_EXECUTABLE="$PWD/$linux_build/sim/bin/zelcam-sim"
status=0

# The figures of one run: its CSV's second line.
gain_set() {
  if [ "$1" = wine ]; then
    (cd build-win/bench && wine ./bench_gain_set.exe 2>/dev/null) | sed -n 2p
  else
    "$linux_build/bench/bench_gain_set" | sed -n 2p
  fi
}
gain_set wine >/dev/null
gain_set linux >/dev/null
(
  echo "pair,wine_us,wine_bare_us,wine_bare_ratio,wine_bare_error,linux_us,linux_bare_us,linux_bare_ratio"
  for pair in $(seq "$pairs"); do
    wine_line=$(gain_set wine) && [ -n "$wine_line" ] || exit 1
    linux_line=$(gain_set linux) && [ -n "$linux_line" ] || exit 1
    IFS=, read -r _ w wb wr we <<<"$wine_line"
    IFS=, read -r _ l lb lr _ <<<"$linux_line"
    echo "$pair,$w,$wb,$wr,$we,$l,$lb,$lr"
  done
) >"$results/wine-gain.csv.part" && mv "$results/wine-gain.csv.part" "$results/wine-gain.csv" ||
  { echo "The gain set under Wine failed: its lines are left out" >&2; status=1; }

bench/startup.sh "$linux_build/bench/map-timer" "$pairs" "build-win/ui/win32/Zel Camera Example.exe" \
  build-win/bench/bare-dialog.exe wine >"$results/win32-startup.csv.part" &&
  mv "$results/win32-startup.csv.part" "$results/win32-startup.csv" ||
  { echo "The Win32 start-up under Wine failed: its lines are left out" >&2; status=1; }

# The scripted camera library lies beside the tests.
(cd build-win/bench && WINEPATH="$(winepath -w ../tests)" wine ./bench_window_action.exe 2>/dev/null) \
  >"$results/win32-window.csv.part" && mv "$results/win32-window.csv.part" "$results/win32-window.csv" ||
  { echo "The Win32 window action under Wine failed: its lines are left out" >&2; status=1; }
rm -f "$results"/*.part
exit $status
