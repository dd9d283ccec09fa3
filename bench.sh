#!/usr/bin/env bash
# Builds Release into build-bench/ and measures what the panel costs against
# its floors, each floor in the same run, side by side. Prints one table and
# writes it as JSON to build-bench/bench-results.json. A part that fails is
# said so and left out; what the others measured is kept.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh
ensure_packages_for build bench display

build=build-bench  # the preset "bench"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
results=$build/results
rm -rf "$results"
mkdir -p "$results"
echo "part,start,end" >"$results/loads.csv"
left_out=()

load_now() { cut -d' ' -f1 /proc/loadavg; }

# measure OUT COMMAND...: the command's standard output becomes OUT only
# when it succeeds; what it says on standard error is shown when it fails.
# The load average (over a minute) at its start and end goes to loads.csv:
# the machine is shared, and the table says how busy it was.
measure() {
  local out=$1 before
  shift
  before=$(load_now)
  if "$@" >"$out.part" 2>"$out.log"; then
    mv "$out.part" "$out"
  else
    rm -f "$out.part"
    cat "$out.log" >&2
    left_out+=("$(basename "$out" .csv)")
    echo "  failed: its lines are left out" >&2
  fi
  echo "$(basename "$out" .csv),$before,$(load_now)" >>"$results/loads.csv"
}

# on_display COMMAND...: runs it on a virtual display of its own
# (scripts/virtual-display.sh). When the display does not start, or does
# not answer once started, it tries again; the command itself runs once it
# has a display.
kNoDisplay=86
on_display() {
  local attempt log status
  log=$(mktemp)
  for attempt in 1 2 3 4; do
    status=0
    scripts/virtual-display.sh \
      sh -c 'xdotool getdisplaygeometry >/dev/null 2>&1 || exit '$kNoDisplay'; exec "$@"' on_display "$@" \
      2>"$log" || status=$?
    if [ $status -ne $kNoDisplay ] && ! grep -q "Xvfb did not start" "$log"; then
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
   command -v wine >/dev/null && command -v i686-w64-mingw32-strip >/dev/null; then
  echo "Timing the Windows build under Wine: a gain set in turns with the Linux one, the deadline, start-up, a click..." >&2
  on_display bench/wine_session.sh "$build" "$results" 21 31 || left_out+=("part of the Wine lines")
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
  # Nearest rank, as bench/percentiles.h has it: fraction 0.5 is the median.
  function percentile(values, n, fraction,   sorted, i, j, t, rank) {
    for (i = 1; i <= n; i++) sorted[i] = values[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
      t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
    }
    rank = int(fraction * n); if (rank < fraction * n) rank++; if (rank < 1) rank = 1
    return sorted[rank]
  }
  function num(value) { return value == "" ? "null" : value }
  # given: the ratio as measured (a median of pairwise ratios), else ours /
  # floor; oursP90, givenP90: the 90th percentiles of ours and of the ratio;
  # load: the load average at the start and end of the part.
  function row(part, measure, ours, floor, target, given, oursP90, givenP90, load,   ratio, ratioP90) {
    ratio = (floor == "" || floor + 0 == 0) ? "" : sprintf("%.2f", ours / floor)
    if (given != "") ratio = sprintf("%.2f", given)
    ratioP90 = givenP90 == "" ? "" : sprintf("%.2f", givenP90)
    printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", part, measure, ours, oursP90, floor, ratio,
           ratioP90, load, target
    rows[++n] = sprintf("{\"part\": \"%s\", \"measure\": \"%s\", \"ours\": %s, \"ours_p90\": %s, \"floor\": %s, \"ratio\": %s, \"ratio_p90\": %s, \"load\": \"%s\", \"target\": \"%s\"}",
                        part, measure, num(ours), num(oursP90), num(floor), num(ratio), num(ratioP90), load, target)
  }
  function loadOf(part) { return part in loadStart ? loadStart[part] "–" loadEnd[part] : "" }
  FNR == 1 { base = FILENAME; sub(/.*\//, "", base); seen[base] = 1; next }
  base == "loads.csv" { loadStart[$1] = $2; loadEnd[$1] = $3 }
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
  # A round of a run: its gain sets against its bare round trips.
  base == "wine-gain.csv" || base == "linux-gain.csv" {
    p = $2; k = ++rounds[p]; setUs[p, k] = $4
    if ($5 != "") bareUs[p, ++bares[p]] = $5; else bareError[p] = $7
    runSets[p, $1, ++runRounds[p, $1]] = $4
    if ($5 != "") runBares[p, $1, ++runBareRounds[p, $1]] = $5
    if ($1 > pairs) pairs = $1
  }
  base == "deadlines.csv" { deadline[$1, $2] = $0 }
  base == "window.csv" { windowFull = $2; windowFullP90 = $3; windowPaint = $4; windowPaintP90 = $5 }
  base == "win32-window.csv" { win32Click = $2; win32ClickP90 = $3; win32Whole = $4; win32WholeP90 = $5 }
  base == "startup.csv" { start[$1] = $0 }
  base == "win32-startup.csv" { wstart[$1] = $0 }
  base == "win32-startup-manifest.csv" { manifest = ($2 == $3) ? ($2 == "yes" ? "both with the common controls 6 manifest" : "neither with a manifest") : "the panel " ($2 == "yes" ? "with" : "without") " the common controls 6 manifest, the bare dialog " ($3 == "yes" ? "with" : "without") ": not a floor" }
  # The medians and 90th percentiles of one platform: of the gain sets and
  # bare round trips of its rounds, and of the ratio of each run (its median
  # gain set over its median bare round trip: a run lasts a second or two
  # and its rounds take turns, so both see the same moments of the machine).
  function platformFigures(p,   i, values, r, k, runRatios, m) {
    for (i = 1; i <= rounds[p]; i++) values[i] = setUs[p, i]
    fig["set", p] = sprintf("%.1f", percentile(values, rounds[p], 0.5))
    fig["setP90", p] = sprintf("%.1f", percentile(values, rounds[p], 0.9))
    delete values
    for (i = 1; i <= bares[p]; i++) values[i] = bareUs[p, i]
    if (bares[p] > 0) fig["bare", p] = sprintf("%.1f", percentile(values, bares[p], 0.5))
    m = 0
    for (r = 1; r <= pairs; r++) {
      delete values
      for (k = 1; k <= runRounds[p, r]; k++) values[k] = runSets[p, r, k]
      runMedian[p, r] = percentile(values, runRounds[p, r], 0.5)
      if (runBareRounds[p, r] == 0) continue
      delete values
      for (k = 1; k <= runBareRounds[p, r]; k++) values[k] = runBares[p, r, k]
      runRatios[++m] = runMedian[p, r] / percentile(values, runBareRounds[p, r], 0.5)
    }
    if (m > 0) { fig["ratio", p] = percentile(runRatios, m, 0.5); fig["ratioP90", p] = percentile(runRatios, m, 0.9) }
  }
  function deadlineRows(p, who,   f, silent) {
    if (!((p, "silent") in deadline)) return
    split(deadline[p, "silent"], f, ",")
    row("Windows", who ": a camera that never answers, the open given up past its two 100 ms deadlines, " f[3] " opens (ms)", f[5], "", "a few ms", "", f[6], "", loadOf("deadlines"))
    split(deadline[p, "reply-80"], f, ",")
    row("Windows", who ": gain sets answered 80 ms after the request, of a 100 ms deadline: taken by it, of " f[3], f[4], f[3], "= floor", "", "", "", loadOf("deadlines"))
    split(deadline[p, "reply-95"], f, ",")
    row("Windows", who ": the same answered at 95 ms, taken by the deadline, of " f[3], f[4], f[3], "= floor", "", "", "", loadOf("deadlines"))
  }
  function startupRows(part, figures, bareFigures, what, load,   f, b) {
    split(figures, f, ","); split(bareFigures, b, ",")
    row(part, what " to window mapped, pairs in turns, " f[2] " pairs (ms)", f[3], b[3], "ratio <= 1.10", f[5], f[7], f[9], load)
    row(part, "peak memory after the first paint (KiB)", f[4], b[4], "ratio <= 1.10", f[6], f[8], f[10], load)
  }
  base == "ctl.csv" { ctlOurs[$1] = $2; ctlFloor[$1] = $3; ctlOrder[++ctls] = $1 }
  END {
    print "| part | measure | ours | ours p90 | floor | ratio | ratio p90 | load | target |"
    print "|---|---|---|---|---|---|---|---|---|"
    if (seen["control.csv"]) {
      row("binding", "forwarded call against a direct call (ns)", sprintf("%.2f", ns["BM_ForwardedCall"]), sprintf("%.2f", ns["BM_DirectCall"]), "", "", "", "", loadOf("control"))
      row("binding", "load the stand-in through the system loader, resolve 17 entries, unload (ns)", sprintf("%.0f", ns["BM_LoadAndUnload"]), "", "", "", "", "", loadOf("control"))
      for (i = 1; i <= actions; i++) {
        a = order[i]
        if (a ~ /^BM_/) continue
        row("control", a " (ns)", sprintf("%.1f", ns[a]), "", "< 1000", "", "", "", loadOf("control"))
      }
    }
    for (i = 1; i <= links; i++) {
      a = linkOrder[i]
      split(link[a], f, ",")
      load = loadOf("link")
      row("serial line", a " round trips", f[2], f[3], "= floor", "", "", "", load)
      row("serial line", a " bytes", f[4], f[5], "= floor", "", "", "", load)
      if (f[3] + 0 > 0) {
        floor = f[9] + f[11]
        what = "bare round trips of its bytes over a pseudo-terminal" (f[11] + 0 > 0 ? " + the emulator'"'"'s durable write alone, apart from it" : "")
        row("serial line", a " latency, median of 101 (us; min " f[7] ", max " f[8] "), against " what ", in turns", f[6], sprintf("%.1f", floor), "ratio near 1", f[10], "", f[14], load)
      } else {
        row("serial line", a " latency, median of 101 (us; min " f[7] ", max " f[8] "): nothing crosses the line", f[6], "", "", "", "", "", load)
      }
      if (f[11] + 0 > 0) row("serial line", "of its floor, the emulator'"'"'s durable write (two fsyncs) alone, in a folder of its own (us)", f[11], "", "", "", "", "", load)
      if (f[3] + 0 > 0) {
        what = "the wire time of its fewest bytes" (f[11] + 0 > 0 ? " + the write time the camera is given (or the longer durable write)" : "")
        row("serial line", a " at 115200 baud 8N1, paced, median of 21, against " what " (us)", f[12], f[13], "ratio near 1", "", "", "", load)
      } else {
        row("serial line", a " at 115200 baud 8N1, paced, median of 21 (us)", f[12], "", "", "", "", "", load)
      }
    }
    if (rounds["wine"] > 0 && rounds["linux"] > 0) {
      platformFigures("wine"); platformFigures("linux")
      load = loadOf("wine-gain")
      for (r = 1; r <= pairs; r++) turns[r] = runMedian["wine", r] / runMedian["linux", r]
      row("Windows", "OnApplyGain through the Windows stand-in under Wine, against the Linux one, a run of each in turns, " pairs " pairs (us)", fig["set", "wine"], fig["set", "linux"], "a small factor", percentile(turns, pairs, 0.5), fig["setP90", "wine"], percentile(turns, pairs, 0.9), load)
      if (bares["wine"] > 0)
        row("Windows", "the same under Wine, against a bare Win32 round trip (blocking ReadFile) of the same frame through the same COM1, " pairs " runs of 15 rounds of 15 in turns (us)", fig["set", "wine"], fig["bare", "wine"], "ratio <= 1.2", fig["ratio", "wine"], fig["setP90", "wine"], fig["ratioP90", "wine"], load)
      else
        row("Windows", "no bare Win32 round trip under Wine: " bareError["wine"], "", "", "", "", "", "", load)
      row("Windows", "the Linux one, against a bare round trip of the same frame through the same pseudo-terminal, " pairs " runs of 15 rounds of 15 in turns (us)", fig["set", "linux"], fig["bare", "linux"], "ratio near 1", fig["ratio", "linux"], fig["setP90", "linux"], fig["ratioP90", "linux"], load)
    }
    deadlineRows("wine", "under Wine")
    deadlineRows("linux", "the Linux one")
    # zelcam-ctl: a load against the open and four sets it needs, at least.
    for (i = 1; i <= ctls; i++) {
      a = ctlOrder[i]
      target = a == "load bytes" ? "ratio <= 1.3" : a ~ /^list/ ? "< 1000 ms" : ""
      row("zelcam-ctl", a, ctlOurs[a], ctlFloor[a], target, "", "", "", loadOf("ctl"))
    }
    if (seen["window.csv"]) {
      row("window", "OnApplyGain from a click to the repainted window, offscreen, 201 runs (us)", windowFull, "", "", "", windowFullP90, "", loadOf("window"))
      row("window", "the repaint alone (us)", windowPaint, "", "", "", windowPaintP90, "", loadOf("window"))
    }
    if (seen["win32-window.csv"]) {
      row("Win32 window", "OnApplyGain from a click to what it changed repainted, under Wine, 201 runs (us)", win32Click, "", "<= 16000 (a frame at 60 Hz)", "", win32ClickP90, "", loadOf("win32-window"))
      row("Win32 window", "a whole repaint of the window, for scale (us)", win32Whole, "", "", "", win32WholeP90, "", loadOf("win32-window"))
    }
    if (seen["startup.csv"])
      startupRows("start-up", start["panel"], start["bare"], "exec", loadOf("startup"))
    if (seen["win32-startup.csv"])
      startupRows("Win32 start-up", wstart["panel"], wstart["bare"], "exec of wine, stripped as shipped, " manifest ",", loadOf("win32-startup"))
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
