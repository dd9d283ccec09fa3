#!/usr/bin/env bash
# Builds Release into build-bench/ and measures what the panel costs against
# its floors, side by side in one run. Prints one table and writes it as
# JSON to build-bench/bench-results.json.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev xvfb xauth xdotool

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELCAM_BUILD_BENCH=ON \
  -DZELCAM_BUILD_TESTS=OFF -DZELCAM_SANITIZE=OFF -DZELCAM_BUILD_UI=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
results=$build/results
mkdir -p "$results"

echo "Measuring the binding and the control..." >&2
"$build/bench/bench_binding_control" --benchmark_format=csv --benchmark_min_time=0.5 \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  >"$results/control.csv" 2>/dev/null
echo "Counting the serial line's round trips..." >&2
"$build/bench/bench_link" >"$results/link.csv"
# The Windows stand-in under Wine, over Wine's COM1 (built by
# scripts/windows-tests.sh, which ./test.sh runs), against the same emulator.
wine_bench=build-win/bench/bench_wine_gain_set.exe
if [ -f "$wine_bench" ] && command -v wine >/dev/null; then
  echo "Timing a gain set through the Windows stand-in under Wine..." >&2
  (
    . scripts/wine-env.sh
    wine_up
    trap wine_down EXIT
    wine_setup "$PWD/build-win/locale"
    export ZELCAM_WINE_WORK_DIR="$PWD/build-win/wine-work" ZELCAM_WINE_COM_DIR="$PWD/build-win/wine-work/com" \
           ZELCAM_SIM_UNIX_EXECUTABLE="$PWD/$build/sim/bin/zelcam-sim"
    cd build-win/bench && wine ./bench_wine_gain_set.exe
  ) >"$results/wine.csv" 2>/dev/null || echo "action,latency_median_us" >"$results/wine.csv"
else
  echo "No Windows build (./test.sh makes one): the Wine line is left out" >&2
  echo "action,latency_median_us" >"$results/wine.csv"
fi
echo "Timing an action as the window does it..." >&2
XDG_RUNTIME_DIR="$PWD/$results" "$build/bench/bench_window_action" >"$results/window.csv" 2>/dev/null
echo "Timing start-up under Xvfb..." >&2
xvfb-run -a -s "-screen 0 1024x768x24" bench/startup.sh "$build" 31 >"$results/startup.csv"

awk -F, -v json="$build/bench-results.json" '
  function row(part, measure, ours, floor, target, given,   ratio) {
    ratio = (floor == "" || floor + 0 == 0) ? (ours + 0 == 0 && floor != "" ? "1.00" : "") : sprintf("%.2f", ours / floor)
    if (given != "") ratio = sprintf("%.2f", given)
    printf "| %s | %s | %s | %s | %s | %s |\n", part, measure, ours, floor, ratio, target
    rows[++n] = sprintf("{\"part\": \"%s\", \"measure\": \"%s\", \"ours\": %s, \"floor\": %s, \"ratio\": %s, \"target\": \"%s\"}",
                        part, measure, ours, floor == "" ? "null" : floor, ratio == "" ? "null" : ratio, target)
  }
  FNR == 1 { file++; next }
  file == 1 {
    gsub(/"/, "", $1)
    if ($1 !~ /_median$/) next
    name = $1; sub(/_median$/, "", name); sub(/\/manual_time/, "", name)
    ns[name] = $3
    order[++actions] = name
  }
  file == 2 { link[$1] = $0; linkOrder[++links] = $1 }
  file == 3 { wine[$1] = $2 }
  file == 4 { windowFull[$1] = $2; windowPaint[$1] = $3 }
  file == 5 { ms[$1] = $3; kib[$1] = $4; timeRatio[$1] = $5; memoryRatio[$1] = $6 }
  END {
    print "| part | measure | ours | floor | ratio | target |"
    print "|---|---|---|---|---|---|"
    row("binding", "forwarded call against a direct call (ns)", sprintf("%.2f", ns["BM_ForwardedCall"]), sprintf("%.2f", ns["BM_DirectCall"]), "")
    row("binding", "load the stand-in through the system loader, resolve 17 entries, unload (ns)", sprintf("%.0f", ns["BM_LoadAndUnload"]), "", "")
    for (i = 1; i <= actions; i++) {
      a = order[i]
      if (a ~ /^BM_/) continue
      row("control", a " (ns)", sprintf("%.1f", ns[a]), "", "< 1000")
    }
    for (i = 1; i <= links; i++) {
      a = linkOrder[i]
      split(link[a], f, ",")
      row("serial line", a " round trips", f[2], f[3], "= floor")
      row("serial line", a " bytes", f[4], f[5], "= floor")
      row("serial line", a " latency, median of 101 (us; min " f[7] ", max " f[8] ")", f[6], "", "")
      row("serial line", a " at 115200 baud 8N1, paced, median of 21, against the wire time of its fewest bytes (us)", f[9], f[10], "ratio near 1")
    }
    if ("OnApplyGain" in wine) {
      split(link["OnApplyGain"], g, ",")
      row("serial line", "OnApplyGain through the Windows stand-in under Wine, against the Linux one (us)", wine["OnApplyGain"], g[6], "a small factor")
    }
    row("window", "OnApplyGain from a click to the repainted window, offscreen, median of 201 (us)", windowFull["OnApplyGain"], "", "")
    row("window", "of which the repaint alone (us)", windowPaint["OnApplyGain"], "", "")
    # Medians of each, and the median of the pairwise ratios of runs taken in turns.
    row("start-up", "exec to window mapped (ms)", ms["panel"], ms["bare"], "ratio <= 1.10", timeRatio["panel"])
    row("start-up", "peak memory after the first paint (KiB)", kib["panel"], kib["bare"], "ratio <= 1.10", memoryRatio["panel"])
    printf "[\n" > json
    for (i = 1; i <= n; i++) printf "  %s%s\n", rows[i], (i < n ? "," : "") > json
    printf "]\n" > json
  }
'  "$results/control.csv" "$results/link.csv" "$results/wine.csv" "$results/window.csv" "$results/startup.csv"
echo >&2
echo "Written: $build/bench-results.json" >&2
