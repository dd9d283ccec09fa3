#!/usr/bin/env bash
# Builds Release into build-bench/ and measures what the panel costs against
# its floors, each floor in the same run, side by side. Prints one table and
# writes it as JSON to build-bench/bench-results.json. A part that fails is
# said so and left out; what the others measured is kept.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh
ensure_packages_for build bench display

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELCAM_BUILD_BENCH=ON \
  -DZELCAM_BUILD_TESTS=OFF -DZELCAM_SANITIZE=OFF -DZELCAM_BUILD_UI=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
results=$build/results
rm -rf "$results"
mkdir -p "$results"
left_out=()

# measure OUT COMMAND...: the command's standard output becomes OUT only
# when it succeeds; what it says on standard error is shown when it fails.
measure() {
  local out=$1
  shift
  if "$@" >"$out.part" 2>"$out.log"; then
    mv "$out.part" "$out"
  else
    rm -f "$out.part"
    cat "$out.log" >&2
    left_out+=("$(basename "$out" .csv)")
    echo "  failed: its lines are left out" >&2
  fi
}

# on_display COMMAND...: runs it under a virtual display of its own. When
# the display does not start, or does not answer once started (another
# server took its number, the machine is short of something), it tries
# again with another; the command itself runs once it has a display.
kNoDisplay=86
on_display() {
  local attempt log status
  log=$(mktemp)
  for attempt in 1 2 3 4; do
    status=0
    xvfb-run -a -s "-screen 0 1024x768x24" \
      sh -c 'xdotool getdisplaygeometry >/dev/null 2>&1 || exit '$kNoDisplay'; exec "$@"' on_display "$@" \
      2>"$log" || status=$?
    if [ $status -ne $kNoDisplay ] && ! grep -q "Xvfb failed to start" "$log"; then
      cat "$log" >&2
      rm -f "$log"
      return $status
    fi
    echo "  the virtual display did not start (attempt $attempt)" >&2
    sleep "$attempt"
  done
  cat "$log" >&2
  rm -f "$log"
  return 1
}

echo "Measuring the binding and the control..." >&2
measure "$results/control.csv" "$build/bench/bench_binding_control" --benchmark_format=csv \
  --benchmark_min_time=0.5 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "Counting the serial line's round trips, timing them against bare ones..." >&2
measure "$results/link.csv" "$build/bench/bench_link"
# The Windows build (scripts/windows-tests.sh, which ./test.sh runs, makes
# it) under Wine, against the same emulator.
if [ -f build-win/bench/bench_gain_set.exe ] && [ -f build-win/bench/bare-dialog.exe ] &&
   command -v wine >/dev/null; then
  echo "Timing the Windows build under Wine: a gain set in turns with the Linux one, start-up, a click..." >&2
  on_display bench/wine_session.sh "$build" "$results" 21 || left_out+=("part of the Wine lines")
else
  echo "No Windows build (./test.sh makes one): the Wine lines are left out" >&2
  left_out+=("the Wine lines")
fi
echo "Counting zelcam-ctl's load, timing four loads in a row and a list of silent ports..." >&2
measure "$results/ctl.csv" "$build/bench/bench_ctl"
echo "Timing an action as the window does it..." >&2
XDG_RUNTIME_DIR="$PWD/$results" measure "$results/window.csv" "$build/bench/bench_window_action"
echo "Timing start-up under Xvfb..." >&2
measure "$results/startup.csv" on_display bench/startup.sh "$build/bench/map-timer" 31 \
  "$build/ui/qt/zel-camera-example" "$build/bench/bare-dialog"

shopt -s nullglob
awk -F, -v json="$build/bench-results.json" '
  function median(values, n,   sorted, i, j, t) {
    for (i = 1; i <= n; i++) sorted[i] = values[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
      t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
    }
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  # given: the ratio as measured (a median of pairwise ratios), else ours / floor.
  function row(part, measure, ours, floor, target, given,   ratio) {
    ratio = (floor == "" || floor + 0 == 0) ? "" : sprintf("%.2f", ours / floor)
    if (given != "") ratio = sprintf("%.2f", given)
    printf "| %s | %s | %s | %s | %s | %s |\n", part, measure, ours, floor, ratio, target
    rows[++n] = sprintf("{\"part\": \"%s\", \"measure\": \"%s\", \"ours\": %s, \"floor\": %s, \"ratio\": %s, \"target\": \"%s\"}",
                        part, measure, ours == "" ? "null" : ours, floor == "" ? "null" : floor,
                        ratio == "" ? "null" : ratio, target)
  }
  FNR == 1 { base = FILENAME; sub(/.*\//, "", base); seen[base] = 1; next }
  base == "control.csv" {
    gsub(/"/, "", $1)
    if ($1 !~ /_median$/) next
    name = $1; sub(/_median$/, "", name); sub(/\/manual_time/, "", name)
    # A batch of actions timed in one span: the figure is per action.
    per = 1
    if (match(name, /\/batch:[0-9]+$/)) { per = substr(name, RSTART + 7) + 0; name = substr(name, 1, RSTART - 1) }
    ns[name] = $3 / per
    order[++actions] = name
  }
  base == "link.csv" { link[$1] = $0; linkOrder[++links] = $1 }
  base == "wine-gain.csv" {
    pairs++; wineUs[pairs] = $2; linuxUs[pairs] = $6; turns[pairs] = $2 / $6
    if ($3 != "") { wineBare[++wineBares] = $3; wineBareRatio[wineBares] = $4 } else bareError = $5
    linuxBare[pairs] = $7; linuxBareRatio[pairs] = $8
  }
  base == "ctl.csv" { ctlOurs[$1] = $2; ctlFloor[$1] = $3; ctlOrder[++ctls] = $1 }
  base == "window.csv" { windowFull[$1] = $2; windowPaint[$1] = $3 }
  base == "win32-window.csv" { win32Click[$1] = $2; win32Whole[$1] = $3 }
  base == "startup.csv" { ms[$1] = $3; kib[$1] = $4; timeRatio[$1] = $5; memoryRatio[$1] = $6 }
  base == "win32-startup.csv" { wms[$1] = $3; wkib[$1] = $4; wTimeRatio[$1] = $5; wMemoryRatio[$1] = $6 }
  END {
    print "| part | measure | ours | floor | ratio | target |"
    print "|---|---|---|---|---|---|"
    if (seen["control.csv"]) {
      row("binding", "forwarded call against a direct call (ns)", sprintf("%.2f", ns["BM_ForwardedCall"]), sprintf("%.2f", ns["BM_DirectCall"]), "")
      row("binding", "load the stand-in through the system loader, resolve 17 entries, unload (ns)", sprintf("%.0f", ns["BM_LoadAndUnload"]), "", "")
      for (i = 1; i <= actions; i++) {
        a = order[i]
        if (a ~ /^BM_/) continue
        row("control", a " (ns)", sprintf("%.1f", ns[a]), "", "< 1000")
      }
    }
    for (i = 1; i <= links; i++) {
      a = linkOrder[i]
      split(link[a], f, ",")
      row("serial line", a " round trips", f[2], f[3], "= floor")
      row("serial line", a " bytes", f[4], f[5], "= floor")
      if (f[3] + 0 > 0) {
        floor = f[9] + f[11]
        what = "bare round trips of its bytes over a pseudo-terminal" (f[11] + 0 > 0 ? " + the emulator'"'"'s durable write alone" : "")
        row("serial line", a " latency, median of 101 (us; min " f[7] ", max " f[8] "), against " what ", in turns", f[6], sprintf("%.1f", floor), "ratio near 1", f[10])
      } else {
        row("serial line", a " latency, median of 101 (us; min " f[7] ", max " f[8] "): nothing crosses the line", f[6], "", "")
      }
      if (f[11] + 0 > 0) row("serial line", "of its floor, the emulator'"'"'s durable write (two fsyncs) alone (us)", f[11], "", "")
      if (f[3] + 0 > 0) {
        what = "the wire time of its fewest bytes" (f[11] + 0 > 0 ? " + the write time the camera is given (or the longer durable write)" : "")
        row("serial line", a " at 115200 baud 8N1, paced, median of 21, against " what " (us)", f[12], f[13], "ratio near 1")
      } else {
        row("serial line", a " at 115200 baud 8N1, paced, median of 21 (us)", f[12], "", "")
      }
    }
    if (pairs > 0) {
      row("Windows", "OnApplyGain through the Windows stand-in under Wine, against the Linux one in turns, median of " pairs " pairs (us)", sprintf("%.1f", median(wineUs, pairs)), sprintf("%.1f", median(linuxUs, pairs)), "a small factor", median(turns, pairs))
      if (wineBares > 0)
        row("Windows", "the same under Wine, against a bare Win32 round trip (blocking ReadFile) of the same frame through the same COM1 (us)", sprintf("%.1f", median(wineUs, pairs)), sprintf("%.1f", median(wineBare, wineBares)), "ratio near 1", median(wineBareRatio, wineBares))
      else
        row("Windows", "no bare Win32 round trip under Wine: " bareError, "", "", "")
      row("Windows", "the Linux one, against a bare round trip of the same frame through the same pseudo-terminal (us)", sprintf("%.1f", median(linuxUs, pairs)), sprintf("%.1f", median(linuxBare, pairs)), "ratio near 1", median(linuxBareRatio, pairs))
    }
    # zelcam-ctl: a load against the open and four sets it needs, at least.
    for (i = 1; i <= ctls; i++) {
      a = ctlOrder[i]
      target = a == "load bytes" ? "ratio <= 1.3" : a ~ /^list/ ? "< 1000 ms" : ""
      row("zelcam-ctl", a, ctlOurs[a], ctlFloor[a], target)
    }
    if (seen["window.csv"]) {
      row("window", "OnApplyGain from a click to the repainted window, offscreen, median of 201 (us)", windowFull["OnApplyGain"], "", "")
      row("window", "of which the repaint alone (us)", windowPaint["OnApplyGain"], "", "")
    }
    if (seen["win32-window.csv"]) {
      row("Win32 window", "OnApplyGain from a click to what it changed repainted, under Wine, median of 201 (us)", win32Click["OnApplyGain"], "", "")
      row("Win32 window", "a whole repaint of the window, for scale (us)", win32Whole["OnApplyGain"], "", "")
    }
    # Medians of each, and the median of the pairwise ratios of runs taken in turns.
    if (seen["startup.csv"]) {
      row("start-up", "exec to window mapped (ms)", ms["panel"], ms["bare"], "ratio <= 1.10", timeRatio["panel"])
      row("start-up", "peak memory after the first paint (KiB)", kib["panel"], kib["bare"], "ratio <= 1.10", memoryRatio["panel"])
    }
    if (seen["win32-startup.csv"]) {
      row("Win32 start-up", "exec of wine to window mapped, against a bare Win32 dialog from the same template (ms)", wms["panel"], wms["bare"], "ratio <= 1.10", wTimeRatio["panel"])
      row("Win32 start-up", "peak memory after the first paint, under Wine (KiB)", wkib["panel"], wkib["bare"], "ratio <= 1.10", wMemoryRatio["panel"])
    }
    printf "[\n" > json
    for (i = 1; i <= n; i++) printf "  %s%s\n", rows[i], (i < n ? "," : "") > json
    printf "]\n" > json
  }
' "$results"/*.csv
echo >&2
if [ ${#left_out[@]} -gt 0 ]; then
  echo "Left out: ${left_out[*]}" >&2
fi
echo "Written: $build/bench-results.json" >&2
