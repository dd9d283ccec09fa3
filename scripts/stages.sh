# Sourced by test.sh: runs named stages side by side, each as soon as the
# stages it needs have passed, each with its whole output in a log of its own.
#
#   stage NAME KIND [NEEDED ...] -- COMMAND [ARGUMENT ...]
#       KIND build  compiles (or fuzzes): runs at the lowest priority (nice
#                   19), so that deadline tests beside it keep the machine
#                   and it takes what they leave; every make it starts
#                   takes its jobs from one pool shared by all build stages
#       KIND test   runs tests at normal priority; at most $stage_test_slots
#                   test stages run at once
#       The command runs in the project folder with its output in
#       $STAGE_LOG ($stage_log_dir/NAME.log); a line it writes to the file
#       named by $STAGE_NOTE shows beside its time in the summary.
#   run_stages  runs them all, prints when each one ends, the whole log of
#               each one that fails, and a summary with each stage's time;
#               fails when any stage did not pass
#
# stage_jobs (default: the processors) sizes the job pool and
# stage_test_slots (default: one per four processors) the test runs at once.

stage_names=()
declare -A stage_kind=() stage_needs=() stage_command=()
stage_log_dir=build/logs

stage() {
  local name=$1 kind=${2:-} needs=()
  shift 2 || { echo "stage: no kind for $name" >&2; exit 2; }
  while [ $# -gt 0 ] && [ "$1" != -- ]; do needs+=("$1"); shift; done
  if [ $# -lt 2 ]; then echo "stage $name: no command after --" >&2; exit 2; fi
  shift
  case $kind in
    build|test) ;;
    *) echo "stage $name: the kind is build or test, not $kind" >&2; exit 2 ;;
  esac
  if [ -n "${stage_kind[$name]:-}" ]; then echo "stage $name: named twice" >&2; exit 2; fi
  stage_names+=("$name")
  stage_kind[$name]=$kind
  stage_needs[$name]="${needs[*]}"
  stage_command[$name]=$(printf '%q ' "$@")
}

# Microseconds since the epoch, whatever the locale's decimal sign.
stage_clock() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# Seconds, to a tenth, from a span in microseconds.
stage_seconds() { printf '%d.%d' $(($1 / 1000000)) $(($1 / 100000 % 10)); }

# The processor seconds (user and system) of a stage's processes, from the
# second line of bash's `times` ("0m12.345s 0m1.234s").
stage_cpu_seconds() {
  [ -f "$1" ] || { echo '?'; return; }
  sed -n 2p "$1" | awk '{ total = 0
    for (i = 1; i <= 2; i++) { split($i, part, /[ms]/); total += part[1] * 60 + part[2] }
    printf "%.0f", total }'
}

# An anonymous pipe, open for reading and writing on a new descriptor whose
# number goes into the variable named.
stage_open_pipe() {
  local fifo descriptor
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/stages.XXXXXX")
  mkfifo -m 600 "$fifo"
  exec {descriptor}<>"$fifo"
  rm -f "$fifo"
  printf -v "$1" %d "$descriptor"
}

# The pool: a pipe holding a token for each job beyond the one that every
# make may always run, read by make's jobserver (GNU make 4).
stage_open_job_pool() {
  local tokens=$((stage_jobs - 1))
  stage_open_pipe stage_pool
  if [ "$tokens" -gt 0 ]; then printf "%${tokens}s" '' | tr ' ' + >&"$stage_pool"; fi
}

stage_start() {
  local name=$1
  rm -f "$stage_log_dir/$name.note" "$stage_log_dir/$name.times"
  (
    # On the way out: the processor time of all it ran, for the summary,
    # and the stage's end to the runner. Expanded now, as an exit trap runs
    # after the functions' variables are gone.
    trap "status=\$?; times >$(printf %q "$stage_log_dir/$name.times");
          echo $(printf %q "$name") \$status >&$stage_ends" EXIT
    export STAGE_LOG=$stage_log_dir/$name.log STAGE_NOTE=$stage_log_dir/$name.note
    if [ "${stage_kind[$name]}" = build ]; then
      renice -n 19 -p "$BASHPID" >/dev/null || true
      export MAKEFLAGS="-j$stage_jobs --jobserver-auth=$stage_pool,$stage_pool"
    else
      exec {stage_pool}>&-
    fi
    eval "${stage_command[$name]}"
  ) </dev/null >"$stage_log_dir/$name.log" 2>&1 &
  stage_pid_of[$name]=$!
  # Its end comes through the pipe, not as a job of this shell's.
  disown "$!"
  stage_began[$name]=$(stage_clock)
}

# Waits for a stage to end; sets ended and ended_status. Each stage says so
# through the pipe as it exits; one killed outright cannot, and is found
# gone within a few seconds, as failed.
stage_wait_for_one() {
  local name
  while :; do
    read -r -t 5 -u "$stage_ends" ended ended_status && return 0
    for name in "${!stage_pid_of[@]}"; do
      if ! kill -0 "${stage_pid_of[$name]}" 2>/dev/null; then
        # Unless its word came just now.
        read -r -t 1 -u "$stage_ends" ended ended_status && return 0
        ended=$name ended_status=1
        return 0
      fi
    done
  done
}

stage_stop_all() {
  local pid
  set +m
  for pid in "${stage_pid_of[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
}

run_stages() {
  : "${stage_jobs:=$(nproc 2>/dev/null || echo 2)}"
  : "${stage_test_slots:=$((stage_jobs / 4 > 0 ? stage_jobs / 4 : 1))}"
  local name need status blocked progressed tests_running=0 ended ended_status
  local -A stage_state=() stage_took=()
  declare -gA stage_pid_of=() stage_began=()
  for name in "${stage_names[@]}"; do
    for need in ${stage_needs[$name]}; do
      if [ -z "${stage_kind[$need]:-}" ]; then echo "stage $name needs $need, which is not a stage" >&2; exit 2; fi
    done
  done
  mkdir -p "$stage_log_dir"
  stage_open_job_pool
  stage_open_pipe stage_ends
  local start load_before
  start=$(stage_clock)
  load_before=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo '?')
  # Each stage in a process group of its own, so that an interrupted run
  # ends every stage's processes, not only its shell.
  set -m
  trap 'stage_stop_all; exit 130' INT TERM
  trap stage_stop_all EXIT
  while :; do
    progressed=yes
    while [ $progressed = yes ]; do
      progressed=no
      for name in "${stage_names[@]}"; do
        [ -z "${stage_state[$name]:-}" ] || continue
        blocked=no
        for need in ${stage_needs[$name]}; do
          case ${stage_state[$need]:-} in
            passed) ;;
            failed|skipped)
              stage_state[$name]=skipped
              printf '[%6s s] %-12s skipped: %s did not pass\n' \
                "$(stage_seconds $(($(stage_clock) - start)))" "$name" "$need"
              progressed=yes
              continue 2 ;;
            *) blocked=yes ;;
          esac
        done
        [ $blocked = no ] || continue
        if [ "${stage_kind[$name]}" = test ]; then
          [ $tests_running -lt "$stage_test_slots" ] || continue
          tests_running=$((tests_running + 1))
        fi
        stage_start "$name"
        stage_state[$name]=running
        progressed=yes
      done
    done
    [ ${#stage_pid_of[@]} -gt 0 ] || break
    stage_wait_for_one
    name=$ended status=$ended_status
    unset "stage_pid_of[$name]"
    stage_took[$name]=$(($(stage_clock) - ${stage_began[$name]}))
    [ "${stage_kind[$name]}" = test ] && tests_running=$((tests_running - 1))
    if [ "$status" -eq 0 ]; then
      stage_state[$name]=passed
      printf '[%6s s] %-12s passed in %s s\n' "$(stage_seconds $(($(stage_clock) - start)))" \
        "$name" "$(stage_seconds "${stage_took[$name]}")"
    else
      stage_state[$name]=failed
      printf '[%6s s] %-12s FAILED (exit status %d) after %s s; its log, %s:\n' \
        "$(stage_seconds $(($(stage_clock) - start)))" "$name" "$status" \
        "$(stage_seconds "${stage_took[$name]}")" "$stage_log_dir/$name.log"
      sed 's/^/  | /' "$stage_log_dir/$name.log"
      printf '  (end of the %s log)\n' "$name"
    fi
  done
  set +m
  trap - INT TERM EXIT
  exec {stage_pool}>&- {stage_ends}>&-

  local total passed=0 note
  total=$(($(stage_clock) - start))
  echo
  echo "== Stages, $(stage_seconds "$total") s in all (load average $load_before at the start," \
       "$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo '?') at the end; logs in $stage_log_dir/)"
  for name in "${stage_names[@]}"; do
    note=
    [ -f "$stage_log_dir/$name.note" ] && note=$(head -n 1 "$stage_log_dir/$name.note")
    if [ "${stage_state[$name]}" = skipped ]; then
      printf '  %-12s %-7s %s\n' "$name" skipped "$note"
    else
      printf '  %-12s %-7s %7s s %6s s cpu  %s\n' "$name" "${stage_state[$name]}" \
        "$(stage_seconds "${stage_took[$name]}")" \
        "$(stage_cpu_seconds "$stage_log_dir/$name.times")" "$note"
    fi | sed 's/ *$//'
    [ "${stage_state[$name]}" = passed ] && passed=$((passed + 1))
  done
  if [ $passed -eq ${#stage_names[@]} ]; then
    echo "All ${#stage_names[@]} stages passed."
  else
    echo "$((${#stage_names[@]} - passed)) of ${#stage_names[@]} stages did not pass."
    return 1
  fi
}
