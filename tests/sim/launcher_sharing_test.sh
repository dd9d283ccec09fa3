#!/usr/bin/env bash
# The installed stand-in launcher on a machine it shares: the links folder
# it uses, the one emulator that all of a user's launchers share, and what
# is left once they have ended, however they ended. It runs on a scratch
# prefix with the real emulator, stand-in and zelcam-ctl; in the panel's
# place a program that reads a camera over and over.
#   launcher_sharing_test.sh CASE LAUNCHER ZELCAM_SIM LIBZELCAMERA ZELCAM_CTL BINDIR LIBDIR LIBEXECDIR
# CASE: folders, sharing, kills (kill -9 at random moments) or race (100
# rounds of two launchers at once; $ZELCAM_RACE_ROUNDS sets another count).
# Run as root, the folder cases also run as nobody and put another user's
# (id 65533) folders in the way; otherwise those say they were skipped.
set -euo pipefail
case_name=$1 launcher=$2 sim=$3 library=$4 ctl=$5 bindir=$6 libdir=$7 libexecdir=$8
scratch=$(mktemp -d)
chmod 755 "$scratch"  # the prefix is run by nobody too
set -m  # each launcher in a process group of its own, as from a terminal
nobody=65534 other=65533
me=$(id -u)

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }

# The emulators of this prefix, by their executable: none may be left.
prefix="$scratch/prefix"
emulator_exe="$prefix/$libexecdir/zel-camera-example/zelcam-sim"
emulators() {
  local p
  for p in /proc/[0-9]*/exe; do
    [[ $p -ef $emulator_exe ]] && { p=${p#/proc/}; echo "${p%/exe}"; }
  done
  return 0
}
cleanup() {
  set +e
  local p
  for p in $(emulators); do kill -9 "$p"; done
  for p in "$scratch"/*/pids/*; do [ -f "$p" ] && kill -9 "$(cat "$p")" 2>/dev/null; done
  rm -rf "$scratch"
  return 0
}
trap cleanup EXIT

# Copies, not links: the build may lie where nobody cannot read.
mkdir -p "$prefix/$bindir" "$prefix/$libdir/zel-camera-example/standin" \
  "$prefix/$libexecdir/zel-camera-example"
install -m 755 "$launcher" "$prefix/$bindir/zel-camera-example-standin"
install -m 755 "$ctl" "$prefix/$bindir/zelcam-ctl"
install -m 755 "$sim" "$emulator_exe"
install -m 644 "$library" "$prefix/$libdir/zel-camera-example/standin/libzelcamera.so"
# In the panel's place: reads the gain on $TEST_PORT, again and again
# until $TEST_STOP exists, with a line in $TEST_LOG for each read, naming
# the emulator that served it. With $TEST_BARRIER it first waits until two programs have
# come that far, so that both surely run at once.
cat >"$prefix/$bindir/zel-camera-example" <<'EOF'
#!/bin/sh
links=$(dirname "$ZELCAM_COM1")
echo $$ >"$TEST_LOG.pid"
if [ -n "${TEST_BARRIER:-}" ]; then
  : >"$TEST_BARRIER.$TEST_PORT"
  i=0
  while [ "$(ls "$TEST_BARRIER".* | wc -l)" -lt 2 ] && [ "$i" -lt 500 ]; do sleep 0.01; i=$((i + 1)); done
fi
while :; do
  if gain=$("$(dirname "$0")/zelcam-ctl" "$TEST_PORT" get gain 2>&1); then
    echo "read $gain $(sed -n 's/^pid //p' "$links/emulator.lock")" >>"$TEST_LOG"
  else
    echo "failed $gain" >>"$TEST_LOG"
  fi
  [ -e "$TEST_STOP" ] && break
done
EOF
chmod 755 "$prefix/$bindir/zel-camera-example"
standin="$prefix/$bindir/zel-camera-example-standin"

# A user's own world: home, state and a sticky tmp like /tmp, in $1.
make_world() {
  local dir=$1 uid=$2
  mkdir -p "$dir/home" "$dir/tmp" "$dir/pids"
  chmod 1777 "$dir/tmp"
  chown "$uid:$uid" "$dir/home"
}
# world_command DIR UID COMMAND...: sets $command to COMMAND as that user
# (with none of root's groups), in that world, without a runtime folder
# unless $RUNTIME names one. Each part execs the next: run in the
# background, its id is the launcher's.
world_command() {
  local dir=$1 uid=$2
  shift 2
  command=(env -u XDG_RUNTIME_DIR ${RUNTIME:+XDG_RUNTIME_DIR=$RUNTIME} HOME="$dir/home"
           XDG_STATE_HOME="$dir/home/state" TMPDIR="$dir/tmp" "$@")
  [ "$uid" = "$me" ] || command=(setpriv --reuid="$uid" --regid="$uid" --clear-groups -- "${command[@]}")
}
in_world() {
  local command
  world_command "$@"
  "${command[@]}"
}

# Whether the emulators have all gone, within 5 s: the last launcher out
# waits for its own, an orphaned program's may end a moment later.
none_left() {
  local i
  for i in $(seq 250); do
    [ -z "$(emulators)" ] && return 0
    sleep 0.02
  done
  return 1
}

# --- The links folder -------------------------------------------------------

# folder_case NAME UID SETUP: SETUP (a function) prepares $world for the
# user UID; the launcher must then refuse with a message naming $folder
# and matching $reason, start nothing and change nothing in $folder, nor
# write through a link there ($victim_file keeps its text).
folder_case() {
  local name=$1 uid=$2 setup=$3
  world="$scratch/folders-$name-$uid"
  make_world "$world" "$uid"
  folder="$world/tmp/zel-camera-example-$uid"
  victim_file="$world/home/only-mine"
  echo secret >"$victim_file"
  chown "$uid:$uid" "$victim_file"
  chmod 600 "$victim_file"
  RUNTIME=
  "$setup"
  local before after status=0
  before=$(stat -c '%u %a %F' "$folder" 2>/dev/null; ls -A "$folder" 2>/dev/null || true)
  RUNTIME=$RUNTIME in_world "$world" "$uid" "$standin" zelcam-ctl COM1 set gain=777 \
    >"$world/out" 2>&1 || status=$?
  after=$(stat -c '%u %a %F' "$folder" 2>/dev/null; ls -A "$folder" 2>/dev/null || true)
  local what="folder $name (as $uid)"
  if [ "$status" -eq 0 ]; then fail "$what: the launcher ran"; cat "$world/out"
  elif ! grep -qF "$shown" "$world/out" || ! grep -qE "$reason" "$world/out"; then
    fail "$what: the message does not say which folder ($shown) and why ($reason):"; cat "$world/out"
  elif [ "$before" != "$after" ]; then fail "$what: the folder changed: $before -> $after"
  elif [ "$(cat "$victim_file")" != secret ]; then fail "$what: a file was written through a link"
  elif [ -n "$(emulators)" ]; then fail "$what: an emulator was started"
  else pass "$what: refused, saying why"
  fi
  for p in $(emulators); do kill -9 "$p"; done
  RUNTIME=
}

# The user's own, but open to others, or not a folder at all.
own_mode_755() { mkdir -m 755 "$folder"; chown "$uid:$uid" "$folder"; shown=$folder reason='mode 755'; }
own_link() {
  mkdir -m 700 "$world/elsewhere"; chown "$uid:$uid" "$world/elsewhere"
  ln -s "$world/elsewhere" "$folder"; chown -h "$uid:$uid" "$folder"
  shown=$folder reason='symbolic link'
}
tmp_not_sticky() { chmod 777 "$world/tmp"; shown="$world/tmp" reason='not sticky'; }
own_runtime_open() {
  RUNTIME="$world/my-runtime"; mkdir -m 777 "$RUNTIME"; chown "$uid:$uid" "$RUNTIME"
  shown=$RUNTIME reason='others may write in it'
}
# Another user's, planted before the user's first start: with a link to a
# port of hers, or a log that links to a file only the user may write.
# Root passes her folder's mode; nobody cannot even change it.
planted_com1() {
  mkdir -m 700 "$folder"; ln -s /dev/null "$folder/COM1"; chown -hR "$other:$other" "$folder"
  shown=$folder reason='belongs to user'
}
planted_log() {
  mkdir -m 777 "$folder"; ln -s "$victim_file" "$folder/emulator.log"; chown -hR "$other:$other" "$folder"
  shown=$folder reason='belongs to user'
}
others_runtime() {
  RUNTIME="$world/her-runtime"; mkdir -m 777 "$RUNTIME"; chown "$other:$other" "$RUNTIME"
  shown=$RUNTIME reason='XDG_RUNTIME_DIR.*belongs to user'
}

run_folders() {
  local uid users=("$me")
  [ "$me" = 0 ] && users+=("$nobody")
  for uid in "${users[@]}"; do
    for setup in own_mode_755 own_link tmp_not_sticky own_runtime_open; do folder_case "${setup//_/-}" "$uid" "$setup"; done
    if [ "$me" = 0 ]; then
      for setup in planted_com1 planted_log others_runtime; do folder_case "${setup//_/-}" "$uid" "$setup"; done
    else
      echo "skip another user's folders: only root can act as a second user"
    fi
    # Nothing there yet: made private, then used; the same folder next
    # time; and a private runtime folder.
    world="$scratch/folders-fresh-$uid"
    make_world "$world" "$uid"
    RUNTIME=
    local gains
    gains=$(in_world "$world" "$uid" "$standin" zelcam-ctl COM1 get gain 2>&1 &&
            in_world "$world" "$uid" "$standin" zelcam-ctl COM1 get gain 2>&1 &&
            mkdir -m 700 "$world/run" && chown "$uid:$uid" "$world/run" &&
            RUNTIME="$world/run" in_world "$world" "$uid" "$standin" zelcam-ctl COM1 get gain 2>&1) || true
    local made
    made=$(stat -c '%u %a %F' "$world/tmp/zel-camera-example-$uid" 2>/dev/null || true)
    if [ "$gains" = $'64\n64\n64' ] && [ "$made" = "$uid 700 directory" ] &&
       [ "$(stat -c '%u %a %F' "$world/run/zel-camera-example")" = "$uid 700 directory" ]; then
      pass "a new folder is made private and used (as $uid)"
    else
      fail "a new folder (as $uid): made $made, read: $gains"
    fi
  done
}

# --- Sharing one emulator ------------------------------------------------------

# start_program WORLD NAME PORT [ENV...]: a launcher with the test program
# on PORT in the background, in a process group of its own as a terminal's
# job would be; its id in $WORLD/pids/NAME.launcher, the program's in
# $WORLD/NAME.log.pid, what it read in $WORLD/NAME.log.
start_program() {
  local world=$1 name=$2 port=$3 command
  shift 3
  rm -f "$world/$name.log" "$world/$name.log.pid" "$world/$name.stop"
  world_command "$world" "$me" env TEST_PORT="$port" TEST_LOG="$world/$name.log" \
    TEST_STOP="$world/$name.stop" "$@" "$standin"
  "${command[@]}" >"$world/$name.out" 2>&1 &
  echo $! >"$world/pids/$name.launcher"
}
# Waits until the program NAME has read at least N times (up to 10 s).
reads_reach() {
  local i
  local count
  for i in $(seq 500); do
    count=$(grep -c '^read' "$1" 2>/dev/null || true)
    [ "${count:-0}" -ge "$2" ] && return 0
    sleep 0.02
  done
  return 1
}
# Whether process PID runs (an orphan that has ended may stay a zombie a
# while, until whoever adopted it gets round to it).
runs() {
  local state=
  [ -n "$1" ] && { read -r _ _ state _ <"/proc/$1/stat"; } 2>/dev/null
  [ -n "$state" ] && [ "$state" != Z ]
}
# Tells the program to end and waits for it (its launcher may be gone).
stop_program() {
  local world=$1 name=$2 i pid
  : >"$world/$name.stop"
  pid=$(cat "$world/$name.log.pid" 2>/dev/null || true)
  for i in $(seq 500); do
    runs "$pid" || break
    sleep 0.02
  done
  wait "$(cat "$world/pids/$name.launcher")" 2>/dev/null || true
}
# kill -9 of the launcher NAME (its program runs on).
kill_launcher() {
  local pid
  pid=$(cat "$1/pids/$2.launcher")
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true  # quietly: it is this shell's job
}
reads_failed() { grep -q '^failed' "$1" 2>/dev/null; }

# One launcher ends while another runs, normally, by Ctrl-C or killed with
# -9 (its program then runs on): the programs that run keep reading, from
# one emulator, and once both have ended no emulator is left.
sharing_case() {
  local how=$1 world="$scratch/sharing-$1"
  make_world "$world" "$me"
  start_program "$world" first COM1
  reads_reach "$world/first.log" 1 || { fail "sharing $how: the first program did not read"; cat "$world/first.out"; return; }
  start_program "$world" second COM2
  reads_reach "$world/second.log" 1 || { fail "sharing $how: the second program did not read"; cat "$world/second.out"; return; }
  case $how in
    first-ends) stop_program "$world" first ;;
    first-killed | second-killed) kill_launcher "$world" "${how%-killed}" ;;
    # Ctrl-C in the first one's terminal: its whole job gets SIGINT.
    first-interrupted) kill -INT -- "-$(cat "$world/pids/first.launcher")" ;;
  esac
  local count
  count=$(grep -c '^read' "$world/second.log")
  reads_reach "$world/second.log" $((count + 5)) || true
  case $how in *-killed) count=$(grep -c '^read' "$world/first.log"); reads_reach "$world/first.log" $((count + 5)) || true ;; esac
  stop_program "$world" first
  stop_program "$world" second
  local served
  served=$(cut -d' ' -f3 "$world/first.log" "$world/second.log" | sort -u | wc -l)
  if reads_failed "$world/first.log" || reads_failed "$world/second.log"; then
    fail "sharing $how: a program's read failed:"; grep -m 3 -h '^failed' "$world/first.log" "$world/second.log"
  elif [ "$served" != 1 ]; then fail "sharing $how: $served emulators served the two programs"
  elif ! none_left; then fail "sharing $how: an emulator is left: $(emulators)"
  else pass "sharing: $how, the other program reads on, nothing left at the end"
  fi
}

# A kill -9 at a random moment of two launchers' lives: of a launcher, a
# program or the emulator. A program whose own launcher or emulator was
# not the one killed reads on; afterwards a new launcher works (a killed
# emulator's stale links are replaced) and nothing is left once all end.
kill_round() {
  local round=$1 world="$scratch/kills-$1"
  make_world "$world" "$me"
  start_program "$world" first COM1
  sleep "0.0$((RANDOM % 5))"
  start_program "$world" second COM2
  # From the launchers' start to their programs' reads.
  sleep "0.$((RANDOM % 3))$((RANDOM % 10))"
  local victims=(first.launcher second.launcher first.program second.program emulator)
  local victim=${victims[$((RANDOM % 5))]} pid=
  case $victim in
    *.launcher) kill_launcher "$world" "${victim%.launcher}" ;;
    *.program) pid=$(cat "$world/${victim%.program}.log.pid" 2>/dev/null || true) ;;
    emulator) pid=$(sed -n 's/^pid //p' "$world/tmp/zel-camera-example-$me/emulator.lock" 2>/dev/null || true) ;;
  esac
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  # The others run on a while.
  sleep 0.1
  stop_program "$world" first
  stop_program "$world" second
  local gain status=0
  # (A short reply deadline: nothing answers on COM3, and only the
  # outcome is looked at.)
  gain=$(ZELCAM_TIMEOUT_MS=50 in_world "$world" "$me" "$standin" zelcam-ctl COM3 get gain 2>&1) || status=$?
  local problem=
  for name in first second; do
    case $victim in emulator | "$name".*) continue ;; esac
    reads_failed "$world/$name.log" && problem="$name's read failed: $(grep -m1 '^failed' "$world/$name.log")"
  done
  # COM3 has no camera: a launcher that finds the emulator says so and
  # nothing worse (no emulator, no folder, a stale link's terminal).
  if [ "$status" != 3 ] || ! grep -q 'COM3.*driver error 2' <<<"$gain"; then
    problem="a new launcher after the kill: exit $status, $gain"
  elif ! gain=$(in_world "$world" "$me" "$standin" zelcam-ctl COM1 get gain 2>&1) || [ "$gain" != 64 ]; then
    problem="a new launcher after the kill read: $gain"
  elif ! none_left; then problem="an emulator is left: $(emulators)"
  fi
  if [ -n "$problem" ]; then fail "kill -9 of the $victim, round $round: $problem"; else kills_ok=$((kills_ok + 1)); fi
}

# Another emulator, in WORLD/decoy, which counts every request it gets in
# WORLD/decoy/stats: its terminals in $decoy_com1 and $decoy_com2.
start_decoy() {
  local decoy="$1/decoy" i
  mkdir -m 700 "$decoy"
  "$emulator_exe" --state-dir "$decoy" --stats "$decoy/stats" >"$decoy/out" 2>&1 &
  echo $! >"$1/pids/decoy"
  for i in $(seq 250); do grep -q '^ready' "$decoy/out" && break; sleep 0.02; done
  decoy_com1=$(sed -n 's/^COM1 [^ ]* //p' "$decoy/out") decoy_com2=$(sed -n 's/^COM2 [^ ]* //p' "$decoy/out")
}

# Links to terminals that now serve something else (here another emulator,
# which counts every request), as an emulator killed before links led
# through its own descriptors left them: the next launcher replaces them and
# never opens those terminals.
stale_links_case() {
  local world="$scratch/stale"
  make_world "$world" "$me"
  local links="$world/tmp/zel-camera-example-$me" decoy="$world/decoy"
  mkdir -m 700 "$links"
  start_decoy "$world"
  local com1=$decoy_com1 com2=$decoy_com2
  ln -s "$com1" "$links/COM1"
  ln -s "$com2" "$links/COM2"
  # As a killed emulator leaves it: naming the terminals, but unlocked.
  printf 'pid 999999\nCOM1 %s\nCOM2 %s\n' "$com1" "$com2" >"$links/emulator.lock"
  local out status=0
  out=$(in_world "$world" "$me" "$standin" zelcam-ctl COM1 set gain=777 2>&1) || status=$?
  if [ "$status" != 0 ]; then fail "stale links: the launcher failed (exit $status): $out"
  elif [ -e "$decoy/stats" ]; then fail "stale links: the old link was followed: $(cat "$decoy/stats")"
  elif [ "$(readlink "$links/COM1")" = "$com1" ]; then fail "stale links: COM1 still points at $com1"
  else pass "stale links are replaced, their terminals never opened"
  fi
  kill "$(cat "$world/pids/decoy")"
  wait "$(cat "$world/pids/decoy")" 2>/dev/null || true
}

# A live emulator (here a process that holds its lock) that names other
# targets than the links point at does not vouch for them: the launcher
# says so and opens none of them.
unvouched_links_case() {
  local world="$scratch/unvouched"
  make_world "$world" "$me"
  local links="$world/tmp/zel-camera-example-$me"
  mkdir -m 700 "$links"
  start_decoy "$world"
  ln -s "$decoy_com1" "$links/COM1"
  ln -s "$decoy_com2" "$links/COM2"
  printf 'pid 999999\nCOM1 /dev/pts/999998\nCOM2 /dev/pts/999999\n' >"$links/emulator.lock"
  ( exec 7<"$links/emulator.lock" && flock 7 && exec sleep 60 ) >/dev/null 2>&1 &
  local holder=$! out status=0
  sleep 0.1
  out=$(in_world "$world" "$me" "$standin" zelcam-ctl COM1 set gain=777 2>&1) || status=$?
  if [ "$status" = 0 ] || ! grep -q 'does not name what' <<<"$out"; then
    fail "links nobody vouches for: exit $status: $out"
  elif [ -e "$world/decoy/stats" ]; then fail "links nobody vouches for were followed"
  else pass "links that the live emulator does not vouch for are not used"
  fi
  kill "$holder" "$(cat "$world/pids/decoy")"
  wait "$holder" "$(cat "$world/pids/decoy")" 2>/dev/null || true
}

run_sharing() {
  for how in first-ends first-interrupted first-killed second-killed; do sharing_case "$how"; done
  stale_links_case
  unvouched_links_case
}

run_kills() {
  kills_ok=0
  local rounds=12 round
  for round in $(seq "$rounds"); do kill_round "$round"; done
  [ "$kills_ok" -eq "$rounds" ] && pass "kill -9 at random moments: $rounds rounds"
  return 0
}

# --- Two launchers at once -----------------------------------------------------

# Each round: two launchers started in the same instant, each with a
# program on a port of its own; the two programs wait for each other, so
# both run at once. Both read, from one and the same emulator, and once
# both launchers have returned it has ended.
run_race() {
  local rounds=${ZELCAM_RACE_ROUNDS:-100} round ok=0 world="$scratch/race"
  make_world "$world" "$me"
  for round in $(seq "$rounds"); do
    rm -f "$world"/barrier.*
    # Each ends after its first read: its stop file, /, is always there.
    start_program "$world" first COM1 TEST_BARRIER="$world/barrier" TEST_STOP=/
    start_program "$world" second COM2 TEST_BARRIER="$world/barrier" TEST_STOP=/
    local name statuses=
    for name in first second; do
      local status=0
      wait "$(cat "$world/pids/$name.launcher")" || status=$?
      statuses="$statuses$status"
    done
    local problem=
    if [ "$statuses" != 00 ]; then problem="exit statuses $statuses: $(cat "$world/first.out" "$world/second.out")"
    elif reads_failed "$world/first.log" || reads_failed "$world/second.log"; then
      problem="a read failed: $(grep -h '^failed' "$world/first.log" "$world/second.log")"
    elif [ "$(cut -d' ' -f1,2 "$world/first.log" "$world/second.log")" != $'read 64\nread 64' ]; then
      problem="reads: $(cat "$world/first.log" "$world/second.log")"
    elif [ "$(cut -d' ' -f3 "$world/first.log" "$world/second.log" | sort -u | wc -l)" != 1 ]; then
      problem="served by two emulators: $(cat "$world/first.log" "$world/second.log")"
    # The last launcher out has seen the emulator end: its state folder is
    # free for the next one (./run.sh, say) at once.
    elif ! flock -n "$world/home/state/zel-camera-example/zelcam-sim.lock" true; then
      problem="the state folder is still taken once both launchers have returned"
    elif ! none_left; then problem="an emulator is left after both ended: $(emulators)"
    fi
    if [ -n "$problem" ]; then fail "race round $round: $problem"; else ok=$((ok + 1)); fi
  done
  [ "$ok" -eq "$rounds" ] && pass "two launchers at once: $rounds rounds"
  return 0
}

case $case_name in
  folders) run_folders ;;
  sharing) run_sharing ;;
  kills) run_kills ;;
  race) run_race ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ]
