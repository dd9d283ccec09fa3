#!/usr/bin/env bash
# ./run.sh and the installed launcher end the emulator and the program they
# started when they are sent SIGTERM, SIGHUP or SIGINT (Ctrl-C), and when
# the program ends by itself (the launcher's emulator, which other
# launchers may share, ends by itself once no program uses it); killed
# with -9, the emulator ends once the program they started has. Both run
# here in scratch trees whose panel and emulator are stand-ins that record
# their process ids (the emulator also ends as the real one would).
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
# waits; the emulator also says it is ready and, given --stop-when-unused,
# ends as the real one does, once nobody holds that lock (holding the
# file of --ports-file until then).
stub() {
  mkdir -p "$(dirname "$1")"
  {
    echo '#!/bin/sh'
    echo "echo \$\$ >\"\$STUB_PIDS/$2.tmp\" && mv \"\$STUB_PIDS/$2.tmp\" \"\$STUB_PIDS/$2\""
    if [ "$2" = emulator ]; then
      cat <<'EOF'
echo "COM1 stub /dev/null"
echo ready
users= ports=
while [ $# -gt 0 ]; do
  case $1 in --stop-when-unused) users=$2 ;; --ports-file) ports=$2 ;; esac
  shift
done
[ -n "$users" ] && [ -n "$ports" ] && exec flock "$ports" flock -x "$users" true
[ -n "$users" ] && exec flock -x "$users" true
EOF
    fi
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

# Whether process PID runs (one whose parent is gone may stay a zombie a
# while, until whoever adopted it gets round to it).
runs() {
  local state=
  { read -r _ _ state _ <"/proc/$1/stat"; } 2>/dev/null
  [ -n "$state" ] && [ "$state" != Z ]
}

# A script killed with -9 can end nothing: its panel runs on, and so does
# the emulator, which serves it until it ends, then ends too.
check_killed() {
  local kind=$1 script=$2 panel=$3 emulator=$4 i
  kill -KILL "$script"
  wait "$script" 2>/dev/null || true
  sleep 0.2
  if ! runs "$panel" || ! runs "$emulator"; then
    echo "FAIL $kind KILL: the panel and its emulator did not run on"
    failures=$((failures + 1))
    kill "$panel" "$emulator" 2>/dev/null
    return
  fi
  kill "$panel"
  for i in $(seq 200); do runs "$emulator" || break; sleep 0.05; done
  if runs "$emulator"; then
    echo "FAIL $kind KILL: the emulator is still running after the panel ended"
    failures=$((failures + 1))
    kill "$emulator"
  else
    echo "ok   $kind KILL (the emulator ended with the panel)"
  fi
}

check_case() {
  local kind=$1 signal=$2 dir="$scratch/$kind-$2" command
  mkdir -p "$dir/pids" "$dir/state"
  mkdir -m 700 "$dir/runtime"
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
  if [ "$signal" = KILL ]; then
    check_killed "$kind" "$script" "$panel" "$emulator"
    return
  fi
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
  # The script has waited for what it ended: nothing of it is left. (The
  # last launcher out waits for its emulator too, unless something else
  # held the emulator's users lock just then; then it ends a moment later.)
  local left=()
  runs "$panel" && left+=(panel)
  for i in $(seq 100); do runs "$emulator" || break; sleep 0.02; done
  runs "$emulator" && left+=(emulator)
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
  for signal in TERM HUP INT exit KILL; do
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
