#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the stages of
# scripts/stages.mk, side by side under make, each with its whole output in
# build/logs/STAGE.log (shown when the stage fails), and a summary with
# each stage's time at the end. The stages and their trees are described
# in docs/developing.md.
#
#   ./test.sh --native-only        leaves out the Windows build and Wine, for
#                                  a machine without 32-bit Wine
#   ./test.sh --fuzz-time=SECONDS  fuzzes each target that long, adding what
#                                  it finds to build-fuzz/corpus/ (CI does);
#                                  without it the corpus is only replayed
#   ./test.sh STAGE...             those stages only, and what they need
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh
. scripts/tree-state.sh

native_only=false
fuzz_seconds=0
stages=()
for argument in "$@"; do
  case "$argument" in
    --native-only) native_only=true ;;
    --fuzz-time=*)
      fuzz_seconds=${argument#--fuzz-time=}
      if ! [[ $fuzz_seconds =~ ^[0-9]+$ ]]; then
        echo "test.sh: --fuzz-time takes whole seconds, not \"$fuzz_seconds\"" >&2
        exit 2
      fi ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    -*) echo "test.sh: unknown option $argument (see --help)" >&2; exit 2 ;;
    *) stages+=("$argument") ;;
  esac
done

# Every package any stage needs, first and once: stages must not run
# apt-get side by side.
purposes=(build fuzz display accessibility documents packaging)
$native_only || purposes+=(windows windows-packaging)
ensure_packages_for "${purposes[@]}"

make_options=(-f scripts/stages.mk --no-print-directory FUZZ_SECONDS="$fuzz_seconds")
$native_only && make_options+=(NATIVE_ONLY=1)
read -ra all_stages <<<"$(make "${make_options[@]}" list)"
goals=("${stages[@]}")
if [ ${#stages[@]} -eq 0 ]; then stages=("${all_stages[@]}") goals=(all); fi

TREE_HASH=$(tree_hash)
STAGES_START=$EPOCHREALTIME
export TREE_HASH STAGES_START
load_before=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo '?')
mkdir -p build/logs
for stage in "${all_stages[@]}"; do rm -f "build/logs/$stage.result"; done
status=0
make "${make_options[@]}" -j"$(nproc 2>/dev/null || echo 2)" -k --output-sync=target "${goals[@]}" ||
  status=$?

scripts/stage-summary.sh "$load_before" "${all_stages[*]}" "${stages[*]}" || status=1
exit "$status"
