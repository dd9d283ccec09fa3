#!/usr/bin/env bash
# Installs what is missing, builds the panel in build/, starts the camera
# emulator with cameras on COM1 and COM2 (nothing on COM3 and COM4) and runs
# the panel against it through the stand-in driver. The emulator stops when
# the panel ends; Ctrl-C, SIGTERM and SIGHUP end both.
set -euo pipefail
cd "$(dirname "$0")"

# Before anything slow: is there a display to show the panel on?
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display to show the panel on. Run it on a virtual one:" >&2
  echo "  scripts/virtual-display.sh ./run.sh" >&2
  exit 1
fi

. scripts/ensure-packages.sh
ensure_packages_for build

# The normal build, which ./test.sh builds whole: configured once, and then
# only the panel, the emulator, the stand-in and zelcam-ctl, with progress.
. scripts/normal-build.sh
build=$normal_build
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "Configuring $build/ (first run only)"
  normal_build_configure
fi
# Nothing in the tree newer than the last good build: no build at all (a
# no-op make alone costs half a second).
if normal_build_changed; then
  log="$build/run-build.log"
  set +e
  normal_build_stamped cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
    --target zel-camera-example zelcam-sim zelcamera zelcam-ctl -- --no-print-directory 2>&1 |
    tee "$log" | grep -E '^\[ *[0-9]+%\] (Built|Linking)'
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    echo "The build failed; nothing was started." >&2
    exit 1
  fi
fi

# Stored camera settings survive runs; the terminals' links do not.
state="${XDG_STATE_HOME:-$HOME/.local/state}/zel-camera-example"
mkdir -p "$state"
links=$(mktemp -d)
emulator_pid=
panel_pid=
stop_all() {
  set +e  # a process ended by a signal is no error here
  if [ -n "$panel_pid" ] && kill "$panel_pid" 2>/dev/null; then wait "$panel_pid" 2>/dev/null; fi
  if [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null; then wait "$emulator_pid" 2>/dev/null; fi
  rm -rf "$links"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The panel inherits this share of users.lock: should this script be killed
# outright, the emulator still serves the panel and ends with it.
exec 9>"$links/users.lock"
flock -s 9
"$build/sim/bin/zelcam-sim" --camera COM1=ZC-L2048 --camera COM2=ZC-L4096 \
  --link "COM1=$links/COM1" --link "COM2=$links/COM2" --state-dir "$state" \
  --stop-when-unused "$links/users.lock" >"$links/emulator.log" 2>&1 9>&- &
emulator_pid=$!
for _ in $(seq 50); do
  grep -q '^ready' "$links/emulator.log" 2>/dev/null && break
  kill -0 "$emulator_pid" 2>/dev/null || { cat "$links/emulator.log" >&2; exit 1; }
  sleep 0.02
done
grep -v '^ready' "$links/emulator.log" || true

export ZELCAM_COM1="$links/COM1" ZELCAM_COM2="$links/COM2"
export ZELCAM_COM3="$links/COM3" ZELCAM_COM4="$links/COM4"  # no camera there
export LD_LIBRARY_PATH="$PWD/$build/sim/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# In the background, so that a signal to this script is acted on at once
# (bash runs its traps only between commands) and ends the panel too.
"$build/ui/qt/zel-camera-example" &
panel_pid=$!
status=0
wait "$panel_pid" || status=$?
panel_pid=
exit "$status"
