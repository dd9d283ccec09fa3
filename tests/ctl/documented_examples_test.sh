#!/usr/bin/env bash
# Every zelcam-ctl example that README.md, the manual page and --help give
# runs as written, against the emulator this test starts itself: a
# ZC-L2048 on COM1 and a ZC-L4096 on COM2, as the emulator has them by
# default; a script for a production line on a line of four ZC-L2048.
#   documented_examples_test.sh ZELCAM_CTL ZELCAM_SIM STANDIN_FOLDER SOURCE_DIR
set -euo pipefail
ctl=$(realpath "$1") sim=$(realpath "$2") standin=$(realpath "$3") source=$(realpath "$4")
# In memory where there is one: a store's sync to a busy disk can outlast
# the driver's reply deadline.
work=$(mktemp -d -p "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
emulator=
stop_emulator() {
  if [ -n "$emulator" ]; then kill "$emulator" 2>/dev/null || true; wait "$emulator" 2>/dev/null || true; fi
  emulator=
}
trap 'stop_emulator; rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# start_emulator CAMERA...: COMn=TYPE for each camera, links in $work/links.
start_emulator() {
  stop_emulator
  rm -rf "$work/links" "$work/state"
  mkdir -p "$work/links" "$work/state"
  local arguments=() camera
  for camera in "$@"; do arguments+=(--camera "$camera" --link "${camera%%=*}=$work/links/${camera%%=*}"); done
  "$sim" "${arguments[@]}" --state-dir "$work/state" >"$work/emulator.log" 2>&1 &
  emulator=$!
  local i
  for ((i = 0; i < 100; i++)); do
    grep -q '^ready' "$work/emulator.log" && return 0
    sleep 0.05
  done
  cat "$work/emulator.log" >&2
  return 1
}

# The examples run where a user would: zelcam-ctl on PATH, the stand-in on
# the library path, the ports on the emulator's links.
mkdir -p "$work/bin" "$work/run"
ln -s "$ctl" "$work/bin/zelcam-ctl"
run() {
  (cd "$work/run" &&
   PATH="$work/bin:$PATH" LD_LIBRARY_PATH="$standin" ZELCAM_COM1="$work/links/COM1" \
   ZELCAM_COM2="$work/links/COM2" ZELCAM_COM3="$work/links/COM3" ZELCAM_COM4="$work/links/COM4" \
   sh -c "$1") >"$work/out" 2>&1
}
example() {  # WHERE COMMAND
  if run "$2"; then echo "ok: $2"; else fail "$1: '$2' exits $?: $(cat "$work/out")"; fi
}

# README.md: the code blocks of its zelcam-ctl section; a block that begins
# with "#!" is one script, any other one command a line (a block without
# zelcam-ctl, the settings file's, is none).
readme_blocks() {
  awk '/^## zelcam-ctl/ { inside = 1; next } /^## / { inside = 0 }
       inside && /^```/ { if (block) { print "\036"; block = 0 } else block = 1; next }
       inside && block { print }' "$source/README.md"
}
# The manual page's EXAMPLES, its escapes undone, and --help's examples.
manual_examples() {
  awk '/^\.SH EXAMPLES/ { inside = 1; next } /^\.SH / { inside = 0 }
       inside && !/^\./ { print }' "$source/ctl/zelcam-ctl.1.in" | sed 's/\\-/-/g'
}
help_examples() { "$ctl" --help | awk '/^examples:/ { inside = 1; next } inside && /^  / { sub(/^  /, ""); print }'; }

start_emulator COM1=ZC-L2048 COM2=ZC-L4096
count=0
scripts=()
block=
while IFS= read -r line; do
  if [ "$line" = $'\036' ]; then
    case $block in
      '#!'*) scripts+=("$block") ;;
      *) while IFS= read -r command; do
           [[ $command == *zelcam-ctl* ]] && { example README.md "$command"; count=$((count + 1)); }
         done <<<"$block" ;;
    esac
    block=
  else
    block+="$line"$'\n'
  fi
done < <(readme_blocks)
while IFS= read -r command; do
  [ -n "$command" ] && { example "the manual page" "$command"; count=$((count + 1)); }
done < <(manual_examples)
while IFS= read -r command; do
  [ -n "$command" ] && { example "--help" "$command"; count=$((count + 1)); }
done < <(help_examples)
[ "$count" -ge 15 ] || fail "only $count examples found: the documents' layout changed?"

# A production line's script is for a line of cameras of one type.
[ "${#scripts[@]}" -ge 1 ] || fail "README.md's production-line script is not found"
for script in "${scripts[@]}"; do
  start_emulator COM1=ZC-L2048 COM2=ZC-L2048 COM3=ZC-L2048 COM4=ZC-L2048
  "$ctl" --help >/dev/null
  printf '%s' "$script" >"$work/run/script.sh"
  if run 'sh ./script.sh'; then echo "ok: README.md's script"; else fail "README.md's script exits $?: $(cat "$work/out")"; fi
  # It did what it says: every camera holds COM1's settings, stored.
  for port in COM2 COM3 COM4; do
    run "zelcam-ctl $port get gain && zelcam-ctl COM1 get gain" &&
      [ "$(sed -n 1p "$work/out")" = "$(sed -n 2p "$work/out")" ] || fail "$port does not hold COM1's gain"
  done
done
exit $status
