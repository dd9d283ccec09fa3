#!/usr/bin/env bash
# ./run.sh and the installed launcher end the emulator and the program they
# started when they are sent SIGTERM, SIGHUP or SIGINT (Ctrl-C), and when
# the program ends by itself. Both run here in scratch trees whose panel
# and emulator are stand-ins that only record their process ids.
#   launcher_signals_test.sh SOURCE_DIR LAUNCHER BINDIR LIBDIR LIBEXECDIR
set -euo pipefail
source_dir=$1 launcher=$2 bindir=$3 libdir=$4 libexecdir=$5
scratch=$(mktemp -d)
set -m  # jobs of their own: a background job would otherwise ignore SIGINT
cleanup() {
  local f
  set +e
  for f in "$scratch"/*/pids/*; do [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null; done
  rm -rf "$scratch"
  return 0
}
trap cleanup EXIT

# stub FILE ROLE: a program that records its id in $STUB_PIDS/ROLE and
# waits; the emulator also says it is ready.
stub() {
  mkdir -p "$(dirname "$1")"
  {
    echo '#!/bin/sh'
    echo "echo \$\$ >\"\$STUB_PIDS/$2.tmp\" && mv \"\$STUB_PIDS/$2.tmp\" \"\$STUB_PIDS/$2\""
    [ "$2" = emulator ] && printf '%s\n' 'echo "COM1 stub /dev/null"' 'echo ready'
    echo 'exec sleep 600'
  } >"$1"
  chmod +x "$1"
}

# A source tree with a finished build, for ./run.sh.
make_run_tree() {
  local tree=$1
  mkdir -p "$tree/scripts" "$tree/build"
  cp "$source_dir/run.sh" "$tree/"
  cp "$source_dir/scripts/normal-build.sh" "$source_dir/scripts/tree-state.sh" "$tree/scripts/"
  printf 'ensure_packages_for() { :; }\n' >"$tree/scripts/ensure-packages.sh"
  printf '/build/\n' >"$tree/.gitignore"
  touch "$tree/build/CMakeCache.txt"
  stub "$tree/build/sim/bin/zelcam-sim" emulator
  stub "$tree/build/ui/qt/zel-camera-example" panel
  # Built, as far as run.sh can tell: the stamp holds the tree's content.
  git -C "$tree" init -q
  (cd "$tree" && . scripts/tree-state.sh && stamp_write build/.built)
}

# An installed prefix, for the launcher.
make_prefix() {
  local prefix=$1
  mkdir -p "$prefix/$bindir" "$prefix/$libdir/zel-camera-example/standin"
  cp "$launcher" "$prefix/$bindir/"
  chmod +x "$prefix/$bindir/$(basename "$launcher")"
  touch "$prefix/$libdir/zel-camera-example/standin/libzelcamera.so"
  stub "$prefix/$libexecdir/zel-camera-example/zelcam-sim" emulator
  stub "$prefix/$bindir/zel-camera-example" panel
}

failures=0
check_case() {
  local kind=$1 signal=$2 dir="$scratch/$kind-$2" command
  mkdir -p "$dir/pids" "$dir/state" "$dir/runtime"
  case $kind in
    run.sh) make_run_tree "$dir/tree"; command=("$dir/tree/run.sh") ;;
    launcher) make_prefix "$dir/prefix"; command=("$dir/prefix/$bindir/$(basename "$launcher")") ;;
  esac
  STUB_PIDS="$dir/pids" DISPLAY=:stub XDG_STATE_HOME="$dir/state" XDG_RUNTIME_DIR="$dir/runtime" \
    "${command[@]}" >"$dir/out" 2>&1 &
  local script=$!
  # Both stand-ins are up once the panel's id is there (the emulator is
  # started first and waited for).
  local i
  for i in $(seq 600); do
    [ -f "$dir/pids/panel" ] && break
    kill -0 "$script" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -f "$dir/pids/panel" ] || [ ! -f "$dir/pids/emulator" ]; then
    echo "FAIL $kind $signal: the panel and the emulator did not both start"; cat "$dir/out"
    failures=$((failures + 1)); return
  fi
  local panel emulator
  panel=$(cat "$dir/pids/panel") emulator=$(cat "$dir/pids/emulator")
  if [ "$signal" = exit ]; then kill "$panel"; else kill "-$signal" "$script"; fi
  # A script that does not act on the signal keeps running until its
  # program ends by itself, which a stand-in here never does.
  for i in $(seq 200); do
    kill -0 "$script" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$script" 2>/dev/null; then
    echo "FAIL $kind $signal: the script is still running"
    failures=$((failures + 1))
    kill "$panel" "$emulator" 2>/dev/null
    wait "$script" || true
    return
  fi
  local status=0
  wait "$script" || status=$?
  # The script has waited for what it ended: nothing of it is left.
  local left=()
  kill -0 "$panel" 2>/dev/null && left+=(panel)
  kill -0 "$emulator" 2>/dev/null && left+=(emulator)
  if [ ${#left[@]} -ne 0 ]; then
    echo "FAIL $kind $signal: still running after the script ended: ${left[*]}"
    failures=$((failures + 1))
  elif [ "$signal" != exit ] && [ "$status" -eq 0 ]; then
    echo "FAIL $kind $signal: exit status 0 after a signal"
    failures=$((failures + 1))
  else
    echo "ok   $kind $signal (exit $status)"
  fi
}

for kind in run.sh launcher; do
  for signal in TERM HUP INT exit; do
    check_case "$kind" "$signal"
  done
done

# The stand-in alone, without the panel: the launcher says what to install
# and starts nothing.
dir="$scratch/no-panel"
mkdir -p "$dir/pids"
make_prefix "$dir/prefix"
rm "$dir/prefix/$bindir/zel-camera-example"
status=0
STUB_PIDS="$dir/pids" XDG_RUNTIME_DIR="$dir" XDG_STATE_HOME="$dir" \
  "$dir/prefix/$bindir/$(basename "$launcher")" >"$dir/out" 2>&1 || status=$?
if [ "$status" -ne 0 ] && grep -q 'apt install zel-camera-example' "$dir/out" &&
   [ ! -e "$dir/pids/emulator" ]; then
  echo "ok   launcher without the panel says what to install"
else
  echo "FAIL launcher without the panel (exit $status):"; cat "$dir/out"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
